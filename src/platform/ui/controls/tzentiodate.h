#pragma once

// TZentioDate: the suite's calendar dialog. A borderless, rounded window with a background picture, a month
// calendar in the suite's colours, a small "X" (cancel) and "&Aceptar". GetDate starts from the module-level
// starting text and answers the chosen date in the process-wide short date format, or "Unknown" on cancel.

#include <QDate>
#include <QDialog>
#include <QSizeF>
#include <QString>

class QCalendarWidget;
class QLabel;
class QPushButton;

namespace zentio::ui {

// What GetDate answers when the user closes the calendar without choosing.
inline const QString kUnknownDate = QStringLiteral("Unknown");

class TZentioDate : public QDialog {
 public:
  explicit TZentioDate(QWidget* owner = nullptr);

  // Stores the text as the starting date, shows the dialog modally through the dialogs service and writes back
  // the chosen date or "Unknown". The text is a short string: at most `capacity` characters come back.
  void GetDate(QString& date, int capacity = 255);

  // The module-level text the next dialog starts from.
  static QString startText();
  static void setStartText(const QString& text);

  // The date the calendar opens on for a starting text: the text read with the short date format, or today
  // when it is not a valid date.
  static QDate startDate(const QString& text);

  QCalendarWidget* calendar() const { return calendar_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void reject() override;

 private:
  void accept() override;
  void styleCalendar();
  // Clips the window to a rounded rectangle whose corner ellipse has the given size.
  void clipToRoundedRect(QSizeF cornerEllipse);

  QSizeF cornerEllipse_;
  QLabel* background_ = nullptr;
  QCalendarWidget* calendar_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QPushButton* okButton_ = nullptr;
};

}  // namespace zentio::ui
