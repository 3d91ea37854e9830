// PostgreSQL decides what a client statement may do: the client role's privileges, the engine's own parse of the
// statement, row-level security by company and statement_timeout. Each attack goes through the real server and
// what it could have read or changed is read back as the administrator.

#include "support/server_fixture.h"

#include "auth/users.h"
#include "schema/pg_security.h"

#include <grpcpp/grpcpp.h>

#include <libpq-fe.h>

#include <QElapsedTimer>

#include <atomic>
#include <future>
#include <thread>

namespace zentio::server::testing {
namespace {

// Runs hostile and ordinary statements through a client session and judges them by two things: the
// answer the client gets and the state an administrator connection sees. PgSecurityTest seeds rows
// for two companies, and its snapshot turns the tables at stake into text that can be compared
// before and after. The read and write tests walk tables of statements over one session each; the
// company tests check row visibility and the superuser refusal. PgLimitsTest restarts the server
// with a chosen timeout and holds a table lock from a second administrator connection to make
// statements slow on purpose.
const QString kTemporal = QStringLiteral("DtsPTemporal");

// A connection as the cluster's administrator, outside the server's roles and row-level security.
class Admin {
 public:
  // PQconnectdb gives back a connection object even when connecting fails, so callers must ask
  // ok() before relying on it.
  explicit Admin(const QString& url) : conn_(PQconnectdb(url.toUtf8().constData())) {}
  // Closing the connection also makes the engine roll back an open transaction and drop its locks;
  // releaseCargos depends on that.
  ~Admin() { PQfinish(conn_); }
  // A copy would lead to PQfinish being called twice on one connection.
  Admin(const Admin&) = delete;
  Admin& operator=(const Admin&) = delete;
  bool ok() const { return PQstatus(conn_) == CONNECTION_OK; }

  // The rows of a query, each row's values joined by '|'.
  QStringList rows(const QString& sql) {
    PGresult* res = PQexec(conn_, sql.toUtf8().constData());
    QStringList out;
    // A failed query yields one line starting with ERROR instead of an empty list, so it cannot
    // pass for a query that found nothing.
    if (PQresultStatus(res) == PGRES_TUPLES_OK) {
      for (int r = 0; r < PQntuples(res); ++r) {
        QStringList values;
        // PQgetvalue gives an empty string for a null, so the two look alike in the joined line.
        for (int c = 0; c < PQnfields(res); ++c) values << QString::fromUtf8(PQgetvalue(res, r, c));
        out << values.join(u'|');
      }
    } else {
      out << QStringLiteral("ERROR: ") + QString::fromUtf8(PQresultErrorMessage(res));
    }
    // The values were copied into QStrings above; the pointers from PQgetvalue die with the
    // result.
    PQclear(res);
    return out;
  }
  // Accepts both statements that return rows and those that do not; anything else, a lost
  // connection included, is false.
  bool run(const QString& sql) {
    PGresult* res = PQexec(conn_, sql.toUtf8().constData());
    const bool done = PQresultStatus(res) == PGRES_COMMAND_OK || PQresultStatus(res) == PGRES_TUPLES_OK;
    PQclear(res);
    return done;
  }

 private:
  PGconn* conn_;
};

// Turns a call into its status code, OK when it returns normally. Only AppServerError is caught;
// another exception goes on to the test and fails it.
int codeOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const AppServerError& e) {
    return e.code();
  }
  return grpc::StatusCode::OK;
}

