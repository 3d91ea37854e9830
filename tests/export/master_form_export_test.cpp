// The master form's exports against a real in-process server on both engines: the spreadsheet and database-file
// buttons through the field-selection dialog, "Texto" and "XML", each file read back independently, each export
// recorded once in the server's export log; and the server's refusal, which leaves no file behind.

#include "framework/tfrmformamaestro.h"

#include "auth/users.h"
#include "data/sclientdataset.h"
#include "data/tzdatasettoexportlist.h"
#include "db/data_packet_xml.h"
#include "engines/log.h"
#include "export/ui/tfrmexcelex.h"
#include "file_readers.h"
#include "framework/master_form_rights.h"
#include "methods/export_log.h"
#include "qbe/tzsdbqbe.h"
#include "support/demo_server.h"
#include "support/demo_session.h"
#include "support/test_databases.h"
#include "ui/grid/tzentiodbgrid.h"
#include "ui/services/application.h"
#include "ui/services/scripted_dialogs.h"

#include <QAction>
#include <QFile>
#include <QJsonArray>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zentio::exporting {
namespace {

using server::testing::demoPassword;
using server::testing::TestEngine;

// Reads the field codes from the items' user data, not from the text the list shows, and keeps the
// list's order.
QStringList entries(const QListWidget& list) {
  QStringList codes;
  for (int i = 0; i < list.count(); ++i) codes << list.item(i)->data(Qt::UserRole).toString();
  return codes;
}

// Each test runs against its own demo server, with a master form logged in as CNOMINA and `main_`
// as its main dataset. Dialog answers are queued before the action that opens the dialogs. Results
// are then checked in three places: the written file, the server's export log and the error log
// file that stands in for the error messages on screen.
class MasterFormExportTest : public ::testing::TestWithParam<TestEngine> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QString why;
    server_ = server::testing::startDemoServer(GetParam(), dir_, demoPassword(), &why);
    // An engine that cannot be started skips the test instead of failing it. `server_` is then
    // null, which is what `TearDown` checks before touching anything else.
    if (!server_) GTEST_SKIP() << why.toStdString();
    errorLog_ = dir_.filePath(QStringLiteral("zquerror.log"));
    // The environment belongs to the whole process, so the earlier value is kept here and put back
    // in `TearDown`. The log path lies in the test's temporary directory, so errors of one test
    // are not read by another.
    savedErrorLog_ = qgetenv("ZENTIO_ZQUERROR_LOG");
    qputenv("ZENTIO_ZQUERROR_LOG", errorLog_.toLocal8Bit());
    startForm();
  }
  // Kept apart from `SetUp` so that a test can change the grants and log in again with a new form.
  // The dataset gets its connection from the form, so the form has to exist before `main_` is
  // configured.
  void startForm() {
    framework::SessionValues session = support::demoSessionValues(server_->port(), QStringLiteral("CNOMINA"));
    form_ = std::make_unique<framework::TfrmFormaMaestro>();
    main_.setProviderName(QStringLiteral("DtsPTemporal"));
    main_.setRemoteServer(&form_->DCOMCnction);
    main_.setCommandText(QStringLiteral("SELECT * FROM NM_VOREL"));
    main_.setSMainTable(QStringLiteral("NM_VOREL"));
    form_->DBQbe1->setDataset(&main_);
    form_->dtsFrm.setDataSet(&main_);
    form_->setSessionValues(session);
    form_->show();
    ASSERT_TRUE(form_->started());
    // The initial query shows no records; the requests of the company are what a search would bring.
    main_.close();
    // The application's tag holds the number of the company in use. The same number is expected
    // later in the export log and in the exported rows.
    main_.setCommandText(
        QStringLiteral("SELECT * FROM NM_VOREL WHERE NM_VOREL.COD_EMPR = %1").arg(ui::application().tag()));
    main_.open();
    ASSERT_GT(main_.recordCount(), 0);
    // Drops the dialog requests recorded while the form started, so that the counts of
    // `requests()` in the tests cover only the export itself.
    dialogs_->clear();
  }
  // The form goes first, while the dataset and the server it uses still exist. The form rights are
  // reached through a free function and outlive the form, so they are reset here; otherwise the
  // next test would begin with the rights of this one.
  void TearDown() override {
    if (!server_) return;
    form_.reset();
    framework::masterFormRights() = framework::MasterFormRights{};
    main_.close();
    server_->shutdown();
    server::setLogEnabled(true);
    qputenv("ZENTIO_ZQUERROR_LOG", savedErrorLog_);
  }
  // The errors the application's handler showed through the error library.
  QString shownErrors() const {
    QFile log(errorLog_);
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
  }
  // Reads the log from the server's own database and not through the form, so an entry found here
  // was really stored.
  std::vector<server::ExportLogEntry> logged() {
    auto connection = server_->database().acquire();
    return server::readExportLog(*connection, {}, {});
  }
  // The field dialog takes every offered field, after checking what it offers.
  void chooseAllFields(const char* caption, bool* sawAuditFields) {
    // Only queues the answer: the lambda runs when the dialog opens, so this must be called before
    // the click, and `sawAuditFields` must point to a variable that still exists then. The offered
    // list is read before the fields are added, since adding them changes what is left to choose.
    dialogs_->answerModal([caption, sawAuditFields](QDialog& dialog) {
      auto& fields = dynamic_cast<TFrmExcelex&>(dialog);
      EXPECT_EQ(fields.windowTitle(), QString::fromLatin1(caption));
      *sawAuditFields = entries(*fields.LstDisponibles).contains(QStringLiteral("ACT_USUA"), Qt::CaseInsensitive);
      fields.BtnAgregarTodos->click();
      fields.BtnAceptar->click();
    });
  }

  QTemporaryDir dir_;
  QString errorLog_;
  QByteArray savedErrorLog_;
  std::unique_ptr<server::AppServer> server_;
  ui::ScopedScriptedDialogs dialogs_;
  data::SClientDataSet main_{QStringLiteral("QryNmVorel")};
  // Declared last and therefore destroyed first, before the dataset and the server it refers to.
  std::unique_ptr<framework::TfrmFormaMaestro> form_;
};

