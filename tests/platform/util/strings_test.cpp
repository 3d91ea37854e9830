/*
 * Checks the helpers that trim, search, replace and quote text. Each call gets its input and gives
 * back a result to compare, so the tests share no state. The replacement rules depend on
 * combinations of flags and therefore sit in a table, while the other helpers are checked
 * directly.
 */
#include "util/strings.h"

#include "platform/util/qt_print.h"

#include <gtest/gtest.h>

namespace zentio::util {
namespace {

TEST(Trim, DropsBlanksAndControlCharactersOnTheChosenSides) {
  // The \x01 stands between a blank and a line break, so a trim that dropped only white space
  // would stop at it and leave it in the result.
  const QString text = QStringLiteral("\t\r\n  a b \x01\n");
  EXPECT_EQ(trim(text), QStringLiteral("a b"));
  EXPECT_EQ(trimLeft(text), QStringLiteral("a b \x01\n"));
  EXPECT_EQ(trimRight(text), QStringLiteral("\t\r\n  a b"));
  EXPECT_EQ(trim(QStringLiteral(" \t ")), QString());
  // Non-breaking and other Unicode spaces are text, not blanks.
  EXPECT_EQ(trim(QStringLiteral("\u00a0x\u00a0")), QStringLiteral("\u00a0x\u00a0"));
}

TEST(TextSearch, IgnoresCase) {
  const QString statement = QStringLiteral("select * From NM_VOREL where x=1");
  EXPECT_EQ(indexOfText(statement, QStringLiteral("FROM")), 9);
  // The word starts at index 23. A search from 20 finds it and reports the position in the whole
  // text, not the distance from 20; a search from 24 misses it.
  EXPECT_EQ(indexOfText(statement, QStringLiteral("WHERE"), 20), 23);
  EXPECT_EQ(indexOfText(statement, QStringLiteral("WHERE"), 24), -1);
  // Empty text is never found here, unlike with QString::indexOf, which reports the starting
  // position.
  EXPECT_EQ(indexOfText(statement, QString()), -1);
  EXPECT_TRUE(containsText(statement, QStringLiteral("nm_vorel")));
  EXPECT_FALSE(containsText(statement, QStringLiteral("GN_NOTAS")));
  EXPECT_TRUE(startsWithText(statement, QStringLiteral("SELECT")));
  EXPECT_TRUE(sameText(QStringLiteral("Generación"), QStringLiteral("GENERACIÓN")));
  EXPECT_FALSE(sameText(QStringLiteral("ACT_USUA"), QStringLiteral("ACT_HORA")));
}

struct ReplaceCase {
  const char* text;
  const char* from;
  const char* to;
  // Empty flags mean the first occurrence only, with exact case.
  ReplaceFlags flags;
  const char* expected;
};

class StringReplaceTest : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(StringReplaceTest, Replaces) {
  const ReplaceCase& c = GetParam();
  EXPECT_EQ(stringReplace(QString::fromUtf8(c.text), QString::fromUtf8(c.from), QString::fromUtf8(c.to), c.flags),
            QString::fromUtf8(c.expected));
}

// In "aaa" the first two letters become "b" and the search goes on at the third, giving "ba".
// Replacing "=" by "= " would never end if the new text were searched again. An empty search text
// leaves the input as it is.
INSTANTIATE_TEST_SUITE_P(
    Flags, StringReplaceTest,
    ::testing::Values(ReplaceCase{"&Archivo &Salir", "&", "", {}, "Archivo &Salir"},
                      ReplaceCase{"&Archivo &Salir", "&", "", ReplaceFlag::ReplaceAll, "Archivo Salir"},
                      ReplaceCase{"Delete from T from", "FROM", "", ReplaceFlag::ReplaceAll, "Delete from T from"},
                      ReplaceCase{"Delete from T From", "FROM", "", ReplaceFlag::ReplaceAll | ReplaceFlag::IgnoreCase,
                                  "Delete  T "},
                      ReplaceCase{"Delete from T From", "FROM", "x", ReplaceFlag::IgnoreCase, "Delete x T From"},
                      // Occurrences do not overlap and the replacement is not searched again.
                      ReplaceCase{"aaa", "aa", "b", ReplaceFlag::ReplaceAll, "ba"},
                      ReplaceCase{"a=1", "=", "= ", ReplaceFlag::ReplaceAll, "a= 1"},
                      ReplaceCase{"x", "", "y", ReplaceFlag::ReplaceAll, "x"},
                      ReplaceCase{"", "a", "b", ReplaceFlag::ReplaceAll, ""}));

TEST(QuotedStr, DoublesTheQuotesInside) {
  EXPECT_EQ(quotedStr(QStringLiteral("O'Neil")), QStringLiteral("'O''Neil'"));
  EXPECT_EQ(quotedStr(QString()), QStringLiteral("''"));
  // Only the chosen quote character is doubled; with '"' an apostrophe would need no doubling.
  EXPECT_EQ(quotedStr(QStringLiteral("say \"hi\""), QLatin1Char('"')), QStringLiteral("\"say \"\"hi\"\"\""));
}

}  // namespace
}  // namespace zentio::util
