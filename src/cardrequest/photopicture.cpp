/*
 * Holds a photo as raw bytes, their format and the decoded image, which change together and are
 * followed by one change notice.
 */
#include "cardrequest/photopicture.h"

#include "util/exceptions.h"

#include <QBuffer>
#include <QImageReader>
#include <QSaveFile>

namespace zentio::cardrequest {

void PhotoPicture::clear() {
  // Clearing an empty picture sends no notice, so repeated clears cause no repaint.
  if (bytes_.isEmpty() && image_.isNull()) return;
  bytes_.clear();
  format_.clear();
  image_ = QImage();
  changed();
}

void PhotoPicture::loadFromBytes(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  // The reader recognises the format from the content, so a JPEG stored under any name still shows.
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  const QByteArray format = reader.format();
  QImage decoded = reader.read();
  if (decoded.isNull()) {
    bytes_.clear();
    format_.clear();
  } else {
    bytes_ = bytes;
    format_ = format;
  }
  image_ = std::move(decoded);
  changed();
}

void PhotoPicture::saveToFile(const QString& path) const {
  QSaveFile file(path);
  // QSaveFile replaces the target only at commit, so a failed write leaves an earlier photo file
  // as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes_) != bytes_.size() || !file.commit()) {
    throw Exception(QStringLiteral("No se pudo escribir la foto en \"%1\": %2").arg(path, file.errorString()));
  }
}

void PhotoPicture::changed() {
  if (OnChange) OnChange(*this);
}

}  // namespace zentio::cardrequest