// Three answers are queued in the order the export asks for them: the fields, the target path and
// the closing message. The same three must appear in `requests()`, which is why the message is
// looked up at index 2.
TEST_P(MasterFormExportTest, TheSpreadsheetButtonExportsTheChosenFieldsAndRecordsTheExport) {
  ASSERT_TRUE(form_->SpExportaExcel->isEnabled());
  const QString target = dir_.filePath(QStringLiteral("solicitudes.xlsx"));
  // Starts as true so that the later `EXPECT_FALSE` also fails if the field dialog never opened
  // and the lambda never ran.
  bool sawAudit = true;
  chooseAllFields(TFrmExcelex::kCaptionExcel, &sawAudit);
  dialogs_->answerPath(target);
  dialogs_->answerButton(ui::Button::Ok);
  form_->SpExportaExcel->click();
  // No answer left over means that each expected dialog was really shown.
  EXPECT_EQ(dialogs_->pendingAnswers(), 0u);
  EXPECT_FALSE(sawAudit) << "a user of type C is offered no audit field";
  ASSERT_EQ(dialogs_->requests().size(), 3u);
  EXPECT_EQ(dialogs_->requests()[2].text,
            QStringLiteral("Se ha generado el archivo Excel correctamente.\rValide por favor."));

  const QJsonObject book = testing::readXlsx(target);
  // One row more than the records, for the headings.
  EXPECT_EQ(book[QStringLiteral("rows")].toInt(), main_.recordCount() + 1);
  const QJsonObject cells = book[QStringLiteral("cells")].toObject();

  const std::vector<server::ExportLogEntry> log = logged();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].user, QStringLiteral("CNOMINA"));
  EXPECT_EQ(log[0].program.toUpper(), QStringLiteral("ZNMVOREL"));
  EXPECT_EQ(log[0].company, ui::application().tag());
  EXPECT_EQ(log[0].kind, QStringLiteral("EXCEL"));
  EXPECT_EQ(log[0].rows, main_.recordCount());
  EXPECT_TRUE(log[0].fields.contains(QStringLiteral("NOM_EMPL")));
  EXPECT_FALSE(log[0].fields.contains(QStringLiteral("ACT_USUA"), Qt::CaseInsensitive));
  // Every name in the log heads a column of the sheet, in order.
  const QStringList fields = log[0].fields.split(QLatin1Char(','));
  // The log lists field names while the sheet shows display labels, so each name is turned into
  // its label through the main dataset before the comparison.
  for (int c = 0; c < fields.size(); ++c) {
    const db::Field& field = main_.fieldByName(fields[c]);
    QString at;
    // Turns a zero-based column index into its sheet letters, last letter first. Index 0 gives n =
    // 1 and "A". Index 26 gives n = 27: the remainder of 26 by 26 is 0, so "A", then n becomes 1
    // and another "A" is put in front, giving "AA". The n - 1 is needed because the letters have
    // no zero.
    for (int n = c + 1; n > 0; n = (n - 1) / 26) at.prepend(QChar(u'A' + (n - 1) % 26));
    EXPECT_EQ(cells[at + QLatin1Char('1')].toObject()[QStringLiteral("v")].toString(), field.displayName());
  }

  // An auditor lists it with zentioctl, from the database itself.
  if (GetParam() != TestEngine::Sqlite) return;
  QProcess zentioctl;
  // The user is given in lower case and the entry of CNOMINA must still be found.
  zentioctl.start(QStringLiteral(ZENTIOCTL_PATH),
                  {QStringLiteral("--db"), QStringLiteral("sqlite:") + dir_.filePath(QStringLiteral("zentio.db")),
                   QStringLiteral("exports"), QStringLiteral("--of"), QStringLiteral("cnomina")});
  ASSERT_TRUE(zentioctl.waitForFinished(60000));
  ASSERT_EQ(zentioctl.exitCode(), 0) << zentioctl.readAllStandardError().toStdString();
  const QStringList lines = QString::fromUtf8(zentioctl.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  // The heading line and the single export of this test.
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], QStringLiteral("FECHA\tUSUARIO\tPROGRAMA\tEMPRESA\tTIPO\tREGISTROS\tEQUIPO\tCAMPOS"));
  const QStringList row = lines[1].split(u'\t');
  ASSERT_EQ(row.size(), 8);
  EXPECT_EQ(row[1], QStringLiteral("CNOMINA"));
  EXPECT_EQ(row[3].toInt(), ui::application().tag());
  EXPECT_EQ(row[4], QStringLiteral("EXCEL"));
  EXPECT_EQ(row[5].toInt(), main_.recordCount());
  EXPECT_EQ(row[7], log[0].fields);
}

