#pragma once

// What translation reads and writes on the components of a form or data module. Qt's own classes are read
// through their properties: button, label and action texts, group box and menu titles, tab texts and window
// titles are captions; tool tips are hints; combo box and list widget entries are list items. What Qt has no name
// for, a component declares as a property (a Q_PROPERTY or a dynamic one) under the system's own name:
//   "Caption", "Hint" (text), "Items", "Titulos" (text list), "ItemIndex" (int),
//   "DataSet" (zentio::db::DataSet*), "DataSource" (zentio::db::DataSource*), "DataField" (text),
//   "FocusControl" (QWidget*), "Report" (zentio::report::Report*), "DataProvider" (bool).
// The platform's own data-aware controls and labels (ui/tdb*.h, ui/tlabel.h) are known by their class.
// Datasets and reports are plain objects, not QObjects: a data module names each one with a child component
// (addDataSetComponent, addReportComponent) so that translation finds its fields and memos.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace zentio::db {
class DataSet;
class DataSource;
}  // namespace zentio::db

namespace zentio::report {
class Report;
}  // namespace zentio::report

namespace zentio::language {

// The owner's components in creation order, depth first. Qt's inner parts ("qt_" names) are not the form's,
// though what they hold is; a window inside (a dialog the form owns) is one component whose controls belong to
// that window. Translating a component can free others (a radio group rebuilds its buttons with its items):
// those entries become null.
std::vector<QPointer<QObject>> ownedComponents(QObject* owner);

std::optional<QString> captionOf(const QObject* component);
void setCaption(QObject* component, const QString& caption);
std::optional<QString> hintOf(const QObject* component);
void setHint(QObject* component, const QString& hint);

// The component's list items ("Items" or a combo or list box's entries), else its "Titulos".
class ItemTexts {
 public:
  static std::optional<ItemTexts> of(QObject* component);
  const QStringList& texts() const { return texts_; }
  void set(int index, const QString& text);

 private:
  QStringList texts_;
  std::function<void(int, const QString&, const QStringList&)> write_;
};

std::optional<int> itemIndexOf(const QObject* component);
void setItemIndex(QObject* component, int index);

db::DataSet* dataSetOf(const QObject* component);
db::DataSource* dataSourceOf(const QObject* component);
QString dataFieldOf(const QObject* component);
// A label's focus control: its "FocusControl", else its buddy.
QWidget* focusControlOf(const QObject* component);
report::Report* reportOf(const QObject* component);
bool isDataProvider(const QObject* component);

void setDataSet(QObject* component, db::DataSet* dataSet);
void setDataSource(QObject* component, db::DataSource* dataSource);
void setDataField(QObject* component, const QString& fieldName);
void setReport(QObject* component, report::Report* report);

// A child component of the owner, named, standing for a dataset or a report the owner holds.
QObject* addDataSetComponent(QObject* owner, const QString& name, db::DataSet* dataSet);
QObject* addReportComponent(QObject* owner, const QString& name, report::Report* report);

}  // namespace zentio::language
