/*
 * Lets the user choose the fields of a merge, write its data file, open its template and store the
 * definition. The constructor only builds and connects the widgets; prepare fills them from the
 * query and the store, so it has to run before the dialog is of use. The two lists carry each
 * field's label as text and its name as code, and generating and storing work from the codes of
 * the chosen list. A successful generation enables the template and store buttons, and storing
 * disables them again. The handlers report problems by throwing, and guard passes the errors on.
 */
#include "merge/ui/tfrmcrearword.h"

#include "dialogs/dialogs.h"
#include "merge/docx_template.h"
#include "merge/merge_fields.h"
#include "merge/ui/word_processor.h"
#include "ui/controls/tzslistcodigo.h"
#include "ui/services/application.h"
#include "util/exceptions.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentio::merge {

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& text, const QString& hint = {}) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setToolTip(hint);
  // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in one of the edits
  // could press one of them.
  b->setAutoDefault(false);
  return b;
}

ui::TZsListCodigo* fieldList(QWidget* parent, const char* name) {
  auto* list = new ui::TZsListCodigo(parent);
  list->setObjectName(QString::fromLatin1(name));
  // Several rows can be selected at once, and selectSome or dropSome then moves them together.
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setMinimumSize(200, 240);
  return list;
}

// The label is more than display: its text is where the chosen folder is kept, and dataPath and
// templatePath read it back.
QLabel* folderLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setMinimumWidth(320);
  return label;
}

QLineEdit* edit(QWidget* parent, const char* name) {
  auto* line = new QLineEdit(parent);
  line->setObjectName(QString::fromLatin1(name));
  return line;
}

// A handler of a button of the dialog: its error reaches the application's handler, the dialog stays open.
template <typename F>
auto guard(F f) {
  // The handler is captured by value because the connection keeps the returned lambda long after
  // guard has ended.
  return [f] { ui::guarded(f); };
}

}  // namespace

// Removing a row shifts the next one into its place, so the row number advances only past entries
// that stay. With A, B and C listed and A and B selected, both are taken at row 0, then C is kept
// and the loop ends at row 1.
void moveCodedEntries(ui::TZsListCodigo& from, ui::TZsListCodigo& to, bool all) {
  for (int row = 0; row < from.count();) {
    if (all || from.item(row)->isSelected()) {
      // Text and code are copied before the removal, after which this row number means another
      // entry or none.
      const QString text = from.item(row)->text();
      const QString code = from.codigo(row);
      from.removeCodigo(row);
      to.addCodigo(text, code);
    } else {
      ++row;
    }
  }
}

// A template that already exists is opened as it stands, so the user's edits to it survive; only a
// missing one is created.
void createAndOpenTemplate(const QString& path) {
  if (!QFileInfo::exists(path)) {
    try {
      writeEmptyDocx(path);
    } catch (const EAbort&) {
      // EAbort goes on unchanged, without the creation message around it.
      throw;
    } catch (const Exception& e) {
      throw Exception(QStringLiteral("Error Creando el Archivo de Plantilla de Word ") + path + QStringLiteral("\r\r") +
                      e.message());
    }
  }
  // Outside the try block, so a failure to open the word processor is not reported as a failure to
  // create the file.
  openWordProcessor(path);
}

