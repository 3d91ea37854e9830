#pragma once

// A simple designer: the template's bands and their objects in a tree, and the selected item's main
// properties in editable fields. Edits apply to the template at once; the dialog holds no copy.

#include "report/report_template.h"

#include <QDialog>

class QDoubleSpinBox;
class QLineEdit;
class QCheckBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace zentio::report {

class ReportDesigner : public QDialog {
 public:
  explicit ReportDesigner(Report& report, QWidget* parent = nullptr);

  // Selects the band or object of that name (as a click in the tree does); false when there is none.
  bool select(const QString& name);

 private:
  void fillTree();
  void showSelection();
  void apply();

  Report& report_;
  Band* band_ = nullptr;
  ReportObject* object_ = nullptr;
  bool loading_ = false;
  QTreeWidget* tree_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* text_ = nullptr;
  QDoubleSpinBox* left_ = nullptr;
  QDoubleSpinBox* top_ = nullptr;
  QDoubleSpinBox* width_ = nullptr;
  QDoubleSpinBox* height_ = nullptr;
  QCheckBox* visible_ = nullptr;
};

}  // namespace zentio::report
