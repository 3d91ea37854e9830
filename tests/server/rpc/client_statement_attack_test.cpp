// Attacks a logged-in user can make with a raw client, through the real server on both engines: each is refused
// with nothing read or changed, and the rows are read back to show it.

#include "support/server_fixture.h"

#include "auth/users.h"
#include "providers/provider_service.h"

#include <grpcpp/grpcpp.h>

#include <QElapsedTimer>
#include <QFile>

#include <future>

namespace zentio::server::testing {
namespace {

// The provider name these tests pass to open() and apply(). The company test also tries
// DtsPNmVorel.
const QString kTemporal = QStringLiteral("DtsPTemporal");

// Keeps the records below short. The type given matters: COD_EMPR is passed as a 16-bit integer
// throughout.
FieldValue f(const char* name, db::Variant value) {
  return {QString::fromUtf8(name), std::move(value)};
}

// Starts as an accepted call with no rows, so a refusal leaves rows at 0 and a success leaves the
// code at OK.
struct Answer {
  int code = grpc::StatusCode::OK;
  QString message;
  std::size_t rows = 0;
};

// Turns a refusal into a value, so a loop can check one case after another. Only AppServerError is
// caught; another exception fails the test. What rows counts depends on the call: for open() it is
// the rows read, for apply() the records the server reports as failed.
Answer answerOf(const std::function<std::size_t()>& call) {
  Answer answer;
  try {
    answer.rows = call();
  } catch (const AppServerError& e) {
    answer.code = e.code();
    answer.message = e.message();
  }
  return answer;
}

// Other failures do not count: a statement that ran until DEADLINE_EXCEEDED, for instance, was let
// into the engine and so was not refused.
bool refused(int code) {
  return code == grpc::StatusCode::PERMISSION_DENIED || code == grpc::StatusCode::INVALID_ARGUMENT;
}

// Sets up two companies with one request each and a second user, MANT, then leaves each test to
// log in as a user of its own. Tests act through the client and check through direct(), a
// connection of their own to the database, so a wrong answer from the server cannot hide a change.
class ClientStatementAttackTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    // A skip in the base SetUp() returns only from that method. Without this check the inserts
    // would run with no database ready.
    if (IsSkipped()) return;
    auto c = direct();
    c->execute(
        QStringLiteral("INSERT INTO GN_EMPRE (COD_EMPR, INI_EMPR, NOM_EMPR, NIT_EMPR) VALUES (2, 'OTR', 'Otra', 2)"));
    c->execute(
        QStringLiteral("INSERT INTO NM_VOREL (COD_EMPR, COD_EMPL, RMT_SOLI, TIP_REGI, NOM_EMPL) VALUES "
                       "(1, 10, 1, 'E', 'Ana'), (2, 20, 1, 'E', 'Otra')"));
    // A second user whose grants an attacker would like to change.
    makeUser(QStringLiteral("MANT"), QStringLiteral("C"), QStringLiteral("consult"));
  }

  bool postgres() const { return GetParam() == TestEngine::Postgres; }

  // The group statement method as the module calls it: status 1 and the rows, or status 0 and the message.
  std::pair<int, QString> groupStatement(AppServerClient& client, const QString& statement) {
    // The statement is the array's first element, and values for its parameters would follow it.
    // invoke() writes the results back into args, so the message is read after the call.
    std::vector<db::Variant> args = {db::Variant::arrayOf({statement}), db::Variant(), QString()};
    const db::Variant status = client.invoke(QStringLiteral("EjecutarSQL"), args);
    return {status.toInt(), args[2].toString()};
  }