// The store is kept by address and must outlive the dialog. The widgets belong to the dialog
// through their Qt parents and are not deleted by hand.
TFrmCrearWord::TFrmCrearWord(const WordMergeContext& context, WordMergeStore& store)
    : QDialog(context.parent), context_(context), store_(&store) {
  setObjectName(QStringLiteral("FrmCrearWord"));
  setWindowTitle(QStringLiteral("ZentiO - ") + ui::application().title());
  auto* layout = new QVBoxLayout(this);

  auto* lists = new QGridLayout;
  auto* available = new QLabel(QStringLiteral("Campos Disponibles"), this);
  auto* chosen = new QLabel(QStringLiteral("Campos Seleccionados"), this);
  ZLCDisp = fieldList(this, "ZLCDisp");
  ZLCSele = fieldList(this, "ZLCSele");
  available->setBuddy(ZLCDisp);
  chosen->setBuddy(ZLCSele);
  auto* moves = new QVBoxLayout;
  BtnSelAlgunos = button(this, "BtnSelAlgunos", QStringLiteral("Seleccionar Algunos"));
  BtnSelTodos = button(this, "BtnSelTodos", QStringLiteral("Seleccionar Todos"));
  BtnDisAlgunos = button(this, "BtnDisAlgunos", QStringLiteral("Disponer Algunos"));
  BtnDisTodos = button(this, "BtnDisTodos", QStringLiteral("Disponer Todos"));
  moves->addStretch(1);
  for (QPushButton* b : {BtnSelAlgunos, BtnSelTodos, BtnDisAlgunos, BtnDisTodos}) moves->addWidget(b);
  moves->addStretch(1);
  lists->addWidget(available, 0, 0);
  lists->addWidget(chosen, 0, 2);
  lists->addWidget(ZLCDisp, 1, 0);
  lists->addLayout(moves, 1, 1);
  lists->addWidget(ZLCSele, 1, 2);
  layout->addLayout(lists);

  auto* files = new QGridLayout;
  auto* name = new QLabel(QStringLiteral("Nombre :"), this);
  EdtNomRepo = edit(this, "EdtNomRepo");
  name->setBuddy(EdtNomRepo);
  files->addWidget(name, 0, 0);
  files->addWidget(EdtNomRepo, 0, 1, 1, 2);
  auto* dataLabel = new QLabel(QStringLiteral("Archivo de Datos:"), this);
  LblDirDatos = folderLabel(this, "LblDirDatos");
  BtnDirDatos = button(this, "BtnDirDatos", QStringLiteral("..."), QStringLiteral("Carpeta del Archivo de Datos"));
  BtnDirDatos->setFixedWidth(32);
  EdtArcDatos = edit(this, "EdtArcDatos");
  dataLabel->setBuddy(EdtArcDatos);
  files->addWidget(dataLabel, 1, 0);
  files->addWidget(LblDirDatos, 1, 1);
  files->addWidget(BtnDirDatos, 1, 2);
  files->addWidget(EdtArcDatos, 2, 1, 1, 2);
  auto* plan = new QLabel(QStringLiteral("Archivo Plantilla:"), this);
  LblDirPlan = folderLabel(this, "LblDirPlan");
  BtnDirPlan = button(this, "BtnDirPlan", QStringLiteral("..."), QStringLiteral("Carpeta de la Plantilla"));
  BtnDirPlan->setFixedWidth(32);
  EdtArcPlan = edit(this, "EdtArcPlan");
  plan->setBuddy(EdtArcPlan);
  files->addWidget(plan, 3, 0);
  files->addWidget(LblDirPlan, 3, 1);
  files->addWidget(BtnDirPlan, 3, 2);
  files->addWidget(EdtArcPlan, 4, 1, 1, 2);
  layout->addLayout(files);

  auto* buttons = new QHBoxLayout;
  BtnGenerar = button(this, "BtnGenerar", QStringLiteral("&Generar"));
  BtnPlantilla = button(this, "BtnPlantilla", QStringLiteral("&Plantilla"));
  BtnGuardar = button(this, "BtnGuardar", QStringLiteral("&Guardar"), QStringLiteral("Guardar en el Menú"));
  BtnSalir = button(this, "BtnSalir", QStringLiteral("&Salir"));
  // Both stay off until GenerarClick has run through without an exception.
  BtnPlantilla->setEnabled(false);
  BtnGuardar->setEnabled(false);
  buttons->addStretch(1);
  for (QPushButton* b : {BtnGenerar, BtnPlantilla, BtnGuardar, BtnSalir}) buttons->addWidget(b);
  layout->addLayout(buttons);

  connect(BtnSelAlgunos, &QPushButton::clicked, this, [this] { selectSome(); });
  connect(BtnSelTodos, &QPushButton::clicked, this, [this] { selectAll(); });
  connect(BtnDisAlgunos, &QPushButton::clicked, this, [this] { dropSome(); });
  connect(BtnDisTodos, &QPushButton::clicked, this, [this] { dropAll(); });
  // A plain double click has already selected its row, so selectSome finds it among the selected
  // ones.
  connect(ZLCDisp, &QListWidget::itemDoubleClicked, this, [this] { selectSome(); });
  connect(ZLCSele, &QListWidget::itemDoubleClicked, this, [this] { dropSome(); });
  connect(BtnDirDatos, &QPushButton::clicked, this, guard([this] { chooseFolder(*LblDirDatos); }));
  connect(BtnDirPlan, &QPushButton::clicked, this, guard([this] { chooseFolder(*LblDirPlan); }));
  connect(BtnGenerar, &QPushButton::clicked, this, guard([this] { GenerarClick(); }));
  connect(BtnPlantilla, &QPushButton::clicked, this, guard([this] { PlantillaClick(); }));
  connect(BtnGuardar, &QPushButton::clicked, this, guard([this] { GuardarClick(); }));
  // Storing does not close the dialog, and this button always ends it as rejected, so the dialog
  // result does not tell whether a definition was stored; stored_ does.
  connect(BtnSalir, &QPushButton::clicked, this, &QDialog::reject);
}

// Both lists are cleared first, so a repeated call does not double the fields. Without a query
// they stay empty, and GenerarClick then refuses to run.
void TFrmCrearWord::prepare() {
  store_->open();
  ZLCDisp->clearCodigos();
  ZLCSele->clearCodigos();
  if (context_.query) {
    for (const db::Field* field : offeredMergeFields(*context_.query, context_.auditor)) {
      // The user sees the label, but the name travels as the code, so two fields with the same
      // label remain distinct.
      ZLCDisp->addCodigo(field->displayLabel(), field->fieldName());
    }
  }
  // Empty when the folder could not be made; both labels then start blank until chooseFolder sets
  // them.
  const QString folder = mergeFolder();
  LblDirDatos->setText(folder);
  LblDirPlan->setText(folder);
  // One number serves all three defaults: 4 proposes "Combinación Word 4" and files starting with
  // "CW_Data04_" and "CW_Plan04_".
  const int number = store_->proposedNumber();
  EdtNomRepo->setText(defaultMergeName(number));
  EdtArcDatos->setText(defaultDataFileName(number, context_.formName));
  EdtArcPlan->setText(defaultTemplateFileName(number, context_.formName));
}

