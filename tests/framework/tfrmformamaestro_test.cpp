// The master form driven through its named controls: the rights its hooks enforce on the main dataset, the
// delete question, the grid keys, the view toggle, the status bar, modal dialogs, the column jump list, closing,
// sizing, and a remote function against the real server.

#include "framework/tfrmformamaestro.h"
#include "local_master_form.h"
#include "support/login.h"

#include "data/data_server_fixture.h"
#include "framework/master_form_rights.h"
#include "qbe/tzsdbqbe.h"
#include "ui/grid/dataset_table_model.h"
#include "ui/grid/tzentiodbgrid.h"
#include "ui/grid/tznavegador.h"
#include "ui/services/application.h"
#include "ui/services/scripted_dialogs.h"
#include "util/ini_file.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zentio::framework {
namespace {

// The arguments run edit, insert, delete, so rightsOf("N", "S", "S") forbids only editing.
// Consulting and printing are granted in every case, and the auditor flag keeps its default.
MasterFormRights rightsOf(const char* edit, const char* insert, const char* del) {
  MasterFormRights r;
  r.edit = QString::fromLatin1(edit);
  r.insert = QString::fromLatin1(insert);
  r.deleteRecords = QString::fromLatin1(del);
  r.consult = QStringLiteral("S");
  r.print = QStringLiteral("S");
  return r;
}

// Drives a started form over a dataset held in memory, with no server. The form puts its hooks on
// main_, so tests act on main_ directly and watch the own... counters to see whether the derived
// form's handlers were reached.
class MasterFormTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    // Settings files are looked for under this temporary folder, so a test that saves colours does
    // not touch a real installation.
    suiteRoot_ = std::make_unique<local_form::ScopedSuiteRoot>(root_.path());
    // Every right is granted before the form starts; tests that need less take it away later, and
    // the hooks read the rights at the time of each action.
    masterFormRights() = rightsOf("S", "S", "S");
    // No server stands behind this dataset, so posting must not try to apply the changes.
    main_.setAutoApply(false);
    main_.fieldDefs() = {{QStringLiteral("COD_EMPL"), db::FieldType::Integer},
                         {QStringLiteral("NOM_EMPL"), db::FieldType::String, 40},
                         {QStringLiteral("ACT_HORA"), db::FieldType::DateTime}};
    main_.createDataSet();
    // Leaves three records, Persona 1 to Persona 3, with ACT_HORA empty. Several tests count from
    // this three.
    for (int i = 1; i <= 3; ++i) {
      main_.append();
      main_.fieldByName(QStringLiteral("COD_EMPL")).setValue(db::Variant(std::int32_t{i}));
      main_.fieldByName(QStringLiteral("NOM_EMPL")).setValue(db::Variant(QStringLiteral("Persona %1").arg(i)));
      main_.post();
    }
    // The ampersand is there for the column jump list, where a single one would mark a hot key
    // instead of being shown.
    main_.fieldByName(QStringLiteral("NOM_EMPL")).setDisplayLabel(QStringLiteral("Nombre & Apellido"));
    main_.fieldByName(QStringLiteral("COD_EMPL")).setDisplayLabel(QStringLiteral("Código"));
    main_.fieldByName(QStringLiteral("ACT_HORA")).setDisplayLabel(QStringLiteral("Fecha"));
    main_.first();
    // The derived form's own handlers, set in its design.
    main_.BeforeInsert = [this](db::DataSet&) { ++ownBeforeInsert_; };
    main_.BeforeEdit = [this](db::DataSet&) { ++ownBeforeEdit_; };
    main_.BeforeDelete = [this](db::DataSet&) { ++ownBeforeDelete_; };
    main_.AfterOpen = [this](db::DataSet&) { ++ownAfterOpen_; };
    // Start-up comes after the handlers are set, so the form finds them and can call them from its
    // own hooks. Handlers assigned later would replace those hooks.
    form_ = local_form::startMasterForm(main_);
  }
  void TearDown() override {
    // The form is destroyed while main_ and the suite folder are still there.
    form_.reset();
    masterFormRights() = MasterFormRights();
    // These handlers belong to the process-wide application object, and a test may have given them
    // a lambda over its own local variables. Clearing them keeps a later test from calling into a
    // finished one.
    ui::application().OnException = nullptr;
    ui::application().OnHint = nullptr;
    suiteRoot_.reset();
  }

  // The form is shown and made active first, because a hidden window cannot take the focus. If no
  // widget holds it even so, the key goes straight to the grid.
  void pressKeyInGrid(int key) {
    form_->show();
    QApplication::setActiveWindow(form_.get());
    form_->DBGFrm->setFocus();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : form_->DBGFrm, &press);
  }

  QTemporaryDir root_;
  std::unique_ptr<local_form::ScopedSuiteRoot> suiteRoot_;
  data::SClientDataSet main_{QStringLiteral("QryPrueba")};
  std::unique_ptr<TfrmFormaMaestro> form_;
  int ownBeforeInsert_ = 0, ownBeforeEdit_ = 0, ownBeforeDelete_ = 0, ownAfterOpen_ = 0;
  ui::ScopedScriptedDialogs dialogs_;
};

