/*
 * Runs the inherited apply between two optional handlers and returns its result; an exception
 * skips the after handler.
 */
#include "cardrequest/notifyingclientdataset.h"

namespace zentio::cardrequest {

int NotifyingClientDataSet::applyUpdates(int maxErrors) {
  if (BeforeApplyUpdates) BeforeApplyUpdates(*this);
  const int failed = data::SClientDataSet::applyUpdates(maxErrors);
  if (AfterApplyUpdates) AfterApplyUpdates(*this);
  return failed;
}

}  // namespace zentio::cardrequest
