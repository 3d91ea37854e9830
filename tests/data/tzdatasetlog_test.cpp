// The change log against the real server: the GN_LOGBO rows written for changes and deletions (read back by
// column position), the fields a change reports, the datasets the log cannot follow, the handlers it chains, its
// close timer and the list that creates logs for a form.

#include "data_server_fixture.h"

#include "support/error_message.h"

#include "data/sclientdataset.h"
#include "data/tzdatasetlog.h"
#include "data/tzdatasetloglist.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QThread>

namespace zentio::data::testing {
namespace {

// The column order matters: the detail text of a log row lists the fields in this order.
const QString kCards = QStringLiteral("SELECT COD_EMPR, COD_EMPL, RMT_SOLI, TIP_REGI, NOM_EMPL FROM NM_VOREL");
// Placed in the environment by SetUp, so that the computer column has a known value on whatever
// machine runs the tests.
const QString kComputer = QStringLiteral("PC-NOMINA-07");
// The lines every change to a card lists, changed or not: its three key fields.
const QString kCardKeyLines = QStringLiteral(
    "COD_EMPR: Anterior = 1, Actual = 1\r\nCOD_EMPL: Anterior = 10, Actual = 10\r\nRMT_SOLI: Anterior = 1, "
    "Actual = 1\r\n");

// One GN_LOGBO row, taken by column position as the log fills it.
struct LogRow {
  // The members are declared in column order, because logRows() fills them positionally from
  // columns 0 to 7.
  QString type, user;
  QDateTime when;
  QString table, detail, addresses, computer;
  double employee = -1;
};

// What the computer's own host name resolves to, one address per line.
QString ownAddresses() {
  // Looked up at run time, since the addresses differ per machine. The lines are joined by \r\n
  // with none after the last, unlike the detail text, which ends each line with one.
  QStringList lines;
  for (const QHostAddress& a : QHostInfo::fromName(QHostInfo::localHostName()).addresses()) lines << a.toString();
  return lines.join(QStringLiteral("\r\n"));
}

// Runs the event loop until the condition holds or two seconds pass.
template <typename Condition>
bool eventually(Condition condition) {
  // The close timer can fire only while events are processed, so a plain sleep would never see it.
  // The short pause keeps the loop from spinning. A condition that is expected to stay false costs
  // the full two seconds.
  QDeadlineTimer deadline(2000);
  while (!condition() && !deadline.hasExpired()) {
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
  // Asked once more after the loop, because the last round of events may have made it true just as
  // the time ran out.
  return condition();
}

class DatasetLogTest : public DataServerTest {
 protected:
  void SetUp() override {
    DataServerTest::SetUp();
    // The base fixture may skip the test; what follows needs its database and server.
    if (IsSkipped()) return;
    // The PostgreSQL database is shared by the program's tests and the log table has no owner to clean it.
    clearLog();
    // Kept so that TearDown can put the value back; the variable belongs to the whole process and
    // would leak into later tests.
    savedComputer_ = qgetenv("COMPUTERNAME");
    qputenv("COMPUTERNAME", kComputer.toUtf8());
    connection_ = loggedIn(QStringLiteral("ANA"), QStringLiteral("all"));
    openCards(qry_, *connection_);
    insertCard(10, 1, QStringLiteral("ANA"));
    log_.Usuario = QStringLiteral("ANA");
    // Attached last, when the card with employee 10 and request 1 is already stored, so each test
    // starts with one card and an empty log.
    log_.SetDataSet(&qry_);
  }
  void TearDown() override {
    qputenv("COMPUTERNAME", savedComputer_);
    DataServerTest::TearDown();
  }

  static void openCards(SClientDataSet& cards, SDCOMConnection& connection) {
    cards.setProviderName(QStringLiteral("DtsPTemporal"));
    cards.setRemoteServer(&connection);
    cards.setCommandText(kCards);
    // The log takes the table name from here; with a blank name it refuses the change.
    cards.setSMainTable(QStringLiteral("NM_VOREL"));
    cards.open();
  }
  void insertCard(int employee, int request, const QString& name) {
    qry_.append();
    qry_.fieldByName(QStringLiteral("COD_EMPR")).setValue(std::int16_t{1});
    qry_.fieldByName(QStringLiteral("COD_EMPL")).setValue(employee);
    qry_.fieldByName(QStringLiteral("RMT_SOLI")).setValue(request);
    qry_.fieldByName(QStringLiteral("TIP_REGI")).setValue(QStringLiteral("E"));
    qry_.fieldByName(QStringLiteral("NOM_EMPL")).setValue(name);
    qry_.post();
  }
  // The post reaches the server straight away: tests read the new name through direct() right
  // after this, with no separate step to apply updates.
  void renameCard(const QString& name) {
    qry_.edit();
    qry_.fieldByName(QStringLiteral("NOM_EMPL")).setValue(name);
    qry_.post();
  }
  // Passes through the edit and post handlers without altering a field, which still produces a log
  // row.
  void postUnchanged() {
    qry_.edit();
    qry_.post();
  }
  QString storedName() {
    // Takes the first row without any ordering, so it is meant for tests that keep a single card;
    // with an empty table at(0) throws.
    return direct()->query(QStringLiteral("SELECT NOM_EMPL FROM NM_VOREL")).rows.at(0).at(0).toString();
  }
  // Reads through direct() and not through the connection under test, so the check does not depend
  // on the code that wrote the rows. No order is requested; tests that need a particular row make
  // sure there is just one.
  std::vector<LogRow> logRows() {
    std::vector<LogRow> rows;
    for (const auto& r : direct()->query(QStringLiteral("SELECT * FROM GN_LOGBO")).rows) {
      rows.push_back({r.at(0).toString(), r.at(1).toString(), r.at(2).toDateTime(), r.at(3).toString(),
                      r.at(4).toString(), r.at(5).toString(), r.at(6).toString(), r.at(7).toDouble()});
    }
    return rows;
  }
  void clearLog() { direct()->execute(QStringLiteral("DELETE FROM GN_LOGBO")); }

  QByteArray savedComputer_;
  std::unique_ptr<SDCOMConnection> connection_;
  SClientDataSet qry_{QStringLiteral("QryNmVorel")};
  // Members are destroyed in reverse order: the log goes first, while its dataset still exists,
  // and the dataset goes before the connection it uses.
  TZDatasetLog log_;
};

TEST_P(DatasetLogTest, AChangeWritesItsRowColumnByColumn) {
  renameCard(QStringLiteral("ANA MARIA"));
  EXPECT_EQ(storedName(), QStringLiteral("ANA MARIA"));
  const std::vector<LogRow> rows = logRows();
  ASSERT_EQ(rows.size(), 1u);
  const LogRow& row = rows[0];
  EXPECT_EQ(row.type, QStringLiteral("E"));
  EXPECT_EQ(row.user, QStringLiteral("ANA"));
  // The time cannot be known exactly, so two minutes of difference are accepted in either
  // direction.
  EXPECT_LE(std::abs(row.when.secsTo(QDateTime::currentDateTime())), 120) << row.when.toString().toStdString();
  EXPECT_EQ(row.table, QStringLiteral("NM_VOREL"));
  // The three key fields come first, changed or not, then the field that changed. TIP_REGI is
  // neither, so it is missing.
  EXPECT_EQ(row.detail, kCardKeyLines + QStringLiteral("NOM_EMPL: Anterior = ANA, Actual = ANA MARIA\r\n"));
  EXPECT_EQ(row.addresses, ownAddresses());
  EXPECT_EQ(row.computer, kComputer);
  EXPECT_EQ(row.employee, 10.0);
}

TEST_P(DatasetLogTest, ADeletionWritesEveryDataFieldAndTheEmployee) {
  qry_.deleteRecord();
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM NM_VOREL")), 0);
  const std::vector<LogRow> rows = logRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].type, QStringLiteral("D"));
  EXPECT_EQ(rows[0].user, QStringLiteral("ANA"));
  EXPECT_EQ(rows[0].table, QStringLiteral("NM_VOREL"));
  // A deletion has no before and after, so each field is a plain "name = value" line, and all five
  // columns appear, not just the key.
  EXPECT_EQ(rows[0].detail,
            QStringLiteral("COD_EMPR = 1\r\nCOD_EMPL = 10\r\nRMT_SOLI = 1\r\nTIP_REGI = E\r\nNOM_EMPL = ANA\r\n"));
  EXPECT_EQ(rows[0].computer, kComputer);
  EXPECT_EQ(rows[0].employee, 10.0);
}

TEST_P(DatasetLogTest, NewRecordsAreNotLoggedAndAnUnchangedEditListsTheKey) {
  insertCard(11, 2, QStringLiteral("LUIS"));
  // The log is attached during this insertion, so the empty table shows that adding a record
  // leaves no trace.
  EXPECT_TRUE(logRows().empty());
  // The insertion left the dataset on employee 11; without moving back, the key lines would be
  // those of the new card.
  qry_.locate(QStringLiteral("COD_EMPL"), 10);
  postUnchanged();
  const std::vector<LogRow> rows = logRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].type, QStringLiteral("E"));
  EXPECT_EQ(rows[0].detail, kCardKeyLines);
}

