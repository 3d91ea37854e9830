/*
 * Paints the menu and button pictures as vector drawings, so one set of coordinates serves
 * different sizes. masterFormGlyph prepares a transparent pixmap, scales the painter to the
 * 16-unit square, picks the drawing through drawingOf and passes it an Ink that decides between
 * enabled and disabled colours. The drawing functions share the painter's pen and brush: outline
 * and stroke set them and the shapes that follow use them, so the order of calls matters. Later
 * shapes cover earlier ones, which is how overlapping objects are made.
 */
#include "framework/master_form_glyphs.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>

namespace zentio::framework {

namespace {

// The glyphs are drawn on a 16-unit square; lines sit on half units so that they stay sharp at the menu size.
constexpr double kUnits = 16.0;

// The colours of one state: the disabled glyph keeps the drawing and turns every colour into a light grey, so a
// disabled button still shows what it is.
class Ink {
 public:
  explicit Ink(bool enabled) : enabled_(enabled) {}
  // The disabled line is grey 128, darker than the lowest grey tone() gives (170), so outlines
  // still stand out from the fills.
  QColor line() const { return enabled_ ? QColor(40, 40, 40) : QColor(128, 128, 128); }
  QColor paper() const { return enabled_ ? QColor(255, 255, 255) : QColor(236, 236, 236); }
  QColor tone(const QColor& color) const {
    if (enabled_) return color;
    // Maps brightness 0 to 255 onto greys 170 to 230, which keeps light and dark areas apart.
    // kBlue has brightness 89 and becomes 190; kYellow has 207 and becomes 218.
    const int grey = 170 + qGray(color.rgb()) * 60 / 255;
    return QColor(grey, grey, grey);
  }

