#pragma once

// A detail dataset the spreadsheet export offers besides the main one: its title, the dataset, the statement it
// had when registered and the handler run before it is exported.

#include "db/client_dataset.h"
#include "util/strings.h"

#include <QString>

#include <functional>

namespace zentio::data {

using TZBeforeExportEvent = std::function<void(db::ClientDataSet&)>;

class TZDatasetToExportItem {
 public:
  QString Titulo;
  QString SQLInicial;
  TZBeforeExportEvent OnBeforeExport;

  db::ClientDataSet* DataSet() const { return dataSet_; }
  // Also keeps the dataset's statement, trimmed, as SQLInicial.
  void SetDataSet(db::ClientDataSet* dataSet) {
    dataSet_ = dataSet;
    SQLInicial = dataSet ? util::trim(dataSet->commandText()) : QString();
  }

 private:
  db::ClientDataSet* dataSet_ = nullptr;  // belongs to its data module
};

}  // namespace zentio::data
