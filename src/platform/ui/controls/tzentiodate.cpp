/*
 * Builds a frameless calendar window and runs it as a modal question for a date. GetDate puts the
 * caller's text into a static string shared between instances, showEvent reads it back to select
 * the day, and accept or reject ends the dialog with the result code that GetDate tests. Showing
 * and resizing both cut the window mask from cornerEllipse_, so that size has to be set before the
 * mask is cut.
 */
#include "ui/controls/tzentiodate.h"

#include "dialogs/dialogs.h"
#include "util/delphi_format.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QRegion>
#include <QTextCharFormat>
#include <QToolButton>

namespace zentio::ui {

namespace {

constexpr int kWidth = 262;
constexpr int kHeight = 232;
// When shown the window keeps 17-pixel corners whatever its size.
constexpr double kShownCorner = 17.0;

// A function-local static is built on first use, so the text exists whichever caller comes first.
QString& startTextStorage() {
  static QString text;
  return text;
}

// The dialog's background picture: a soft blue wash with a lighter band behind the calendar.
QPixmap backgroundPicture() {
  QPixmap picture(kWidth, kHeight);
  QPainter painter(&picture);
  QLinearGradient wash(0, 0, 0, kHeight);
  wash.setColorAt(0.0, QColor(47, 124, 187));
  wash.setColorAt(0.35, QColor(168, 200, 228));
  wash.setColorAt(1.0, QColor(230, 238, 246));
  painter.fillRect(picture.rect(), wash);
  painter.setPen(QPen(QColor(255, 255, 255, 90), 1));
  for (int y = 6; y < kHeight; y += 6) painter.drawLine(0, y, kWidth, y);
  return picture;
}

}  // namespace

TZentioDate::TZentioDate(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("ZentioDate"));
  setWindowTitle(QStringLiteral("Zentio Calendario"));
  setFixedSize(kWidth, kHeight);

  background_ = new QLabel(this);
  background_->setObjectName(QStringLiteral("Image1"));
  background_->setScaledContents(true);
  background_->setPixmap(backgroundPicture());
  background_->setGeometry(rect());

  calendar_ = new QCalendarWidget(this);
  calendar_->setObjectName(QStringLiteral("MonthCalendar1"));
  calendar_->setGeometry(11, 24, kWidth - 22, 164);
  // Without the week numbers the seven days share the width, and the bold day names are shown whole.
  calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  styleCalendar();

  cancelButton_ = new QPushButton(QStringLiteral("X"), this);
  cancelButton_->setObjectName(QStringLiteral("BtnCancelar"));
  // Push buttons in a dialog are auto-default, so with the focus this one would otherwise become
  // the default button and take Enter from "&Aceptar".
  cancelButton_->setAutoDefault(false);
  cancelButton_->setGeometry(kWidth - 27, 4, 20, 17);

  okButton_ = new QPushButton(QStringLiteral("&Aceptar"), this);
  okButton_->setObjectName(QStringLiteral("BtnAceptar"));
  okButton_->setDefault(true);
  // Centred: (262 - 80) / 2 leaves 91 pixels on either side.
  okButton_->setGeometry((kWidth - 80) / 2, kHeight - 36, 80, 25);

  connect(okButton_, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancelButton_, &QPushButton::clicked, this, [this] { reject(); });
  // A double-click (or Enter) on a day chooses it as "&Aceptar" does.
  connect(calendar_, &QCalendarWidget::activated, this, [this](QDate) { accept(); });

  // A tenth of the window, 26.2 by 23.2, serves until showEvent replaces it with 17 by 17.
  cornerEllipse_ = QSizeF(width() / 10.0, height() / 10.0);
  clipToRoundedRect(cornerEllipse_);
}

