// The photo on screen keeps its proportions: a 3 x 4 portrait in a wide frame is centred with blank sides, not
// stretched over the frame.

#include "cardrequest/photo_view.h"
#include "cardrequest/photopicture.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace zentio::cardrequest::testing {
namespace {

TEST(PhotoView, APortraitKeepsItsProportionsInAWideFrame) {
  QImage portrait(354, 472, QImage::Format_RGB32);
  portrait.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(portrait.save(&buffer, "BMP"));
  PhotoPicture picture;
  picture.loadFromBytes(bytes);
  PhotoView view(picture);
  view.setStyleSheet(QStringLiteral("background: white"));
  view.resize(400, 200);
  const QImage shown = view.grab().toImage();
  const QPoint centre(shown.width() / 2, shown.height() / 2);
  EXPECT_EQ(QColor(shown.pixel(centre)), QColor(Qt::red));
  // 200 high gives a photo 150 wide: the sides of the frame stay as they were.
  EXPECT_NE(QColor(shown.pixel(20, centre.y())), QColor(Qt::red));
  EXPECT_NE(QColor(shown.pixel(shown.width() - 20, centre.y())), QColor(Qt::red));
  EXPECT_EQ(QColor(shown.pixel(centre.x() - 70, centre.y())), QColor(Qt::red));
}

}  // namespace
}  // namespace zentio::cardrequest::testing
