// The criteria dialog's live preview: a moment after the user stops typing, the rows the criteria would give
// (counted by the server on a worker thread, so a slow count never holds the dialog), the statement that would
// run and the criteria in words; a criterion that would be left out is marked in the grid with the reason. The
// preview only reads: what the dialog hands the button on OK is built as it always is.

#include "qbe/core/criteria_sentence.h"
#include "qbe/core/criteria_text.h"
#include "qbe/qbe_expression_delegate.h"
#include "qbe/tzqbe.h"
#include "util/exceptions.h"
#include "util/ini_file.h"
#include "util/suite_paths.h"

#include <QBrush>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace zentio::qbe {

namespace {

// Counted from the last change, since each change restarts the timer: edits at 0, 200 and 500 ms
// give one refresh, at about 900 ms.
constexpr int kPauseMs = 400;
const QColor kDroppedBackground(255, 228, 225);
const QString kSection = QStringLiteral("QBE");
const QString kShownKey = QStringLiteral("VistaPrevia");

// The user's own choices of the query tool, kept between sessions.
QString choicesFile() {
  return util::SuitePaths::join(util::SuitePaths::localAppDataDir(), QStringLiteral("Nortaveil"),
                                QStringLiteral("Zentio"), QStringLiteral("qbe.ini"));
}

bool previewWanted() {
  return util::IniFile(choicesFile()).readBool(kSection, kShownKey, true);
}

void rememberPreview(bool shown) {
  QDir().mkpath(QFileInfo(choicesFile()).absolutePath());
  util::IniFile ini(choicesFile());
  ini.writeBool(kSection, kShownKey, shown);
  ini.save();
}

// Only exactly 1 takes the singular, so 0 gives "0 registros"; the number gets the default
// locale's digit grouping, which makes 12345 read as 12.345 where the point separates thousands.
QString rowsText(std::int64_t rows) {
  const QString number = QLocale().toString(static_cast<qlonglong>(rows));
  return rows == 1 ? QStringLiteral("1 registro") : number + QStringLiteral(" registros");
}

}  // namespace

// Has to run after the grids, the order list, the check boxes and criteriaDelegate_ exist, because
// it connects to them. The check box and the group box are made without a parent, so they have no
// owner until a layout or parent takes them.
void TZQBE::buildPreview() {
  ChkVistaPrevia = new QCheckBox(QStringLiteral("&Vista previa"));
  ChkVistaPrevia->setObjectName(QStringLiteral("ChkVistaPrevia"));
  ChkVistaPrevia->setToolTip(QStringLiteral("Muestra cuántos registros traerá la consulta mientras escribe"));
  GrpVistaPrevia = new QGroupBox(QStringLiteral("Vista previa de la consulta"));
  GrpVistaPrevia->setObjectName(QStringLiteral("GrpVistaPrevia"));
  auto* layout = new QVBoxLayout(GrpVistaPrevia);
  LblConteo = new QLabel;
  LblConteo->setObjectName(QStringLiteral("LblConteo"));
  QFont bold = LblConteo->font();
  bold.setBold(true);
  LblConteo->setFont(bold);
  LblDescripcion = new QLabel;
  LblDescripcion->setObjectName(QStringLiteral("LblDescripcion"));
  LblDescripcion->setWordWrap(true);
  LblDescripcion->setTextInteractionFlags(Qt::TextSelectableByMouse);
  MemSentencia = new QPlainTextEdit;
  MemSentencia->setObjectName(QStringLiteral("MemSentencia"));
  MemSentencia->setReadOnly(true);
  MemSentencia->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  MemSentencia->setFixedHeight(3 * MemSentencia->fontMetrics().lineSpacing() + 12);
  MemSentencia->setToolTip(QStringLiteral("La sentencia que se ejecutará; puede copiarla"));
  layout->addWidget(LblConteo);
  layout->addWidget(LblDescripcion);
  layout->addWidget(MemSentencia);

  previewTimer_ = new QTimer(this);
  previewTimer_->setObjectName(QStringLiteral("TmrVistaPrevia"));
  previewTimer_->setSingleShot(true);
  previewTimer_->setInterval(kPauseMs);
  connect(previewTimer_, &QTimer::timeout, this, [this] { refreshPreview(); });
  // The watcher reports through the event loop of the dialog's thread, so countFinished may touch
  // the widgets although the count ran on a worker.
  countWatcher_ = new QFutureWatcher<db::RowCount>(this);
  connect(countWatcher_, &QFutureWatcher<db::RowCount>::finished, this, [this] { countFinished(); });

  connect(ChkVistaPrevia, &QCheckBox::toggled, this, [this](bool on) {
    setPreviewShown(on);
    rememberPreview(on);
  });
  connect(GrdQbe, &QTableWidget::itemChanged, this, [this] { previewChanged(); });
  // itemChanged comes when a cell's editor is committed; this callback covers the keystrokes
  // before that.
  criteriaDelegate_->OnTextEdited = [this] { previewChanged(); };
  // A reordering may reach the model as a move, as an insertion with a removal or as changed data,
  // so all four signals are heard; several for one action still end in one refresh, since they
  // only restart the timer.
  connect(LstOrden->model(), &QAbstractItemModel::rowsInserted, this, [this] { previewChanged(); });
  connect(LstOrden->model(), &QAbstractItemModel::rowsRemoved, this, [this] { previewChanged(); });
  connect(LstOrden->model(), &QAbstractItemModel::rowsMoved, this, [this] { previewChanged(); });
  connect(LstOrden->model(), &QAbstractItemModel::dataChanged, this, [this] { previewChanged(); });
  for (QCheckBox* box : {ChkFiltroContr, ChkFiltroEmple}) {
    connect(box, &QCheckBox::toggled, this, [this] { previewChanged(); });
  }
  for (QCheckBox* box : estados_) connect(box, &QCheckBox::toggled, this, [this] { previewChanged(); });
  for (QTableWidget* grid : {GrdContratos, GrdBiodata}) {
    connect(grid, &QTableWidget::itemChanged, this, [this] { previewChanged(); });
  }
}

