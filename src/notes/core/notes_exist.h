#pragma once

// Whether notes exist for a form, or for a field value of it, asked with one open of the notes-existence
// provider: no notes form and no dataset are built, so a button that follows every record stays cheap.

#include <QString>

namespace zentio::data {
class SDCOMConnection;
}

namespace zentio::notes {

// The user's own notes and the generic ones (alert type "G"); an empty field asks for the whole-form notes.
// Server errors reach the caller.
bool notesExist(data::SDCOMConnection& connection, const QString& user, const QString& form, const QString& field,
                const QString& value);

}  // namespace zentio::notes
