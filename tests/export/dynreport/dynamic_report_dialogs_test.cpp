// The dynamic reports through the master form against a real in-process server on both engines: a report
// generated from the screen's records, stored, listed in the reports submenu, run from it (its PDF read back with
// pdftotext), renamed and redesigned in the editing dialog, and deleted; the default names and numbers; the
// server's refusal of a store without the insert right; a damaged stored template.

#include "framework/tfrmformamaestro.h"

#include "auth/users.h"
#include "data/sclientdataset.h"
#include "engines/log.h"
#include "export/dynreport/dynamic_report.h"
#include "export/dynreport/ui/tfrmeditardrepo.h"
#include "export/dynreport/ui/tfrmeliminardrepo.h"
#include "export/dynreport/ui/tfrmudrepor.h"
#include "framework/master_form_rights.h"
#include "notes/tznotas.h"
#include "qbe/tzsdbqbe.h"
#include "report/pdf_renderer.h"
#include "report/template_json.h"
#include "report/ui/report_designer.h"
#include "report/ui/report_preview.h"
#include "support/demo_server.h"
#include "support/test_databases.h"
#include "ui/controls/tdbedit.h"
#include "ui/controls/tzslistcodigo.h"
#include "ui/grid/tzentiodbgrid.h"
#include "ui/services/application.h"
#include "ui/services/scripted_dialogs.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zentio::dynreport {
namespace {

using server::testing::demoPassword;
using server::testing::TestEngine;

// The same program code appears as a literal in storeRow's INSERT, so changing it here means
// changing it there too, or the rows stored by hand belong to another program.
const QString kProgram = QStringLiteral("ZNmVorel");
const QString kTitle = QStringLiteral("Solicitud Generación de Carné");

// The "-" sends the text to standard output and -layout keeps the columns side by side. A run that
// never starts, or gives nothing within 30 seconds, yields an empty string, which then fails the
// caller's text checks.
QString pdfText(const QString& path) {
  QProcess process;
  process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
  process.waitForFinished(30000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Walks every descendant widget and returns the first that is a ReportPreview, or null when the
// window holds none. The callers test for null before they touch the document.
report::ReportPreview* previewOf(QWidget& window) {
  for (QWidget* child : window.findChildren<QWidget*>())
    if (auto* preview = dynamic_cast<report::ReportPreview*>(child)) return preview;
  return nullptr;
}

// Sets the state of every item, so a code left out of the list is deselected as well. The
// comparison is case-sensitive: codes must be spelt as the list spells them, and an unknown one is
// passed over without a word.
void selectCodes(ui::TZsListCodigo& list, const QStringList& codes) {
  for (int i = 0; i < list.count(); ++i) list.item(i)->setSelected(codes.contains(list.codigo(i)));
}

// Each test calls startForm itself, after SetUp has brought the server up. Dialogs are modal, so
// an answer must be queued before the click or trigger that opens its dialog; pendingAnswers() at
// zero afterwards shows that each queued answer was used.
class DynamicReportDialogsTest : public ::testing::TestWithParam<TestEngine> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QString why;
    server_ = server::testing::startDemoServer(GetParam(), dir_, demoPassword(), &why);
    // An engine that cannot be started skips the test with its reason. The environment variable is
    // changed only after this point, which is why TearDown can leave at once when there is no
    // server.
    if (!server_) GTEST_SKIP() << why.toStdString();
    savedErrorLog_ = qgetenv("ZENTIO_ZQUERROR_LOG");
    // Sends the error log into the test's temporary directory, where shownErrors reads it, so one
    // test never sees the errors of another.
    qputenv("ZENTIO_ZQUERROR_LOG", dir_.filePath(QStringLiteral("zquerror.log")).toLocal8Bit());
  }
  // Connects the form to the server's port, starts the session, then reopens the main dataset on
  // the session's company. The datasets are wired and the session values set before show(), and
  // started() is checked before anything relies on the session.
  void startForm(const QString& user = QStringLiteral("CNOMINA")) {
    framework::SessionValues session;
    session.protocol = QStringLiteral("DCOM");
    session.computerName = QStringLiteral("127.0.0.1:%1").arg(server_->port());
    session.userCodeAsPassed = user;
    session.passwordAsPassed = demoPassword();
    session.permissionString = QStringLiteral("1CSSSSSNNNN");
    session.programName = kProgram;
    session.appServerClassId = QString::fromLatin1(server::kServerClassId);
    session.appServerProgId = QString::fromLatin1(server::kServerProgId);
    form_ = std::make_unique<framework::TfrmFormaMaestro>();
    form_->setObjectName(QStringLiteral("FrmNmVorel"));
    form_->NotasZentio->setTituloForma(kTitle);
    form_->NotasZentio->setForma(QStringLiteral("FrmNmVorel"));
    main_.setProviderName(QStringLiteral("DtsPTemporal"));
    main_.setRemoteServer(&form_->DCOMCnction);
    main_.setCommandText(QStringLiteral("SELECT * FROM NM_VOREL"));
    main_.setSMainTable(QStringLiteral("NM_VOREL"));
    form_->DBQbe1->setDataset(&main_);
    form_->dtsFrm.setDataSet(&main_);
    form_->setSessionValues(session);
    form_->show();
    ASSERT_TRUE(form_->started());
    // The first statement reads all of NM_VOREL; the company filter can only be added now, because
    // the application's tag is read after the session has started. RMT_SOLI gives the records a
    // steady order, and more than two are required because a test places itself on the second.
    main_.close();
    main_.setCommandText(QStringLiteral("SELECT * FROM NM_VOREL WHERE NM_VOREL.COD_EMPR = %1 ORDER BY RMT_SOLI")
                             .arg(ui::application().tag()));
    main_.open();
    ASSERT_GT(main_.recordCount(), 2);
    form_->refreshToolSubmenu(form_->Reportes, true);
    // Drops what the start itself recorded, so that tests counting or indexing requests see only
    // their own.
    dialogs_->clear();
  }
  // GoogleTest runs TearDown after a skipped SetUp too, hence the early return. The form goes
  // first, while the server it is connected to is still running.
  void TearDown() override {
    if (!server_) return;
    form_.reset();
    // The rights are held in one object shared by the whole process; without this reset the next
    // test would begin with the rights of this session.
    framework::masterFormRights() = framework::MasterFormRights{};
    main_.close();
    server_->shutdown();
    server::setLogEnabled(true);
    qputenv("ZENTIO_ZQUERROR_LOG", savedErrorLog_);
  }
  // Returns everything logged since the test began, as nothing empties the file in between. An
  // isEmpty() check therefore covers all earlier steps as well, and a file that was never created
  // reads as no errors.
  QString shownErrors() const {
    QFile log(dir_.filePath(QStringLiteral("zquerror.log")));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
  }
  // Reads the table straight from the server's database, not through the form. The tests address
  // columns by position: 0 number, 1 name, 2 state, 3 user, 4 path, 5 template, 6 program. Adding
  // a column anywhere but at the end shifts those indexes. The order by number makes the last row
  // the highest number.
  server::QueryResult storedReports() {
    auto connection = server_->database().acquire();
    return connection->query(
        QStringLiteral("SELECT RMT_DREP, NOM_DREP, ACT_ESTA, ACT_USUA, RUT_DREP, REP_PLAN, FOR_DREP "
                       "FROM GN_DREPO ORDER BY RMT_DREP"));
  }
  // Inserts a row behind the form's back, so the submenu shows it only after refreshToolSubmenu.
  // The name follows the number: storeRow(1) gives "Guardado 1", listed as "&1 Guardado 1". The
  // default template "x" cannot be opened and suits only tests that look at numbers and names.
  void storeRow(int number, const QByteArray& plan = QByteArray("x")) {
    auto connection = server_->database().acquire();
    connection->execute(
        QStringLiteral("INSERT INTO GN_DREPO (ACT_USUA, ACT_HORA, ACT_ESTA, FOR_DREP, RMT_DREP, NOM_DREP, "
                       "RUT_DREP, REP_PLAN) VALUES ('CNOMINA', :H, 'A', 'ZNmVorel', :N, :M, "
                       "'PLANTILLA DINAMICA FASTREPORTS', :P)"),
        {{QStringLiteral("H"), db::Variant(QDateTime::currentDateTime())},
         {QStringLiteral("N"), db::Variant(static_cast<std::int32_t>(number))},
         {QStringLiteral("M"), db::Variant(QStringLiteral("Guardado %1").arg(number))},
         {QStringLiteral("P"), db::Variant(plan)}});
  }
  // Separators are written as "-", so one list comparison checks both the captions and where the
  // stored reports begin after the three fixed entries.
  QStringList menuCaptions() const {
    QStringList captions;
    for (QAction* action : form_->Reportes.menu->actions()) captions << (action->isSeparator() ? "-" : action->text());
    return captions;
  }
  // The caption must match exactly, including the "&" of the accelerator. Returns null when no
  // entry has it.
  QAction* menuItem(const QString& caption) const {
    for (QAction* action : form_->Reportes.menu->actions())
      if (action->text() == caption) return action;
    return nullptr;
  }
  // The generation dialog takes the fields, generates, previews (the preview's document kept), names and stores.
  // A store the server refuses leaves the lists and the buttons as they were.
  void generateAndStore(const QStringList& codes, const QString& name, ui::Button answer, QString* defaultName,
                        int* pages, bool refused = false) {
    // This handler runs inside the click on SpdBttnReportes further down, while the generation
    // dialog is open. The answers for the dialogs it opens in turn are queued from within it, each
    // just before the click that needs it.
    dialogs_->answerModal([=, this](QDialog& d) {
      auto& dialog = dynamic_cast<TFrmUDRepor&>(d);
      // Taken before setText replaces it further down; this is the name the dialog proposed by
      // itself.
      if (defaultName) *defaultName = dialog.EdtNomRepo->text();
      selectCodes(*dialog.ZLCDisp, codes);
      dialog.SpBtnAgregar->click();
      EXPECT_FALSE(dialog.BtnPreview->isEnabled());
      dialog.BtnGenerar->click();
      EXPECT_TRUE(dialog.BtnPreview->isEnabled());
      dialogs_->answerModal([pages](QDialog& window) {
        report::ReportPreview* preview = previewOf(window);
        // A missing preview leaves the caller's count untouched, so a test that starts from 0 and
        // expects 1 notices it.
        if (preview && pages) *pages = preview->document().pageCount();
        window.reject();
      });
      dialog.BtnPreview->click();
      dialog.EdtNomRepo->setText(name);
      // The answer to the question that saving asks. It has to be waiting already, because click()
      // does not return until the question is closed.
      dialogs_->answerButton(answer);
      dialog.BtnGuardar->click();
      // Saving normally empties the selected list and disables the button, and a No to the
      // question is expected to do the same. Only a refusal by the server keeps the chosen fields,
      // so that the user can try again.
      EXPECT_EQ(dialog.ZLCSele->count(), refused ? codes.size() : 0);
      EXPECT_EQ(dialog.BtnGuardar->isEnabled(), refused);
      dialog.BtnSalir->click();
    });
    form_->SpdBttnReportes->click();
    EXPECT_EQ(dialogs_->pendingAnswers(), 0u);
  }

  // Members are destroyed in reverse order, so the directory outlives the server and the log file
  // kept in it, and the form goes before the dataset it points to.
  QTemporaryDir dir_;
  QByteArray savedErrorLog_;
  std::unique_ptr<server::AppServer> server_;
  ui::ScopedScriptedDialogs dialogs_;
  data::SClientDataSet main_{QStringLiteral("QryNmVorel")};
  std::unique_ptr<framework::TfrmFormaMaestro> form_;
};

// One continuous story: the report stored in the first stage is the one that is run, renamed,
// redesigned and finally deleted, so a failure early on usually brings down the later checks.
TEST_P(DynamicReportDialogsTest, AReportIsGeneratedStoredListedRunEditedAndDeleted) {
  startForm();
  EXPECT_EQ(menuCaptions(), QStringList({"&Insertar", "&Eliminar", "E&ditar"}));
  // Starts from the second record because a dialog that merely went back to the first one would
  // pass unnoticed if the cursor were already there.
  const db::Bookmark before = [this] {
    main_.setRecNo(2);
    return main_.bookmark();
  }();

  // The dialog offers the fields a non-auditor may see.
  QStringList offered;
  dialogs_->answerModal([&offered](QDialog& d) {
    auto& dialog = dynamic_cast<TFrmUDRepor&>(d);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ZentiO - ") + kTitle);
    offered = dialog.ZLCDisp->codigos();
    dialog.BtnSalir->click();
  });
  form_->SpdBttnReportes->click();
  ASSERT_FALSE(offered.isEmpty()) << shownErrors().toStdString() << main_.fieldCount() << " "
                                  << (main_.fieldCount() ? main_.field(0).visible() : -1) << form_->mainDataSet();
  // Compared without regard to case, so the check does not depend on how each engine spells its
  // column names.
  EXPECT_TRUE(offered.contains(QStringLiteral("NOM_EMPL"), Qt::CaseInsensitive));
  for (const char* hidden : {"COD_EMPR", "ACT_USUA", "ACT_HORA", "ACT_ESTA", "CAS_CONT"})
    EXPECT_FALSE(offered.contains(QString::fromLatin1(hidden), Qt::CaseInsensitive)) << hidden;
  EXPECT_EQ(main_.bookmark(), before) << "the screen's record is the one it was on";

  QString defaultName;
  int pages = 0;
  // Looks up each field without regard to case but takes the spelling the dialog offered, because
  // selectCodes matches codes exactly.
  const QStringList columns = {offered[offered.indexOf(QRegularExpression("(?i)COD_EMPL"))],
                               offered[offered.indexOf(QRegularExpression("(?i)NOM_EMPL"))],
                               offered[offered.indexOf(QRegularExpression("(?i)APE_EMPL"))]};
  generateAndStore(columns, QStringLiteral("Carnés por empleado"), ui::Button::Yes, &defaultName, &pages);
  EXPECT_EQ(defaultName, QStringLiteral("Reporte Dinámico 1"));
  EXPECT_EQ(pages, 1);
  EXPECT_TRUE(shownErrors().isEmpty()) << shownErrors().toStdString();
  const server::QueryResult stored = storedReports();
  ASSERT_EQ(stored.rows.size(), 1u);
  EXPECT_EQ(stored.rows[0][0].toInt(), 1);
  EXPECT_EQ(stored.rows[0][1].toString(), QStringLiteral("Carnés por empleado"));
  EXPECT_EQ(stored.rows[0][2].toString().trimmed(), QStringLiteral("A"));
  EXPECT_EQ(stored.rows[0][3].toString().trimmed(), QStringLiteral("CNOMINA"));
  EXPECT_EQ(stored.rows[0][4].toString(), QStringLiteral("PLANTILLA DINAMICA FASTREPORTS"));
  EXPECT_EQ(stored.rows[0][6].toString(), kProgram);
  // Column 5 holds the packed template; reading it back proves that what was stored can be opened
  // again, and that its data band is tied to QryDatos.
  const report::Report plan = templateFromStored(stored.rows[0][5].toBytes());
  EXPECT_EQ(plan.pages.front().findBand(QStringLiteral("MasterData1"))->dataSetName, QStringLiteral("QryDatos"));
  EXPECT_EQ(menuCaptions(), QStringList({"&Insertar", "&Eliminar", "E&ditar", "-", "&1 Carnés por empleado"}));

  // Run from the menu over the records the screen holds; its PDF reads back with the records' names.
  const QString pdf = dir_.filePath(QStringLiteral("reporte.pdf"));
  // The PDF is written from inside the handler, while the preview window and its document are
  // still there.
  dialogs_->answerModal([&pdf](QDialog& window) {
    EXPECT_EQ(window.windowTitle(), ui::application().title());
    report::ReportPreview* preview = previewOf(window);
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(report::writePdf(preview->document(), pdf));
    window.reject();
  });
  ASSERT_NE(menuItem(QStringLiteral("&1 Carnés por empleado")), nullptr);
  menuItem(QStringLiteral("&1 Carnés por empleado"))->trigger();
  EXPECT_EQ(dialogs_->pendingAnswers(), 0u);
  // A machine without pdftotext fails the test instead of passing with the PDF unread.
  if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Reporte Dinámico ") + kTitle)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ZentiO: ZNmVorel"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Usuario: CNOMINA"))) << text.toStdString();
    // Goes back to the first record, since the cursor may stand anywhere, and then requires the
    // surname of every record the screen holds to be in the PDF.
    main_.first();
    for (; !main_.eof(); main_.next()) {
      EXPECT_TRUE(text.contains(main_.fieldByName(QStringLiteral("APE_EMPL")).asString().trimmed()))
          << main_.fieldByName(QStringLiteral("APE_EMPL")).asString().toStdString();
    }
  } else {
    ADD_FAILURE() << "pdftotext is missing: the stored report's PDF was not read back";
  }

