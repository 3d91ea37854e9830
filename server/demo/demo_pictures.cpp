/*
 * Paints portraits and logos into in-memory images and returns them encoded as BMP. Both builders
 * take their colours from the seed, paint shapes back to front, add lettering from the glyph table
 * and finish in toBmp. The tables are constant and nothing is kept between calls, so the same
 * arguments draw the same picture.
 */
#include "demo/demo_pictures.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>

#include <array>

namespace zentio::server::demo {

namespace {

// Rows run from top to bottom. Each string needs five characters, because drawText reads columns 0
// to 4 without checking the length.
struct Glyph {
  char letter;
  std::array<const char*, 7> rows;
};

// 5 x 7 capitals and digits; '#' is a lit pixel.
const Glyph kGlyphs[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ####", "#    ", "#    ", "#  ##", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
};

const Glyph* glyphFor(QChar c) {
  // toLatin1 gives 0 for a character outside Latin-1, which matches no entry. An accented capital
  // such as Ñ converts but has no glyph either, so it also ends as a blank.
  const char wanted = c.toUpper().toLatin1();
  for (const Glyph& glyph : kGlyphs) {
    if (glyph.letter == wanted) return &glyph;
  }
  return nullptr;  // drawn as a blank
}

// Text in the pixel font, each font pixel a scale x scale square; returns the width drawn.
int textWidth(const QString& text, int scale) {
  // A character takes five columns plus one of spacing, and the spacing after the last is taken
  // off: "ANA" at scale 3 is 3 * 6 * 3 - 3 = 51 pixels. Empty text gives -scale.
  return static_cast<int>(text.size()) * 6 * scale - scale;
}

void drawText(QPainter& painter, const QString& text, int x, int y, int scale, const QColor& colour) {
  for (const QChar c : text) {
    if (const Glyph* glyph = glyphFor(c)) {
      for (int row = 0; row < 7; ++row) {
        for (int column = 0; column < 5; ++column) {
          if (glyph->rows[static_cast<std::size_t>(row)][column] == '#') {
            painter.fillRect(x + column * scale, y + row * scale, scale, scale, colour);
          }
        }
      }
    }
    // The advance happens for characters without a glyph too, which keeps the drawn text as wide
    // as textWidth computed.
    x += 6 * scale;
  }
}

// Lowers the scale until the text leaves 8 pixels of the width free, but not below 1, where longer
// text runs past both sides. Twenty letters at scale 3 in 354 pixels need 357, over the limit of
// 346, so scale 2 is used: 238 pixels, starting at x = 58.
void drawCentred(QPainter& painter, const QString& text, int width, int y, int scale, const QColor& colour) {
  while (scale > 1 && textWidth(text, scale) > width - 8) --scale;
  drawText(painter, text, (width - textWidth(text, scale)) / 2, y, scale, colour);
}

QByteArray toBmp(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The format is named because a buffer has no file suffix to infer it from.
  image.save(&buffer, "BMP");
  return bytes;
}

const QColor kSkins[] = {QColor(241, 206, 180), QColor(224, 172, 135), QColor(198, 134, 96), QColor(141, 85, 54)};
const QColor kHair[] = {QColor(40, 30, 25), QColor(95, 60, 30), QColor(170, 120, 60), QColor(120, 120, 120)};
const QColor kBackgrounds[] = {QColor(210, 225, 240), QColor(230, 230, 230), QColor(220, 235, 220)};

template <typename T, std::size_t N>
const T& pick(const T (&items)[N], int seed) {
  // The cast to an unsigned type keeps the index inside the array for a negative seed as well.
  return items[static_cast<std::size_t>(seed) % N];
}

}  // namespace

// The different divisors make the features change at different rates: seed 7 takes background 7 %
// 3 = 1, skin 7 / 3 = 2 and hair 7 / 2 = 3. For seeds from 0 up the combinations repeat after 24.
QByteArray portraitBmp(const QString& name, int seed) {
  QImage image(kPortraitWidth, kPortraitHeight, QImage::Format_RGB32);
  image.fill(pick(kBackgrounds, seed));
  {
    // The inner block ends the painter before the image is encoded below.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Without this, the default pen would outline each shape.
    painter.setPen(Qt::NoPen);
    const QColor skin = pick(kSkins, seed / 3);
    const QColor hair = pick(kHair, seed / 2);
    painter.setBrush(QColor(40, 70, 120));  // shoulders
    painter.drawEllipse(QRect(57, 300, 240, 200));
    painter.setBrush(skin);
    painter.drawRect(QRect(152, 255, 50, 60));  // neck
    painter.setBrush(hair);
    // Hair goes before the face: the face ellipse starts 30 pixels lower and is 10 narrower on
    // each side, so what it leaves uncovered is the hair.
    painter.drawEllipse(QRect(92, 58, 170, 150));
    painter.setBrush(skin);
    painter.drawEllipse(QRect(102, 88, 150, 190));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRect(135, 160, 30, 18));
    painter.drawEllipse(QRect(190, 160, 30, 18));
    painter.setBrush(QColor(50, 40, 30));
    painter.drawEllipse(QRect(144, 163, 12, 12));
    painter.drawEllipse(QRect(199, 163, 12, 12));
    painter.setBrush(skin.darker(125));
    painter.drawRect(QRect(172, 185, 10, 35));  // nose
    painter.setBrush(QColor(170, 70, 70));
    painter.drawRect(QRect(155, 235, 45, 7));  // mouth
    // The name band fills the last 52 rows and covers the lower shoulders, so it has to follow
    // them.
    painter.fillRect(QRect(0, 420, kPortraitWidth, 52), QColor(255, 255, 255));
    // Skipping empty parts keeps a leading or double space from becoming the first word. With a
    // single word the rest is empty and draws nothing.
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString first = words.isEmpty() ? QString() : words.first();
    const QString rest = words.mid(1).join(QLatin1Char(' '));
    drawCentred(painter, first, kPortraitWidth, 426, 3, QColor(20, 20, 20));
    drawCentred(painter, rest, kPortraitWidth, 452, 2, QColor(20, 20, 20));
  }
  return toBmp(image);
}

QByteArray logoBmp(const QString& initials, const QString& name, int seed) {
  QImage image(380, 70, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    const QColor brand = seed % 2 == 0 ? QColor(0, 90, 160) : QColor(160, 40, 40);
    painter.fillRect(QRect(0, 0, 70, 70), brand);
    // Two letters at scale 4 are 44 pixels wide and 28 high, so y = 21 centres them in the square.
    drawCentred(painter, initials.left(2), 70, 21, 4, Qt::white);
    // From here x = 0 lies 8 pixels right of the square, with 302 pixels left to the image's edge.
    painter.translate(78, 0);
    drawText(painter, initials, 0, 12, 3, brand);
    // The name is cut rather than scaled down: at scale 2, 24 characters take 286 pixels and fit,
    // while 25 take 298 and lose one.
    QString line = name;
    while (textWidth(line, 2) > 296 && line.size() > 1) line.chop(1);
    drawText(painter, line, 0, 46, 2, QColor(60, 60, 60));
  }
  return toBmp(image);
}

}  // namespace zentio::server::demo
