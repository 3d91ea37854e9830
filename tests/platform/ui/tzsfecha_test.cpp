// The date button and its calendar dialog, driven through the scripted dialogs service: where the calendar
// opens, what a cancel leaves, the blank short date format, and when a bound field takes the chosen date.

#include "ui/controls/tzsfecha.h"
#include "db/client_dataset.h"
#include "db/data_source.h"
#include "ui/controls/tzentiodate.h"
#include "ui/services/scripted_dialogs.h"
#include "util/delphi_format.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace zentio::ui {
namespace {

using db::DataSetState;
using db::FieldType;
using db::Variant;

// Runs the date button and its calendar without a user. A test first queues an answer with pick()
// or cancel(), then presses the button or calls GetDate(), and the queued function works on the
// open dialog: it notes the starting date in opened_ and clicks a dialog button. The result comes
// back as text in the short date format, or as "Unknown" after a cancel. The answer has to be
// queued before the press, because the press does not return until the dialog is done.
const QDate kChosen(2024, 3, 15);

// Format settings and the starting text are shared by the whole process, so this fixture sets them
// before each test and puts the format settings back afterwards.
class DatePickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before the changes below, or TearDown would restore the test's own values.
    saved_ = util::formatSettings();
    util::formatSettings().shortDateFormat = QStringLiteral("dd/mm/yyyy");
    util::formatSettings().dateSeparator = QLatin1Char('/');
    // The starting text is static and would otherwise carry over from the test before.
    TZentioDate::setStartText(QString());
  }
  void TearDown() override { util::formatSettings() = saved_; }

  // The user picks `date` and presses "&Aceptar"; the date the calendar opened on is kept in opened_.
  void pick(QDate date) {
    // The date is captured by value because the function runs after pick() has returned, when a
    // reference to the parameter would dangle.
    dialogs_->answerModal([this, date](QDialog& dialog) {
      auto* calendar = dialog.findChild<QCalendarWidget*>(QStringLiteral("MonthCalendar1"));
      ASSERT_NE(calendar, nullptr);
      // Read before setSelectedDate() overwrites the date the dialog opened on.
      opened_ = calendar->selectedDate();
      calendar->setSelectedDate(date);
      dialog.findChild<QPushButton*>(QStringLiteral("BtnAceptar"))->click();
    });
  }
  // The user closes the calendar with its "X".
  void cancel() {
    dialogs_->answerModal([this](QDialog& dialog) {
      opened_ = dialog.findChild<QCalendarWidget*>(QStringLiteral("MonthCalendar1"))->selectedDate();
      dialog.findChild<QPushButton*>(QStringLiteral("BtnCancelar"))->click();
    });
  }

  util::FormatSettings saved_;
  ScopedScriptedDialogs dialogs_;
  QDate opened_;
};

TEST_F(DatePickerTest, UnboundButtonWithoutDateOpensOnTodayAndKeepsTheChoice) {
  TZsFecha button;
  QString seenByOwner;
  button.OnClick = [&](TZsFecha& b) { seenByOwner = b.fecha(); };
  pick(kChosen);
  button.click();
  EXPECT_EQ(opened_, QDate::currentDate());
  EXPECT_EQ(button.fecha(), QStringLiteral("15/03/2024"));
  EXPECT_EQ(seenByOwner, QStringLiteral("15/03/2024")) << "the owner's handler runs after the date is kept";
  ASSERT_EQ(dialogs_->requests().size(), 1u);
  EXPECT_EQ(dialogs_->requests()[0].text, QStringLiteral("ZentioDate"));
  EXPECT_EQ(dialogs_->requests()[0].caption, QStringLiteral("Zentio Calendario"));
}

TEST_F(DatePickerTest, CancelGivesUnknownAndTheNextPressOpensOnTodayAgain) {
  TZsFecha button;
  // Read day first: 5 June 2021, not 6 May.
  button.setFecha(QStringLiteral("05/06/2021"));
  cancel();
  button.click();
  EXPECT_EQ(opened_, QDate(2021, 6, 5)) << "an unbound button starts from its last date";
  EXPECT_EQ(button.fecha(), QStringLiteral("Unknown"));
  // The cancel stored "Unknown" as the button's text, which is no date, so this second press falls
  // back to today.
  pick(kChosen);
  button.click();
  EXPECT_EQ(opened_, QDate::currentDate());
}

