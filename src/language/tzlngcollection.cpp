/*
 * Keeps an ordered collection that owns its items, and a list that ties items to controls. Items
 * store no position: they ask their collection, which searches for them by address.
 */
#include "language/tzlngcollection.h"

#include "util/strings.h"

#include <algorithm>

namespace zentio::language {

int TZLngCollectionItem::Index() const {
  return collection_.IndexOf(this);
}

QString TZLngCollectionItem::DisplayName() const {
  return QString();
}

int TZLngOwnedCollection::CountActivos() const {
  return static_cast<int>(std::count_if(items_.begin(), items_.end(), [](const auto& item) { return item->Activo(); }));
}

int TZLngOwnedCollection::IndexOf(const TZLngCollectionItem* item) const {
  const auto found = std::find_if(items_.begin(), items_.end(), [item](const auto& own) { return own.get() == item; });
  return found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
}

void TZLngOwnedCollection::Delete(int index) {
  // Destroys the item and moves later ones down by one. The index must be valid, as nothing checks
  // it.
  items_.erase(items_.begin() + index);
}

TZLngCollectionItem& TZLngOwnedCollection::insertItem(int index, std::unique_ptr<TZLngCollectionItem> item) {
  // Out-of-range positions are pulled in: with three items, -5 inserts at the front and 9 appends.
  const auto at = items_.begin() + std::clamp(index, 0, Count());
  return **items_.insert(at, std::move(item));
}

void TZLngGdControlItem::setControl(QWidget* control) {
  control_ = control;
  // Only a blank label takes the control's name, so a label already entered survives a change of
  // control.
  if (control && util::trim(etiqueta_).isEmpty()) etiqueta_ = control->objectName();
}

QString TZLngGdControlItem::DisplayName() const {
  if (!control_) return QStringLiteral("Control %1").arg(Index());
  if (util::trim(etiqueta_).isEmpty()) return control_->objectName();
  return QStringLiteral("%1 (%2)").arg(control_->objectName(), etiqueta_);
}

TZLngGdControlItem& TZLngGdControlList::Insert(int index) {
  return static_cast<TZLngGdControlItem&>(insertItem(index, std::make_unique<TZLngGdControlItem>(*this)));
}

TZLngGdControlItem* TZLngGdControlList::activeItemFor(const QObject* control) const {
  for (int i = 0; i < Count(); ++i) {
    TZLngGdControlItem& item = Item(i);
    // Items without a control are skipped, so a null argument matches nothing. The first active
    // match wins.
    if (item.Activo() && item.Control() && item.Control() == control) return &item;
  }
  return nullptr;
}

}  // namespace zentio::language
