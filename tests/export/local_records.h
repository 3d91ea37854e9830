#pragma once

// A local client dataset of requests as the exports see them: its columns, and records appended value by value.

#include "db/client_dataset.h"

#include <functional>
#include <vector>

namespace zentio::exporting::testing {

inline void fillDataSet(db::ClientDataSet& dataSet, std::vector<db::FieldDef> columns,
                        const std::vector<std::vector<db::Variant>>& rows,
                        const std::function<void(db::ClientDataSet&)>& beforeCreate = {}) {
  dataSet.close();
  dataSet.fieldDefs() = std::move(columns);
  if (beforeCreate) beforeCreate(dataSet);
  dataSet.createDataSet();
  for (const auto& row : rows) {
    dataSet.append();
    for (std::size_t c = 0; c < row.size(); ++c) dataSet.field(static_cast<int>(c)).setValue(row[c]);
    dataSet.post();
  }
  dataSet.first();
}

}  // namespace zentio::exporting::testing
