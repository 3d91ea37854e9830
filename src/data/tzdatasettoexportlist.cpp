/*
 * Holds the process-wide set of exportable detail datasets, identified by dataset pointer, and
 * builds the list of titles to choose from.
 */
#include "data/tzdatasettoexportlist.h"

namespace zentio::data {

namespace {
std::unique_ptr<TZDatasetToExportList>& processList() {
  static std::unique_ptr<TZDatasetToExportList> list;
  return list;
}
}  // namespace

TZDatasetToExportList* TZDatasetToExportList::instance() {
  return processList().get();
}

TZDatasetToExportList& TZDatasetToExportList::ensureInstance() {
  if (!processList()) processList() = std::make_unique<TZDatasetToExportList>();
  return *processList();
}

void TZDatasetToExportList::Add(db::ClientDataSet* dataSet, const QString& title, TZBeforeExportEvent beforeExport) {
  // A second registration is ignored, so the title, statement and handler of the first stay in
  // force.
  if (IndexOf(dataSet) >= 0) return;
  auto item = std::make_unique<TZDatasetToExportItem>();
  item->Titulo = util::trim(title);
  item->SetDataSet(dataSet);
  item->OnBeforeExport = std::move(beforeExport);
  items_.push_back(std::move(item));
}

int TZDatasetToExportList::IndexOf(const db::ClientDataSet* dataSet) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->DataSet() == dataSet) return static_cast<int>(i);
  return -1;
}

// Checked first because erasing at a missing position is undefined; a negative index becomes a
// huge unsigned number and is refused as well.
void TZDatasetToExportList::Delete(int index) {
  (void)items_.at(static_cast<std::size_t>(index));  // raises std::out_of_range for a position that is not there
  items_.erase(items_.begin() + index);
}

// The extras come first, so item i stands at i plus the number of non-blank extras: with extras
// "A" and " ", item 0 is at 1.
QStringList TZDatasetToExportList::Titulos(const QStringList& extraTitles) const {
  QStringList titles;
  for (const QString& extra : extraTitles)
    if (!util::trim(extra).isEmpty()) titles << util::trim(extra);
  for (const auto& item : items_) titles << util::trim(item->Titulo);
  return titles;
}

}  // namespace zentio::data