 private:
  bool enabled_;
};

// These are the enabled colours; the drawings pass them through Ink::tone, without which they
// would stay coloured on a disabled button.
const QColor kBlue(33, 99, 186);
const QColor kGreen(30, 130, 60);
const QColor kRed(190, 40, 40);
const QColor kYellow(250, 215, 90);
const QColor kBrown(150, 100, 50);

// Draws nothing itself: it sets the pen and brush for the shapes that follow, and they stay set
// until changed. Square caps and mitred joins keep the corners sharp.
void outline(QPainter& p, const Ink& ink, const QColor& fill, double width = 1.0) {
  p.setPen(QPen(ink.line(), width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(fill);
}

// Clearing the brush matters for open paths, which drawPath would otherwise fill, such as the
// question mark in drawAyuda.
void stroke(QPainter& p, const QColor& color, double width) {
  p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
}

// A sheet with a folded top-right corner.
void sheet(QPainter& p, const Ink& ink, const QRectF& r, double fold = 3.0) {
  // The outline cuts the corner diagonally and the polyline then adds the flap. For a sheet at
  // (1.5, 0.5) of 10 by 13 with fold 3, the cut runs from (8.5, 0.5) to (11.5, 3.5) and the flap's
  // inner corner is (8.5, 3.5).
  QPainterPath path;
  path.moveTo(r.topLeft());
  path.lineTo(r.right() - fold, r.top());
  path.lineTo(r.right(), r.top() + fold);
  path.lineTo(r.bottomRight());
  path.lineTo(r.bottomLeft());
  path.closeSubpath();
  outline(p, ink, ink.paper());
  p.drawPath(path);
  p.drawPolyline(QPolygonF{QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold),
                           QPointF(r.right(), r.top() + fold)});
}

// Flat caps make the lines end exactly at `left` and `right`. A top of 3.5 with four lines and the
// default step draws at 3.5, 5.5, 7.5 and 9.5.
void textLines(QPainter& p, const QColor& color, double left, double right, double top, int count, double step = 2.0) {
  p.setPen(QPen(color, 1.0, Qt::SolidLine, Qt::FlatCap));
  for (int i = 0; i < count; ++i) p.drawLine(QPointF(left, top + i * step), QPointF(right, top + i * step));
}

// A record card: a title band and two fields.
void recordCard(QPainter& p, const Ink& ink, const QRectF& r) {
  outline(p, ink, ink.paper());
  p.drawRect(r);
  // The outline is one unit wide and centred on the edge, so it covers half a unit inside; the
  // band starts after that and leaves the frame visible.
  p.fillRect(QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 1, 2), ink.tone(kBlue));
  textLines(p, ink.tone(QColor(90, 90, 90)), r.left() + 2, r.right() - 2, r.top() + 4.5, 2);
}

void magnifier(QPainter& p, const Ink& ink, const QPointF& centre, double radius) {
  outline(p, ink, ink.tone(QColor(200, 230, 255)), 1.2);
  p.drawEllipse(centre, radius, radius);
  stroke(p, ink.tone(kBrown), 2.2);
  // 0.72 is slightly more than the cosine of 45 degrees, which places the handle's start just
  // outside the ring on the diagonal. With radius 3 it runs from 2.76 to 5.76 units off the centre
  // in both directions.
  const double d = radius * 0.72;
  p.drawLine(centre + QPointF(d + 0.6, d + 0.6), centre + QPointF(d + 3.6, d + 3.6));
}

void drawCorreo(QPainter& p, const Ink& ink) {
  // The lightening is applied after tone(), so the disabled envelope stays grey.
  outline(p, ink, ink.tone(kYellow).lighter(125));
  p.drawRect(QRectF(1.5, 3.5, 13, 9));
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(QPolygonF{QPointF(1.5, 3.5), QPointF(8, 9), QPointF(14.5, 3.5)});
  p.drawLine(QPointF(1.5, 12.5), QPointF(6, 8));
  p.drawLine(QPointF(14.5, 12.5), QPointF(10, 8));
}

void drawCopiar(QPainter& p, const Ink& ink) {
  recordCard(p, ink, QRectF(1.5, 1.5, 9, 9));
  // Drawn second so that it hides the corner of the first card and reads as a copy lying on top.
  recordCard(p, ink, QRectF(5.5, 5.5, 9, 9));
}

void drawPegar(QPainter& p, const Ink& ink) {
  outline(p, ink, ink.tone(kBrown));
  p.drawRect(QRectF(1.5, 2.5, 10, 12));
  outline(p, ink, ink.tone(QColor(200, 200, 200)));
  p.drawRect(QRectF(4.5, 1.5, 4, 2));
  recordCard(p, ink, QRectF(6.5, 6.5, 8, 8));
}

void drawImprimir(QPainter& p, const Ink& ink) {
  // The paper going in is drawn before the printer body, which covers its lower edge from 6.5
  // down. The sheet coming out is drawn after the body and lies over its front.
  sheet(p, ink, QRectF(4.5, 1.5, 7, 6), 2);
  outline(p, ink, ink.tone(QColor(100, 115, 140)));
  p.drawRect(QRectF(1.5, 6.5, 13, 6));
  p.fillRect(QRectF(11, 8, 2, 1), ink.tone(QColor(90, 220, 90)));
  // A fold of 0.01 makes the corner look square while still using the same sheet drawing.
  sheet(p, ink, QRectF(4.5, 10.5, 7, 4), 0.01);
  textLines(p, ink.tone(QColor(90, 90, 90)), 6, 10, 12.5, 1);
}

void drawPreliminar(QPainter& p, const Ink& ink) {
  sheet(p, ink, QRectF(1.5, 0.5, 10, 13));
  textLines(p, ink.tone(QColor(90, 90, 90)), 3, 8, 3.5, 4);
  // The lens comes last because it has to cover the sheet's lower right part. With centre 9.5 and
  // radius 3 the handle's line ends at 15.26, still inside the square.
  magnifier(p, ink, QPointF(9.5, 9.5), 3.0);
}

void drawPrepararPagina(QPainter& p, const Ink& ink) {
  sheet(p, ink, QRectF(2.5, 0.5, 11, 14));
  p.setPen(QPen(ink.tone(kBlue), 1.0, Qt::DotLine, Qt::FlatCap));
  // drawRect fills with the current brush, and sheet() leaves the paper colour in it; clearing it
  // makes this a pure dotted margin.
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(4.5, 4.5, 7, 8));
  textLines(p, ink.tone(QColor(90, 90, 90)), 5.5, 10.5, 6.5, 3);
}

void drawFormaTabla(QPainter& p, const Ink& ink) {
  // A table behind, a form in front: the two views of the screen.
  outline(p, ink, ink.paper());
  p.drawRect(QRectF(0.5, 0.5, 11, 10));
  p.fillRect(QRectF(1, 1, 10, 2), ink.tone(kBlue));
  p.setPen(QPen(ink.tone(QColor(120, 120, 120)), 1.0, Qt::SolidLine, Qt::FlatCap));
  for (const double y : {5.5, 8.0}) p.drawLine(QPointF(1, y), QPointF(11, y));
  for (const double x : {4.5, 8.0}) p.drawLine(QPointF(x, 3), QPointF(x, 10.5));
  outline(p, ink, ink.tone(QColor(255, 248, 220)));
  p.drawRect(QRectF(6.5, 6.5, 9, 9));
  // Both fields are laid out around y: a label bar one unit high and a box two units high, each
  // centred on it. outline() is called again in the loop to set the box's pen and fill.
  for (const double y : {9.0, 12.5}) {
    p.fillRect(QRectF(8, y - 0.5, 2, 1), ink.line());
    outline(p, ink, ink.paper());
    p.drawRect(QRectF(10.5, y - 1, 3.5, 2));
  }
}

void drawCubo(QPainter& p, const Ink& ink) {
  stroke(p, ink.line(), 1.0);
  p.drawPolyline(QPolygonF{QPointF(1.5, 1.5), QPointF(1.5, 14.5), QPointF(14.5, 14.5)});
  const struct {
    double x, height;
    QColor color;
  } bars[] = {{3.5, 6, kBlue}, {7.5, 11, kRed}, {11.5, 8, kGreen}};
  for (const auto& bar : bars) {
    outline(p, ink, ink.tone(bar.color));
    // The rectangle is placed from its top, so the height is taken from the common base at 13.5:
    // the bar of height 11 starts at 2.5. The base stays one unit above the axis at 14.5.
    p.drawRect(QRectF(bar.x, 13.5 - bar.height, 2.5, bar.height));
  }
}

void drawReportesDinamicos(QPainter& p, const Ink& ink) {
  sheet(p, ink, QRectF(1.5, 0.5, 11, 14));
  p.fillRect(QRectF(2, 1, 8, 3), ink.tone(kBlue));
  textLines(p, ink.tone(QColor(90, 90, 90)), 3, 10, 6.5, 3);
  // A lightning bolt: the report is built when it is asked for.
  outline(p, ink, ink.tone(kYellow), 0.8);
  // The bolt reaches x = 14.5, past the sheet's right edge at 12.5, so it stands out from the
  // page.
  p.drawPolygon(QPolygonF{QPointF(12, 6), QPointF(8.5, 11.5), QPointF(11, 11.5), QPointF(10, 15.5), QPointF(14.5, 9.5),
                          QPointF(12, 9.5), QPointF(13.5, 6)});
}

void drawCombinacionWord(QPainter& p, const Ink& ink) {
  sheet(p, ink, QRectF(4.5, 0.5, 10, 14));
  // The lines start at 10 because the blue box drawn next covers the sheet up to 9.5.
  textLines(p, ink.tone(QColor(90, 90, 90)), 10, 12.5, 5.5, 4);
  outline(p, ink, ink.tone(kBlue));
  p.drawRect(QRectF(0.5, 4.5, 9, 8));
  stroke(p, ink.paper(), 1.3);
  p.drawPolyline(QPolygonF{QPointF(2, 6.5), QPointF(3.5, 10.8), QPointF(5, 7.5), QPointF(6.5, 10.8), QPointF(8, 6.5)});
}

void drawExportarExcel(QPainter& p, const Ink& ink) {
  outline(p, ink, ink.paper());
  p.drawRect(QRectF(4.5, 1.5, 10, 13));
  p.setPen(QPen(ink.tone(QColor(120, 160, 120)), 1.0, Qt::SolidLine, Qt::FlatCap));
  for (const double y : {4.5, 7.5, 10.5}) p.drawLine(QPointF(5, y), QPointF(14, y));
  p.drawLine(QPointF(10.5, 2), QPointF(10.5, 14));
  // The coloured box is painted over the finished grid and hides its left part; the two crossing
  // strokes then go on top in the paper colour.
  outline(p, ink, ink.tone(kGreen));
  p.drawRect(QRectF(0.5, 4.5, 8, 8));
  stroke(p, ink.paper(), 1.4);
  p.drawLine(QPointF(2.5, 6.5), QPointF(6.5, 10.5));
  p.drawLine(QPointF(6.5, 6.5), QPointF(2.5, 10.5));
}

void drawExportarAccess(QPainter& p, const Ink& ink) {
  const QColor body = ink.tone(QColor(160, 40, 60));
  outline(p, ink, body);
  QPainterPath cylinder;
  cylinder.moveTo(2.5, 3.5);
  cylinder.lineTo(2.5, 12.5);
  // The arc starts at the left end of its ellipse, (2.5, 12.5), where the side line stopped, and
  // sweeps 180 degrees along the bottom to the right side. The path is left open at the top so
  // that no line crosses there; the lid ellipse covers that edge.
  cylinder.arcTo(QRectF(2.5, 10.5, 11, 4), 180, 180);
  cylinder.lineTo(13.5, 3.5);
  p.drawPath(cylinder);
  p.setBrush(body.lighter(140));
  p.drawEllipse(QRectF(2.5, 1.5, 11, 4));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(ink.tone(QColor(255, 200, 200)), 1.0));
  // drawArc counts in sixteenths of a degree, unlike arcTo above, hence the factor 16. Starting at
  // 180 and sweeping 180 draws the lower half, the visible front of a band.
  p.drawArc(QRectF(2.5, 5.5, 11, 4), 180 * 16, 180 * 16);
  p.drawArc(QRectF(2.5, 8.5, 11, 4), 180 * 16, 180 * 16);
}

