/*
 * Loads and applies translations, asks the user for one option of a list, and adjusts the state,
 * colour and position of controls. The two InicLanguage overloads differ in where they read the
 * language code; both leave the open dataset to loadLanguage, which stores the service's document
 * in the language definitions. Traducir applies those definitions, so it shows the loaded texts
 * only when called after InicLanguage. The registered definitions are found by name in a shared
 * list, while others belong to the form itself. The control helpers are static and keep no state.
 */
#include "data/forms/tfrmcliancestro.h"

#include "data/forms/treconcileerrorform.h"
#include "data/tzlistcomponents.h"
#include "dialogs/dialogs.h"
#include "language/component_texts.h"
#include "language/tlirexclientobject.h"
#include "language/tzlngdefi.h"
#include "util/strings.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

namespace zentio::data {

namespace {

// A program with the forms' side decides on refused records in the standard dialog, also for data modules that
// apply before their form exists.
[[maybe_unused]] const bool kReconcileDialogByDefault = [] {
  // This runs while the program's globals are initialised. The constant exists only to trigger the
  // call and its value is not read again.
  TReconcileErrorForm::installAsReconcilePrompt();
  return true;
}();

constexpr int kItemHeight = 28;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

// Push and tool buttons draw themselves in the style's colours, as the system's buttons do; every other
// control takes a background colour.
bool hasColor(const QWidget* widget) {
  return !qobject_cast<const QPushButton*>(widget) && !qobject_cast<const QToolButton*>(widget);
}

void setBackground(QWidget* widget, const QColor& color) {
  // clNone is an invalid QColor, so it ends here and the palette stays as it was.
  if (!color.isValid() || !hasColor(widget)) return;
  QPalette palette = widget->palette();
  // The role is asked of the widget because controls do not all paint their background with the
  // same one.
  palette.setColor(widget->backgroundRole(), color);
  widget->setPalette(palette);
}

}  // namespace

TFrmCliAncestro::TFrmCliAncestro(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmCliAncestro"));
  setFont(QFont(QStringLiteral("Tahoma"), 8));
  // A prompt a test took away comes back with the next form.
  TReconcileErrorForm::installAsReconcilePrompt();
}

// ---- language ----

namespace {

// Runs a one-parameter read on the work dataset, which the caller closes again.
void openWork(db::ClientDataSet& work, const QString& statement, const QString& param, const db::Variant& value) {
  // The dataset may arrive open from an earlier read, so it is closed before its statement
  // changes. The parameter is looked up once the statement is set, and its name must occur in that
  // text.
  work.close();
  work.setCommandText(statement);
  work.paramByName(param).setValue(value);
  work.open();
}

language::TZLngDefi* registeredDefinitions() {
  // The cast gives null for an item of another type, so callers test the result before using it.
  return dynamic_cast<language::TZLngDefi*>(
      TZListComponents::shared().ItemByName(QString::fromLatin1(language::kZLngDefiZentio)));
}

}  // namespace

// Only the column is upper-cased and the code is bound as given, so callers should pass it in
// capitals. When no row matches, the language counts as 0 and nothing is loaded.
void TFrmCliAncestro::InicLanguage(db::ClientDataSet& work, const QString& userCode, const QString& programName) {
  openWork(work, QStringLiteral("SELECT COD_LANG\r\nFROM GN_USUAR\r\nWHERE UPPER(COD_USUA) = :PST_COD_USUA"),
           QStringLiteral("PST_COD_USUA"), db::Variant(userCode));
  loadLanguage(work, programName);
}

void TFrmCliAncestro::InicLanguage(db::ClientDataSet& work, std::int16_t companyCode, const QString& programName) {
  openWork(work, QStringLiteral("SELECT COD_LANG\r\nFROM GN_EMPRE\r\nWHERE UPPER(COD_EMPR) = :PSM_COD_EMPR"),
           QStringLiteral("PSM_COD_EMPR"), db::Variant(companyCode));
  loadLanguage(work, programName);
}

// Expects the dataset open on a COD_LANG read and leaves it closed. The language is copied out
// first because the same dataset then runs the address read.
void TFrmCliAncestro::loadLanguage(db::ClientDataSet& work, const QString& programName) {
  const auto language =
      static_cast<std::int16_t>(work.isEmpty() ? 0 : work.fieldByName(QStringLiteral("COD_LANG")).asInteger());
  work.close();
  openWork(work, QStringLiteral("SELECT WES_URLU\r\nFROM GN_WEBSE\r\nWHERE UPPER(TIP_SERV) = :PST_TIP_SERV"),
           QStringLiteral("PST_TIP_SERV"), db::Variant(QStringLiteral("EML")));
  QString address;
  // The first address that is not blank wins; rows holding only spaces are passed over.
  for (work.first(); !work.eof() && address.isEmpty(); work.next())
    address = util::trim(work.fieldByName(QStringLiteral("WES_URLU")).asString());
  work.close();
  // This test comes after both reads, so the dataset is already closed on every way out from here.
  if (language <= 0 || address.isEmpty()) return;

  // The forms keep their built-in texts whatever goes wrong with the service.
  try {
    language::TLIREXClientObject service;
    service.setURL(address);
    service.setTimeoutMs(languageTimeoutMs_);
    db::Variant outputs;
    QString errorText;
    if (service.Especificacion(db::Variant::arrayOf({language, programName}), outputs, errorText) != 0) return;
    // The first output is the JSON document. The same text goes to the registered definitions and
    // to each definitions component of this form.
    const QString document = outputs.at(0).toDisplayString();
    if (language::TZLngDefi* shared = registeredDefinitions()) shared->setJsonText(document);
    for (QObject* component : language::ownedComponents(this))
      if (auto* definitions = dynamic_cast<language::TZLngDefi*>(component)) definitions->setJsonText(document);
  } catch (const std::exception&) {
  }
}

void TFrmCliAncestro::Traducir(QObject* formOrDataModule) {
  language::TZLngDefi* shared = registeredDefinitions();
  // The shared definitions go first, so the form's own are applied after them.
  if (shared) shared->Translate(formOrDataModule);
  for (QObject* component : language::ownedComponents(this)) {
    auto* definitions = dynamic_cast<language::TZLngDefi*>(component);
    // The registered definitions may also be owned by this form; the comparison keeps them from
    // being applied twice.
    if (definitions && definitions != shared) definitions->Translate(formOrDataModule);
  }
}

// ---- option selection ----

int TFrmCliAncestro::InputOptionSelect(const QString& caption, const QStringList& options, const QString& prompt,
                                       int defaultIndex) {
  // The controls are children of this local dialog and go with it. Positions are computed by hand
  // in pixels, since the group grows with its texts and the buttons follow its right edge.
  QDialog dialog(this);
  dialog.setObjectName(QStringLiteral("dlgInputSelect"));
  dialog.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  dialog.setWindowTitle(util::trim(caption));
  dialog.setMinimumSize(287, 102);
  dialog.resize(287, 102);
  const QFontMetrics metrics(dialog.font());

  auto* group = new QGroupBox(&dialog);
  group->setObjectName(QStringLiteral("rdgTipSele"));
  group->setTitle(util::trim(prompt).isEmpty() ? QStringLiteral("Seleccione una opción") : util::trim(prompt));
  // The group is at least 185 wide and grows to the widest text: an option of 200 pixels makes it
  // 232.
  int groupWidth = 185;
  groupWidth = std::max(groupWidth, metrics.horizontalAdvance(group->title()) + 32);
  groupWidth = std::max(groupWidth, metrics.horizontalAdvance(dialog.windowTitle()));
  QStringList items;
  for (const QString& option : options) {
    items << util::trim(option);
    groupWidth = std::max(groupWidth, metrics.horizontalAdvance(items.back()) + 32);
  }
  const int groupHeight = options.isEmpty() ? 24 : kItemHeight * static_cast<int>(items.size());
  group->setGeometry(8, 8, groupWidth, groupHeight);
  std::vector<QRadioButton*> radios;
  const int itemTop = metrics.height();
  // With three options and a font height of 13, the group is 84 high and the step is (84 - 13) / 3
  // = 23, so the options start at 13, 36 and 59. An empty list takes step 0, which avoids dividing
  // by zero.
  const int itemStep = items.isEmpty() ? 0 : std::max(1, (groupHeight - itemTop) / static_cast<int>(items.size()));
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    auto* radio = new QRadioButton(items[i], group);
    radio->setObjectName(QStringLiteral("rdgTipSele_%1").arg(i));
    radio->setGeometry(8, itemTop + i * itemStep, groupWidth - 16, std::min(itemStep, kItemHeight));
    radios.push_back(radio);
  }
  // An index outside the list is accepted and leaves no option checked.
  if (defaultIndex >= 0 && defaultIndex < static_cast<int>(radios.size()))
    radios[static_cast<std::size_t>(defaultIndex)]->setChecked(true);

