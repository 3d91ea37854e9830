// A zentioctl session against a freshly initialised demo installation, on both engines: every user type logs in,
// every named provider opens with its parameters, a card request is inserted, edited and deleted, a write without
// the right is refused, and GetFile serves nothing from outside the data folder.

#include "support/test_databases.h"

#include "engines/log.h"
#include "ops/data_layout.h"
#include "providers/provider_catalog.h"
#include "rpc/app_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace zentio::server::testing {
namespace {

#ifdef ZENTIOCTL_PATH

// Drives zentioctl as a child process against an in-process server and checks its exit code, its
// JSON output and, through direct SQL, the rows left in the database. The first test of an engine
// builds that engine's installation in SetUp, and later ones reuse it until TearDownTestSuite
// shuts the servers down. Rows written by one test are therefore visible to the next, so
// expectations are counts relative to a value read beforehand, lower bounds, or rows found by
// their own key. A command is a new process with its own login, so nothing but the database links
// one step to the next.
struct Outcome {
  int code = -1;
  QString out;
  QString err;
  // Output that is not a JSON object gives an empty one, so lookups in it return defaults. That is
  // why tests check the exit code or an array's size before relying on a value.
  QJsonObject json() const { return QJsonDocument::fromJson(out.toUtf8()).object(); }
};

// One demo installation per engine, made by zentioctl itself and served by an in-process server; the tests of
// an engine share it, since loading it (hashing three passwords, drawing sixty photos) is the slow part.
struct Installation {
  // Declared first and so destroyed last: the server is gone before the folder holding its
  // database and files is removed.
  QTemporaryDir dir;
  QString url;
  // One random password in base 36 serves the whole installation: the commands that install it and
  // the later logins receive the same value.
  QString password = QString::number(QRandomGenerator::system()->generate64(), 36);
  QString skip;     // no such engine here
  QString failure;  // zentioctl could not install it
  std::unique_ptr<AppServer> server;

  QString dataDir() const { return dir.filePath(QStringLiteral("data")); }
  QString filesDir() const { return DataLayout(dataDir()).filesDir; }

  Outcome zentioctl(const QStringList& args) const {
    QProcess process;
    // setProcessEnvironment replaces the whole environment, so the copy starts from the current
    // one; otherwise the child would lose settings such as its library path.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZT_PASSWORD"), password);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ZENTIOCTL_PATH),
                  QStringList{QStringLiteral("--password-env"), QStringLiteral("ZT_PASSWORD")} + args);
    // With its input closed, the command cannot block on a prompt.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) process.kill();
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
  }

  // A command of a logged-in session of `user` against the running server.
  Outcome as(const char* user, const QStringList& args) const {
    // The port is read at the time of the call, because the server listens on port 0 and the
    // system picks a free one. This needs a started server, so install() must have succeeded.
    return zentioctl(QStringList{QStringLiteral("--server"), QStringLiteral("127.0.0.1:%1").arg(server->port()),
                                 QStringLiteral("--user"), QString::fromLatin1(user)} +
                     args);
  }

  // Problems are recorded in skip or failure instead of being asserted here, because the
  // installation outlives the test that builds it. Later tests of the engine then report the same
  // outcome without installing again. Either early return leaves server null.
  void install(TestEngine engine) {
    if (engine == TestEngine::Sqlite) {
      url = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("zentio.db"));
    } else {
      // An empty URL ends the installation; SetUp turns the reason in skip into a skipped test.
      url = freshPostgresUrl(&skip);
      if (url.isEmpty()) return;
    }
    const QStringList admin = {QStringLiteral("--db"), url, QStringLiteral("--data-dir"), dataDir()};
    // The order matters: init creates the tables that demo-data fills. The loop stops at the first
    // failure, so demo data is not loaded into an installation whose init failed.
    for (const char* command : {"init", "demo-data"}) {
      const Outcome run = zentioctl(admin + QStringList{QString::fromLatin1(command)});
      if (run.code != 0) {
        failure = QStringLiteral("zentioctl %1: %2").arg(QString::fromLatin1(command), run.err);
        return;
      }
    }
    // The server starts after both commands have finished, on the same database and data folder
    // they filled.
    AppServerOptions options;
    options.databaseUrl = url;
    options.listen = QStringLiteral("127.0.0.1:0");
    options.dataDir = dataDir();
    server = std::make_unique<AppServer>(options);
    server->start();
  }
};