TEST_P(DatasetLogTest, FieldsToReportOnEditMatchByUpperCasedSubstring) {
  struct Case {
    const char* name;
    QString listed;
    QString extraLines;
  };
  // The edits in this test change nothing, so a listed field shows the same value twice.
  const QString tip = QStringLiteral("TIP_REGI: Anterior = E, Actual = E\r\n");
  const QString nom = QStringLiteral("NOM_EMPL: Anterior = ANA, Actual = ANA\r\n");
  // The field's name is sought inside the upper-cased list, not the other way round.
  // "xxNOM_EMPLyy" contains NOM_EMPL and matches, while "NOM_EMP" is too short to contain it. The
  // lines follow the order of the dataset's fields, so TIP_REGI precedes NOM_EMPL although the
  // list names them in reverse.
  const Case cases[] = {
      {"Empty", QString(), QString()},
      {"ExactName", QStringLiteral("NOM_EMPL"), nom},
      {"LowerCase", QStringLiteral("nom_empl"), nom},
      {"TwoNamesInFieldOrder", QStringLiteral("NOM_EMPL;TIP_REGI"), tip + nom},
      {"InsideOtherText", QStringLiteral("xxNOM_EMPLyy"), nom},
      {"OnlyAPrefixOfTheName", QStringLiteral("NOM_EMP"), QString()},
      {"WordsApart", QStringLiteral("TIP REGI NOM"), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied on each pass, because the loop shares one database and the check expects exactly one
    // row.
    clearLog();
    log_.FieldsToReportOnEdit = c.listed;
    postUnchanged();
    const std::vector<LogRow> rows = logRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].detail, kCardKeyLines + c.extraLines);
  }
}

