#pragma once

// A list of components looked up by name: the process-wide registry of shared components (the language
// definitions "ZLngDefiZentio"). The list owns its items and frees them last to first.

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace zentio::data {

class TZListComponents {
 public:
  TZListComponents() = default;
  ~TZListComponents();
  TZListComponents(const TZListComponents&) = delete;
  TZListComponents& operator=(const TZListComponents&) = delete;

  // The registry every form shares.
  static TZListComponents& shared();

  // Appends a new bare component and answers its index.
  int Add();
  // Appends a component (or an empty slot) and answers its index.
  int Add(std::unique_ptr<QObject> component);
  int Count() const { return static_cast<int>(items_.size()); }
  QObject* Item(int index) const { return items_.at(static_cast<std::size_t>(index)).get(); }
  // Replaces the item at the index (freeing the old one).
  void SetItem(int index, std::unique_ptr<QObject> component);

  // The first item whose name, trimmed and in capitals, is the given one trimmed and in capitals; empty slots are
  // skipped; nullptr when there is none.
  QObject* ItemByName(const QString& name) const;

  // The item exists and is a T (or descends from one).
  template <typename T>
  bool ItemIs(const QString& name) const {
    return dynamic_cast<T*>(ItemByName(name)) != nullptr;
  }
  template <typename T>
  bool ItemIs(int index) const {
    return index >= 0 && index < Count() && dynamic_cast<T*>(Item(index)) != nullptr;
  }

 private:
  std::vector<std::unique_ptr<QObject>> items_;
};

}  // namespace zentio::data
