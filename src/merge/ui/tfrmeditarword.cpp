/*
 * Lets the user pick one stored Word merge and change its name and file locations. prepare() fills
 * the list; a change of current row runs choose(), which copies that definition into the inputs
 * and keeps its number in number_. Typing or picking a folder then reaches changed(), which
 * enables the update button, and ActualizarClick() checks the inputs and hands them to the store.
 * While number_ is 0 no definition has been shown, so editing, folder choice and update have no
 * effect on stored data.
 */
#include "merge/ui/tfrmeditarword.h"

#include "dialogs/dialogs.h"
#include "merge/merge_fields.h"
#include "ui/controls/tzslistcodigo.h"
#include "ui/services/application.h"
#include "util/exceptions.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentio::merge {

namespace {

// Returns the pointer it was given, with its own type, so that a widget can be created, named and
// assigned in one expression.
template <typename T>
T* named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

}  // namespace

TFrmEditarWord::TFrmEditarWord(WordMergeStore& store, QWidget* parent) : QDialog(parent), store_(&store) {
  setObjectName(QStringLiteral("FrmEditarWord"));
  setWindowTitle(QStringLiteral("ZentiO - ") + ui::application().title());
  auto* layout = new QVBoxLayout(this);
  ZLCReportes = named(new ui::TZsListCodigo(this), "ZLCReportes");
  ZLCReportes->setMinimumSize(360, 180);
  layout->addWidget(ZLCReportes);

  auto* fields = new QGridLayout;
  auto* name = new QLabel(QStringLiteral("Nuevo Nombre Reporte"), this);
  EdtNuevoNombre = named(new QLineEdit(this), "EdtNuevoNombre");
  name->setBuddy(EdtNuevoNombre);
  fields->addWidget(name, 0, 0);
  fields->addWidget(EdtNuevoNombre, 0, 1, 1, 2);
  auto* dataLabel = new QLabel(QStringLiteral("Archivo de Datos:"), this);
  LblDirDatos = named(new QLabel(this), "LblDirDatos");
  BtnDirDatos = named(new QPushButton(QStringLiteral("..."), this), "BtnDirDatos");
  EdtArcDatos = named(new QLineEdit(this), "EdtArcDatos");
  dataLabel->setBuddy(EdtArcDatos);
  fields->addWidget(dataLabel, 1, 0);
  fields->addWidget(LblDirDatos, 1, 1);
  fields->addWidget(BtnDirDatos, 1, 2);
  fields->addWidget(EdtArcDatos, 2, 1, 1, 2);
  auto* plan = new QLabel(QStringLiteral("Archivo Plantilla:"), this);
  LblDirPlan = named(new QLabel(this), "LblDirPlan");
  BtnDirPlan = named(new QPushButton(QStringLiteral("..."), this), "BtnDirPlan");
  EdtArcPlan = named(new QLineEdit(this), "EdtArcPlan");
  plan->setBuddy(EdtArcPlan);
  fields->addWidget(plan, 3, 0);
  fields->addWidget(LblDirPlan, 3, 1);
  fields->addWidget(BtnDirPlan, 3, 2);
  fields->addWidget(EdtArcPlan, 4, 1, 1, 2);
  layout->addLayout(fields);

  auto* buttons = new QHBoxLayout;
  BtnActualizar = named(new QPushButton(QStringLiteral("&Actualizar"), this), "BtnActualizar");
  BtnCancelar = named(new QPushButton(QStringLiteral("&Cancelar"), this), "BtnCancelar");
  BtnActualizar->setEnabled(false);
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a line edit
  // would then press one of them.
  for (QPushButton* b : {BtnDirDatos, BtnDirPlan, BtnActualizar, BtnCancelar}) b->setAutoDefault(false);
  for (QPushButton* b : {BtnDirDatos, BtnDirPlan}) {
    b->setFixedWidth(32);
    b->setToolTip(b == BtnDirDatos ? QStringLiteral("Carpeta del Archivo de Datos")
                                   : QStringLiteral("Carpeta de la Plantilla"));
  }
  buttons->addStretch(1);
  buttons->addWidget(BtnActualizar);
  buttons->addWidget(BtnCancelar);
  layout->addLayout(buttons);

  connect(ZLCReportes, &QListWidget::currentRowChanged, this, [this](int row) { choose(row); });
  // textChanged fires for setText() as well as for typing, so changed() needs showing_ to tell the
  // two apart.
  for (QLineEdit* line : {EdtNuevoNombre, EdtArcDatos, EdtArcPlan}) {
    connect(line, &QLineEdit::textChanged, this, [this] { changed(); });
  }
  connect(BtnDirDatos, &QPushButton::clicked, this, [this] { ui::guarded([this] { chooseFolder(*LblDirDatos); }); });
  connect(BtnDirPlan, &QPushButton::clicked, this, [this] { ui::guarded([this] { chooseFolder(*LblDirPlan); }); });
  connect(BtnActualizar, &QPushButton::clicked, this, [this] { ui::guarded([this] { ActualizarClick(); }); });
  connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// The number travels as the entry's text code; choose() turns it back into an integer. Clearing
// first lets a second call rebuild the list instead of doubling it.
void TFrmEditarWord::prepare() {
  ZLCReportes->clearCodigos();
  for (const WordMergeDefinition& definition : store_->definitions()) {
    ZLCReportes->addCodigo(definition.name, QString::number(definition.number));
  }
}

// When the row has no code, or its number is no longer found, the inputs and number_ keep what
// they held before.
void TFrmEditarWord::choose(int row) {
  const QString code = ZLCReportes->codigo(row);
  if (code.isEmpty()) return;
  const std::optional<WordMergeDefinition> definition = store_->find(code.toInt());
  if (!definition) return;
  // The setText() calls below emit textChanged at once; with showing_ set, changed() ignores them.
  showing_ = true;
  number_ = definition->number;
  EdtNuevoNombre->setText(definition->name);
  const FolderAndName dataFile = splitPath(definition->dataPath);
  const FolderAndName plan = splitPath(definition->templatePath);
  LblDirDatos->setText(dataFile.folder);
  EdtArcDatos->setText(dataFile.name);
  LblDirPlan->setText(plan.folder);
  EdtArcPlan->setText(plan.name);
  showing_ = false;
  // Edits of the previous entry that were not stored may have left the button enabled; the inputs
  // now match the chosen definition.
  BtnActualizar->setEnabled(false);
}

void TFrmEditarWord::changed() {
  if (!showing_ && number_ != 0) BtnActualizar->setEnabled(true);
}

// A cancelled or empty choice leaves the label as it was. The new folder is not stored until
// ActualizarClick() runs.
void TFrmEditarWord::chooseFolder(QLabel& label) {
  if (number_ == 0) return;
  const std::optional<QString> folder =
      ui::dialogs().selectDirectory(QStringLiteral("Seleccione la Carpeta"), label.text());
  if (!folder || folder->isEmpty()) return;
  // ActualizarClick() joins folder and name by plain concatenation, so the delimiter must already
  // be here: "C:/Datos" and "a.txt" would otherwise give "C:/Datosa.txt".
  label.setText(withTrailingDelimiter(*folder));
  // The label is not connected to changed() as the line edits are, so it is called by hand.
  changed();
}

// The question comes before the checks. A blank input then throws before the store is touched, and
// the button stays enabled for another try.
void TFrmEditarWord::ActualizarClick() {
  if (number_ == 0) return;
  if (!ui::dialogs().confirm(QString::fromUtf8(kUpdateQuestion))) return;
  const QString name = EdtNuevoNombre->text().trimmed();
  const QString dataName = EdtArcDatos->text().trimmed();
  const QString planName = EdtArcPlan->text().trimmed();
  if (name.isEmpty()) throw Exception(QString::fromUtf8(kBadName));
  if (dataName.isEmpty()) throw Exception(QString::fromUtf8(kBadDataFile));
  if (planName.isEmpty()) throw Exception(QString::fromUtf8(kBadTemplate));
  // The data path goes before the template path; both are strings, so the compiler would not
  // notice a swap.
  store_->update(number_, name, LblDirDatos->text() + dataName, LblDirPlan->text() + planName);
  // The entry is found by number and renamed in place, which keeps the current row and so does not
  // run choose() again.
  const int row = ZLCReportes->indexOfCodigo(QString::number(number_));
  if (row >= 0) ZLCReportes->item(row)->setText(name);
  BtnActualizar->setEnabled(false);
}

}  // namespace zentio::merge