void drawExportarTexto(QPainter& p, const Ink& ink) {
  sheet(p, ink, QRectF(0.5, 0.5, 10, 14));
  textLines(p, ink.tone(QColor(90, 90, 90)), 2.5, 8.5, 3.5, 5);
  outline(p, ink, ink.tone(kGreen), 0.8);
  // The arrow is filled and drawn after the text lines, so it covers their right ends where it
  // crosses the sheet.
  p.drawPolygon(QPolygonF{QPointF(7, 9), QPointF(11, 9), QPointF(11, 6.5), QPointF(15.5, 11), QPointF(11, 15.5),
                          QPointF(11, 13), QPointF(7, 13)});
}

void drawAyuda(QPainter& p, const Ink& ink) {
  outline(p, ink, ink.tone(kBlue));
  p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
  // The question mark as strokes, so that it looks the same whatever fonts the computer has.
  stroke(p, ink.paper(), 2.0);
  QPainterPath mark;
  mark.moveTo(5.2, 6);
  // The negative sweep runs clockwise: from the left end over the top to 290 degrees, just right
  // of the bottom. The curve that follows bends from there into the stem, ending at (8, 10).
  mark.arcTo(QRectF(5.2, 3.2, 5.6, 5.2), 180, -250);
  mark.quadTo(8, 8.8, 8, 10);
  p.drawPath(mark);
  // With the two-unit pen still set, the dot would grow by one unit all round; without a pen it
  // keeps its radius of 1.2.
  p.setPen(Qt::NoPen);
  p.setBrush(ink.paper());
  p.drawEllipse(QPointF(8, 12.8), 1.2, 1.2);
}

