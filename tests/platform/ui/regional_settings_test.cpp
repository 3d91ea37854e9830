// The suite's regional setting: Colombian Spanish unless the setting names another locale, Qt's own dialogs and
// calendar in that language, the session's numbers and dates in its formats.

#include "ui/services/regional_settings.h"
#include "ui/controls/tzentiodate.h"

#include "util/delphi_format.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "platform/ui/ui_print.h"

#include <gtest/gtest.h>

namespace zentio::ui {
namespace {

// The setting comes from an environment variable, and applying it changes the default locale and
// the format settings of the whole process. The fixture clears the variable before a test and puts
// everything back after it, so neither the caller's environment nor a previous test decides a
// result.
class RegionalSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { qunsetenv("ZENTIO_LOCALE"); }
  // Runs also after a failed ASSERT, so a test that stops early leaves no Spanish formats behind.
  void TearDown() override {
    releaseRegionalSettings();
    QLocale::setDefault(savedLocale_);
    util::formatSettings() = savedFormats_;
    qunsetenv("ZENTIO_LOCALE");
  }

  // A default-constructed QLocale is the default locale of that moment. The fixture is built anew
  // before each test body, so this member and the next hold the state from before the settings are
  // applied.
  QLocale savedLocale_;
  util::FormatSettings savedFormats_ = util::formatSettings();
};

// Texts keep their shortcut ampersand, so callers look for "&Abrir" and not "Abrir".
QStringList buttonTexts(QWidget& dialog) {
  QStringList texts;
  for (auto* button : dialog.findChildren<QPushButton*>()) texts << button->text();
  return texts;
}

TEST_F(RegionalSettingsTest, WithoutTheSettingTheSessionIsColombianSpanish) {
  ASSERT_TRUE(applyRegionalSettings()) << "Qt's Spanish translations are not installed";
  const util::FormatSettings& formats = util::formatSettings();
  EXPECT_EQ(formats.thousandSeparator, QLatin1Char('.'));
  EXPECT_EQ(formats.decimalSeparator, QLatin1Char(','));
  EXPECT_EQ(formats.shortDateFormat, QStringLiteral("dd/mm/yyyy"));
  // In the pattern the comma and the point only stand for grouping and decimals; the output uses
  // the session's separators. 52987654.5 is grouped in threes and padded to two decimals.
  EXPECT_EQ(util::formatFloat(QStringLiteral("#,##0.00"), 52987654.5), QStringLiteral("52.987.654,50"));
  // With day 7 and month 3 a swapped order would show as 03/07/2026.
  EXPECT_EQ(util::dateToStr(QDate(2026, 3, 7)), QStringLiteral("07/03/2026"));
  EXPECT_EQ(util::dateTimeToStr(QDateTime(QDate(2026, 3, 7), QTime(18, 5, 9))), QStringLiteral("07/03/2026 18:05:09"));
  EXPECT_EQ(QLocale().language(), QLocale::Spanish);
  EXPECT_EQ(QLocale().territory(), QLocale::Colombia);
}

TEST_F(RegionalSettingsTest, QtsFileAndColourDialogsSpeakSpanish) {
  ASSERT_TRUE(applyRegionalSettings());
  QFileDialog files;
  // A native dialog has no Qt child widgets to look up and does not take its texts from Qt's
  // translations.
  files.setOption(QFileDialog::DontUseNativeDialog);
  files.setAcceptMode(QFileDialog::AcceptOpen);
  auto* lookIn = files.findChild<QLabel*>(QStringLiteral("lookInLabel"));
  ASSERT_NE(lookIn, nullptr);
  EXPECT_EQ(lookIn->text(), QStringLiteral("Ver en:"));
  auto* fileType = files.findChild<QLabel*>(QStringLiteral("fileTypeLabel"));
  ASSERT_NE(fileType, nullptr);
  EXPECT_EQ(fileType->text(), QStringLiteral("Ficheros de tipo:"));
  // QStringList::contains compares whole entries, so the ampersand has to match too; the joined
  // list goes into the failure text to show which buttons there were.
  EXPECT_TRUE(buttonTexts(files).contains(QStringLiteral("&Abrir"))) << buttonTexts(files).join(u'|').toStdString();
  EXPECT_TRUE(buttonTexts(files).contains(QStringLiteral("Cancelar"))) << buttonTexts(files).join(u'|').toStdString();

  QColorDialog colours;
  colours.setOption(QColorDialog::DontUseNativeDialog);
  EXPECT_TRUE(buttonTexts(colours).contains(QStringLiteral("Cancelar")))
      << buttonTexts(colours).join(u'|').toStdString();
}

TEST_F(RegionalSettingsTest, TheCalendarNamesTheDaysInSpanishAndShowsThemWhole) {
  // Applied before the dialog is built, because a widget takes the default locale when it is
  // constructed.
  applyRegionalSettings();
  TZentioDate dialog;
  dialog.show();
  auto* calendar = dialog.findChild<QCalendarWidget*>(QStringLiteral("MonthCalendar1"));
  ASSERT_NE(calendar, nullptr);
  // The calendar draws its days in an inner table view; the day names are read from that view's
  // model and measured with its font.
  auto* view = calendar->findChild<QTableView*>();
  ASSERT_NE(view, nullptr);
  // Row 0 holds the day names; each fits its column.
  QStringList days;
  const QFontMetrics metrics(view->font());
  for (int column = 0; column < view->model()->columnCount(); ++column) {
    const QString day = view->model()->data(view->model()->index(0, column), Qt::DisplayRole).toString();
    if (day.isEmpty()) continue;  // above the week numbers
    days << day.toLower();
    // The text must fit with 2 pixels to spare, otherwise the name could be cut.
    EXPECT_LE(metrics.horizontalAdvance(day) + 2, view->columnWidth(column)) << day.toStdString();
  }
  // Seven names show that nothing but the week number heading was skipped above.
  EXPECT_EQ(days.size(), 7);
  EXPECT_TRUE(days.contains(QStringLiteral("lun"))) << days.join(u' ').toStdString();
  EXPECT_TRUE(days.contains(QStringLiteral("sáb"))) << days.join(u' ').toStdString();
}

// The variable is read again on each suiteLocale() call, so changing it takes effect without
// releasing the settings first.
TEST_F(RegionalSettingsTest, TheSettingNamesAnotherLocale) {
  qputenv("ZENTIO_LOCALE", "en_US");
  EXPECT_EQ(suiteLocale().language(), QLocale::English);
  applyRegionalSettings();
  EXPECT_EQ(util::formatSettings().thousandSeparator, QLatin1Char(','));
  EXPECT_EQ(util::formatSettings().shortDateFormat, QStringLiteral("mm/dd/yyyy"));
  // No language has this code. QLocale alone would turn it into the C locale; the suite falls back
  // to Colombian Spanish instead.
  qputenv("ZENTIO_LOCALE", "xx");
  EXPECT_EQ(suiteLocale(), QLocale(QLocale::Spanish, QLocale::Colombia));
}

}  // namespace
}  // namespace zentio::ui
