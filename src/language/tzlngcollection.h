#pragma once

// The collections of the language definitions: items that can be switched off (Activo), a collection that owns
// them and counts the active ones, and the registry of controls translated by label key (TZLngDefi.Controles).

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

namespace zentio::language {

class TZLngOwnedCollection;

class TZLngCollectionItem {
 public:
  virtual ~TZLngCollectionItem() = default;
  TZLngCollectionItem(const TZLngCollectionItem&) = delete;
  TZLngCollectionItem& operator=(const TZLngCollectionItem&) = delete;

  bool Activo() const { return activo_; }
  void setActivo(bool activo) { activo_ = activo; }
  // Position in the collection.
  int Index() const;
  virtual QString DisplayName() const;

 protected:
  explicit TZLngCollectionItem(TZLngOwnedCollection& collection) : collection_(collection) {}

 private:
  TZLngOwnedCollection& collection_;
  bool activo_ = true;
};

class TZLngOwnedCollection {
 public:
  explicit TZLngOwnedCollection(QObject* owner) : owner_(owner) {}
  virtual ~TZLngOwnedCollection() = default;
  TZLngOwnedCollection(const TZLngOwnedCollection&) = delete;
  TZLngOwnedCollection& operator=(const TZLngOwnedCollection&) = delete;

  QObject* Owner() const { return owner_; }
  int Count() const { return static_cast<int>(items_.size()); }
  int CountActivos() const;
  int IndexOf(const TZLngCollectionItem* item) const;
  void Delete(int index);
  void Clear() { items_.clear(); }

 protected:
  TZLngCollectionItem& itemAt(int index) const { return *items_.at(static_cast<std::size_t>(index)); }
  TZLngCollectionItem& insertItem(int index, std::unique_ptr<TZLngCollectionItem> item);

 private:
  QObject* owner_;
  std::vector<std::unique_ptr<TZLngCollectionItem>> items_;
};

// A control whose caption, hint and list items are translated under the key Etiqueta (and the keys in Strings
// for its items) rather than under their own texts.
class TZLngGdControlItem : public TZLngCollectionItem {
 public:
  explicit TZLngGdControlItem(TZLngOwnedCollection& collection) : TZLngCollectionItem(collection) {}

  QWidget* Control() const { return control_; }
  // A blank Etiqueta takes the control's name.
  void setControl(QWidget* control);
  const QString& Etiqueta() const { return etiqueta_; }
  void setEtiqueta(const QString& etiqueta) { etiqueta_ = etiqueta; }
  const QStringList& Strings() const { return strings_; }
  void setStrings(const QStringList& strings) { strings_ = strings; }

  // "Control n" without a control; else the control's name, with the Etiqueta in brackets when it is not blank.
  QString DisplayName() const override;
  // Takes only the other item's control.
  void Assign(const TZLngGdControlItem& other) { setControl(other.Control()); }

 private:
  QPointer<QWidget> control_;  // the control belongs to its form; the item only refers to it
  QString etiqueta_;
  QStringList strings_;
};

class TZLngGdControlList : public TZLngOwnedCollection {
 public:
  using TZLngOwnedCollection::TZLngOwnedCollection;

  TZLngGdControlItem& Add() { return Insert(Count()); }
  TZLngGdControlItem& Insert(int index);
  TZLngGdControlItem& Item(int index) const { return static_cast<TZLngGdControlItem&>(itemAt(index)); }
  TZLngGdControlItem& operator[](int index) const { return Item(index); }
  // The first active item for the control; nullptr when there is none.
  TZLngGdControlItem* activeItemFor(const QObject* control) const;
};

}  // namespace zentio::language
