/*
 * Keeps the named, typed values of a statement's parameters and finds the markers that name them.
 * When the text changes, rebuildFrom scans it with parseParamNames and carries over the parameters
 * whose names are still there. Lookups ignore case and walk the list in order. Pointers and
 * references handed out point into that list, so a change to the list can leave them dangling.
 */
#include "db/params.h"

#include "db/db_errors.h"
#include "util/messages.h"

namespace zentio::db {

namespace {

// Empty, Null and Array have no field type and give Unknown, so a parameter assigned one of them
// stays open to the type of a later value.
FieldType typeOfValue(const Variant& value) {
  switch (value.kind()) {
    case Variant::Kind::Bool: return FieldType::Boolean;
    case Variant::Kind::Int16: return FieldType::SmallInt;
    case Variant::Kind::Int32: return FieldType::Integer;
    case Variant::Kind::Int64: return FieldType::LargeInt;
    case Variant::Kind::Double: return FieldType::Float;
    case Variant::Kind::Currency: return FieldType::Currency;
    case Variant::Kind::Text: return FieldType::String;
    case Variant::Kind::DateTime: return FieldType::DateTime;
    case Variant::Kind::Bytes: return FieldType::Blob;
    default: return FieldType::Unknown;
  }
}

bool isNameChar(QChar c) {
  return c.isLetterOrNumber() || c == QLatin1Char('_');
}

}  // namespace

// Only an untyped parameter takes its type from the value: after an Int32, a text replaces the
// value but the type remains Integer.
void Param::setValue(const Variant& value) {
  value_ = value;
  if (type_ == FieldType::Unknown) type_ = typeOfValue(value);
}

// Unlike setValue, the typed setters replace the type each time, whatever it was before.
void Param::setAsString(const QString& value) {
  type_ = FieldType::String;
  value_ = value;
}
void Param::setAsSmallInt(std::int16_t value) {
  type_ = FieldType::SmallInt;
  value_ = value;
}
void Param::setAsInteger(std::int32_t value) {
  type_ = FieldType::Integer;
  value_ = value;
}
void Param::setAsFloat(double value) {
  type_ = FieldType::Float;
  value_ = value;
}
void Param::setAsDateTime(const QDateTime& value) {
  type_ = FieldType::DateTime;
  value_ = value;
}

// With duplicate names the first one wins.
Param* Params::findParam(const QString& name) {
  for (auto& p : items_)
    if (p.name().compare(name, Qt::CaseInsensitive) == 0) return &p;
  return nullptr;
}

const Param* Params::findParam(const QString& name) const {
  return const_cast<Params*>(this)->findParam(name);
}

Param& Params::paramByName(const QString& name) {
  if (Param* p = findParam(name)) return *p;
  databaseError(messages::parameterNotFound(name));
}

const Param& Params::paramByName(const QString& name) const {
  return const_cast<Params*>(this)->paramByName(name);
}

// Adds without looking for an existing parameter of that name; the returned reference holds until
// the list next changes.
Param& Params::add(const QString& name, FieldType type) {
  items_.emplace_back(name, type);
  return items_.back();
}

// The new list is built aside because findParam still searches the old one. A kept parameter is
// copied whole, with its type and its old spelling, and the order follows the statement.
void Params::rebuildFrom(const QString& statement) {
  std::vector<Param> rebuilt;
  for (const QString& name : parseParamNames(statement)) {
    if (const Param* old = findParam(name))
      rebuilt.push_back(*old);
    else
      rebuilt.emplace_back(name);
  }
  items_ = std::move(rebuilt);
}

// One pass that steps over quotes and comments whole: "a = :X or b = ':y' or c = :x" gives just X.
QStringList parseParamNames(const QString& statement) {
  QStringList names;
  const int n = static_cast<int>(statement.size());
  int i = 0;
  while (i < n) {
    const QChar c = statement[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      // Quoted text: a doubled quote stays inside.
      ++i;
      while (i < n) {
        if (statement[i] == c) {
          if (i + 1 < n && statement[i + 1] == c) {
            i += 2;
            continue;
          }
          break;
        }
        ++i;
      }
      ++i;
    } else if (c == QLatin1Char('-') && i + 1 < n && statement[i + 1] == QLatin1Char('-')) {
      while (i < n && statement[i] != QLatin1Char('\n')) ++i;
    } else if (c == QLatin1Char('/') && i + 1 < n && statement[i + 1] == QLatin1Char('*')) {
      const int end = static_cast<int>(statement.indexOf(QLatin1String("*/"), i + 2));
      i = end < 0 ? n : end + 2;
    } else if (c == QLatin1Char(':')) {
      if (i + 1 < n && statement[i + 1] == QLatin1Char(':')) {
        // Both colons are skipped together, or "x::int" would yield a parameter named int.
        i += 2;  // a cast, not a parameter
        continue;
      }
      int j = i + 1;
      while (j < n && isNameChar(statement[j])) ++j;
      // A colon with no name behind it, as in ":=", adds nothing, and the scan goes on right after
      // it.
      if (j > i + 1) {
        const QString name = statement.mid(i + 1, j - i - 1);
        bool seen = false;
        for (const QString& existing : names) seen = seen || existing.compare(name, Qt::CaseInsensitive) == 0;
        if (!seen) names << name;
      }
      i = j;
    } else {
      ++i;
    }
  }
  return names;
}

}  // namespace zentio::db
