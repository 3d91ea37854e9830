/*
 * Runs one modal lookup dialog that is reconfigured for every button that opens it. AbrirCaptura
 * copies the button's lists, opens the statement with a condition no row meets, and shows the
 * dialog; the first show event then runs the real query and fills the column chooser. Searches
 * move the cursor of CdsTmp_, and elegir copies the current row to FValores and, when the target
 * dataset is being edited, to its fields. Flags carry state between these steps: FBoMostrar limits
 * the set-up to one run per opening, FBoRestaurando stops the search from re-entering itself, and
 * FBoDobleClick records a choice made by double-click.
 */
#include "framework/tcaptura.h"

#include "db/field.h"
#include "dialogs/dialogs.h"
#include "framework/tzpfield.h"
#include "qbe/tzsdbqbe.h"
#include "ui/controls/tzscmbcodigo.h"
#include "ui/grid/dataset_table_model.h"
#include "ui/grid/tzentiodbgrid.h"
#include "ui/services/application.h"
#include "util/delphi_format.h"
#include "util/scope_exit.h"

#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zentio::framework {

namespace {

// The codes passed to done() come from the same enumeration as the dialog buttons, and
// AbrirCaptura compares the modal result with kModalOk.
constexpr int kModalOk = static_cast<int>(ui::Button::Ok);
constexpr int kModalCancel = static_cast<int>(ui::Button::Cancel);

// Whether the text can be a value of the column: the incremental search refuses what the column cannot hold.
bool convertible(const QString& text, db::FieldType type) {
  using db::FieldType;
  // Date, time and date-time columns share one parser, and Boolean takes the words true and false
  // in any case or any number. Types not listed, such as text, accept everything.
  switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: return util::tryStrToInt64(text).has_value();
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD: return util::tryStrToFloat(text).has_value();
    case FieldType::Boolean: {
      const QString t = text.trimmed();
      return t.compare(u"true", Qt::CaseInsensitive) == 0 || t.compare(u"false", Qt::CaseInsensitive) == 0 ||
             util::tryStrToFloat(t).has_value();
    }
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: return util::tryStrToDateTime(text).has_value();
    default: return true;
  }
}

// The text follows the current date, not a build number: in 2031 it reads "Versión 31.0 2031".
QString versionText() {
  const QDate today = QDate::currentDate();
  return QStringLiteral("Versión ") + today.toString(QStringLiteral("yy")) + QStringLiteral(".0 ") +
         today.toString(QStringLiteral("yyyy"));
}

}  // namespace

TCaptura::TCaptura(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Captura"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  setModal(true);
  DataSource1_.setDataSet(&CdsTmp_);
  // The list is for choosing only: automatic editing is off here, the dataset is read-only and the
  // grid has no edit triggers.
  DataSource1_.setAutoEdit(false);
  CdsTmp_.setProviderName(QStringLiteral("DtsPTemporal"));
  CdsTmp_.setReadOnly(true);
  CdsTmp_.AfterOpen = [this](db::DataSet&) { camposAbiertos(); };
  DataSource1_.OnStateChange = [this](db::DataSource&) {
    actualizarAceptar();
    // Every column as wide as what it shows, once the rows are in the grid.
    if (CdsTmp_.active()) DBGrid1_->resizeColumnsToContents();
  };
  DataSource1_.OnDataChange = [this](db::DataSource&, db::Field*) { actualizarAceptar(); };
  buildLayout();
  // No rows are open yet, so this first call leaves the accept button disabled.
  actualizarAceptar();
}

TCaptura::~TCaptura() {
  // The grid is a child widget, destroyed by the QWidget base only after the members CdsTmp_ and
  // DataSource1_ are gone. It must let go of the source here, or it would keep a pointer to a
  // destroyed object.
  DBGrid1_->setDataSource(nullptr);
  DataSource1_.setDataSet(nullptr);
}

