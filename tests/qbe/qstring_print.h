#pragma once

// Texts in failure messages as text, so a differing blank in a statement shows.

#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}
