/*
 * Keeps the caption beside the label's own text and sets both together.
 */
#include "ui/controls/tlabel.h"

namespace zentio::ui {

TLabel::TLabel(const QString& caption, QWidget* parent) : QLabel(parent) {
  setCaption(caption);
}

void TLabel::setCaption(const QString& caption) {
  caption_ = caption;
  setText(caption);
}

}  // namespace zentio::ui