void TCaptura::buildLayout() {
  auto* root = new QVBoxLayout(this);

  auto* search = new QHBoxLayout;
  CmbCampos = new ui::TZsCmbCodigo(this);
  CmbCampos->setObjectName(QStringLiteral("CmbCampos"));
  // The one list serves every lookup button: the chooser takes the width of the titles of each, not of the first.
  CmbCampos->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  auto* incremental = new QLabel(QStringLiteral("Busqueda Incremental"), this);
  edtBusqueda = new QLineEdit(this);
  edtBusqueda->setObjectName(QStringLiteral("edtBusqueda"));
  incremental->setBuddy(edtBusqueda);
  auto* byValue = new QLabel(QStringLiteral("Busqueda por Valor"), this);
  edtValor = new QLineEdit(this);
  edtValor->setObjectName(QStringLiteral("edtValor"));
  byValue->setBuddy(edtValor);
  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setText(QStringLiteral("..."));
  ZSDBQbe1_ = new qbe::TZSDBQbe(this);
  ZSDBQbe1_->setObjectName(QStringLiteral("ZSDBQbe1"));
  ZSDBQbe1_->setText(QStringLiteral("Query     "));
  ZSDBQbe1_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  ZSDBQbe1_->setFixedSize(96, 28);
  ZSDBQbe1_->setDataset(&CdsTmp_);
  search->addWidget(CmbCampos);
  search->addWidget(incremental);
  search->addWidget(edtBusqueda);
  search->addWidget(byValue);
  search->addWidget(edtValor);
  search->addWidget(SpeedButton1);
  search->addWidget(ZSDBQbe1_);
  root->addLayout(search);

  DBGrid1_ = new ui::TZentioDBgrid(this);
  DBGrid1_->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1_->setDataSource(&DataSource1_);
  DBGrid1_->setMinimumSize(560, 280);
  root->addWidget(DBGrid1_, 1);

  auto* buttons = new QHBoxLayout;
  LblVersion = new QLabel(this);
  LblVersion->setObjectName(QStringLiteral("LblVersion"));
  BtnAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
  BtnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
  BtnAceptar->setDefault(true);
  BtnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
  BtnAyuda = new QPushButton(QStringLiteral("Ayuda"), this);
  BtnAyuda->setObjectName(QStringLiteral("BtnAyuda"));
  buttons->addWidget(LblVersion);
  buttons->addStretch(1);
  buttons->addWidget(BtnAceptar);
  buttons->addWidget(BtnCancelar);
  buttons->addWidget(BtnAyuda);
  root->addLayout(buttons);

  connect(BtnAceptar, &QPushButton::clicked, this, [this] { ui::guarded([this] { aceptar(); }); });
  connect(BtnCancelar, &QPushButton::clicked, this, [this] { done(kModalCancel); });
  connect(DBGrid1_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) ui::guarded([this] { dobleClick(); });
  });
  // Search texts belong to the column they were typed for, so another column starts with both
  // empty. The clearing itself starts no search, since busquedaCambio returns on an empty text.
  connect(CmbCampos, &QComboBox::currentIndexChanged, this, [this] {
    edtBusqueda->clear();
    edtValor->clear();
  });
  connect(edtBusqueda, &QLineEdit::textChanged, this, [this] { ui::guarded([this] { busquedaCambio(); }); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { ui::guarded([this] { buscarPorValor(); }); });
  // Without this filter eventFilter would not see the key presses, and there would be no earlier
  // text to restore.
  edtBusqueda->installEventFilter(this);
}

bool TCaptura::AbrirCaptura(TZPField& button) {
  // A button tag of 0 reads the rows as soon as the dialog shows; any other tag goes through the
  // query button first.
  FBoAbrir_ = button.tag() == 0;
  FBoton = &button;
  FBoDobleClick = false;

  FVariables.clear();
  // Emptied before each opening, because a non-empty FValores is what later causes the button's
  // values to be replaced.
  FValores.clear();
  FDestino.clear();
  FVariables = button.variables();
  FDestino = button.destino();
  FDataSet = button.dataSet();
  FTitulos = button.titulos();
  setWindowTitle(button.titulo());

  // The rows go back whatever happens, so the next button starts from a closed list.
  const util::ScopeExit closeRows([this] { CdsTmp_.close(); });
  CdsTmp_.setRemoteServer(button.servidor());
  CdsTmp_.setCommandText(QString());
  CdsTmp_.setSQL(data::StringList(button.sql()));
  // Decides how further conditions are joined to the statement: "select A from B where C=1"
  // continues with AND, "select A from B" needs WHERE. The tag passes the same fact to the query
  // control.
  const bool hasWhere = std::any_of(button.sql().begin(), button.sql().end(),
                                    [](const QString& line) { return line.toUpper().contains(u"WHERE"); });
  ZSDBQbe1_->setTag(hasWhere ? 1 : 0);

  const QString sessionFormat = ui::application().shortDateFormat();
  ZSDBQbe1_->setFormatoFecha(sessionFormat.isEmpty() ? QStringLiteral("dd/MM/yyyy") : sessionFormat);
  ZSDBQbe1_->setRefrescar(true);
  ZSDBQbe1_->Inicializar(false);
  // The condition 1=0 holds for no row, so this query yields columns without data; the real rows
  // are requested in prepararMuestra.
  ZSDBQbe1_->Zquery(hasWhere ? QStringLiteral(" AND 1=0") : QStringLiteral(" WHERE 1=0"));

  DBGrid1_->setEnabled(true);
  // Armed just before the dialog is shown and reset afterwards, so it cannot stay set if no show
  // event arrived.
  FBoMostrar = true;
  const int result = ui::dialogs().showModal(*this);
  FBoMostrar = false;
  const bool chosen = result == kModalOk || FBoDobleClick;
  // When nothing was collected the button keeps the values it already had.
  if (!FValores.isEmpty()) button.setValores(FValores);
  return chosen;
}