TEST_P(MasterFormExportTest, TextAndXmlWriteTheMainDatasetAndTheXmlLoadsBackEqual) {
  ASSERT_TRUE(form_->Texto1->isEnabled());
  ASSERT_TRUE(form_->MnuIExportXML->isEnabled());
  const QString text = dir_.filePath(QStringLiteral("solicitudes.txt"));
  dialogs_->answerPath(text);
  form_->Texto1->trigger();
  QFile file(text);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = file.readAll().split('\n');
  // Splitting after a final line end yields one extra empty piece: three records give "a\nb\nc\n"
  // and four pieces. The count therefore also shows that the text has no heading line.
  ASSERT_EQ(lines.size(), main_.recordCount() + 1);  // the last line ends too
  // Tabs stand between the values, so there is one fewer than the columns written. With 20 fields,
  // less the three audit fields, 17 are written and 16 tabs are expected.
  EXPECT_EQ(lines[0].count('\t'), main_.fieldCount() - 3 - 1) << "no audit fields for a user who is no auditor";

  const QString xml = dir_.filePath(QStringLiteral("solicitudes.xml"));
  dialogs_->answerPath(xml);
  form_->MnuIExportXML->trigger();
  db::ClientDataSet loaded(QStringLiteral("Cargado"));
  db::loadFromXmlFile(loaded, xml);
  // Whole packets are compared, not displayed texts, so the XML has to bring back the columns and
  // the values of each record. Nulls are compared first, and `sameValue` is asked only where the
  // original has a value.
  const db::DataPacket before = main_.packet();
  const db::DataPacket after = loaded.packet();
  ASSERT_EQ(after.fields.size(), before.fields.size());
  ASSERT_EQ(after.rows.size(), before.rows.size());
  for (std::size_t r = 0; r < before.rows.size(); ++r) {
    for (std::size_t c = 0; c < before.fields.size(); ++c) {
      SCOPED_TRACE(before.fields[c].name.toStdString());
      EXPECT_EQ(before.rows[r][c].isNull(), after.rows[r][c].isNull());
      if (!before.rows[r][c].isNull()) {
        EXPECT_TRUE(before.rows[r][c].sameValue(after.rows[r][c])) << before.rows[r][c].toDisplayString().toStdString();
      }
    }
  }
  // Both exports of the test are in the log, in the order they were made.
  const std::vector<server::ExportLogEntry> log = logged();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].kind, QStringLiteral("TEXTO"));
  EXPECT_EQ(log[1].kind, QStringLiteral("XML"));
  EXPECT_EQ(log[1].rows, main_.recordCount());
}

