/*
 * Composes a mail from the current note and hands it to SmtpClient. mail() is the entry and the
 * outer guard; send() reads the settings and the sender, has the server open the mailbox password,
 * builds body and attachments, looks up the recipient and sends. The shared query QryTemporal
 * serves both lookups, so each one copies its values out and closes it.
 */
#include "notes/note_mailer.h"

#include "data/sdcomconnection.h"
#include "dialogs/dialogs.h"
#include "notes/core/mail_errors.h"
#include "notes/core/note_statements.h"
#include "notes/core/smtp_client.h"
#include "notes/notes_data.h"
#include "ui/services/application.h"
#include "util/delphi_format.h"

#include <QFileInfo>

namespace zentio::notes {

namespace {

// Pieces are joined with a lone CR; SmtpClient::withCrLf later turns each into CR LF.
const QString kCr = QStringLiteral("\r");

QString text(const db::DataSet& d, const char* field) {
  return d.fieldByName(QString::fromLatin1(field)).asString();
}

}  // namespace

// Null or empty pieces are left out along with their labels, so a note without date and priority
// starts with the blank line before its numbered lines.
QString noteMailBody(const db::DataSet& note) {
  QString body;
  const db::Field& due = note.fieldByName(QStringLiteral("FEC_ALER"));
  if (!due.isNull()) body += kCr + QStringLiteral("Fecha: ") + util::dateToStr(due.asDateTime().date());
  const QString priority = priorityLabel(text(note, "PRI_ALER"));
  if (!priority.isEmpty()) body += kCr + QStringLiteral("Prioridad: ") + priority;
  body += kCr;
  // The label is the column's number, not a running count: with DES_NOT2 null the body shows "1: "
  // and then "3: ".
  for (int i = 1; i <= 5; ++i) {
    const db::Field& line = note.fieldByName(QStringLiteral("DES_NOT%1").arg(i));
    if (!line.isNull()) body += kCr + QStringLiteral("%1: ").arg(i) + line.asString();
  }
  const db::Field& free = note.fieldByName(QStringLiteral("LIT_NOTA"));
  if (!free.isNull() && !free.asString().isEmpty()) body += kCr + QStringLiteral("Texto: ") + kCr + free.asString();
  return body;
}

// A closed dataset leaves the message as it is. The text is appended, so the body must already be
// set.
void addNoteFiles(db::DataSet& files, MailMessage& message) {
  if (!files.active()) return;
  db::BookmarkKeeper keep(files);
  for (files.first(); !files.eof(); files.next()) {
    const QString path = text(files, "RUT_FILE").trimmed();
    message.attachments << path;
    message.body +=
        kCr + kCr + QStringLiteral("Archivo: ") + QFileInfo(path).fileName() + kCr + text(files, "DES_FILE");
  }
}

// Last stop for errors from the lookups, the server call and the connection; a refused mail
// already gets its own dialog in send().
void NoteMailer::mail() {
  try {
    send();
  } catch (const std::exception& e) {
    ui::dialogs().message({ui::exceptionMessage(e), QString(), ui::MessageIcon::None});
  }
}

void NoteMailer::send() {
  const MailSettings settings = MailSettings::load();
  data::SClientDataSet& q = data_.QryTemporal;
  q.close();
  q.setCommandText(statements::sender());
  q.paramByName(QStringLiteral("P_COD_USUA")).setAsString(data_.FUsuario);
  q.open();
  const QString name = q.isEmpty() ? QString() : text(q, "NOM_USUA").trimmed();
  const QString address = q.isEmpty() ? QString() : text(q, "USU_MBOX").trimmed();
  const QString sealed = q.isEmpty() ? QString() : text(q, "PAS_MBOX").trimmed();
  q.close();
  // A user with neither mailbox nor password does not mail, and nothing is shown. If only one is
  // missing, the attempt goes on.
  if (address.isEmpty() && sealed.isEmpty()) return;

  MailAccount account{address, {}};
  if (!sealed.isEmpty()) {
    // The users table holds the password sealed; only the server opens it, and only for its own user.
    std::vector<db::Variant> args{db::Variant(data_.FUsuario), db::Variant(QString())};
    // The second argument is the output: it goes in empty and is read back as the password.
    data_.connection()->call(QStringLiteral("LeerClaveBuzon"), args);
    account.password = args[1].toDisplayString();
  }

  db::DataSet& note = data_.QryGnNotas;
  MailMessage message;
  message.subject = text(note, "TEM_NOTA");
  message.fromAddress = address;
  message.fromName = name;
  message.body = noteMailBody(note);
  addNoteFiles(data_.QryGnNfile, message);

  q.setCommandText(statements::recipientMailbox());
  q.paramByName(QStringLiteral("P_COD_USUA")).setAsString(text(note, "USU_ALTE"));
  q.open();
  const QString recipient = q.isEmpty() ? QString() : text(q, "USU_MBOX").trimmed();
  q.close();
  // Without a mailbox the list stays empty, and SmtpClient::send reports that as an
  // EMailSendError.
  if (!recipient.isEmpty()) message.recipients << recipient;

  try {
    SmtpClient(settings).send(account, message);
  } catch (const EMailSendError& e) {
    // Only sending errors get the class name and the form's title; connection errors pass on to
    // mail(), which shows their message alone.
    ui::dialogs().message({QStringLiteral("Error enviando correo electrónico. \r\n") + EMailSendError::className() +
                               QStringLiteral(": ") + e.message(),
                           data_.FTituloForma, ui::MessageIcon::Error});
  }
}

}  // namespace zentio::notes
