// The session values the load call stores, and the version;date split.

#include "module/session_context.h"

#include <gtest/gtest.h>

namespace {

using zentio::module::session;
using zentio::module::splitVersionDate;

// The text as passed and the two parts expected from it.
struct SplitCase {
  const char* name;
  const char* text;
  const char* version;
  const char* date;
};

class VersionDateSplit : public testing::TestWithParam<SplitCase> {};

// Neither part is checked for being a real version or date; they are handed on as plain text.
TEST_P(VersionDateSplit, FirstPieceIsTheVersionSecondTheDate) {
  const auto result = splitVersionDate(QString::fromUtf8(GetParam().text));
  EXPECT_EQ(result.version, QString::fromUtf8(GetParam().version));
  EXPECT_EQ(result.date, QString::fromUtf8(GetParam().date));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VersionDateSplit,
    testing::Values(SplitCase{"TextAfterASecondSemicolonIsDropped", "2.1;2024-05-01;x", "2.1", "2024-05-01"},
                    SplitCase{"VersionAndDate", "3.0.7;01/02/2024", "3.0.7", "01/02/2024"},
                    SplitCase{"NoSemicolonLeavesTheDateEmpty", "2.1", "2.1", ""},
                    SplitCase{"NothingAfterTheSemicolon", "2.1;", "2.1", ""},
                    SplitCase{"NoVersion", ";2024-05-01", "", "2024-05-01"}, SplitCase{"Empty", "", "", ""},
                    SplitCase{"BlanksAreKept", " 2.1 ; d ", " 2.1 ", " d "}),
    [](const testing::TestParamInfo<SplitCase>& row) { return std::string(row.param.name); });

TEST(SessionContext, LoadValuesGoWhereTheyBelongAndFixedIdentitiesAreFilled) {
  // The context is shared by the whole process, so values left by an earlier test are removed
  // first.
  session().clear();
  // The values follow the order of the load call's arguments. The filter is reduced before it is
  // stored: COD_EMPR, = and 1 do not match, the quoted piece does, and it keeps its lower-case
  // "and". The version text is split in the same call.
  zentio::module::storeLoadValues({"DCOM", "ident-7", "srv:8211", "CNOMINA", "s3cret", "1CSSSSSSSSS",
                                   "COD_EMPR = 1 \"and COD_EMPL = 5\"", "2.1;2024-05-01;x"});
  const auto& s = session();
  EXPECT_EQ(s.protocol, "DCOM");
  EXPECT_EQ(s.connectionIdentity, "ident-7");
  EXPECT_EQ(s.computerName, "srv:8211");
  EXPECT_EQ(s.userCodeAsPassed, "CNOMINA");
  EXPECT_EQ(s.passwordAsPassed, "s3cret");
  EXPECT_EQ(s.permissionString, "1CSSSSSSSSS");
  EXPECT_EQ(s.presetFilter, "and COD_EMPL = 5");
  EXPECT_EQ(s.clientVersion, "2.1");
  EXPECT_EQ(s.clientDate, "2024-05-01");
  // From here on the values come from the module itself, not from the arguments.
  EXPECT_EQ(s.appServerClassId, "{F7EF978D-063C-41D8-BE26-1407CCF1D215}");
  EXPECT_EQ(s.appServerProgId, "ZNmVorel.ZNmVorelDmr");
  EXPECT_EQ(s.localServerClassId, "{76C45AD6-5F21-4783-8DF3-186A2EF137D3}");
  EXPECT_EQ(s.localServerProgId, "ZNmVorelBD.ZNmVorel");
  EXPECT_EQ(s.localServerPublicKeyToken, "5b19c7e4d2a86f01");
  // Clearing also removes the password, so it does not stay in the context for later tests.
  session().clear();
  EXPECT_TRUE(session().passwordAsPassed.isEmpty());
  EXPECT_TRUE(session().protocol.isEmpty());
}

// The seventh value is the filter. Two blanks stay two blanks instead of becoming the empty text
// that a filter without a match gives.
TEST(SessionContext, BlankPresetFilterIsStoredAsPassed) {
  zentio::module::storeLoadValues({"", "", "", "", "", "", "  ", ""});
  EXPECT_EQ(session().presetFilter, "  ");
  session().clear();
}

}  // namespace