TEST_P(DatasetLogTest, WithoutAMainTableTheChangeIsRefusedAndNothingLogged) {
  // Blanks alone count as no table. The log is already attached here, so the name is evidently
  // examined when the change is made.
  qry_.setSMainTable(QStringLiteral("   "));
  EXPECT_EQ(zentio::support::errorMessage<Exception>([&] { renameCard(QStringLiteral("ANA MARIA")); }),
            QStringLiteral("La consulta no tiene asignada la tabla principal"));
  // The refused post leaves the record in edit with the new name; cancelling drops it before the
  // stored value is read.
  qry_.cancel();
  EXPECT_EQ(storedName(), QStringLiteral("ANA"));
  EXPECT_TRUE(logRows().empty());
}

TEST_P(DatasetLogTest, WithoutAUserTheDeletionIsRefused) {
  log_.Usuario.clear();
  EXPECT_EQ(zentio::support::errorMessage<Exception>([&] { qry_.deleteRecord(); }),
            QStringLiteral("No se ha asignado el campo usuario para las pistas de Auditoria"));
  // The refusal comes before the record is removed, so the card is still on the server and there
  // is no log row for it.
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM NM_VOREL")), 1);
  EXPECT_TRUE(logRows().empty());
}

TEST_P(DatasetLogTest, AUserWhoMayChangeButNotAddStillLeavesTheAuditRow) {
  // These rights let the user change cards but not add them. The audit row is itself an insertion,
  // and it must still get through.
  auto restricted = loggedIn(QStringLiteral("LUIS"), QStringLiteral("SNSSNNNNN"));
  SClientDataSet cards(QStringLiteral("QryNmVorel"));
  // A second dataset opened on the card that SetUp stored, with its own log. The fixture's qry_
  // and log_ stay idle, so exactly one row is expected.
  openCards(cards, *restricted);
  TZDatasetLog log;
  log.Usuario = QStringLiteral("LUIS");
  log.SetDataSet(&cards);
  cards.edit();
  cards.fieldByName(QStringLiteral("NOM_EMPL")).setValue(QStringLiteral("ANA MARIA"));
  cards.post();
  EXPECT_EQ(storedName(), QStringLiteral("ANA MARIA"));
  EXPECT_EQ(logRows().size(), 1u);
}

