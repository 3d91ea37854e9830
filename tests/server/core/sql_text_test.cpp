/*
 * Checks the functions that read SQL as text, with no database involved: choosing engine sections,
 * turning named parameters into numbered slots, and picking out the main table and the words of a
 * statement. The first two run from tables of cases, where each entry holds a statement and the
 * text expected for an engine. Throughout, quoted text and comments must be recognised first,
 * because markers, colons and keywords inside them mean nothing. What counts as quoting or a
 * comment depends on the engine, so the same text can give different results.
 */
#include "engines/sql_text.h"

#include <gtest/gtest.h>

namespace zentio::server::sql {
namespace {

struct SectionCase {
  // Used as the test's name in GoogleTest, so it must be unique in the table and made of letters
  // and digits.
  const char* name;
  const char* statement;
  const char* onSqlite;
  const char* onPostgres;
};

// The card-request statements' own sections come first; then the rules around them.
const SectionCase kSectionCases[] = {
    {"CastOnlyForOracle",
     "SELECT {IF ORA} CAST( RUT_FOFI AS VARCHAR2(150)) AS RUT_FOFI {FI} {IF MSSQL} RUT_FOFI {FI} FROM NM_VOREL",
     "SELECT  RUT_FOFI  FROM NM_VOREL", "SELECT  RUT_FOFI  FROM NM_VOREL"},
    {"OracleLongWord",
     "SELECT {IF ORACLE}CAST(MAX(NRO_CARN) AS NUMBER(5,0)) NRO_CARN{FI} {IF MSSQL}NRO_CARN{FI} FROM T",
     "SELECT NRO_CARN FROM T", "SELECT NRO_CARN FROM T"},
    {"OwnEngineWins", "SELECT {IF ORA}A{FI} {IF MSSQL}B{FI} {IF PG}C{FI} {IF SQLITE}D{FI} FROM T", "SELECT D FROM T",
     "SELECT C FROM T"},
    {"PortableFormStandsIn", "{IF PG}P{FI}{IF MSSQL}M{FI}", "M", "P"},
    {"LowerCaseMarkers", "{if pg}P{fi} {if mssql}M{fi}", "M", "P"},
    {"RunWithoutPortableFormDisappears", "A{IF ORA}x{FI}B", "AB", "AB"},
    {"SeparateRunsResolvedEachOnItsOwn", "{IF ORA}a{FI},{IF MSSQL}b{FI}", ",b", ",b"},
    {"MarkersInsideQuotesStay", "SELECT '{IF ORA}x{FI}' FROM T", "SELECT '{IF ORA}x{FI}' FROM T",
     "SELECT '{IF ORA}x{FI}' FROM T"},
    {"QuotedTextInsideSectionKept", "{IF MSSQL}'a{FI}b'{FI}", "'a{FI}b'", "'a{FI}b'"},
    {"MarkersInCommentsStay", "SELECT 1 -- {IF ORA}\n", "SELECT 1 -- {IF ORA}\n", "SELECT 1 -- {IF ORA}\n"},
    {"NoSections", "SELECT A FROM T WHERE B = 'x'", "SELECT A FROM T WHERE B = 'x'", "SELECT A FROM T WHERE B = 'x'"},
};

class SectionsTest : public ::testing::TestWithParam<SectionCase> {};

// Sections with only blanks between them form a run, and one section of the run survives: the
// engine's own, else the MSSQL one, else none. So "{IF PG}P{FI}{IF MSSQL}M{FI}" gives P on
// PostgreSQL and M on SQLite. The blanks inside a run go with it, while a comma starts a new run.
TEST_P(SectionsTest, ResolvesForEachEngine) {
  const SectionCase& c = GetParam();
  EXPECT_EQ(resolveSections(QString::fromUtf8(c.statement), EngineKind::Sqlite), QString::fromUtf8(c.onSqlite));
  EXPECT_EQ(resolveSections(QString::fromUtf8(c.statement), EngineKind::Postgres), QString::fromUtf8(c.onPostgres));
}

INSTANTIATE_TEST_SUITE_P(Statements, SectionsTest, ::testing::ValuesIn(kSectionCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(SectionsErrors, MalformedSectionsAreRefused) {
  // In order: a section left open, an end without a start, a section inside another, and two
  // engines in one marker. Each must throw instead of yielding a half-resolved statement.
  const char* bad[] = {"SELECT {IF ORA} x FROM T", "SELECT x{FI} FROM T", "{IF ORA}{IF MSSQL}x{FI}{FI}",
                       "{IF ORA MSSQL}x{FI}"};
  for (const char* statement : bad) {
    EXPECT_THROW(resolveSections(QString::fromUtf8(statement), EngineKind::Postgres), StatementRefused) << statement;
  }
}

struct PlaceholderCase {
  const char* name;
  const char* statement;
  EngineKind engine;
  const char* expected;
  // Names are in upper case and in slot order, each listed once: slot 1 belongs to the first
  // entry. After :P_COD, a later :p_cod reuses slot 1, and :Other takes slot 2 as OTHER.
  QStringList names;
};

const PlaceholderCase kPlaceholderCases[] = {
    {"RepeatedNameOneSlot",
     "SELECT * FROM T WHERE A = :P_COD AND C = :p_cod AND D = :Other",
     EngineKind::Sqlite,
     "SELECT * FROM T WHERE A = ?1 AND C = ?1 AND D = ?2",
     {"P_COD", "OTHER"}},
    {"QuotedTextUntouched",
     "SELECT ':NOT' , \":COL\", :A FROM T",
     EngineKind::Sqlite,
     "SELECT ':NOT' , \":COL\", ?1 FROM T",
     {"A"}},
    {"CastsStayOnPostgres",
     "SELECT X::text, :A::int FROM T WHERE B = :B",
     EngineKind::Postgres,
     "SELECT X::text, $1::int FROM T WHERE B = $2",
     {"A", "B"}},
    {"CommentsUntouched",
     "SELECT 1 -- :B\n/* :C */ WHERE A = :A",
     EngineKind::Postgres,
     "SELECT 1 -- :B\n/* :C */ WHERE A = $1",
     {"A"}},
    {"DollarQuotedUntouched",
     "SELECT $$ :X $$, $t$:Y$t$, :Z",
     EngineKind::Postgres,
     "SELECT $$ :X $$, $t$:Y$t$, $1",
     {"Z"}},
    {"EscapedQuoteInEString", "SELECT E'it\\'s :X', :Y", EngineKind::Postgres, "SELECT E'it\\'s :X', $1", {"Y"}},
    {"DoubledQuote", "SELECT 'it''s :X', :Y", EngineKind::Sqlite, "SELECT 'it''s :X', ?1", {"Y"}},
    // Each engine's own reading: what one takes for quoting or a comment, the other may not.
    {"BracketedIdentifierOnSqlite", "SELECT 1 AS [:X], :Y", EngineKind::Sqlite, "SELECT 1 AS [:X], ?1", {"Y"}},
    {"BracketsAreCodeOnPostgres", "SELECT A[:X] FROM T", EngineKind::Postgres, "SELECT A[$1] FROM T", {"X"}},
    {"SqliteBlockCommentsDoNotNest",
     "SELECT :A /* /* */ , :B",
     EngineKind::Sqlite,
     "SELECT ?1 /* /* */ , ?2",
     {"A", "B"}},
    {"PostgresBlockCommentsNest",
     "SELECT :A /* /* */ , :B */, :C",
     EngineKind::Postgres,
     "SELECT $1 /* /* */ , :B */, $2",
     {"A", "C"}},
    {"NoBackslashEscapesOnSqlite", "SELECT E'\\', :A, '\\'", EngineKind::Sqlite, "SELECT E'\\', ?1, '\\'", {"A"}},
    {"NoDollarQuotingOnSqlite", "SELECT $t$, :A, $t$", EngineKind::Sqlite, "SELECT $t$, ?1, $t$", {"A"}},
};

class PlaceholdersTest : public ::testing::TestWithParam<PlaceholderCase> {};

// Both halves matter: the statement holds only numbers, so the names are what tells which value
// belongs in which slot.
TEST_P(PlaceholdersTest, RewritesOnlyParameters) {
  const PlaceholderCase& c = GetParam();
  const Placeholders p = placeholders(QString::fromUtf8(c.statement), c.engine);
  EXPECT_EQ(p.statement, QString::fromUtf8(c.expected));
  EXPECT_EQ(p.names, c.names);
}

INSTANTIATE_TEST_SUITE_P(Statements, PlaceholdersTest, ::testing::ValuesIn(kPlaceholderCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The result is in upper case, without a schema prefix or quotes. A FROM inside parentheses or
// quoted text is passed over, so the subquery on B does not hide A, and of "A, B" the first
// counts. Without a FROM the result is empty.
TEST(FirstFromTable, FindsTheMainTable) {
  EXPECT_EQ(firstFromTable(QStringLiteral("SELECT A FROM nm_vorel V WHERE X = 1")), QStringLiteral("NM_VOREL"));
  EXPECT_EQ(firstFromTable(QStringLiteral("SELECT (SELECT MAX(X) FROM B) M FROM A, B")), QStringLiteral("A"));
  EXPECT_EQ(firstFromTable(QStringLiteral("SELECT * FROM main.GN_NOTAS")), QStringLiteral("GN_NOTAS"));
  EXPECT_EQ(firstFromTable(QStringLiteral("SELECT 'FROM X' FROM \"Bi_Emple\"")), QStringLiteral("BI_EMPLE"));
  EXPECT_EQ(firstFromTable(QStringLiteral("SELECT 1")), QString());
}

// Words come out in upper case and in order. A name in double quotes counts as a word, without its
// quotes, but 'drop', the comments and :drop do not, so a keyword there cannot be mistaken for
// part of the statement.
TEST(Words, SkipQuotedTextCommentsAndParameters) {
  EXPECT_EQ(words(QStringLiteral("select a, 'drop' /* create */ from \"zn_clave\" where b = :drop -- vacuum")),
            (QStringList{"SELECT", "A", "FROM", "ZN_CLAVE", "WHERE", "B"}));
}

}  // namespace
}  // namespace zentio::server::sql