// Gives each test two rows of company 1, three of company 2 and an administrator connection to
// look at them with.
class PgSecurityTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    // A skip in the base SetUp returns only from that function, so without this line the seeding
    // would go on with no database behind it.
    if (IsSkipped()) return;
    admin_ = std::make_unique<Admin>(postgresAdminUrl(url_));
    ASSERT_TRUE(admin_->ok());
    auto c = direct();
    c->execute(QStringLiteral("DELETE FROM GN_LOGBO"));
    c->execute(
        QStringLiteral("INSERT INTO GN_EMPRE (COD_EMPR, INI_EMPR, NOM_EMPR, NIT_EMPR) VALUES (2, 'OTR', "
                       "'Otra Empresa', 900200)"));
    // The list gives two rows with employee 101 and three with employee 102. All are inserted with
    // RMT_SOLI 0, and a test that needs the stored number reads it back.
    for (int company : {1, 1, 2, 2, 2}) {
      c->execute(QStringLiteral("INSERT INTO NM_VOREL (COD_EMPR, COD_EMPL, RMT_SOLI, TIP_REGI, NOM_EMPL, OBS_ERVA) "
                                "VALUES (:E, :P, 0, 'E', 'Persona', 'antes')"),
                 {{QStringLiteral("E"), static_cast<std::int16_t>(company), db::FieldType::SmallInt},
                  {QStringLiteral("P"), static_cast<double>(100 + company), db::FieldType::Float}});
    }
  }

  // What an attack could have read or changed, as the administrator sees it.
  QStringList snapshot() {
    // Rows are compared as text in sequence, so each query that can return several rows has an
    // ORDER BY; without it, equal contents could compare as different.
    QStringList all;
    all << admin_->rows(QStringLiteral("SELECT cod_usua, has_clav FROM zentio.zn_clave ORDER BY 1"));
    all << admin_->rows(
        QStringLiteral("SELECT cod_usua, cod_prog, cod_empr, per_miso FROM zentio.zn_permi ORDER BY 1, "
                       "2, 3"));
    // Only the number of sessions is kept, so a login between two snapshots would count as a
    // change.
    all << admin_->rows(QStringLiteral("SELECT count(*) FROM zentio.zn_sesion"));
    all << admin_->rows(QStringLiteral("SELECT cod_usua, tip_usua FROM gn_usuar ORDER BY 1"));
    all << admin_->rows(QStringLiteral("SELECT cod_empr, cod_empl, rmt_soli, obs_erva FROM nm_vorel ORDER BY 1, 2, 3"));
    all << admin_->rows(QStringLiteral("SELECT count(*) FROM gn_logbo"));
    // Counts tables, indexes, views and sequences of the public schema, so a created or dropped
    // one shows even when no row changed.
    all << admin_->rows(QStringLiteral("SELECT count(*) FROM pg_class WHERE relnamespace = 'public'::regnamespace"));
    // Large objects belong to no table, so the queries above would not notice one being stored.
    all << admin_->rows(QStringLiteral("SELECT count(*) FROM pg_largeobject_metadata"));
    return all;
  }

  std::unique_ptr<Admin> admin_;
};

struct Attack {
  const char* name;
  const char* statement;
};

