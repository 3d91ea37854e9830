#pragma once

// The organisation's banner on the front of the landscape card: installation artwork of our own, drawn here
// rather than shipped as a file, and stored in the front layout as PNG bytes like any picture of a template.

#include <QByteArray>
#include <QImage>

namespace zentio::cardrequest {

inline constexpr int kBannerWidth = 182;
inline constexpr int kBannerHeight = 42;

// The banner bitmap, 182 x 42 pixels at 96 per inch.
QImage bannerImage();
// The same, encoded as PNG.
QByteArray bannerPicture();

}  // namespace zentio::cardrequest