TEST_P(MasterFormExportTest, TheDatabaseFileHoldsTheRequestsTable) {
  ASSERT_TRUE(form_->spAccessExport->isEnabled());
  const QString target = dir_.filePath(QStringLiteral("solicitudes.accdb"));
  bool sawAudit = true;
  chooseAllFields(TFrmExcelex::kCaptionAccess, &sawAudit);
  // Only a path follows the field dialog here. Unlike the spreadsheet export, no closing message
  // is queued.
  dialogs_->answerPath(target);
  form_->spAccessExport->click();
  EXPECT_EQ(dialogs_->pendingAnswers(), 0u);
  // The file is read as an SQLite database despite its .accdb extension, and its table carries the
  // name of the dataset, not that of the server table NM_VOREL.
  const QJsonObject file = testing::readSqlite(target, QStringLiteral("QryNmVorel"));
  EXPECT_TRUE(file[QStringLiteral("tables")].toObject()[QStringLiteral("QryNmVorel")].toString().startsWith(
      QStringLiteral("CREATE TABLE QryNmVorel (")));
  EXPECT_EQ(file[QStringLiteral("rows")].toArray().size(), main_.recordCount());
  const std::vector<server::ExportLogEntry> log = logged();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].kind, QStringLiteral("ACCESS"));
}

TEST_P(MasterFormExportTest, TheServerRefusesAnExportTheGrantsNoLongerAllowAndNoFileIsWritten) {
  // The print right is taken away after the login: the button is still enabled, the server decides.
  {
    // The inner scope gives up the connection before the export starts, so the new grant is in
    // place when the server checks it.
    auto connection = server_->database().acquire();
    server::grantRights(*connection, QStringLiteral("CNOMINA"), QStringLiteral("ZNmVorel"), ui::application().tag(),
                        QStringLiteral("consult"));
  }
  const QString target = dir_.filePath(QStringLiteral("solicitudes.xlsx"));
  bool sawAudit = true;
  chooseAllFields(TFrmExcelex::kCaptionExcel, &sawAudit);
  dialogs_->answerPath(target);
  form_->SpExportaExcel->click();
  // The refusal comes after the dialogs: the fields and the path were both asked for, and still
  // neither a file nor a log entry may remain.
  EXPECT_EQ(dialogs_->pendingAnswers(), 0u);
  EXPECT_FALSE(QFile::exists(target));
  EXPECT_TRUE(logged().empty());
  EXPECT_TRUE(shownErrors().contains(QStringLiteral("no tiene permiso para exportar"))) << shownErrors().toStdString();
  // Texts and XML need only the consult right; without it they stop too.
  {
    auto connection = server_->database().acquire();
    server::grantRights(*connection, QStringLiteral("CNOMINA"), QStringLiteral("ZNmVorel"), ui::application().tag(),
                        QStringLiteral("none"));
  }
  const QString text = dir_.filePath(QStringLiteral("solicitudes.txt"));
  dialogs_->answerPath(text);
  form_->Texto1->trigger();
  EXPECT_EQ(dialogs_->pendingAnswers(), 0u);
  EXPECT_FALSE(QFile::exists(text));
  EXPECT_TRUE(logged().empty());
}

