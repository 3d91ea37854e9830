/*
 * Checks the login path on both database engines, from the remote login call to the session it
 * leaves behind, and the rights, password and grant-text functions below it. The LoginTest cases
 * start from the demo data and drive the server through the fixture's login and call helpers. They
 * then look at the answer array, at the shared session object, or at both. Cases that log in
 * repeatedly reset that session first, because it outlives a single call. The plain tests at the
 * end need no database.
 */
#include "suite_fixture.h"

#include "auth/grant_text.h"
#include "auth/rights.h"
#include "auth/users.h"

namespace zentio::server::testing {
namespace {

using db::Variant;

class LoginTest : public SuiteTest {
 protected:
  void SetUp() override {
    SuiteTest::SetUp();
    // A skip raised in the base SetUp only returns from that function, so without this check
    // loadDemo would run with no usable engine.
    if (IsSkipped()) return;
    loadDemo();
  }
};

// The expected string is the company number, the user type letter and nine S/N flags.
// "2ANNNSSNNNN" is company 2, type A, with only the fourth and fifth flags granted.
struct LoginCase {
  const char* user;
  int company;
  const char* permissions;  // answer element 11
};

TEST_P(LoginTest, EachUserTypeGetsItsPermissionString) {
  const LoginCase cases[] = {
      {"CNOMINA", 1, "1CSSSSSNNNN"},
      {"cnomina", 2, "2CSSSSSNNNN"},  // codes compare without regard to case
      {"DNOMINA", 1, "1DSSSSSSSSS"},
      {"AUDITOR", 2, "2ANNNSSNNNN"},
  };
  for (const LoginCase& c : cases) {
    SCOPED_TRACE(c.user);
    // Without the reset, the authenticated flag of the previous user would satisfy the checks even
    // if this login had failed.
    session() = Session{};
    const Variant answer = login(QString::fromLatin1(c.user), demoPassword(), c.company);
    ASSERT_TRUE(answer.isArray());
    // The answer has 16 elements, 0 to 15. The assertion stops the case before the indexed reads
    // below could go past a shorter answer.
    ASSERT_EQ(answer.highBound(), 15);
    // Element 4 is the denied flag and element 3 the message that explains it, which is why the
    // message is printed on failure.
    EXPECT_FALSE(answer.at(4).toBool()) << answer.at(3).toString().toStdString();
    EXPECT_EQ(answer.at(0).toString(), engine() == EngineKind::Postgres ? "PG" : "SQLITE");
    EXPECT_TRUE(answer.at(6).toBool());
    EXPECT_EQ(answer.at(7).toString(), "1,2");
    EXPECT_EQ(answer.at(8).toString(), "ZENTIO COLOMBIA S.A.S.,ZENTIO PERU S.A.C.");
    EXPECT_EQ(answer.at(11).toString(), c.permissions);
    EXPECT_EQ(answer.at(13).toString(), "dd/MM/yyyy");
    EXPECT_TRUE(session().authenticated);
    // The session keeps the code in upper case, so the "cnomina" case has to end up as "CNOMINA".
    EXPECT_EQ(session().user, QString::fromLatin1(c.user).toUpper());
    EXPECT_EQ(session().company, c.company);
    // The login call above names no program, yet the session has to end up with this one.
    EXPECT_EQ(session().program, "ZNmVorel");
  }
}

TEST_P(LoginTest, RefusedLoginsDenyAccessAndCarryNoData) {
  struct Case {
    const char* what;
    const char* user;
    QString password;
    const char* program;
  };
  // Each case breaks one thing about a login that otherwise works. The last has a valid user and
  // password and fails on the program alone.
  const Case cases[] = {
      {"wrong password", "CNOMINA", QStringLiteral("not-the-password"), "ZNmVorel"},
      {"empty password", "CNOMINA", QString(), "ZNmVorel"},
      {"unknown user", "NADIE", demoPassword(), "ZNmVorel"},
      {"no grant on the program", "CNOMINA", demoPassword(), "ZNmContr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    session() = Session{};
    const Variant answer = login(QString::fromLatin1(c.user), c.password, 1, QString::fromLatin1(c.program));
    // A refusal comes back as a normal answer array, not as an exception, with the denied flag set
    // and the engine, company and permission elements left empty.
    ASSERT_TRUE(answer.isArray());
    EXPECT_TRUE(answer.at(4).toBool());
    EXPECT_FALSE(answer.at(3).toString().isEmpty());
    EXPECT_TRUE(answer.at(0).toString().isEmpty());
    EXPECT_TRUE(answer.at(7).toString().isEmpty());
    EXPECT_TRUE(answer.at(11).toString().isEmpty());
    EXPECT_FALSE(session().authenticated);
  }
}

// A difference between the two texts would tell a caller which user codes exist.
TEST_P(LoginTest, UnknownUserAndWrongPasswordGetTheSameMessage) {
  const Variant wrong = login(QStringLiteral("CNOMINA"), QStringLiteral("x"));
  const Variant unknown = login(QStringLiteral("NADIE"), QStringLiteral("x"));
  EXPECT_EQ(wrong.at(3).toString(), unknown.at(3).toString());
}

TEST_P(LoginTest, MethodsAfterLoginAreRefusedWithoutIt) {
  std::vector<Variant> args;
  // Here the refusal is an exception, unlike a refused login. The same call with the same
  // arguments succeeds after the login below, so the missing login is the sole cause.
  EXPECT_THROW(call(QStringLiteral("BuscarFechaServidor"), args), std::runtime_error);
  login(QStringLiteral("CNOMINA"), demoPassword());
  EXPECT_FALSE(call(QStringLiteral("BuscarFechaServidor"), args).toDateTime().isNull());
}

TEST_P(LoginTest, CompanyChangesOnlyToTheUsersCompanies) {
  login(QStringLiteral("CNOMINA"), demoPassword());
  // The method takes one argument that is itself an array, with the company number as its first
  // element.
  std::vector<Variant> args = {Variant::arrayOf({Variant(static_cast<std::int32_t>(2))})};
  call(QStringLiteral("AsignaEmpresa"), args);
  EXPECT_EQ(session().company, 2);
  args = {Variant::arrayOf({Variant(static_cast<std::int32_t>(0))})};  // "no particular company"
  call(QStringLiteral("AsignaEmpresa"), args);
  EXPECT_EQ(session().company, 0);
  args = {Variant::arrayOf({Variant(static_cast<std::int32_t>(9))})};
  EXPECT_THROW(call(QStringLiteral("AsignaEmpresa"), args), std::runtime_error);
  // The refused change must leave the session as it was, so the 0 from the step before is still
  // there.
  EXPECT_EQ(session().company, 0);
}

TEST_P(LoginTest, BridgeTargetIsRecordedWithoutLogin) {
  std::vector<Variant> args = {Variant(QStringLiteral("SOCKET")), Variant(QStringLiteral("srv-nomina:7001"))};
  call(QStringLiteral("Set_Appserver"), args);
  EXPECT_EQ(session().bridgeKind, "SOCKET");
  EXPECT_EQ(session().bridgeTarget, "srv-nomina:7001");
}

TEST_P(LoginTest, HelpLinksComeInTheOrderAsked) {
  login(QStringLiteral("CNOMINA"), demoPassword());
  // The program names travel in one string, quoted and separated by commas. The last, empty
  // argument is the output slot that the call fills.
  std::vector<Variant> args = {Variant::arrayOf({Variant(QStringLiteral("\"ZNmContr\",\"ZBiEmple\",\"ZGnNivel\""))}),
                               Variant(QStringLiteral("CNOMINA secret 1C")), Variant(QStringLiteral("C")),
                               Variant(QStringLiteral("CNOMINA")), Variant()};
  call(QStringLiteral("BuscarPathProgramaArreglo"), args);
  ASSERT_TRUE(args[4].isArray());
  // The targets also come back as one comma-separated string. The names asked for are not in
  // alphabetical order, so a result sorted by name would fail the checks below.
  const QStringList targets = args[4].at(0).toString().split(QLatin1Char(','));
  ASSERT_EQ(targets.size(), 3);
  EXPECT_TRUE(targets[0].endsWith(QStringLiteral("ZNmContr")));
  EXPECT_TRUE(targets[1].endsWith(QStringLiteral("ZBiEmple")));
  EXPECT_TRUE(targets[2].endsWith(QStringLiteral("ZGnNivel")));
}

TEST_P(LoginTest, RightsFollowTheGrantAndTheUserType) {
  addUser(connection(), QStringLiteral("SOLOVER"), QStringLiteral("Solo consulta"), QStringLiteral("C"),
          demoPassword());
  grantRights(connection(), QStringLiteral("SOLOVER"), QStringLiteral("ZNmVorel"), 1, QStringLiteral("consult"));
  // The grant was stored for "ZNmVorel" and is looked up as "znmvorel", so program codes must
  // match without regard to case.
  const Rights consult = loadRights(connection(), QStringLiteral("SOLOVER"), QStringLiteral("znmvorel"), 1);
  EXPECT_TRUE(consult.access);
  EXPECT_FALSE(consult.edit || consult.insert || consult.remove || consult.print);
  // The fourth flag is consult; the edit, insert, remove and print flags stay N.
  EXPECT_EQ(consult.permissionString, "1CNNNSNNNNN");
  // Company 2 is not one of the user's.
  EXPECT_FALSE(loadRights(connection(), QStringLiteral("SOLOVER"), QStringLiteral("ZNmVorel"), 2).access);
  // Without consult there is no editing or printing, whatever the grant says.
  grantRights(connection(), QStringLiteral("SOLOVER"), QStringLiteral("ZNmVorel"), 1, QStringLiteral("SSSNS"));
  // The second grant replaces the first for the same user, program and company. "SSSNS" asks for
  // edit, insert, remove and print without consult. Edit (first flag) and print (fifth) are taken
  // away, while the second and third stay, giving NSSNNNNNN after "1C".
  const Rights blind = loadRights(connection(), QStringLiteral("SOLOVER"), QStringLiteral("ZNmVorel"), 1);
  EXPECT_FALSE(blind.edit);
  EXPECT_FALSE(blind.print);
  EXPECT_TRUE(blind.insert);
  EXPECT_EQ(blind.permissionString, "1CNSSNNNNNN");
  const Rights full = loadRights(connection(), QStringLiteral("DNOMINA"), QStringLiteral("ZNmVorel"), 1);
  EXPECT_TRUE(full.groupDelete && full.groupUpdate && full.print);
}

TEST_P(LoginTest, ChangedPasswordReplacesTheOldOne) {
  // The password is set under the lower-case code and checked under the upper-case one, so both
  // must reach the same user row.
  setPassword(connection(), QStringLiteral("cnomina"), QStringLiteral("otra-clave-larga"));
  EXPECT_FALSE(checkLogin(connection(), QStringLiteral("CNOMINA"), demoPassword()));
  EXPECT_TRUE(checkLogin(connection(), QStringLiteral("CNOMINA"), QStringLiteral("otra-clave-larga")));
  // No statement result of GN_USUAR carries the hash.
  const QueryResult users = connection().query(QStringLiteral("SELECT * FROM GN_USUAR"));
  for (const auto& row : users.rows) {
    // Encoded Argon2 hashes start with this prefix whatever the variant, so a hash in any column
    // of any row would be caught.
    for (const Variant& value : row) EXPECT_FALSE(value.toDisplayString().startsWith(QStringLiteral("$argon2")));
  }
}

ZENTIO_BOTH_ENGINES(LoginTest);

TEST(GrantText, ReadsFlagsAndWords) {
  struct Case {
    const char* text;
    const char* flags;
  };
  // Letters are read by position, in either case, and missing ones count as N: "ss" becomes
  // SSNNNNNNN. Words set their own positions, so "consult, print" sets the fourth and fifth, and a
  // space after the comma does no harm.
  const Case cases[] = {{"SSSSSNNNN", "SSSSSNNNN"},
                        {"ss", "SSNNNNNNN"},
                        {"all", "SSSSSSSSS"},
                        {"none", "NNNNNNNNN"},
                        {"consult, print", "NNNSSNNNN"},
                        {"delete-all,update-record", "NNNNNSNNS"}};
  for (const Case& c : cases) EXPECT_EQ(parseGrantText(QString::fromLatin1(c.text)), c.flags) << c.text;
  // Refused are an empty text, a letter other than S or N, ten letters where nine fit, and a list
  // with one unknown word even though "edit" is known.
  for (const char* bad : {"", "SSX", "SSSSSSSSSS", "edit,fly"}) {
    EXPECT_THROW(parseGrantText(QString::fromLatin1(bad)), std::invalid_argument) << bad;
  }
}

TEST(Passwords, HashesAreArgon2idAndSalted) {
  const QString first = hashPassword(QStringLiteral("clave"));
  const QString second = hashPassword(QStringLiteral("clave"));
  EXPECT_TRUE(first.startsWith(QStringLiteral("$argon2id$")));
  // Equal passwords must give different hashes because each gets its own salt, so a password can
  // be checked only through verifyPassword and not by comparing hashes.
  EXPECT_NE(first, second);
  EXPECT_TRUE(verifyPassword(first, QStringLiteral("clave")));
  // Passwords are case-sensitive, unlike user codes.
  EXPECT_FALSE(verifyPassword(first, QStringLiteral("Clave")));
  EXPECT_THROW(hashPassword(QString()), std::invalid_argument);
}

}  // namespace
}  // namespace zentio::server::testing