// Takes the sources of this call before setPreviewShown, which may refresh at once. Both
// statements are cleared so that the same statement is counted again, and so that an answer still
// under way from an earlier call is dropped in countFinished.
void TZQBE::preparePreview(const QbeDialogCall& call) {
  clauswhere_ = call.clauswhere;
  statementFor_ = call.statementFor;
  countRows_ = call.countRows;
  subject_ = call.subject;
  companyCode_ = call.companyCode;
  countingStatement_.clear();
  wantedStatement_.clear();
  const bool shown = previewWanted();
  {
    // With its signals on, the box would write the choice just read back to the file; and setting
    // the value it already has would emit nothing, hence the direct call below.
    const QSignalBlocker quiet(ChkVistaPrevia);
    ChkVistaPrevia->setChecked(shown);
  }
  setPreviewShown(shown);
}

// Hiding stops a refresh that is waiting but not a count under way: its answer still goes to the
// hidden label, which is then right if the group is shown again with the same statement.
void TZQBE::setPreviewShown(bool shown) {
  GrpVistaPrevia->setVisible(shown);
  if (shown) {
    refreshPreview();
  } else {
    previewTimer_->stop();
    markDroppedCriteria({}, criteriaInput(clauswhere_));
  }
}

void TZQBE::previewChanged() {
  if (ChkVistaPrevia->isChecked()) previewTimer_->start();
}

// The index in the list is the grid row, which is also the index in campos_; markDroppedCriteria
// relies on that match.
QStringList TZQBE::expressionsShown() const {
  QStringList expressions;
  expressions.reserve(GrdQbe->rowCount());
  for (int row = 0; row < GrdQbe->rowCount(); ++row) expressions.append(expression(row));
  // The row being typed into shows the editor's text, not yet the cell's.
  if (const QLineEdit* editor = criteriaDelegate_->editor(); editor != nullptr) {
    const int row = GrdQbe->currentRow();
    if (row >= 0 && row < expressions.size()) expressions[row] = editor->text();
  }
  return expressions;
}

