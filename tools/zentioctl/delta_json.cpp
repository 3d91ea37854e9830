/*
 * Turns the JSON text of a delta into the records that the apply command sends. The text must be
 * an array; each item's kind and field groups are then converted in turn, and the first bad one
 * throws, so the caller gets the whole list or none.
 */
#include "delta_json.h"

#include "json_values.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace zentioctl {

namespace {

using zentio::server::DeltaRecord;
using zentio::server::FieldValue;
using zentio::server::UpdateKind;

UpdateKind kindOf(const QString& word) {
  if (word == u"insert") return UpdateKind::Insert;
  if (word == u"modify" || word == u"edit") return UpdateKind::Modify;
  if (word == u"delete") return UpdateKind::Delete;
  throw std::invalid_argument("a record's kind is insert, modify or delete, not \"" + word.toStdString() + "\"");
}

std::vector<FieldValue> fieldsOf(const QJsonValue& value) {
  // A missing group passes and gives an empty list, so an insert can leave out "original"; an
  // explicit null is refused.
  if (!value.isUndefined() && !value.isObject()) throw std::invalid_argument("original and changed are objects");
  std::vector<FieldValue> fields;
  const QJsonObject object = value.toObject();
  for (auto it = object.begin(); it != object.end(); ++it) fields.push_back({it.key(), variantFromJson(it.value())});
  return fields;
}

}  // namespace

std::vector<DeltaRecord> deltaFromJson(const QByteArray& text) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
  if (error.error != QJsonParseError::NoError || !doc.isArray()) {
    throw std::invalid_argument("the delta is not a JSON array: " + error.errorString().toStdString());
  }
  std::vector<DeltaRecord> records;
  for (const auto& item : doc.array()) {
    // An item that is no object becomes an empty one, whose kind is then the empty string, which
    // kindOf refuses.
    const QJsonObject o = item.toObject();
    records.push_back(
        {kindOf(o.value(u"kind").toString()), fieldsOf(o.value(u"original")), fieldsOf(o.value(u"changed"))});
  }
  return records;
}

}  // namespace zentioctl
