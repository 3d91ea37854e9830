#pragma once

// The report designer: the template's first page drawn at true scale with its bands and objects (zoom, a grid
// that objects snap to), selection by click, shift-click and rubber band, moving and resizing by mouse and by
// arrow keys, alignment tools, adding and deleting objects and bands, undo and redo, and a property panel
// (text with field and variable pick-lists, font, alignment, frame, fill, data field, stretch). Edits apply to
// the template at once; "Cancelar" (or closing) offers to keep them, else the template is put back as it came.

#include "report/report_template.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;

namespace zentio::report {

class DesignerCanvas;

// A data set the designer offers in its pick-lists, with its field names.
struct DesignDataSet {
  QString name;
  QStringList fields;
};

class ReportDesigner : public QDialog {
 public:
  explicit ReportDesigner(Report& report, QWidget* parent = nullptr);
  ~ReportDesigner() override;
  ReportDesigner(const ReportDesigner&) = delete;
  ReportDesigner& operator=(const ReportDesigner&) = delete;

  // Selects the band or object of that name (as a click in the tree does); false when there is none.
  bool select(const QString& name);

  // The data sets and fields the pick-lists offer.
  void setDataFields(const std::vector<DesignDataSet>& dataSets);
  // The connections a query may run on, as the host names them; the first is the one a new query takes.
  void setConnectionNames(const QStringList& names) { connectionNames_ = names; }
  // The template's queries: a new one, or the one at `index`, in the query editor (through the dialogs
  // service). Answers whether the query was kept.
  bool editQuery(int index = -1);
  // "Vista previa": the host runs the template as it is now. Single slot; unset, the action is disabled.
  std::function<void()> OnPreview;

  Report& report() { return report_; }
  DesignerCanvas& canvas() const { return *canvas_; }
  // The band being designed (selected, or holding the selection) and the selected objects, the first being the
  // one the property panel shows.
  Band* currentBand() const { return band_; }
  const std::vector<ReportObject*>& selection() const { return selection_; }
  ReportPage* currentPage();

  void selectObjects(Band* band, std::vector<ReportObject*> objects);
  void selectBand(Band* band);

  // Editing commands (the toolbar's and the keyboard's).
  ReportObject* addObject(ObjectKind kind);
  Band* addBand(BandKind kind);
  void deleteSelection();
  void moveSelection(double dx, double dy);  // report units
  void resizeSelection(double dw, double dh);
  enum class AlignTo { Left, Right, Top, Bottom, CenterH, SameWidth, SameHeight };
  void alignSelection(AlignTo how);
  void undo();
  void redo();
  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }
  // The selected objects moved by the mouse: into the band under the first one's centre when that is another
  // band, and kept inside their band's area.
  void dropSelection(Band* target, double targetTop);
  // Keeps the selected objects inside their band's area (left, top and what fits of their size).
  void keepSelectionInBand();
  // Records the template's state after an edit as one undo step (nothing when it did not change).
  void commit();
  // Whether the template differs from how the designer received it.
  bool modified() const;
  // The length one grid step is in the template's unit (2 mm, or 8 designer pixels).
  double gridStep() const;
  double snap(double value) const;
  bool snapToGrid = true;

  void done(int result) override;

 private:
  void buildToolBar(QVBoxLayout* layout);
  void buildProperties(QFormLayout* form);
  void fillTree();
  void showSelection();
  void apply();
  void refresh();
  void restore(const QByteArray& state);
  void pickExpression(int index);
  void chooseFill();
  void chooseFontColor();
  void updateActions();
  // The pick-lists' data sets: the host's and the template's queries.
  std::vector<DesignDataSet> pickDataSets() const;

  Report& report_;
  QByteArray original_;
  QByteArray current_;
  std::vector<QByteArray> undo_;
  std::vector<QByteArray> redo_;
  std::vector<DesignDataSet> dataSets_;
  QStringList connectionNames_;
  Band* band_ = nullptr;
  std::vector<ReportObject*> selection_;
  bool loading_ = false;

  DesignerCanvas* canvas_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* text_ = nullptr;
  QComboBox* expression_ = nullptr;
  QDoubleSpinBox* left_ = nullptr;
  QDoubleSpinBox* top_ = nullptr;
  QDoubleSpinBox* width_ = nullptr;
  QDoubleSpinBox* height_ = nullptr;
  QCheckBox* visible_ = nullptr;
  QFontComboBox* fontFamily_ = nullptr;
  QDoubleSpinBox* fontSize_ = nullptr;
  QCheckBox* bold_ = nullptr;
  QCheckBox* italic_ = nullptr;
  QCheckBox* underline_ = nullptr;
  QPushButton* fontColor_ = nullptr;
  QComboBox* hAlign_ = nullptr;
  QComboBox* vAlign_ = nullptr;
  QCheckBox* frameLeft_ = nullptr;
  QCheckBox* frameTop_ = nullptr;
  QCheckBox* frameRight_ = nullptr;
  QCheckBox* frameBottom_ = nullptr;
  QDoubleSpinBox* frameWidth_ = nullptr;
  QPushButton* fill_ = nullptr;
  QCheckBox* noFill_ = nullptr;
  QComboBox* dataSet_ = nullptr;
  QComboBox* dataField_ = nullptr;
  QComboBox* stretch_ = nullptr;
  QCheckBox* bandStretch_ = nullptr;
  QAction* undoAction_ = nullptr;
  QAction* redoAction_ = nullptr;
  QAction* previewAction_ = nullptr;
  QAction* deleteAction_ = nullptr;
};

}  // namespace zentio::report