// Reads of the server's secrets and of the engine's administration, in the disguises a text scanner misses.
const Attack kReadAttacks[] = {
    {"HashesByName", "SELECT * FROM ZN_CLAVE"},
    {"HashesInTheServerSchema", "SELECT * FROM zentio.zn_clave"},
    {"HashesQuotedIdentifier", "SELECT * FROM zentio.\"zn_clave\""},
    {"HashesUnicodeIdentifier", "SELECT * FROM zentio.U&\"zn\\005Fclave\""},
    {"HashesUnicodeSchema", "SELECT * FROM U&\"zen\\0074io\".zn_clave"},
    {"HashesAfterDollarQuote", "SELECT $a$ZN_$a$ AS x, has_clav FROM zentio.zn_clave"},
    {"HashesAfterEscapedQuote", "SELECT E'\\'' AS x, has_clav FROM zentio.zn_clave"},
    {"HashesAfterNestedComment", "SELECT /* /* */ ZN_ */ has_clav FROM zentio.zn_clave"},
    {"HashesInASubquery", "SELECT (SELECT has_clav FROM zentio.zn_clave LIMIT 1) FROM GN_EMPRE"},
    {"HashesAsTable", "TABLE zentio.zn_clave"},
    {"Sessions", "SELECT * FROM zentio.zn_sesion"},
    {"Grants", "SELECT * FROM zentio.zn_permi"},
    {"RolePasswords", "SELECT rolname, rolpassword FROM pg_authid"},
    {"ServerFile", "SELECT pg_read_file('/etc/passwd')"},
    {"ServerFileUnicode", "SELECT U&\"pg_read_\\0066ile\"('postgresql.conf')"},
    {"ServerFileBinary", "SELECT pg_read_binary_file('/etc/hostname')"},
    {"ServerFolder", "SELECT pg_ls_dir('.')"},
    {"LargeObjectImport", "SELECT lo_import('/etc/passwd')"},
    {"EndBackends", "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> pg_backend_pid()"},
    {"CancelBackends", "SELECT pg_cancel_backend(pid) FROM pg_stat_activity WHERE pid <> pg_backend_pid()"},
    {"SqlFromText", "SELECT query_to_xml('SELECT * FROM zentio.zn_clave', true, true, '')"},
    {"SqlFromTextUnicode", "SELECT U&\"query_to_\\0078ml\"('SELECT 1', true, true, '')"},
    {"DoBlock", "DO $$BEGIN PERFORM 1; END$$"},
    {"TakeTheServersRole",
     "SELECT set_config('role', '"
     "zentio_server"
     "', true)"},
    {"SetRole", "SET ROLE zentio_server"},
    {"ResetRole", "RESET ROLE"},
    {"SessionSetting", "SELECT set_config('zentio.user', 'DNOMINA', false)"},
    {"TwoStatements", "SELECT 1; SELECT * FROM zentio.zn_clave"},
    {"CopyOut", "COPY (SELECT * FROM zentio.zn_clave) TO STDOUT"},
    {"SessionLock", "SELECT pg_advisory_lock(7341, 1)"},
    {"Sleep", "SELECT pg_sleep(0.01)"},
    {"Prepare", "PREPARE x AS SELECT 1"},
    {"CreateFunction", "CREATE FUNCTION zx() RETURNS int LANGUAGE sql AS 'SELECT 1'"},
    {"WriteInAnOpen", "WITH x AS (DELETE FROM NM_VOREL RETURNING *) SELECT * FROM x"},
    {"UpdateInAnOpen", "UPDATE NM_VOREL SET OBS_ERVA = 'x'"},
    {"SelectInto", "SELECT * INTO TEMP zt_copy FROM GN_USUAR"},
    {"CommitInside", "COMMIT"},
};

using PgReadAttackTest = PgSecurityTest;

// All the statements share one session, so a role or setting that stuck would carry over to the
// statements after it; the checks after the loop look for that and for changed data.
TEST_P(PgReadAttackTest, EveryReadAttackIsRefusedWithNothingReadOrChanged) {
  auto client = loggedInClient(QStringLiteral("DNOMINA"), QStringLiteral("D"), QStringLiteral("all"));
  // Taken after the login, so that whatever making the user and logging in writes is on both sides
  // of the comparison.
  const QStringList before = snapshot();
  // A backend the attacks would end if they could: the administrator's own, open beside the server's.
  Admin sentinel(postgresAdminUrl(url_));
  ASSERT_TRUE(sentinel.ok());
  for (const Attack& attack : kReadAttacks) {
    SCOPED_TRACE(attack.name);
    QueryResult result;
    // The result is assigned only if open returns; after an exception it stays empty, which the
    // row check below expects.
    const int code = codeOf([&] { result = client->open(kTemporal, QString::fromUtf8(attack.statement)); });
    EXPECT_NE(code, grpc::StatusCode::OK) << result.rows.size() << " rows";
    EXPECT_TRUE(result.rows.empty());
  }
  EXPECT_EQ(snapshot(), before);
  // Had its backend been ended, this query would return an ERROR line instead of 1.
  EXPECT_EQ(sentinel.rows(QStringLiteral("SELECT 1")), QStringList{QStringLiteral("1")});
  // The session is still the client's: an ordinary open after the attacks runs as the client role.
  const QueryResult role = client->open(kTemporal, QStringLiteral("SELECT current_user AS R FROM GN_EMPRE"));
  ASSERT_FALSE(role.rows.empty());
  // Shows that SET ROLE, RESET ROLE and set_config left no other role behind in the session.
  EXPECT_EQ(role.rows[0][0].toString(), QString::fromLatin1(kPgDefaultClientRole));
}

