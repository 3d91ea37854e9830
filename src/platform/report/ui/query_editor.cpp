/*
 * Edits one ReportQuery through widgets and a working copy of its parameters, and writes to the
 * caller's query only when the dialog is accepted. Each change of the statement runs the scanner
 * again and rebuilds the parameter grid from what it finds. Before a rebuild the grid is read back
 * into the working copy, so types and expressions survive for names still in the statement. The
 * query is held by reference and must outlive the dialog.
 */
#include "report/ui/query_editor.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace zentio::report {

// One pass over the text with a single piece of state, the quote that is open. For "a = :Desde AND
// b = ':x' AND c::date > :desde" the result is just Desde: the second name is quoted, the cast is
// skipped and the last one repeats the first in another case.
QStringList statementParameters(const QString& statement) {
  QStringList names;
  QChar quote;
  for (qsizetype i = 0; i < statement.size(); ++i) {
    const QChar c = statement[i];
    if (!quote.isNull()) {
      // A doubled quote inside a literal closes it here and opens it again at the next character,
      // so the text after it still counts as quoted.
      if (c == quote) quote = QChar();
      continue;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      quote = c;
      continue;
    }
    if (c != QLatin1Char(':') || i + 1 >= statement.size()) continue;
    // This rejects the second colon of "::"; the first one fails the letter test below, as does
    // the colon of ":=".
    if (i > 0 && statement[i - 1] == QLatin1Char(':')) continue;
    const QChar next = statement[i + 1];
    if (!(next.isLetter() || next == QLatin1Char('_'))) continue;
    qsizetype end = i + 1;
    while (end < statement.size() && (statement[end].isLetterOrNumber() || statement[end] == QLatin1Char('_'))) ++end;
    const QString name = statement.mid(i + 1, end - i - 1);
    if (!names.contains(name, Qt::CaseInsensitive)) names << name;
    // The loop's own ++i then lands on the first character after the name.
    i = end - 1;
  }
  return names;
}

QueryEditor::QueryEditor(ReportQuery& query, const QStringList& connections, QWidget* parent)
    : QDialog(parent), query_(query), params_(query.params) {
  setObjectName(QStringLiteral("QueryEditor"));
  setWindowTitle(QStringLiteral("Consulta del reporte"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  EdtNombre = new QLineEdit(query.name, this);
  EdtNombre->setObjectName(QStringLiteral("EdtNombre"));
  MemSQL = new QPlainTextEdit(query.sql.join(QLatin1Char('\n')), this);
  MemSQL->setObjectName(QStringLiteral("MemSQL"));
  MemSQL->setTabChangesFocus(true);
  CmbConexion = new QComboBox(this);
  CmbConexion->setObjectName(QStringLiteral("CmbConexion"));
  // The default connection carries an empty string as its data, which is what done() stores for
  // it. Empty names in the list are skipped below so that it is not offered twice.
  CmbConexion->addItem(QStringLiteral("(base de datos por defecto)"), QString());
  for (const QString& name : connections)
    if (!name.isEmpty()) CmbConexion->addItem(name, name);
  const int chosen = CmbConexion->findData(query.database);
  CmbConexion->setCurrentIndex(chosen < 0 ? 0 : chosen);
  GrdParametros = new QTableWidget(0, 3, this);
  GrdParametros->setObjectName(QStringLiteral("GrdParametros"));
  GrdParametros->setHorizontalHeaderLabels(
      {QStringLiteral("Parámetro"), QStringLiteral("Tipo"), QStringLiteral("Expresión")});
  GrdParametros->horizontalHeader()->setStretchLastSection(true);
  form->addRow(QStringLiteral("&Nombre"), EdtNombre);
  form->addRow(QStringLiteral("&SQL"), MemSQL);
  form->addRow(QStringLiteral("&Conexión"), CmbConexion);
  form->addRow(QStringLiteral("&Parámetros"), GrdParametros);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Aceptar"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancelar"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  connect(MemSQL, &QPlainTextEdit::textChanged, this, [this] { refreshParameters(); });
  // The text was set before the signal was connected, so the first fill of the grid has to be
  // asked for.
  refreshParameters();
  resize(560, 460);
}

// Works in two steps, grid into params_ and then params_ back into the grid. A name that leaves
// the statement is dropped with its expression: changing ":ab" to ":abc" starts a blank "abc".
void QueryEditor::refreshParameters() {
  // Expressions typed so far are kept by name while the statement changes.
  for (int row = 0; row < GrdParametros->rowCount(); ++row) {
    const QString name = GrdParametros->item(row, 0)->text();
    for (ReportQueryParam& p : params_) {
      if (p.name.compare(name, Qt::CaseInsensitive) != 0) continue;
      if (auto* type = dynamic_cast<QComboBox*>(GrdParametros->cellWidget(row, 1)))
        p.type = static_cast<db::FieldType>(type->currentData().toInt());
      if (QTableWidgetItem* expression = GrdParametros->item(row, 2)) p.expression = expression->text();
    }
  }
  std::vector<ReportQueryParam> next;
  for (const QString& name : statementParameters(MemSQL->toPlainText())) {
    const auto kept = std::find_if(params_.begin(), params_.end(), [&name](const ReportQueryParam& p) {
      return p.name.compare(name, Qt::CaseInsensitive) == 0;
    });
    // A kept parameter is copied whole, with the spelling it had before; a new one starts as text
    // with no expression.
    next.push_back(kept != params_.end() ? *kept : ReportQueryParam{name, db::FieldType::String, {}, {}});
  }
  params_ = next;
  GrdParametros->setRowCount(static_cast<int>(params_.size()));
  const std::pair<const char*, db::FieldType> types[] = {
      {"Texto", db::FieldType::String},  {"Entero", db::FieldType::Integer}, {"Número", db::FieldType::Float},
      {"Fecha", db::FieldType::Date},    {"Hora", db::FieldType::Time},      {"Fecha y hora", db::FieldType::DateTime},
      {"Lógico", db::FieldType::Boolean}};
  for (int row = 0; row < GrdParametros->rowCount(); ++row) {
    const ReportQueryParam& p = params_[static_cast<size_t>(row)];
    auto* name = new QTableWidgetItem(p.name);
    // The name is the key by which a row is read back, so it must not be edited in the grid.
    name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    GrdParametros->setItem(row, 0, name);
    auto* type = new QComboBox(GrdParametros);
    for (const auto& [caption, kind] : types) type->addItem(QString::fromUtf8(caption), static_cast<int>(kind));
    const int at = type->findData(static_cast<int>(p.type));
    type->setCurrentIndex(at < 0 ? 0 : at);
    GrdParametros->setCellWidget(row, 1, type);
    GrdParametros->setItem(row, 2, new QTableWidgetItem(p.expression));
  }
}

void QueryEditor::done(int result) {
  if (result == QDialog::Accepted) {
    // Types and expressions entered after the last change of the statement are still only in the
    // grid; this collects them before params_ is copied.
    refreshParameters();
    query_.name = EdtNombre->text().trimmed();
    query_.sql = MemSQL->toPlainText().split(QLatin1Char('\n'));
    query_.database = CmbConexion->currentData().toString();
    query_.params = params_;
  }
  QDialog::done(result);
}

}  // namespace zentio::report
