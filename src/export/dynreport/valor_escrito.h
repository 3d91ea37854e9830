#pragma once

// ValorEscrito: a money amount in upper-case Spanish words followed by the currency words, the way amounts are
// written on payment documents ("UN MIL DOSCIENTOS TREINTA Y CUATRO PESOS CON CINCUENTA CENTAVOS  MCTE *****").
// User-defined reports call it as a report function.

#include <QString>

namespace zentio::dynreport {

// The currency words of the settings section "MONTO0" of <root>/Version/textos.ini.
struct CurrencyWords {
  QString unit = QStringLiteral("PESO");  // read, never written out
  QString units = QStringLiteral("PESOS");
  QString cents = QStringLiteral("CENTAVOS");
  QString terminal = QStringLiteral("MCTE");
  QString centsFormat = QStringLiteral("$U");
};

// The section of the amount words: "MONTO" for selector 1, else "MONTO" and the selector ("MONTO0").
QString amountSection(int selector);
// The amount-section selector of the module; 0 unless set.
int& amountSectionSelector();

// The words of the section, each with its default when the file, the section or the key is missing.
CurrencyWords loadCurrencyWords(const QString& iniPath);
CurrencyWords loadCurrencyWords();  // the suite's textos.ini

// The digits of a whole number from 0 to 999 999 999 999 999 in words, each word followed by a blank; empty for 0.
QString wholeNumberWords(long long value);

// The whole text. Raises zentio::Exception for an amount whose whole part has more than 15 digits (or is no
// number).
QString valorEscrito(double amount, const CurrencyWords& words);
QString ValorEscrito(double amount);  // with the suite's words

// The cents of an amount: the fraction times 100, rounded half to even, as the double it is.
long long centsOf(double amount);

}  // namespace zentio::dynreport