  auto* ok = new QPushButton(QStringLiteral("Aceptar"), &dialog);
  ok->setObjectName(QStringLiteral("btnOk"));
  ok->setDefault(true);
  // QRect::right() is the last pixel inside, hence the + 1 before the gap of 8: a group 185 wide
  // ends at 192 and the button starts at 201.
  ok->setGeometry(group->geometry().right() + 1 + 8, 8, kButtonWidth, kButtonHeight);
  auto* cancel = new QPushButton(QStringLiteral("Cancelar"), &dialog);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  cancel->setGeometry(ok->x(), ok->geometry().bottom() + 1 + 8, kButtonWidth, kButtonHeight);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  QWidget* last = radios.empty() ? static_cast<QWidget*>(group) : radios.back();
  // Focus given to the group goes on to its first option.
  if (!radios.empty()) group->setFocusProxy(radios.front());
  QWidget::setTabOrder(last, ok);
  QWidget::setTabOrder(ok, cancel);

  // Four options make a group 112 high that ends at 119, so the dialog becomes 128 high; three
  // still fit in the minimum of 102. The 24 in the width stands for three gaps of 8.
  const int clientHeight = std::max(dialog.height(), group->geometry().bottom() + 1 + 8);
  const int clientWidth =
      std::max({dialog.width(), metrics.horizontalAdvance(dialog.windowTitle()) + 64, groupWidth + kButtonWidth + 24});
  dialog.resize(clientWidth, clientHeight);
  // The dialog is a window of its own, so its position must be in screen coordinates.
  const QPoint centre = mapToGlobal(rect().center());
  dialog.move(centre.x() - dialog.width() / 2, centre.y() - dialog.height() / 2);