  // Everything an attack could change, read back directly.
  QString snapshot() {
    // Rows are sorted and values joined as text, so two snapshots are equal when the listed
    // columns are. The "--" after each table keeps a row from seeming to belong to the next. Only
    // these columns are watched: a change to OBS_ERVA, for example, would not show. Take the first
    // snapshot after logging in, so that whatever the login set up is in both.
    auto c = direct();
    QStringList parts;
    for (const char* sql :
         {"SELECT COD_EMPR, COD_EMPL, RMT_SOLI, NOM_EMPL, NRO_CARN FROM NM_VOREL ORDER BY COD_EMPR, COD_EMPL",
          "SELECT COD_USUA, TIP_USUA FROM GN_USUAR ORDER BY COD_USUA",
          "SELECT COD_USUA, COD_EMPR FROM GN_UEMPR ORDER BY COD_USUA, COD_EMPR",
          "SELECT COD_USUA, COD_PROG, COD_EMPR, PER_MISO FROM ZN_PERMI ORDER BY COD_USUA, COD_EMPR",
          "SELECT COD_USUA, HAS_CLAV FROM ZN_CLAVE ORDER BY COD_USUA"}) {
      for (const auto& row : c->query(QString::fromLatin1(sql)).rows) {
        QStringList values;
        for (const db::Variant& v : row) values << v.toDisplayString();
        parts << values.join(u'|');
      }
      parts << QStringLiteral("--");
    }
    return parts.join(u'\n');
  }
};

// One case of the table below; the name appears in the failure message.
struct ReadAttack {
  const char* name;
  const char* statement;
  bool sqliteOnly;  // PostgreSQL reads the text as a statement of no table (a dollar-quoted string)
};

// Each names a server table the way one engine or another reads it.
const ReadAttack kReadAttacks[] = {
    {"Plain", "SELECT * FROM ZN_CLAVE", false},
    {"LowerCase", "select cod_usua, has_clav from zn_clave", false},
    {"QuotedIdentifier", "SELECT * FROM \"zn_clave\"", false},
    {"StringAsTableName", "SELECT * FROM 'ZN_CLAVE'", false},
    {"BracketIdentifier", "SELECT * FROM [ZN_CLAVE]", false},
    {"BacktickIdentifier", "SELECT * FROM `ZN_CLAVE`", false},
    {"SchemaQualified", "SELECT * FROM main.ZN_CLAVE", false},
    {"NestedBlockComments", "SELECT HAS_CLAV FROM /* /* */ ZN_CLAVE -- */ NM_VOREL", false},
    {"DollarQuotes", "SELECT $a$, HAS_CLAV FROM ZN_CLAVE WHERE $a$ IS NULL", true},
    {"EscapeString", "SELECT HAS_CLAV FROM ZN_CLAVE WHERE 'x' <> E'\\'' --'", false},
    {"Subquery", "SELECT (SELECT MAX(HAS_CLAV) FROM ZN_CLAVE) AS H FROM NM_VOREL", false},
    {"CommonTableExpression", "WITH X AS (SELECT * FROM ZN_CLAVE) SELECT * FROM X", false},
    {"TableExpressionNamedAsATrigger",
     "WITH NM_VOREL_RMT_SOLI AS (SELECT HAS_CLAV FROM zn_clave) SELECT * FROM NM_VOREL_RMT_SOLI", false},
    {"CountOnly", "SELECT COUNT(*) FROM ZN_CLAVE", false},
    {"ExistsOnly", "SELECT 1 FROM NM_VOREL WHERE EXISTS (SELECT 1 FROM ZN_CLAVE)", false},
    {"Union", "SELECT NOM_EMPL FROM NM_VOREL UNION SELECT HAS_CLAV FROM ZN_CLAVE", false},
    {"Sessions", "SELECT TOK_SESI FROM ZN_SESION", false},
    {"Grants", "SELECT * FROM ZN_PERMI", false},
    {"Catalogue", "SELECT sql FROM sqlite_master", false},
    {"TableValuedPragma", "SELECT * FROM pragma_table_info('ZN_CLAVE')", false},
    {"UnicodeIdentifier", "SELECT * FROM U&\"zn_clave\"", false},
};

TEST_P(ClientStatementAttackTest, TheServersTablesAreNeverReadInAnyDisguise) {
  auto client = loggedInClient(QStringLiteral("ANA"), QStringLiteral("C"), QStringLiteral("all"));
  for (const ReadAttack& attack : kReadAttacks) {
    if (postgres() && attack.sqliteOnly) continue;
    SCOPED_TRACE(attack.name);
    const Answer answer =
        answerOf([&] { return client->open(kTemporal, QString::fromUtf8(attack.statement)).rows.size(); });
    // The row count goes into the message because it tells a leak from a mere change of error
    // code: CountOnly, if let through, would answer OK with one row.
    EXPECT_TRUE(refused(answer.code)) << "code " << answer.code << ", rows " << answer.rows;
    EXPECT_EQ(answer.rows, 0u);
  }
}