void TCaptura::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can receive several show events, for example when its window is restored; only the
  // first of an opening runs the set-up.
  if (!FBoMostrar) return;
  FBoMostrar = false;
  prepararMuestra();
}

void TCaptura::prepararMuestra() {
  LblVersion->setText(versionText());
  if (FBoAbrir_) {
    // A failing query is reported here and the dialog stays open, with the steps below still
    // carried out.
    try {
      ZSDBQbe1_->Zquery(QString());
    } catch (const std::exception& e) {
      ui::application().handleException(e);
    }
  } else {
    // The button's own press shows the criteria dialog and reports a statement the server refuses.
    ZSDBQbe1_->click();
  }
  // Must follow the query, since the chooser is built from the fields the dataset has at that
  // moment.
  llenarCampos();
  edtBusqueda->setFocus();
}

void TCaptura::llenarCampos() {
  {
    // Filling the list would otherwise emit currentIndexChanged along the way; the search boxes
    // are cleared once at the end instead.
    const QSignalBlocker quiet(CmbCampos);
    CmbCampos->clearCodigos();
    for (int i = 0; i < CdsTmp_.fieldCount(); ++i) {
      const QString name = CdsTmp_.field(i).fieldName();
      // Titles are matched by position, and a field beyond the end of the list shows its own name:
      // with two titles and three fields, the third entry is the field name.
      const QString text = FTitulos.isEmpty() || i >= FTitulos.size() ? name : FTitulos.at(i);
      CmbCampos->addCodigo(text, name);
    }
    if (CmbCampos->count() > 0) CmbCampos->setCurrentIndex(0);
  }
  edtBusqueda->clear();
  edtValor->clear();
}

void TCaptura::camposAbiertos() {
  if (!FTitulos.isEmpty()) {
    // Titles are applied only when there is exactly one for each field; on any other count the
    // labels stay as they are and a message appears.
    if (FTitulos.size() != CdsTmp_.fieldCount()) {
      ui::dialogs().information(QStringLiteral("[Error en TITULOS][Falta definicion de titulos]"));
    } else {
      for (int i = 0; i < CdsTmp_.fieldCount(); ++i) CdsTmp_.field(i).setDisplayLabel(FTitulos.at(i));
    }
  }
  // The titles changed under a grid that already knows its columns.
  auto& model = DBGrid1_->tableModel();
  // The test avoids announcing a range that ends at column -1 while the grid has no columns.
  if (model.columnCount() > 0) emit model.headerDataChanged(Qt::Horizontal, 0, model.columnCount() - 1);
}

void TCaptura::actualizarAceptar() {
  // The data source handlers are installed before buildLayout creates the button, hence the null
  // test.
  if (BtnAceptar) BtnAceptar->setEnabled(CdsTmp_.active() && !CdsTmp_.isEmpty());
}

bool TCaptura::eventFilter(QObject* watched, QEvent* event) {
  // An event filter runs before the line edit handles the key, so this is the text before the
  // change. The event is then passed on, so typing works as usual.
  if (watched == edtBusqueda && event->type() == QEvent::KeyPress) FStTextoAnterior = edtBusqueda->text();
  return QDialog::eventFilter(watched, event);
}

void TCaptura::busquedaCambio() {
  // setText below emits textChanged at once and would re-enter this method; the flag makes that
  // inner call return.
  if (FBoRestaurando) return;
  const QString text = edtBusqueda->text();
  if (text.isEmpty() || !CdsTmp_.active()) return;
  const QString column = CmbCampos->selectedCodigo();
  db::Field* field = CdsTmp_.findField(column);
  if (!field) return;
  // In an integer column, typing "a" after "12" gives "12a", which does not convert, so the box
  // goes back to "12" and the cursor does not move.
  if (!convertible(text, field->dataType())) {
    FBoRestaurando = true;
    const util::ScopeExit done([this] { FBoRestaurando = false; });
    edtBusqueda->setText(FStTextoAnterior);
    edtValor->clear();
    return;
  }
  CdsTmp_.locate(column, db::Variant(text), db::LocateOptions{true, true});
}

