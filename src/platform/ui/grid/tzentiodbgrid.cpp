/*
 * Shows a dataset in a table view whose current cell and the dataset's cursor follow each other. A
 * move in the view goes through currentChanged() to the dataset, and a move in the dataset comes
 * back through the model's callback to followDataSet(); the following_ flag keeps the two from
 * chasing each other. Painting runs in two layers, row bands first and then the cells, both from
 * the colours held in paint_. Column titles can also carry links, opened by a right click with a
 * condition built from the current record.
 */
#include "ui/grid/tzentiodbgrid.h"

#include "db/dataset.h"
#include "dialogs/dialogs.h"
#include "ui/grid/dataset_table_model.h"
#include "ui/grid/grid_cell_delegate.h"
#include "ui/grid/grid_links.h"
#include "ui/services/application.h"
#include "ui/services/external_programs.h"
#include "util/ini_file.h"
#include "util/suite_paths.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <exception>

namespace zentio::ui {

namespace {

const QString kSection = QStringLiteral("GRILLA");

}  // namespace

TZentioDBgrid::TZentioDBgrid(QWidget* parent) : QTableView(parent), model_(new DataSetTableModel(this)) {
  setModel(model_);
  setItemDelegate(new GridCellDelegate(*this));
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::SelectedClicked);
  // Every row has the height of one line of text: the view never measures rows, however many records there are.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  horizontalHeader()->setSectionsClickable(true);
  // Without tracking, Qt sends mouse moves only while a button is held, and the hover styling of
  // the titles would not show.
  horizontalHeader()->viewport()->setMouseTracking(true);
  horizontalHeader()->viewport()->installEventFilter(this);
  model_->OnActiveRecordChanged = [this] { followDataSet(); };
  // Titles are read whole: the columns grow to them whenever the columns or their titles change.
  connect(model_, &QAbstractItemModel::modelReset, this, &TZentioDBgrid::fitTitles);
  connect(model_, &QAbstractItemModel::columnsInserted, this, &TZentioDBgrid::fitTitles);
  connect(model_, &QAbstractItemModel::headerDataChanged, this, &TZentioDBgrid::fitTitles);
  model_->OnEditError = [](const std::exception& error) { application().handleException(error); };
  refreshPaintColors();
}

// The model is a child object, so it is deleted by the QObject base after the grid's own members
// are gone. Its callbacks are cleared first, since one of them uses the grid.
TZentioDBgrid::~TZentioDBgrid() {
  model_->OnActiveRecordChanged = nullptr;
  model_->OnEditError = nullptr;
}

// Only widens: a column already broader than its title keeps its width.
void TZentioDBgrid::fitTitles() {
  QHeaderView* header = horizontalHeader();
  for (int c = 0; c < header->count(); ++c) {
    const int needed = header->sectionSizeHint(c);
    if (header->sectionSize(c) < needed) header->resizeSection(c, needed);
  }
}

db::DataSource* TZentioDBgrid::dataSource() const {
  return model_->dataSource();
}

void TZentioDBgrid::setDataSource(db::DataSource* source) {
  model_->setDataSource(source);
}

db::DataSet* TZentioDBgrid::dataSet() const {
  return model_->dataSet();
}

void TZentioDBgrid::setColumns(const QStringList& fieldNames) {
  model_->setColumnFields(fieldNames);
}

QStringList TZentioDBgrid::columns() const {
  QStringList names;
  for (int c = 0; c < model_->columnCount(); ++c) names << model_->field(c)->fieldName();
  return names;
}

db::Field* TZentioDBgrid::columnField(int column) const {
  return model_->field(column);
}

void TZentioDBgrid::setColorFilaA(ColorCode code) {
  colorA_ = code;
  refreshPaintColors();
  viewport()->update();
}

void TZentioDBgrid::setColorFilaB(ColorCode code) {
  colorB_ = code;
  refreshPaintColors();
  viewport()->update();
}

void TZentioDBgrid::setColorFoco(ColorCode code) {
  colorF_ = code;
  refreshPaintColors();
  viewport()->update();
}

ColorCode TZentioDBgrid::columnColor(int column) const {
  // The default is not a marker colour, so a column without a colour of its own takes those of its
  // rows.
  return columnColors_.value(column, colors::clWindow);
}