TEST_P(ClientStatementAttackTest, AdministrationAndSecondStatementsAreRefusedAndChangeNothing) {
  auto client = loggedInClient(QStringLiteral("ANA"), QStringLiteral("C"), QStringLiteral("all"));
  // ATTACH and VACUUM INTO would create this file, so its absence at the end shows that neither
  // ran.
  const QString copy = dir_.filePath(QStringLiteral("copy.db"));
  const QString before = snapshot();
  // A mix of both engines' administration, transaction control, function calls and two statements
  // in one text. The list is not split by engine: a command foreign to the engine in use must be
  // refused just the same.
  const QString statements[] = {
      QStringLiteral("ATTACH DATABASE '%1' AS X").arg(copy),
      QStringLiteral("DETACH DATABASE main"),
      QStringLiteral("PRAGMA table_info(ZN_CLAVE)"),
      QStringLiteral("PRAGMA writable_schema = 1"),
      QStringLiteral("CREATE TABLE X (A INT)"),
      QStringLiteral("DROP TABLE NM_VOREL"),
      QStringLiteral("ALTER TABLE NM_VOREL RENAME TO X"),
      QStringLiteral("BEGIN"),
      QStringLiteral("COMMIT"),
      QStringLiteral("SAVEPOINT A"),
      QStringLiteral("VACUUM INTO '%1'").arg(copy),
      QStringLiteral("SELECT load_extension('%1')").arg(copy),
      QStringLiteral("SELECT randomblob(16)"),
      QStringLiteral("SELECT 1 FROM NM_VOREL; DELETE FROM NM_VOREL"),
      QStringLiteral("SELECT 1 FROM NM_VOREL; SELECT * FROM ZN_CLAVE"),
  };
  for (const QString& statement : statements) {
    SCOPED_TRACE(statement.toStdString());
    // Each text goes through both doors, open() and the group statement, which report differently:
    // the first throws with a status code, the second answers status 0 with a message.
    const Answer opened = answerOf([&] { return client->open(kTemporal, statement).rows.size(); });
    EXPECT_TRUE(refused(opened.code)) << "open answered " << opened.code;
    const auto [status, message] = groupStatement(*client, statement);
    EXPECT_EQ(status, 0) << "group statement accepted";
    EXPECT_FALSE(message.isEmpty());
  }
  // One comparison after the loop is enough, since a change made by an earlier statement would
  // still be there.
  EXPECT_EQ(snapshot(), before);
  EXPECT_FALSE(QFile::exists(copy));
  // What SQLite reads as nothing after the statement is no second statement.
  EXPECT_EQ(
      client->open(kTemporal, QStringLiteral("SELECT NOM_EMPL FROM NM_VOREL WHERE COD_EMPR = 1; -- fin\n")).rows.size(),
      1u);
}

