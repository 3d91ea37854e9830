/*
 * Settles an unsaved insert or edit before a form closes, turning the user's answer into a post, a
 * cancel or a refusal to close.
 */
#include "ui/services/pending_record.h"

#include "db/dataset.h"
#include "dialogs/dialogs.h"
#include "ui/services/application.h"

namespace zentio::ui {

namespace {

bool pending(const db::DataSet& dataset) {
  return dataset.active() && (dataset.state() == db::DataSetState::Insert || dataset.state() == db::DataSetState::Edit);
}

}  // namespace

bool resolvePendingRecord(db::DataSet& dataset, const QString& caption) {
  if (!pending(dataset)) return true;
  const Button answer = dialogs().message({QString::fromUtf8(kSavePendingRecordQuestion),
                                           caption,
                                           MessageIcon::Question,
                                           {Button::Yes, Button::No, Button::Cancel}});
  if (answer == Button::No) {
    dataset.cancel();
    return true;
  }
  // Any answer other than Yes or No keeps both the record and the form.
  if (answer != Button::Yes) return false;
  try {
    dataset.post();
  } catch (...) {
    application().handleCurrentException();
    return false;
  }
  // Closing also needs the dataset out of Insert and Edit after the post.
  return !pending(dataset);
}

}  // namespace zentio::ui