  // Renamed and redesigned in the editing dialog: one question, the audit fields stamped "M".
  dialogs_->answerModal([this](QDialog& d) {
    auto& edit = dynamic_cast<TFrmEditarDRepo&>(d);
    EXPECT_EQ(edit.windowTitle(), QStringLiteral("ZentiO - ") + kTitle);
    EXPECT_TRUE(edit.BtnDiseno->isVisibleTo(&edit));
    EXPECT_TRUE(edit.BtnDiseno->isEnabled());
    // The name is changed with key presses, so the control goes through its own editing as it
    // would for a user. The old name has 19 characters; 30 backspaces clear it, and the extra ones
    // do nothing in an empty field.
    edit.DBENomDrep->setFocus();
    edit.DBENomDrep->end(false);
    for (int i = 0; i < 30; ++i) QTest::keyClick(edit.DBENomDrep, Qt::Key_Backspace);
    QTest::keyClicks(edit.DBENomDrep, QStringLiteral("Listado de carnets"));
    // A line edit sends this signal on Enter or when it loses the focus. click() on another button
    // does neither, so it is emitted by hand to have the typed name taken.
    emit edit.DBENomDrep->editingFinished();
    dialogs_->answerModal([](QDialog& designer) {
      auto& design = dynamic_cast<report::ReportDesigner&>(designer);
      design.selectBand(design.report().findBand(QStringLiteral("PageFooter1")));
      report::ReportObject* added = design.addObject(report::ObjectKind::Memo);
      added->name = QStringLiteral("MemoNuevo");
      dynamic_cast<report::MemoObject*>(added)->text = QStringLiteral("Revisado");
      design.commit();
      design.findChild<QPushButton*>(QStringLiteral("BtnGuardar"))->click();
    });
    edit.BtnDiseno->click();
    // Queued once for the whole edit: the new name and the new design are accepted together with a
    // single question, which the count below confirms.
    dialogs_->answerButton(ui::Button::Yes);
    edit.BtnAceptar->click();
  });
  menuItem(QStringLiteral("E&ditar"))->trigger();
  EXPECT_EQ(dialogs_->pendingAnswers(), 0u);
  EXPECT_TRUE(shownErrors().isEmpty()) << shownErrors().toStdString();
  int questions = 0;
  // Each comparison adds 0 or 1, so the sum is the number of times the edit question was asked
  // since startForm cleared the requests.
  for (const ui::DialogRequest& r : dialogs_->requests()) questions += r.text == QString::fromUtf8(kEditQuestion);
  EXPECT_EQ(questions, 1);
  const server::QueryResult edited = storedReports();
  ASSERT_EQ(edited.rows.size(), 1u);
  EXPECT_EQ(edited.rows[0][1].toString(), QStringLiteral("Listado de carnets"))
      << edited.rows[0][1].toString().toStdString();
  EXPECT_EQ(edited.rows[0][2].toString().trimmed(), QStringLiteral("M"));
  // The memo added in the designer is found in the stored bytes, so the new design reached the
  // table along with the name.
  EXPECT_NE(templateFromStored(edited.rows[0][5].toBytes()).findObject(QStringLiteral("MemoNuevo")), nullptr);
  EXPECT_EQ(menuCaptions().last(), QStringLiteral("&1 Listado de carnets"));