TEST_P(MasterFormExportTest, AUserWithoutThePrintRightFindsTheExportButtonsDisabled) {
  // The company is noted before the form is destroyed, because the grant needs it and the second
  // login must arrive at the same one for the grant to apply.
  const std::int16_t company = ui::application().tag();
  form_.reset();
  framework::masterFormRights() = framework::MasterFormRights{};
  main_.close();
  {
    auto connection = server_->database().acquire();
    // Buttons take their state from the rights at login, so the grant must be stored before
    // `startForm()`. A change made afterwards would leave them enabled, as the refusal test relies
    // on.
    server::grantRights(*connection, QStringLiteral("CNOMINA"), QStringLiteral("ZNmVorel"), company,
                        QStringLiteral("SSSSNNNNN"));
  }
  startForm();
  ASSERT_EQ(ui::application().tag(), company);
  EXPECT_FALSE(form_->SpExportaExcel->isEnabled());
  EXPECT_FALSE(form_->spAccessExport->isEnabled());
}

TEST_P(MasterFormExportTest, ADetailDatasetIsExportedWithTheMainConditionsInTheMainOrder) {
  const std::int16_t company = ui::application().tag();
  main_.close();
  // The order is descending by name so that the main query's order can be told from the detail
  // statement, which has no ORDER BY of its own.
  main_.setCommandText(
      QStringLiteral("SELECT * FROM NM_VOREL WHERE NM_VOREL.COD_EMPR = %1 ORDER BY NM_VOREL.NOM_EMPL DESC")
          .arg(company));
  main_.open();
  data::SClientDataSet detail(QStringLiteral("QryDetalle"));
  detail.setProviderName(QStringLiteral("DtsPTemporal"));
  detail.setRemoteServer(&form_->DCOMCnction);
  detail.setCommandText(QStringLiteral("SELECT NM_VOREL.COD_EMPR, NM_VOREL.NOM_EMPL FROM NM_VOREL"));
  bool ranBefore = false;
  // The registration is static and not tied to this form, so it would outlast the test with a
  // pointer to a local dataset.
  data::TFrmCliAncestro::ExportarConDetalle_Agregar(&detail, QStringLiteral("Detalle de solicitudes"),
                                                    [&ranBefore](db::ClientDataSet&) { ranBefore = true; });
  // Removes the registration however the test ends, a failed `ASSERT` included. Declared after
  // `detail`, it is destroyed before it, so the registered pointer is still valid when it is
  // removed.
  struct Forget {
    data::SClientDataSet* dataSet;
    ~Forget() { data::TFrmCliAncestro::ExportarConDetalle_Eliminar(dataSet); }
  } forget{&detail};

  QString caption;
  QStringList options;
  // The first of four answers: the kind of export, the fields, the path and the closing message.
  // The choice appears because a detail is registered; the other tests go straight to the fields.
  dialogs_->answerModal([&](QDialog& dialog) {
    caption = dialog.windowTitle();
    // Radio buttons are looked up by numbered name until one is missing, so the options are
    // collected without assuming how many there are. Number 0 is the standard export and number 1
    // the registered detail.
    for (int i = 0; auto* radio = dialog.findChild<QRadioButton*>(QStringLiteral("rdgTipSele_%1").arg(i)); ++i)
      options << radio->text();
    dialog.findChild<QRadioButton*>(QStringLiteral("rdgTipSele_1"))->setChecked(true);
    dialog.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
  });
  bool sawAudit = false;
  chooseAllFields(TFrmExcelex::kCaptionExcel, &sawAudit);
  const QString target = dir_.filePath(QStringLiteral("detalle.xlsx"));
  dialogs_->answerPath(target);
  dialogs_->answerButton(ui::Button::Ok);
  form_->SpExportaExcel->click();
  EXPECT_EQ(dialogs_->pendingAnswers(), 0u);
  EXPECT_EQ(caption, QStringLiteral("Exportar a Excel"));
  EXPECT_EQ(options, (QStringList{QStringLiteral("Exportación estándar"), QStringLiteral("Detalle de solicitudes")}));
  EXPECT_TRUE(ranBefore);

  // Only the company's requests, in the main query's order: the main dataset's rows one for one.
  const QJsonObject cells = testing::readXlsx(target)[QStringLiteral("cells")].toObject();
  ASSERT_EQ(detail.recordCount(), main_.recordCount());
  // Records begin on row 2, below the headings. After the loop `row` is the first row past the
  // last record, and the check below uses it to show that nothing more was written.
  int row = 2;
  for (main_.first(); !main_.eof(); main_.next(), ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(cells[QStringLiteral("A%1").arg(row)].toObject()[QStringLiteral("v")].toDouble(), company);
    EXPECT_EQ(cells[QStringLiteral("B%1").arg(row)].toObject()[QStringLiteral("v")].toString(),
              main_.fieldByName(QStringLiteral("NOM_EMPL")).asString().trimmed());
  }
  EXPECT_FALSE(cells.contains(QStringLiteral("A%1").arg(row)));
  auto connection = server_->database().acquire();
  // The table must hold more requests than the main dataset, or equal row counts would prove
  // nothing about the company condition being applied to the detail.
  EXPECT_GT(connection->query(QStringLiteral("SELECT COUNT(*) FROM NM_VOREL")).rows.at(0).at(0).toInt(),
            main_.recordCount());

  // Closing the choice exports nothing.
  dialogs_->clear();
  // Only the choice dialog may open this time, and the log keeps just the entry of the first
  // export.
  dialogs_->answerCancel();
  form_->SpExportaExcel->click();
  EXPECT_EQ(dialogs_->requests().size(), 1u);
  EXPECT_EQ(logged().size(), 1u);
}