TEST_F(MasterFormTest, ToolButtonsAndMenuItemsCarryTheirNamesAndTexts) {
  // The controls are found by object name, so this table also fixes the names other code may look
  // them up by.
  const std::vector<std::pair<const char*, QString>> hints = {
      {"SpdBttnCorreo", QStringLiteral("Correo Electrónico")},
      {"SpeedButton2", QStringLiteral("Copiar Registro")},
      {"SpeedButton4", QStringLiteral("Pegar Registro")},
      {"spbReporte", QStringLiteral("Imprimir Reporte")},
      {"spbPreview", QStringLiteral("Presentación Preliminar")},
      {"SpeedButton1", QStringLiteral("Forma / Tabla")},
      {"SpdBttnGraph", QStringLiteral("Cubo / Gráficas")},
      {"SpdBttnReportes", QStringLiteral("Reportes Dinámicos")},
      {"SpBAyuda", QStringLiteral("Combinación con Word")},
      {"SpExportaExcel", QStringLiteral("Exportar Excel")},
      {"spAccessExport", QStringLiteral("Exportar MS Access")},
  };
  for (const auto& [name, hint] : hints) {
    SCOPED_TRACE(name);
    auto* button = form_->findChild<QToolButton*>(QString::fromLatin1(name));
    // Stops before the null pointer is used; the trace names the control that is missing.
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), hint);
    EXPECT_EQ(button->size(), QSize(28, 28));
  }
  const std::vector<std::pair<const char*, QString>> items = {
      {"Imprimir3", QStringLiteral("Presentacion Preliminar")},
      {"PrepararPgina1", QStringLiteral("Preparar Página ...")},
      {"Imprimir1", QStringLiteral("Imprimir ...")},
      {"GenerarReportes1", QStringLiteral("Generar Reportes")},
      {"Cortar1", QStringLiteral("Cortar Registro")},
      {"Copiar1", QStringLiteral("Copiar Registro")},
      {"Pegar1", QStringLiteral("Pegar Registro")},
      {"QBE1", QStringLiteral("QBE")},
      {"Tabla1", QStringLiteral("Tabla")},
      {"LogRegistro1", QStringLiteral("Log Registro")},
      {"LogGeneral2", QStringLiteral("Log General")},
      {"Texto1", QStringLiteral("Texto")},
      {"MnuIExportXML", QStringLiteral("XML")},
      {"zzz1", QStringLiteral("Calculadora")},
      {"MnuIGnDigif", QStringLiteral("Digi&Flags")},
      {"MnuParametrosDependInfo", QStringLiteral("Librerías Vinculadas")},
  };
  for (const auto& [name, caption] : items) {
    SCOPED_TRACE(name);
    auto* action = form_->findChild<QAction*>(QString::fromLatin1(name));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), caption);
  }
  // The item exists with its caption, as the table above checked, but it is hidden from the user.
  EXPECT_FALSE(form_->Cortar1->isVisible());
  // "&Parámetros" stands just before the "?" menu.
  const QList<QAction*> bar = form_->MMnFrm->actions();
  const auto help = bar.indexOf(form_->N1->menuAction());
  // Must be above zero, not just found: the next line reads the entry before it.
  ASSERT_GT(help, 0);
  EXPECT_EQ(bar.at(help - 1)->text(), QStringLiteral("&Parámetros"));
  QStringList titles;
  for (QAction* a : bar) titles << a->text();
  EXPECT_EQ(titles, (QStringList{QStringLiteral("&Archivo"), QStringLiteral("&Edición"), QStringLiteral("E&xportar"),
                                 QStringLiteral("Herramientas"), QStringLiteral("&Parámetros"), QStringLiteral("?"),
                                 QStringLiteral("InfoBde")}));
}

