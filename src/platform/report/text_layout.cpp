#include "report/text_layout.h"

#include "report/units.h"

#include <QPaintDevice>
#include <QTextLine>
#include <QTextOption>

#include <mutex>

namespace zentio::report {

namespace {

// A paint device that only answers its resolution, so fonts are measured at the layout resolution without a
// PDF writer or a screen.
class LayoutDevice : public QPaintDevice {
 public:
  QPaintEngine* paintEngine() const override { return nullptr; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return static_cast<int>(kLayoutDpi);
      case PdmWidth:
      case PdmHeight: return 100000;
      case PdmWidthMM:
      case PdmHeightMM: return static_cast<int>(100000 / kLayoutPixelsPerMm);
      case PdmDepth: return 32;
      case PdmNumColors: return INT_MAX;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
      default: return 0;
    }
  }
};

const LayoutDevice& layoutDevice() {
  static const LayoutDevice device;
  return device;
}

Qt::Alignment qtAlignment(HAlign align) {
  switch (align) {
    case HAlign::Left: return Qt::AlignLeft;
    case HAlign::Center: return Qt::AlignHCenter;
    case HAlign::Right: return Qt::AlignRight;
    case HAlign::Justify: return Qt::AlignJustify;
  }
  return Qt::AlignLeft;
}

// Carriage returns and line feeds (the suite writes either, or both) end a line.
QString withLineSeparators(QString text) {
  text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
  text.replace(u'\r', QChar::LineSeparator);
  text.replace(u'\n', QChar::LineSeparator);
  return text;
}

}  // namespace

void installFontSubstitutions() {
  static std::once_flag once;
  std::call_once(once, [] {
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
  });
}

QFont resolveFont(const FontStyle& style) {
  installFontSubstitutions();
  QFont font(style.family);
  font.setPointSizeF(style.pointSize);
  font.setBold(style.bold);
  font.setItalic(style.italic);
  font.setUnderline(style.underline);
  // Positions must not depend on the device the text is drawn on.
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setKerning(true);
  return QFont(font, &layoutDevice());
}

LaidOutText::LaidOutText(const QString& text, const FontStyle& font, HAlign align, bool wordWrap, double widthPx)
    : width_(widthPx) {
  layout_.setText(withLineSeparators(text));
  layout_.setFont(resolveFont(font));
  QTextOption option(qtAlignment(align));
  option.setWrapMode(wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  layout_.setTextOption(option);
  layout_.setCacheEnabled(true);
  layout_.beginLayout();
  double y = 0;
  for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
    line.setLineWidth(widthPx);
    if (align == HAlign::Justify) {
      // A justified line without a blank would have its letters spread apart; it stays as written.
      const QString piece = layout_.text().mid(line.textStart(), line.textLength()).trimmed();
      if (!piece.contains(u' ')) line.setLineWidth(line.naturalTextWidth());
    }
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  layout_.endLayout();
  height_ = y;
}

QStringList LaidOutText::lines() const {
  QStringList out;
  const QString& all = layout_.text();
  for (int i = 0; i < layout_.lineCount(); ++i) {
    const QTextLine line = layout_.lineAt(i);
    QString piece = all.mid(line.textStart(), line.textLength());
    piece.remove(QChar::LineSeparator);
    // The blank a line broke at belongs to no line.
    while (piece.endsWith(u' ')) piece.chop(1);
    out << piece;
  }
  return out;
}

std::shared_ptr<const LaidOutText> TextLayoutCache::get(const QString& text, const FontStyle& font, HAlign align,
                                                        bool wordWrap, double widthPx) {
  const int style = int(font.bold) | int(font.italic) << 1 | int(font.underline) << 2;
  const QString key = font.family + u'|' + QString::number(font.pointSize) + u'|' + QString::number(style) + u'|' +
                      QString::number(static_cast<int>(align)) + u'|' + QString::number(int(wordWrap)) + u'|' +
                      QString::number(qRound(widthPx * 16)) + u'|' + text;
  if (auto it = entries_.constFind(key); it != entries_.constEnd()) return it.value();
  ++misses_;
  // Bounded: pages keep the layouts they use, so dropping the cache never invalidates a page.
  if (entries_.size() >= capacity_) entries_.clear();
  auto laidOut = std::make_shared<const LaidOutText>(text, font, align, wordWrap, widthPx);
  entries_.insert(key, laidOut);
  return laidOut;
}

}  // namespace zentio::report