TEST_P(DatasetLogTest, ARefusedLogRowStopsTheChange) {
  // A user who may only consult: the server refuses the audit row, which comes first.
  auto reader = loggedIn(QStringLiteral("LUIS"), QStringLiteral("NNNSNNNNN"));
  SClientDataSet cards(QStringLiteral("QryNmVorel"));
  openCards(cards, *reader);
  TZDatasetLog log;
  log.Usuario = QStringLiteral("LUIS");
  log.SetDataSet(&cards);
  cards.edit();
  cards.fieldByName(QStringLiteral("NOM_EMPL")).setValue(QStringLiteral("ANA MARIA"));
  zentio::support::errorMessage<Exception>(
      [&] { cards.post(); },
      [&](const Exception& e) {
        // The prefix is the name of the log's dataset, which shows that the audit row was refused
        // and that the card's own update was not what failed.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("QryGnLogbo: "))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("no right to insert"))) << e.message().toStdString();
      });
  EXPECT_EQ(storedName(), QStringLiteral("ANA"));
  EXPECT_TRUE(logRows().empty());
}

TEST_P(DatasetLogTest, SavedHandlersRunFirstAndCanStopTheLog) {
  // Hooks installed before the log, as the master form installs its own.
  SClientDataSet cards(QStringLiteral("QryNmVorel"));
  openCards(cards, *connection_);
  std::vector<QString> calls;
  bool refuse = false;
  const auto saved = [&](const char* event) {
    // Notes the event together with the number of log rows at that moment, so "post:0" proves that
    // the saved handler ran before the row was written. `event` is captured by value because the
    // returned handler outlives this call; `calls` and `refuse` are shared by reference, so the
    // test can switch the refusal on later.
    return [&, event](db::DataSet&) {
      calls.push_back(QString::fromLatin1(event) + QStringLiteral(":%1").arg(logRows().size()));
      if (refuse) Abort();
    };
  };
  // These must be set before SetDataSet, since the log keeps the handlers it finds there and calls
  // them ahead of its own work.
  cards.BeforeEdit = saved("edit");
  cards.BeforePost = saved("post");
  cards.BeforeDelete = saved("delete");
  TZDatasetLog log;
  log.Usuario = QStringLiteral("ANA");
  log.SetDataSet(&cards);

  cards.edit();
  cards.fieldByName(QStringLiteral("NOM_EMPL")).setValue(QStringLiteral("ANA MARIA"));
  cards.post();
  EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("edit:0"), QStringLiteral("post:0")}));
  EXPECT_EQ(logRows().size(), 1u);

  // A refusal in the saved handler is the user saying no: nothing deleted, nothing logged.
  refuse = true;
  // Abort() in the saved handler surfaces as EAbort, which passes through the log's handler and
  // stops the deletion.
  EXPECT_THROW(cards.deleteRecord(), EAbort);
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM NM_VOREL")), 1);
  EXPECT_EQ(logRows().size(), 1u);

  // Disabled: the saved handlers still run, the log writes nothing.
  refuse = false;
  calls.clear();
  log.Enabled = false;
  cards.deleteRecord();
  // The 1 is the row left by the edit above, not one written for this deletion.
  EXPECT_EQ(calls, std::vector<QString>{QStringLiteral("delete:1")});
  EXPECT_EQ(logRows().size(), 1u);
}

TEST_P(DatasetLogTest, AFreedLogLeavesTheDatasetPassingEventsOn) {
  int saved = 0;
  SClientDataSet cards(QStringLiteral("QryNmVorel"));
  openCards(cards, *connection_);
  cards.BeforeDelete = [&saved](db::DataSet&) { ++saved; };
  {
    // The inner scope destroys the log while the dataset stays open, so the deletion below runs on
    // hooks the log has left behind.
    TZDatasetLog log;
    log.Usuario = QStringLiteral("ANA");
    log.SetDataSet(&cards);
  }
  cards.deleteRecord();
  // Exactly one call: the original handler is neither lost with the log nor run twice.
  EXPECT_EQ(saved, 1);
  EXPECT_TRUE(logRows().empty());
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM NM_VOREL")), 0);
}

