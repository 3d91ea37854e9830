#pragma once

// Text measured once. A memo's text is laid out with QTextLayout at the layout resolution (units.h), the
// PDF's, and the page model keeps that layout: every renderer draws the same lines, so preview, printer and
// PDF break lines alike. Equal texts in equal boxes share one layout through the cache.

#include "report/report_objects.h"

#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTextLayout>

#include <memory>

namespace zentio::report {

class LaidOutText {
 public:
  LaidOutText(const QString& text, const FontStyle& font, HAlign align, bool wordWrap, double widthPx);
  LaidOutText(const LaidOutText&) = delete;
  LaidOutText& operator=(const LaidOutText&) = delete;

  const QTextLayout& layout() const { return layout_; }
  QString text() const { return layout_.text(); }
  // Total height of the lines, in layout pixels.
  double heightPx() const { return height_; }
  double widthPx() const { return width_; }
  int lineCount() const { return layout_.lineCount(); }
  // The text of each line as broken, without the line separators and the blanks the line broke at.
  QStringList lines() const;

 private:
  QTextLayout layout_;
  double height_ = 0;
  double width_ = 0;
};

// The QFont a font style stands for, with the family mapped to an installed one (Arial is drawn with
// Liberation Sans, whose metrics are the same).
QFont resolveFont(const FontStyle& style);
// Registers the family substitutions once per process.
void installFontSubstitutions();

class TextLayoutCache {
 public:
  explicit TextLayoutCache(int capacity = 4096) : capacity_(capacity) {}
  std::shared_ptr<const LaidOutText> get(const QString& text, const FontStyle& font, HAlign align, bool wordWrap,
                                         double widthPx);
  int size() const { return static_cast<int>(entries_.size()); }
  int misses() const { return misses_; }

 private:
  int capacity_;
  int misses_ = 0;
  QHash<QString, std::shared_ptr<const LaidOutText>> entries_;
};

}  // namespace zentio::report
