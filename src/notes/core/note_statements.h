#pragma once

// The statements of the notes, as the server receives them. Lines are joined by CR LF.

#include <QString>

namespace zentio::notes::statements {

// The notes a user sees on a form: their own plus the generic ones; with a field, those of one field value.
QString notesOfForm(bool withField);
// Whether such notes exist (COUNT ... AS EXISTE).
QString notesExist(bool withField);
// One note of the user (PGenerarNotaUnica) and one note by form and number (PVerNota).
QString oneNoteOfUser();
QString noteByNumber();
// The highest note number of a form, across users.
QString highestNumber();
// The files attached to a note.
QString attachedFiles();
// The mail details of a note and the employee lookup of their names.
QString mailDetails();
QString employeeNames();
// The alternate-user list.
QString users();
// The sender's name, mailbox and (sealed) mailbox password; the recipient's mailbox.
QString sender();
QString recipientMailbox();

}  // namespace zentio::notes::statements