TEST_P(DatasetLogTest, TheCloseTimerClosesTheIdleLogDataset) {
  EXPECT_EQ(log_.CloseTime(), 60000);
  // Shortened so that closing falls well within the two seconds that eventually() waits.
  log_.SetCloseTime(30);
  renameCard(QStringLiteral("ANA MARIA"));
  ASSERT_NE(log_.LogDataSet(), nullptr);
  EXPECT_TRUE(log_.LogDataSet()->active());
  EXPECT_TRUE(eventually([&] { return !log_.LogDataSet()->active(); }));
  // Closing has no effect on logging: the next row is written as before.
  renameCard(QStringLiteral("ANA LUCIA"));
  // The log dataset had been closed in between, so the second row shows that writing opens it
  // again.
  EXPECT_EQ(logRows().size(), 2u);

  // Zero switches the timer off: after another row the log dataset must still be open when the
  // whole wait is over.
  log_.SetCloseTime(0);
  renameCard(QStringLiteral("ANA"));
  EXPECT_FALSE(eventually([&] { return !log_.LogDataSet()->active(); }));
}

TEST_P(DatasetLogTest, ALogMadeByTheListWritesTheListsUser) {
  SClientDataSet cards(QStringLiteral("QryNmVorel"));
  openCards(cards, *connection_);
  // The connection is logged in as ANA, so PEDRO in the row can come only from the list.
  TZDatasetLogList list(nullptr, QStringLiteral("PEDRO"));
  ASSERT_EQ(list.Add(&cards), 0);
  cards.deleteRecord();
  const std::vector<LogRow> rows = logRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].user, QStringLiteral("PEDRO"));
  // With no owner given, the application owns the log and would keep it after the test; it is
  // deleted while the dataset it follows still exists.
  delete list.Items(0);
}

INSTANTIATE_TEST_SUITE_P(Engines, DatasetLogTest,
                         ::testing::Values(server::testing::TestEngine::Sqlite, server::testing::TestEngine::Postgres),
                         [](const auto& row) { return server::testing::engineName(row.param); });

// ---- a plain client dataset: the log applies its row itself ----

class PlainDatasetLogTest : public DataServerTest {
 protected:
  void SetUp() override {
    DataServerTest::SetUp();
    if (IsSkipped()) return;
    // The log table is emptied directly, as this fixture has no dataset or log of its own; each
    // test makes them for itself.
    direct()->execute(QStringLiteral("DELETE FROM GN_LOGBO"));
    connection_ = loggedIn(QStringLiteral("ANA"), QStringLiteral("all"));
  }
  // A local dataset whose log writes through the connection.
  std::unique_ptr<db::ClientDataSet> local(const QString& commandText, std::vector<db::FieldDef> defs) {
    auto cds = std::make_unique<db::ClientDataSet>(QStringLiteral("CdsLocal"));
    // The records themselves stay local; the connection is there for the log to send its row
    // through.
    cds->setRemoteServer(connection_.get());
    cds->setCommandText(commandText);
    cds->fieldDefs() = std::move(defs);
    // Builds an empty dataset from the field definitions and not from the statement, so the fields
    // need not match the table named in it.
    cds->createDataSet();
    return cds;
  }
  server::QueryResult logRows() { return direct()->query(QStringLiteral("SELECT * FROM GN_LOGBO")); }

  std::unique_ptr<SDCOMConnection> connection_;
};

TEST_P(PlainDatasetLogTest, OnlyAFieldNamedCodEmplGivesTheEmployee) {
  struct Case {
    const char* name;
    QString field;
    double employee;
  };
  // The whole name has to match, in any letter case. A longer or prefixed name that merely
  // contains COD_EMPL does not count, and the employee column then gets 0 and not 77.
  const Case cases[] = {{"Exact", QStringLiteral("COD_EMPL"), 77},
                        {"LowerCase", QStringLiteral("cod_empl"), 77},
                        {"Longer", QStringLiteral("COD_EMPLE"), 0},
                        {"Prefixed", QStringLiteral("XCOD_EMPL"), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    direct()->execute(QStringLiteral("DELETE FROM GN_LOGBO"));
    auto cds = local(QStringLiteral("SELECT * FROM BI_EMPLE"), {{c.field, db::FieldType::Float}});
    TZDatasetLog log;
    log.Usuario = QStringLiteral("ANA");
    log.SetDataSet(cds.get());
    cds->append();
    cds->field(0).setValue(77.0);
    // Adding the record is not logged, so the one row expected below is that of the deletion.
    cds->post();
    cds->deleteRecord();
    const server::QueryResult rows = logRows();
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.rows[0].at(7).toDouble(), c.employee);
  }
}

