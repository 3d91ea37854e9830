// The server's contract as a client sees it, on both engines: sessions, providers, apply and its errors.

#include "support/login.h"
#include "support/server_fixture.h"

#include "providers/provider_service.h"

#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/grpcpp.h>

#include <future>

namespace zentio::server::testing {
namespace {

// Nearly every call in these tests goes through this provider and kCards. For open, kCards is the
// statement to run; for apply, it also tells the server which table the delta is written to, and
// count(kCards) gives the number of stored cards.
const QString kTemporal = QStringLiteral("DtsPTemporal");
const QString kCards = QStringLiteral("SELECT * FROM NM_VOREL");

FieldValue f(const char* name, db::Variant value) {
  return {QString::fromUtf8(name), std::move(value)};
}

// COD_EMPR is fixed at 1 and typed as a 16-bit integer, so tests vary only the employee and the
// request. The order matters: ConstraintAndTypeErrorsComeBackPerRecord overwrites the value at
// index 1 and relies on that being COD_EMPL.
std::vector<FieldValue> keyOf(int employee, int request) {
  return {f("COD_EMPR", std::int16_t{1}), f("COD_EMPL", employee), f("RMT_SOLI", request)};
}

// An insert has no original values, so the key travels among the new ones. TIP_REGI must be sent
// because the table requires it; the test that leaves it out expects an error naming that column.
DeltaRecord insertCard(int employee, int request, const QString& name) {
  std::vector<FieldValue> values = keyOf(employee, request);
  values.push_back(f("TIP_REGI", QStringLiteral("E")));
  values.push_back(f("NOM_EMPL", name));
  return {UpdateKind::Insert, {}, values};
}

// The name the client believes is stored goes with the key into the original values, and only the
// new name goes into the changed ones. This lets the server tell a row that differs from `before`
// (kRecordChanged) from a key that matches no row (kRecordNotFound).
DeltaRecord renameCard(int employee, int request, const QString& before, const QString& after) {
  std::vector<FieldValue> original = keyOf(employee, request);
  original.push_back(f("NOM_EMPL", before));
  return {UpdateKind::Modify, original, {f("NOM_EMPL", after)}};
}

// Only the key is sent as original values, so unlike renameCard there is no old name for the
// server to compare.
DeltaRecord deleteCard(int employee, int request) {
  return {UpdateKind::Delete, keyOf(employee, request), {}};
}

// Turns a throwing client call into a comparable status code. A call that returns normally yields
// OK, so an unexpected success shows up as a mismatch. Only AppServerError is caught; any other
// exception escapes and fails the test.
int codeOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const AppServerError& e) {
    return e.code();
  }
  return grpc::StatusCode::OK;
}

using ContractTest = ServerFixture;

TEST_P(ContractTest, OnlyTheSuitesServerClassesAreRegistered) {
  ClientOptions options;
  options.target = target();
  AppServerClient client(options);
  try {
    // The ProgID is a valid one, so the refusal can only come from the class id.
    client.connect(QStringLiteral("{00000000-0000-0000-0000-000000000001}"), QString::fromLatin1(kServerProgId),
                   QStringLiteral("PC"));
    FAIL() << "unknown class accepted";
  } catch (const AppServerError& e) {
    EXPECT_EQ(e.code(), grpc::StatusCode::NOT_FOUND);
    EXPECT_EQ(e.message(), QStringLiteral("Class not registered"));
  }
  // A known class id with the other server's ProgID is no registered pair either.
  EXPECT_EQ(codeOf([&] {
              client.connect(QString::fromLatin1(kServerClassId), QString::fromLatin1(kBridgeProgId),
                             QStringLiteral("PC"));
            }),
            grpc::StatusCode::NOT_FOUND);
  // The class id is spelled out with lower-case hex digits instead of using kServerClassId, which
  // pins the literal that clients may send. The same client object is used after two refused
  // connects, so a failed connect must leave it usable.
  EXPECT_NO_THROW(client.connect(QStringLiteral("{f7ef978d-063c-41d8-be26-1407ccf1d215}"),
                                 QString::fromLatin1(kServerProgId), QStringLiteral("PC")));
  EXPECT_NO_THROW(
      client.connect(QString::fromLatin1(kBridgeClassId), QString::fromLatin1(kBridgeProgId), QStringLiteral("PC")));
}

