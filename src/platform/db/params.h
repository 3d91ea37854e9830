#pragma once

// Statement parameters, written ":NAME" in a statement's text.

#include "db/field_type.h"
#include "db/variant.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace zentio::db {

class Param {
 public:
  Param(QString name, FieldType type = FieldType::Unknown) : name_(std::move(name)), type_(type) {}

  const QString& name() const { return name_; }
  FieldType dataType() const { return type_; }
  void setDataType(FieldType type) { type_ = type; }
  const Variant& value() const { return value_; }
  // Assigning a value also gives an untyped parameter the value's type.
  void setValue(const Variant& value);
  bool isNull() const { return value_.isEmptyOrNull(); }
  void clear() { value_ = Variant::null(); }

  QString asString() const { return value_.toDisplayString(); }
  void setAsString(const QString& value);
  void setAsSmallInt(std::int16_t value);
  void setAsInteger(std::int32_t value);
  void setAsFloat(double value);
  void setAsDateTime(const QDateTime& value);

 private:
  QString name_;
  FieldType type_;
  Variant value_;
};

class Params {
 public:
  int count() const { return static_cast<int>(items_.size()); }
  bool isEmpty() const { return items_.empty(); }
  Param& operator[](int index) { return items_.at(static_cast<std::size_t>(index)); }
  const Param& operator[](int index) const { return items_.at(static_cast<std::size_t>(index)); }
  // Case-insensitive; nullptr when absent.
  Param* findParam(const QString& name);
  const Param* findParam(const QString& name) const;
  // Raises "Parameter 'NAME' not found".
  Param& paramByName(const QString& name);
  const Param& paramByName(const QString& name) const;
  Param& add(const QString& name, FieldType type = FieldType::Unknown);
  void clear() { items_.clear(); }
  // Rebuilds the list from the statement's ":NAME" markers, keeping the values of the names that remain.
  void rebuildFrom(const QString& statement);

  std::vector<Param>::iterator begin() { return items_.begin(); }
  std::vector<Param>::iterator end() { return items_.end(); }
  std::vector<Param>::const_iterator begin() const { return items_.begin(); }
  std::vector<Param>::const_iterator end() const { return items_.end(); }

 private:
  std::vector<Param> items_;
};

// The ":NAME" markers of a statement in order of first appearance, skipping text in quotes, comments and "::".
QStringList parseParamNames(const QString& statement);

}  // namespace zentio::db