// Every item of the bar's menus shows the letter that chooses it: the first of its caption no other item of the
// menu has taken, a letter the caption names kept; a submenu gets its own when it opens.
TEST_F(MasterFormTest, EveryMenuItemShowsItsHotKey) {
  struct Case {
    QMenu* menu;
    QStringList captions;
  };
  // In the first menu Presentacion takes P, so Preparar falls to its second letter and becomes
  // P&reparar. In the same way Ayuda leaves the c for Acerca, and Log Registro the o for Log
  // General. Digi&Flags keeps the F it came with.
  const Case cases[] = {
      {form_->Archivo1,
       {QStringLiteral("&Presentacion Preliminar"), QStringLiteral("P&reparar Página ..."),
        QStringLiteral("&Imprimir ..."), QStringLiteral("&Generar Reportes")}},
      // The calculator is the tools menu's here.
      {form_->N1, {QStringLiteral("&Ayuda"), QStringLiteral("A&cerca de ZentiO")}},
      {form_->MnuParametros, {QStringLiteral("Digi&Flags"), QStringLiteral("&Librerías Vinculadas")}},
      {form_->BorradoenGrupo1, {QStringLiteral("&Log Registro"), QStringLiteral("L&og General")}},
  };
  // Emitting the signal by hand assigns the letters without opening a real popup.
  emit form_->Edicion1->aboutToShow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu->objectName().toStdString());
    emit c.menu->aboutToShow();
    QStringList captions;
    for (const QAction* action : c.menu->actions()) {
      // Separators and hidden items are left out, so the lists hold just what a user would see.
      if (!action->isSeparator() && action->isVisible()) captions << action->text();
    }
    EXPECT_EQ(captions, c.captions);
  }
  // Given once: showing the menu again changes nothing.
  emit form_->Archivo1->aboutToShow();
  // A second pass that did not notice the first would add another ampersand or move the letter.
  EXPECT_EQ(form_->Imprimir1->text(), QStringLiteral("&Imprimir ..."));
}