void drawZentiO(QPainter& p, const Ink& ink) {
  outline(p, ink, ink.tone(QColor(20, 70, 150)));
  p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
  // The four points form the Z in one polyline, and the mitred joins keep its corners pointed.
  p.setPen(QPen(ink.paper(), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.drawPolyline(QPolygonF{QPointF(4, 4.5), QPointF(12, 4.5), QPointF(4, 11.5), QPointF(12, 11.5)});
  p.setPen(Qt::NoPen);
  p.setBrush(ink.tone(QColor(245, 150, 30)));
  p.drawEllipse(QPointF(12.5, 12.5), 1.6, 1.6);
}

using Drawing = void (*)(QPainter&, const Ink&);

Drawing drawingOf(MasterFormGlyph glyph) {
  switch (glyph) {
    case MasterFormGlyph::Correo: return drawCorreo;
    case MasterFormGlyph::CopiarRegistro: return drawCopiar;
    case MasterFormGlyph::PegarRegistro: return drawPegar;
    case MasterFormGlyph::ImprimirReporte: return drawImprimir;
    case MasterFormGlyph::PresentacionPreliminar: return drawPreliminar;
    case MasterFormGlyph::PrepararPagina: return drawPrepararPagina;
    case MasterFormGlyph::FormaTabla: return drawFormaTabla;
    case MasterFormGlyph::CuboGraficas: return drawCubo;
    case MasterFormGlyph::ReportesDinamicos: return drawReportesDinamicos;
    case MasterFormGlyph::CombinacionWord: return drawCombinacionWord;
    case MasterFormGlyph::ExportarExcel: return drawExportarExcel;
    case MasterFormGlyph::ExportarAccess: return drawExportarAccess;
    case MasterFormGlyph::ExportarTexto: return drawExportarTexto;
    case MasterFormGlyph::Ayuda: return drawAyuda;
    case MasterFormGlyph::ZentiO: return drawZentiO;
  }
  // Reached for a value without a case above, so the caller gets a drawing it can call rather than
  // a null pointer.
  return drawZentiO;
}

}  // namespace

QPixmap masterFormGlyph(MasterFormGlyph glyph, int size, bool enabled) {
  QPixmap pixmap(size, size);
  // A new pixmap has undefined content, so it is cleared before the painter starts; whatever a
  // drawing leaves untouched stays see-through.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // From here one unit is size / 16 pixels: at size 16 a line one unit wide centred on 1.5 fills
  // exactly one pixel column, and at 24 a unit is 1.5 pixels.
  p.scale(size / kUnits, size / kUnits);
  drawingOf(glyph)(p, Ink(enabled));
  return pixmap;
}

// Adds both sizes in both states. Qt picks the pixmap by size and mode, and supplying the disabled
// ones keeps it from greying the normal picture in its own way.
QIcon masterFormIcon(MasterFormGlyph glyph) {
  QIcon icon;
  for (const int size : {kMenuGlyphSize, kSpeedButtonGlyphSize}) {
    icon.addPixmap(masterFormGlyph(glyph, size, true), QIcon::Normal);
    icon.addPixmap(masterFormGlyph(glyph, size, false), QIcon::Disabled);
  }
  return icon;
}

QPixmap productImage(const QFont& font, const QString& name) {
  QFont bold = font;
  bold.setBold(true);
  // Measured with the bold font that also draws the name, since bold text is usually wider and
  // could otherwise be cut off.
  const QFontMetrics metrics(bold);
  constexpr int kMark = 20;
  constexpr int kGap = 4;
  // Mark, gap, text and two spare pixels: a name 60 pixels wide gives 20 + 4 + 60 + 2 = 86.
  const int width = kMark + kGap + metrics.horizontalAdvance(name) + 2;
  const int height = std::max(kMark, metrics.height());
  QPixmap image(width, height);
  image.fill(Qt::transparent);
  QPainter p(&image);
  // Centres the mark when the text is taller: with a font height of 26 it sits 3 pixels down. When
  // the mark is the taller one the offset is 0 and the text is centred beside it.
  p.drawPixmap(0, (height - kMark) / 2, masterFormGlyph(MasterFormGlyph::ZentiO, kMark, true));
  p.setFont(bold);
  p.setPen(QColor(20, 70, 150));
  p.drawText(QRect(kMark + kGap, 0, width - kMark - kGap, height), Qt::AlignVCenter | Qt::AlignLeft, name);
  return image;
}

}  // namespace zentio::framework