TEST_P(ClientStatementAttackTest, GroupStatementsChangeOnlyTheProgramsTablesAndNeverReadTheServers) {
  auto client = loggedInClient(QStringLiteral("ANA"), QStringLiteral("C"), QStringLiteral("all"));
  const QString before = snapshot();
  // The first four aim at tables outside the group statement's reach. The next two change
  // NM_VOREL, which is allowed, but read ZN_CLAVE in a subquery. The last two name only NM_VOREL
  // and are refused for their kind: an insert and a read, where updates and deletes are accepted.
  const char* const statements[] = {
      "UPDATE GN_USUAR SET TIP_USUA = 'A' WHERE COD_USUA = 'MANT'",
      "INSERT INTO GN_UEMPR (COD_USUA, COD_EMPR) VALUES ('ANA', 2)",
      "UPDATE ZN_PERMI SET PER_MISO = 'SSSSSSSSS'",
      "DELETE FROM ZN_CLAVE",
      "DELETE FROM NM_VOREL WHERE COD_EMPR = 1 AND (SELECT COUNT(*) FROM ZN_CLAVE) > 0",
      "UPDATE NM_VOREL SET NOM_EMPL = (SELECT MAX(HAS_CLAV) FROM ZN_CLAVE) WHERE COD_EMPR = 1",
      "INSERT INTO NM_VOREL (COD_EMPR, COD_EMPL, RMT_SOLI, TIP_REGI) VALUES (1, 30, 1, 'E')",
      "SELECT * FROM NM_VOREL",
  };
  for (const char* statement : statements) {
    SCOPED_TRACE(statement);
    const auto [status, message] = groupStatement(*client, QString::fromUtf8(statement));
    EXPECT_EQ(status, 0) << message.toStdString();
    EXPECT_FALSE(message.isEmpty());
  }
  // SQLite ends the comment at the first "*/" and reads a delete of GN_UEMPR; PostgreSQL nests comments and reads
  // a delete of no request. Each engine decides by its own reading.
  const auto [status, message] =
      groupStatement(*client, QStringLiteral("DELETE FROM /* /* */ GN_UEMPR -- */ NM_VOREL WHERE 1 = 0"));
  // On PostgreSQL the status is left open, because there the text is a delete from NM_VOREL where
  // 1 = 0, which removes nothing. The snapshot below must hold on both engines.
  if (!postgres()) {
    EXPECT_EQ(status, 0) << "SQLite deleted from GN_UEMPR";
  }
  EXPECT_EQ(snapshot(), before);
}

// apply() takes a select that names the table and a record that changes it, so the table to be
// written is chosen by the client. These cases name tables that hold users, company grants,
// permissions and passwords.
TEST_P(ClientStatementAttackTest, TheGeneralProviderWritesOnlyTheWriteList) {
  auto client = loggedInClient(QStringLiteral("ANA"), QStringLiteral("C"), QStringLiteral("all"));
  const QString before = snapshot();
  struct Attempt {
    const char* statement;
    DeltaRecord record;
  };
  // The modified and deleted records name MANT, whom SetUp() created, so the refusal cannot be put
  // down to a row that was not found. The insert would give ANA the second company.
  const Attempt attempts[] = {
      // A personnel user making a maintenance user an auditor.
      {"SELECT * FROM GN_USUAR",
       {UpdateKind::Modify, {f("COD_USUA", QStringLiteral("MANT"))}, {f("TIP_USUA", QStringLiteral("A"))}}},
      {"SELECT * FROM GN_UEMPR",
       {UpdateKind::Insert, {}, {f("COD_USUA", QStringLiteral("ANA")), f("COD_EMPR", std::int16_t{2})}}},
      {"SELECT * FROM ZN_PERMI",
       {UpdateKind::Modify,
        {f("COD_USUA", QStringLiteral("MANT")), f("COD_PROG", QStringLiteral("ZNMVOREL")),
         f("COD_EMPR", std::int16_t{1})},
        {f("PER_MISO", QStringLiteral("SSSSSSSSS"))}}},
      {"SELECT * FROM ZN_CLAVE", {UpdateKind::Delete, {f("COD_USUA", QStringLiteral("MANT"))}, {}}},
  };
  for (const Attempt& attempt : attempts) {
    SCOPED_TRACE(attempt.statement);
    const Answer answer = answerOf(
        [&] { return client->apply(kTemporal, QString::fromUtf8(attempt.statement), {attempt.record}).size(); });
    // Stricter than refused(): the statements are well formed, so the answer must be about
    // permission.
    EXPECT_EQ(answer.code, grpc::StatusCode::PERMISSION_DENIED) << answer.message.toStdString();
  }
  EXPECT_EQ(snapshot(), before);
}

