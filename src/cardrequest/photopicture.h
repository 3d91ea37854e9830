#pragma once

// The person's photo as the card form shows it (its control Foto): the picture file's bytes exactly as they
// were loaded, and the image decoded from them. Keeping the bytes is what lets the photo file be written in the
// picture's own format, whatever extension the file is given.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>

namespace zentio::cardrequest {

class PhotoPicture {
 public:
  bool isEmpty() const { return image_.isNull(); }
  const QImage& image() const { return image_; }
  // The picture file's bytes as loaded; empty when nothing is shown.
  const QByteArray& bytes() const { return bytes_; }
  // The image format the bytes are in ("bmp", "jpeg", "png"...); empty when nothing is shown.
  const QByteArray& format() const { return format_; }

  void clear();
  // Shows the picture in any format the installed image readers know (bitmap, JPEG, PNG, GIF and the like).
  // Bytes that are no picture show nothing: a damaged photo must not stop the screen from browsing.
  void loadFromBytes(const QByteArray& bytes);
  // Writes the picture file's bytes unchanged. Raises zentio::Exception when the file cannot be written.
  void saveToFile(const QString& path) const;

  // Told after every change, so the control that shows the photo repaints.
  std::function<void(PhotoPicture&)> OnChange;

 private:
  void changed();

  QByteArray bytes_;
  QByteArray format_;
  QImage image_;
};

}  // namespace zentio::cardrequest
