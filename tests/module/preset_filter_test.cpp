// The shell's preset filter keeps only its first piece that begins with AND.

#include "module/preset_filter.h"

#include <gtest/gtest.h>

namespace {

using zentio::module::presetFilterPieces;
using zentio::module::reducePresetFilter;

// A filter as the shell passes it and what must be left of it, both as UTF-8.
struct FilterCase {
  const char* name;
  const char* filter;
  const char* reduced;
};

class PresetFilterReduction : public testing::TestWithParam<FilterCase> {};

// The reduction looks through the pieces from left to right, ignoring case and outer blanks, and
// returns the first match in its own spelling. Without a match the result is empty, but a filter
// made up only of blanks or control characters comes back untouched.
TEST_P(PresetFilterReduction, KeepsTheFirstPieceBeginningWithAnd) {
  EXPECT_EQ(reducePresetFilter(QString::fromUtf8(GetParam().filter)), QString::fromUtf8(GetParam().reduced));
}

// Quotes decide how much survives. Unquoted, "AND COD_EMPL = 5" is cut at its blanks and only
// "AND" is left; quoted, it is one piece and stays whole. A quote that is never closed does not
// protect its text, so "AND A = 1" after it also shrinks to "AND". The match is on the first three
// letters, not on a word, which is why ANDRADE counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresetFilterReduction,
    testing::Values(FilterCase{"NoPieceBeginsWithAnd", "COD_EMPL = 5", ""},
                    FilterCase{"BareAndWordIsTheOnlyMatch", "COD_EMPR = 1 AND COD_EMPL = 5", "AND"},
                    FilterCase{"QuotedPieceKeepsItsBlanks", "X \"AND COD_EMPL = 5\"", "AND COD_EMPL = 5"},
                    FilterCase{"FirstOfTwoQuotedPiecesInItsOwnCase", "\"and nom_empl = 'A'\" \"AND COD_EMPL = 5\"",
                               "and nom_empl = 'A'"},
                    FilterCase{"WordThatMerelyBeginsWithAnd", "NOM_EMPL ANDRADE", "ANDRADE"},
                    FilterCase{"OnlyBlanksStaysAsPassed", "   ", "   "},
                    FilterCase{"OnlyControlCharactersStaysAsPassed", "\t\r\n", "\t\r\n"},
                    FilterCase{"EmptyStaysEmpty", "", ""},
                    FilterCase{"QuotedPieceIsTrimmed", "\"   AND A = 1   \"", "AND A = 1"},
                    FilterCase{"UnclosedQuoteReadsOnAsWords", "\"AND A = 1", "AND"},
                    FilterCase{"QuoteInsideAWordOpensAQuotedPiece", "X\"AND B = 2\"", "AND B = 2"},
                    FilterCase{"LeadingBlanksAndTrailingTab", "  andX = 1\t", "andX"},
                    FilterCase{"RunsOfBlanksBetweenWords", "A    \"and   b\"   AND", "and   b"}),
    [](const testing::TestParamInfo<FilterCase>& row) { return std::string(row.param.name); });

// Expected pieces in order; empty ones are part of the result and must be listed.
struct PiecesCase {
  const char* name;
  const char* filter;
  QStringList pieces;
};

class PresetFilterPieces : public testing::TestWithParam<PiecesCase> {};

TEST_P(PresetFilterPieces, CutsLeftToRight) {
  EXPECT_EQ(presetFilterPieces(QString::fromUtf8(GetParam().filter)), GetParam().pieces);
}

// Only a blank or a quote ends a word, so a tab stays inside "A\tB". A blank right after a closing
// quote is consumed with it: X"Y Z" W gives three pieces, with no empty one before W.
INSTANTIATE_TEST_SUITE_P(Cases, PresetFilterPieces,
                         testing::Values(PiecesCase{"Words",
                                                    "COD_EMPR = 1 AND COD_EMPL = 5",
                                                    {"COD_EMPR", "=", "1", "AND", "COD_EMPL", "=", "5"}},
                                         PiecesCase{
                                             "WordAndQuotedText", "X \"AND COD_EMPL = 5\"", {"X", "AND COD_EMPL = 5"}},
                                         PiecesCase{"LeadingBlankGivesAnEmptyPiece", " X", {"", "X"}},
                                         PiecesCase{"UnclosedQuoteGivesAnEmptyPiece", "\"AND A", {"", "AND", "A"}},
                                         PiecesCase{"QuoteAfterAWord", "X\"Y Z\" W", {"X", "Y Z", "W"}},
                                         PiecesCase{"ControlCharacterInsideAWord", "A\tB C", {"A\tB", "C"}},
                                         PiecesCase{"EmptyQuotes", "\"\" A", {"", "A"}}),
                         [](const testing::TestParamInfo<PiecesCase>& row) { return std::string(row.param.name); });

// 3 + 32764 = 32767 characters with no blank or quote must stay one piece. Rescanning the word
// from its start at each character would take over 500 million steps.
TEST(PresetFilterReduction, LongFilterOfOneWordIsCutInLinearTime) {
  const QString word = QStringLiteral("AND") + QString(32764, QLatin1Char('A'));
  EXPECT_EQ(presetFilterPieces(word), QStringList{word});
  EXPECT_EQ(reducePresetFilter(word), word);
}

}  // namespace
