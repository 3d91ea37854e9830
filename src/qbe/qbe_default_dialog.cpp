/*
 * Installs a factory that builds a new TZQBE, parented to the owner it receives.
 */
#include "qbe/qbe_default_dialog.h"

#include "qbe/tzqbe.h"
#include "qbe/tzsdbqbe.h"

#include <memory>

namespace zentio::qbe {

void registerTZQBE() {
  TZSDBQbe::setDefaultDialogFactory([](QWidget* owner) { return std::make_unique<TZQBE>(owner); });
}

}  // namespace zentio::qbe
