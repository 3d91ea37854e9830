/*
 * Feeds SQL texts to checkClientStatement and checks the verdict. A parameterized test takes one
 * row of kGuardCases at a time: a row without a refusal must pass without an exception, and one
 * with a refusal must raise sql::StatementRefused with that very text. The accepted rows only show
 * that nothing is thrown, so a separate test at the end checks the statement that comes back.
 */
#include "core/statement_guard.h"

#include "core/sql_text.h"
#include "support/error_message.h"

#include <gtest/gtest.h>

namespace zentio::server {
namespace {

// The same text can be right for one use and wrong for the other, so the expected outcome belongs
// to the pair of statement and use: SELECT 1 is refused under Write.
struct GuardCase {
  const char* name;
  const char* statement;
  StatementUse use;
  const char* refusal;  // nullptr: accepted
};

// Many rows are near misses of each other, and a change to the guard should keep both sides.
// ZN_CLAVES passes as a column while ZN_CLAVE is refused, even quoted and in lower case. A
// semicolon inside a literal passes, but a second one at the end is refused even with nothing
// after it.
const GuardCase kGuardCases[] = {
    {"PlainSelect", "SELECT * FROM NM_VOREL WHERE COD_EMPR = :P", StatementUse::Read, nullptr},
    {"WithQuery", "WITH X AS (SELECT 1 A) SELECT A FROM X", StatementUse::Read, nullptr},
    {"FinalSemicolon", "SELECT 1 FROM T;  \n", StatementUse::Read, nullptr},
    {"SemicolonInText", "SELECT 'a;DROP TABLE T' FROM T", StatementUse::Read, nullptr},
    {"KeywordsInTextAndComments", "SELECT 'CREATE', 'ZN_CLAVE' FROM T -- DROP\n", StatementUse::Read, nullptr},
    {"SimilarIdentifiers", "SELECT CREATE_DATE, ZN_CLAVES FROM T", StatementUse::Read, nullptr},
    {"TwoStatements", "SELECT 1 FROM T; DELETE FROM T", StatementUse::Read, "Only one statement per call is allowed"},
    {"TwoSemicolons", "SELECT 1;;", StatementUse::Read, "Only one statement per call is allowed"},
    {"WriteOnRead", "DELETE FROM NM_VOREL", StatementUse::Read, "Only SELECT statements can be opened (found DELETE)"},
    {"Ddl", "CREATE TABLE X (A INT)", StatementUse::Read, "Only SELECT statements can be opened (found CREATE)"},
    {"DdlInWrite", "DROP TABLE NM_VOREL", StatementUse::Write,
     "Only INSERT, UPDATE or DELETE statements can be run (found DROP)"},
    {"Attach", "ATTACH DATABASE '/tmp/x' AS x", StatementUse::Read,
     "Only SELECT statements can be opened (found ATTACH)"},
    {"Pragma", "PRAGMA writable_schema = 1", StatementUse::Read, "Only SELECT statements can be opened (found PRAGMA)"},
    {"PragmaFunction", "SELECT * FROM pragma_table_info('NM_VOREL')", StatementUse::Read,
     "Client statements may not use PRAGMA_TABLE_INFO"},
    {"SetRole", "SET ROLE postgres", StatementUse::Read, "Only SELECT statements can be opened (found SET)"},
    {"Copy", "COPY NM_VOREL TO '/tmp/x'", StatementUse::Write,
     "Only INSERT, UPDATE or DELETE statements can be run (found COPY)"},
    {"PasswordTable", "SELECT * FROM ZN_CLAVE", StatementUse::Read,
     "Table ZN_CLAVE is not accessible to client statements"},
    {"PasswordTableQuoted", "SELECT * FROM \"zn_clave\"", StatementUse::Read,
     "Table ZN_CLAVE is not accessible to client statements"},
    {"SessionTableInSubquery", "SELECT (SELECT MAX(TOK_SESI) FROM zn_sesion) FROM T", StatementUse::Read,
     "Table ZN_SESION is not accessible to client statements"},
    {"FileReading", "SELECT pg_read_file('/etc/passwd')", StatementUse::Read,
     "Client statements may not use PG_READ_FILE"},
    {"SqlFromText", "SELECT query_to_xml('select * from zn_clave', true, true, '')", StatementUse::Read,
     "Client statements may not use QUERY_TO_XML"},
    {"SettingChange", "SELECT set_config('default_transaction_read_only', 'off', false)", StatementUse::Read,
     "Client statements may not use SET_CONFIG"},
    {"GroupUpdate", "UPDATE NM_VOREL SET IMP_CARN = 'S' WHERE COD_EMPR = :P", StatementUse::Write, nullptr},
    {"GroupDeleteOfGrants", "DELETE FROM ZN_PERMI", StatementUse::Write,
     "Table ZN_PERMI cannot be changed by client statements"},
    {"SelectOnWrite", "SELECT 1", StatementUse::Write,
     "Only INSERT, UPDATE or DELETE statements can be run (found SELECT)"},
    {"Unterminated", "SELECT 'abc FROM T", StatementUse::Read, "Unterminated quoted text or comment"},
    {"Empty", "  ;", StatementUse::Read, "Empty statement"},
};

class GuardTest : public ::testing::TestWithParam<GuardCase> {};

TEST_P(GuardTest, AcceptsOrRefusesWithItsReason) {
  const GuardCase& c = GetParam();
  // Leave before the comparison below, which needs both an exception and a text to compare it
  // with.
  if (!c.refusal) {
    EXPECT_NO_THROW(checkClientStatement(QString::fromUtf8(c.statement), c.use));
    return;
  }
  // The message is compared whole, so rewording a refusal in the guard means changing the rows
  // above as well.
  EXPECT_EQ(zentio::support::errorMessage<sql::StatementRefused>(
                [&] { checkClientStatement(QString::fromUtf8(c.statement), c.use); }),
            QString::fromUtf8(c.refusal));
}

// The row's name becomes part of the test's name, so googletest needs it to be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Statements, GuardTest, ::testing::ValuesIn(kGuardCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The comment after the semicolon goes too, and no blank is left at the end.
TEST(Guard, FinalSemicolonIsDropped) {
  EXPECT_EQ(checkClientStatement(QStringLiteral("SELECT 1 FROM T; -- done"), StatementUse::Read),
            QStringLiteral("SELECT 1 FROM T"));
}

}  // namespace
}  // namespace zentio::server
