// The tools menu "Herramientas", built at start-up once the rights are applied: mail, the dynamic reports, graphs
// and Word merge submenus with their stored items, the column sum and the calculator; the spreadsheet and
// database-file items of "Exportar"; and the calls into the add-in libraries.

#include "framework/tfrmformamaestro.h"

#include "framework/addin_entry_points.h"
#include "framework/company_preset_filter.h"
#include "framework/master_form_glyphs.h"
#include "framework/master_form_rights.h"
#include "framework/tfrminfop50.h"
#include "framework/tools_menu_glyphs.h"
#include "merge/ui/word_merge.h"
#include "qbe/tzsdbqbe.h"
#include "ui/controls/tdbedit.h"
#include "ui/grid/tzentiodbgrid.h"
#include "ui/services/application.h"
#include "ui/services/external_programs.h"
#include "ui/services/suite_library.h"
#include "util/exceptions.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolButton>

#include <memory>

namespace zentio::framework {

namespace {

// Raised by SumatoriaColumnaClick when the focused field is not SmallInt, Integer or Float.
const QString kWrongType = QStringLiteral("Funcionalidad No Aplica Para Este Tipo de Dato!!!");

// The menu owns the action it makes, so the returned pointer is valid only until the menu is
// cleared or destroyed.
QAction* toolItem(QMenu* menu, const QString& caption, const char* name) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

// Two objects get names here, the menu itself and the action that opens it: "MnuWord" gives a menu
// "MnuWord" and an action "MnuWordItem". Enabling or disabling the submenu goes through that
// second object.
QMenu* toolSubmenu(QMenu* parent, const QString& caption, const char* name, MasterFormGlyph glyph) {
  auto* menu = new QMenu(caption, parent);
  menu->setObjectName(QString::fromLatin1(name));
  menu->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Item"));
  menu->setIcon(masterFormIcon(glyph));
  parent->addMenu(menu);
  return menu;
}

// The text arguments of the add-in libraries.
struct Utf16 {
  // Keeps its own QString so that the pointer from data() stays valid while the holder lives.
  // Callers must keep it in a named local until the library call returns. The size is in UTF-16
  // units, so a character outside the basic plane counts as two.
  explicit Utf16(const QString& text) : value(text) {}
  const char16_t* data() const { return reinterpret_cast<const char16_t*>(value.utf16()); }
  int size() const { return static_cast<int>(value.size()); }
  QString value;
};

}  // namespace

// Runs in a fixed order: items and submenus first, then the handlers of the graphs and Word
// submenus, then a first fill without stored items, then the enabled states and the connections.
// The toolbar buttons, Correo1 and Exportar1 must exist by then, since their state is read or they
// are added to.
void TfrmFormaMaestro::buildToolsMenu() {
  // Correo2 is the first item made below, so it also marks the menu as built. A second call would
  // otherwise add every item again and replace the pointers to the first set.
  if (Correo2) return;
  Correo2 = toolItem(Correo1, QStringLiteral("&Correo"), "Correo2");
  Correo2->setIcon(masterFormIcon(MasterFormGlyph::Correo));
  Correo1->addSeparator();
  // Each submenu carries its own query: refreshToolSubmenu binds programName_ to the parameter and
  // reads the number and name fields for the captions. The reports query compares in capitals on
  // both sides, while the graphs and Word queries leave case to the database's own comparison.
  Reportes.menu = toolSubmenu(Correo1, QStringLiteral("&Reportes"), "MnuReportes", MasterFormGlyph::ReportesDinamicos);
  Reportes.statement = QStringLiteral(" SELECT * FROM GN_DREPO  WHERE UPPER(FOR_DREP) = UPPER(:P_FOR_DREP) ");
  Reportes.parameter = QStringLiteral("P_FOR_DREP");
  Reportes.numberField = QStringLiteral("RMT_DREP");
  Reportes.nameField = QStringLiteral("NOM_DREP");
  Graficas.menu = toolSubmenu(Correo1, QStringLiteral("&Graficas"), "MnuGraficas", MasterFormGlyph::CuboGraficas);
  Graficas.statement = QStringLiteral(" SELECT * FROM GN_DGRAF  WHERE FOR_DGRA = :P_FOR_DGRA ");
  Graficas.parameter = QStringLiteral("P_FOR_DGRA");
  Graficas.numberField = QStringLiteral("RMT_DGRA");
  Graficas.nameField = QStringLiteral("NOM_DGRA");
  Word.menu =
      toolSubmenu(Correo1, QStringLiteral("Combinación con &Word"), "MnuWord", MasterFormGlyph::CombinacionWord);
  Word.statement = QStringLiteral(" SELECT * FROM GN_CWORD  WHERE FOR_CWOR = :P_FOR_CWOR ");
  Word.parameter = QStringLiteral("P_FOR_CWOR");
  Word.numberField = QStringLiteral("RMT_CWOR");
  Word.nameField = QStringLiteral("NOM_CWOR");
  Correo1->addSeparator();
  SumatoriaColumna1 = toolItem(Correo1, QStringLiteral("&Sumatoria Columna"), "SumatoriaColumna1");
  SumatoriaColumna1->setIcon(columnSumIcon());
  Calculadora1 = toolItem(Correo1, QStringLiteral("Calculadora"), "Calculadora1");
  Calculadora1->setIcon(calculatorIcon());

  // The graphs submenu works the graphs library and is refreshed after each of its actions.
  Graficas.OnInsert = [this] { SpdBttnGraphClick(); };
  // Edit and delete take the same arguments, so one helper serves both and only the export's name
  // differs.
  Graficas.OnEdit = [this] { callGraphLibrary("FEditarGraficaDinamica"); };
  Graficas.OnDelete = [this] { callGraphLibrary("FEliminarGraficaDinamica"); };
  // Opens the stored graph whose number was read back from the clicked caption. The export takes a
  // 16-bit number, so stored numbers must stay within 32767. Opening stores nothing, hence no
  // rebuild of the submenu here.
  Graficas.OnItem = [this](int number) {
    checkPendingChanges();
    ui::BusyCursor busy;
    auto* open = reinterpret_cast<FAbrirGraficaDinamicaFn*>(
        addinExport(graphLibrary_, kGraphLibrary, kGraphLibraryMissing, "FAbrirGraficaDinamica"));
    if (!open) return;
    const Utf16 program(programName_);
    open(winId(), &DCOMCnction, static_cast<std::int16_t>(number), mainDataSet(), program.data(), program.size());
  };
  // The Word submenu's stored items are made again after a store, a confirmed delete and the edit dialog.
  Word.OnInsert = [this] { SpBAyudaClick(); };
  Word.OnDelete = [this] {
    checkPendingChanges();
    // A false result leaves the submenu as it is and saves the query.
    if (merge::deleteWordMerges(wordMergeContext())) refreshToolSubmenu(Word, true);
  };
  Word.OnEdit = [this] {
    checkPendingChanges();
    merge::editWordMerges(wordMergeContext());
    refreshToolSubmenu(Word, true);
  };
  Word.OnItem = [this](int number) {
    checkPendingChanges();
    merge::runWordMerge(wordMergeContext(), number);
  };
  // Only the three fixed entries are made at this point, so no query runs. refreshToolSubmenus
  // adds the stored items later.
  for (ToolSubmenu* submenu : {&Reportes, &Graficas, &Word}) refreshToolSubmenu(*submenu, false);

  // The enabled states are copied once from the matching toolbar buttons. A button that is enabled
  // or disabled afterwards does not carry its menu item along.
  Reportes.menu->menuAction()->setEnabled(SpdBttnReportes->isEnabled());
  Graficas.menu->menuAction()->setEnabled(SpdBttnGraph->isEnabled());
  Word.menu->menuAction()->setEnabled(SpBAyuda->isEnabled());

  ExportaraExcel1 = toolItem(Exportar1, QStringLiteral("&Exportar a Excel"), "ExportaraExcel1");
  ExportaraExcel1->setIcon(masterFormIcon(MasterFormGlyph::ExportarExcel));
  ExportaraExcel1->setEnabled(SpExportaExcel->isEnabled());
  ExportaraMSAccess1 = toolItem(Exportar1, QStringLiteral("Exportar a MS Acces&s"), "ExportaraMSAccess1");
  ExportaraMSAccess1->setIcon(masterFormIcon(MasterFormGlyph::ExportarAccess));
  ExportaraMSAccess1->setEnabled(spAccessExport->isEnabled());

  // The "?" menu's own calculator and the separator before it give way to the tools menu's.
  const QList<QAction*> help = N1->actions();
  // The index is -1 when the item is not in the menu and 0 when it comes first; in both cases
  // there is no action before it to hide. With the calculator at index 4 and a separator at 3,
  // both disappear. The hidden item's handler stays in use, as Calculadora1 calls zzz1Click.
  const qsizetype calculator = help.indexOf(zzz1);
  zzz1->setVisible(false);
  if (calculator > 0 && help[calculator - 1]->isSeparator()) help[calculator - 1]->setVisible(false);

  connect(Correo2, &QAction::triggered, this, [this] { runHandler([this] { Correo2Click(); }); });
  connect(SumatoriaColumna1, &QAction::triggered, this, [this] { runHandler([this] { SumatoriaColumnaClick(); }); });
  connect(Calculadora1, &QAction::triggered, this, [this] { runHandler([this] { zzz1Click(); }); });
  connect(ExportaraExcel1, &QAction::triggered, this, [this] { runHandler([this] { SpBExcelClick(); }); });
  connect(ExportaraMSAccess1, &QAction::triggered, this, [this] { runHandler([this] { spAccessExportClick(); }); });
}

// Leads the toolbar buttons to the same methods as the menu: SpdBttnGraphClick and SpBAyudaClick
// are also the "Insertar" handlers of the graphs and Word submenus. It has no guard of its own, so
// it must run once per form; a second call would make each click act twice.
void TfrmFormaMaestro::wireTools() {
  connect(SpdBttnCorreo, &QToolButton::clicked, this, [this] { runHandler([this] { Correo2Click(); }); });
  connect(SpdBttnGraph, &QToolButton::clicked, this, [this] { runHandler([this] { SpdBttnGraphClick(); }); });
  connect(SpBAyuda, &QToolButton::clicked, this, [this] { runHandler([this] { SpBAyudaClick(); }); });
  connect(GenerarReportes1, &QAction::triggered, this, [this] { runHandler([this] { GenerarReportes1Click(); }); });
}

// Rebuilds a submenu from nothing: the fixed entries come first, then, when asked, a separator and
// one entry per stored row. Clearing deletes the earlier actions, so no pointer to them may be
// kept across a call. CdsTemporal is shared with SumatoriaColumnaClick, which is why each use
// closes it before and after.
void TfrmFormaMaestro::refreshToolSubmenu(ToolSubmenu& submenu, bool withStoredItems) {
  if (!submenu.menu) return;
  submenu.menu->clear();
  // Pairs each caption with a pointer to the handler's member rather than the handler itself. The
  // handler is looked up at the click, so one assigned after the submenu was filled still takes
  // effect.
  const std::pair<const char*, std::function<void()> ToolSubmenu::*> fixed[] = {
      {"&Insertar", &ToolSubmenu::OnInsert}, {"&Eliminar", &ToolSubmenu::OnDelete}, {"E&ditar", &ToolSubmenu::OnEdit}};
  // The actions keep this address, so the ToolSubmenu passed in must outlive them. The form's own
  // Reportes, Graficas and Word do; a temporary would not.
  ToolSubmenu* target = &submenu;
  for (const auto& entry : fixed) {
    const auto slot = entry.second;
    QAction* action = submenu.menu->addAction(QString::fromUtf8(entry.first));
    connect(action, &QAction::triggered, this, [this, target, slot] {
      runHandler([target, slot] {
        // Calling an empty std::function throws, so an entry without a handler simply does
        // nothing.
        if (target->*slot) (target->*slot)();
      });
    });
  }
  // Leaves before CdsTemporal is touched, which lets the submenu be built without a server.
  if (!withStoredItems) return;
  CdsTemporal.close();
  CdsTemporal.setCommandText(submenu.statement);
  CdsTemporal.paramByName(submenu.parameter).setAsString(programName_);
  CdsTemporal.open();
  // Returns before the separator is added, so the fixed entries are not followed by a lone line.
  if (CdsTemporal.isEmpty()) {
    CdsTemporal.close();
    return;
  }
  submenu.menu->addSeparator();
  for (CdsTemporal.first(); !CdsTemporal.eof(); CdsTemporal.next()) {
    // Number 3 with the name "Ventas" gives "&3 Ventas". The caption is also the item's only
    // record of its number: toolItemNumber gets this text at the click, so a change of format here
    // must be matched there.
    const QString caption = QStringLiteral("&") + CdsTemporal.fieldByName(submenu.numberField).asString().trimmed() +
                            QLatin1Char(' ') + CdsTemporal.fieldByName(submenu.nameField).asString().trimmed();
    QAction* action = submenu.menu->addAction(caption);
    connect(action, &QAction::triggered, this, [this, target, action] {
      runHandler([target, action] {
        if (target->OnItem) target->OnItem(toolItemNumber(action->text()));
      });
    });
  }
  CdsTemporal.close();
}

void TfrmFormaMaestro::refreshToolSubmenus() {
  // Without a server there are no stored items; a submenu that cannot be read does not keep the others, nor the
  // query that asked for them, from coming.
  const bool stored = DCOMCnction.connected();
  for (ToolSubmenu* submenu : {&Reportes, &Graficas, &Word}) {
    ui::guarded([this, submenu, stored] { refreshToolSubmenu(*submenu, stored); });
  }
}

// Fills the form's addinHost_ and puts its address in an application-wide property, as an integer
// that the reader has to cast back. The block is a member because the address must stay good after
// this method returns. The property holds one address, so the last form to publish is the one the
// libraries find.
void TfrmFormaMaestro::publishAddinHost() {
  addinHost_.dialogs = &ui::dialogs;
  addinHost_.server = &DCOMCnction;
  addinHost_.provider = &DCOMCnction;
  addinHost_.dataSet = mainDataSet();
  addinHost_.user = sessionUser_;
  addinHost_.program = programName_;
  addinHost_.title = ui::application().title();
  addinHost_.userType = session_.userTypeLetter;
  addinHost_.company = static_cast<std::int16_t>(ui::application().tag());
  qApp->setProperty(kAddinHostProperty, QVariant::fromValue(reinterpret_cast<quintptr>(&addinHost_)));
}

// Makes the library object on first use, loads it, publishes the host block and looks up the
// export. A failed load throws the given text, whereas a missing export gives null, which callers
// must test. The result is untyped: each caller casts it to the signature it expects, and nothing
// checks that they agree.
QFunctionPointer TfrmFormaMaestro::addinExport(std::unique_ptr<ui::SuiteLibrary>& library, const char* name,
                                               const char* missing, const char* exportName) {
  if (!library) library = std::make_unique<ui::SuiteLibrary>(QString::fromLatin1(name));
  try {
    library->load();
  } catch (const ui::ESuiteLibraryError&) {
    // Dropping the object makes the next click start with a new one instead of the one that
    // failed.
    library.reset();
    throw Exception(QString::fromUtf8(missing));
  }
  // Published on every call, not just the first, because the main dataset, title and company can
  // differ by then. It comes before the lookup so that the block is current when the caller runs
  // the export.
  publishAddinHost();
  try {
    return library->symbol(exportName);
  } catch (const ui::ESuiteLibraryError&) {
    return nullptr;  // an export that is missing makes the action do nothing
  }
}

void TfrmFormaMaestro::Correo2Click() {
  ui::BusyCursor busy;
  auto* compose = reinterpret_cast<FGenerarCorreoFn*>(
      addinExport(mailLibrary_, kMailLibrary, kMailLibraryMissing, "FGenerarCorreo"));
  if (!compose) return;
  // A form without a main dataset still opens the mail; the statement is then sent as an empty
  // text.
  const data::SClientDataSet* main = mainDataSet();
  const Utf16 program(programName_), statement(main ? main->commandText() : QString()),
      password(session_.sessionPassword), user(sessionUser_);
  compose(winId(), &DCOMCnction, program.data(), program.size(), statement.data(), statement.size(), password.data(),
          password.size(), user.data(), user.size());
}

// The inner block ends the busy cursor before the submenu is rebuilt. When the export is missing
// the method returns from inside it, so the submenu is left alone.
void TfrmFormaMaestro::SpdBttnGraphClick() {
  checkPendingChanges();
  {
    ui::BusyCursor busy;
    auto* generate = reinterpret_cast<FGenerarGraficaFn*>(
        addinExport(graphLibrary_, kGraphLibrary, kGraphLibraryMissing, "FGenerarGrafica"));
    if (!generate) return;
    const Utf16 user(sessionUser_), program(programName_);
    generate(winId(), &DCOMCnction, mainDataSet(), user.data(), user.size(), program.data(), program.size());
  }
  refreshToolSubmenu(Graficas, true);
}

// Casts whatever name it is given to FEditarGraficaDinamicaFn, so it may be used only for exports
// with exactly that signature.
void TfrmFormaMaestro::callGraphLibrary(const char* exportName) {
  checkPendingChanges();
  {
    ui::BusyCursor busy;
    auto* call = reinterpret_cast<FEditarGraficaDinamicaFn*>(
        addinExport(graphLibrary_, kGraphLibrary, kGraphLibraryMissing, exportName));
    if (!call) return;
    const Utf16 program(programName_);
    call(winId(), &DCOMCnction, program.data(), program.size());
  }
  refreshToolSubmenu(Graficas, true);
}

// Made anew for each operation, so it carries the dataset, user and company of the moment. It
// holds plain pointers into this form and must not be kept beyond the form's life.
merge::WordMergeContext TfrmFormaMaestro::wordMergeContext() {
  merge::WordMergeContext context;
  context.connection = &DCOMCnction;
  context.company = ui::application().tag();
  context.user = sessionUser_;
  context.program = programName_;
  context.auditor = masterFormRights().auditor;
  context.formName = objectName();
  context.query = mainDataSet();
  context.parent = this;
  // The progress window is created when this function is called, not when the context is made. The
  // three callbacks share it, and it lives until the last of them is released.
  context.progress = [this] {
    auto window = std::make_shared<TFrmInfoP50>(this);
    merge::MergeProgress progress;
    progress.start = [window](int records, const QString& item, const QString& message) {
      window->Inicializar(records, true);
      window->NombreItemActual(item);
      window->MensajeDelProceso(message);
    };
    // The flag is read after the record has been counted, and its value goes back to the merge
    // after each record.
    progress.recordDone = [window] {
      window->ItemActualTerminado();
      return window->FContinuarProceso;
    };
    progress.finish = [window] {
      window->Finalizar();
      window->close();
    };
    return progress;
  };
  return context;
}

void TfrmFormaMaestro::SpBAyudaClick() {
  checkPendingChanges();
  if (merge::insertWordMerge(wordMergeContext())) refreshToolSubmenu(Word, true);
}

// The export takes no arguments; the host block published by addinExport is the context this call
// provides.
void TfrmFormaMaestro::GenerarReportes1Click() {
  auto* show = reinterpret_cast<MostrarPantallaFn*>(
      addinExport(reportLibrary_, kReportLibrary, kReportLibraryMissing, "MostrarPantalla"));
  if (show) show();
}

// Lets the database do the sum, through a statement derived from the main dataset's own, instead
// of adding up the loaded rows. With no open dataset, no rows or no suitable focus it ends without
// a message.
void TfrmFormaMaestro::SumatoriaColumnaClick() {
  checkPendingChanges();
  data::SClientDataSet* main = mainDataSet();
  if (!main || !main->active() || main->isEmpty()) return;
  db::Field* field = nullptr;
  QWidget* focused = focusWidget();
  // Focus may sit on a widget inside an edit or a grid, such as a cell editor, so the search
  // climbs through the parents. The nearest edit or grid decides, even when it has no field.
  for (QWidget* w = focused; w && !field; w = w->parentWidget()) {
    if (auto* edit = dynamic_cast<ui::TDBEdit*>(w)) {
      field = edit->field();
      break;
    }
    if (auto* grid = dynamic_cast<ui::TZentioDBgrid*>(w)) {
      field = grid->columnField(grid->currentIndex().column());
      break;
    }
  }
  // Calculated and lookup fields are not columns of the main table, so a statement could not sum
  // them.
  if (!field || field->isCalculatedOrLookup()) return;
  const db::FieldType type = field->dataType();
  // These three types are the whole list: LargeInt and Currency are refused too, as are texts and
  // dates.
  if (type != db::FieldType::SmallInt && type != db::FieldType::Integer && type != db::FieldType::Float) {
    throw Exception(kWrongType);
  }
  // In a statement that joins tables a bare column name can be ambiguous, so the main table's
  // alias goes along with the field name.
  const QString alias = mainTableAlias(main->commandText(), main->sMainTable());
  CdsTemporal.close();
  CdsTemporal.setCommandText(columnSumStatement(main->commandText(), alias, field->fieldName()));
  CdsTemporal.open();
  // The value is copied out before the dataset closes. An SQL sum over no values is null, and then
  // no message is shown.
  const db::Variant sum = CdsTemporal.field(0).value();
  CdsTemporal.close();
  if (sum.isEmptyOrNull()) return;
  ui::dialogs().message({columnSumText(field->displayLabel(), sum.toDouble()),
                         ui::application().title(),
                         ui::MessageIcon::Information,
                         {ui::Button::Ok}});
}

}  // namespace zentio::framework