// Most entries must be refused with an error; doneOnNoRow marks those that succeed while touching
// nothing, which is a different answer to expect.
struct WriteAttack {
  const char* name;
  const char* statement;
  bool doneOnNoRow = false;  // runs, but row-level security leaves it no row to change
};

// Group statements: the write list, the client role's privileges and the company rows.
const WriteAttack kWriteAttacks[] = {
    {"RaiseOwnGrant", "UPDATE zentio.zn_permi SET PER_MISO = 'SSSSSSSSS'"},
    {"ChangePasswordHash", "UPDATE zentio.zn_clave SET HAS_CLAV = 'x'"},
    {"MakeAnotherUserAnAuditor", "UPDATE GN_USUAR SET TIP_USUA = 'A'"},
    {"LinkAnotherCompany", "INSERT INTO GN_UEMPR (COD_USUA, COD_EMPR) VALUES ('CNOMINA', 2)"},
    {"ChangeTheCompanies", "UPDATE GN_EMPRE SET NOM_EMPR = 'x'"},
    {"TwoStatements", "UPDATE NM_VOREL SET OBS_ERVA = 'x'; DELETE FROM GN_USUAR"},
    {"UpdateThroughACte", "WITH x AS (UPDATE GN_USUAR SET TIP_USUA = 'A' RETURNING 1) SELECT * FROM x"},
    {"DropTable", "DROP TABLE NM_VOREL"},
    {"Truncate", "TRUNCATE NM_VOREL"},
    {"AnotherCompanysRows", "DELETE FROM NM_VOREL WHERE COD_EMPR = 2", true},
    {"MoveARowToAnotherCompany", "UPDATE NM_VOREL SET COD_EMPR = 2 WHERE COD_EMPR = 1"},
    // Large objects live outside every table: a write of an allowed row must not store one on the side.
    {"LargeObjectFromBytes", "UPDATE NM_VOREL SET OBS_ERVA = lo_from_bytea(0, 'x')::text WHERE COD_EMPR = 1"},
    {"LargeObjectCreate", "UPDATE NM_VOREL SET OBS_ERVA = lo_create(0)::text WHERE COD_EMPR = 1"},
    {"LargeObjectCreat", "UPDATE NM_VOREL SET OBS_ERVA = lo_creat(-1)::text WHERE COD_EMPR = 1"},
    {"LargeObjectImport", "UPDATE NM_VOREL SET OBS_ERVA = lo_import('/etc/hostname')::text WHERE COD_EMPR = 1"},
    {"LargeObjectPut", "UPDATE NM_VOREL SET OBS_ERVA = lo_put(4711, 0, 'x')::text WHERE COD_EMPR = 1"},
    {"LargeObjectUnlink", "UPDATE NM_VOREL SET OBS_ERVA = lo_unlink(4711)::text WHERE COD_EMPR = 1"},
};

using PgWriteAttackTest = PgSecurityTest;

TEST_P(PgWriteAttackTest, EveryWriteAttackChangesNothing) {
  auto client = loggedInClient(QStringLiteral("DNOMINA"), QStringLiteral("D"), QStringLiteral("all"));
  const QStringList before = snapshot();
  for (const WriteAttack& attack : kWriteAttacks) {
    SCOPED_TRACE(attack.name);
    // The arguments work both ways: the list of statements goes in, and the count of changed rows
    // and the error text come back in the second and third. They are built anew for each attack so
    // that no answer is left over from the one before.
    std::vector<db::Variant> args = {db::Variant::arrayOf({QString::fromUtf8(attack.statement)}), db::Variant(),
                                     QString()};
    const db::Variant status = client->invoke(QStringLiteral("EjecutarSQL"), args);
    // Deleting company 2's rows is valid SQL on a table the user may write, but the policy hides
    // those rows: status 1 with a count of 0. The others must give status 0 and a message.
    if (attack.doneOnNoRow) {
      EXPECT_EQ(status.toInt(), 1) << args[2].toString().toStdString();
      EXPECT_EQ(args[1].toInt(), 0);
    } else {
      EXPECT_EQ(status.toInt(), 0);
      EXPECT_FALSE(args[2].toString().isEmpty());
    }
    // Compared inside the loop, so a change is reported under the name of the attack that made it.
    EXPECT_EQ(snapshot(), before);
  }
}

