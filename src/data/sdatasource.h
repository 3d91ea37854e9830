#pragma once

// The module's data source: the platform's, with a reference to the navigator that drives it.

#include "db/data_source.h"

#include <QObject>
#include <QPointer>

namespace zentio::data {

class SDataSource : public db::DataSource {
 public:
  using db::DataSource::DataSource;

  QObject* sNavigator() const { return sNavigator_; }
  void setSNavigator(QObject* navigator) { sNavigator_ = navigator; }

 private:
  QPointer<QObject> sNavigator_;  // the navigator belongs to its form; this only refers to it
};

}  // namespace zentio::data
