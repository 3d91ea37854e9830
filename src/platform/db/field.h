#pragma once

// A column of a dataset as the forms see it: value access in every type, validation and change events, labels
// and display formats, and for calculated and lookup fields how their value is found.

#include "db/field_type.h"
#include "db/variant.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace zentio::db {

class DataSet;

enum class FieldKind { Data, Calculated, Lookup };

struct ProviderFlags {
  bool inUpdate = true;
  bool inWhere = true;
  bool inKey = false;
  bool hidden = false;
};

class Field {
 public:
  Field(DataSet& dataSet, QString fieldName, FieldType type, int size = 0, FieldKind kind = FieldKind::Data);
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;

  DataSet& dataSet() const { return dataSet_; }
  const QString& fieldName() const { return fieldName_; }
  FieldType dataType() const { return type_; }
  int size() const { return size_; }
  void setSize(int size) { size_ = size; }
  FieldKind fieldKind() const { return kind_; }
  bool isCalculatedOrLookup() const { return kind_ != FieldKind::Data; }
  // Position among the dataset's fields.
  int index() const;

  QString displayLabel() const { return displayLabel_.isEmpty() ? fieldName_ : displayLabel_; }
  void setDisplayLabel(const QString& label) { displayLabel_ = label; }
  QString displayName() const { return displayLabel(); }
  int displayWidth() const;
  void setDisplayWidth(int width) { displayWidth_ = width; }
  const QString& displayFormat() const { return displayFormat_; }
  void setDisplayFormat(const QString& format) { displayFormat_ = format; }
  const QString& editFormat() const { return editFormat_; }
  void setEditFormat(const QString& format) { editFormat_ = format; }
  bool visible() const { return visible_; }
  void setVisible(bool visible) { visible_ = visible; }
  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
  bool required() const { return required_; }
  void setRequired(bool required) { required_ = required; }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  ProviderFlags& providerFlags() { return providerFlags_; }
  const ProviderFlags& providerFlags() const { return providerFlags_; }
  // Boolean fields: the texts for true and false ("True;False" by default).
  void setDisplayValues(const QString& values) { displayValues_ = values; }

  // Lookup fields: KeyFields of this dataset matched against LookupKeyFields of LookupDataSet; the value is
  // LookupResultField of the matching row. Several fields are separated by ";".
  DataSet* lookupDataSet() const { return lookupDataSet_; }
  void setLookupDataSet(DataSet* dataSet) { lookupDataSet_ = dataSet; }
  const QString& keyFields() const { return keyFields_; }
  void setKeyFields(const QString& names) { keyFields_ = names; }
  const QString& lookupKeyFields() const { return lookupKeyFields_; }
  void setLookupKeyFields(const QString& names) { lookupKeyFields_ = names; }
  const QString& lookupResultField() const { return lookupResultField_; }
  void setLookupResultField(const QString& name) { lookupResultField_ = name; }

  // Events: one handler each, replaced by assignment. OnValidate sees the new value through value(); raising
  // keeps the old one.
  std::function<void(Field&)> OnValidate;
  std::function<void(Field&)> OnChange;
  // Supplies the text shown (displayText true) or edited (false) instead of the formatted value.
  std::function<void(Field&, QString& text, bool displayText)> OnGetText;
  // Interprets a text typed by the user instead of the type's own parsing.
  std::function<void(Field&, const QString& text)> OnSetText;

  Variant value() const;
  void setValue(const Variant& value);
  bool isNull() const;
  void clear() { setValue(Variant::null()); }
  // The value the field had when the current edit started (the stored value in browse state).
  Variant oldValue() const;

  QString asString() const;
  void setAsString(const QString& text);
  std::int32_t asInteger() const;
  void setAsInteger(std::int32_t value) { setValue(coerce(Variant(value))); }
  std::int64_t asLargeInt() const;
  double asFloat() const;
  void setAsFloat(double value) { setValue(coerce(Variant(value))); }
  Currency asCurrency() const;
  bool asBoolean() const;
  void setAsBoolean(bool value) { setValue(coerce(Variant(value))); }
  QDateTime asDateTime() const;
  void setAsDateTime(const QDateTime& value) { setValue(coerce(Variant(value))); }
  QByteArray asBytes() const;
  void setAsBytes(const QByteArray& value) { setValue(Variant(value)); }

  // The text for editing and the text for showing (display format applied).
  QString text() const;
  void setText(const QString& text);
  QString displayText() const;

  bool isNumeric() const;
  bool isText() const;
  bool isDateTime() const;
  bool isBlob() const;

  // Turns a value into this field's storage type; raises the conversion error when it cannot.
  Variant coerce(const Variant& value) const;

 private:
  friend class DataSet;
  QString formatValue(bool forDisplay) const;
  Variant parseText(const QString& text) const;
  template <typename T, typename Convert>
  T readAs(Convert convert, T whenNull) const;

  DataSet& dataSet_;
  QString fieldName_;
  FieldType type_;
  int size_;
  FieldKind kind_;
  int slot_ = -1;  // position in the record (data fields) or the calculated buffer (others)
  QString displayLabel_;
  int displayWidth_ = 0;
  QString displayFormat_;
  QString editFormat_;
  QString displayValues_;
  bool visible_ = true;
  bool readOnly_ = false;
  bool required_ = false;
  int tag_ = 0;
  ProviderFlags providerFlags_;
  DataSet* lookupDataSet_ = nullptr;
  QString keyFields_;
  QString lookupKeyFields_;
  QString lookupResultField_;
  bool defaultField_ = false;  // created from a column definition at open, dropped at close
  // While OnValidate runs, value() answers the value being set.
  bool validating_ = false;
  Variant validatingValue_;
};

}  // namespace zentio::db
