#pragma once

// The card form's photo control Foto: shows the person's PhotoPicture as large as the control allows in its own
// proportions, centred, and
// repaints whenever the picture changes. The picture belongs to the form; the control only shows it.

#include <QFrame>

#include <functional>

namespace zentio::cardrequest {

class PhotoPicture;

class PhotoView : public QFrame {
 public:
  explicit PhotoView(PhotoPicture& picture, QWidget* parent = nullptr);
  ~PhotoView() override;
  PhotoView(const PhotoView&) = delete;
  PhotoView& operator=(const PhotoView&) = delete;

  PhotoPicture& picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PhotoPicture& picture_;
  std::function<void(PhotoPicture&)> previous_;
};

}  // namespace zentio::cardrequest
