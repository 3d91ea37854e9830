/*
 * Offers a dataset's fields in a grid, takes the new values typed there and turns them into
 * "field=value" text or a group update statement. PLsGn_GenerarEstructura makes the list of
 * fields, and one of the two FboGn functions loads it into the dialog and shows it. On "Si" the
 * dialog gathers the filled rows into FPares and FCAmposBloqueo, which the function reads after
 * the box has closed, so the dialog object must outlive the showing. Any other answer returns
 * false and leaves the caller's results untouched.
 */
#include "framework/tfrmgnupdate.h"

#include "data/zentioexception.h"
#include "dialogs/dialogs.h"
#include "framework/group_statements.h"
#include "ui/services/application.h"
#include "ui/services/fixed_dialog.h"

#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zentio::framework {

namespace {

// The order of the grid's columns. The header captions, the widths and the array of texts in
// llenar follow it by position, so they must change together.
constexpr int kColDescripcion = 0;
constexpr int kColCampo = 1;
constexpr int kColTipo = 2;
constexpr int kColValor = 3;

// The grid's own editing: a cell being typed is taken before the values are read.
class UpdateGrid : public QTableWidget {
 public:
  using QTableWidget::QTableWidget;
  // Writes the open editor's text into its cell and closes it. Without this, filas() would read
  // what the cell held before the typing began. It lives in a subclass because the view's editing
  // state and commit calls are protected.
  void takeEdit() {
    if (state() != QAbstractItemView::EditingState) return;
    if (QWidget* editor = indexWidget(currentIndex())) {
      commitData(editor);
      closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
  }
};

// The letter fills the TIPO column, and "S" also decides which values are put in capitals later.
// Types outside these groups give an empty text.
QString typeLetter(db::FieldType type) {
  switch (type) {
    case db::FieldType::String:
    case db::FieldType::FixedChar:
    case db::FieldType::WideString: return QStringLiteral("S");
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::LargeInt:
    case db::FieldType::Float:
    case db::FieldType::Currency: return QStringLiteral("N");
    case db::FieldType::Date:
    case db::FieldType::DateTime: return QStringLiteral("D");
    default: return {};
  }
}

// The table to probe: the main table, else the first table of the statement's FROM list.
QString structureTable(const data::SClientDataSet& query) {
  QString main = query.sMainTable().trimmed().toUpper();
  if (!main.isEmpty()) return main;
  // A list such as "TABLA1 A, TABLA2 B" is cut at the comma to "TABLA1 A" and then at the space to
  // "TABLA1", which drops the alias.
  QString first = fromList(query.sql().text()).section(QLatin1Char(','), 0, 0).trimmed();
  return first.section(QLatin1Char(' '), 0, 0).trimmed().toUpper();
}

}  // namespace

TFrmGnUpdate::TFrmGnUpdate(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmGnUpdate"));
  // CustomizeWindowHint switches off the default window buttons, leaving the title, the system
  // menu and the close button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);

  // Must remain an UpdateGrid: BtnSiClick casts the plain table pointer back to it unchecked.
  auto* grid = new UpdateGrid(0, 4, this);
  StrngGrdUpdate = grid;
  StrngGrdUpdate->setObjectName(QStringLiteral("StrngGrdUpdate"));
  StrngGrdUpdate->setHorizontalHeaderLabels(
      {QStringLiteral("DESCRIPCION"), QStringLiteral("CAMPO"), QStringLiteral("TIPO"), QStringLiteral("VALOR")});
  StrngGrdUpdate->verticalHeader()->hide();
  StrngGrdUpdate->setSelectionMode(QAbstractItemView::SingleSelection);
  StrngGrdUpdate->setSelectionBehavior(QAbstractItemView::SelectItems);
  StrngGrdUpdate->setEditTriggers(QAbstractItemView::AllEditTriggers);
  const int widths[] = {226, 127, 42, 178};
  for (int c = 0; c < 4; ++c) StrngGrdUpdate->setColumnWidth(c, widths[c]);
  StrngGrdUpdate->setMinimumSize(226 + 127 + 42 + 178 + 24, 260);
  layout->addWidget(StrngGrdUpdate);

  auto* searchRow = new QHBoxLayout;
  auto* searchLabel = new QLabel(QStringLiteral("Buscar:"), this);
  EdtCampos = new QLineEdit(this);
  EdtCampos->setObjectName(QStringLiteral("EdtCampos"));
  searchLabel->setBuddy(EdtCampos);
  searchRow->addWidget(searchLabel);
  searchRow->addWidget(EdtCampos, 1);
  layout->addLayout(searchRow);

  auto* answerRow = new QHBoxLayout;
  LblPregunta = new QLabel(QString::fromUtf8(kQuestion), this);
  LblPregunta->setObjectName(QStringLiteral("LblPregunta"));
  BtnSi = new QPushButton(QStringLiteral("Si"), this);
  BtnSi->setObjectName(QStringLiteral("BtnSi"));
  BtnNo = new QPushButton(QStringLiteral("No"), this);
  BtnNo->setObjectName(QStringLiteral("BtnNo"));
  // Push buttons in a dialog react to Enter by default. Turned off, Enter in the search box cannot
  // confirm the update.
  BtnSi->setAutoDefault(false);
  BtnNo->setAutoDefault(false);
  answerRow->addWidget(LblPregunta, 1);
  answerRow->addWidget(BtnSi);
  answerRow->addWidget(BtnNo);
  layout->addLayout(answerRow);

  connect(EdtCampos, &QLineEdit::textChanged, this, [this](const QString& text) { EdtCamposChange(text); });
  // BtnSiClick throws when nothing was filled in; the guard takes the exception here and the
  // dialog stays open.
  connect(BtnSi, &QPushButton::clicked, this, [this] { ui::guarded([this] { BtnSiClick(); }); });
  connect(BtnNo, &QPushButton::clicked, this, [this] { done(static_cast<int>(ui::Button::Cancel)); });
  ui::makeFixedDialog(*this);
}

void TFrmGnUpdate::showEvent(QShowEvent* event) {
  setWindowTitle(QStringLiteral("Zentio %1 - Actualización en Grupo.").arg(QDate::currentDate().year()));
  if (QWidget* screenParent = parentWidget()) {
    // Puts the centre of the box on that of the parent's window. For a window of 1000 x 800 at
    // (100, 100) the centre is (599, 499); a box of 600 x 400 has its own at (299, 199), so it
    // moves to (300, 300).
    move(screenParent->window()->geometry().center() - rect().center());
  }
  QDialog::showEvent(event);
}

// Replaces the whole content; the table deletes the items it held. The description goes into the
// first column although the field name comes first in the rows that filas() builds.
void TFrmGnUpdate::llenar(const TArregloCamposList& campos) {
  StrngGrdUpdate->setRowCount(static_cast<int>(campos.size()));
  const QBrush fixedColour = palette().button();
  for (int row = 0; row < static_cast<int>(campos.size()); ++row) {
    const TArregloCampos& campo = campos[static_cast<std::size_t>(row)];
    const QString texts[] = {campo.descripcion, campo.campo, campo.tipo, campo.valor};
    for (int c = 0; c < 4; ++c) {
      auto* item = new QTableWidgetItem(texts[c]);
      // Only the value can be chosen and typed; the label column is the grid's fixed column.
      item->setFlags(c == kColValor ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                                    : Qt::ItemIsEnabled);
      if (c == kColDescripcion) item->setBackground(fixedColour);
      StrngGrdUpdate->setItem(row, c, item);
    }
  }
  // Starts on the first value, ready to type. An empty list has no cell to choose.
  if (!campos.empty()) StrngGrdUpdate->setCurrentCell(0, kColValor);
}

// The way back from llenar: it returns every row, filled or not, with field name and description
// in the structure's order rather than the grid's. A cell without an item reads as empty.
TArregloCamposList TFrmGnUpdate::filas() const {
  TArregloCamposList rows;
  rows.reserve(static_cast<std::size_t>(StrngGrdUpdate->rowCount()));
  for (int row = 0; row < StrngGrdUpdate->rowCount(); ++row) {
    const auto text = [&](int c) {
      return StrngGrdUpdate->item(row, c) ? StrngGrdUpdate->item(row, c)->text() : QString();
    };
    rows.push_back({text(kColCampo), text(kColDescripcion), text(kColTipo), text(kColValor)});
  }
  return rows;
}

// Goes to the first description that contains the text, whatever its case. An empty search matches
// the first row, so clearing the box returns to the top; without a match the current cell stays.
void TFrmGnUpdate::EdtCamposChange(const QString& text) {
  for (int row = 0; row < StrngGrdUpdate->rowCount(); ++row) {
    const QTableWidgetItem* label = StrngGrdUpdate->item(row, kColDescripcion);
    if (label && label->text().contains(text, Qt::CaseInsensitive)) {
      StrngGrdUpdate->scrollToItem(StrngGrdUpdate->item(row, kColValor), QAbstractItemView::PositionAtTop);
      StrngGrdUpdate->setCurrentCell(row, kColValor);
      return;
    }
  }
}

// Takes the open edit first, then collects the filled rows. FPares is emptied at each attempt, so
// a second click does not repeat the pairs of the first.
void TFrmGnUpdate::BtnSiClick() {
  static_cast<UpdateGrid*>(StrngGrdUpdate)->takeEdit();
  EdtCampos->setFocus();
  QStringList pairs;
  FPares.clear();
  for (const TArregloCampos& row : filas()) {
    // An empty value means that the field stays as it is, so this dialog cannot be used to blank a
    // field.
    if (row.valor.trimmed().isEmpty()) continue;
    FPares.emplace_back(row.campo.trimmed(), row.valor.trimmed());
    pairs << row.campo.trimmed() + QLatin1Char('=') + row.valor.trimmed();
  }
  // Thrown before done(), so the box remains open for another try. With rows filled, the text
  // becomes for example "CAMPO1=5,CAMPO2=abc".
  if (pairs.isEmpty()) throw data::ZentioException(QString::fromUtf8(kNothingToUpdate));
  FCAmposBloqueo = pairs.join(QLatin1Char(','));
  done(static_cast<int>(ui::Button::Yes));
}

// Lists the fields that can be changed as a group, each with an empty value. The list is emptied
// first, so it stays empty when no table name can be found. The case flag has no effect here;
// capitals are applied after the dialog closes.
void PLsGn_GenerarEstructura(data::SClientDataSet& pQuery, TArregloCamposList& pLstCampos, bool /*pBoUpperCase*/) {
  PLsGn_LiberarEstructura(pLstCampos);
  const QString table = structureTable(pQuery);
  if (table.isEmpty()) return;
  data::SClientDataSet probe(QStringLiteral("CdsGnEstructura"));
  probe.setProviderName(QStringLiteral("DtsPTemporal"));
  probe.setRemoteServer(pQuery.remoteServer());
  // The condition is never true, so the server sends the table's columns without a single row.
  probe.setCommandText(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 1=0"));
  probe.open();
  static const char* const kExcluded[] = {"COD_EMPR", "ACT_USUA", "ACT_HORA", "ACT_ESTA", "ADJ_GUID", "CAS_CONT"};
  for (int i = 0; i < pQuery.fieldCount(); ++i) {
    const db::Field& field = pQuery.field(i);
    const QString name = field.fieldName().toUpper();
    if (std::any_of(std::begin(kExcluded), std::end(kExcluded),
                    [&name](const char* excluded) { return name == QLatin1String(excluded); })) {
      continue;
    }
    // The query may join other tables or hide fields; only visible data fields that the probed
    // table really has are offered.
    if (field.fieldKind() != db::FieldKind::Data || !field.visible() || !probe.findField(name)) continue;
    pLstCampos.push_back({name, field.displayLabel(), typeLetter(field.dataType()), QString()});
  }
}

void PLsGn_LiberarEstructura(TArregloCamposList& pLstCampos) {
  pLstCampos.clear();
}

namespace {

// The rows are loaded before the showing, and only "Si" counts as consent. The close button and
// "No" both give false.
bool showDialog(TFrmGnUpdate& dialog, const TArregloCamposList& campos) {
  dialog.llenar(campos);
  return ui::dialogs().showModal(dialog) == static_cast<int>(ui::Button::Yes);
}

// The suite's upper-case screens store what the user types in capitals.
TArregloCamposList withCase(TArregloCamposList rows, bool upperCase) {
  // Works on its own copy of the rows, so neither the grid nor the caller's list changes. Numbers
  // and dates are left as typed.
  if (!upperCase) return rows;
  for (TArregloCampos& row : rows) {
    if (row.tipo == QLatin1String("S")) row.valor = row.valor.toUpper();
  }
  return rows;
}

}  // namespace

bool FboGn_EstructurarCambios(TFrmGnUpdate& dialog, const TArregloCamposList& pArCamposUpdate, QString& pArCamposCambio,
                              bool pBoUpperCase) {
  if (!showDialog(dialog, pArCamposUpdate)) return false;
  if (pBoUpperCase) {
    // The pairs carry no type, so it is looked up by field name in the list given by the caller.
    // The loop changes FPares in place.
    for (auto& [name, value] : dialog.FPares) {
      for (const TArregloCampos& row : pArCamposUpdate) {
        if (row.campo == name && row.tipo == QLatin1String("S")) value = value.toUpper();
      }
    }
    // BtnSiClick joined its text before the change of case, so it has to be joined again:
    // "CAMPO1=ana" becomes "CAMPO1=ANA" for a field of type "S".
    QStringList pairs;
    for (const auto& [name, value] : dialog.FPares) pairs << name + QLatin1Char('=') + value;
    dialog.FCAmposBloqueo = pairs.join(QLatin1Char(','));
  }
  pArCamposCambio = dialog.FCAmposBloqueo;
  return true;
}

bool FboGn_EstructurarUpdate(TFrmGnUpdate& dialog, const TArregloCamposList& pArCamposUpdate,
                             QStringList& pArCamposBloqueo, bool pBoUpperCase, const QString& /*PStUsuario*/,
                             QString& pSQL, data::SClientDataSet& pQuery) {
  dialog.FCdsDataSet = &pQuery;
  dialog.FStMainTable = pQuery.sMainTable().trimmed().toUpper();
  if (!showDialog(dialog, pArCamposUpdate)) return false;
  pArCamposBloqueo = dialog.FCAmposBloqueo.split(QLatin1Char(','), Qt::SkipEmptyParts);
  // Collects the fields that the dataset marks as key, in field order, for the statement builder
  // to identify the rows.
  QStringList keys;
  for (int i = 0; i < pQuery.fieldCount(); ++i) {
    if (pQuery.field(i).providerFlags().inKey) keys << pQuery.field(i).fieldName();
  }
  // Reads the grid again instead of FPares, because the builder needs the types too; rows without
  // a value go along. The alias it settles on comes back through FStAliasUPD.
  const QString statement =
      groupUpdateStatement(pQuery.sql().text(), dialog.FStMainTable, withCase(dialog.filas(), pBoUpperCase), keys,
                           dialog.FStDriverDB, &dialog.FStAliasUPD);
  // No statement counts as no update: pSQL keeps its old value, although pArCamposBloqueo has
  // already been filled.
  if (statement.isEmpty()) return false;
  pSQL = statement;
  return true;
}

}  // namespace zentio::framework
