/*
 * Swaps, tests and calls a single prompt shared by the whole program.
 */
#include "data/reconcile_prompt.h"

#include <utility>

namespace zentio::data {

namespace {

ReconcilePrompt& installed() {
  // Built on first call, so static initialisers elsewhere can already use it.
  static ReconcilePrompt prompt;
  return prompt;
}

}  // namespace

ReconcilePrompt setReconcilePrompt(ReconcilePrompt prompt) {
  // Leaves the previous prompt in the parameter, empty if none was set.
  std::swap(installed(), prompt);
  return prompt;
}

bool reconcilePromptInstalled() {
  return static_cast<bool>(installed());
}

db::ReconcileAction askReconcile(const ReconcileQuestion& question) {
  const ReconcilePrompt& prompt = installed();
  return prompt ? prompt(question) : db::ReconcileAction::Abort;
}

}  // namespace zentio::data
