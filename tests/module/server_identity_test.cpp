// The local server's identities handed to the shell, as module-owned constants and as new automation strings.

#include "module/automation_string.h"
#include "module/entry_points.h"

#include <gtest/gtest.h>

namespace {

namespace m = zentio::module;

// Pairs the two ways of getting one identity: constant returns module-owned text and also writes
// the pointer through its argument, while fresh allocates a new string that the caller has to
// free.
struct IdentityCase {
  const char* name;
  const ZQuWChar* (*constant)(const ZQuWChar**) noexcept;
  ZQuString (*fresh)() noexcept;
  const char16_t* text;
};

class ServerIdentity : public testing::TestWithParam<IdentityCase> {};

// The shell may keep the pointer, so repeated calls must give the same address. The out argument
// is optional: with null, the pointer is just returned.
TEST_P(ServerIdentity, ConstantTextHasOneAddress) {
  const ZQuWChar* first = nullptr;
  const ZQuWChar* second = nullptr;
  EXPECT_EQ(GetParam().constant(&first), first);
  EXPECT_EQ(GetParam().constant(&second), first);
  EXPECT_EQ(second, first);
  EXPECT_EQ(GetParam().constant(nullptr), first);
  EXPECT_EQ(QString::fromUtf16(first), QString::fromUtf16(GetParam().text));
}

TEST_P(ServerIdentity, AutomationStringIsANewLengthPrefixedCopy) {
  ZQuString text = GetParam().fresh();
  ASSERT_NE(text, nullptr);
  const auto expected = QString::fromUtf16(GetParam().text);
  // The length counts UTF-16 characters, not bytes.
  EXPECT_EQ(ZQuStringLength(text), static_cast<std::uint32_t>(expected.size()));
  // The terminator lies just past the counted characters and is not included in the length.
  EXPECT_EQ(text[expected.size()], 0) << "zero-terminated after its characters";
  EXPECT_EQ(m::fromAutomationString(text), expected);
  EXPECT_NE(text, GetParam().constant(nullptr)) << "the caller frees it, so it must not be the constant";
  m::freeAutomationString(text);
}

// These are the same three texts that the session context holds as the local server's class id,
// prog id and public key token.
INSTANTIATE_TEST_SUITE_P(
    Exports, ServerIdentity,
    testing::Values(IdentityCase{"GuidNet", m::serverGuidNetW, m::serverGuidNet,
                                 u"{76C45AD6-5F21-4783-8DF3-186A2EF137D3}"},
                    IdentityCase{"NameNet", m::serverNameNetW, m::serverNameNet, u"ZNmVorelBD.ZNmVorel"},
                    IdentityCase{"PublicT", m::serverPublicTW, m::serverPublicT, u"5b19c7e4d2a86f01"}),
    [](const testing::TestParamInfo<IdentityCase>& row) { return std::string(row.param.name); });

// A null string reads as empty, yet allocating zero characters gives a real, terminated string
// that has to be freed. Freeing null is allowed.
TEST(AutomationString, NullAndEmptyAreTheEmptyText) {
  EXPECT_EQ(ZQuStringLength(nullptr), 0u);
  EXPECT_TRUE(m::fromAutomationString(nullptr).isEmpty());
  ZQuString empty = m::allocAutomationString(nullptr, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(ZQuStringLength(empty), 0u);
  EXPECT_EQ(empty[0], 0);
  m::freeAutomationString(empty);
  m::freeAutomationString(nullptr);
}

TEST(AutomationString, RefusesWhatCannotBeMade) {
  EXPECT_EQ(m::allocAutomationString(nullptr, 3), nullptr) << "characters promised but none given";
  // 0x80000000 characters of 2 bytes need 0x100000000 bytes, which would wrap to 0 in 32 bits. The
  // refusal must come before any copying, as the source holds a single character.
  EXPECT_EQ(m::allocAutomationString(u"x", 0x80000000u), nullptr) << "byte length beyond 32 bits";
}

}  // namespace
