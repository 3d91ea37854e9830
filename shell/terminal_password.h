#pragma once

#include <QString>

namespace zentio::shell {

// Asks for the password on the terminal with echo off; nullopt-like empty result with `asked` false when stdin
// is not a terminal.
QString askPasswordOnTerminal(bool& asked);

}  // namespace zentio::shell
