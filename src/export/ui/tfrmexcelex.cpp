/*
 * Lets the user choose and order dataset fields in a modal dialog with two lists, then runs a
 * writer over the choice. Both exports go through runExport, where the mode decides the caption,
 * the fields offered and the writer. An entry shows the field's label and carries its name under
 * Qt::UserRole. Entries are moved between the lists and not copied, so a field offered once stands
 * in one list at a time, and the order of the right-hand list is the order the writer receives.
 */
#include "export/ui/tfrmexcelex.h"

#include "dialogs/dialogs.h"
#include "export/export_fields.h"
#include "export/tscexcelexport.h"
#include "export/tzaccessexport.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentio::exporting {

namespace {

QListWidget* fieldList(QWidget* parent, const char* name) {
  auto* list = new QListWidget(parent);
  list->setObjectName(QString::fromLatin1(name));
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setMinimumSize(200, 260);
  return list;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, const QString& hint) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setToolTip(hint);
  // Buttons in a dialog are auto-default unless told otherwise, and a focused one would then take
  // the Enter key. Switched off, Enter stays with the button made default, BtnAceptar.
  b->setAutoDefault(false);
  return b;
}

// Moves the entries (all, or the selected ones) from the top of one list to the end of the other.
void moveEntries(QListWidget& from, QListWidget& to, bool all) {
  // The row advances only past an entry that stays, because taking one shifts the later ones up.
  // With A, B, C and the first two selected, row 0 yields A, then B, then finds C and steps to 1,
  // which ends the loop.
  for (int row = 0; row < from.count();) {
    QListWidgetItem* entry = from.item(row);
    if (all || entry->isSelected()) {
      // takeItem gives up the list's ownership of the entry and addItem hands it to the other
      // list, so the entry is neither deleted nor copied and keeps its field name.
      QListWidgetItem* taken = from.takeItem(row);
      taken->setSelected(false);
      to.addItem(taken);
    } else {
      ++row;
    }
  }
}

// Which dialog the writer follows.
enum class Mode { Spreadsheet, DatabaseFile };

void runExport(db::DataSet& dataSet, const QString& userType, const ExportContext& context, Mode mode) {
  TFrmExcelex dialog(context.parent);
  dialog.setWindowTitle(
      QString::fromLatin1(mode == Mode::Spreadsheet ? TFrmExcelex::kCaptionExcel : TFrmExcelex::kCaptionAccess));
  // The user type is the function's own argument; context.userType is not read here.
  dialog.FUsuario = userType;
  dialog.offer(offeredFields(dataSet, userType,
                             mode == Mode::Spreadsheet ? ExportTarget::Spreadsheet : ExportTarget::DatabaseFile));
  // Closing or cancelling ends the export before a writer exists. Accepting with nothing selected
  // goes on, and the writer then gets an empty list.
  if (ui::dialogs().showModal(dialog) != QDialog::Accepted) return;
  const QStringList chosen = dialog.selectedFields();
  if (mode == Mode::Spreadsheet) {
    TscExcelExport writer;
    writer.Dataset = &dataSet;
    writer.Campos = chosen;
    writer.ShowExcelAfterExport = true;
    writer.Prompts = context.prompts;
    writer.Log = context.log;
    writer.Company = context.company;
    writer.ExportDataSet();
  } else {
    TZAccessExport writer;
    writer.Dataset = &dataSet;
    writer.Campos = chosen;
    writer.Prompts = context.prompts;
    writer.Log = context.log;
    writer.Company = context.company;
    writer.ExportarDataSet();
  }
}

}  // namespace

