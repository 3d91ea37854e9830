#pragma once

// The data grid of every maintenance screen: a table view over the dataset (DataSetTableModel, no copy of the
// records) that paints rows in two alternating colours by record number, the current row in the focus colour,
// keeps marker-colour columns in their colour, lets the user change and save these colours, and can turn
// column titles into links that open another program or a web page filtered on the current record's value.
// The current row follows the dataset's cursor; choosing a row moves the dataset.

#include "db/variant.h"
#include "ui/services/suite_colors.h"

#include <QHash>
#include <QStringList>
#include <QTableView>

#include <functional>

class QAction;

namespace zentio::db {
class DataSet;
class DataSource;
class Field;
}  // namespace zentio::db

namespace zentio::util {
class IniFile;
}

namespace zentio::ui {

class DataSetTableModel;

class TZentioDBgrid : public QTableView {
 public:
  explicit TZentioDBgrid(QWidget* parent = nullptr);
  ~TZentioDBgrid() override;

  db::DataSource* dataSource() const;
  void setDataSource(db::DataSource* source);
  db::DataSet* dataSet() const;
  // The columns' fields in order; empty: every visible field. Titles are the fields' labels.
  void setColumns(const QStringList& fieldNames);
  QStringList columns() const;
  db::Field* columnField(int column) const;
  DataSetTableModel& tableModel() const { return *model_; }

  ColorCode colorFilaA() const { return colorA_; }
  void setColorFilaA(ColorCode code);
  ColorCode colorFilaB() const { return colorB_; }
  void setColorFilaB(ColorCode code);
  ColorCode colorFoco() const { return colorF_; }
  void setColorFoco(ColorCode code);
  // A column's own colour; clWindow unless set. Marker colours (the read-only grey 15329769, clInactiveCaption,
  // clScrollBar, grey 8421504) keep a column's colour in every row.
  ColorCode columnColor(int column) const;
  void setColumnColor(int column, ColorCode code);
  static bool isMarkerColor(ColorCode code);

  // pChItem 'A', 'B' or 'F' sets that colour to pColor; 'G' resets: with pBoDefault both row colours become the
  // info background (no banding), without it the construction defaults come back. The grid repaints.
  void EstablecerColores(bool pBoDefault, char16_t pChItem, const db::Variant& pColor = db::Variant());

  // Links the titles of `campos` to the targets in `paths` (a variant array), only when the array has exactly
  // one element per field; otherwise nothing changes.
  void CrearVinculos(const QStringList& campos, const db::Variant& paths);
  bool vincular() const { return vincular_; }
  const QStringList& campos() const { return campos_; }
  const QStringList& paths() const { return paths_; }
  // Opens the link of a column's field for the current record, as a right click on its title does. False when
  // the column has no link.
  bool openLink(int column);

  // The colour menu of the grid ("Color Foco", "Color Fila A", "Color Fila B", "Desactivar Colores",
  // "Colores Default"), owned by `parent`; each marks the colours as changed.
  QList<QAction*> createColorActions(QObject* parent);
  // Asks for a colour through the dialogs service and sets item 'F', 'A' or 'B' to it when chosen.
  void CustomColor(char16_t item);
  bool colorsChanged() const { return colorsChanged_; }
  void setColorsChanged(bool changed) { colorsChanged_ = changed; }
  // Writes the three colours in the suite's text form to section "GRILLA" (keys "ColorFilaA", "ColorFilaB",
  // "ColorFoco") of `ini`, or of the suite's textos.ini, and saves the file.
  void saveColors(util::IniFile& ini) const;
  void saveColors() const;

  // The colours a cell is painted with.
  struct CellColors {
    QColor background;
    QColor text;
    // The background is the row's own, painted once for the whole row beneath its cells.
    bool rowBackground = true;
  };
  CellColors cellColors(int row, int column) const;

  // After the user moved to another record through the grid; single slot.
  std::function<void(TZentioDBgrid&)> OnCellClick;

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void followDataSet();
  void refreshPaintColors();
  void paintRowBackgrounds(const QRect& area);
  void titleHover();
  void titleLeft();
  // Widens every column whose title would be cut; a wider column stays as wide.
  void fitTitles();
  QString linkTarget(int column) const;
  void linkColumns();

  DataSetTableModel* model_;
  ColorCode colorA_ = colors::clWhite;
  ColorCode colorB_ = colors::clInfoBk;
  ColorCode colorF_ = colors::clHighlight;
  QHash<int, ColorCode> columnColors_;
  QStringList campos_;
  QStringList paths_;
  bool vincular_ = false;
  bool colorsChanged_ = false;
  bool following_ = false;
  // The row colours as painted, worked out once per paint rather than once per cell.
  struct PaintColors {
    QColor a, b, focus, highlightText, windowText;
  };
  PaintColors paint_;
};

}  // namespace zentio::ui