// Covers three ways to lack a session: no token at all, a well-formed token that was never issued,
// and the token of a session that has been closed. All of them must give UNAUTHENTICATED, which
// differs from the PERMISSION_DENIED of a session that exists but has not logged in.
TEST_P(ContractTest, CallsWithoutAValidSessionAreUnauthenticated) {
  ClientOptions options;
  options.target = target();
  AppServerClient client(options);
  std::vector<db::Variant> none;
  EXPECT_EQ(codeOf([&] { client.invoke(QStringLiteral("BuscarFechaServidor"), none); }),
            grpc::StatusCode::UNAUTHENTICATED);
  client.setToken(QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"));
  EXPECT_EQ(codeOf([&] { client.open(kTemporal, kCards); }), grpc::StatusCode::UNAUTHENTICATED);
  EXPECT_EQ(codeOf([&] { client.apply(kTemporal, kCards, {insertCard(1, 1, QStringLiteral("Ana"))}); }),
            grpc::StatusCode::UNAUTHENTICATED);
  // A disconnected session is gone.
  auto connected = connectedClient();
  // The token is read before disconnect, so the test does not depend on what the client keeps
  // afterwards.
  const QString token = connected->token();
  connected->disconnect();
  client.setToken(token);
  EXPECT_EQ(codeOf([&] { client.invoke(QStringLiteral("BuscarFechaServidor"), none); }),
            grpc::StatusCode::UNAUTHENTICATED);
}

// Here the session is valid, so the refusals are PERMISSION_DENIED and not UNAUTHENTICATED.
// Invoke, open and apply are each tried because each is a separate way in.
TEST_P(ContractTest, ASessionThatHasNotLoggedInCanOnlyLogIn) {
  auto client = connectedClient();
  std::vector<db::Variant> none;
  EXPECT_EQ(codeOf([&] { client->invoke(QStringLiteral("BuscarFechaServidor"), none); }),
            grpc::StatusCode::PERMISSION_DENIED);
  EXPECT_EQ(codeOf([&] { client->open(kTemporal, kCards); }), grpc::StatusCode::PERMISSION_DENIED);
  EXPECT_EQ(codeOf([&] { client->apply(kTemporal, kCards, {insertCard(1, 1, QStringLiteral("Ana"))}); }),
            grpc::StatusCode::PERMISSION_DENIED);
  std::vector<db::Variant> bridge = {QStringLiteral("SOCKET"), QStringLiteral("server")};
  // Set_Appserver is accepted before login, because a client names the target server first and
  // logs in afterwards, as the bridge test does.
  EXPECT_NO_THROW(client->invoke(QStringLiteral("Set_Appserver"), bridge));
  // The refused apply must also have left no row behind.
  EXPECT_EQ(count(kCards), 0);
}

TEST_P(ContractTest, OpenReturnsTypedColumnsKeysAndRows) {
  auto client = loggedInClient(QStringLiteral("ANA"), QStringLiteral("C"), QStringLiteral("all"));
  ASSERT_TRUE(client
                  ->apply(kTemporal, kCards,
                          {insertCard(10, 1, QStringLiteral("Ana")), insertCard(11, 1, QStringLiteral("Luis"))})
                  .empty());
  // Exactly one of the {IF} blocks may survive. Keeping both would leave a stray name after the
  // cast's alias, and keeping neither would leave a comma right before FROM. The quoted
  // ':PSMCOD_EMPR' must stay plain text while the unquoted one is bound to 1. COD_EMPL is only
  // used for sorting and is not returned, hence three columns.
  const QueryResult r = client->open(
      kTemporal,
      QStringLiteral(
          "SELECT COD_EMPR, RMT_SOLI, {IF ORA} CAST(NOM_EMPL AS VARCHAR2(25)) AS NOM_EMPL {FI} "
          "{IF MSSQL} NOM_EMPL {FI} FROM NM_VOREL WHERE COD_EMPR = :PSMCOD_EMPR AND NOM_EMPL <> ':PSMCOD_EMPR' "
          "ORDER BY COD_EMPL"),
      {Param{QStringLiteral("PSMCOD_EMPR"), std::int16_t{1}, db::FieldType::SmallInt}});
  ASSERT_EQ(r.columns.size(), 3u);
  EXPECT_EQ(r.columns[0].name, QStringLiteral("COD_EMPR"));
  EXPECT_EQ(r.columns[0].type, db::FieldType::SmallInt);
  EXPECT_TRUE(r.columns[0].inKey);
  // RMT_SOLI is still reported as a key column although COD_EMPL, another part of the key, is not
  // selected.
  EXPECT_TRUE(r.columns[1].inKey);
  EXPECT_EQ(r.columns[2].name, QStringLiteral("NOM_EMPL"));
  EXPECT_EQ(r.columns[2].size, 25);
  EXPECT_FALSE(r.columns[2].inKey);
  ASSERT_EQ(r.rows.size(), 2u);
  // Sorting by COD_EMPL puts employee 10 (Ana) in row 0 and employee 11 (Luis) in row 1.
  EXPECT_EQ(r.rows[1][2], db::Variant(QStringLiteral("Luis")));
}

// The server writes the reply straight from the engine's values; the client must read exactly what the same
// statement gives run directly: every kind of value, nulls, signs, text beyond the BMP, bytes and expressions.
TEST_P(ContractTest, OpenGivesWhatTheStatementGivesDirectly) {
  auto client = loggedInClient(QStringLiteral("ANA"), QStringLiteral("C"), QStringLiteral("all"));
  // This connection goes to the database without passing through the server. It both stores the
  // rows and supplies the expected result.
  auto c = direct();
  // The row gathers awkward values: a negative fraction, a negative integer, the lowest 16-bit
  // integer, an explicit NULL, and text with a character that takes two UTF-16 units in a QString.
  c->execute(
      QStringLiteral("INSERT INTO NM_VOREL (COD_EMPR, COD_EMPL, RMT_SOLI, TIP_REGI, NOM_EMPL, NRO_CARN, CAS_CONT) "
                     "VALUES (1, -12.5, -7, 'E', :N, -32768, NULL)"),
      {Param{QStringLiteral("N"), QStringLiteral("Peña \U0001F600 ñ"), db::FieldType::Unknown}});
  // The second row holds an empty string, which must not be confused with NULL, and leaves several
  // columns to the table's defaults.
  c->execute(QStringLiteral(
      "INSERT INTO NM_VOREL (COD_EMPR, COD_EMPL, RMT_SOLI, TIP_REGI, NOM_EMPL) VALUES (1, 3, 1, 'E', '')"));
  // The sort makes the order predictable: COD_EMPL -12.5 comes before 3, so row 0 is the one with
  // the special characters. The last three columns are expressions, which have no table column
  // behind them to take a type from.
  const QString statement = QStringLiteral(
      "SELECT COD_EMPR, COD_EMPL, RMT_SOLI, NOM_EMPL, NRO_CARN, CAS_CONT, ACT_HORA, "
      "COD_EMPL * 2 AS DOBLE, NOM_EMPL || 'x' AS NOMBRE_X, NULL AS NADA FROM NM_VOREL ORDER BY COD_EMPL");
  const QueryResult expected = c->query(statement);
  const QueryResult got = client->open(kTemporal, statement);
  ASSERT_EQ(got.columns.size(), expected.columns.size());
  for (size_t i = 0; i < got.columns.size(); ++i) {
    SCOPED_TRACE(expected.columns[i].name.toStdString());
    EXPECT_EQ(got.columns[i].name, expected.columns[i].name);
    EXPECT_EQ(got.columns[i].type, expected.columns[i].type);
    EXPECT_EQ(got.columns[i].size, expected.columns[i].size);
    EXPECT_EQ(got.columns[i].required, expected.columns[i].required);
    EXPECT_EQ(got.columns[i].inKey, expected.columns[i].inKey);
  }
  ASSERT_EQ(got.rows.size(), 2u);
  for (size_t r = 0; r < got.rows.size(); ++r) {
    for (size_t i = 0; i < got.columns.size(); ++i) {
      SCOPED_TRACE(expected.columns[i].name.toStdString());
      // The kind is compared separately from the value, so a number or text that arrives as
      // another kind fails even if the two would compare equal.
      EXPECT_EQ(got.rows[r][i].kind(), expected.rows[r][i].kind());
      EXPECT_EQ(got.rows[r][i], expected.rows[r][i]);
    }
  }
  // Comparing with the literal as well catches text damaged on the way into the database, which
  // would look the same on both sides of the loop above.
  EXPECT_EQ(got.rows[0][3], db::Variant(QStringLiteral("Peña \U0001F600 ñ")));
}

// apply returns one entry per failed record, so an empty result means the whole delta was stored.
// Each step builds on the row left by the one before, and the rename succeeds because "Ana" is
// still the stored name.
TEST_P(ContractTest, ApplyInsertsModifiesAndDeletes) {
  auto client = loggedInClient(QStringLiteral("ANA"), QStringLiteral("C"), QStringLiteral("all"));
  EXPECT_TRUE(client->apply(kTemporal, kCards, {insertCard(10, 1, QStringLiteral("Ana"))}).empty());
  EXPECT_TRUE(client->apply(kTemporal, kCards, {renameCard(10, 1, QStringLiteral("Ana"), QStringLiteral("Ana María"))})
                  .empty());
  EXPECT_EQ(count(QStringLiteral("SELECT 1 FROM NM_VOREL WHERE NOM_EMPL = 'Ana María'")), 1);
  EXPECT_TRUE(client->apply(kTemporal, kCards, {deleteCard(10, 1)}).empty());
  EXPECT_EQ(count(kCards), 0);
}

TEST_P(ContractTest, ARecordChangedMeanwhileFailsAndNothingIsWritten) {
  auto client = loggedInClient(QStringLiteral("ANA"), QStringLiteral("C"), QStringLiteral("all"));
  ASSERT_TRUE(client->apply(kTemporal, kCards, {insertCard(10, 1, QStringLiteral("Ana"))}).empty());
  // Errors carry the zero-based place of the record in the delta. Record 0 is valid, record 1
  // gives a wrong old name, and records 2 and 3 address rows that do not exist. Three errors are
  // expected, so the server keeps checking after the first failure.
  const std::vector<RecordError> errors =
      client->apply(kTemporal, kCards,
                    {insertCard(12, 1, QStringLiteral("Nuevo")),
                     renameCard(10, 1, QStringLiteral("Not what is stored"), QStringLiteral("Ana B")),
                     renameCard(99, 1, QStringLiteral("Nadie"), QStringLiteral("X")), deleteCard(98, 1)});
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0].index, 1);
  EXPECT_EQ(errors[0].kind, UpdateKind::Modify);
  EXPECT_EQ(errors[0].message, QString::fromUtf8(kRecordChanged));
  EXPECT_EQ(errors[1].index, 2);
  EXPECT_EQ(errors[1].message, QString::fromUtf8(kRecordNotFound));
  EXPECT_EQ(errors[2].kind, UpdateKind::Delete);
  EXPECT_EQ(errors[2].message, QString::fromUtf8(kRecordNotFound));
  // The good insert in the same delta was rolled back with the rest.
  EXPECT_EQ(count(QStringLiteral("SELECT 1 FROM NM_VOREL WHERE COD_EMPL = 12")), 0);
  EXPECT_EQ(count(QStringLiteral("SELECT 1 FROM NM_VOREL WHERE NOM_EMPL = 'Ana'")), 1);
}

