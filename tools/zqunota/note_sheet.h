#pragma once

// The printed notes: read through the module's provider with the notes form's own statement, then laid out by
// the report engine as one block per note (subject, header data, lines and free text, attached files).

#include "report/page_model.h"

#include <QString>

namespace zentio::db {
class Provider;
}

namespace zentio::zqunota {

// What the notes form passes: whose notes, on which form (and field value), and the statement that lists them.
struct NoteSelection {
  QString user;
  QString form;
  QString field;
  QString value;
  QString statement;
};

// The notes the selection lists, laid out on pages; database errors propagate as the platform's exceptions.
report::Document layoutNotes(db::Provider& provider, const NoteSelection& selection);

// The document's title: the form, and the field value when the notes are tied to one.
QString sheetTitle(const NoteSelection& selection);

}  // namespace zentio::zqunota
