#pragma once

// Pictures decoded once. The same encoded bytes (the logo of every card, a picture stored in the template)
// give the same QImage for the whole run, which is also what lets the PDF store it once. A bounded
// least-recently-used set keeps memory flat when every record brings its own photo.

#include <QByteArray>
#include <QImage>

#include <list>
#include <memory>
#include <utility>

namespace zentio::report {

class PictureCache {
 public:
  explicit PictureCache(qsizetype budgetBytes = qsizetype{8} * 1024 * 1024) : budget_(budgetBytes) {}
  // nullptr when the bytes are empty or not a picture Qt reads.
  std::shared_ptr<const QImage> decode(const QByteArray& encoded);
  int decodes() const { return decodes_; }

 private:
  struct Entry {
    QByteArray encoded;
    std::shared_ptr<const QImage> image;
  };
  qsizetype budget_;
  qsizetype used_ = 0;
  int decodes_ = 0;
  std::list<Entry> entries_;  // most recently used first
};

}  // namespace zentio::report