TEST_P(MasterFormExportTest, AnExportStatementOfTheFormRunsWithTheMainConditions) {
  // The statement has no WHERE of its own. The row count below equals that of the main dataset
  // only if the main query's conditions were added to it.
  form_->gStSqlExcel = QStringLiteral("SELECT NM_VOREL.COD_EMPR, NM_VOREL.NOM_EMPL, NM_VOREL.RMT_SOLI FROM NM_VOREL");
  // Set on the main dataset alone, so the heading in B1, the second column of the statement, can
  // only have come from there.
  main_.fieldByName(QStringLiteral("NOM_EMPL")).setDisplayLabel(QStringLiteral("Nombre"));
  QStringList offered;
  dialogs_->answerModal([&offered](QDialog& dialog) {
    auto& fields = dynamic_cast<TFrmExcelex&>(dialog);
    offered = entries(*fields.LstDisponibles);
    fields.BtnAgregarTodos->click();
    fields.BtnAceptar->click();
  });
  const QString target = dir_.filePath(QStringLiteral("propia.xlsx"));
  dialogs_->answerPath(target);
  dialogs_->answerButton(ui::Button::Ok);
  form_->SpExportaExcel->click();
  EXPECT_EQ(dialogs_->pendingAnswers(), 0u);
  EXPECT_EQ(offered, (QStringList{"COD_EMPR", "NOM_EMPL", "RMT_SOLI"}));
  const QJsonObject book = testing::readXlsx(target);
  EXPECT_EQ(book[QStringLiteral("rows")].toInt(), main_.recordCount() + 1);
  // The export dataset takes the main dataset's labels.
  EXPECT_EQ(book[QStringLiteral("cells")].toObject()[QStringLiteral("B1")].toObject()[QStringLiteral("v")].toString(),
            QStringLiteral("Nombre"));
  // The conditions must not be left in the form's own statement, or a later export would start
  // from text that already carries them. The temporary dataset has to be closed again as well.
  EXPECT_EQ(form_->gStSqlExcel,
            QStringLiteral("SELECT NM_VOREL.COD_EMPR, NM_VOREL.NOM_EMPL, NM_VOREL.RMT_SOLI FROM NM_VOREL"));
  EXPECT_FALSE(form_->CdsTmpExpExcel.active());
}

