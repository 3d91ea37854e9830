#pragma once

// The images of the tools menu's own items that no tool button shares: the column sum and the calculator.

#include <QIcon>

namespace zentio::framework {

QIcon columnSumIcon();
QIcon calculatorIcon();

}  // namespace zentio::framework