void TZentioDate::styleCalendar() {
  // The calendar draws from its palette and text formats only, so the suite's colours apply on every style.
  QPalette palette = calendar_->palette();
  const QColor windowColor = palette.color(QPalette::Window);
  const QColor windowText = palette.color(QPalette::WindowText);
  // Both groups get the same colours, so the calendar does not change its look when its window
  // loses activation.
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Window, windowColor);
    palette.setColor(group, QPalette::Base, Qt::white);
    palette.setColor(group, QPalette::AlternateBase, windowColor);
    palette.setColor(group, QPalette::Text, windowText);
  }
  // Days of the neighbouring months ("trailing days") are drawn in the disabled text colour.
  palette.setColor(QPalette::Disabled, QPalette::Text, QColor(192, 192, 192));
  calendar_->setPalette(palette);

  QFont bold = calendar_->font();
  bold.setBold(true);
  calendar_->setFont(bold);

  QTextCharFormat dayFormat;
  dayFormat.setForeground(windowText);
  // The loop includes Saturday and Sunday, which Qt otherwise draws in red.
  for (int day = Qt::Monday; day <= Qt::Sunday; ++day) {
    calendar_->setWeekdayTextFormat(static_cast<Qt::DayOfWeek>(day), dayFormat);
  }
  QTextCharFormat headerFormat;
  headerFormat.setForeground(windowText);
  headerFormat.setBackground(windowColor);
  calendar_->setHeaderTextFormat(headerFormat);

  // Qt offers no accessor for the navigation bar, so it is found by its internal object name. If
  // that name is not there, the bar keeps its own look and the rest still works.
  if (auto* title = calendar_->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"))) {
    QPalette titlePalette = title->palette();
    const QColor titleBackground(47, 124, 187);
    titlePalette.setColor(QPalette::Window, titleBackground);
    titlePalette.setColor(QPalette::Button, titleBackground);
    titlePalette.setColor(QPalette::ButtonText, Qt::white);
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    titlePalette.setColor(QPalette::Text, Qt::white);
    title->setAutoFillBackground(true);
    title->setPalette(titlePalette);
    for (auto* button : title->findChildren<QToolButton*>()) button->setPalette(titlePalette);
  }
}

void TZentioDate::clipToRoundedRect(QSizeF cornerEllipse) {
  QPainterPath path;
  // The parameter holds the full width and height of the corner ellipse, while addRoundedRect
  // takes radii: 17 becomes 8.5.
  path.addRoundedRect(QRectF(rect()), cornerEllipse.width() / 2.0, cornerEllipse.height() / 2.0);
  setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void TZentioDate::showEvent(QShowEvent* event) {
  cornerEllipse_ = QSizeF(kShownCorner, kShownCorner);
  clipToRoundedRect(cornerEllipse_);
  // The day is selected anew at each showing, so the shared text decides it and not an earlier
  // choice in the same dialog.
  calendar_->setSelectedDate(startDate(startText()));
  QDialog::showEvent(event);
}

void TZentioDate::resizeEvent(QResizeEvent* event) {
  background_->setGeometry(rect());
  clipToRoundedRect(cornerEllipse_);
  QDialog::resizeEvent(event);
}

void TZentioDate::accept() {
  // Ends with the suite's button code instead of QDialog's Accepted, because GetDate compares the
  // result with Button::Ok.
  done(static_cast<int>(Button::Ok));
}

void TZentioDate::reject() {
  // Escape arrives here too, since QDialog turns it into reject.
  done(static_cast<int>(Button::Cancel));
}

QString TZentioDate::startText() {
  return startTextStorage();
}

void TZentioDate::setStartText(const QString& text) {
  startTextStorage() = text;
}

QDate TZentioDate::startDate(const QString& text) {
  // Text that cannot be read and a date that is read but invalid both fall through to today.
  if (const auto date = util::tryStrToDate(text)) {
    if (date->isValid()) return *date;
  }
  return QDate::currentDate();
}

void TZentioDate::GetDate(QString& date, int capacity) {
  // Has to come before showModal, because showEvent takes the starting day from this text.
  setStartText(date);
  const int result = dialogs().showModal(*this);
  QString chosen = kUnknownDate;
  if (result == static_cast<int>(Button::Ok)) {
    chosen = util::formatDateTime(util::formatSettings().shortDateFormat, QDateTime(calendar_->selectedDate(), {}));
  }
  // The limit applies to "Unknown" as well: a capacity of 3 gives "Unk". qMax is needed because
  // QString::left answers the whole string for a negative count.
  date = chosen.left(qMax(0, capacity));
}

}  // namespace zentio::ui