TEST_P(PlainDatasetLogTest, TheMainTableIsTheNameAfterTheFirstFrom) {
  struct Case {
    const char* name;
    QString statement;
    QString table;
  };
  // The name ends at the next blank, so the alias and the condition are left out, and it is stored
  // in upper case. The 19 letters of GN_TABLA_DE_PRUEBAS must arrive uncut.
  const Case cases[] = {
      {"Plain", QStringLiteral("SELECT * FROM NM_VOREL"), QStringLiteral("NM_VOREL")},
      {"LowerCaseWithAlias", QStringLiteral("select a.* from bi_emple a where a.cod_empr = 1"),
       QStringLiteral("BI_EMPLE")},
      {"LongerThanTenLetters", QStringLiteral("SELECT * FROM GN_TABLA_DE_PRUEBAS WHERE 1 = 1"),
       QStringLiteral("GN_TABLA_DE_PRUEBAS")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    direct()->execute(QStringLiteral("DELETE FROM GN_LOGBO"));
    auto cds = local(c.statement, {{QStringLiteral("DES"), db::FieldType::String, 20}});
    TZDatasetLog log;
    log.Usuario = QStringLiteral("ANA");
    log.SetDataSet(cds.get());
    cds->append();
    cds->field(0).setValue(QStringLiteral("X"));
    cds->post();
    cds->deleteRecord();
    const server::QueryResult rows = logRows();
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.rows[0].at(3).toString(), c.table);
  }
}