// The child widgets have the dialog as parent, so Qt deletes them with it and the member pointers
// own nothing.
TFrmExcelex::TFrmExcelex(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmExcelex"));
  // Initial caption only; runExport sets the one of its mode.
  setWindowTitle(QString::fromLatin1(kCaptionExcel));
  auto* layout = new QVBoxLayout(this);
  LblExportar = new QLabel(QStringLiteral("Exportar"), this);
  LblExportar->setObjectName(QStringLiteral("LblExportar"));
  QFont big = LblExportar->font();
  big.setBold(true);
  big.setPointSizeF(big.pointSizeF() * 1.4);
  LblExportar->setFont(big);
  LblSeleccion = new QLabel(QStringLiteral("Selección de Datos"), this);
  LblSeleccion->setObjectName(QStringLiteral("LblSeleccion"));
  layout->addWidget(LblExportar);
  layout->addWidget(LblSeleccion);

  auto* grid = new QGridLayout;
  auto* available = new QLabel(QStringLiteral("Datos &Disponibles"), this);
  auto* selected = new QLabel(QStringLiteral("Datos &Seleccionados"), this);
  LstDisponibles = fieldList(this, "LstDisponibles");
  LstSeleccionados = fieldList(this, "LstSeleccionados");
  // The buddy makes the label's mnemonic (the letter after &) move the focus to the list.
  available->setBuddy(LstDisponibles);
  selected->setBuddy(LstSeleccionados);
  auto* moves = new QVBoxLayout;
  BtnAgregar = button(this, "BtnAgregar", QStringLiteral(">"), QStringLiteral("Agregar los datos marcados"));
  BtnAgregarTodos = button(this, "BtnAgregarTodos", QStringLiteral(">>"), QStringLiteral("Agregar todos los datos"));
  BtnQuitar = button(this, "BtnQuitar", QStringLiteral("<"), QStringLiteral("Quitar los datos marcados"));
  BtnQuitarTodos = button(this, "BtnQuitarTodos", QStringLiteral("<<"), QStringLiteral("Quitar todos los datos"));
  moves->addStretch(1);
  for (QPushButton* b : {BtnAgregar, BtnAgregarTodos, BtnQuitar, BtnQuitarTodos}) moves->addWidget(b);
  moves->addStretch(1);
  grid->addWidget(available, 0, 0);
  grid->addWidget(selected, 0, 2);
  grid->addWidget(LstDisponibles, 1, 0);
  grid->addLayout(moves, 1, 1);
  grid->addWidget(LstSeleccionados, 1, 2);
  layout->addLayout(grid);

  auto* buttons = new QHBoxLayout;
  BtnAceptar = button(this, "BtnAceptar", QStringLiteral("&Aceptar"), QString());
  BtnCerrar = button(this, "BtnCerrar", QStringLiteral("&Cerrar"), QString());
  BtnAceptar->setDefault(true);
  buttons->addStretch(1);
  buttons->addWidget(BtnAceptar);
  buttons->addWidget(BtnCerrar);
  layout->addLayout(buttons);

  connect(BtnAgregar, &QPushButton::clicked, this, [this] { addSelected(); });
  connect(BtnAgregarTodos, &QPushButton::clicked, this, [this] { addAll(); });
  connect(BtnQuitar, &QPushButton::clicked, this, [this] { removeSelected(); });
  connect(BtnQuitarTodos, &QPushButton::clicked, this, [this] { removeAll(); });
  connect(LstDisponibles, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* entry) {
    // The list allows extended selection, and addSelected moves whatever is selected. Clearing
    // first makes sure that a double-click moves just the entry under it.
    LstDisponibles->clearSelection();
    entry->setSelected(true);
    addSelected();
  });
  connect(LstSeleccionados, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* entry) {
    // Cleared for the same reason as in the other list, as removeSelected takes the whole
    // selection.
    LstSeleccionados->clearSelection();
    entry->setSelected(true);
    removeSelected();
  });
  connect(BtnAceptar, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCerrar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmExcelex::offer(const std::vector<db::Field*>& fields) {
  LstDisponibles->clear();
  LstSeleccionados->clear();
  for (const db::Field* field : fields) {
    // Constructing the item with a list as parent appends it there, so the entries keep the order
    // of the vector. Label and name are stored in the item; the field pointer is not kept.
    auto* entry = new QListWidgetItem(field->displayLabel(), LstDisponibles);
    entry->setData(Qt::UserRole, field->fieldName());
  }
}

// The order is that of adding, not that of the dataset: from A, B, C, adding C first and then A
// and B together gives C, A, B.
QStringList TFrmExcelex::selectedFields() const {
  QStringList names;
  names.reserve(LstSeleccionados->count());
  for (int i = 0; i < LstSeleccionados->count(); ++i) names << LstSeleccionados->item(i)->data(Qt::UserRole).toString();
  return names;
}

void TFrmExcelex::addSelected() {
  moveEntries(*LstDisponibles, *LstSeleccionados, false);
}
void TFrmExcelex::addAll() {
  moveEntries(*LstDisponibles, *LstSeleccionados, true);
}
// Returned entries go to the end of LstDisponibles, so its first order comes back only with the
// next offer.
void TFrmExcelex::removeSelected() {
  moveEntries(*LstSeleccionados, *LstDisponibles, false);
}
void TFrmExcelex::removeAll() {
  moveEntries(*LstSeleccionados, *LstDisponibles, true);
}

void PStGn_CamposExp(db::DataSet& FDataset, const QString& pStTipoUsuario, const ExportContext& context) {
  runExport(FDataset, pStTipoUsuario, context, Mode::Spreadsheet);
}

void AccessExport(db::DataSet& FDataset, const QString& pStTipoUsuario, const ExportContext& context) {
  runExport(FDataset, pStTipoUsuario, context, Mode::DatabaseFile);
}

}  // namespace zentio::exporting
