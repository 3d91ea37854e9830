#include "export/dynreport/valor_escrito.h"

#include "util/exceptions.h"
#include "util/ini_file.h"
#include "util/suite_paths.h"

#include <QFileInfo>

#include <array>
#include <cfenv>
#include <cmath>

namespace zentio::dynreport {

namespace {

struct DigitWords {
  const char* unit;
  const char* tens;
  const char* hundreds;
};

constexpr std::array<DigitWords, 10> kDigits = {{{"", "", ""},
                                                 {"UN", "DIEZ", "CIEN"},
                                                 {"DOS", "VEINTE", "DOSCIENTOS"},
                                                 {"TRES", "TREINTA", "TRESCIENTOS"},
                                                 {"CUATRO", "CUARENTA", "CUATROCIENTOS"},
                                                 {"CINCO", "CINCUENTA", "QUINIENTOS"},
                                                 {"SEIS", "SESENTA", "SEISCIENTOS"},
                                                 {"SIETE", "SETENTA", "SETECIENTOS"},
                                                 {"OCHO", "OCHENTA", "OCHOCIENTOS"},
                                                 {"NUEVE", "NOVENTA", "NOVECIENTOS"}}};

constexpr std::array<const char*, 10> kTeens = {"",       "ONCE",      "DOCE",       "TRECE",     "CATORCE",
                                                "QUINCE", "DIECISEIS", "DIECISIETE", "DIECIOCHO", "DIECINUEVE"};

constexpr long long kLimit = 1'000'000'000'000'000LL;  // 10^15: the scale words reach hundreds of billions

QString word(const char* text) {
  return QString::fromLatin1(text);
}

// One group of three digits as the suite writes it: "CIENTO  " (two blanks) before tens or units, "CIEN " alone,
// "VEINTI" joined to the unit, "Y" between the other tens and units, the teens as one word.
QString groupWords(int value) {
  const int hundreds = value / 100;
  const int tens = value / 10 % 10;
  const int units = value % 10;
  QString text;
  if (hundreds == 1) {
    text += (tens != 0 || units != 0) ? QStringLiteral("CIENTO  ") : QStringLiteral("CIEN ");
  } else if (hundreds > 1) {
    text += word(kDigits[static_cast<size_t>(hundreds)].hundreds) + QLatin1Char(' ');
  }
  if (tens == 1 && units != 0) return text + word(kTeens[static_cast<size_t>(units)]) + QLatin1Char(' ');
  if (tens != 0) {
    if (units == 0) return text + word(kDigits[static_cast<size_t>(tens)].tens) + QLatin1Char(' ');
    text +=
        tens == 2 ? QStringLiteral("VEINTI") : word(kDigits[static_cast<size_t>(tens)].tens) + QStringLiteral(" Y ");
  }
  if (units != 0) text += word(kDigits[static_cast<size_t>(units)].unit) + QLatin1Char(' ');
  return text;
}

// Up to six digits: the thousands ("UN MIL" for one thousand, as the suite writes it) and the last group.
QString upToMillion(long long value) {
  QString text;
  const int thousands = static_cast<int>(value / 1000);
  if (thousands != 0) text += groupWords(thousands) + QStringLiteral("MIL ");
  return text + groupWords(static_cast<int>(value % 1000));
}

QString plainNumber(long long value) {
  return QString::number(value);
}

}  // namespace

QString amountSection(int selector) {
  return selector == 1 ? QStringLiteral("MONTO") : QStringLiteral("MONTO") + QString::number(selector);
}

int& amountSectionSelector() {
  static int selector = 0;
  return selector;
}

CurrencyWords loadCurrencyWords(const QString& iniPath) {
  CurrencyWords words;
  // A missing file gives the defaults, as a missing section or key does.
  if (!QFileInfo::exists(iniPath)) return words;
  const util::IniFile ini(iniPath);
  const QString section = amountSection(amountSectionSelector());
  words.unit = ini.readString(section, QStringLiteral("unidad"), words.unit);
  words.units = ini.readString(section, QStringLiteral("unidades"), words.units);
  words.cents = ini.readString(section, QStringLiteral("Centavos"), words.cents);
  words.terminal = ini.readString(section, QStringLiteral("terminal"), words.terminal);
  words.centsFormat = ini.readString(section, QStringLiteral("formato_centavo"), words.centsFormat);
  return words;
}

CurrencyWords loadCurrencyWords() {
  return loadCurrencyWords(util::SuitePaths::textosIni());
}

QString wholeNumberWords(long long value) {
  if (value <= 0) return {};
  // The long scale: billions, then millions (up to six digits of them), then the last six digits. "DE" follows
  // the scale word when nothing comes after it ("UN MILLON DE PESOS", "DIEZ MIL MILLONES DE PESOS").
  const long long billions = value / 1'000'000'000'000LL;
  const long long millions = value / 1'000'000 % 1'000'000;
  const long long rest = value % 1'000'000;
  QString text;
  if (billions != 0)
    text += groupWords(static_cast<int>(billions)) +
            (billions == 1 ? QStringLiteral("BILLON ") : QStringLiteral("BILLONES "));
  if (millions != 0)
    text += upToMillion(millions) + (millions == 1 ? QStringLiteral("MILLON ") : QStringLiteral("MILLONES "));
  if (rest == 0) return text + QStringLiteral("DE ");
  return text + upToMillion(rest);
}

long long centsOf(double amount) {
  const double whole = std::trunc(amount);
  const int saved = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double cents = std::nearbyint((amount - whole) * 100);
  std::fesetround(saved);
  return static_cast<long long>(cents);
}

QString valorEscrito(double amount, const CurrencyWords& words) {
  if (amount == 0) return QStringLiteral("CERO ") + words.units + QLatin1Char(' ') + words.terminal;
  QString sign;
  if (amount < 0) {
    sign = QStringLiteral("MENOS ");
    amount = -amount;
  }
  if (!std::isfinite(amount) || std::trunc(amount) >= static_cast<double>(kLimit)) {
    throw Exception(
        QStringLiteral("ValorEscrito: el valor está fuera del rango que se puede escribir en letras "
                       "(menos de 15 dígitos enteros)."));
  }
  const auto whole = static_cast<long long>(std::trunc(amount));
  const long long cents = centsOf(amount);
  QString centsPart;
  if (cents > 0) {
    if (words.centsFormat == QLatin1String("$U")) {
      centsPart = QStringLiteral("CON ") + wholeNumberWords(cents) + words.cents + QLatin1Char(' ');
    } else {
      // The format's first "U" stands for the cents as a number; the rest of it is kept as it is written.
      QString format = words.centsFormat;
      const qsizetype at = format.indexOf(QLatin1Char('U'));
      if (at < 0) {
        centsPart = QStringLiteral("CON ") + plainNumber(cents) + words.cents + QLatin1Char(' ');
      } else {
        format.replace(at, 1, plainNumber(cents));
        centsPart = QStringLiteral("CON ") + format + QLatin1Char(' ') + words.cents + QLatin1Char(' ');
      }
    }
  }
  // Under one peso the pesos are "CERO", as on any payment document.
  const QString wholeWords = whole == 0 ? QStringLiteral("CERO ") : wholeNumberWords(whole);
  return sign + wholeWords + words.units + QLatin1Char(' ') + centsPart + QLatin1Char(' ') + words.terminal +
         QStringLiteral(" *****");
}

QString ValorEscrito(double amount) {
  return valorEscrito(amount, loadCurrencyWords());
}

}  // namespace zentio::dynreport