  // Deleted: one question, the row gone, the submenu without stored items.
  dialogs_->clear();
  dialogs_->answerModal([this](QDialog& d) {
    auto& remove = dynamic_cast<TFrmEliminarDRepo&>(d);
    EXPECT_EQ(remove.windowTitle(), QStringLiteral("Eliminar Reportes Dinámicos"));
    remove.DBGrdReportes->selectRow(0);
    dialogs_->answerButton(ui::Button::Yes);
    remove.BtnAceptar->click();
  });
  menuItem(QStringLiteral("&Eliminar"))->trigger();
  EXPECT_EQ(dialogs_->pendingAnswers(), 0u);
  ASSERT_GE(dialogs_->requests().size(), 2u);
  // The requests were cleared before this stage, so index 1 is the second request of the deletion;
  // the question comes after one earlier entry.
  EXPECT_EQ(dialogs_->requests()[1].text, QString::fromUtf8(kDeleteQuestion));
  EXPECT_EQ(dialogs_->requests()[1].caption, kTitle);
  EXPECT_TRUE(storedReports().rows.empty());
  EXPECT_EQ(menuCaptions(), QStringList({"&Insertar", "&Eliminar", "E&ditar"}));
}

// The proposed name and the stored number follow different rules, so they may disagree: a report
// proposed as number 3 can be stored as number 6.
TEST_P(DynamicReportDialogsTest, TheDefaultNameSkipsStoredNumbersAndTheNewReportTakesTheMaximumPlusOne) {
  struct Case {
    std::vector<int> stored;
    const char* name;
    int number;
  };
  // With 1 and 3 stored, the name starts from two reports plus one, finds 3 taken and moves on to
  // 4; the number is 3 + 1 = 4. With 2 and 5 stored, 3 is free and becomes the name, while the
  // number is 5 + 1 = 6.
  const Case cases[] = {{{1, 3}, "Reporte Dinámico 4", 4}, {{2, 5}, "Reporte Dinámico 3", 6}};
  startForm();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      auto connection = server_->database().acquire();
      // Clears the rows of the case before, including the report it generated, since both rules
      // depend on what is stored.
      connection->execute(QStringLiteral("DELETE FROM GN_DREPO"));
    }
    for (int n : c.stored) storeRow(n);
    QString defaultName;
    generateAndStore({main_.fieldByName(QStringLiteral("COD_EMPL")).fieldName()}, QStringLiteral("Nuevo"),
                     ui::Button::Yes, &defaultName, nullptr);
    EXPECT_EQ(defaultName, QString::fromUtf8(c.name));
    const server::QueryResult rows = storedReports();
    ASSERT_EQ(rows.rows.size(), c.stored.size() + 1);
    // Rows come ordered by number and the new one is above the maximum, so it is the last.
    EXPECT_EQ(rows.rows.back()[0].toInt(), c.number);
    EXPECT_EQ(rows.rows.back()[1].toString(), QStringLiteral("Nuevo"));
  }
}

