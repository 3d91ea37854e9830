#pragma once

// The writers' prompts over the dialogs service: the save dialog, the information box and the hourglass; the
// waiting window is the host form's.

#include "export/export_prompts.h"

#include <functional>

namespace zentio::exporting {

// showWaiting and closeWaiting are taken from `waiting` (the host's waiting window), the rest from ui::dialogs().
ExportPrompts dialogPrompts(const ExportPrompts& waiting = {});

}  // namespace zentio::exporting