TEST_P(ContractTest, ConstraintAndTypeErrorsComeBackPerRecord) {
  auto client = loggedInClient(QStringLiteral("ANA"), QStringLiteral("C"), QStringLiteral("all"));
  ASSERT_TRUE(client->apply(kTemporal, kCards, {insertCard(10, 1, QStringLiteral("Ana"))}).empty());
  DeltaRecord wrongType = insertCard(13, 1, QStringLiteral("Tipo"));
  // Index 1 is COD_EMPL in the order set by keyOf, so a numeric key column receives text.
  wrongType.changed[1].value = QStringLiteral("not a number");
  // Only the key is sent, so the required TIP_REGI is absent.
  DeltaRecord missingRequired = {UpdateKind::Insert, {}, keyOf(14, 1)};
  // Record 0 repeats the key of the stored card, record 1 is valid, record 2 has the wrong type
  // and record 3 lacks TIP_REGI, so the errors must carry indexes 0, 2 and 3.
  const std::vector<RecordError> errors =
      client->apply(kTemporal, kCards,
                    {insertCard(10, 1, QStringLiteral("Duplicada")), insertCard(15, 1, QStringLiteral("Bien")),
                     wrongType, missingRequired});
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0].index, 0);
  // The message comes from the engine and each words it differently, so the check ignores case and
  // accepts either term.
  const QString duplicate = errors[0].message.toLower();
  EXPECT_TRUE(duplicate.contains(QStringLiteral("unique")) || duplicate.contains(QStringLiteral("duplicate")))
      << errors[0].message.toStdString();
  EXPECT_EQ(errors[1].index, 2);
  EXPECT_FALSE(errors[1].message.isEmpty());
  EXPECT_EQ(errors[2].index, 3);
  EXPECT_TRUE(errors[2].message.contains(QStringLiteral("TIP_REGI"), Qt::CaseInsensitive))
      << errors[2].message.toStdString();
  // Only the card stored before this delta remains; the valid record for employee 15 was rolled
  // back with the failed ones.
  EXPECT_EQ(count(kCards), 1);
  // maxErrors 0 stops at the first failing record.
  EXPECT_EQ(client
                ->apply(kTemporal, kCards,
                        {insertCard(10, 1, QStringLiteral("D1")), insertCard(10, 1, QStringLiteral("D2"))}, 0)
                .size(),
            1u);
}