// The first half declines the question and the second half accepts it without the right; neither
// may leave a row behind.
TEST_P(DynamicReportDialogsTest, NoStoresNothingAndTheServerRefusesAStoreWithoutTheInsertRight) {
  startForm();
  generateAndStore({QStringLiteral("COD_EMPL")}, QStringLiteral("No"), ui::Button::No, nullptr, nullptr);
  EXPECT_TRUE(storedReports().rows.empty());
  EXPECT_EQ(menuCaptions().size(), 3);
  {
    // The rights are narrowed to consult and print once the form is already running, so the dialog
    // still lets the user press save and the refusal comes when the store is attempted.
    auto connection = server_->database().acquire();
    server::grantRights(*connection, QStringLiteral("CNOMINA"), kProgram, ui::application().tag(),
                        QStringLiteral("consult,print"));
  }
  // Starts as true, so the false expected at the end can only come from the handler having run.
  bool created = true;
  // The hook receives the dialog as a plain QDialog, hence the cast. The dialog is also the
  // context of the connection, so the connection ends with it.
  form_->OnDynamicReportDialog = [&created](QDialog& d) {
    if (auto* dialog = dynamic_cast<TFrmUDRepor*>(&d)) {
      // Read when the dialog closes.
      QObject::connect(dialog, &QDialog::finished, dialog, [dialog, &created] { created = dialog->CreoReporte(); });
    }
  };
  generateAndStore({QStringLiteral("COD_EMPL")}, QStringLiteral("Sin permiso"), ui::Button::Yes, nullptr, nullptr,
                   /*refused=*/true);
  EXPECT_FALSE(created);
  EXPECT_TRUE(storedReports().rows.empty());
  EXPECT_TRUE(shownErrors().contains(QStringLiteral("Error al guardar el Reporte Dinámico: ")))
      << shownErrors().toStdString();
}