class ZentioctlSessionTest : public ::testing::TestWithParam<TestEngine> {
 protected:
  // A static inside the function lives across tests, while gtest makes a new fixture object for
  // each one. The map holds pointers, so demo_ stays valid when another engine is added.
  static std::map<TestEngine, std::unique_ptr<Installation>>& installations() {
    static std::map<TestEngine, std::unique_ptr<Installation>> all;
    return all;
  }
  static void TearDownTestSuite() {
    for (auto& [engine, installation] : installations()) {
      // An engine that was skipped or could not be installed has an entry without a server.
      if (installation->server) installation->server->shutdown();
    }
    installations().clear();
    setLogEnabled(true);
  }

  void SetUp() override {
    setLogEnabled(false);
    // The lookup inserts a null pointer for an engine not seen before, which is what triggers the
    // installation below.
    std::unique_ptr<Installation>& slot = installations()[GetParam()];
    if (!slot) {
      slot = std::make_unique<Installation>();
      slot->install(GetParam());
    }
    // Checked on every test, not just the first, since the slot remembers how the installation
    // ended.
    if (!slot->skip.isEmpty()) GTEST_SKIP() << slot->skip.toStdString();
    ASSERT_TRUE(slot->failure.isEmpty()) << slot->failure.toStdString();
    demo_ = slot.get();
  }

  // Counts the rows returned, not a value in them: callers write SELECT 1 with a condition,
  // whereas SELECT COUNT(*) would give 1 whatever the total. It queries the server's database
  // directly, without a user's login or rights.
  int count(const QString& sql) {
    return static_cast<int>(demo_->server->database().acquire()->query(sql).rows.size());
  }

  // Borrowed from installations(), and set only when the installation is usable; otherwise the
  // test body does not run.
  Installation* demo_ = nullptr;
};

