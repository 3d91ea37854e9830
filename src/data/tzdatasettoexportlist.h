#pragma once

// The detail datasets registered for export, one item per dataset, owned by the list. One list per process,
// created on first use.

#include "data/tzdatasettoexportitem.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace zentio::data {

class TZDatasetToExportList {
 public:
  // The process's list; nullptr until something was registered.
  static TZDatasetToExportList* instance();
  static TZDatasetToExportList& ensureInstance();

  // Appends an item with the title trimmed, unless the dataset has one already.
  void Add(db::ClientDataSet* dataSet, const QString& title, TZBeforeExportEvent beforeExport = {});
  int IndexOf(const db::ClientDataSet* dataSet) const;
  void Delete(int index);
  void Clear() { items_.clear(); }
  int Count() const { return static_cast<int>(items_.size()); }
  TZDatasetToExportItem& Items(int index) { return *items_.at(static_cast<std::size_t>(index)); }

  // The extra titles that are not blank, then every item's title, all trimmed.
  QStringList Titulos(const QStringList& extraTitles = {}) const;

 private:
  std::vector<std::unique_ptr<TZDatasetToExportItem>> items_;
};

}  // namespace zentio::data