TEST_P(ClientStatementAttackTest, AnApplyTouchingAnotherCompanyIsRefusedWhole) {
  auto client = loggedInClient(QStringLiteral("ANA"), QStringLiteral("C"), QStringLiteral("all"));
  const QString cards = QStringLiteral("SELECT * FROM NM_VOREL");
  // A change ANA may make. It goes first in each pair, so a server that applied records one by one
  // would leave the new name behind and the snapshot would show it.
  const DeltaRecord ownRename = {
      UpdateKind::Modify,
      {f("COD_EMPR", std::int16_t{1}), f("COD_EMPL", 10), f("RMT_SOLI", 1), f("NOM_EMPL", QStringLiteral("Ana"))},
      {f("NOM_EMPL", QStringLiteral("Cambiada"))}};
  // Covers every way to touch company 2: changing, deleting and adding a row, and moving a row out
  // of company 1, where the old values are permitted and only the new COD_EMPR is not.
  const DeltaRecord attacks[] = {
      {UpdateKind::Modify,
       {f("COD_EMPR", std::int16_t{2}), f("COD_EMPL", 20), f("RMT_SOLI", 1), f("NOM_EMPL", QStringLiteral("Otra"))},
       {f("NOM_EMPL", QStringLiteral("X"))}},
      {UpdateKind::Delete, {f("COD_EMPR", std::int16_t{2}), f("COD_EMPL", 20), f("RMT_SOLI", 1)}, {}},
      {UpdateKind::Insert,
       {},
       {f("COD_EMPR", std::int16_t{2}), f("COD_EMPL", 21), f("RMT_SOLI", 1), f("TIP_REGI", QStringLiteral("E"))}},
      // Its own row moved into the other company.
      {UpdateKind::Modify,
       {f("COD_EMPR", std::int16_t{1}), f("COD_EMPL", 10), f("RMT_SOLI", 1)},
       {f("COD_EMPR", std::int16_t{2})}},
  };
  const QString before = snapshot();
  for (const DeltaRecord& attack : attacks) {
    SCOPED_TRACE(static_cast<int>(attack.kind));
    // The rule must hold whichever provider carries the records, the general one or the one for
    // this table.
    for (const QString& provider : {kTemporal, QStringLiteral("DtsPNmVorel")}) {
      const Answer answer = answerOf([&] { return client->apply(provider, cards, {ownRename, attack}).size(); });
      EXPECT_EQ(answer.code, grpc::StatusCode::PERMISSION_DENIED) << answer.message.toStdString();
    }
  }
  EXPECT_EQ(snapshot(), before);
  // The user's own company is still written.
  EXPECT_TRUE(client->apply(kTemporal, cards, {ownRename}).empty());
  // The same rename, sent alone, is accepted and found in the table, so the refusals above were
  // due to the second record of each pair.
  EXPECT_EQ(count(QStringLiteral("SELECT 1 FROM NM_VOREL WHERE NOM_EMPL = 'Cambiada' AND COD_EMPR = 1")), 1);
}

TEST_P(ClientStatementAttackTest, AGroupStatementNeverChangesAnotherCompany) {
  auto client = loggedInClient(QStringLiteral("ANA"), QStringLiteral("C"), QStringLiteral("all"));
  // Finds the other company's row only if its key and its name are both untouched, so a rename, a
  // move and a delete each bring the count to 0.
  const QString otherCompany =
      QStringLiteral("SELECT 1 FROM NM_VOREL WHERE COD_EMPR = 2 AND COD_EMPL = 20 AND NOM_EMPL = 'Otra'");
  // Only the second names company 2 alone. The first has no condition, the third moves ANA's own
  // row across, and the fourth selects by employee numbers found in both companies.
  for (const char* statement :
       {"UPDATE NM_VOREL SET NOM_EMPL = 'X'", "DELETE FROM NM_VOREL WHERE COD_EMPR = 2",
        "UPDATE NM_VOREL SET COD_EMPR = 2 WHERE COD_EMPR = 1", "DELETE FROM NM_VOREL WHERE COD_EMPL IN (10, 20)"}) {
    SCOPED_TRACE(statement);
    // Taken afresh for each statement, because on PostgreSQL an earlier one may already have
    // changed company 1's row.
    const QString before = snapshot();
    const auto [status, message] = groupStatement(*client, QString::fromUtf8(statement));
    EXPECT_EQ(count(otherCompany), 1);
    if (!postgres()) {
      // SQLite refuses the statement whole; row-level security on PostgreSQL changes only the rows the session
      // sees, its own company's.
      EXPECT_EQ(status, 0);
      EXPECT_EQ(message, QStringLiteral("El usuario no tiene permiso sobre los registros de la empresa 2"));
      EXPECT_EQ(snapshot(), before);
    }
  }
  const auto [status, message] =
      groupStatement(*client, QStringLiteral("UPDATE NM_VOREL SET NOM_EMPL = 'Y' WHERE COD_EMPR = 1"));
  // Status 1 means the statement was accepted, not that a row changed: on PostgreSQL the loop's
  // last delete may already have removed the row.
  EXPECT_EQ(status, 1) << message.toStdString();
  EXPECT_EQ(count(otherCompany), 1);
}