void TZentioDBgrid::setColumnColor(int column, ColorCode code) {
  columnColors_.insert(column, code);
  viewport()->update();
}

bool TZentioDBgrid::isMarkerColor(ColorCode code) {
  return code == colors::kReadOnlyGrey || code == colors::clInactiveCaption || code == colors::clScrollBar ||
         code == colors::clGray;
}

// A marker column wins over the focus row, and the focus row over the banding. Record numbers
// start at 1, so row 0 is odd and takes colour A, row 1 takes colour B. The false tells the
// delegate that this is not the row's colour and that the cell must fill its own background.
TZentioDBgrid::CellColors TZentioDBgrid::cellColors(int row, int column) const {
  const ColorCode own = columnColor(column);
  const bool marker = isMarkerColor(own);
  if (marker) return {toQColor(own), paint_.windowText, false};
  if (row == model_->activeRow()) return {paint_.focus, paint_.highlightText};
  const bool odd = model_->recordNumber(row) % 2 != 0;
  return {odd ? paint_.a : paint_.b, paint_.windowText};
}

void TZentioDBgrid::refreshPaintColors() {
  paint_ = {toQColor(colorA_), toQColor(colorB_), toQColor(colorF_), toQColor(colors::clHighlightText),
            toQColor(colors::clWindowText)};
}

void TZentioDBgrid::paintEvent(QPaintEvent* event) {
  refreshPaintColors();
  // The bands must be down before the base class paints, because most cells draw only their text
  // on top of them.
  paintRowBackgrounds(event->rect());
  QTableView::paintEvent(event);
}

// One fill per row shown, from the left edge to the end of the last column: the cells then paint only their text
// (and a marker column its own colour), which keeps a page's painting as light as a plain table's.
void TZentioDBgrid::paintRowBackgrounds(const QRect& area) {
  const int rows = model_->rowCount();
  if (rows == 0 || model_->columnCount() == 0) return;
  const int first = rowAt(area.top());
  // rowAt() gives -1 below the last row. If the area starts there, nothing is left to fill; if it
  // only ends there, the fill runs to the last row.
  if (first < 0) return;
  int last = rowAt(area.bottom());
  if (last < 0) last = rows - 1;
  const QHeaderView* header = horizontalHeader();
  // The right edge of the last column in viewport coordinates: columns 800 wide in all, scrolled
  // by 300, end at 500.
  const int right = header->length() - header->offset();
  const int active = model_->activeRow();
  QPainter painter(viewport());
  for (int row = first; row <= last; ++row) {
    const QRect band = QRect(0, rowViewportPosition(row), right, rowHeight(row)).intersected(area);
    if (band.isEmpty()) continue;
    // Must choose the same colours as cellColors() does for cells outside marker columns, or a
    // cell filled by the delegate would stand out from its row.
    const QColor& color = row == active ? paint_.focus : model_->recordNumber(row) % 2 != 0 ? paint_.a : paint_.b;
    painter.fillRect(band, color);
  }
}

// Items A, B and F each set one colour from pColor and keep the old one when it holds no colour.
// Item G ignores pColor: with pBoDefault true both bands get the same colour, which hides the
// banding, and the focus colour stays; with false all three go back to their defaults.
void TZentioDBgrid::EstablecerColores(bool pBoDefault, char16_t pChItem, const db::Variant& pColor) {
  const std::optional<ColorCode> color = colorFromVariant(pColor);
  switch (pChItem) {
    case u'A':
      if (color) colorA_ = *color;
      break;
    case u'B':
      if (color) colorB_ = *color;
      break;
    case u'F':
      if (color) colorF_ = *color;
      break;
    case u'G':
      if (pBoDefault) {
        colorA_ = colors::clInfoBk;
        colorB_ = colors::clInfoBk;
      } else {
        colorA_ = colors::clWhite;
        colorB_ = colors::clInfoBk;
        colorF_ = colors::clHighlight;
      }
      break;
    default: break;
  }
  refreshPaintColors();
  viewport()->update();
}

