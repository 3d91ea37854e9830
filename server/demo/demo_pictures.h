#pragma once

// Pictures of the demo installation, drawn in code: portraits and company logos, as BMP bytes. Drawing uses only
// QImage and QPainter shapes (the lettering is a small built-in pixel font), so no display or font system is needed.

#include <QByteArray>
#include <QString>

namespace zentio::server::demo {

inline constexpr int kPortraitWidth = 354;
inline constexpr int kPortraitHeight = 472;

// A simple face with the person's name under it; seed varies skin, hair and background.
QByteArray portraitBmp(const QString& name, int seed);
// The company's initials and name on a band of at most 386 x 77 pixels.
QByteArray logoBmp(const QString& initials, const QString& name, int seed);

}  // namespace zentio::server::demo