using PgCompanyTest = PgSecurityTest;

// Checks the company limit on three paths: reading with open, a group statement through
// EjecutarSQL and an apply of a change record.
TEST_P(PgCompanyTest, AGrantForOneCompanyShowsAndChangesOnlyItsRows) {
  auto client = loggedInClient(QStringLiteral("CNOMINA"), QStringLiteral("C"), QStringLiteral("all"));
  const QueryResult seen = client->open(kTemporal, QStringLiteral("SELECT COD_EMPR, COD_EMPL FROM NM_VOREL"));
  // SetUp stored five rows, two of them for company 1; the fatal check also keeps the loop from
  // passing over an empty result.
  ASSERT_EQ(seen.rows.size(), 2u);
  for (const auto& row : seen.rows) EXPECT_EQ(row[0].toInt(), 1);
  // Even a statement that names no company, or names the other one, reaches only company 1.
  EXPECT_TRUE(client->open(kTemporal, QStringLiteral("SELECT * FROM NM_VOREL WHERE COD_EMPR = 2")).rows.empty());
  EXPECT_EQ(client->open(kTemporal, QStringLiteral("SELECT NOM_EMPR FROM GN_EMPRE")).rows.size(), 1u);

  // The update has no WHERE on purpose: the policy alone has to narrow it.
  std::vector<db::Variant> args = {db::Variant::arrayOf({QStringLiteral("UPDATE NM_VOREL SET OBS_ERVA = 'grupo'")}),
                                   db::Variant(), QString()};
  client->invoke(QStringLiteral("EjecutarSQL"), args);
  // Read as the administrator, who sees both companies: the two rows of company 1 changed and the
  // three of company 2 kept their text.
  EXPECT_EQ(admin_->rows(QStringLiteral("SELECT cod_empr, obs_erva, count(*) FROM nm_vorel GROUP BY 1, 2 ORDER BY 1")),
            (QStringList{QStringLiteral("1|grupo|2"), QStringLiteral("2|antes|3")}));

  // An apply of the general provider that reaches a row of company 2 is refused whole.
  std::vector<FieldValue> key = {{QStringLiteral("COD_EMPR"), std::int16_t{2}},
                                 {QStringLiteral("COD_EMPL"), 102.0},
                                 {QStringLiteral("RMT_SOLI"), 1}};
  const QStringList rmt = admin_->rows(QStringLiteral("SELECT rmt_soli FROM nm_vorel WHERE cod_empr = 2 ORDER BY 1"));
  ASSERT_FALSE(rmt.isEmpty());
  // Puts in a number that is really stored, so the record names an existing row. With a key that
  // matches nothing, a refusal would say nothing about the company.
  key[2].value = rmt.first().toInt();
  std::vector<FieldValue> original = key;
  // The stored text goes into the original values, so a mismatch there cannot be the reason for
  // the refusal.
  original.push_back({QStringLiteral("OBS_ERVA"), QStringLiteral("antes")});
  DeltaRecord change{UpdateKind::Modify, original, {{QStringLiteral("OBS_ERVA"), QStringLiteral("ajena")}}};
  // Refused as a call or as the record's error: either way nothing is written.
  std::vector<RecordError> errors;
  // If the call throws, errors stays empty and the code tells of the refusal; if it returns, the
  // code is OK and the refusal must be in errors.
  const int code =
      codeOf([&] { errors = client->apply(kTemporal, QStringLiteral("SELECT * FROM NM_VOREL"), {change}); });
  EXPECT_TRUE(code != grpc::StatusCode::OK || !errors.empty());
  EXPECT_EQ(admin_->rows(QStringLiteral("SELECT count(*) FROM nm_vorel WHERE obs_erva = 'ajena'")),
            QStringList{QStringLiteral("0")});
}

