#pragma once

// A caption for another control: its "&" letter (Alt+letter) moves the focus to FocusControl, as the labels of
// the record views do for their edits.

#include <QLabel>

namespace zentio::ui {

class TLabel : public QLabel {
 public:
  explicit TLabel(QWidget* parent = nullptr) : QLabel(parent) {}
  TLabel(const QString& caption, QWidget* parent);

  QWidget* focusControl() const { return buddy(); }
  void setFocusControl(QWidget* control) { setBuddy(control); }
  const QString& caption() const { return caption_; }
  void setCaption(const QString& caption);

 private:
  QString caption_;
};

}  // namespace zentio::ui
