/*
 * Finds a page's boxes by object name, scanning them in order and matching the box's type as well
 * as its name.
 */
#include "report/page_model.h"

namespace zentio::report {

namespace {

// A box of another type with the same name is passed over and the search goes on. The pointer aims
// into boxes and holds until that vector changes.
template <class T>
const T* findBox(const std::vector<Box>& boxes, const QString& name) {
  for (const Box& box : boxes)
    if (const T* found = std::get_if<T>(&box); found && found->objectName == name) return found;
  return nullptr;
}

}  // namespace

const TextBox* PageModel::text(const QString& objectName) const {
  return findBox<TextBox>(boxes, objectName);
}
const ImageBox* PageModel::image(const QString& objectName) const {
  return findBox<ImageBox>(boxes, objectName);
}
const ShapeBox* PageModel::shape(const QString& objectName) const {
  return findBox<ShapeBox>(boxes, objectName);
}

std::vector<const TextBox*> PageModel::texts(const QString& objectName) const {
  std::vector<const TextBox*> out;
  for (const Box& box : boxes)
    if (const TextBox* found = std::get_if<TextBox>(&box); found && found->objectName == objectName)
      out.push_back(found);
  return out;
}

}  // namespace zentio::report
