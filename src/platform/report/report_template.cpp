/*
 * Copies, restores and searches the bands of a template. Copying a band clones its objects, so the
 * copy can hold design values of its own, and restoreFrom writes such a copy back into the
 * existing instances. Lookups ignore case and return the first match in page, band and object
 * order, or nullptr.
 */
#include "report/report_template.h"

namespace zentio::report {

Band::Band(const Band& other)
    : kind(other.kind),
      name(other.name),
      height(other.height),
      spaceBefore(other.spaceBefore),
      stretch(other.stretch),
      dataSetName(other.dataSetName),
      rowCount(other.rowCount),
      startNewPage(other.startNewPage),
      childName(other.childName),
      visible(other.visible),
      BeforePrint(other.BeforePrint),
      AfterPrint(other.AfterPrint) {
  objects.reserve(other.objects.size());
  for (const auto& object : other.objects) objects.push_back(object->clone());
}

Band& Band::operator=(const Band& other) {
  if (this != &other) {
    // Copying first leaves this band untouched if a clone throws. The move then destroys the old
    // objects, so pointers to them go stale.
    Band copy(other);
    *this = std::move(copy);
  }
  return *this;
}

void Band::restoreFrom(const Band& saved) {
  kind = saved.kind;
  name = saved.name;
  height = saved.height;
  spaceBefore = saved.spaceBefore;
  stretch = saved.stretch;
  dataSetName = saved.dataSetName;
  rowCount = saved.rowCount;
  startNewPage = saved.startNewPage;
  childName = saved.childName;
  visible = saved.visible;
  // Objects are paired by index, so the order must not change after the copy was made; a pair of
  // different kinds makes assignFrom throw std::bad_cast.
  for (std::size_t i = 0; i < objects.size() && i < saved.objects.size(); ++i)
    objects[i]->assignFrom(*saved.objects[i]);
}

ReportObject* Band::findObject(const QString& objectName) const {
  for (const auto& object : objects)
    if (object->name.compare(objectName, Qt::CaseInsensitive) == 0) return object.get();
  return nullptr;
}

Band* ReportPage::findBand(const QString& bandName) {
  for (Band& band : bands)
    if (band.name.compare(bandName, Qt::CaseInsensitive) == 0) return &band;
  return nullptr;
}

const Band* ReportPage::findBand(const QString& bandName) const {
  return const_cast<ReportPage*>(this)->findBand(bandName);
}

Band* Report::findBand(const QString& bandName) {
  for (ReportPage& page : pages)
    if (Band* band = page.findBand(bandName)) return band;
  return nullptr;
}

ReportObject* Report::findObject(const QString& objectName) {
  for (ReportPage& page : pages)
    for (Band& band : page.bands)
      if (ReportObject* object = band.findObject(objectName)) return object;
  return nullptr;
}

}  // namespace zentio::report