// Looks a column up by its exact, case-sensitive name. A missing one is recorded as a test
// failure, but a null value is returned so that the calling test runs on; ADD_FAILURE is used
// because the fatal macros cannot appear in a function that returns a value.
db::Variant valueOf(const RefreshedRow& row, const char* name) {
  for (const FieldValue& v : row.values) {
    if (v.name == QString::fromUtf8(name)) return v.value;
  }
  ADD_FAILURE() << name << " missing from the refreshed row";
  return {};
}

// The screen creates requests with RMT_SOLI 0 and the database numbers them; the client must learn the number to
// address the row again.
TEST_P(ContractTest, InsertedRecordsComeBackAsStored) {
  auto client = loggedInClient(QStringLiteral("ANA"), QStringLiteral("C"), QStringLiteral("all"));
  // Request 1 of employee 10 is taken first, so the two inserts sent with 0 below must be numbered
  // 2 and 3.
  ASSERT_TRUE(client->apply(kTemporal, kCards, {insertCard(10, 1, QStringLiteral("Primera"))}).empty());
  std::vector<RefreshedRow> refreshed;
  // -1 sets no limit on errors. The rename sits between the two inserts on purpose: it must
  // produce no refreshed row, yet it still counts as a place in the delta, so the inserts are
  // reported as 0 and 2.
  const std::vector<RecordError> errors = client->apply(
      kTemporal, kCards,
      {insertCard(10, 0, QStringLiteral("Segunda")), renameCard(10, 1, QStringLiteral("Primera"), QStringLiteral("P")),
       insertCard(10, 0, QStringLiteral("Tercera"))},
      -1, &refreshed);
  // The streamed text is evaluated only when the assertion fails, so front() is never called on an
  // empty list.
  ASSERT_TRUE(errors.empty()) << errors.front().message.toStdString();
  // Only the inserts, by their place in the delta.
  ASSERT_EQ(refreshed.size(), 2u);
  EXPECT_EQ(refreshed[0].index, 0);
  EXPECT_EQ(refreshed[1].index, 2);
  EXPECT_EQ(valueOf(refreshed[0], "RMT_SOLI").toInt(), 2);
  EXPECT_EQ(valueOf(refreshed[1], "RMT_SOLI").toInt(), 3);
  EXPECT_EQ(valueOf(refreshed[0], "NOM_EMPL"), db::Variant(QStringLiteral("Segunda")));
  // insertCard never sends NRO_CARN, so its presence shows that the refreshed row holds stored
  // columns beyond those the client supplied.
  EXPECT_TRUE(valueOf(refreshed[0], "NRO_CARN").isNull());
  // Matched on the key the server answered, the new row can be edited at once.
  const int assigned = valueOf(refreshed[1], "RMT_SOLI").toInt();
  EXPECT_TRUE(
      client->apply(kTemporal, kCards, {renameCard(10, assigned, QStringLiteral("Tercera"), QStringLiteral("T"))})
          .empty());
  EXPECT_EQ(count(QStringLiteral("SELECT 1 FROM NM_VOREL WHERE RMT_SOLI = %1 AND NOM_EMPL = 'T'").arg(assigned)), 1);
}

