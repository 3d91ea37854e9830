// The criteria dialog's editing aids: operators, field references, dates, the field search and the ordering
// list.

#include "qbe/core/qbe_operators.h"
#include "qbe/qbe_expression_delegate.h"
#include "qbe/tzqbe.h"
#include "ui/controls/tzentiodate.h"
#include "ui/controls/tzsfecha.h"
#include "util/delphi_format.h"
#include "util/strings.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QTableWidget>

namespace zentio::qbe {

namespace {

// Changes the criteria rows and the ordering list in answer to the dialog's controls. The operator
// menu appends to the current row of the grid it was opened for, while the operator combo replaces
// the current criterion. A date takes two steps: cellDoubleClicked notes the row in dateRow_ and
// presses ZsFecha, whose handler dateChosen writes into that row. Ordering entries keep field and
// direction in their text alone, so the suffixes below are both written and parsed here.
const QString kAsc = QStringLiteral(" - ASC");
const QString kDesc = QStringLiteral(" - DESC");

// The field reference an ordering item names.
QString orderedField(const QString& item) {
  // Strips one known suffix, so "F - DESC" gives "F"; text without a suffix comes back whole.
  for (const QString& suffix : {kAsc, kDesc}) {
    if (item.endsWith(suffix)) return item.left(item.size() - suffix.size());
  }
  return item;
}

}  // namespace

// An open cell editor is a descendant of its grid, hence the ancestor test. With the focus
// elsewhere the criteria grid is the answer.
QTableWidget* TZQBE::activeGrid() const {
  const QWidget* focused = focusWidget();
  for (QTableWidget* grid : {GrdQbe, GrdContratos, GrdBiodata}) {
    if (focused != nullptr && (focused == grid || grid->isAncestorOf(focused))) return grid;
  }
  return GrdQbe;
}

void TZQBE::showOperatorMenu(QTableWidget* grid, const QPoint& globalPos) {
  menuGrid_ = grid;
  // exec blocks until the menu closes, so insertarOperador still finds menuGrid_ set when an entry
  // is picked.
  PmnOperadores->exec(globalPos);
  menuGrid_ = nullptr;
}

void TZQBE::insertarOperador(const QString& code) {
  QTableWidget* grid = menuGrid_ ? menuGrid_ : activeGrid();
  const int row = grid->currentRow();
  if (row < 0 || !grid->isEnabled()) return;
  // The cast relies on the page builders giving all three grids a QbeExpressionDelegate.
  auto* delegate = static_cast<QbeExpressionDelegate*>(grid->itemDelegate());
  QLineEdit* editor = delegate->editor();
  // With the editor open its text is the row's expression as typed so far.
  const QString current = editor ? editor->text() : grid->item(row, 1)->text();
  const QString text = current + code;
  // Cell and open editor both get the text, so they agree whichever is read next.
  grid->item(row, 1)->setText(text);
  if (editor) {
    editor->setText(text);
    editor->end(false);
  }
}

void TZQBE::operatorChosen(int index) {
  if (index < 0 || index >= kQbeOperatorCount) return;
  const int row = GrdQbe->currentRow();
  if (row < 0) return;
  // Replaces the whole expression, unlike insertarOperador.
  setExpression(row, QString::fromLatin1(qbeOperators()[static_cast<std::size_t>(index)].code));
}

void TZQBE::cellDoubleClicked(int row, int column) {
  if (column == 1) {
    setExpression(row, expression(row) + GrdQbe->item(row, 3)->text());
  } else if (column == 2 && isDateRow(row)) {
    // dateRow_ must be set before Click, because dateChosen ignores a date while it is negative.
    dateRow_ = row;
    ZsFecha->Click();
    dateRow_ = -1;
  }
}

void TZQBE::dateChosen() {
  const QString chosen = ZsFecha->fecha();
  if (dateRow_ < 0 || chosen == ui::kUnknownDate) return;
  // The calendar answers in the process-wide format; the criterion wants the dialog's.
  const std::optional<QDate> date = util::tryStrToDate(chosen);
  const QString text = date ? util::formatDateTime(FStFormatoFecha, QDateTime(*date, {})) : chosen;
  QString current = expression(dateRow_);
  // An unfilled mask counts as no expression.
  if (util::sameText(current, FStFormatoSesion)) current.clear();
  // With D as the date text, an empty row becomes D, and ">" becomes "> 'D'".
  setExpression(dateRow_, current.isEmpty() ? text : current + QStringLiteral(" '") + text + u'\'');
}

void TZQBE::search(const QString& text) {
  if (text.isEmpty()) return;
  for (int row = 0; row < GrdQbe->rowCount(); ++row) {
    if (!util::containsText(GrdQbe->item(row, 0)->text(), text)) continue;
    GrdQbe->scrollToItem(GrdQbe->item(row, 1), QAbstractItemView::PositionAtTop);
    GrdQbe->setCurrentCell(row, 1);
    return;
  }
}

void TZQBE::limpiar() {
  commitEditors();
  for (int row = 0; row < GrdQbe->rowCount(); ++row) setExpression(row, isDateRow(row) ? FStFormatoSesion : QString());
  for (QCheckBox* box : estados_) box->setChecked(false);
  ChkFiltroContr->setChecked(false);
  ChkFiltroEmple->setChecked(false);
  // Unticking a box clears its grid only if it was ticked, so both grids are emptied here
  // regardless.
  for (QTableWidget* grid : {GrdContratos, GrdBiodata}) {
    for (int row = 0; row < grid->rowCount(); ++row) grid->item(row, 1)->setText(QString());
  }
}

void TZQBE::ordenar() {
  const int row = GrdQbe->currentRow();
  if (row < 0) return;
  const QString field = GrdQbe->item(row, 3)->text();
  // A field is listed once, whichever direction.
  for (int i = 0; i < LstOrden->count(); ++i) {
    if (orderedField(LstOrden->item(i)->text()) == field) return;
  }
  LstOrden->addItem(field + (RbtDesc->isChecked() ? kDesc : kAsc));
  LstOrden->setCurrentRow(LstOrden->count() - 1);
}

void TZQBE::orderChoiceChanged() {
  QListWidgetItem* item = LstOrden->currentItem();
  if (item == nullptr) return;
  item->setText(orderedField(item->text()) + (RbtDesc->isChecked() ? kDesc : kAsc));
}

void TZQBE::moveOrderItem(int step) {
  const int from = LstOrden->currentRow();
  const int to = from + step;
  if (from < 0 || to < 0 || to >= LstOrden->count()) return;
  // The item lands at its final index: in A B C, moving A by 1 leaves B C, and inserting at 1
  // gives B A C.
  QListWidgetItem* item = LstOrden->takeItem(from);
  LstOrden->insertItem(to, item);
  LstOrden->setCurrentRow(to);
}

void TZQBE::removeOrderItem() {
  const int row = LstOrden->currentRow();
  // takeItem hands ownership to the caller, hence the delete.
  if (row >= 0) delete LstOrden->takeItem(row);
}

}  // namespace zentio::qbe
