/*
 * Stores owned components in slots, which may be empty, and finds them by a name compared without
 * regard to case or outer blanks.
 */
#include "data/tzlistcomponents.h"

#include "util/strings.h"

namespace zentio::data {

TZListComponents::~TZListComponents() {
  // One item failing to go must not keep the others alive.
  while (!items_.empty()) {
    try {
      items_.back().reset();
    } catch (...) {
    }
    items_.pop_back();
  }
}

TZListComponents& TZListComponents::shared() {
  static TZListComponents list;
  return list;
}

int TZListComponents::Add() {
  return Add(std::make_unique<QObject>());
}

int TZListComponents::Add(std::unique_ptr<QObject> component) {
  items_.push_back(std::move(component));
  return Count() - 1;
}

void TZListComponents::SetItem(int index, std::unique_ptr<QObject> component) {
  // A bad index raises std::out_of_range before anything is replaced; the incoming component is
  // then freed with the parameter.
  items_.at(static_cast<std::size_t>(index)) = std::move(component);
}

QObject* TZListComponents::ItemByName(const QString& name) const {
  const QString wanted = util::trim(name).toUpper();
  // With duplicate names the lowest index wins.
  for (const auto& item : items_)
    if (item && util::trim(item->objectName()).toUpper() == wanted) return item.get();
  return nullptr;
}

}  // namespace zentio::data
