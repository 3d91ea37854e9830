/*
 * Lets translation read and write texts, list items and data links on components of unrelated
 * classes through one set of free functions. A reader looks for a property under the system's name
 * first, then falls back on known control classes or Qt's own, and answers nullopt, null or an
 * empty string when nothing fits. The caption, hint and item index setters test in the same order
 * as their readers, so a text goes back to the place it came from. ItemTexts pairs a copy of a
 * component's list with the way to write it back.
 */
#include "language/component_texts.h"

#include "db/data_source.h"
#include "db/dataset.h"
#include "report/report_template.h"
#include "ui/controls/tdbcheckbox.h"
#include "ui/controls/tdbcmbcodigobox.h"
#include "ui/controls/tdbcombobox.h"
#include "ui/controls/tdbedit.h"
#include "ui/controls/tdbimage.h"
#include "ui/controls/tdbmemo.h"
#include "ui/controls/tdbradiogroup.h"
#include "ui/controls/tlabel.h"
#include "ui/grid/tzentiodbgrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVariant>

namespace zentio::language {

namespace {

bool hasProperty(const QObject* component, const char* name) {
  return component->property(name).isValid();
}

// T has to be a pointer type. A missing property and one holding something that does not convert
// to T both come out as null, so callers need a single test.
template <typename T>
T pointerProperty(const QObject* component, const char* name) {
  const QVariant value = component->property(name);
  return value.canConvert<T>() ? value.value<T>() : nullptr;
}

// A page of a tab widget: its caption is the tab's text.
QTabWidget* tabOwnerOf(const QObject* component, int* index) {
  const auto* widget = qobject_cast<const QWidget*>(component);
  // QTabWidget keeps its pages in an inner QStackedWidget, which makes the tab widget the page's
  // grandparent, not its parent.
  if (!widget || !qobject_cast<QStackedWidget*>(widget->parentWidget())) return nullptr;
  auto* tabs = qobject_cast<QTabWidget*>(widget->parentWidget()->parentWidget());
  if (!tabs) return nullptr;
  *index = tabs->indexOf(const_cast<QWidget*>(widget));
  // indexOf answers -1 for a widget that is not a page; the caller then gets null and must not use
  // the index.
  return *index >= 0 ? tabs : nullptr;
}

// The data-aware controls of the platform know their data source and field as plain members.
template <typename Control>
bool dataBinding(const QObject* component, db::DataSource** source, QString* field) {
  const auto* control = dynamic_cast<const Control*>(component);
  if (!control) return false;
  *source = control->dataSource();
  // A control class without dataField() still counts as a match; the field then stays as the
  // caller initialised it.
  if constexpr (requires { control->dataField(); }) *field = control->dataField();
  return true;
}

// The fold over || stops at the first class that matches, so a derived class has to be listed
// before its base if the two bind differently.
template <typename... Controls>
void platformBinding(const QObject* component, db::DataSource** source, QString* field) {
  (dataBinding<Controls>(component, source, field) || ...);
}

void bindingOf(const QObject* component, db::DataSource** source, QString* field) {
  platformBinding<ui::TDBEdit, ui::TDBMemo, ui::TDBCmbCodigoBox, ui::TDBComboBox, ui::TDBRadioGroup, ui::TDBCheckBox,
                  ui::TDBImage, ui::TZentioDBgrid>(component, source, field);
}

void collect(QObject* parent, std::vector<QPointer<QObject>>& out) {
  for (QObject* child : parent->children()) {
    // Qt's own containers (a tab widget's page stack, a scroll area's viewport) hold the form's controls.
    if (!child->objectName().startsWith(QLatin1String("qt_"))) out.push_back(child);
    const auto* widget = qobject_cast<const QWidget*>(child);
    // Children that are not widgets are entered too, so components nested under a plain QObject
    // are found. A window is listed but not entered.
    if (!widget || !widget->isWindow()) collect(child, out);
  }
}

}  // namespace

std::vector<QPointer<QObject>> ownedComponents(QObject* owner) {
  std::vector<QPointer<QObject>> out;
  if (owner) collect(owner, out);
  return out;
}

std::optional<QString> captionOf(const QObject* component) {
  if (hasProperty(component, "Caption")) return component->property("Caption").toString();
  // Tested ahead of the Qt classes, so the control's own caption() is used even if a later cast
  // would match as well.
  if (const auto* l = dynamic_cast<const ui::TLabel*>(component)) return l->caption();
  if (const auto* b = qobject_cast<const QAbstractButton*>(component)) return b->text();
  if (const auto* l = qobject_cast<const QLabel*>(component)) return l->text();
  if (const auto* g = qobject_cast<const QGroupBox*>(component)) return g->title();
  if (const auto* m = qobject_cast<const QMenu*>(component)) return m->title();
  if (const auto* a = qobject_cast<const QAction*>(component)) return a->text();
  int index = -1;
  // Reached only when the page itself has no caption of its own kind: a QGroupBox used directly as
  // a tab page answers its title, not the tab's text.
  if (const QTabWidget* tabs = tabOwnerOf(component, &index)) return tabs->tabText(index);
  // An ordinary panel inside a form is no window and ends up with nullopt, which differs from a
  // caption that is present but empty.
  if (const auto* w = qobject_cast<const QWidget*>(component); w && w->isWindow()) return w->windowTitle();
  return std::nullopt;
}

// The chain has to keep the order of captionOf. If one changes alone, a caption could be read from
// one place and written to another. A component that matches nothing is left untouched.
void setCaption(QObject* component, const QString& caption) {
  int index = -1;
  if (hasProperty(component, "Caption"))
    component->setProperty("Caption", caption);
  else if (auto* label = dynamic_cast<ui::TLabel*>(component))
    label->setCaption(caption);
  else if (auto* b = qobject_cast<QAbstractButton*>(component))
    b->setText(caption);
  else if (auto* l = qobject_cast<QLabel*>(component))
    l->setText(caption);
  else if (auto* g = qobject_cast<QGroupBox*>(component))
    g->setTitle(caption);
  else if (auto* m = qobject_cast<QMenu*>(component))
    m->setTitle(caption);
  else if (auto* a = qobject_cast<QAction*>(component))
    a->setText(caption);
  else if (QTabWidget* tabs = tabOwnerOf(component, &index))
    tabs->setTabText(index, caption);
  else if (auto* w = qobject_cast<QWidget*>(component); w && w->isWindow())
    w->setWindowTitle(caption);
}

std::optional<QString> hintOf(const QObject* component) {
  if (hasProperty(component, "Hint")) return component->property("Hint").toString();
  if (const auto* w = qobject_cast<const QWidget*>(component)) return w->toolTip();
  // An action with no tool tip of its own answers one derived from its text, so a hint can be
  // reported here that nobody set.
  if (const auto* a = qobject_cast<const QAction*>(component)) return a->toolTip();
  return std::nullopt;
}

void setHint(QObject* component, const QString& hint) {
  if (hasProperty(component, "Hint"))
    component->setProperty("Hint", hint);
  else if (auto* w = qobject_cast<QWidget*>(component))
    w->setToolTip(hint);
  else if (auto* a = qobject_cast<QAction*>(component))
    a->setToolTip(hint);
}

// Takes a snapshot of the texts and stores a writer that holds the raw component pointer, so the
// component must outlive the result. Later changes to the component's list do not reach the
// snapshot.
std::optional<ItemTexts> ItemTexts::of(QObject* component) {
  ItemTexts items;
  const auto listProperty = [&](const char* name) {
    const QVariant value = component->property(name);
    if (!value.isValid() || !value.canConvert<QStringList>()) return false;
    items.texts_ = value.toStringList();
    // Captures the component and the name, not the local items, so the writer stays valid once
    // items is returned. The name may be kept as a bare pointer because the callers pass string
    // literals.
    items.write_ = [component, name](int, const QString&, const QStringList& all) {
      component->setProperty(name, all);
    };
    return true;
  };
  if (listProperty("Items")) return items;
  if (auto* group = dynamic_cast<ui::TDBRadioGroup*>(component)) {
    items.texts_ = group->items();
    // The radio group takes its list only as a whole, so the writer ignores the index and hands
    // over all the texts.
    items.write_ = [group](int, const QString&, const QStringList& all) { group->setItems(all); };
    return items;
  }
  if (auto* combo = qobject_cast<QComboBox*>(component)) {
    for (int i = 0; i < combo->count(); ++i) items.texts_ << combo->itemText(i);
    // Combo boxes and list widgets are written one entry at a time, which leaves the other entries
    // and the selection alone.
    items.write_ = [combo](int index, const QString& text, const QStringList&) { combo->setItemText(index, text); };
    return items;
  }
  if (auto* list = qobject_cast<QListWidget*>(component)) {
    for (int i = 0; i < list->count(); ++i) items.texts_ << list->item(i)->text();
    items.write_ = [list](int index, const QString& text, const QStringList&) { list->item(index)->setText(text); };
    return items;
  }
  // Comes last, so a combo or list box answers its own entries, even when it has none, and its
  // titles are not looked at.
  if (listProperty("Titulos")) return items;
  return std::nullopt;
}

// The index must lie within texts(). The copy is updated before the write because some writers
// send the whole list: with a, b, c, set(1, x) sends a, x, c, and a following set(2, y) sends a,
// x, y.
void ItemTexts::set(int index, const QString& text) {
  texts_[index] = text;
  write_(index, text, texts_);
}

std::optional<int> itemIndexOf(const QObject* component) {
  if (hasProperty(component, "ItemIndex")) return component->property("ItemIndex").toInt();
  // The chosen item of a radio group follows its field's value: translating the texts cannot change it.
  if (dynamic_cast<const ui::TDBRadioGroup*>(component)) return std::nullopt;
  if (const auto* combo = qobject_cast<const QComboBox*>(component)) return combo->currentIndex();
  if (const auto* list = qobject_cast<const QListWidget*>(component)) return list->currentRow();
  return std::nullopt;
}

// A radio group without the property matches no branch, in line with the nullopt that itemIndexOf
// gives for it.
void setItemIndex(QObject* component, int index) {
  if (hasProperty(component, "ItemIndex"))
    component->setProperty("ItemIndex", index);
  else if (auto* combo = qobject_cast<QComboBox*>(component))
    combo->setCurrentIndex(index);
  else if (auto* list = qobject_cast<QListWidget*>(component))
    list->setCurrentRow(index);
}

db::DataSet* dataSetOf(const QObject* component) {
  return pointerProperty<db::DataSet*>(component, "DataSet");
}

db::DataSource* dataSourceOf(const QObject* component) {
  // A property that is present but null does not end the search; the control's own binding is
  // tried next.
  if (auto* source = pointerProperty<db::DataSource*>(component, "DataSource")) return source;
  db::DataSource* source = nullptr;
  QString field;
  bindingOf(component, &source, &field);
  return source;
}

QString dataFieldOf(const QObject* component) {
  // Unlike the data source, the property decides as soon as it exists, even when its text is
  // empty.
  if (hasProperty(component, "DataField")) return component->property("DataField").toString();
  db::DataSource* source = nullptr;
  QString field;
  bindingOf(component, &source, &field);
  return field;
}

QWidget* focusControlOf(const QObject* component) {
  if (auto* control = pointerProperty<QWidget*>(component, "FocusControl")) return control;
  if (const auto* label = qobject_cast<const QLabel*>(component)) return label->buddy();
  return nullptr;
}

report::Report* reportOf(const QObject* component) {
  return pointerProperty<report::Report*>(component, "Report");
}

bool isDataProvider(const QObject* component) {
  return component->property("DataProvider").toBool();
}

void setDataSet(QObject* component, db::DataSet* dataSet) {
  component->setProperty("DataSet", QVariant::fromValue(dataSet));
}

void setDataSource(QObject* component, db::DataSource* dataSource) {
  // If the component declares no such property, this adds a dynamic one, which dataSourceOf then
  // reads ahead of the control's own member.
  component->setProperty("DataSource", QVariant::fromValue(dataSource));
}

void setDataField(QObject* component, const QString& fieldName) {
  component->setProperty("DataField", fieldName);
}

void setReport(QObject* component, report::Report* report) {
  component->setProperty("Report", QVariant::fromValue(report));
}

// The owner deletes the new component as its parent. The component only points at the dataset, so
// the dataset must stay alive as long as the property may be read.
QObject* addDataSetComponent(QObject* owner, const QString& name, db::DataSet* dataSet) {
  auto* component = new QObject(owner);
  component->setObjectName(name);
  setDataSet(component, dataSet);
  return component;
}

QObject* addReportComponent(QObject* owner, const QString& name, report::Report* report) {
  auto* component = new QObject(owner);
  component->setObjectName(name);
  setReport(component, report);
  return component;
}

}  // namespace zentio::language