// Compact form, to fit one command-line argument. A value that is neither array nor object would
// come out as an empty object.
QString json(const QJsonValue& value) {
  return QString::fromUtf8(value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

// A new request for the company's first employee, numbered by the database.
QString newRequest(const QString& name) {
  // A batch with a single change. RMT_SOLI is sent as 0, and the number actually given comes back
  // in the answer's refreshed values. The int16 wrapper states the type of COD_EMPR, which a bare
  // JSON number does not carry.
  return json(QJsonArray{QJsonObject{
      {QStringLiteral("kind"), QStringLiteral("insert")},
      {QStringLiteral("changed"), QJsonObject{{QStringLiteral("COD_EMPR"), QJsonObject{{QStringLiteral("int16"), 1}}},
                                              {QStringLiteral("COD_EMPL"), 79100000},
                                              {QStringLiteral("RMT_SOLI"), 0},
                                              {QStringLiteral("TIP_REGI"), QStringLiteral("E")},
                                              {QStringLiteral("TIP_DOCU"), QStringLiteral("C")},
                                              {QStringLiteral("NOM_EMPL"), name},
                                              {QStringLiteral("APE_EMPL"), QStringLiteral("GOMEZ PEREZ")}}}}});
}

// The three columns that identify a request. They suffice as the original of a delete; an edit
// adds the old value of the column it changes.
QJsonObject requestKey(int sequence) {
  return {{QStringLiteral("COD_EMPR"), QJsonObject{{QStringLiteral("int16"), 1}}},
          {QStringLiteral("COD_EMPL"), 79100000},
          {QStringLiteral("RMT_SOLI"), sequence}};
}

// Changes applied through this provider land in NM_VOREL, the table the tests count.
const QString kCards = QStringLiteral("DtsPNmVorel");

// The type is compared with the stored TIP_USUA before the user is tried, so a change in the demo
// data shows up as such and not as a wrong right.
struct UserCase {
  const char* user;
  const char* type;
  bool mayInsert;
};

// The demo's three user types: an ordinary user and a maintainer may create requests, the auditor only reads.
const UserCase kUsers[] = {{"CNOMINA", "C", true}, {"DNOMINA", "D", true}, {"AUDITOR", "A", false}};

TEST_P(ZentioctlSessionTest, EveryUserTypeLogsInAndWritesOnlyWithTheRight) {
  for (const UserCase& c : kUsers) {
    SCOPED_TRACE(c.user);
    ASSERT_EQ(count(QStringLiteral("SELECT 1 FROM GN_USUAR WHERE COD_USUA = '%1' AND TIP_USUA = '%2'")
                        .arg(QString::fromLatin1(c.user), QString::fromLatin1(c.type))),
              1);
    // A plain call first proves that the login works, so the auditor's refusal further down can
    // only concern the write.
    const Outcome date = demo_->as(c.user, {QStringLiteral("call"), QStringLiteral("BuscarFechaServidor")});
    ASSERT_EQ(date.code, 0) << date.err.toStdString();
    EXPECT_TRUE(QDateTime::fromString(date.json().value(u"result").toString(), Qt::ISODateWithMs).isValid());

    // Counted anew for each user, because the inserts of earlier users and tests remain in the
    // table.
    const int before = count(QStringLiteral("SELECT 1 FROM NM_VOREL"));
    const Outcome insert =
        demo_->as(c.user, {QStringLiteral("apply"), kCards, QString(), newRequest(QStringLiteral("SESION ") + c.user)});
    const QJsonArray errors = insert.json().value(u"errors").toArray();
    if (c.mayInsert) {
      EXPECT_EQ(insert.code, 0) << insert.err.toStdString();
      EXPECT_TRUE(errors.isEmpty()) << insert.out.toStdString();
      EXPECT_EQ(count(QStringLiteral("SELECT 1 FROM NM_VOREL")), before + 1);
    } else {
      // A refused change still produces the JSON answer on standard output; the exit code 1 says
      // that it contains errors. The unchanged count below shows that nothing was written despite
      // the message.
      EXPECT_EQ(insert.code, 1);
      ASSERT_EQ(errors.size(), 1) << insert.out.toStdString();
      EXPECT_EQ(errors.at(0).toObject().value(u"message").toString(),
                QStringLiteral("The user has no right to insert records"));
      EXPECT_TRUE(insert.json().value(u"refreshed").toArray().isEmpty());
      EXPECT_EQ(count(QStringLiteral("SELECT 1 FROM NM_VOREL")), before);
    }
  }
  // The password is the installation's valid one, so it is the unknown user name that has to be
  // refused. The text is checked too, so that a failed connection does not count.
  const Outcome wrong = demo_->zentioctl(
      {QStringLiteral("--server"), QStringLiteral("127.0.0.1:%1").arg(demo_->server->port()), QStringLiteral("--user"),
       QStringLiteral("NADIE"), QStringLiteral("call"), QStringLiteral("BuscarFechaServidor")});
  EXPECT_NE(wrong.code, 0);
  EXPECT_TRUE(wrong.err.contains(QStringLiteral("login refused"))) << wrong.err.toStdString();
}

// One way to open a provider. The row count is a minimum, because other tests add requests to the
// shared installation.
struct ProviderCase {
  const char* provider;
  const char* statement;  // empty: the provider's own
  // For example, PSMCOD_EMPR=1 is sent as a number and P_COD_CARG=GERGEN as text. Digits meant as
  // text need JSON quotes, as in P_COD_EMPL="1022334455", or they would be read as a number.
  QStringList params;     // NAME=VALUE as zentioctl takes them (JSON values, else text)
  int minRows;            // what the demo installation holds
};

// Every named provider with its parameters filled from the demo installation: company 1, its first employee
// 79100000 (general manager, unit 1 of tree "AD"), the visitor 1022334455, the notes of form FrmNmVorel.
const std::vector<ProviderCase>& providerCases() {
  // A minimum of 0 still requires the provider to open and describe its columns. The two entries
  // with a statement are those that run SQL supplied by the caller.
  static const std::vector<ProviderCase> cases = {
      {"DtsPNmVorel", "", {}, 8},
      {"DtsPGnNivel", "", {"PSMCOD_EMPR=1", "PSMCOD_ARBO=1", "PSTIDE_ARBO=AD", "PINRMT_ANIV=1"}, 1},
      {"DtsPBiEmple", "", {"PSMCOD_EMPR=1", "PFLCOD_EMPL=79100000"}, 1},
      {"DtsPBiDatad", "", {"PSMCOD_EMPR=1", "PFLCOD_EMPL=79100000"}, 1},
      {"DtsPNmContr", "", {"PSMCOD_EMPR=1", "PFLCOD_EMPL=79100000"}, 1},
      {"DtsPBiFoemp", "", {"PSM_COD_EMPR=1", "PFL_COD_EMPL=79100000"}, 1},
      {"DtsPConsulNMVOREL", "", {"P_COD_EMPR=1", "P_COD_EMPL=\"1022334455\""}, 1},
      {"DtsGnEmpre", "", {"PSM_COD_EMPR=1"}, 1},
      {"DtsPBiCargo", "", {"P_COD_EMPR=1", "P_COD_CARG=GERGEN"}, 1},
      {"DtsPNroCarnMax", "", {"P_COD_EMPR=1"}, 1},
      {"DtsPGnDigif", "", {"PCODVARI=Z0000017", "PCODPAIS=57", "PCODEMPR=1"}, 1},
      {"DtsPGnNotas", "", {"FOR_NOTA=FrmNmVorel", "RMT_NOTA=1"}, 1},
      {"DtsPGnNfile", "", {"PST_FOR_NOTA=FRMNMVOREL", "PIN_RMT_NOTA=1"}, 1},
      {"DtsPGnConot", "", {"FOR_NOTA=FrmNmVorel", "RMT_NOTA=1"}, 1},
      {"DtsPGnUsuar", "", {}, 3},
      {"DtsPExiste", "", {"P_FOR_NOTA=FRMNMVOREL", "P_USU_NOTA=CNOMINA"}, 1},
      {"DtsPDRepo", "", {"FORDREP=FrmNmVorel"}, 0},
      {"DtsPCWord", "", {"FORCWOR=FrmNmVorel"}, 0},
      {"DtsPGnUempr", "", {"P_COD_USUA=CNOMINA"}, 1},
      {"DtsPExpExcel", "SELECT COD_EMPR, NOM_EMPR FROM GN_EMPRE ORDER BY COD_EMPR", {}, 2},
      {"DtsPTemporal", "SELECT * FROM NM_VOREL WHERE COD_EMPR = :E", {"E=2"}, 4},
  };
  return cases;
}

TEST_P(ZentioctlSessionTest, EveryNamedProviderOpensWithItsParameters) {
  QStringList covered;
  for (const ProviderCase& c : providerCases()) covered << QString::fromLatin1(c.provider);
  // A provider added to the catalog fails here until it gets an entry above. EXPECT lets the loop
  // go on and name all those missing.
  for (const QString& name : providerNames()) EXPECT_TRUE(covered.contains(name)) << name.toStdString() << " untested";

  for (const ProviderCase& c : providerCases()) {
    SCOPED_TRACE(c.provider);
    // JSON is requested because the default output is plain text with a header line, which would
    // not show the columns of an empty result as a separate list.
    const Outcome open = demo_->as(
        "DNOMINA",
        QStringList{QStringLiteral("open"), QString::fromLatin1(c.provider), QString::fromLatin1(c.statement)} +
            c.params + QStringList{QStringLiteral("--format"), QStringLiteral("json")});
    ASSERT_EQ(open.code, 0) << open.err.toStdString();
    const QJsonObject packet = open.json();
    EXPECT_FALSE(packet.value(u"columns").toArray().isEmpty());
    EXPECT_GE(packet.value(u"rows").toArray().size(), c.minRows) << open.out.toStdString();
  }
}

// Follows one request through its life; each step uses the number the insert returned, so a failed
// step ends the test.
TEST_P(ZentioctlSessionTest, ARequestIsInsertedEditedAndDeleted) {
  // Read before the insert and over the whole company: if the highest number is 7, the new request
  // has to come back as 8.
  const int highest = demo_->server->database()
                          .acquire()
                          ->query(QStringLiteral("SELECT MAX(RMT_SOLI) FROM NM_VOREL WHERE COD_EMPR = 1"))
                          .rows.at(0)
                          .at(0)
                          .toInt();
  const Outcome insert = demo_->as("DNOMINA", {QStringLiteral("apply"), kCards, QString(), newRequest("ANA MARIA")});
  ASSERT_EQ(insert.code, 0) << insert.err.toStdString();
  const QJsonArray refreshed = insert.json().value(u"refreshed").toArray();
  ASSERT_EQ(refreshed.size(), 1) << insert.out.toStdString();
  // The number was chosen on the server's side, so the refreshed values are where the caller
  // learns it.
  const int sequence = refreshed.at(0).toObject().value(u"values").toObject().value(u"RMT_SOLI").toInt();
  EXPECT_EQ(sequence, highest + 1);

  // The row as the client last saw it. This same object serves the edit and then the stale edit,
  // so it must not be updated in between.
  QJsonObject original = requestKey(sequence);
  original.insert(QStringLiteral("NOM_EMPL"), QStringLiteral("ANA MARIA"));
  const Outcome edit = demo_->as(
      "DNOMINA",
      {QStringLiteral("apply"), kCards, QString(),
       json(QJsonArray{QJsonObject{
           {QStringLiteral("kind"), QStringLiteral("modify")},
           {QStringLiteral("original"), original},
           {QStringLiteral("changed"), QJsonObject{{QStringLiteral("NOM_EMPL"), QStringLiteral("ANA MARÍA")}}}}})});
  ASSERT_EQ(edit.code, 0) << edit.err.toStdString() << edit.out.toStdString();
  const Outcome read = demo_->as(
      "DNOMINA", {QStringLiteral("open"), QStringLiteral("DtsPTemporal"),
                  QStringLiteral("SELECT NOM_EMPL FROM NM_VOREL WHERE COD_EMPR = 1 AND COD_EMPL = 79100000 AND "
                                 "RMT_SOLI = :S"),
                  QStringLiteral("S=%1").arg(sequence)});
  ASSERT_EQ(read.code, 0) << read.err.toStdString();
  // Without a format option the output is a header line and one line per row. The accented letter
  // also shows that text survives the way through arguments, database and output.
  EXPECT_EQ(read.out, QStringLiteral("NOM_EMPL\nANA MARÍA\n"));

  // A second edit from the same stale original is a change made meanwhile.
  const Outcome stale = demo_->as(
      "DNOMINA", {QStringLiteral("apply"), kCards, QString(),
                  json(QJsonArray{QJsonObject{{QStringLiteral("kind"), QStringLiteral("modify")},
                                              {QStringLiteral("original"), original},
                                              {QStringLiteral("changed"),
                                               QJsonObject{{QStringLiteral("NOM_EMPL"), QStringLiteral("OTRA")}}}}})});
  // The original still says ANA MARIA while the row now holds ANA MARÍA, so the change is refused
  // instead of overwriting the first edit.
  EXPECT_EQ(stale.code, 1);
  EXPECT_EQ(stale.json().value(u"errors").toArray().at(0).toObject().value(u"message").toString(),
            QStringLiteral("Record changed by another user"));

  // The original carries just the key, so the name changed by the edit plays no part in finding
  // the row.
  const Outcome remove =
      demo_->as("DNOMINA", {QStringLiteral("apply"), kCards, QString(),
                            json(QJsonArray{QJsonObject{{QStringLiteral("kind"), QStringLiteral("delete")},
                                                        {QStringLiteral("original"), requestKey(sequence)}}})});
  ASSERT_EQ(remove.code, 0) << remove.err.toStdString();
  // The company and number are enough here, since the number was above all others of the company
  // when it was given.
  EXPECT_EQ(count(QStringLiteral("SELECT 1 FROM NM_VOREL WHERE COD_EMPR = 1 AND RMT_SOLI = %1").arg(sequence)), 0);
}

TEST_P(ZentioctlSessionTest, GetFileServesOnlyTheDataFolder) {
  QFile logo(QDir(demo_->filesDir()).filePath(QStringLiteral("logos/logo_1.bmp")));
  ASSERT_TRUE(logo.open(QIODevice::ReadOnly));
  // Read straight from disk, so the comparison covers the file's exact content; the answer carries
  // bytes as Base64.
  const QString expected = QString::fromLatin1(logo.readAll().toBase64());
  QFile outside(demo_->dir.filePath(QStringLiteral("fuera.txt")));
  ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
  outside.write("no se sirve");
  // Closing flushes the text, so the file is complete on disk before the server is asked for
  // anything.
  outside.close();

  struct Case {
    const char* path;
    bool served;
  };
  // The refused paths climb out directly, climb out after starting in a real folder, and name an
  // absolute path. The second shows that looking at the start of a path would not be enough.
  const Case cases[] = {
      {"logos/logo_1.bmp", true}, {"../fuera.txt", false}, {"logos/../../fuera.txt", false}, {"/etc/passwd", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Generic takes the name of an operation with its inputs in one array, and a second argument,
    // null here, that the answer returns filled with the outputs.
    const Outcome get = demo_->as(
        "CNOMINA", {QStringLiteral("call"), QStringLiteral("Generic"),
                    json(QJsonArray{QStringLiteral("GetFile"), QString::fromLatin1(c.path)}), QStringLiteral("null")});
    // A refused path is not a failed call: the command succeeds, and the refusal is in the result
    // and outputs.
    ASSERT_EQ(get.code, 0) << get.err.toStdString();
    const QJsonObject answer = get.json();
    const QJsonArray outputs = answer.value(u"args").toArray().at(1).toArray();
    if (c.served) {
      EXPECT_EQ(answer.value(u"result").toInt(), 0);
      EXPECT_EQ(outputs.at(1).toObject().value(u"bytes").toString(), expected);
    } else {
      // A refusal gives a non-zero result and a message as the sole output. The size check makes
      // sure no file content follows the message.
      EXPECT_NE(answer.value(u"result").toInt(), 0);
      EXPECT_FALSE(outputs.at(0).toString().isEmpty());
      EXPECT_EQ(outputs.size(), 1) << get.out.toStdString();
    }
  }
}

// Runs each test above once per engine, with the engine's name at the end of the test name, so one
// engine can be selected with a filter.
INSTANTIATE_TEST_SUITE_P(Engines, ZentioctlSessionTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const auto& testInfo) { return engineName(testInfo.param); });

#endif

}  // namespace
}  // namespace zentio::server::testing
