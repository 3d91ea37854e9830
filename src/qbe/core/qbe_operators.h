#pragma once

// The operators the criteria dialog offers, in the order of its drop-down and of its grids' pop-up menu, and the
// date formats of the pop-up's "Formato Fecha" submenu.

#include <QString>
#include <QStringList>

#include <array>

namespace zentio::qbe {

struct QbeOperator {
  const char* example;  // what the entry shows first: "x=y"
  const char* label;    // the Spanish name: "Igual"
  const char* code;     // the text put into the expression, blanks included
};

inline constexpr int kQbeOperatorCount = 14;

const std::array<QbeOperator, kQbeOperatorCount>& qbeOperators();

// The drop-down's entry: the example padded with blanks, then the label.
QString operatorEntryText(const QbeOperator& op);

// "mm/dd/yyyy", "dd/mm/yyyy", ... in the submenu's order.
const QStringList& qbeDateFormats();

}  // namespace zentio::qbe
