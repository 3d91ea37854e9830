#pragma once

// One mail as the notes send it: sender, recipients, subject, a plain-text body and files attached by path.

#include <QString>
#include <QStringList>

namespace zentio::notes {

struct MailMessage {
  QString fromAddress;
  QString fromName;
  QStringList recipients;
  QString subject;
  // Lines may end in CR, LF or CR LF; the mail carries them as CR LF.
  QString body;
  QStringList attachments;  // full paths, attached in this order under their file names
};

// The mailbox the mail is sent from: the address is also the login name.
struct MailAccount {
  QString address;
  QString password;
};

}  // namespace zentio::notes