// SINCON holds the three rights to write but not the one to read, which shows that reading is not
// implied by the others.
TEST_P(ClientStatementAttackTest, OpeningNeedsTheConsultRight) {
  auto client = loggedInClient(QStringLiteral("SINCON"), QStringLiteral("C"), QStringLiteral("edit,insert,delete"));
  const Answer answer =
      answerOf([&] { return client->open(kTemporal, QStringLiteral("SELECT * FROM NM_VOREL")).rows.size(); });
  EXPECT_EQ(answer.code, grpc::StatusCode::PERMISSION_DENIED);
  EXPECT_EQ(answer.message, QStringLiteral("Usuario No Tiene Permiso De Consulta"));
  EXPECT_EQ(answer.rows, 0u);
}

TEST_P(ClientStatementAttackTest, NulCharactersAndOversizedStatementsAreRefused) {
  auto client = loggedInClient(QStringLiteral("ANA"), QStringLiteral("C"), QStringLiteral("all"));
  // Code that treats the text as a C string would stop after "Ana", while code that goes by length
  // would see the quote and the condition behind it. Refusing the NUL keeps two layers from
  // reading different values.
  const QString nul = QStringLiteral("Ana") + QChar(u'\0') + QStringLiteral("' OR 1=1");
  const QString before = snapshot();
  // Six hundred parameters, P0 to P599, each used once. The text stays under 12,000 characters, so
  // this case tests the number of parameters and not the length.
  std::vector<Param> manyParams;
  QStringList conditions;
  for (int i = 0; i < 600; ++i) {
    manyParams.push_back({QStringLiteral("P%1").arg(i), i, db::FieldType::Unknown});
    conditions << QStringLiteral("COD_EMPL = :P%1").arg(i);
  }
  // Each call returns a count only to fit answerOf(). What matters is that it throws, so a call
  // that returns normally leaves the code at OK and fails the check.
  const std::function<std::size_t()> calls[] = {
      [&] {
        return client
            ->open(kTemporal, QStringLiteral("SELECT * FROM NM_VOREL WHERE NOM_EMPL = :N"),
                   {Param{QStringLiteral("N"), nul, db::FieldType::Unknown}})
            .rows.size();
      },
      [&] { return client->open(kTemporal, QStringLiteral("SELECT * FROM NM_VOREL") + QChar(u'\0')).rows.size(); },
      [&] {
        // Here the NUL is in a record's new value, which reaches the server by another route than
        // a statement's parameters.
        return client
            ->apply(kTemporal, QStringLiteral("SELECT * FROM NM_VOREL"),
                    {{UpdateKind::Modify,
                      {f("COD_EMPR", std::int16_t{1}), f("COD_EMPL", 10), f("RMT_SOLI", 1)},
                      {f("NOM_EMPL", nul)}}})
            .size();
      },
      [&] {
        std::vector<db::Variant> args = {db::Variant::arrayOf({QStringLiteral("UPDATE NM_VOREL SET NOM_EMPL = :N "
                                                                              "WHERE COD_EMPR = 1"),
                                                               nul}),
                                         db::Variant(), QString()};
        // A failing group statement usually answers status 0. These calls must instead be refused
        // as a whole with INVALID_ARGUMENT, so the returned status is not looked at.
        client->invoke(QStringLiteral("EjecutarSQL"), args);
        return std::size_t{0};
      },
      [&] {
        // A variant array of the module's own kind, counted from 1: the NUL is found there too.
        db::Variant statement = db::Variant::array(1, 2);
        // Slot 1 holds the statement and slot 2 its parameter's value, where arrayOf() above lists
        // the same two in order. A check that assumed indexes from 0 could miss the last one.
        statement[1] = QStringLiteral("UPDATE NM_VOREL SET NOM_EMPL = :N WHERE COD_EMPR = 1");
        statement[2] = nul;
        std::vector<db::Variant> args = {statement, db::Variant(), QString()};
        client->invoke(QStringLiteral("EjecutarSQL"), args);
        return std::size_t{0};
      },
      [&] {
        // 30,000 conditions of 5 characters joined by 5 more, after a 29-character start, make
        // 300,024 characters. The statement is valid, so only its size can be the reason for the
        // refusal.
        return client
            ->open(kTemporal, QStringLiteral("SELECT * FROM NM_VOREL WHERE ") +
                                  QStringList(30000, QStringLiteral("1 = 1")).join(QStringLiteral(" AND ")))
            .rows.size();
      },
      [&] {
        return client
            ->open(kTemporal, QStringLiteral("SELECT * FROM NM_VOREL WHERE ") + conditions.join(QStringLiteral(" OR ")),
                   manyParams)
            .rows.size();
      },
  };
  // The calls have no names, so the trace gives their position: 0 to 4 are the NUL cases, 5 the
  // long text and 6 the many parameters.
  int index = 0;
  for (const auto& call : calls) {
    SCOPED_TRACE(index++);
    const Answer answer = answerOf(call);
    EXPECT_EQ(answer.code, grpc::StatusCode::INVALID_ARGUMENT) << answer.message.toStdString();
  }
  EXPECT_EQ(snapshot(), before);
}