void TCaptura::buscarPorValor() {
  // No key press in edtBusqueda precedes this change, so the text to fall back on is recorded by
  // hand. Setting the new text then triggers busquedaCambio, which does the search and the type
  // check.
  FStTextoAnterior = edtBusqueda->text();
  edtBusqueda->setText(edtValor->text());
}

db::Field* TCaptura::columna(const QString& name) const {
  for (int i = 0; i < CdsTmp_.fieldCount(); ++i) {
    db::Field& field = CdsTmp_.field(i);
    // Only the field's side is normalised here: callers must pass the name already trimmed and in
    // upper case. The first match wins.
    if (field.fieldName().trimmed().toUpper() == name) return &field;
  }
  return nullptr;
}

// Returns true even after a definition error has been reported, so the dialog closes with the
// values gathered so far. Only an exception gives false and keeps it open.
bool TCaptura::elegir() {
  // A second attempt after a refused value starts from an empty list instead of appending to the
  // first one.
  FValores.clear();
  const auto info = [](const QString& text) { ui::dialogs().information(text); };
  const bool editing =
      FDataSet && (FDataSet->state() == db::DataSetState::Edit || FDataSet->state() == db::DataSetState::Insert);
  try {
    for (int i = 0; i < FVariables.size(); ++i) {
      const QString name = FVariables.at(i).toUpper().trimmed();
      const QString line = QString::number(i + 1);
      if (name.isEmpty()) {
        info(QStringLiteral("[Error en VARIABLES][Linea (") + line + QStringLiteral(") vacia ]"));
        return true;
      }
      db::Field* column = columna(name);
      // Without a target dataset an unknown column is no error: it adds an empty value, so
      // positions in FValores still match those in FVariables.
      if (FDataSet && !column) {
        info(QStringLiteral("[Error en VARIABLES][no existe variable <") + name + QStringLiteral("> en Query ]"));
        return true;
      }
      const QString value = column ? column->asString() : QString();
      FValores.append(value);
      if (!FDataSet) continue;
      // value(i) gives an empty string beyond the end of the list, so too few destinations end in
      // the message below rather than an invalid access.
      const QString target = FDestino.value(i).toUpper().trimmed();
      if (target.isEmpty()) {
        info(QStringLiteral("[Error en DESTINO][Linea (") + line + QStringLiteral(") vacia ]"));
        return true;
      }
      // Outside edit and insert the row's values are still collected for the button, but no field
      // is written.
      if (!editing) continue;
      if (FBoton) {
        // The look-up value is set before the destination field, so it is already in place when
        // that field's handlers run.
        const QString lookUp = FBoton->lookUpField();
        if (lookUp.trimmed().isEmpty()) {
          FBoton->setLookUpValue(QString());
        } else if (db::Field* key = columna(lookUp.toUpper().trimmed())) {
          FBoton->setLookUpValue(key->asString());
        } else {
          info(QStringLiteral("Error de parametrización de componente [") + FBoton->objectName() +
               QStringLiteral("] campo LookUpField [") + lookUp +
               QStringLiteral("] no encontrado en query de consulta "));
          return true;
        }
      }
      db::Field& destination = FDataSet->fieldByName(target);
      // The raised tag tells the field's own handlers that the value comes from the lookup list.
      const int tag = destination.tag();
      // A tag of 5 reads 1005 while the value is being set and 5 again afterwards, also when
      // setText raises.
      destination.setTag(tag + 1000);
      const util::ScopeExit restoreTag([&destination, tag] { destination.setTag(tag); });
      destination.setText(value);
    }
  } catch (const std::exception& e) {
    // The record refused the value: the user sees why and may choose another row.
    ui::application().handleException(e);
    return false;
  }
  return true;
}

void TCaptura::aceptar() {
  if (!CdsTmp_.active() || CdsTmp_.isEmpty()) return;
  // A refused value leaves the dialog open on the same list.
  if (elegir()) done(kModalOk);
}

void TCaptura::dobleClick() {
  if (!CdsTmp_.active() || CdsTmp_.isEmpty()) return;
  if (!elegir()) return;
  // Set before done(), so AbrirCaptura counts the row as chosen whatever modal result it gets
  // back.
  FBoDobleClick = true;
  done(kModalOk);
}

// Esc and the window's close box answer Cancel, as the "Cancelar" button does.
void TCaptura::reject() {
  // The base class would finish with its own Rejected code; this keeps the result within the codes
  // of ui::Button.
  done(kModalCancel);
}

}  // namespace zentio::framework
