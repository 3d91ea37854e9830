// The grid links' parameter block and conditions.

#include "ui/grid/grid_links.h"

#include <gtest/gtest.h>

namespace zentio::ui::gridlinks {
namespace {

// One character of a block: its code plus the offset, as three decimal digits with leading zeros.
QString code(QChar c) {
  return QStringLiteral("%1").arg(c.unicode() + kScrambleOffset, 3, 10, QLatin1Char('0'));
}

// For "abcde" the even positions come first, 2 and 4, then the odd ones from the end, 5, 3 and 1:
// "24531".
TEST(GridLinksTest, ScrambleOrdersEvenPositionsThenOddOnesBackwards) {
  struct Case {
    const char* text;
    const char* order;  // 1-based positions in written order
  };
  const Case cases[] = {{"ab", "21"}, {"abcde", "24531"}, {"abcdef", "246531"}, {"a", "1"}, {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const QString text = QString::fromLatin1(c.text);
    QString expected;
    // The order is written from 1, so the digit '2' picks index 1 of the text.
    for (const char p : std::string(c.order)) expected += code(text.at(p - '1'));
    EXPECT_EQ(scramble(text), expected);
    EXPECT_EQ(unscramble(expected), text);
  }
}

TEST(GridLinksTest, UnscrambleIsTheInverseAndRefusesWhatIsNoBlock) {
  for (const QString& text : {QStringLiteral("u=ZENTIO&p=clave&1&Nómina ÿ")})
    EXPECT_EQ(unscramble(*scramble(text)), text);
  // A block is whole groups of three digits, so a short one or one with a letter is refused. "000"
  // has the right shape and is refused as well.
  for (const char* bad : {"12", "1a3", "000", "10x104"}) EXPECT_FALSE(unscramble(QString::fromLatin1(bad))) << bad;
  EXPECT_FALSE(scramble(QStringLiteral("€")));  // beyond three digits
}

TEST(GridLinksTest, ConditionsKeepTheValueAValue) {
  struct Case {
    bool text;
    const char* value;
    const char* condition;
  };
  // Text is compared without regard to case. A quote inside the value is doubled, so the whole of
  // it stays one literal. Numbers go in without quotes, and an empty value gives no condition.
  const Case cases[] = {{true, "Ana", "AND UPPER(NOM_EMPL) = UPPER ('Ana')"},
                        {true, "x') OR ('1'='1", "AND UPPER(NOM_EMPL) = UPPER ('x'') OR (''1''=''1')"},
                        {false, "42", "AND NOM_EMPL=42"},
                        {true, "", ""}};
  for (const Case& c : cases)
    EXPECT_EQ(condition(QStringLiteral("NOM_EMPL"), c.text, QString::fromLatin1(c.value)),
              QString::fromLatin1(c.condition));
}

TEST(GridLinksTest, WebTargetReplacesTheCompanyAndAppendsTheCondition) {
  struct Case {
    const char* name;
    const char* block;
    const char* result;
  };
  // The number at the start of the third part is replaced and the rest of that part stays: "12x"
  // becomes "7x". The condition goes last in double quotes, after "&" in the shorter blocks and
  // after a space in the one with six. With no third part there is nothing to replace.
  const Case cases[] = {
      {"few &", "a&b&12x&d", "a&b&7x&d&\"C\""},
      {"six &", "a&b&1&d&e&f&g", "a&b&7&d&e&f&g \"C\""},
      {"short", "a", "a&\"C\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString target = "http://x/?K=" + *scramble(QString::fromLatin1(c.block)) + "&v=1";
    const QString out = webTarget(target, QStringLiteral("7"), QStringLiteral("C"));
    ASSERT_TRUE(out.startsWith("http://x/?K=") && out.endsWith("&v=1"));
    EXPECT_EQ(unscramble(out.mid(12, out.size() - 16)), QString::fromLatin1(c.result));
  }
  // "12" is not a block that can be read, so the parameter is left empty.
  EXPECT_EQ(webTarget(QStringLiteral("http://x/?K=12"), "7", "C"), QStringLiteral("http://x/?K="));
}

}  // namespace
}  // namespace zentio::ui::gridlinks
