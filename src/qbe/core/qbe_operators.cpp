/*
 * Holds the fixed operator and date format lists of the criteria dialog, each built on first use
 * and handed out by const reference.
 */
#include "qbe/core/qbe_operators.h"

namespace zentio::qbe {

// kQbeOperatorCount must change together with this list: one entry too many does not compile, but
// a missing one leaves a last element whose pointers are null.
const std::array<QbeOperator, kQbeOperatorCount>& qbeOperators() {
  static const std::array<QbeOperator, kQbeOperatorCount> operators = {{
      {"x=y", "Igual", "="},
      {"x<>y", "No Igual", "<>"},
      {"x >y", "Mayor que", ">"},
      {"x>= y", "Mayor o Igual que", ">= "},
      {"x< y", "Menor que", "< "},
      {"x<= y", "Menor o Igual que", "<= "},
      {"IS NULL", "Nulo", "IS NULL"},
      {"IS NOT NULL", "No Nulo", "IS NOT NULL"},
      {"x IN (a,b,c ... )", "Incluido en", "IN ( ) "},
      {"x between a and b", "Entre", "between    and"},
      {"x not between a and b", "No este entre", "not between   and"},
      {"x=y or x=z", "o", " or "},
      {"expr()", "Expresion", "EXPR( )"},
      {"x=y AND x=z", "y", " and "},
  }};
  return operators;
}

// The texts are read as Latin-1, so they must stay plain ASCII in a UTF-8 source. Padding does not
// cut: the longest example has 21 characters and gets three blanks.
QString operatorEntryText(const QbeOperator& op) {
  // Wide enough for the longest example, so the labels line up in the list.
  return QString::fromLatin1(op.example).leftJustified(24) + QString::fromLatin1(op.label);
}

const QStringList& qbeDateFormats() {
  static const QStringList formats = {QStringLiteral("mm/dd/yyyy"),  QStringLiteral("dd/mm/yyyy"),
                                      QStringLiteral("yyyy/mm/dd"),  QStringLiteral("yyyy-mm-dd"),
                                      QStringLiteral("yyyy/mmm/dd"), QStringLiteral("yyyy-mmm-dd"),
                                      QStringLiteral("yyyymmdd"),    QStringLiteral("yyyyddmm")};
  return formats;
}

}  // namespace zentio::qbe