TEST_P(ContractTest, NothingIsRefreshedWhenARecordFails) {
  auto client = loggedInClient(QStringLiteral("ANA"), QStringLiteral("C"), QStringLiteral("all"));
  // The list starts with a stale entry, so the test also proves that apply empties it when the
  // delta fails instead of leaving it as it was.
  std::vector<RefreshedRow> refreshed = {RefreshedRow{7, {f("RMT_SOLI", 99)}}};
  const std::vector<RecordError> errors =
      client->apply(kTemporal, kCards, {insertCard(10, 0, QStringLiteral("Bien")), deleteCard(98, 1)}, -1, &refreshed);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(refreshed.empty());
  EXPECT_EQ(count(kCards), 0);
}

// One row of the rights table: the rights granted to the user as a comma-separated list, the kind
// of change attempted, and the exact message expected if it is refused.
struct RightsCase {
  const char* name;
  const char* grant;
  UpdateKind kind;
  const char* refusal;  // nullptr: allowed
};

// Each refused case grants every right in this table except the one needed, and each allowed case
// grants only that one plus consult. A server that checked the wrong right would therefore fail at
// least one case.
const RightsCase kRightsCases[] = {
    {"InsertNeedsInsert", "edit,delete,consult", UpdateKind::Insert, "The user has no right to insert records"},
    {"ModifyNeedsEdit", "insert,delete,consult", UpdateKind::Modify, "The user has no right to modify records"},
    {"DeleteNeedsDelete", "edit,insert,consult", UpdateKind::Delete, "The user has no right to delete records"},
    {"InsertAllowed", "insert,consult", UpdateKind::Insert, nullptr},
    {"ModifyAllowed", "edit,consult", UpdateKind::Modify, nullptr},
    {"DeleteAllowed", "delete,consult", UpdateKind::Delete, nullptr},
};

