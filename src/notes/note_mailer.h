#pragma once

// Mails the current note after it was saved with "Correo": from the form's user's mailbox to the alternate
// user's, with the note's lines and attached files. Whatever happens here the note stays saved: failures are
// shown, never raised. The mailbox password is asked of the server (LeerClaveBuzon), which answers it only to
// its own user; it is never shown or logged.

#include "notes/core/mail_message.h"

namespace zentio::db {
class DataSet;
}

namespace zentio::notes {

class NotesData;

// The body of the note's mail: each piece preceded by CR, as the suite writes it.
QString noteMailBody(const db::DataSet& note);
// Attaches the listed files to the message and appends their names and descriptions to the body.
void addNoteFiles(db::DataSet& files, MailMessage& message);

class NoteMailer {
 public:
  explicit NoteMailer(NotesData& data) : data_(data) {}
  void mail();

 private:
  void send();
  NotesData& data_;
};

}  // namespace zentio::notes