void TZQBE::markDroppedCriteria(const QStringList& expressions, const QbeCriteriaInput& input) {
  // Marking a cell changes its item. Unblocked, itemChanged would start the timer, the refresh
  // would mark again, and the preview would run every 400 ms without end.
  const QSignalBlocker quiet(GrdQbe);
  const QString hint = GrdQbe->toolTip();
  for (int row = 0; row < GrdQbe->rowCount(); ++row) {
    QTableWidgetItem* item = GrdQbe->item(row, 1);
    if (item == nullptr) continue;
    const QString v = row < expressions.size() ? expressions.at(row) : QString();
    // Blanks alone, or the exact text of FStFormatoSesion, count as nothing typed and are not
    // marked.
    const bool typed = !v.trimmed().isEmpty() && v != FStFormatoSesion;
    const QString reason = typed ? droppedReason(campos_[static_cast<std::size_t>(row)], v, input) : QString();
    if (reason.isEmpty()) {
      item->setData(Qt::BackgroundRole, QVariant());
      item->setToolTip(hint);
    } else {
      item->setBackground(QBrush(kDroppedBackground));
      item->setToolTip(QStringLiteral("Este criterio no se aplicará: ") + reason);
    }
  }
}

void TZQBE::refreshPreview() {
  if (!ChkVistaPrevia->isChecked()) return;
  const QStringList expressions = expressionsShown();
  const QbeCriteriaInput input = criteriaInput(clauswhere_);
  markDroppedCriteria(expressions, input);
  // The criteria built on a copy: the fields keep the entries they came with until the user accepts.
  TArCamposList campos = campos_;
  const QString criterios = asignarSQL(campos, expressions, input);
  LblDescripcion->setText(criteriaSentence(campos_, expressions, input, subject_, companyCode_));
  if (!statementFor_) {
    MemSentencia->setPlainText(criterios.trimmed());
    LblConteo->setText(QStringLiteral("Sin conteo: esta consulta no se puede contar antes de ejecutarla"));
    return;
  }
  QString statement;
  try {
    statement = statementFor_(criterios, filtersShown());
  } catch (const Exception& e) {
    MemSentencia->setPlainText(criterios.trimmed());
    LblConteo->setText(e.message());
    // With nothing wanted, a count still under way ends without replacing this message, and
    // returning to the earlier statement asks for its count again.
    wantedStatement_.clear();
    return;
  }
  MemSentencia->setPlainText(statement);
  if (!countRows_) {
    LblConteo->setText(QStringLiteral("Sin conteo: la conexión no permite contar los registros"));
    return;
  }
  // The same statement keeps the label it has, be it a count, a failure or a count in progress; an
  // edit that leaves the statement alone costs no query, and a failed count is not retried while
  // the statement stays the same.
  if (statement == wantedStatement_) return;
  wantedStatement_ = statement;
  // One count at a time: a newer statement waits for the one under way and is counted when it ends.
  if (countWatcher_->isRunning()) return;
  startCount(statement);
}

// Called only when no count is running, as setFuture would drop the watch on the old one. The
// worker gets its own copies of the counter and the statement, so it does not read members the
// dialog may change meanwhile.
void TZQBE::startCount(const QString& statement) {
  countingStatement_ = statement;
  LblConteo->setText(QStringLiteral("Contando registros…"));
  countWatcher_->setFuture(QtConcurrent::run([counter = countRows_, statement] { return counter(statement); }));
}

void TZQBE::countFinished() {
  const db::RowCount answer = countWatcher_->result();
  // The criteria changed while counting: the newer statement is counted; criteria that give no statement keep
  // their message.
  if (wantedStatement_.isEmpty()) return;
  // An answer belongs to countingStatement_, not to what is wanted now. If B and then C were typed
  // while A was counted, A's answer is thrown away, C is counted and B never is.
  if (countingStatement_ != wantedStatement_) {
    startCount(wantedStatement_);
    return;
  }
  switch (answer.outcome) {
    case db::RowCount::Outcome::Counted: LblConteo->setText(rowsText(answer.rows)); break;
    case db::RowCount::Outcome::TooSlow:
      LblConteo->setText(QStringLiteral("El conteo tarda demasiado: los registros se verán al aceptar"));
      break;
    case db::RowCount::Outcome::Failed:
      LblConteo->setText(QStringLiteral("No se pudieron contar los registros: ") + answer.message);
      break;
  }
}

}  // namespace zentio::qbe