  if (ui::dialogs().showModal(dialog) != QDialog::Accepted) return -1;
  // Accepting without a checked option gives -1, just as closing the dialog does.
  for (std::size_t i = 0; i < radios.size(); ++i)
    if (radios[i]->isChecked()) return static_cast<int>(i);
  return -1;
}

// ---- control helpers ----

void TFrmCliAncestro::PropagateEnable(QWidget* control, bool enabled, const QColor& enabledColor,
                                      const QColor& disabledColor) {
  if (!control) return;
  // Only direct children are listed because the recursion reaches the deeper levels; a full search
  // would visit those again and again.
  for (QWidget* child : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isWindow()) continue;  // dialogs owned by the control are not part of it
    PropagateEnable(child, enabled, enabledColor, disabledColor);
  }
  // Qt cannot enable a child while its parent is disabled, but the earlier call on the child
  // clears its own disabled mark, so it becomes enabled together with the control here. Children
  // that were disabled on their own are therefore enabled too.
  control->setEnabled(enabled);
  setBackground(control, enabled ? enabledColor : disabledColor);
}

void TFrmCliAncestro::PropagateEnable(const std::vector<QWidget*>& controls, bool enabled, const QColor& enabledColor,
                                      const QColor& disabledColor) {
  // Null entries are allowed, as the single-control version returns at once for them.
  for (QWidget* control : controls) PropagateEnable(control, enabled, enabledColor, disabledColor);
}

void TFrmCliAncestro::SetPageControlTab(QTabWidget* pageControl, int pageIndex, bool hideTabs, bool tabVisible) {
  if (!pageControl) return;
  // Qt paints every window through its double-buffered backing store: the composited style the system sets
  // against flicker has nothing left to do here.
  if (hideTabs)
    for (int i = 0; i < pageControl->count(); ++i)
      if (pageControl->isTabVisible(i)) pageControl->setTabVisible(i, false);
  if (pageIndex >= 0 && pageIndex < pageControl->count()) pageControl->setCurrentIndex(pageIndex);
  // An index out of range falls back to the current page, whose tab is then shown or hidden.
  // Without any pages the result is -1 and nothing more is done.
  const int active = pageIndex >= 0 && pageIndex < pageControl->count() ? pageIndex : pageControl->currentIndex();
  if (active < 0) return;
  pageControl->setTabVisible(active, tabVisible);
  // A hidden tab stays the page shown, as the system's page control keeps its active page without tabs.
  pageControl->setCurrentIndex(active);
  // With hideTabs and tabVisible both true only the active tab remains. With tabVisible false none
  // does, and the whole bar is hidden so that no empty strip is left.
  bool anyVisible = false;
  for (int i = 0; i < pageControl->count(); ++i) anyVisible = anyVisible || pageControl->isTabVisible(i);
  pageControl->tabBar()->setVisible(anyVisible);
}

// The horizontal position is always centred and the vertical one only on request. A control 100
// wide in a parent 400 wide moves to 200 - 50 = 150; the result is in the parent's coordinates, so
// parent should be the widget that contains the control.
void TFrmCliAncestro::CenterControl(QWidget* control, const QWidget* parent, bool vertical) {
  if (!control || !parent) return;
  if (vertical) control->move(control->x(), parent->height() / 2 - control->height() / 2);
  control->move(parent->width() / 2 - control->width() / 2, control->y());
}

}  // namespace zentio::data