// The field dialog leaves blobs out silently, but a statement that asks for one is refused as a
// whole. No answers are queued because the check must come before the first dialog.
TEST_P(MasterFormExportTest, AnExportStatementWithABinaryColumnStopsBeforeAnyDialog) {
  form_->gStSqlExcel = QStringLiteral(
      "SELECT NM_VOREL.COD_EMPL, BI_FOEMP.FOT_EMPL FROM NM_VOREL LEFT JOIN BI_FOEMP ON BI_FOEMP.COD_EMPR = "
      "NM_VOREL.COD_EMPR AND BI_FOEMP.COD_EMPL = NM_VOREL.COD_EMPL");
  form_->SpExportaExcel->click();
  EXPECT_TRUE(dialogs_->requests().empty());
  EXPECT_TRUE(shownErrors().contains(QStringLiteral(
      "Error al Exportar a Excel: La consulta tiene campos Binarios los cuales no pueden ser exportados")))
      << shownErrors().toStdString();
  EXPECT_TRUE(logged().empty());
}

// Separators become "-", so one list comparison covers the items, their order, their grouping and
// the ampersands of their access keys.
QStringList captions(const QMenu& menu) {
  QStringList texts;
  for (const QAction* action : menu.actions()) texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
  return texts;
}

TEST_P(MasterFormExportTest, TheToolsMenuHasItsItemsAndSubmenusEnabledLikeTheirButtons) {
  EXPECT_EQ(captions(*form_->Correo1), (QStringList{"&Correo", "-", "&Reportes", "&Graficas", "Combinación con &Word",
                                                    "-", "&Sumatoria Columna", "Calculadora"}));
  EXPECT_EQ(captions(*form_->Exportar1), (QStringList{"Texto", "XML", "&Exportar a Excel", "Exportar a MS Acces&s"}));
  for (const framework::ToolSubmenu* submenu : {&form_->Reportes, &form_->Graficas, &form_->Word}) {
    EXPECT_EQ(captions(*submenu->menu), (QStringList{"&Insertar", "&Eliminar", "E&ditar"}));
  }
  // Compares the submenu with its button instead of expecting a fixed state, so the check holds
  // whichever way the rights of the demo user set them.
  EXPECT_EQ(form_->Reportes.menu->menuAction()->isEnabled(), form_->SpdBttnReportes->isEnabled());
  EXPECT_TRUE(form_->Graficas.menu->menuAction()->isEnabled());
  EXPECT_TRUE(form_->ExportaraExcel1->isEnabled());
  EXPECT_FALSE(form_->zzz1->isVisible());
  for (QAction* item : {form_->Correo2, form_->SumatoriaColumna1, form_->Calculadora1, form_->ExportaraExcel1})
    EXPECT_FALSE(item->icon().isNull()) << item->text().toStdString();
}

TEST_P(MasterFormExportTest, StoredGraphsFollowTheFixedItemsAfterTheFirstQuery) {
  {
    auto connection = server_->database().acquire();
    for (int n = 1; n <= 3; ++n) {
      // `arg` replaces both occurrences of %1, so n = 2 stores number 2 and the name "Gráfica 2".
      connection->execute(QStringLiteral("INSERT INTO GN_DGRAF (FOR_DGRA, RMT_DGRA, NOM_DGRA) VALUES ('ZNmVorel', %1, "
                                         "'Gráfica %1')")
                              .arg(n));
    }
  }
  dialogs_->answerCancel();  // the query dialog
  // The stored graphs are added although the query dialog is cancelled.
  form_->QBE1->trigger();
  EXPECT_EQ(captions(*form_->Graficas.menu),
            (QStringList{"&Insertar", "&Eliminar", "E&ditar", "-", "&1 Gráfica 1", "&2 Gráfica 2", "&3 Gráfica 3"}));
  int opened = 0;
  form_->Graficas.OnItem = [&opened](int number) { opened = number; };
  // Positions 0 to 2 are the fixed items and 3 is the separator, so the graphs start at 4 and
  // position 5 is the second one. The handler must receive the graph's number, 2, and not its
  // position in the menu.
  form_->Graficas.menu->actions().at(5)->trigger();
  EXPECT_EQ(opened, 2);
}