struct StartCase {
  const char* name;
  QString text;
  QDate opens;
};

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class StartTextTest : public DatePickerTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartTextTest, CalendarOpensOnTheStartingTextOrToday) {
  TZentioDate dialog;
  QString date = GetParam().text;
  pick(kChosen);
  // The same string carries the starting text in and the chosen date out.
  dialog.GetDate(date, 255);
  EXPECT_EQ(opened_, GetParam().opens);
  EXPECT_EQ(date, QStringLiteral("15/03/2024"));
  EXPECT_EQ(TZentioDate::startText(), GetParam().text) << "the starting text is kept for the module";
}

// The row names become part of the test names, so they must be unique and free of blanks and
// punctuation. "NoSuchDay" is well formed but February has no 31st, so it counts as no date.
INSTANTIATE_TEST_SUITE_P(Texts, StartTextTest,
                         ::testing::Values(StartCase{"Valid", QStringLiteral("28/02/2023"), QDate(2023, 2, 28)},
                                           StartCase{"NotADate", QStringLiteral("abc"), QDate::currentDate()},
                                           StartCase{"NoSuchDay", QStringLiteral("31/02/2023"), QDate::currentDate()},
                                           StartCase{"Empty", QString(), QDate::currentDate()},
                                           StartCase{"Unknown", QStringLiteral("Unknown"), QDate::currentDate()}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(DatePickerTest, GetDateAnswersUnknownOnCancelAndHonoursTheCapacity) {
  TZentioDate dialog;
  QString date = QStringLiteral("01/01/2020");
  cancel();
  dialog.GetDate(date, 255);
  EXPECT_EQ(date, QStringLiteral("Unknown"));
  pick(kChosen);
  // A capacity of 5 cuts "15/03/2024" down to "15/03".
  dialog.GetDate(date, 5);
  EXPECT_EQ(date, QStringLiteral("15/03"));
}

TEST_F(DatePickerTest, EnterOnTheCalendarAcceptsLikeTheButton) {
  TZentioDate dialog;
  QString date = QStringLiteral("10/10/2010");
  dialogs_->answerModal([](QDialog& d) {
    auto* view = d.findChild<QCalendarWidget*>(QStringLiteral("MonthCalendar1"))->findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    // The key goes to the table view inside the calendar, since that child handles the keyboard.
    // No new date is picked, so the starting date comes back unchanged.
    QTest::keyClick(view, Qt::Key_Return);
  });
  dialog.GetDate(date, 255);
  EXPECT_EQ(date, QStringLiteral("10/10/2010"));
}

TEST_F(DatePickerTest, BlankShortDateFormatBecomesDayMonthYearForTheWholeModule) {
  // Blanks alone count as no format. The dialog then rewrites the shared setting, which is why the
  // test reads formatSettings() again afterwards.
  util::formatSettings().shortDateFormat = QStringLiteral("   ");
  util::formatSettings().dateSeparator = QLatin1Char('-');
  TZsFecha button;
  pick(kChosen);
  button.click();
  EXPECT_EQ(util::formatSettings().shortDateFormat, QStringLiteral("dd/MM/yyyy"));
  EXPECT_EQ(opened_, QDate::currentDate());
  EXPECT_EQ(button.fecha(), QStringLiteral("15-03-2024")) << "the separator stays the installation's";
  // The slash in the format stands for the separator, and capital MM is still the month, so other
  // users of the setting get the same text as the button.
  EXPECT_EQ(util::formatDateTime(util::formatSettings().shortDateFormat, QDateTime(kChosen, {})),
            QStringLiteral("15-03-2024"));
}

TEST_F(DatePickerTest, CalendarWindowIsBorderlessAndRounded) {
  TZentioDate dialog;
  EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
  // The corner pixel lies outside the window mask while the centre lies inside, which is what
  // rounding the corners means here.
  EXPECT_FALSE(dialog.mask().contains(QPoint(0, 0)));
  EXPECT_TRUE(dialog.mask().contains(dialog.rect().center()));
  EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("BtnAceptar"))->isDefault());
}

// ---- bound to a field ----

struct BoundCase {
  const char* name;
  // State the dataset is brought to before the press; stateAfter is the one expected once the
  // dialog has closed.
  DataSetState state;
  bool autoEdit;
  bool accept;
  QString fieldAfter;
  DataSetState stateAfter;
};

