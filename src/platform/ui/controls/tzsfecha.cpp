/*
 * Handles a press in a fixed order: find a starting text, run the calendar, keep the answer in
 * fecha_, write it to the bound field, then call OnClick. With a data source the starting text
 * comes from the field, otherwise from fecha_, and an empty or "Unknown" text becomes today.
 */
#include "ui/controls/tzsfecha.h"

#include "ui/controls/tzentiodate.h"
#include "ui/controls/tzsfecha_glyph.h"
#include "ui/services/application.h"
#include "util/delphi_format.h"

#include <memory>

namespace zentio::ui {

TZsFecha::TZsFecha(QWidget* parent) : QToolButton(parent) {
  setAutoRaise(true);
  setFixedSize(28, 28);
  setIcon(fechaGlyph());
  setIconSize(QSize(20, 20));
  connect(this, &QToolButton::clicked, this, [this] {
    // Errors stop here because Qt does not support exceptions passing through its signal delivery.
    try {
      Click();
    } catch (const std::exception& error) {
      application().handleException(error);
    }
  });
}

db::Field* TZsFecha::field() const {
  db::DataSet* dataSet = link_.dataSet();
  if (dataSet == nullptr || !link_.active() || datField_.isEmpty()) return nullptr;
  return dataSet->findField(datField_);
}

QString TZsFecha::startingText() const {
  QString text;
  if (dataSource() != nullptr) {
    if (const db::Field* bound = field()) text = bound->displayText();
  } else {
    text = fecha_;
  }
  if (text.isEmpty() || text == kUnknownDate) {
    text = util::formatDateTime(util::formatSettings().shortDateFormat, QDateTime(QDate::currentDate(), {}));
  }
  return text;
}

void TZsFecha::storeInField(const QString& date) {
  db::DataSource* source = dataSource();
  db::Field* bound = field();
  if (source == nullptr || bound == nullptr || date == kUnknownDate) return;
  if (source->autoEdit()) {
    // setText below needs a dataset that accepts changes; without AutoEdit only one already
    // inserting gets the date.
    bound->dataSet().edit();
  } else if (bound->dataSet().state() != db::DataSetState::Insert) {
    return;
  }
  bound->setText(date);
}

void TZsFecha::Click() {
  // The whole module shares the format, so a blank one is repaired once for every later date.
  if (util::formatSettings().shortDateFormat.trimmed().isEmpty()) {
    util::formatSettings().shortDateFormat = QStringLiteral("dd/MM/yyyy");
  }
  QString date = startingText();
  {
    // The inner scope destroys the dialog before the field is written and OnClick runs.
    auto dialog = std::make_unique<TZentioDate>(window());
    dialog->GetDate(date, 255);
  }
  fecha_ = date;
  storeInField(date);
  if (OnClick) OnClick(*this);
}

}  // namespace zentio::ui
