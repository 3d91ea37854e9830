#pragma once

// What the button's tests share: a provider that keeps the statements a dataset sends, and a criteria dialog
// that answers from a script.

#include "qstring_print.h"

#include "db/client_dataset.h"
#include "db/db_errors.h"
#include "qbe/qbe_dialog.h"
#include "qbe/tzsdbqbe.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace zentio::qbe::testing {

// Answers every statement with the same columns (and rows), or fails with the database's message.
class RecordingProvider : public db::Provider {
 public:
  db::DataPacket open(const QString& /*provider*/, const QString& text, const db::Params& params) override {
    opened.push_back(text);
    openedParams.push_back(params);
    if (!failWith.isEmpty()) throw db::EDatabaseError(failWith);
    return packet;
  }
  db::ApplyResult applyUpdates(const QString&, const QString&, const db::Params&, const db::Delta&) override {
    return {};
  }
  db::DataPacket packet;
  std::vector<QString> opened;
  std::vector<db::Params> openedParams;
  QString failWith;
};

// Forwards to a real provider and keeps what was sent.
class ForwardingProvider : public db::Provider {
 public:
  explicit ForwardingProvider(db::Provider& real) : real_(real) {}
  db::DataPacket open(const QString& provider, const QString& text, const db::Params& params) override {
    opened.push_back(text);
    return real_.open(provider, text, params);
  }
  db::ApplyResult applyUpdates(const QString& provider, const QString& text, const db::Params& params,
                               const db::Delta& delta) override {
    return real_.applyUpdates(provider, text, params, delta);
  }
  db::RowCounter rowCounter(const QString& provider, const db::Params& params) override {
    return real_.rowCounter(provider, params);
  }
  std::vector<QString> opened;

 private:
  db::Provider& real_;
};

class ScriptedQbeDialog : public QbeCriteriaDialog {
 public:
  explicit ScriptedQbeDialog(std::function<bool(QbeDialogCall&)> script, int* alive)
      : script_(std::move(script)), alive_(alive) {
    if (alive_) ++*alive_;
  }
  ~ScriptedQbeDialog() override {
    if (alive_) --*alive_;
  }
  bool FboGn_LlamarQBE(QbeDialogCall& call) override { return script_(call); }

 private:
  std::function<bool(QbeDialogCall&)> script_;
  int* alive_;
};

// Installs a dialog on the button that runs `script` on each press; `alive` counts dialogs not yet freed.
inline void scriptDialog(TZSDBQbe& button, std::function<bool(QbeDialogCall&)> script, int* alive = nullptr) {
  button.CreateDialog = [script = std::move(script), alive](QWidget*) {
    return std::make_unique<ScriptedQbeDialog>(script, alive);
  };
}

}  // namespace zentio::qbe::testing
