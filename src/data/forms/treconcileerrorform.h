#pragma once

// The platform's standard reconcile-error dialog: the record the server refused, field by field with its value
// now, before the change and on the server, the server's message, and the action to take (Skip, Abort, Merge,
// Correct, Cancel, Refresh). OK takes the chosen action; Cancel or closing the window aborts. Every form of the
// suite installs it as the client datasets' reconcile prompt.

#include "data/reconcile_prompt.h"
#include "db/data_packet.h"

#include <QDialog>
#include <QString>

#include <optional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace zentio::data {

class TReconcileErrorForm : public QDialog {
 public:
  using Row = ReconcileField;

  TReconcileErrorForm(const QString& dataSetName, db::UpdateKind updateKind, const QString& message,
                      const std::vector<Row>& rows, db::ReconcileAction initial, QWidget* parent = nullptr);

  // The action the dialog stands on.
  db::ReconcileAction selectedAction() const;
  void setSelectedAction(db::ReconcileAction action);

  // Shows the dialog through the dialogs service and answers the action: the chosen one with OK, Abort otherwise.
  static db::ReconcileAction HandleReconcileError(const QString& dataSetName, db::UpdateKind updateKind,
                                                  const QString& message, const std::vector<Row>& rows,
                                                  db::ReconcileAction initial = db::ReconcileAction::Skip);

  static QString updateKindText(db::UpdateKind kind);

  // Makes this dialog the reconcile prompt of the client datasets (data/reconcile_prompt.h), unless a prompt is
  // installed already.
  static void installAsReconcilePrompt();

 private:
  QLabel* updateType_ = nullptr;
  QPlainTextEdit* errorMsg_ = nullptr;
  QTableWidget* updateData_ = nullptr;
  std::vector<std::pair<db::ReconcileAction, QRadioButton*>> actions_;
};

}  // namespace zentio::data
