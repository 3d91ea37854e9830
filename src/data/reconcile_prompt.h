#pragma once

// Who decides on a record the server refused, for the client datasets' standard reconcile handler: one
// replaceable slot, filled by the forms' side with the reconcile dialog (data/forms/treconcileerrorform.h). With
// nothing in it the apply is aborted, as when the dialog is closed without a choice, so a refusal is never
// passed over silently.

#include "db/data_packet.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace zentio::data {

// One field of the refused record.
struct ReconcileField {
  QString fieldName;
  db::Variant current;                // the value being sent
  db::Variant original;               // the value before the change
  std::optional<db::Variant> server;  // the value stored on the server; nothing when it is not known
};

struct ReconcileQuestion {
  QString dataSetName;
  db::UpdateKind updateKind = db::UpdateKind::Modify;
  QString message;  // the server's refusal
  std::vector<ReconcileField> fields;
  db::ReconcileAction initial = db::ReconcileAction::Skip;
};

using ReconcilePrompt = std::function<db::ReconcileAction(const ReconcileQuestion&)>;

// Installs the prompt and answers the one it replaced.
ReconcilePrompt setReconcilePrompt(ReconcilePrompt prompt);
bool reconcilePromptInstalled();
// The action the installed prompt chooses; Abort when none is installed.
db::ReconcileAction askReconcile(const ReconcileQuestion& question);

}  // namespace zentio::data
