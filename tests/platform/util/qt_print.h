#pragma once

// Lets GoogleTest show Qt texts and dates as text in failure messages.

#include <QDate>
#include <QDateTime>
#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QDate& date, std::ostream* os) {
  *os << date.toString(Qt::ISODate).toStdString();
}
inline void PrintTo(const QDateTime& value, std::ostream* os) {
  *os << value.toString(Qt::ISODateWithMs).toStdString();
}