TEST_F(MasterFormTest, TheHooksRefuseWhatTheRightsDenyAndOtherwiseCallTheFormsOwnHandlers) {
  struct Row {
    const char* name;
    MasterFormRights rights;
    bool insertWorks, editWorks;
  };
  // The two mixed rows show that each right is checked by itself: losing insert leaves editing
  // alone, and the other way round.
  const std::vector<Row> rows = {
      {"all rights", rightsOf("S", "S", "S"), true, true},
      {"no insert", rightsOf("S", "N", "S"), false, true},
      {"no edit", rightsOf("N", "S", "S"), true, false},
      {"neither", rightsOf("N", "N", "N"), false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    masterFormRights() = row.rights;
    // Counts are per row; without the reset the calls of an earlier row would add up.
    ownBeforeInsert_ = ownBeforeEdit_ = 0;
    main_.first();
    try {
      // A refusal arrives as EAbort, the silent exception. It is swallowed here because the state
      // and the counter tell whether the insert went through.
      main_.insert();
    } catch (const EAbort&) {
    }
    EXPECT_EQ(main_.state() == db::DataSetState::Insert, row.insertWorks);
    // On a refusal the derived form's handler is not called at all, so its side effects cannot
    // happen for an insert that never takes place.
    EXPECT_EQ(ownBeforeInsert_, row.insertWorks ? 1 : 0);
    // Goes back to browsing, so the edit below starts from an existing record and not from the
    // pending insert.
    main_.cancel();
    try {
      main_.edit();
    } catch (const EAbort&) {
    }
    EXPECT_EQ(main_.state() == db::DataSetState::Edit, row.editWorks);
    EXPECT_EQ(ownBeforeEdit_, row.editWorks ? 1 : 0);
    main_.cancel();
  }
}

TEST_F(MasterFormTest, DeletingAsksFirstAndOnlyYesDeletes) {
  struct Row {
    const char* name;
    const char* deleteRight;
    // No value means that no question is expected, which is the case without the delete right: the
    // user is not asked about something that would be refused.
    std::optional<ui::Button> answer;
    int recordsLeft;
    int ownHandlerCalls;
  };
  // The rows share one dataset and nothing restores it, so the row that really deletes comes last
  // and takes the count from 3 to 2.
  const std::vector<Row> rows = {
      {"no right: silent", "N", std::nullopt, 3, 0},
      {"answer no", "S", ui::Button::No, 3, 0},
      {"answer yes", "S", ui::Button::Yes, 2, 1},
  };
  ui::application().setTitle(QStringLiteral("Solicitud de Carné"));
  // This dataset names no main table, so the change log has nothing to write for it; its own tests cover it.
  form_->ZDtstLgFrm->SetDataSet(nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    dialogs_->clear();
    masterFormRights().deleteRecords = QString::fromLatin1(row.deleteRight);
    ownBeforeDelete_ = 0;
    // An answer is queued only where a question must come.
    if (row.answer) dialogs_->answerButton(*row.answer);
    try {
      main_.deleteRecord();
    } catch (const EAbort&) {
    }
    EXPECT_EQ(main_.recordCount(), row.recordsLeft);
    // The derived form's handler runs after a Yes and not before the question, so a No leaves it
    // uncalled.
    EXPECT_EQ(ownBeforeDelete_, row.ownHandlerCalls);
    if (row.answer) {
      ASSERT_EQ(dialogs_->requests().size(), 1u);
      EXPECT_EQ(dialogs_->requests()[0].text, QStringLiteral("Eliminar Registro ?"));
      EXPECT_EQ(dialogs_->requests()[0].icon, ui::MessageIcon::Question);
      EXPECT_EQ(dialogs_->requests()[0].caption, QStringLiteral("Solicitud de Carné"));
    } else {
      EXPECT_TRUE(dialogs_->requests().empty());
    }
    if (row.recordsLeft == 2) break;
  }
  // The navigator's own question is off; with both on, its delete button would ask twice.
  EXPECT_FALSE(form_->ZNvgdrFrm->confirmDelete());
}

TEST_F(MasterFormTest, AnEmptyResultDisablesEditingAndCountsZero) {
  main_.close();
  main_.fieldDefs() = {{QStringLiteral("COD_EMPL"), db::FieldType::Integer}};
  // Zeroed so that only the opening below is counted.
  ownAfterOpen_ = 0;
  // Creating the dataset opens it without records, which fires AfterOpen. The form's hook must
  // update the panel and the buttons and still pass the event on to the derived form once.
  main_.createDataSet();
  EXPECT_EQ(ownAfterOpen_, 1);
  EXPECT_EQ(form_->Panel4->text(), QStringLiteral("0"));
  EXPECT_FALSE(form_->ZNvgdrFrm->button(ui::NavigateBtn::nbEdit)->isEnabled());
  // With automatic editing off, typing in a bound control cannot start an edit when there is no
  // record.
  EXPECT_FALSE(form_->dtsFrm.autoEdit());
}

TEST_F(MasterFormTest, DownOnTheLastRowAppendsOnlyWithTheInsertRight) {
  struct Row {
    const char* insert;
    int records;
  };
  for (const Row& row : {Row{"N", 3}, Row{"S", 4}}) {
    SCOPED_TRACE(row.insert);
    // Drops an insert left pending by the row before, so each row starts from the three stored
    // records.
    main_.cancel();
    masterFormRights().insert = QString::fromLatin1(row.insert);
    // Down means a new record only on the last row; anywhere else it would just move.
    main_.last();
    pressKeyInGrid(Qt::Key_Down);
    // A record being inserted is not yet in recordCount, so it is added by hand: 3 stored plus 1
    // pending gives the 4 expected with the right.
    const int records = main_.recordCount() + (main_.state() == db::DataSetState::Insert ? 1 : 0);
    EXPECT_EQ(records, row.records);
  }
}

TEST_F(MasterFormTest, TheViewToggleShowsTheRecordViewOrTheGrid) {
  form_->show();
  // The form starts with the grid, so the first click must bring up the record view.
  EXPECT_FALSE(form_->ScBFrm->isVisible());
  form_->SpeedButton1->click();
  EXPECT_TRUE(form_->ScBFrm->isVisible());
  form_->SpeedButton1->click();
  EXPECT_FALSE(form_->ScBFrm->isVisible());
  EXPECT_TRUE(form_->DBGFrm->isVisible());
  // The menu item is the same toggle as the button: from the grid it leads to the record view.
  form_->Tabla1->trigger();
  EXPECT_TRUE(form_->ScBFrm->isVisible());
}

TEST_F(MasterFormTest, TheColumnJumpListSelectsTheColumnOfItsTitle) {
  QStringList captions;
  for (QAction* a : form_->columnJumpItems()) captions << a->text();
  // The list is in order of title, not of column: the fields are defined as code, name, date, yet
  // Fecha comes before Nombre. The ampersand is doubled so that the menu shows one.
  EXPECT_EQ(captions,
            (QStringList{QStringLiteral("Código"), QStringLiteral("Fecha"), QStringLiteral("Nombre && Apellido")}));
  struct Row {
    QString caption;
    int column;
  };
  // The title is matched without outer spaces and hot key marks, so "  &Fecha " finds column 2,
  // while a doubled ampersand counts as the single one in the field's label.
  const std::vector<Row> rows = {
      {QStringLiteral("Nombre && Apellido"), 1},
      {QStringLiteral("  &Fecha "), 2},
      {QStringLiteral("Códig&o"), 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.caption.toStdString());
    // Starts from a column other than the wanted one, 2 when the target is 0 and otherwise 0, so a
    // call that does nothing fails.
    form_->DBGFrm->setCurrentIndex(form_->DBGFrm->model()->index(0, row.column == 0 ? 2 : 0));
    form_->SetupColumnaGrilla(row.caption);
    EXPECT_EQ(form_->DBGFrm->currentIndex().column(), row.column);
  }
  // The third item is Nombre, which sits in column 1: position in the list and column number
  // differ, so the item has to go by its title.
  form_->columnJumpItems().at(2)->trigger();
  EXPECT_EQ(form_->DBGFrm->currentIndex().column(), 1);
}

TEST_F(MasterFormTest, CambiarTamanoLeavesRoomForTheShellsFrame) {
  form_->CambiarTamano(800, 1000);
  // The first argument is the height and loses 18, so 800 gives 782; the width loses 2, so 1000
  // gives 998.
  EXPECT_EQ(form_->maximumHeight(), 782);
  EXPECT_EQ(form_->maximumWidth(), 998);
  form_->CambiarAltura(600);
  // 600 less 18. Setting the height alone must leave the earlier width limit as it was.
  EXPECT_EQ(form_->maximumHeight(), 582);
  EXPECT_EQ(form_->maximumWidth(), 998);
}

TEST_F(MasterFormTest, ClosingSavesChangedGridColoursOnlyWhenTheUserSaysYes) {
  const QString textos = root_.filePath(QStringLiteral("Version/textos.ini"));
  // No comes first, so the missing file is a real check; after the Yes it would already exist.
  for (const ui::Button answer : {ui::Button::No, ui::Button::Yes}) {
    dialogs_->clear();
    form_->DBGFrm->setColorFilaA(255);
    // The flag is what makes closing ask, and it is set again in each round because the first
    // close has already dealt with it.
    form_->DBGFrm->setColorsChanged(true);
    // FormClose asks before it returns, so the answer is queued ahead of the call.
    dialogs_->answerButton(answer);
    form_->FormClose();
    ASSERT_EQ(dialogs_->requests().size(), 1u);
    EXPECT_EQ(dialogs_->requests()[0].text,
              QStringLiteral("Desea Guardar La Nueva Configuración de Colores de La Grilla"));
    EXPECT_EQ(QFile::exists(textos), answer == ui::Button::Yes);
  }
  dialogs_->clear();
  // After the Yes nothing has changed since the last save, so this third close must stay silent.
  form_->FormClose();
  EXPECT_TRUE(dialogs_->requests().empty()) << "unchanged colours ask nothing";
}

TEST_F(MasterFormTest, ModalDialogsDisableTheFormAndItsGridsUntilTheyClose) {
  {
    // The form is disabled for as long as this object lives; the inner block ends it before the
    // checks that follow.
    ui::ModalScope modal;
    EXPECT_FALSE(form_->isEnabled());
    EXPECT_FALSE(form_->DBGFrm->isEnabled());
  }
  EXPECT_TRUE(form_->isEnabled());
  EXPECT_TRUE(form_->DBGFrm->isEnabled());

  // A dialog the form owns stays usable while its owner is disabled.
  QDialog owned(form_.get());
  bool enabledWhileShown = false;
  dialogs_->answerModal([&](QDialog& d) {
    // Both facts are read in one moment while the dialog is open, since after it closes the form
    // is enabled again.
    enabledWhileShown = d.isEnabled() && !form_->isEnabled();
    d.accept();
  });
  // Returns only after the handler has accepted the dialog, so the flag is settled by the next
  // line.
  ui::dialogs().showModal(owned);
  EXPECT_TRUE(enabledWhileShown);
  EXPECT_TRUE(form_->isEnabled());
}

TEST_F(MasterFormTest, TheHintPanelShowsTheHintOrTheProductLabel) {
  ui::application().showHint(QStringLiteral("Registro siguiente"));
  EXPECT_EQ(form_->PD->text(), QStringLiteral("Registro siguiente"));
  // An empty hint is how the end of a hint arrives, and the panel then goes back to the product
  // label instead of staying blank.
  ui::application().showHint(QString());
  EXPECT_EQ(form_->PD->text(), QString::fromLatin1(TfrmFormaMaestro::kProductLabel));
  // Entering a control by this route takes the text from its tool tip.
  form_->ObjectMouseEnter(form_->spbPreview);
  EXPECT_EQ(form_->PD->text(), QStringLiteral("Presentación Preliminar"));
  form_->ObjectMouseLeave();
  EXPECT_EQ(form_->PD->text(), QString::fromLatin1(TfrmFormaMaestro::kProductLabel));
}

TEST_F(MasterFormTest, StatusPanelsTakeTheDefaultCompanyColours) {
  for (const bool isDefault : {true, false}) {
    // Called directly, so the colours are tested without a company change: the button face for the
    // default company, the info background for another.
    form_->setDefaultCompanyColors(isDefault);
    const ui::ColorCode expected = isDefault ? ui::colors::clBtnFace : ui::colors::clInfoBk;
    for (QWidget* panel : {static_cast<QWidget*>(form_->Panel4), static_cast<QWidget*>(form_->PD),
                           static_cast<QWidget*>(form_->pnlUsuario), static_cast<QWidget*>(form_->pnlPrograma),
                           static_cast<QWidget*>(form_->pnlEmpresa)}) {
      EXPECT_EQ(ui::controlColor(*panel), expected) << panel->objectName().toStdString();
    }
  }
  EXPECT_EQ(form_->pnlPrograma->text(), QStringLiteral("ZNmVorel"));
}

TEST_F(MasterFormTest, PrintControlsRunTheFormsHandlerOnlyWithoutPendingChanges) {
  // The handlers a derived form sets before start-up; this form started already, so start another one.
  int previews = 0;
  // This second form is bound to the same main_ as the fixture's form, so a pending change there
  // counts for it too.
  TfrmFormaMaestro other;
  other.DBQbe1->setDataset(&main_);
  other.OnSpbPreviewClick = [&] { ++previews; };
  other.FormCreate();
  other.spbPreview->click();
  EXPECT_EQ(previews, 1);
  // The message may be thrown to the caller or go to the application's handler. Both ways fill one
  // list, so the size check also proves that it is reported once and not twice.
  std::vector<QString> errors;
  ui::application().OnException = [&](const std::exception& e) { errors.push_back(ui::exceptionMessage(e)); };
  masterFormRights().edit = QStringLiteral("S");
  // Being in edit state is already a pending change; no field has to be altered.
  main_.edit();
  try {
    other.EventoClickReportes(other.spbPreview);
  } catch (const std::exception& e) {
    errors.push_back(ui::exceptionMessage(e));
  }
  // Still 1 from the first click, so the handler was not run before the refusal.
  EXPECT_EQ(previews, 1);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], QStringLiteral("Hay cambios pendientes que deben ser aplicados y/o cancelados antes de "
                                      "continuar. Valide por favor."));
  // Leaves the edit before the second form is destroyed, so nothing is pending on the shared
  // dataset.
  main_.cancel();
}