TEST_P(ContractTest, RightsAreEnforcedOnApply) {
  for (const RightsCase& c : kRightsCases) {
    SCOPED_TRACE(c.name);
    auto setup = direct();
    // All cases share one database, and the allowed ones really change it, so the table is reset
    // to the single card of Ana before each case.
    setup->execute(QStringLiteral("DELETE FROM NM_VOREL"));
    setup->execute(
        QStringLiteral("INSERT INTO NM_VOREL (COD_EMPR, COD_EMPL, RMT_SOLI, TIP_REGI, NOM_EMPL) "
                       "VALUES (1, 10, 1, 'E', 'Ana')"));
    // Each case gets its own user, for example U_INSERTNEEDSINSERT, so the rights granted in one
    // case cannot carry over to the next.
    const QString user = QStringLiteral("U_") + QString::fromUtf8(c.name).left(20).toUpper();
    auto client = loggedInClient(user, QStringLiteral("C"), QString::fromUtf8(c.grant));
    DeltaRecord record = c.kind == UpdateKind::Insert   ? insertCard(20, 1, QStringLiteral("Nuevo"))
                         : c.kind == UpdateKind::Modify ? renameCard(10, 1, QStringLiteral("Ana"), QStringLiteral("B"))
                                                        : deleteCard(10, 1);
    const std::vector<RecordError> errors = client->apply(kTemporal, kCards, {record});
    if (c.refusal) {
      // A missing right comes back as an error on the record, not as a failed call, so apply
      // returns normally here.
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0].message, QString::fromUtf8(c.refusal));
      // Both checks run whatever the kind: the first would notice a rename or delete that got
      // through, the second an insert.
      EXPECT_EQ(count(QStringLiteral("SELECT 1 FROM NM_VOREL WHERE COD_EMPL = 10 AND NOM_EMPL = 'Ana'")), 1);
      EXPECT_EQ(count(QStringLiteral("SELECT 1 FROM NM_VOREL WHERE COD_EMPL = 20")), 0);
    } else {
      EXPECT_TRUE(errors.empty()) << errors.front().message.toStdString();
    }
  }
}

TEST_P(ContractTest, BadRequestsGetAnErrorAndTheServerKeepsServing) {
  auto client = loggedInClient(QStringLiteral("ANA"), QStringLiteral("C"), QStringLiteral("all"));
  ASSERT_TRUE(client->apply(kTemporal, kCards, {insertCard(10, 1, QStringLiteral("Ana"))}).empty());
  // A request that must fail, with the status expected from it. -1 works as "no separate code"
  // because gRPC status codes are never negative, and the selection below tests for >= 0.
  struct Bad {
    const char* name;
    std::function<void()> call;
    int code;
    int postgresCode = -1;  // where PostgreSQL's client role answers otherwise; -1: the same
  };
  std::vector<db::Variant> none;
  // The calls capture the client and the empty argument list by reference and run only in the loop
  // below, while both are still alive. They all use the same logged-in session, so one bad request
  // must not spoil it for the next.
  const Bad bad[] = {
      {"Ddl", [&] { client->open(kTemporal, QStringLiteral("DROP TABLE NM_VOREL")); },
       grpc::StatusCode::PERMISSION_DENIED},
      {"TwoStatements",
       [&] { client->open(kTemporal, QStringLiteral("SELECT 1 FROM NM_VOREL; DELETE FROM NM_VOREL")); },
       grpc::StatusCode::INVALID_ARGUMENT, grpc::StatusCode::PERMISSION_DENIED},
      {"WriteThroughOpen",
       [&] { client->open(kTemporal, QStringLiteral("WITH D AS (DELETE FROM NM_VOREL RETURNING 1) SELECT * FROM D")); },
       grpc::StatusCode::INVALID_ARGUMENT, grpc::StatusCode::PERMISSION_DENIED},
      // The client role does not see the server's schema: to it the table does not exist.
      {"Passwords", [&] { client->open(kTemporal, QStringLiteral("SELECT * FROM zn_clave")); },
       grpc::StatusCode::PERMISSION_DENIED, grpc::StatusCode::INVALID_ARGUMENT},
      {"PasswordsByApply",
       [&] {
         // Writing to this table is refused with PERMISSION_DENIED on both engines, unlike reading
         // it through open, where PostgreSQL answers INVALID_ARGUMENT. The name is in upper case
         // here and lower case there, so both spellings are covered.
         client->apply(kTemporal, QStringLiteral("SELECT * FROM ZN_CLAVE"), {insertCard(1, 1, QStringLiteral("x"))});
       },
       grpc::StatusCode::PERMISSION_DENIED},
      {"GrantsByApply",
       [&] {
         client->apply(kTemporal, QStringLiteral("SELECT * FROM ZN_PERMI"), {insertCard(1, 1, QStringLiteral("x"))});
       },
       grpc::StatusCode::PERMISSION_DENIED},
      {"SyntaxError", [&] { client->open(kTemporal, QStringLiteral("SELECT FROM WHERE")); },
       grpc::StatusCode::INVALID_ARGUMENT},
      {"UnknownColumn", [&] { client->open(kTemporal, QStringLiteral("SELECT NO_SUCH FROM NM_VOREL")); },
       grpc::StatusCode::INVALID_ARGUMENT},
      {"UnknownParameter",
       [&] {
         // kCards contains no :X, and a parameter that the statement does not use is an error
         // rather than being ignored.
         client->open(kTemporal, kCards, {Param{QStringLiteral("X"), 1, db::FieldType::Unknown}});
       },
       grpc::StatusCode::INVALID_ARGUMENT},
      {"WrongParameterType",
       [&] {
         // The text "uno" cannot become the small integer that the parameter declares.
         client->open(kTemporal, QStringLiteral("SELECT * FROM NM_VOREL WHERE COD_EMPR = :P"),
                      {Param{QStringLiteral("P"), QStringLiteral("uno"), db::FieldType::SmallInt}});
       },
       grpc::StatusCode::INVALID_ARGUMENT},
      {"UnknownProvider", [&] { client->open(QStringLiteral("DtsPNoExiste"), kCards); },
       grpc::StatusCode::FAILED_PRECONDITION},
      {"UnknownMethod", [&] { client->invoke(QStringLiteral("NoSuchMethod"), none); }, grpc::StatusCode::UNIMPLEMENTED},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    const bool postgres = GetParam() == TestEngine::Postgres && b.postgresCode >= 0;
    EXPECT_EQ(codeOf(b.call), postgres ? b.postgresCode : b.code);
  }
  // A message that is not a protocol buffer at all.
  grpc::GenericStub stub(grpc::CreateChannel(target().toStdString(), grpc::InsecureChannelCredentials()));
  grpc::ClientContext context;
  // The raw call carries the token of the live session, so the failure is not due to a missing
  // login.
  context.AddMetadata(kSessionMetadataKey, client->token().toStdString());
  const char garbage[] = "\xff\xff\xff\xff\x0f\x01";
  // Subtracting 1 leaves out the terminating zero that the compiler adds to the literal, so six
  // bytes are sent.
  grpc::Slice slice(garbage, sizeof garbage - 1);
  grpc::ByteBuffer request(&slice, 1);
  grpc::ByteBuffer response;
  // The generic call reports its status through a callback, possibly on another thread. Waiting on
  // the future keeps the context, request and response alive until the call has finished, as gRPC
  // requires.
  std::promise<grpc::Status> done;
  stub.UnaryCall(&context, "/zentio.appserver.AppServer/OpenProvider", grpc::StubOptions(), &request, &response,
                 [&](const grpc::Status& s) { done.set_value(s); });
  EXPECT_FALSE(done.get_future().get().ok());

  // None of the requests above may have changed the data, and the last line shows that the same
  // session is still served.
  EXPECT_EQ(count(QStringLiteral("SELECT 1 FROM NM_VOREL WHERE NOM_EMPL = 'Ana'")), 1);
  EXPECT_EQ(client->open(kTemporal, kCards).rows.size(), 1u);
}