TEST_P(DynamicReportDialogsTest, ADamagedStoredTemplateIsToldAndShowsNothing) {
  startForm();
  // Plain text that was never packed, so it fails when it is opened as a stored template.
  storeRow(1, QByteArray("no es una plantilla"));
  // This one is a sound template, packed the usual way, in which only the format number is raised
  // from 1 to 9. It must give the message about a later version and not the one about damage.
  QByteArray later = report::saveReport(generateReport(startingTemplate(), {{"Código", "COD_EMPL"}}));
  later.replace("zentio-report/1", "zentio-report/9");
  storeRow(2, qCompress(later));
  // Both rows were written directly to the table, so the submenu has to be read again before their
  // entries exist.
  form_->refreshToolSubmenu(form_->Reportes, true);
  menuItem(QStringLiteral("&1 Guardado 1"))->trigger();
  menuItem(QStringLiteral("&2 Guardado 2"))->trigger();
  EXPECT_EQ(dialogs_->requests().size(), 0u) << "no preview opened";
  EXPECT_TRUE(shownErrors().contains(QStringLiteral("está dañado"))) << shownErrors().toStdString();
  EXPECT_TRUE(shownErrors().contains(QStringLiteral("versión más reciente"))) << shownErrors().toStdString();
  // Editing one of them leaves it as it was.
  dialogs_->answerModal([](QDialog& d) {
    auto& edit = dynamic_cast<TFrmEditarDRepo&>(d);
    // No answer is queued for a designer here: with a template that cannot be read, the button is
    // expected to open none.
    edit.BtnDiseno->click();
    edit.BtnCancelar->click();
  });
  menuItem(QStringLiteral("E&ditar"))->trigger();
  // The bytes are compared as they were stored, to show that neither the failed opening nor the
  // cancelled edit rewrote them.
  EXPECT_EQ(storedReports().rows[0][5].toBytes(), QByteArray("no es una plantilla"));
}

