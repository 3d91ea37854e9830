#pragma once

// The remote client dataset with the before- and after-apply events the photo dataset needs: after its changes
// reach the server it is read again, so the screen shows what the server holds.

#include "data/sclientdataset.h"

#include <functional>

namespace zentio::cardrequest {

class NotifyingClientDataSet : public data::SClientDataSet {
 public:
  using data::SClientDataSet::SClientDataSet;

  int applyUpdates(int maxErrors) override;

  // Single handlers, replaced by assignment. AfterApplyUpdates runs after every apply, failed records or not.
  std::function<void(db::ClientDataSet&)> BeforeApplyUpdates;
  std::function<void(db::ClientDataSet&)> AfterApplyUpdates;
};

}  // namespace zentio::cardrequest