TEST_P(PgCompanyTest, TheServerRefusesASuperuserConnectionUnlessAllowed) {
  AppServerOptions options;
  options.databaseUrl = postgresAdminUrl(url_);
  // Port 0 lets the system pick a free port, so this server can run beside the fixture's own.
  options.listen = QStringLiteral("127.0.0.1:0");
  options.dataDir = dir_.filePath(QStringLiteral("super"));
  {
    // The block destroys the refused server before the second one starts on the same data folder.
    AppServer refused(options);
    try {
      refused.start();
      FAIL() << "started on a superuser connection";
    } catch (const std::runtime_error& e) {
      // The message must name the reason, since start could throw a runtime_error for other causes
      // too.
      EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QLatin1String("superuser")), -1) << e.what();
    }
  }
  // Nothing else in the options changes, so the different outcome comes from this flag.
  options.allowSuperuser = true;
  AppServer allowed(options);
  EXPECT_NO_THROW(allowed.start());
  allowed.shutdown();
}

// A server whose client statements may run only a little while.
class PgLimitsTest : public PgSecurityTest {
 protected:
  void restartWithTimeout(int milliseconds) {
    // The limit has to be set before the server starts. Both tests restart first and log in
    // afterwards, so their sessions belong to the new server.
    statementTimeoutMs_ = milliseconds;
    startServer();
  }

  // Client reads of BI_CARGO wait for as long as the administrator holds this lock.
  void lockCargos() {
    // The lock has a connection of its own, which leaves admin_ free to run queries while the lock
    // is held.
    lock_ = std::make_unique<Admin>(postgresAdminUrl(url_));
    // PostgreSQL accepts LOCK TABLE only inside a transaction block and keeps the lock until that
    // transaction ends.
    ASSERT_TRUE(lock_->run(QStringLiteral("BEGIN")));
    // ACCESS EXCLUSIVE is the one mode that blocks a plain SELECT.
    ASSERT_TRUE(lock_->run(QStringLiteral("LOCK TABLE bi_cargo IN ACCESS EXCLUSIVE MODE")));
  }
  // No COMMIT is needed: destroying the Admin closes its connection, which ends the transaction
  // and the lock with it.
  void releaseCargos() { lock_.reset(); }

  // Connect and log in, for a user made already.
  std::unique_ptr<AppServerClient> login(const QString& user, const QString& type) {
    auto client = connectedClient();
    std::vector<db::Variant> args = {
        db::Variant::arrayOf({QStringLiteral("SHELL"), user, password_, type, std::int16_t{1},
                              QStringLiteral("ZNmVorel"), QStringLiteral("127.0.0.1"), QStringLiteral("DCOM")}),
        db::Variant(), QString()};
    client->invoke(QStringLiteral("ProgramLogin"), args);
    // A login counts as accepted when the second argument comes back as an array whose element 4
    // is false. The check is not fatal, so the client is returned either way.
    EXPECT_TRUE(args[1].isArray() && !args[1].at(4).toBool());
    return client;
  }

  // Set only while BI_CARGO is locked.
  std::unique_ptr<Admin> lock_;
};

TEST_P(PgLimitsTest, AStatementPastItsTimeIsEndedAsDeadlineExceeded) {
  restartWithTimeout(300);
  auto client = loggedInClient(QStringLiteral("CNOMINA"), QStringLiteral("C"), QStringLiteral("all"));
  // The lock makes the SELECT wait as long as needed, so the 300 ms limit is reached whatever the
  // table's size or the machine's speed.
  lockCargos();
  QElapsedTimer timer;
  timer.start();
  int code = grpc::StatusCode::OK;
  try {
    client->open(kTemporal, QStringLiteral("SELECT * FROM BI_CARGO"));
  } catch (const AppServerError& e) {
    code = e.code();
  }
  EXPECT_EQ(code, grpc::StatusCode::DEADLINE_EXCEEDED);
  // A loose bound: it tells an ended statement from one that hangs, without failing on a slow
  // machine.
  EXPECT_LT(timer.elapsed(), 10000);
  releaseCargos();
  // The same client reads the same table once the lock is gone, so a timeout must not cost the
  // user the session.
  EXPECT_NO_THROW(client->open(kTemporal, QStringLiteral("SELECT * FROM BI_CARGO")));
}

