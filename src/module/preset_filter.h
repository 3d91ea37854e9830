#pragma once

// The shell may pass a filter for the card screen's first query; the module keeps only one piece of it.

#include <QString>
#include <QStringList>

namespace zentio::module {

// Cuts the filter into pieces: words separated by blanks, or texts between double quotes (which may hold
// blanks). A double quote inside a word ends the word and opens a quoted piece. An opening quote without a
// closing one gives an empty piece and the rest is read on as words.
QStringList presetFilterPieces(const QString& filter);

// The first piece, in the order of the text, that begins with the letters AND in any case; empty when none does.
// A filter that is empty once trimmed of blanks and control characters is returned as passed.
QString reducePresetFilter(const QString& filter);

}  // namespace zentio::module