TEST_F(MasterFormTest, AUserWithoutCompaniesIsToldSoAndGetsNoChangeLog) {
  TfrmFormaMaestro other;
  other.setSessionUser(QStringLiteral("PEDRO"));
  // Replaces the session step with one that returns false, the result for a user with no company,
  // so no login or server is needed.
  other.SessionSteps.apply = [](TfrmFormaMaestro&) { return false; };
  // The message appears inside FormCreate, so its answer has to be ready before it.
  dialogs_->answerButton(ui::Button::Ok);
  other.FormCreate();
  ASSERT_EQ(dialogs_->requests().size(), 1u);
  EXPECT_EQ(dialogs_->requests()[0].text,
            QStringLiteral("El Usuario \"PEDRO\" no tiene permisos para la(s) empresa(s) del sistema."));
  EXPECT_EQ(dialogs_->requests()[0].icon, ui::MessageIcon::Error);
  EXPECT_EQ(other.ZDtstLgFrm->DataSet(), nullptr);
}

// Takes the running server, its target address and its password from the data tests' fixture, once
// for each engine.
class MasterFormServerTest : public data::testing::DataServerTest {};

TEST_P(MasterFormServerTest, ExecRemoteFunctionClearsItsOutputsAndAnswersTheServer) {
  makeUser(QStringLiteral("ANA"), QStringLiteral("C"), QStringLiteral("all"));
  // This form is never started or shown; only its connection and ExecRemoteFunction are used, so
  // the test has to log in by itself.
  TfrmFormaMaestro form;
  form.DCOMCnction.setComputerName(target());
  form.DCOMCnction.setServerGUID(QString::fromLatin1(server::kServerClassId));
  form.DCOMCnction.setServerName(QString::fromLatin1(server::kServerProgId));
  std::vector<db::Variant> login = support::programLoginArgs({.user = QStringLiteral("ANA"), .password = password_});
  // The call writes its results back into login. The check below reads the refusal flag at
  // position 4 of element 1 and prints the text of element 2 when it fails.
  form.DCOMCnction.call(QStringLiteral("ProgramLogin"), login);
  ASSERT_TRUE(login[1].isArray() && !login[1].at(4).toBool()) << login[2].toString().toStdString();

  struct Row {
    const char* name;
    QString function;
    int status;
    QString error;
    int outputs;
  };
  // The unknown name is answered with status 1 and a message rather than an exception, so callers
  // have to look at the status.
  const std::vector<Row> rows = {
      {"known function", QStringLiteral("LeerArchivoIni"), 0, QString(), 1},
      {"unknown function", QStringLiteral("NoExiste"), 1, QStringLiteral("La función remota 'NoExiste' no existe"), 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Both outputs start with old content. The known function proves that the error is emptied,
    // and the unknown one that the outputs are, going from one element to none.
    QString error = QStringLiteral("de antes");
    db::Variant outputs = db::Variant::arrayOf({QStringLiteral("de antes")});
    const int status = form.ExecRemoteFunction(row.function, db::Variant::arrayOf({std::int16_t{1}}), error, outputs);
    EXPECT_EQ(status, row.status) << error.toStdString();
    EXPECT_EQ(error, row.error);
    // Even without results the outputs stay an array, so a caller can ask for the count without
    // testing the type first.
    ASSERT_TRUE(outputs.isArray());
    EXPECT_EQ(outputs.count(), row.outputs);
  }
}

// The shared engineName gives each run its suffix.
INSTANTIATE_TEST_SUITE_P(Engines, MasterFormServerTest,
                         ::testing::Values(server::testing::TestEngine::Sqlite, server::testing::TestEngine::Postgres),
                         [](const auto& row) { return server::testing::engineName(row.param); });

}  // namespace
}  // namespace zentio::framework
