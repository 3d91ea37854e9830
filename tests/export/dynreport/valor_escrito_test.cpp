// The amount in words: the amounts the suite's documents show, the scale words past a thousand million, the
// cents and how they round, the settings section and its cents format.

#include "export/dynreport/valor_escrito.h"

#include "util/exceptions.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zentio::dynreport {
namespace {

// Compares the text valorEscrito gives for an amount with the full expected sentence, spaces and
// asterisks included. Most cases are rows of amount and words that expectAll runs through one set
// of currency words, these defaults unless a test passes its own. The rounding test also asks
// centsOf directly, so that a wrong cent can be told from a wrong word. The last test goes the
// whole way from a settings file through loadCurrencyWords to the finished sentence.
const CurrencyWords kDefaults;

struct Amount {
  double value;
  const char* words;
};

// The trace prints three decimals so that rows such as 0.005 and 0.015 can be told apart when one
// fails. The expectation isn't fatal, so the remaining rows still run.
void expectAll(const std::vector<Amount>& cases, const CurrencyWords& words = kDefaults) {
  for (const Amount& c : cases) {
    SCOPED_TRACE(QString::number(c.value, 'f', 3).toStdString());
    EXPECT_EQ(valorEscrito(c.value, words), QString::fromUtf8(c.words));
  }
}

// Exactly zero has a short text of its own, with one space before MCTE and no asterisks; the other
// amounts end in two spaces, MCTE and five asterisks. In 1.999 the fraction gives 99.9 cents,
// which round to 100 and are written as CIEN: the peso count stays at one.
TEST(ValorEscritoTest, TheAmountsOfTheSuitesDocuments) {
  expectAll({{0, "CERO PESOS MCTE"},
             {1000, "UN MIL PESOS  MCTE *****"},
             {21, "VEINTIUN PESOS  MCTE *****"},
             {31, "TREINTA Y UN PESOS  MCTE *****"},
             {15, "QUINCE PESOS  MCTE *****"},
             {10, "DIEZ PESOS  MCTE *****"},
             {100, "CIEN PESOS  MCTE *****"},
             {120, "CIENTO  VEINTE PESOS  MCTE *****"},
             {1000000, "UN MILLON DE PESOS  MCTE *****"},
             {2000000, "DOS MILLONES DE PESOS  MCTE *****"},
             {1000500, "UN MILLON QUINIENTOS PESOS  MCTE *****"},
             {10000000000, "DIEZ MIL MILLONES DE PESOS  MCTE *****"},
             {1234.5, "UN MIL DOSCIENTOS TREINTA Y CUATRO PESOS CON CINCUENTA CENTAVOS  MCTE *****"},
             {-5, "MENOS CINCO PESOS  MCTE *****"},
             {1.999, "UN PESOS CON CIEN CENTAVOS  MCTE *****"},
             {1, "UN PESOS  MCTE *****"}});
}

// Amounts are read in groups of three digits: 123456789 splits into 123 millions, 456 thousands
// and 789. A group of exactly 100 is CIEN, while 101 to 199 start with CIENTO and two spaces, also
// before MIL as in 115000. One thousand keeps its UN, even after a million.
TEST(ValorEscritoTest, AmountsDerivedFromTheRules) {
  expectAll({
      {11, "ONCE PESOS  MCTE *****"},
      {16, "DIECISEIS PESOS  MCTE *****"},
      {20, "VEINTE PESOS  MCTE *****"},
      {22, "VEINTIDOS PESOS  MCTE *****"},
      {99, "NOVENTA Y NUEVE PESOS  MCTE *****"},
      {101, "CIENTO  UN PESOS  MCTE *****"},
      {110, "CIENTO  DIEZ PESOS  MCTE *****"},
      {115, "CIENTO  QUINCE PESOS  MCTE *****"},
      {200, "DOSCIENTOS PESOS  MCTE *****"},
      {515, "QUINIENTOS QUINCE PESOS  MCTE *****"},
      {999, "NOVECIENTOS NOVENTA Y NUEVE PESOS  MCTE *****"},
      {1001, "UN MIL UN PESOS  MCTE *****"},
      {2015, "DOS MIL QUINCE PESOS  MCTE *****"},
      {21000, "VEINTIUN MIL PESOS  MCTE *****"},
      {100000, "CIEN MIL PESOS  MCTE *****"},
      {115000, "CIENTO  QUINCE MIL PESOS  MCTE *****"},
      {999999, "NOVECIENTOS NOVENTA Y NUEVE MIL NOVECIENTOS NOVENTA Y NUEVE PESOS  MCTE *****"},
      {1000001, "UN MILLON UN PESOS  MCTE *****"},
      {1001000, "UN MILLON UN MIL PESOS  MCTE *****"},
      {1500000, "UN MILLON QUINIENTOS MIL PESOS  MCTE *****"},
      {21000000, "VEINTIUN MILLONES DE PESOS  MCTE *****"},
      {100000000, "CIEN MILLONES DE PESOS  MCTE *****"},
      {123456789,
       "CIENTO  VEINTITRES MILLONES CUATROCIENTOS CINCUENTA Y SEIS MIL SETECIENTOS OCHENTA Y NUEVE PESOS  "
       "MCTE *****"},
  });
}

// Past nine digits the thousands of millions and the billions read as Spanish reads them, "DE" only after a
// scale word that ends the amount.
TEST(ValorEscritoTest, ThousandsOfMillionsAndBillionsReadAsSpanishReadsThem) {
  // A billion here is a million millions, so 1001000000 is still 1001 millions: UN MIL UN
  // MILLONES. The singular goes by the group's own count, as in UN BILLON UN MILLON for
  // 1000001000000. The last row is the largest whole amount of fifteen digits.
  expectAll({
      {1000000000, "UN MIL MILLONES DE PESOS  MCTE *****"},
      {1001000000, "UN MIL UN MILLONES DE PESOS  MCTE *****"},
      {10001000000, "DIEZ MIL UN MILLONES DE PESOS  MCTE *****"},
      {10000000001, "DIEZ MIL MILLONES UN PESOS  MCTE *****"},
      {25000300000, "VEINTICINCO MIL MILLONES TRESCIENTOS MIL PESOS  MCTE *****"},
      {1000000000000, "UN BILLON DE PESOS  MCTE *****"},
      {2000000000005, "DOS BILLONES CINCO PESOS  MCTE *****"},
      {1000001000000, "UN BILLON UN MILLON DE PESOS  MCTE *****"},
      {999999999999.99,
       "NOVECIENTOS NOVENTA Y NUEVE MIL NOVECIENTOS NOVENTA Y NUEVE MILLONES NOVECIENTOS NOVENTA Y "
       "NUEVE MIL NOVECIENTOS NOVENTA Y NUEVE PESOS CON NOVENTA Y NUEVE CENTAVOS  MCTE *****"},
      {999999999999999,
       "NOVECIENTOS NOVENTA Y NUEVE BILLONES NOVECIENTOS NOVENTA Y NUEVE MIL NOVECIENTOS NOVENTA Y "
       "NUEVE MILLONES NOVECIENTOS NOVENTA Y NUEVE MIL NOVECIENTOS NOVENTA Y NUEVE PESOS  MCTE *****"},
  });
}

// centsOf takes only the fraction and keeps the sign: 3.25 gives 25 and -0.5 gives -50. 0.125 and
// 0.375 are exact in binary, so 12.5 goes down to 12 and 37.5 up to 38. An amount whose cents
// round to zero drops the CON part but keeps the long ending, unlike an exact zero.
TEST(ValorEscritoTest, CentsRoundHalfToEvenOnTheDoubleTheAmountIs) {
  // 0.005 * 100 comes out as exactly 0.5 and 0.015 * 100 as exactly 1.5: they go to the even 0 and 2. 2.675 is
  // 2.67499... as a double, so 67.
  const std::pair<double, long long> cases[] = {{0.005, 0},  {0.015, 2},  {0.025, 2}, {2.675, 67},
                                                {0.125, 12}, {0.375, 38}, {3.25, 25}, {-0.5, -50}};
  for (const auto& [amount, cents] : cases) {
    SCOPED_TRACE(amount);
    EXPECT_EQ(centsOf(amount), cents);
  }
  // An amount under one peso says "CERO" for its pesos.
  expectAll({{0.005, "CERO PESOS  MCTE *****"},
             {0.015, "CERO PESOS CON DOS CENTAVOS  MCTE *****"},
             {2.675, "DOS PESOS CON SESENTA Y SIETE CENTAVOS  MCTE *****"},
             {-0.5, "MENOS CERO PESOS CON CINCUENTA CENTAVOS  MCTE *****"},
             {-1234.25, "MENOS UN MIL DOSCIENTOS TREINTA Y CUATRO PESOS CON VEINTICINCO CENTAVOS  MCTE *****"}});
}

TEST(ValorEscritoTest, TheCentsFormatPutsTheNumberWhereItsUStands) {
  CurrencyWords words;
  words.centsFormat = QStringLiteral("U/100");
  expectAll(
      {{3.25, "TRES PESOS CON 25/100 CENTAVOS  MCTE *****"}, {3.25, "TRES PESOS CON 25/100 CENTAVOS  MCTE *****"}},
      words);
  words.centsFormat = QStringLiteral("centavos");  // no U: the number is written right before the cents name
  // The format's own text is left out altogether, and no space separates the number from the name.
  expectAll({{3.25, "TRES PESOS CON 25CENTAVOS  MCTE *****"}}, words);
  // A format is text, never a format string of its own.
  words.centsFormat = QStringLiteral("%n %sU%d");
  // Only the U is replaced; the percent signs come through as they are.
  expectAll({{3.25, "TRES PESOS CON %n %s25%d CENTAVOS  MCTE *****"}}, words);
}

// 1e15 is the first whole amount past the fifteen digits accepted above, and the sign makes no
// difference. 1e300 doesn't fit a 64-bit integer, so the refusal has to come before any such
// conversion.
TEST(ValorEscritoTest, AmountsOfSixteenDigitsAreRefused) {
  for (double amount : {1e15, -1e15, 1e300}) {
    SCOPED_TRACE(amount);
    EXPECT_THROW(valorEscrito(amount, kDefaults), Exception);
  }
}

TEST(ValorEscritoTest, TheSettingsSectionMontoZeroGivesTheWordsAndDefaultsFillTheRest) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("textos.ini"));
  {
    // The file closes at the end of this block, so its text is on disk before loadCurrencyWords
    // reads it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Both sections name a different unit, so reading MONTO instead of MONTO0 would show up as
    // EUROS.
    file.write("[MONTO]\nunidades=EUROS\n[MONTO0]\nunidades=DOLARES\nCentavos=CENTS\nformato_centavo=U/100\n");
  }
  EXPECT_EQ(amountSection(0), QStringLiteral("MONTO0"));
  // Section 1 is the one written without its number.
  EXPECT_EQ(amountSection(1), QStringLiteral("MONTO"));
  EXPECT_EQ(amountSection(2), QStringLiteral("MONTO2"));
  const CurrencyWords words = loadCurrencyWords(path);
  EXPECT_EQ(words.units, QStringLiteral("DOLARES"));
  EXPECT_EQ(words.cents, QStringLiteral("CENTS"));
  // The section has no entry for this word, so the default stays.
  EXPECT_EQ(words.terminal, QStringLiteral("MCTE"));
  EXPECT_EQ(valorEscrito(7.5, words), QStringLiteral("SIETE DOLARES CON 50/100 CENTS  MCTE *****"));
  // Without the file the defaults hold, on every call.
  const CurrencyWords none = loadCurrencyWords(dir.filePath(QStringLiteral("missing.ini")));
  // Loaded after the DOLARES file, so words kept over from that call would show here.
  EXPECT_EQ(valorEscrito(1000, none), QStringLiteral("UN MIL PESOS  MCTE *****"));
}

}  // namespace
}  // namespace zentio::dynreport