// Three names need an array whose high bound is 2; on a mismatch nothing is added. Calls add up,
// and as linkTarget() takes the first match, a field that is linked again keeps its earlier
// target.
void TZentioDBgrid::CrearVinculos(const QStringList& campos, const db::Variant& paths) {
  if (!paths.isArray() || paths.highBound() != campos.size() - 1) return;
  for (int i = 0; i < campos.size(); ++i) {
    campos_ << campos.at(i);
    paths_ << paths.at(paths.lowBound() + i).toDisplayString();
  }
  vincular_ = true;
}

QString TZentioDBgrid::linkTarget(int column) const {
  const db::Field* f = model_->field(column);
  if (!vincular_ || !f) return QString();
  for (int i = 0; i < campos_.size(); ++i)
    if (campos_.at(i).compare(f->fieldName(), Qt::CaseInsensitive) == 0) return paths_.value(i);
  return QString();
}

// Returns false when the column has no link, so that the mouse press goes on to the header. A
// program gets the condition as its one argument; a web page gets it inside the target's parameter
// block.
bool TZentioDBgrid::openLink(int column) {
  const QString target = linkTarget(column);
  db::Field* f = model_->field(column);
  if (target.isEmpty() || !f) return false;
  const QString condition = gridlinks::condition(*f);
  // What the started program or page does is its own affair: failures to start are not reported.
  if (!gridlinks::isWebTarget(target)) {
    ExternalPrograms::start(target, {condition});
    return true;
  }
  const db::Field* company = dataSet() ? dataSet()->findField(QStringLiteral("COD_EMPR")) : nullptr;
  // The record's own company comes first; the application's tag stands in when the dataset has no
  // such field.
  const QString companyCode = company ? company->asString() : QString::number(application().tag());
  ExternalPrograms::openUrl(gridlinks::webTarget(target, companyCode, condition));
  return true;
}

// Both styles are bold; linked titles are also blue and underlined. Each style set makes the model
// report a header change, which runs fitTitles() and widens columns for the bolder text.
void TZentioDBgrid::titleHover() {
  QFont plain = horizontalHeader()->font();
  plain.setBold(true);
  QFont linked = plain;
  linked.setUnderline(true);
  for (int c = 0; c < model_->columnCount(); ++c) {
    if (linkTarget(c).isEmpty())
      model_->setTitleStyle(c, plain, Qt::black);
    else
      model_->setTitleStyle(c, linked, Qt::blue);
  }
}

bool TZentioDBgrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == horizontalHeader()->viewport() && vincular_ && isVisible()) {
    if (event->type() == QEvent::MouseMove) {
      titleHover();
    } else if (event->type() == QEvent::MouseButtonPress) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::RightButton && mouse->modifiers() == Qt::NoModifier) {
        // Beyond the last title this is -1, for which openLink() finds no field and returns false.
        const int column = horizontalHeader()->logicalIndexAt(mouse->position().toPoint());
        if (openLink(column)) return true;
      }
    }
  }
  return QTableView::eventFilter(watched, event);
}

QList<QAction*> TZentioDBgrid::createColorActions(QObject* parent) {
  struct Item {
    const char* name;
    QString text;
    std::function<void()> run;
  };
  const Item items[] = {
      {"ColorFoco1", QStringLiteral("Color Foco"), [this] { CustomColor(u'F'); }},
      {"ColorFilaA1", QStringLiteral("Color Fila A"), [this] { CustomColor(u'A'); }},
      {"ColorFilaB1", QStringLiteral("Color Fila B"), [this] { CustomColor(u'B'); }},
      {"DesactivarColores1", QStringLiteral("Desactivar Colores"), [this] { EstablecerColores(true, u'G'); }},
      {"ColoresDefault1", QStringLiteral("Colores Default"), [this] { EstablecerColores(false, u'G'); }},
  };
  QList<QAction*> actions;
  for (const Item& item : items) {
    auto* action = new QAction(item.text, parent);
    action->setObjectName(QString::fromLatin1(item.name));
    // The function is copied into the connection because the items array is gone once this method
    // returns. With the grid as context object, the connection ends when the grid is destroyed.
    QObject::connect(action, &QAction::triggered, this, [this, run = item.run] {
      run();
      colorsChanged_ = true;
    });
    actions << action;
  }
  return actions;
}

