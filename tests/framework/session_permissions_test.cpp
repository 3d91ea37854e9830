// The permission string read case by case, the consult rule, the preset filter's texts and the login answer's
// optional elements: plain logic, no server.

#include "framework/session_permissions.h"
#include "framework/company_preset_filter.h"
#include "framework/session_login.h"
#include "util/exceptions.h"

#include <gtest/gtest.h>

namespace zentio::framework {
namespace {

// The nine flags as "S"/"N" text, for comparing whole rows at once.
QString flagsOf(const SessionRights& r) {
  QString out;
  // The order is fixed because rows are compared by position: edit first, consult fourth, print
  // fifth, the four group rights last. For type C this is also the order of the letters in the
  // permission string.
  for (bool f : {r.edit, r.insert, r.deleteRecords, r.consult, r.print, r.groupUpdateRecord, r.groupUpdateGeneral,
                 r.groupDeleteRecord, r.groupDeleteGeneral}) {
    out += SessionRights::flagText(f);
  }
  return out;
}

// One row: permissions goes into the parser, the other values must come out of it. The company is
// whatever stands before the type letter, even when that is not a number.
struct PermissionCase {
  const char* name;
  const char* permissions;
  const char* company;
  const char* type;
  const char* flags;  // after the type's shaping, before the consult rule
  bool auditor;
};

class PermissionStringTest : public ::testing::TestWithParam<PermissionCase> {};

TEST_P(PermissionStringTest, Reads) {
  const PermissionCase& c = GetParam();
  const SessionRights r = parsePermissionString(QString::fromLatin1(c.permissions));
  EXPECT_EQ(r.companyCode, QString::fromLatin1(c.company));
  EXPECT_EQ(r.userType, QString::fromLatin1(c.type));
  EXPECT_EQ(flagsOf(r), QString::fromLatin1(c.flags));
  EXPECT_EQ(r.auditor, c.auditor);
}

// A C wins over an earlier D, and a D over an earlier A. So 12DSSCNSNSNNNNN splits at the C into
// company 12DSS and flags NSNSNNNNN. Type D raises the first five flags to S and keeps the other
// four: 5DNNNNNSSNS reads as SSSSS and SSNS. Under type A nine S leave just consult and print on.
// The row names become test names, which gtest needs to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, PermissionStringTest,
    ::testing::Values(PermissionCase{"OrdinaryFiveRights", "01CSSSSSNNNN", "01", "C", "SSSSSNNNN", false},
                      PermissionCase{"MaintenanceForcesFirstFive", "5DNNNNNSSNS", "5", "D", "SSSSSSSNS", false},
                      PermissionCase{"AuditorConsultsAndPrints", "1ASSSSSSSSS", "1", "A", "NNNSSNNNN", true},
                      PermissionCase{"MissingFlagsAreN", "7C", "7", "C", "NNNNNNNNN", false},
                      PermissionCase{"ShortStringPadsWithN", "2CSS", "2", "C", "SSNNNNNNN", false},
                      PermissionCase{"TrailingTextIgnored", "3CSSSSSSSSSXYZ", "3", "C", "SSSSSSSSS", false},
                      PermissionCase{"CWinsOverEarlierD", "12DSSCNSNSNNNNN", "12DSS", "C", "NSNSNNNNN", false},
                      PermissionCase{"DWinsOverEarlierA", "4ADNNNNNNNNS", "4A", "D", "SSSSSNNNS", false},
                      PermissionCase{"LowerCaseSIsNo", "1CsSSSSSSSS", "1", "C", "NSSSSSSSS", false},
                      PermissionCase{"NoCompanyDigits", "CSSSSSSSSS", "", "C", "SSSSSSSSS", false}),
    [](const ::testing::TestParamInfo<PermissionCase>& row) { return std::string(row.param.name); });

TEST(PermissionString, WithoutTypeLetterIsInvalid) {
  try {
    parsePermissionString(QStringLiteral("01XSSSSS"));
    // Without this a parser that returned normally would pass the test.
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Tipo de Usuario Invalido"));
  }
}

// The flags SSSNSNNNN have consult off. The rule takes edit and print away but leaves insert and
// delete as they were, giving NSSNNNNNN.
TEST(PermissionString, NoConsultTurnsEditAndPrintOff) {
  SessionRights r = parsePermissionString(QStringLiteral("1CSSSNSNNNN"));
  ASSERT_TRUE(r.edit);
  applyConsultRule(r);
  EXPECT_EQ(flagsOf(r), QStringLiteral("NSSNNNNNN"));
}

// The field is matched without regard to case. A condition on a column outside the list, or blank
// text, leaves the mark off.
TEST(PresetFilter, MarkNeedsAFieldOfTheDataset) {
  const QStringList fields{QStringLiteral("COD_EMPL"), QStringLiteral("NOM_EMPL")};
  EXPECT_TRUE(presetFilterMark(QStringLiteral(" and cod_empl = 5"), fields));
  EXPECT_FALSE(presetFilterMark(QStringLiteral("AND COD_CARG = 5"), fields));
  EXPECT_FALSE(presetFilterMark(QStringLiteral("   "), fields));
}

// The alias comes back in upper case. In the second statement the word after the table is WHERE,
// which must not be taken for an alias.
TEST(PresetFilter, AliasOfTheMainTable) {
  EXPECT_EQ(mainTableAlias(QStringLiteral("select * from nm_vorel v, bi_emple e where v.x = e.x"),
                           QStringLiteral("NM_VOREL")),
            QStringLiteral("V"));
  EXPECT_EQ(mainTableAlias(QStringLiteral("SELECT * FROM NM_VOREL WHERE 1=1"), QStringLiteral("NM_VOREL")), QString());
}

// The alias goes before field names, also inside UPPER(), and literals are raised to upper case.
TEST(PresetFilter, ConditionsGetTheAlias) {
  const QString filter = QStringLiteral("AND COD_EMPL = 123 AND UPPER(NOM_EMPL) = UPPER('ana')");
  EXPECT_EQ(presetConditions(filter, QStringLiteral("E")),
            QStringLiteral(" AND E.COD_EMPL = 123 AND UPPER(E.NOM_EMPL) = UPPER('ANA')"));
  EXPECT_EQ(presetConditions(filter, QString()),
            QStringLiteral(" AND COD_EMPL = 123 AND UPPER(NOM_EMPL) = UPPER('ANA')"));
  // The last argument chooses the joining word: AND when true, WHERE when false.
  EXPECT_EQ(presetCompanyCondition(QStringLiteral("E"), QStringLiteral("5"), true),
            QStringLiteral(" AND E.COD_EMPR = 5"));
  EXPECT_EQ(presetCompanyCondition(QString(), QStringLiteral("5"), false), QStringLiteral(" WHERE COD_EMPR = 5"));
}

// Unlike the conditions, the extracted values keep 'Ana' as typed. They come in the order of the
// filter.
TEST(PresetFilter, ValuesKeepTheirCase) {
  const auto values = presetValues(QStringLiteral("AND COD_EMPL = 123 AND UPPER(NOM_EMPL) = UPPER('Ana')"));
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0], std::make_pair(QStringLiteral("COD_EMPL"), QStringLiteral("123")));
  EXPECT_EQ(values[1], std::make_pair(QStringLiteral("NOM_EMPL"), QStringLiteral("Ana")));
}

// Fourteen items are an answer without its optional tail: the thread count stays unset and the
// special mark false. The company codes arrive as one comma-separated text.
TEST(LoginAnswer, OptionalElementsOnlyWhenPresent) {
  std::vector<db::Variant> items(14, db::Variant(QString()));
  items[0] = db::Variant(QStringLiteral("PG"));
  items[6] = db::Variant(true);
  items[7] = db::Variant(QStringLiteral("1,2"));
  items[8] = db::Variant(QStringLiteral("Uno,Dos"));
  const LoginAnswer shortAnswer = readLoginAnswer(db::Variant::arrayOf(items));
  EXPECT_FALSE(shortAnswer.threadCount.has_value());
  EXPECT_FALSE(shortAnswer.specialServer);
  EXPECT_EQ(shortAnswer.companyCodes, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
  // These land at positions 14 and 15, where the thread count and the special mark are read.
  items.push_back(db::Variant(std::int32_t{4}));
  items.push_back(db::Variant(true));
  const LoginAnswer longAnswer = readLoginAnswer(db::Variant::arrayOf(items));
  EXPECT_EQ(longAnswer.threadCount, 4);
  EXPECT_TRUE(longAnswer.specialServer);
}

}  // namespace
}  // namespace zentio::framework