// A template with a query of its own: the statement runs on the server with its parameter from the company data,
// and the server refuses one that reads what the session may not.
TEST_P(DynamicReportDialogsTest, AReportsOwnQueryRunsOnTheServerUnderTheSessionsRights) {
  startForm();
  report::Report plan = startingTemplate();
  report::Band* data = plan.findBand(QStringLiteral("MasterData1"));
  // The data band follows the report's own query in place of QryDatos, so it prints one line for
  // each employee and not for each record on the screen.
  data->dataSetName = QStringLiteral("QryEmpleados");
  auto& name = data->add<report::MemoObject>(QStringLiteral("MemoNombre"), 0, 0, 400, 15.12);
  name.text = QStringLiteral("[QryEmpleados.\"APE_EMPL\"] / [QryEmpleados.\"NOM_EMPL\"]");
  // The parameter takes its value from an expression on the company dataset, so the same template
  // reads the employees of whichever company the session is in.
  plan.queries.push_back(
      {QStringLiteral("QryEmpleados"),
       {QStringLiteral("SELECT NOM_EMPL, APE_EMPL FROM BI_EMPLE"),
        QStringLiteral("WHERE COD_EMPR = :P_EMPRESA ORDER BY APE_EMPL")},
       QStringLiteral("DCOMCnction"),
       {{QStringLiteral("P_EMPRESA"), db::FieldType::SmallInt, QStringLiteral("[QryGnEmpre.\"COD_EMPR\"]"), {}}}});
  storeRow(1, storedTemplate(plan));
  // The second report reuses the plan with another statement. Its parameter is removed too, as the
  // new text has no :P_EMPRESA to receive it.
  plan.queries[0].sql = QStringList{QStringLiteral("SELECT * FROM ZN_CLAVE")};
  plan.queries[0].params.clear();
  storeRow(2, storedTemplate(plan));
  form_->refreshToolSubmenu(form_->Reportes, true);

  QStringList names;
  dialogs_->answerModal([&names](QDialog& window) {
    report::ReportPreview* preview = previewOf(window);
    ASSERT_NE(preview, nullptr);
    // Collects the memo's text from every page in print order, so a list that runs over several
    // pages is compared whole.
    for (const report::PageModel& page : preview->document().pages)
      for (const report::TextBox* box : page.texts(QStringLiteral("MemoNombre"))) names << box->plainText();
    window.reject();
  });
  menuItem(QStringLiteral("&1 Guardado 1"))->trigger();
  EXPECT_EQ(dialogs_->pendingAnswers(), 0u);
  server::QueryResult employees;
  {
    // Reads the same table directly from the database as the expected result, in the same order by
    // surname.
    auto connection = server_->database().acquire();
    employees = connection->query(QStringLiteral("SELECT APE_EMPL, NOM_EMPL FROM BI_EMPLE WHERE COD_EMPR = %1 ORDER BY "
                                                 "APE_EMPL")
                                      .arg(ui::application().tag()));
  }
  ASSERT_FALSE(employees.rows.empty());
  ASSERT_EQ(names.size(), static_cast<qsizetype>(employees.rows.size())) << names.join('|').toStdString();
  // Builds each line as the memo's text does: surname, " / ", first name.
  for (size_t i = 0; i < employees.rows.size(); ++i)
    EXPECT_EQ(names[static_cast<qsizetype>(i)], employees.rows[i][0].toString().trimmed() + QStringLiteral(" / ") +
                                                    employees.rows[i][1].toString().trimmed());

  menuItem(QStringLiteral("&2 Guardado 2"))->trigger();
  EXPECT_EQ(dialogs_->pendingAnswers(), 0u);
  // Each engine words the refusal its own way (SQLite's authoriser, PostgreSQL's client role); both name the table.
  EXPECT_TRUE(shownErrors().contains(QStringLiteral("QryEmpleados: "))) << shownErrors().toStdString();
  // PostgreSQL folds unquoted names to lower case, so the table's name is searched without regard
  // to case.
  EXPECT_TRUE(shownErrors().contains(QStringLiteral("zn_clave"), Qt::CaseInsensitive)) << shownErrors().toStdString();
}

// Runs every test once for each engine, with the engine's name in the test's name; one that cannot
// be started is skipped in SetUp.
INSTANTIATE_TEST_SUITE_P(Engines, DynamicReportDialogsTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const ::testing::TestParamInfo<TestEngine>& row) {
                           return server::testing::engineName(row.param);
                         });

}  // namespace
}  // namespace zentio::dynreport