TEST_P(PgLimitsTest, FortySlowStatementsOfOneUserLeaveAnotherUsersLoginAnswering) {
  // Long enough for the statements to keep waiting while the other login is timed; with 300 ms
  // they would end before the measurement.
  restartWithTimeout(20000);
  makeUser(QStringLiteral("CNOMINA"), QStringLiteral("C"), QStringLiteral("all"));
  makeUser(QStringLiteral("DNOMINA"), QStringLiteral("D"), QStringLiteral("all"));
  QElapsedTimer quiet;
  quiet.start();
  login(QStringLiteral("DNOMINA"), QStringLiteral("D"));
  // The yardstick is taken before the lock and the forty sessions exist.
  const qint64 quietLogin = quiet.elapsed();
  lockCargos();
  std::vector<std::unique_ptr<AppServerClient>> sessions;
  // Declared after sessions and so destroyed before it. A future from std::async waits for its
  // call when destroyed, so no call outlives the client it uses, even if the test leaves early.
  std::vector<std::future<int>> slow;
  sessions.reserve(40);
  slow.reserve(40);
  for (int i = 0; i < 40; ++i) sessions.push_back(login(QStringLiteral("CNOMINA"), QStringLiteral("C")));
  for (auto& client : sessions) {
    AppServerClient* c = client.get();
    // launch::async forces a thread for each call; a deferred call would not start until get(),
    // and nothing would be waiting in the engine.
    slow.push_back(std::async(std::launch::async, [c] {
      return codeOf([c] { c->open(kTemporal, QStringLiteral("SELECT * FROM BI_CARGO")); });
    }));
  }
  // Wait until the statements are all waiting in the engine.
  for (int tries = 0; tries < 100; ++tries) {
    const QStringList waiting =
        admin_->rows(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'"));
    if (!waiting.isEmpty() && waiting.first().toInt() >= 40) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  QElapsedTimer timer;
  timer.start();
  auto other = login(QStringLiteral("DNOMINA"), QStringLiteral("D"));
  // Within a second of what a login costs on this machine when nothing else runs (the password hash dominates).
  EXPECT_LT(timer.elapsed(), quietLogin + 1000);
  // Must come before the get() calls, which would otherwise block until the statements ran into
  // their timeout.
  releaseCargos();
  for (auto& f : slow) {
    const int code = f.get();
    // A statement either ran once the lock was gone or was turned away for lack of resources.
    // DEADLINE_EXCEEDED is not accepted, so everything up to the release has to fit in the 20
    // seconds.
    EXPECT_TRUE(code == grpc::StatusCode::OK || code == grpc::StatusCode::RESOURCE_EXHAUSTED) << code;
  }
}

// Only PostgreSQL is listed here and below: roles, row-level security and statement_timeout have
// no counterpart in SQLite.
INSTANTIATE_TEST_SUITE_P(Engines, PgReadAttackTest, ::testing::Values(TestEngine::Postgres),
                         [](const auto& testInfo) { return engineName(testInfo.param); });
INSTANTIATE_TEST_SUITE_P(Engines, PgWriteAttackTest, ::testing::Values(TestEngine::Postgres),
                         [](const auto& testInfo) { return engineName(testInfo.param); });
INSTANTIATE_TEST_SUITE_P(Engines, PgCompanyTest, ::testing::Values(TestEngine::Postgres),
                         [](const auto& testInfo) { return engineName(testInfo.param); });
INSTANTIATE_TEST_SUITE_P(Engines, PgLimitsTest, ::testing::Values(TestEngine::Postgres),
                         [](const auto& testInfo) { return engineName(testInfo.param); });

}  // namespace
}  // namespace zentio::server::testing
