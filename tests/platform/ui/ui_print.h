#pragma once

// Readable failure output for the dialogs service's values.

#include "dialogs/dialogs.h"

#include <ostream>

namespace zentio::ui {

inline void PrintTo(Button button, std::ostream* out) {
  *out << "Button(" << static_cast<int>(button) << ")";
}

inline void PrintTo(MessageIcon icon, std::ostream* out) {
  *out << "MessageIcon(" << static_cast<int>(icon) << ")";
}

}  // namespace zentio::ui