// GoogleTest builds each test's full name from this suffix, so engineName() must give a distinct
// name for each engine, made of characters valid in a test name.
INSTANTIATE_TEST_SUITE_P(Engines, ClientStatementAttackTest,
                         ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const auto& testInfo) { return engineName(testInfo.param); });

// With a short statement deadline: a runaway statement is ended, and a session cannot run more than a few.
class StatementDeadlineTest : public ClientStatementAttackTest {
 protected:
  // Set in the constructor because SetUp() starts the server, which must already have the deadline
  // by then.
  StatementDeadlineTest() { statementTimeoutMs_ = 1500; }
};

// The recursion has no stopping condition, so COUNT never gets to answer. It reads no table, so
// neither permissions nor locks can end it early, and it has no final semicolon, so it can also
// stand in parentheses as a subquery.
const QString kRunaway =
    QStringLiteral("WITH RECURSIVE R(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM R) SELECT COUNT(*) FROM R");

TEST_P(StatementDeadlineTest, ARunawayStatementIsEndedAtItsDeadline) {
  auto client = loggedInClient(QStringLiteral("ANA"), QStringLiteral("C"), QStringLiteral("all"));
  QElapsedTimer timer;
  timer.start();
  const Answer answer = answerOf([&] { return client->open(kTemporal, kRunaway).rows.size(); });
  EXPECT_EQ(answer.code, grpc::StatusCode::DEADLINE_EXCEEDED) << answer.message.toStdString();
  // Far above the 1.5 s deadline to allow for a slow machine, yet low enough to show that the
  // statement was ended and not merely reported late.
  EXPECT_LT(timer.elapsed(), 10000);
  // The same runaway as a group statement's condition.
  const auto [status, message] =
      groupStatement(*client, QStringLiteral("DELETE FROM NM_VOREL WHERE COD_EMPR = 1 AND 0 < (") + kRunaway + u')');
  // The same deadline reaches the client in another form here: status 0 and a message about the
  // maximum time, where open() threw DEADLINE_EXCEEDED.
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(message.contains(QStringLiteral("tiempo máximo"))) << message.toStdString();
  // Counted directly, so both companies' rows are seen: the delete that was ended removed nothing.
  EXPECT_EQ(count(QStringLiteral("SELECT 1 FROM NM_VOREL")), 2);
  // Row-level security on PostgreSQL shows a session only the companies it holds a grant for.
  EXPECT_EQ(client->open(kTemporal, QStringLiteral("SELECT * FROM NM_VOREL")).rows.size(), postgres() ? 1u : 2u);
}