TEST_P(PlainDatasetLogTest, EveryFieldOfATwoFieldKeyIsReportedOnEachChange) {
  auto cds = local(QStringLiteral("SELECT * FROM GN_NOTAS"),
                   {{QStringLiteral("FOR_NOTA"), db::FieldType::String, 20, false, true},
                    {QStringLiteral("RMT_NOTA"), db::FieldType::Integer, 0, false, true},
                    {QStringLiteral("DES_NOT1"), db::FieldType::String, 50}});
  TZDatasetLog log;
  log.Usuario = QStringLiteral("ANA");
  log.SetDataSet(cds.get());
  cds->append();
  cds->field(0).setValue(QStringLiteral("FRMNMVOREL"));
  cds->field(1).setValue(4);
  cds->field(2).setValue(QStringLiteral("uno"));
  cds->post();
  cds->edit();
  cds->field(2).setValue(QStringLiteral("dos"));
  cds->post();
  const server::QueryResult rows = logRows();
  ASSERT_EQ(rows.rows.size(), 1u);
  EXPECT_EQ(rows.rows[0].at(0).toString(), QStringLiteral("E"));
  EXPECT_EQ(rows.rows[0].at(4).toString(),
            QStringLiteral("FOR_NOTA: Anterior = FRMNMVOREL, Actual = FRMNMVOREL\r\nRMT_NOTA: Anterior = 4, Actual = "
                           "4\r\nDES_NOT1: Anterior = uno, Actual = dos\r\n"));
  // None of the three fields is COD_EMPL, so the employee column holds 0.
  EXPECT_EQ(rows.rows[0].at(7).toDouble(), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Engines, PlainDatasetLogTest,
                         ::testing::Values(server::testing::TestEngine::Sqlite, server::testing::TestEngine::Postgres),
                         [](const auto& row) { return server::testing::engineName(row.param); });

// ---- without a server ----

TEST(DatasetLogFollowing, OnlyARemoteDatasetWithAMainTableIsFollowed) {
  struct Case {
    const char* name;
    QString mainTable;
    bool followed;
  };
  // The name is judged after trimming: blanks around it do no harm, blanks alone count as none.
  const Case cases[] = {{"Named", QStringLiteral("NM_VOREL"), true},
                        {"Padded", QStringLiteral("  NM_VOREL "), true},
                        {"Blank", QStringLiteral("   "), false},
                        {"Empty", QString(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SClientDataSet qry;
    qry.setSMainTable(c.mainTable);
    EXPECT_EQ(TZDatasetLog::NamesMainTable(&qry), c.followed);
  }
  db::ClientDataSet plain;
  // A plain client dataset has no main table property, so the answer is false. The log can still
  // be attached to one, as the tests above do; it then reads the table from the command text.
  EXPECT_FALSE(TZDatasetLog::NamesMainTable(&plain));
  EXPECT_FALSE(TZDatasetLog::NamesMainTable(nullptr));
}

TEST(DatasetLogFollowing, ADatasetClassWithoutProgrammingRefusesItsDeletions) {
  db::DataSet plain(QStringLiteral("TblLocal"));
  plain.fieldDefs().push_back({QStringLiteral("DES"), db::FieldType::String, 10});
  plain.open();
  plain.append();
  plain.field(0).setValue(QStringLiteral("X"));
  // Posted before the log is attached, so there is a record to delete and the log has no part in
  // creating it.
  plain.post();
  TZDatasetLog log;
  log.Usuario = QStringLiteral("ANA");
  log.SetDataSet(&plain);
  // Attaching to a class the log cannot handle raises nothing; it just has no dataset to write to.
  // The refusal comes later, with the deletion.
  EXPECT_EQ(log.LogDataSet(), nullptr);
  EXPECT_EQ(zentio::support::errorMessage<Exception>([&] { plain.deleteRecord(); }),
            QStringLiteral("El componente DataSet no tiene programación"));
  EXPECT_EQ(plain.recordCount(), 1);
}

TEST(DatasetLogList, AddingTheSameDatasetTwiceKeepsOneLogAndReEnablesIt) {
  QObject owner;
  TZDatasetLogList list(&owner, QStringLiteral("ANA"));
  SClientDataSet first(QStringLiteral("QryUno"));
  SClientDataSet second(QStringLiteral("QryDos"));
  EXPECT_EQ(list.Add(&first), 0);
  EXPECT_EQ(list.Add(&second), 1);
  TZDatasetLog* log = list.Items(1);
  EXPECT_EQ(log->parent(), &owner);
  EXPECT_EQ(log->DataSet(), &second);
  // Both settings are altered by hand, so that the second Add has something to restore.
  log->Enabled = false;
  log->Usuario = QStringLiteral("OTRO");
  // Returns the index of the existing log, switches it on again and gives it the list's user in
  // place of OTRO.
  EXPECT_EQ(list.Add(&second), 1);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_TRUE(log->Enabled);
  EXPECT_EQ(log->Usuario, QStringLiteral("ANA"));
}

TEST(DatasetLogList, IndexOfRemoveAndSetUsua) {
  QObject owner;
  TZDatasetLogList list(&owner, QStringLiteral("ANA"));
  // None of the three has a name, so finding them has to go by the object itself.
  SClientDataSet first, second, other;
  list.Add(&first);
  list.Add(&second);
  EXPECT_EQ(list.IndexOf(&second), 1);
  EXPECT_FALSE(list.Contains(&other));
  EXPECT_EQ(list.IndexOf(nullptr), -1);

  // The new user is passed on to the existing logs, while the code kept by the list stays the one
  // from its constructor.
  list.SetUsua(QStringLiteral("LUIS"));
  EXPECT_EQ(list.Items(0)->Usuario, QStringLiteral("LUIS"));
  EXPECT_EQ(list.FCodUsua(), QStringLiteral("ANA"));

  // Kept in a variable because the list can no longer hand it out once it has been removed.
  TZDatasetLog* removed = list.Items(0);
  // Gives the index the log had, then -1 when there is nothing left to remove. The remaining log
  // moves down from 1 to 0.
  EXPECT_EQ(list.Remove(&first), 0);
  EXPECT_EQ(list.Remove(&first), -1);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.IndexOf(&second), 0);
  // The removed log stays with its owner.
  EXPECT_EQ(removed->parent(), &owner);
}

TEST(DatasetLogList, WithoutAnOwnerTheApplicationOwnsTheLogs) {
  TZDatasetLogList list(nullptr, QStringLiteral("ANA"));
  EXPECT_EQ(list.Owner(), QCoreApplication::instance());
  SClientDataSet qry;
  list.Add(&qry);
  EXPECT_EQ(list.Items(0)->parent(), QCoreApplication::instance());
  // The log is destroyed behind the list's back. The slot must then read as null and not as a
  // dangling pointer, and a search for its dataset finds nothing.
  delete list.Items(0);
  EXPECT_EQ(list.Items(0), nullptr);
  EXPECT_EQ(list.IndexOf(&qry), -1);
}

}  // namespace
}  // namespace zentio::data::testing