TEST_P(ContractTest, ArgumentsComeBackByReference) {
  makeUser(QStringLiteral("ANA"), QStringLiteral("C"), QStringLiteral("all"));
  auto client = connectedClient();
  // The vector is both input and output: invoke overwrites its elements with what the server
  // answers. The password is made wrong by putting a prefix before the real one.
  std::vector<db::Variant> args =
      support::programLoginArgs({.user = QStringLiteral("ANA"), .password = QStringLiteral("wrong") + password_});
  client->invoke(QStringLiteral("ProgramLogin"), args);
  ASSERT_TRUE(args[1].isArray());
  // Element 4 of the returned array is true after a failed login and false after a successful one,
  // as the bridge test checks. Failure is reported through the arguments, not by an exception.
  EXPECT_TRUE(args[1].at(4).toBool());
  EXPECT_FALSE(args[2].toString().isEmpty());
  // A failed login leaves the session unable to read.
  EXPECT_EQ(codeOf([&] { client->open(kTemporal, kCards); }), grpc::StatusCode::PERMISSION_DENIED);
}

TEST_P(ContractTest, SessionsLiveInTheDatabaseForEveryServer) {
  auto client = loggedInClient(QStringLiteral("ANA"), QStringLiteral("C"), QStringLiteral("all"));
  // The second server shares only the database with the first and has its own data directory.
  // Listening on port 0 lets the system pick a free port, so port() is read after start().
  AppServerOptions options;
  options.databaseUrl = url_;
  options.listen = QStringLiteral("127.0.0.1:0");
  options.dataDir = dir_.filePath(QStringLiteral("data2"));
  AppServer second(options);
  second.start();
  ClientOptions clientOptions;
  clientOptions.target = QStringLiteral("127.0.0.1:%1").arg(second.port());
  AppServerClient other(clientOptions);
  // This client never connects or logs in. It presents the token issued by the first server, so
  // the session and its rights can only come from the shared database.
  other.setToken(client->token());
  EXPECT_TRUE(other.apply(kTemporal, kCards, {insertCard(30, 1, QStringLiteral("Otro servidor"))}).empty());
  EXPECT_EQ(client->open(kTemporal, kCards).rows.size(), 1u);
  // The table keeps a hash of the token, not the token.
  EXPECT_EQ(count(QStringLiteral("SELECT 1 FROM ZN_SESION WHERE TOK_SESI = '%1'").arg(client->token())), 0);
  second.shutdown();
}