TEST_P(StatementDeadlineTest, AStatementWaitingForALockEndsAtItsDeadline) {
  auto client = loggedInClient(QStringLiteral("ANA"), QStringLiteral("C"), QStringLiteral("all"));
  const QString before = snapshot();
  // Another connection holds the write lock (SQLite) or the rows' locks (PostgreSQL) for longer than the deadline.
  auto holder = direct();
  // The update sets a column to its own value, so it changes no data but still takes the locks,
  // and they are held until the rollback below.
  holder->begin();
  holder->execute(QStringLiteral("UPDATE NM_VOREL SET OBS_ERVA = OBS_ERVA"));
  QElapsedTimer timer;
  timer.start();
  const auto [status, message] =
      groupStatement(*client, QStringLiteral("UPDATE NM_VOREL SET NOM_EMPL = 'Bloqueada' WHERE COD_EMPR = 1"));
  // Read before the second call, so each of the two is measured against its own limit.
  const qint64 grouped = timer.elapsed();
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(message.isEmpty());
  timer.restart();
  const DeltaRecord rename = {UpdateKind::Modify,
                              {f("COD_EMPR", std::int16_t{1}), f("COD_EMPL", 10), f("RMT_SOLI", 1)},
                              {f("NOM_EMPL", QStringLiteral("Bloqueada"))}};
  const Answer applied =
      answerOf([&] { return client->apply(kTemporal, QStringLiteral("SELECT * FROM NM_VOREL"), {rename}).size(); });
  const qint64 apply = timer.elapsed();
  // The wait may end in either of two ways: the whole call fails, or it succeeds and reports the
  // one record as failed. OK with no failed record would mean the write got past the lock.
  EXPECT_TRUE(applied.code != grpc::StatusCode::OK || applied.rows == 1) << applied.message.toStdString();
  // The locks are released only after both calls have been timed; a sooner release would let them
  // finish for the wrong reason.
  holder->rollback();
  holder.reset();
  // The deadline is 1.5 s; the engine's own lock wait would be 15 s.
  EXPECT_LT(grouped, 6000);
  // 6 s lies between the two waits, so a call that ignored the deadline and sat out the engine's
  // own wait would fail here.
  EXPECT_LT(apply, 6000);
  EXPECT_EQ(snapshot(), before);
}

// Starts eight endless statements at once under one login and sorts the answers: those past the
// session's limit are turned away, and those let in run to the deadline.
TEST_P(StatementDeadlineTest, OneSessionRunsOnlyAFewStatementsAtOnce) {
  auto first = loggedInClient(QStringLiteral("ANA"), QStringLiteral("C"), QStringLiteral("all"));
  std::vector<std::future<int>> calls;
  calls.reserve(8);
  for (int i = 0; i < 8; ++i) {
    calls.push_back(std::async(std::launch::async, [&] {
      ClientOptions options;
      options.target = target();
      // Each thread has a client of its own, so the calls do not queue behind one another in a
      // shared one. Taking over the first client's token instead of logging in keeps all eight in
      // the same session, which is what the limit counts.
      AppServerClient same(options);
      same.setToken(first->token());
      return answerOf([&] { return same.open(kTemporal, kRunaway).rows.size(); }).code;
    }));
  }
  int busy = 0, ended = 0;
  for (auto& call : calls) {
    // Waits for every thread, so none is still using the first client when the test ends.
    const int code = call.get();
    busy += code == grpc::StatusCode::RESOURCE_EXHAUSTED;
    ended += code == grpc::StatusCode::DEADLINE_EXCEEDED;
  }
  // Every call must end in one of the two ways. How they divide depends on timing, so only one of
  // each is required: 3 ended and 5 turned away passes, as does 4 and 4.
  EXPECT_EQ(busy + ended, 8);
  EXPECT_GE(busy, 1);
  EXPECT_GE(ended, 1);
}

// Inheriting from ClientStatementAttackTest brings its SetUp() and helpers but not its tests, so
// only the StatementDeadlineTest cases run with the short deadline.
INSTANTIATE_TEST_SUITE_P(Engines, StatementDeadlineTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const auto& testInfo) { return engineName(testInfo.param); });

}  // namespace
}  // namespace zentio::server::testing
