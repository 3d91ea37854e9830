/*
 * Maps a field's text to one checked radio button and back. A field change or a rebuild looks up
 * the first item whose value equals the text and passes its index to select, which sets the marks
 * and reports a change. A click goes through userChose, which with a data source writes the item's
 * value to the field before it moves the selection.
 */
#include "ui/controls/tdbradiogroup.h"

#include "ui/services/application.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

#include <algorithm>
#include <exception>

namespace zentio::ui {

TDBRadioGroup::TDBRadioGroup(QWidget* parent)
    : QGroupBox(parent), group_(new QButtonGroup(this)), layout_(new QGridLayout(this)) {
  group_->setExclusive(false);  // "no item" must stay possible; exclusivity is kept by select()
  link_.OnDataChange = [this] { showField(); };
  connect(group_, &QButtonGroup::idClicked, this, [this](int id) { userChose(id); });
}

void TDBRadioGroup::setItems(const QStringList& items) {
  items_ = items;
  rebuild();
}

void TDBRadioGroup::setValues(const QStringList& values) {
  values_ = values;
  showField();
}

void TDBRadioGroup::setColumns(int columns) {
  columns_ = std::max(1, columns);
  rebuild();
}

QRadioButton* TDBRadioGroup::button(int index) const {
  return index >= 0 && index < static_cast<int>(buttons_.size()) ? buttons_[static_cast<std::size_t>(index)] : nullptr;
}

QString TDBRadioGroup::valueOf(int index) const {
  if (index < 0 || index >= items_.size()) return QString();
  return index < values_.size() ? values_.at(index) : items_.at(index);
}

QString TDBRadioGroup::value() const {
  return valueOf(itemIndex_);
}

void TDBRadioGroup::rebuild() {
  for (QRadioButton* b : buttons_) {
    group_->removeButton(b);
    delete b;
  }
  buttons_.clear();
  const int count = static_cast<int>(items_.size());
  // Rounded up: 5 items in 2 columns give 3 rows, so items 0 to 2 fill the first column and items
  // 3 and 4 the second.
  const int perColumn = (count + columns_ - 1) / columns_;
  for (int i = 0; i < count; ++i) {
    auto* b = new QRadioButton(items_.at(i), this);
    b->setObjectName(QStringLiteral("%1_%2").arg(objectName()).arg(i));
    b->setAutoExclusive(false);
    group_->addButton(b, i);
    layout_->addWidget(b, perColumn > 0 ? i % perColumn : 0, perColumn > 0 ? i / perColumn : 0);
    buttons_.push_back(b);
  }
  // The old index is dropped without OnChange; an item that showField then finds counts as a
  // change, even at the same index as before.
  itemIndex_ = -1;
  showField();
}

void TDBRadioGroup::select(int index) {
  // The marks are set even when the index stays the same, because a click has already toggled the
  // button's own mark. setChecked emits no clicked signal, so this cannot lead back into
  // userChose.
  for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setChecked(static_cast<int>(i) == index);
  if (index == itemIndex_) return;
  itemIndex_ = index;
  if (OnChange) OnChange(*this);
}

void TDBRadioGroup::showField() {
  db::Field* f = link_.field();
  int index = -1;
  if (f && !f->isNull()) {
    const QString text = f->text();
    for (int i = 0; i < items_.size(); ++i)
      if (valueOf(i) == text) {
        index = i;
        break;
      }
  }
  select(index);
}

void TDBRadioGroup::userChose(int index) {
  if (readOnly_) {
    select(itemIndex_);
    return;
  }
  if (!link_.dataSource()) {
    select(index);
    if (OnClick) OnClick(*this);
    return;
  }
  if (index == itemIndex_) {
    select(index);
    return;
  }
  if (!link_.startEditing()) {
    showField();
    return;
  }
  try {
    link_.field()->setText(valueOf(index));
    link_.reset();
  } catch (const std::exception& error) {
    link_.reset();
    showField();
    application().handleException(error);
    return;
  }
  // If the write has already brought showField to this item, select finds the index in place and
  // OnChange does not fire twice.
  select(index);
  if (OnClick) OnClick(*this);
}

}  // namespace zentio::ui
