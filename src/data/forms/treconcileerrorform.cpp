/*
 * Shows the user one record whose update failed and returns what to do with it.
 * HandleReconcileError builds the form from the record's rows, runs it modally and turns the
 * outcome into an action. The member actions_ pairs each radio button with its action; the
 * constructor fills it, and both the reading and the setting of the choice search it.
 * installAsReconcilePrompt hooks the dialog into the data layer, which thus reaches it through a
 * callback.
 */
#include "data/forms/treconcileerrorform.h"

#include "dialogs/dialogs.h"
#include "util/messages.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zentio::data {

namespace {

struct ActionName {
  db::ReconcileAction action;
  const char* objectName;
};

// The buttons appear in this order. An action left out here would have no button, so passing it as
// the initial choice would check nothing.
constexpr ActionName kActions[] = {
    {db::ReconcileAction::Skip, "rbSkip"},     {db::ReconcileAction::Abort, "rbAbort"},
    {db::ReconcileAction::Merge, "rbMerge"},   {db::ReconcileAction::Correct, "rbCorrect"},
    {db::ReconcileAction::Cancel, "rbCancel"}, {db::ReconcileAction::Refresh, "rbRefresh"},
};

QString cellText(const db::Variant& value) {
  // Empty and null mean different things here: an empty variant is a value that was not changed,
  // while null is a value in its own right. Bytes and arrays get a fixed word because they have no
  // readable short text.
  if (value.isEmpty()) return messages::reconcile::unchanged();
  if (value.isNull()) return messages::reconcile::null();
  if (value.kind() == db::Variant::Kind::Bytes) return QStringLiteral("(Blob)");
  if (value.isArray()) return QStringLiteral("(Array)");
  return value.toDisplayString();
}

}  // namespace

QString TReconcileErrorForm::updateKindText(db::UpdateKind kind) {
  switch (kind) {
    case db::UpdateKind::Modify: return messages::reconcile::modified();
    case db::UpdateKind::Insert: return messages::reconcile::inserted();
    case db::UpdateKind::Delete: return messages::reconcile::deleted();
  }
  // Reached only by a value outside the three kinds, which then gives an empty label.
  return {};
}

TReconcileErrorForm::TReconcileErrorForm(const QString& dataSetName, db::UpdateKind updateKind, const QString& message,
                                         const std::vector<Row>& rows, db::ReconcileAction initial, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("ReconcileErrorForm"));
  setWindowTitle(dataSetName.isEmpty() ? messages::reconcile::caption()
                                       : messages::reconcile::caption() + QStringLiteral(" - ") + dataSetName);
  resize(520, 360);
  auto* layout = new QVBoxLayout(this);

  auto* typeRow = new QHBoxLayout;
  auto* typeCaption = new QLabel(messages::reconcile::updateTypeLabel(), this);
  typeCaption->setObjectName(QStringLiteral("UpdateTypeLabel"));
  updateType_ = new QLabel(updateKindText(updateKind), this);
  updateType_->setObjectName(QStringLiteral("UpdateType"));
  typeRow->addWidget(typeCaption);
  typeRow->addWidget(updateType_, 1);
  layout->addLayout(typeRow);

  auto* errorCaption = new QLabel(messages::reconcile::errorMessageLabel(), this);
  errorCaption->setObjectName(QStringLiteral("ErrorMsgLabel"));
  layout->addWidget(errorCaption);
  // A read-only editor rather than a label lets a long message scroll within the 60 pixels and be
  // selected for copying.
  errorMsg_ = new QPlainTextEdit(message, this);
  errorMsg_->setObjectName(QStringLiteral("ErrorMsg"));
  errorMsg_->setReadOnly(true);
  errorMsg_->setMaximumHeight(60);
  layout->addWidget(errorMsg_);

  updateData_ = new QTableWidget(static_cast<int>(rows.size()), 4, this);
  updateData_->setObjectName(QStringLiteral("UpdateData"));
  updateData_->setHorizontalHeaderLabels({messages::reconcile::columnField(), messages::reconcile::columnModified(),
                                          messages::reconcile::columnOriginal(),
                                          messages::reconcile::columnConflicting()});
  updateData_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  updateData_->verticalHeader()->hide();
  updateData_->horizontalHeader()->setStretchLastSection(true);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const Row& row = rows[static_cast<std::size_t>(r)];
    updateData_->setItem(r, 0, new QTableWidgetItem(row.fieldName));
    updateData_->setItem(r, 1, new QTableWidgetItem(cellText(row.current)));
    updateData_->setItem(r, 2, new QTableWidgetItem(cellText(row.original)));
    // The server's value is optional. Without one the cell stays blank, unlike an empty variant,
    // which shows the text for unchanged.
    updateData_->setItem(r, 3, new QTableWidgetItem(row.server ? cellText(*row.server) : QString()));
  }
  // Titles and values are read whole; the last column still takes what room is left.
  updateData_->resizeColumnsToContents();
  layout->addWidget(updateData_, 1);

  auto* actionGroup = new QGroupBox(messages::reconcile::actionGroup(), this);
  actionGroup->setObjectName(QStringLiteral("ActionGroup"));
  auto* actionLayout = new QHBoxLayout(actionGroup);
  for (const ActionName& a : kActions) {
    // The caption is looked up by the action's number, so the order of the messages must follow
    // the enumeration. The shared parent group makes the radio buttons exclude each other.
    auto* button = new QRadioButton(messages::reconcile::actionCaption(static_cast<int>(a.action)), actionGroup);
    button->setObjectName(QString::fromLatin1(a.objectName));
    actionLayout->addWidget(button);
    actions_.emplace_back(a.action, button);
  }
  layout->addWidget(actionGroup);
  // This must follow the loop, because it looks for the button in actions_.
  setSelectedAction(initial);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(messages::reconcile::ok(), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("OKBtn"));
  // Enter accepts the dialog with whichever action is checked, at first the initial one.
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(messages::reconcile::cancel(), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("CancelBtn"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

db::ReconcileAction TReconcileErrorForm::selectedAction() const {
  for (const auto& [action, button] : actions_)
    if (button->isChecked()) return action;
  // Skip is the answer when no button is checked, which happens when the initial action has no
  // button and the user picks none.
  return db::ReconcileAction::Skip;
}

void TReconcileErrorForm::setSelectedAction(db::ReconcileAction action) {
  // Checking one button unchecks the others through Qt's exclusive radio buttons, so no clearing
  // is needed first.
  for (const auto& [a, button] : actions_)
    if (a == action) button->setChecked(true);
}

db::ReconcileAction TReconcileErrorForm::HandleReconcileError(const QString& dataSetName, db::UpdateKind updateKind,
                                                              const QString& message, const std::vector<Row>& rows,
                                                              db::ReconcileAction initial) {
  TReconcileErrorForm form(dataSetName, updateKind, message, rows, initial);
  // Every way out other than OK answers Abort, whatever is checked: with Skip preselected, Escape
  // still gives Abort.
  return ui::dialogs().showModal(form) == QDialog::Accepted ? form.selectedAction() : db::ReconcileAction::Abort;
}

void TReconcileErrorForm::installAsReconcilePrompt() {
  // A prompt already in place is kept, so each form's constructor can call this again without
  // replacing it.
  if (reconcilePromptInstalled()) return;
  setReconcilePrompt([](const ReconcileQuestion& question) {
    // The callback captures nothing and builds a new dialog for each question, so it depends on no
    // particular form being alive.
    return HandleReconcileError(question.dataSetName, question.updateKind, question.message, question.fields,
                                question.initial);
  });
}

}  // namespace zentio::data