class BoundTest : public DatePickerTest, public ::testing::WithParamInterface<BoundCase> {
 protected:
  void SetUp() override {
    // The base goes first, so the date format is fixed before any field text is made or read.
    DatePickerTest::SetUp();
    notes_.fieldDefs() = {{QStringLiteral("COD_NOTA"), FieldType::Integer},
                          {QStringLiteral("FEC_VENC"), FieldType::Date}};
    notes_.loadPacket({notes_.fieldDefs(), {{Variant(1), Variant(QDateTime(QDate(2020, 2, 1), {}))}}});
    source_.setDataSet(&notes_);
    button_.setDataSource(&source_);
    button_.setDatField(QStringLiteral("FEC_VENC"));
  }
  // Members are destroyed in reverse order: the button goes before the source, and the source
  // before the dataset it points to.
  db::ClientDataSet notes_{QStringLiteral("QryGnNotas")};
  db::DataSource source_;
  TZsFecha button_;
};

TEST_P(BoundTest, FieldTakesTheDateOnlyWhenTheSourceLetsIt) {
  const BoundCase& c = GetParam();
  source_.setAutoEdit(c.autoEdit);
  if (c.state == DataSetState::Edit) notes_.edit();
  if (c.state == DataSetState::Insert) {
    notes_.append();
    // An appended row starts out empty, so it gets the loaded row's date and the check on opened_
    // holds for every case.
    notes_.fieldByName(QStringLiteral("FEC_VENC")).setAsString(QStringLiteral("01/02/2020"));
  }
  // A decoy: opening on 7 July 2007 would show that the button ignored its field.
  button_.setFecha(QStringLiteral("07/07/2007"));
  c.accept ? pick(kChosen) : cancel();
  button_.click();
  EXPECT_EQ(opened_, QDate(2020, 2, 1)) << "a bound button starts from the field, not from Fecha";
  // The button keeps the answer even where the field refuses it.
  EXPECT_EQ(button_.fecha(), c.accept ? QStringLiteral("15/03/2024") : QStringLiteral("Unknown"));
  EXPECT_EQ(notes_.fieldByName(QStringLiteral("FEC_VENC")).displayText(), c.fieldAfter);
  EXPECT_EQ(notes_.state(), c.stateAfter);
}

// With auto edit on, accepting moves Browse to Edit and writes the field. With it off, a row in
// Edit keeps 01/02/2020 while a row in Insert takes the new date. A cancel leaves Browse as it
// was, so no edit is begun for nothing.
INSTANTIATE_TEST_SUITE_P(States, BoundTest,
                         ::testing::Values(BoundCase{"BrowseAutoEdit", DataSetState::Browse, true, true,
                                                     QStringLiteral("15/03/2024"), DataSetState::Edit},
                                           BoundCase{"BrowseNoAutoEdit", DataSetState::Browse, false, true,
                                                     QStringLiteral("01/02/2020"), DataSetState::Browse},
                                           BoundCase{"EditNoAutoEdit", DataSetState::Edit, false, true,
                                                     QStringLiteral("01/02/2020"), DataSetState::Edit},
                                           BoundCase{"InsertNoAutoEdit", DataSetState::Insert, false, true,
                                                     QStringLiteral("15/03/2024"), DataSetState::Insert},
                                           BoundCase{"CancelAutoEdit", DataSetState::Browse, true, false,
                                                     QStringLiteral("01/02/2020"), DataSetState::Browse}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(DatePickerTest, BoundButtonOnAnEmptyFieldOpensOnToday) {
  db::ClientDataSet notes(QStringLiteral("QryGnNotas"));
  notes.fieldDefs() = {{QStringLiteral("FEC_VENC"), FieldType::Date}};
  notes.loadPacket({notes.fieldDefs(), {{Variant::null()}}});
  db::DataSource source(&notes);
  TZsFecha button;
  button.setDataSource(&source);
  button.setDatField(QStringLiteral("FEC_VENC"));
  // A null field does not make a bound button fall back on this text; it opens on today.
  button.setFecha(QStringLiteral("07/07/2007"));
  pick(kChosen);
  button.click();
  EXPECT_EQ(opened_, QDate::currentDate());
}

TEST_F(DatePickerTest, FreedDataSourceLeavesTheButtonUnbound) {
  TZsFecha button;
  {
    // The inner scope destroys the source while the button lives on. The button must drop its
    // pointer then, and afterwards it starts from its own text like one that was never bound.
    db::DataSource source;
    button.setDataSource(&source);
    EXPECT_EQ(button.dataSource(), &source);
  }
  EXPECT_EQ(button.dataSource(), nullptr);
  button.setFecha(QStringLiteral("07/07/2007"));
  pick(kChosen);
  button.click();
  EXPECT_EQ(opened_, QDate(2007, 7, 7));
}

}  // namespace
}  // namespace zentio::ui