// `shownErrors()` returns the log from its beginning, earlier messages included. The three checks
// stay independent because each looks for a different library name.
TEST_P(MasterFormExportTest, AMissingAddInLibraryGivesItsMessage) {
  form_->Graficas.menu->actions().at(0)->trigger();  // "&Insertar"
  EXPECT_TRUE(
      shownErrors().contains(QStringLiteral("No se ha sido posible cargar la librería Gráficos: ZQurGrafica.dll.")))
      << shownErrors().toStdString();
  form_->GenerarReportes1->trigger();
  EXPECT_TRUE(
      shownErrors().contains(QStringLiteral("No se ha sido posible cargar la librería de Reportes: ZQuManRepo.dll.")));
  form_->Correo2->trigger();
  EXPECT_TRUE(
      shownErrors().contains(QStringLiteral("No se ha sido posible cargar la librería de Correos: ZQuCorreo.dll.")));
}

TEST_P(MasterFormExportTest, TheColumnSumAddsTheGridsColumnOnTheServer) {
  // Finds the column by its field, so the test does not depend on the grid's layout. The grid also
  // gets the focus and a current cell, since the sum applies to the column the user is standing
  // on. False means that the grid has no such column.
  const auto focusColumn = [this](const char* name) {
    for (int c = 0; c < form_->DBGFrm->model()->columnCount(); ++c) {
      const db::Field* field = form_->DBGFrm->columnField(c);
      if (field && field->fieldName() == QLatin1String(name)) {
        form_->DBGFrm->show();
        form_->DBGFrm->setFocus();
        form_->DBGFrm->setCurrentIndex(form_->DBGFrm->model()->index(0, c));
        return true;
      }
    }
    return false;
  };
  auto connection = server_->database().acquire();
  // The expected sum comes from the database under the same company condition, so it follows the
  // demo data on both engines.
  const int expected =
      connection
          ->query(QStringLiteral("SELECT SUM(NRO_CARN) FROM NM_VOREL WHERE COD_EMPR = %1").arg(ui::application().tag()))
          .rows.at(0)
          .at(0)
          .toInt();
  ASSERT_TRUE(focusColumn("NRO_CARN"));
  ASSERT_EQ(form_->focusWidget(), form_->DBGFrm);
  // Gives the field a label unlike its name, so that the message shows which of the two it uses.
  main_.fieldByName(QStringLiteral("NRO_CARN")).setDisplayLabel(QStringLiteral("Número de Carné"));
  dialogs_->answerButton(ui::Button::Ok);
  form_->SumatoriaColumna1->trigger();
  ASSERT_EQ(dialogs_->requests().size(), 1u);
  EXPECT_EQ(dialogs_->requests()[0].text, QStringLiteral("Número de Carné : %1").arg(expected));
  EXPECT_EQ(dialogs_->requests()[0].icon, ui::MessageIcon::Information);

  dialogs_->clear();
  // A text column cannot be added up: the answer is an error in the log, and no message box opens.
  ASSERT_TRUE(focusColumn("NOM_EMPL"));
  form_->SumatoriaColumna1->trigger();
  EXPECT_TRUE(dialogs_->requests().empty());
  EXPECT_TRUE(shownErrors().contains(QStringLiteral("Funcionalidad No Aplica Para Este Tipo de Dato!!!")));
}

// Runs each test once per engine and ends its name with the engine's, which lets a single engine
// be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Engines, MasterFormExportTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const ::testing::TestParamInfo<TestEngine>& row) {
                           return server::testing::engineName(row.param);
                         });

}  // namespace
}  // namespace zentio::exporting