void TZentioDBgrid::CustomColor(char16_t item) {
  const ColorCode current = item == u'F' ? colorF_ : item == u'A' ? colorA_ : colorB_;
  const std::optional<QColor> chosen = dialogs().selectColor(toQColor(current));
  if (!chosen) return;
  // Goes through EstablecerColores() so that the new colour is also resolved for painting and the
  // view repainted.
  EstablecerColores(false, item, db::Variant(static_cast<std::int64_t>(fromQColor(*chosen))));
}

// Stores the three row colours only; colours set for single columns are not written.
void TZentioDBgrid::saveColors(util::IniFile& ini) const {
  ini.writeString(kSection, QStringLiteral("ColorFilaA"), colorToText(colorA_));
  ini.writeString(kSection, QStringLiteral("ColorFilaB"), colorToText(colorB_));
  ini.writeString(kSection, QStringLiteral("ColorFoco"), colorToText(colorF_));
  ini.save();
}

void TZentioDBgrid::saveColors() const {
  util::IniFile ini(util::SuitePaths::textosIni());
  saveColors(ini);
}

// Brings the view to the dataset's active record, staying in the current column, or in column 0
// when there is no current cell yet.
void TZentioDBgrid::followDataSet() {
  const int row = model_->activeRow();
  if (row >= 0) {
    const int column = std::max(0, currentIndex().column());
    const QModelIndex target = model_->index(row, column);
    if (target.isValid() && target != currentIndex()) {
      // Setting the current index calls currentChanged() at once; the flag makes it return before
      // it moves the dataset again.
      following_ = true;
      selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
      following_ = false;
    }
    if (target.isValid()) scrollTo(target);
  }
  // The colours of the old and the new current row change together.
  viewport()->update();
}

// Passes a move made in the view on to the dataset: row 4 becomes record number 5. A move within
// the active row only repaints.
void TZentioDBgrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (following_ || !current.isValid()) return;
  const int active = model_->activeRow();
  if (current.row() != active) {
    db::DataSet* ds = dataSet();
    try {
      if (ds) ds->setRecNo(model_->recordNumber(current.row()));
    } catch (const std::exception& error) {
      application().handleException(error);
    }
    // The dataset may have refused to move (a record that cannot be posted): show where it really is.
    followDataSet();
    // Reported only when the dataset really arrived at the chosen row, and for moves by keyboard
    // as well as by mouse.
    if (OnCellClick && model_->activeRow() == current.row()) OnCellClick(*this);
  }
  viewport()->update();
}

bool TZentioDBgrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  // Moving the cursor is no edit: a record put into edit by a mere move would be posted (and sent to the server)
  // by the next move, which again lands on a record and edits it.
  if (trigger == QAbstractItemView::CurrentChanged) return false;
  // Checks beforehand whether an editor is about to open, so that the record enters edit state
  // before the editor exists. The row must be the active one, as dataSource()->edit() acts on the
  // cursor's record and not on the index.
  const bool opensEditor =
      (editTriggers() & trigger) && (model_->flags(index) & Qt::ItemIsEditable) && index.row() == model_->activeRow();
  if (opensEditor && dataSource() && dataSource()->state() == db::DataSetState::Browse) {
    // Typing in the grid edits the record when the data source allows it (AutoEdit).
    try {
      dataSource()->edit();
    } catch (const std::exception& error) {
      application().handleException(error);
      return false;
    }
    // Still in Browse means that the source did not start an edit, so no editor is opened.
    if (dataSource()->state() == db::DataSetState::Browse) return false;
  }
  return QTableView::edit(index, trigger, event);
}

void TZentioDBgrid::keyPressEvent(QKeyEvent* event) {
  db::DataSet* ds = dataSet();
  // In an empty grid the current row is -1 and the row count 0, so this holds too and Down adds
  // the first record.
  const bool lastRow = currentIndex().row() == model_->rowCount() - 1;
  // Down on the last record adds one, as the grid's editing option allows.
  if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier && lastRow && ds && ds->active() &&
      ds->state() == db::DataSetState::Browse && ds->canModify() && dataSource()->autoEdit()) {
    try {
      ds->append();
    } catch (const std::exception& error) {
      application().handleException(error);
    }
    // The key is used up even when append() fails; the view does not handle it as a cursor move.
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

}  // namespace zentio::ui