TEST_P(ContractTest, TheBridgeForwardsToTheServerSetAppserverNames) {
  makeUser(QStringLiteral("ANA"), QStringLiteral("C"), QStringLiteral("all"));
  AppServerOptions options;
  // The bridge gets a database of its own, in which ANA was never created. The login below can
  // therefore succeed only if it is forwarded to the fixture's server.
  options.databaseUrl = QStringLiteral("sqlite:") + dir_.filePath(QStringLiteral("bridge.db"));
  options.listen = QStringLiteral("127.0.0.1:0");
  options.bridge = true;
  AppServer bridge(options);
  bridge.start();
  ClientOptions clientOptions;
  clientOptions.target = QStringLiteral("127.0.0.1:%1").arg(bridge.port());
  AppServerClient client(clientOptions);
  client.connect(QString::fromLatin1(kBridgeClassId), QString::fromLatin1(kBridgeProgId), QStringLiteral("PC"));
  // The connect succeeded, but the bridge has no server to forward to until Set_Appserver names
  // one.
  EXPECT_EQ(codeOf([&] { client.open(kTemporal, kCards); }), grpc::StatusCode::FAILED_PRECONDITION);
  std::vector<db::Variant> set = {QStringLiteral("SOCKET"), target()};
  // The first element is the protocol and the second the address of the server to forward to. This
  // must come before the login, since the login itself is forwarded.
  client.invoke(QStringLiteral("Set_Appserver"), set);
  std::vector<db::Variant> login = support::programLoginArgs(
      {.user = QStringLiteral("ANA"), .password = password_, .protocol = QStringLiteral("SOCKET")});
  client.invoke(QStringLiteral("ProgramLogin"), login);
  ASSERT_TRUE(login[1].isArray());
  EXPECT_FALSE(login[1].at(4).toBool());
  EXPECT_TRUE(client.apply(kTemporal, kCards, {insertCard(40, 1, QStringLiteral("Puente"))}).empty());
  EXPECT_EQ(client.open(kTemporal, kCards).rows.size(), 1u);
  client.disconnect();
  bridge.shutdown();
}

// Runs every ContractTest once per engine. GoogleTest requires the generated name suffixes to be
// unique and made of letters, digits or underscores, so engineName must keep to that.
INSTANTIATE_TEST_SUITE_P(Engines, ContractTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const auto& testInfo) { return engineName(testInfo.param); });

TEST(Listen, TlsIsRequiredOffLoopback) {
  EXPECT_TRUE(isLoopbackListen(QStringLiteral("127.0.0.1:8211")));
  EXPECT_TRUE(isLoopbackListen(QStringLiteral("localhost:1")));
  EXPECT_TRUE(isLoopbackListen(QStringLiteral("[::1]:2")));
  EXPECT_FALSE(isLoopbackListen(QStringLiteral("0.0.0.0:8211")));
  EXPECT_FALSE(isLoopbackListen(QStringLiteral("[::]:8211")));
  EXPECT_FALSE(isLoopbackListen(QStringLiteral("10.1.2.3:8211")));
  // What an address is, not how its name reads: names that merely look local are someone else's.
  struct Case {
    const char* target;
    bool loopback;
  };
  const Case cases[] = {
      {"127.1.2.3:1", true},          {"[::ffff:127.0.0.1]:1", true}, {"::1", true},
      {"127.0.0.1.invalid:1", false}, {"localhost.invalid:1", false}, {"127.attacker.invalid:1", false},
      {"[::ffff:10.0.0.1]:1", false}, {"1.2.3.4:1", false},           {":8211", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(isLoopbackListen(QString::fromLatin1(c.target)), c.loopback);
  }
  // Strips the scheme, the port and any brackets from a gRPC peer string, including brackets
  // written as %5B and %5D. A socket path or a host name is not a numeric address and gives an
  // empty string.
  EXPECT_EQ(peerAddressOf("ipv4:127.0.0.1:5000"), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(peerAddressOf("ipv6:[::1]:5000"), QStringLiteral("::1"));
  EXPECT_EQ(peerAddressOf("ipv6:%5B::1%5D:5000"), QStringLiteral("::1"));
  EXPECT_EQ(peerAddressOf("unix:/tmp/socket"), QString());
  EXPECT_EQ(peerAddressOf("ipv4:localhost:1"), QString());
  // Declared before the server, so the directory is removed only after the server has been
  // destroyed.
  QTemporaryDir dir;
  AppServerOptions options;
  options.databaseUrl = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("x.db"));
  // Listens on every interface with no TLS option set, so start() must throw instead of opening
  // the port.
  options.listen = QStringLiteral("0.0.0.0:0");
  AppServer server(options);
  try {
    server.start();
    FAIL() << "started without TLS on every interface";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("without TLS"), std::string::npos);
  }
}

}  // namespace
}  // namespace zentio::server::testing
