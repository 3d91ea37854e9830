#include "report/picture_cache.h"

namespace zentio::report {

std::shared_ptr<const QImage> PictureCache::decode(const QByteArray& encoded) {
  if (encoded.isEmpty()) return nullptr;
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    // Implicitly shared bytes compare by pointer first, so a field read on every record costs no byte compare.
    if (it->encoded.constData() == encoded.constData() || it->encoded == encoded) {
      entries_.splice(entries_.begin(), entries_, it);
      return entries_.front().image;
    }
  }
  ++decodes_;
  QImage image = QImage::fromData(encoded);
  if (image.isNull()) return nullptr;
  auto shared = std::make_shared<const QImage>(std::move(image));
  used_ += shared->sizeInBytes();
  entries_.push_front({encoded, shared});
  while (entries_.size() > 2 && used_ > budget_) {
    used_ -= entries_.back().image->sizeInBytes();
    entries_.pop_back();
  }
  return shared;
}

}  // namespace zentio::report