// The folder text ends in a delimiter when it is not empty, so the file name can simply be
// appended.
QString TFrmCrearWord::dataPath() const {
  return (LblDirDatos->text() + EdtArcDatos->text()).trimmed();
}

QString TFrmCrearWord::templatePath() const {
  return (LblDirPlan->text() + EdtArcPlan->text()).trimmed();
}

void TFrmCrearWord::selectSome() {
  moveCodedEntries(*ZLCDisp, *ZLCSele, false);
}
void TFrmCrearWord::selectAll() {
  moveCodedEntries(*ZLCDisp, *ZLCSele, true);
}
void TFrmCrearWord::dropSome() {
  moveCodedEntries(*ZLCSele, *ZLCDisp, false);
}
void TFrmCrearWord::dropAll() {
  moveCodedEntries(*ZLCSele, *ZLCDisp, true);
}

void TFrmCrearWord::chooseFolder(QLabel& label) {
  const std::optional<QString> folder =
      ui::dialogs().selectDirectory(QStringLiteral("Seleccione la Carpeta"), label.text());
  // A cancelled or empty choice keeps the previous folder. The delimiter added here is what the
  // path methods count on.
  if (folder && !folder->isEmpty()) label.setText(withTrailingDelimiter(*folder));
}

// The checks run from cheap to dependent: the query is tested for null and for being active before
// it is asked whether it has records. Each failed check throws, so the buttons keep their state.
void TFrmCrearWord::GenerarClick() {
  if (ZLCSele->count() == 0) throw Exception(QString::fromUtf8(kNoFields));
  if (!context_.query || !context_.query->active()) throw Exception(QString::fromUtf8(kNoQuery));
  if (context_.query->isEmpty()) throw Exception(QString::fromUtf8(kNoRecords));
  const QString path = dataPath();
  if (path.isEmpty()) throw Exception(QString::fromUtf8(kNoDataFile));
  const QStringList names = ZLCSele->codigos();
  std::vector<const db::Field*> fields;
  fields.reserve(static_cast<std::size_t>(names.size()));
  // The codes are resolved to fields in the order of the chosen list, which becomes the column
  // order of the data file.
  for (const QString& field : names) fields.push_back(&context_.query->fieldByName(field));
  // Without a progress factory an empty MergeProgress is passed, whose unset slots are skipped.
  writeMergeDataFile(*context_.query, fields, path, context_.progress ? context_.progress() : MergeProgress{});
  // Reached also when the user kept an existing data file by answering No; only an exception skips
  // these two lines.
  BtnPlantilla->setEnabled(true);
  BtnGuardar->setEnabled(true);
}

void TFrmCrearWord::PlantillaClick() {
  // A blank file name ends the click quietly; otherwise templatePath would give just the folder.
  if (EdtArcPlan->text().trimmed().isEmpty()) return;
  createAndOpenTemplate(templatePath());
}

void TFrmCrearWord::GuardarClick() {
  if (!ui::dialogs().confirm(QString::fromUtf8(kStoreQuestion))) return;
  try {
    store();
  } catch (const EAbort&) {
    throw;
  } catch (const Exception& e) {
    // The prefix covers everything store raises, the messages about missing files as well as
    // errors from the append.
    throw Exception(QString::fromUtf8(kStoreErrorPrefix) + e.message());
  }
}

// Both files must exist before anything is appended. If a check or the append throws, the chosen
// fields, the buttons and stored_ stay as they were, so the user can correct the cause and try
// again.
void TFrmCrearWord::store() {
  if (!QFileInfo::exists(dataPath())) throw Exception(QString::fromUtf8(kDataFileMissing));
  if (!QFileInfo::exists(templatePath())) throw Exception(QString::fromUtf8(kTemplateMissing));
  WordMergeDefinition definition;
  definition.name = EdtNomRepo->text();
  definition.templatePath = templatePath();
  definition.dataPath = dataPath();
  // These are the field names, not the labels shown, in the order of the chosen list.
  definition.fields = ZLCSele->codigos();
  store_->append(definition, context_.user);
  stored_ = true;
  // The chosen fields go back to the available ones, so that a next definition can choose them again.
  dropAll();
  // The chosen list is now empty, so the next definition has to go through GenerarClick again
  // before it can be stored.
  BtnPlantilla->setEnabled(false);
  BtnGuardar->setEnabled(false);
}

}  // namespace zentio::merge
