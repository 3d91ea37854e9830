// The tools menu's pure rules: the stored items' numbers, the column sum's statement and message.

#include "framework/tools_menu.h"

#include "util/delphi_format.h"

#include <gtest/gtest.h>

namespace zentio::framework {
namespace {

// Checks three text rules of the tools menu: reading an item's number from its caption, building a
// SUM statement from an existing SELECT, and wording the result. The wording also depends on the
// shared format settings, which the test changes for a while.
TEST(ToolsMenuTest, AStoredItemsNumberIsTheCaptionUpToItsFirstBlank) {
  // The & is skipped wherever it stands, so 1&5 Quince gives 15; a caption without a leading
  // number gives 0.
  const std::pair<const char*, int> cases[] = {{"&12 Carnés del mes", 12}, {"&3 Uno", 3}, {"1&5 Quince", 15}, {"&7", 7},
                                               {"&Insertar", 0},           {"", 0}};
  for (const auto& [caption, number] : cases) {
    SCOPED_TRACE(caption);
    EXPECT_EQ(toolItemNumber(QString::fromUtf8(caption)), number);
  }
}

TEST(ToolsMenuTest, TheColumnSumRunsOverTheStatementsFromPartWithoutItsOrder) {
  EXPECT_EQ(columnSumStatement(QStringLiteral("SELECT V.* FROM NM_VOREL V WHERE V.COD_EMPR = 1 ORDER BY V.NOM_EMPL"),
                               QStringLiteral("V"), QStringLiteral("NRO_CARN")),
            QStringLiteral(" SELECT SUM(V.NRO_CARN)\r\nFROM NM_VOREL V WHERE V.COD_EMPR = 1 "));
  // Without an alias the column goes in bare, with no dot before it.
  EXPECT_EQ(columnSumStatement(QStringLiteral("SELECT * FROM NM_VOREL"), QString(), QStringLiteral("NRO_CARN")),
            QStringLiteral(" SELECT SUM(NRO_CARN)\r\nFROM NM_VOREL"));
  // In the suite's regional settings: "." groups thousands, "," marks decimals.
  const util::FormatSettings saved = util::formatSettings();
  util::formatSettings().decimalSeparator = QLatin1Char(',');
  util::formatSettings().thousandSeparator = QLatin1Char('.');
  EXPECT_EQ(columnSumText(QStringLiteral("Valor"), 3.75), QStringLiteral("Valor : 3,75"));
  EXPECT_EQ(columnSumText(QStringLiteral("Valor"), 1234567.5), QStringLiteral("Valor : 1.234.567,5"));
  // Puts back the settings, which the later tests of the process share.
  util::formatSettings() = saved;
}

}  // namespace
}  // namespace zentio::framework
