/*
 * Prepares a three-record card report and compares the resulting pages with the expected geometry,
 * texts, colours and pictures. The fixture supplies the template, report, and the data set,
 * people; the tests adjust these or the engine, then call prepare, which yields a Document with
 * one page per record. Hooks write to the template's own objects while a run is under way, so the
 * engine has to put back both the template and the data set's position afterwards, even when the
 * run fails. Picture and text caches belong to the engine and are checked through their counters.
 */
#include "report_fixture.h"

#include "support/error_message.h"

#include "db/data_source.h"
#include "platform/util/qt_print.h"
#include "report/report_error.h"
#include "util/delphi_format.h"

#include <gtest/gtest.h>

using namespace report_test;

namespace {

// Compares in millimetres with a small tolerance, as scaled positions are doubles and need not be
// exact. The four checks are separate and do not stop the test, so a failure shows which sides are
// off.
void expectRect(const QRectF& actual, double l, double t, double w, double h) {
  EXPECT_NEAR(actual.left(), l, 1e-6);
  EXPECT_NEAR(actual.top(), t, 1e-6);
  EXPECT_NEAR(actual.width(), w, 1e-6);
  EXPECT_NEAR(actual.height(), h, 1e-6);
}

TEST_F(ExampleCard, OneCardPerRecordWithEveryElementAtItsPlace) {
  const Document document = makeEngine()->prepare();
  // Stops the test here on a wrong count, because the pages are indexed directly below.
  ASSERT_EQ(document.pageCount(), 3);
  const PageModel& page = document.pages[0];
  EXPECT_DOUBLE_EQ(page.widthMm, 55);
  EXPECT_DOUBLE_EQ(page.heightMm, 85);

  ASSERT_NE(page.text(QStringLiteral("Name")), nullptr);
  expectRect(page.text(QStringLiteral("Name"))->rect, 2, 67, 51, 4);
  EXPECT_EQ(page.text(QStringLiteral("Name"))->plainText(), QStringLiteral("ANA PEREZ"));
  EXPECT_EQ(page.text(QStringLiteral("Name"))->color, QColor(Qt::white));
  EXPECT_TRUE(page.text(QStringLiteral("Name"))->style.frameBottom);
  EXPECT_EQ(page.text(QStringLiteral("Ident"))->plainText(), QStringLiteral("C.C. ANA"));
  EXPECT_EQ(page.text(QStringLiteral("Blood"))->plainText(), QStringLiteral("RH: A -"));
  EXPECT_EQ(document.pages[1].text(QStringLiteral("Blood"))->plainText(), QStringLiteral("RH: O +"));
  // The third card has a blood group but no sign, and its line must end at the group without a
  // trailing blank.
  EXPECT_EQ(document.pages[2].text(QStringLiteral("Blood"))->plainText(), QStringLiteral("RH: B"));
  EXPECT_EQ(document.pages[2].text(QStringLiteral("Name"))->plainText(), QStringLiteral("CARLA RUIZ"));

  // Bottom-aligned in an 85 mm band: the block's design top already is 85 - 19.
  expectRect(page.shape(QStringLiteral("Block"))->rect, 0, 66, 55, 19);
  EXPECT_EQ(page.shape(QStringLiteral("Block"))->style.fill, QColor(0, 70, 140));

  // The 60 x 80 photo keeps its proportions inside 30 x 40 mm: it fills the box exactly.
  const ImageBox* photo = page.image(QStringLiteral("Photo"));
  ASSERT_NE(photo, nullptr);
  ASSERT_NE(photo->image, nullptr);
  expectRect(photo->target, 12.5, 19, 30, 40);
  // The pixel at 50, 70 exists only while the picture keeps its own 60 x 80 pixels; the fitting
  // changes the target rectangle, not the image.
  EXPECT_EQ(photo->image->pixelColor(50, 70), QColor(Qt::red));
  EXPECT_EQ(document.pages[1].image(QStringLiteral("Photo"))->image->pixelColor(50, 70), QColor(Qt::green));

  // The 120 x 24 logo (5:1) is fitted into 32.7 x 6.5 mm by its height, at the box's left.
  const ImageBox* logo = page.image(QStringLiteral("Logo"));
  // The fitted width is 6.5 * 5 = 32.5 mm, 0.2 mm less than the box. Centring would move the left
  // edge to 11.3, so 11.2 proves the left alignment.
  expectRect(logo->target, 11.2, 5, 6.5 * 5, 6.5);

  // The rule is looked up as the last box of the page, so this depends on drawing order: an
  // element placed after it in the template would make get_if return null.
  const auto* rule = std::get_if<LineBox>(&page.boxes.back());
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->line, QLineF(2, 62, 53, 62));
  EXPECT_NEAR(rule->widthMm, 2 / kReportPixelsPerMm, 1e-9);
}

TEST_F(ExampleCard, SharedAndRepeatedPicturesAreDecodedOnceAndShared) {
  auto engine = makeEngine();
  const Document document = engine->prepare();
  // Compares the image pointers, not the pixels: pages must share one decoded picture.
  EXPECT_EQ(document.pages[0].image(QStringLiteral("Logo"))->image,
            document.pages[2].image(QStringLiteral("Logo"))->image);
  EXPECT_NE(document.pages[0].image(QStringLiteral("Photo"))->image,
            document.pages[1].image(QStringLiteral("Photo"))->image);
  // Three photos; the shared logo does not pass through the per-record cache at all.
  EXPECT_EQ(engine->pictureCache().decodes(), 3);
  // A second run on the same engine decodes nothing new, so the cache has to outlive a single
  // prepare.
  engine->prepare();
  EXPECT_EQ(engine->pictureCache().decodes(), 3);
}

TEST_F(ExampleCard, HookChangesCarryOverWithinARunAndAreUndoneAfterIt) {
  people.fieldDefs();
  const Document first = makeEngine()->prepare();
  // C: orange; X sets nothing and keeps orange; F: teal.
  EXPECT_EQ(first.pages[0].shape(QStringLiteral("Strip"))->style.fill, QColor(255, 102, 0));
  // A fill set by a hook stays on the template object until a hook sets another, which is how the
  // second card comes to show the first card's orange.
  EXPECT_EQ(first.pages[1].shape(QStringLiteral("Strip"))->style.fill, QColor(255, 102, 0));
  EXPECT_EQ(first.pages[2].shape(QStringLiteral("Strip"))->style.fill, QColor(102, 204, 204));
  EXPECT_EQ(report.findObject(QStringLiteral("Strip"))->fill, QColor(Qt::black));
  EXPECT_TRUE(report.find<MemoObject>(QStringLiteral("Blood"))->text.isEmpty());

  // A run that starts on the X card shows the design colour: nothing carried over from the earlier run.
  people.first();
  // Removing the first record puts the X card on page 0, with no earlier card in the run to
  // inherit a colour from.
  people.deleteRecord();
  const Document second = makeEngine()->prepare();
  EXPECT_EQ(second.pages[0].shape(QStringLiteral("Strip"))->style.fill, QColor(Qt::black));
}

TEST_F(ExampleCard, LeavesTheDataSetOnItsRecordWithScreenUpdatesSuspendedMeanwhile) {
  // Starts on the middle record, so that a run which merely left the data set on its first or last
  // record would be noticed.
  people.setRecNo(2);
  auto engine = makeEngine();
  ReportDataSet& rds = *engine->findDataSet(QStringLiteral("QryPeople"));
  std::vector<QString> positioned;
  // Combined with && in both handlers, so a single call made with screen updates enabled leaves it
  // false for good.
  bool quietAlways = true;
  rds.OnFirst = [&](zentio::db::DataSet& ds) {
    positioned.push_back(QStringLiteral("first ") + ds.fieldByName(QStringLiteral("NOM_EMPL")).asString().trimmed());
    quietAlways = quietAlways && ds.controlsDisabled();
  };
  rds.OnNext = [&](zentio::db::DataSet& ds) {
    positioned.push_back(QStringLiteral("next ") + ds.fieldByName(QStringLiteral("NOM_EMPL")).asString().trimmed());
    quietAlways = quietAlways && ds.controlsDisabled();
  };
  engine->prepare();
  // Three records give exactly three calls: OnFirst once, then OnNext for the second and third.
  // The handlers run with the data set already on the new record, and the step past the end calls
  // nothing.
  EXPECT_EQ(positioned, (std::vector<QString>{QStringLiteral("first ANA"), QStringLiteral("next BRUNO"),
                                              QStringLiteral("next CARLA")}));
  EXPECT_TRUE(quietAlways);
  EXPECT_FALSE(people.controlsDisabled());
  EXPECT_EQ(people.recNo(), 2);
}

TEST_F(ExampleCard, AFailingRunStillRestoresTheDataSetAndTheTemplate) {
  people.setRecNo(3);
  auto engine = makeEngine();
  // The text is changed before the throw, so the run fails on the second record with the template
  // altered and the data set away from record 3; both have to be restored on the error path.
  report.find<MemoObject>(QStringLiteral("Ident"))->BeforePrint = [this](ReportObject& object) {
    static_cast<MemoObject&>(object).text = QStringLiteral("changed");
    if (people.recNo() == 2) throw ReportError(QStringLiteral("stop"));
  };
  EXPECT_THROW(engine->prepare(), ReportError);
  EXPECT_EQ(people.recNo(), 3);
  EXPECT_FALSE(people.controlsDisabled());
  EXPECT_EQ(report.find<MemoObject>(QStringLiteral("Ident"))->text, QStringLiteral("[gStCodEmpl]"));
}

TEST_F(ExampleCard, VariablesComeFromScriptStateThenTheHandlerThenTheDeclaration) {
  auto engine = makeEngine();
  auto& ident = *report.find<MemoObject>(QStringLiteral("Ident"));
  ident.text = QStringLiteral("[gStCodEmpl]|[gStDeclared]|[gStSet]");
  // The declared value is itself an expression, evaluated to "design value" and not printed as
  // written.
  report.variables.push_back({QStringLiteral("gStDeclared"), {}, QStringLiteral("'design ' + 'value'")});
  // This declaration must lose to the value given through setVariable below; "never" on the page
  // would mean the order of lookup had been reversed.
  report.variables.push_back({QStringLiteral("gStSet"), {}, QStringLiteral("'never'")});
  engine->setVariable(QStringLiteral("gStSet"), Variant("script"));
  const Document document = engine->prepare();
  EXPECT_EQ(document.pages[1].text(QStringLiteral("Ident"))->plainText(),
            QStringLiteral("C.C. BRUNO|design value|script"));

  // The same engine picks up the new text, so memo texts are read on each prepare. A name that no
  // source knows ends the run with an error and does not print as blank.
  ident.text = QStringLiteral("[gStUndeclared]");
  EXPECT_EQ(zentio::support::errorMessage<ReportError>([&] { engine->prepare(); }),
            QStringLiteral("Undeclared identifier: 'gStUndeclared'"));
}

TEST_F(ExampleCard, RegisteredFunctionsAreCalledWithTheirArguments) {
  auto engine = makeEngine();
  engine->registerFunction(QStringLiteral("ValorEscrito"), [](const std::vector<Variant>& args) {
    return Variant(QStringLiteral("WORDS(%1)").arg(args.at(0).toDouble()));
  });
  // Called in lower case though registered in mixed case: function names are matched without
  // regard to case.
  report.find<MemoObject>(QStringLiteral("Ident"))->text = QStringLiteral("[valorescrito(1234.5)]");
  EXPECT_EQ(engine->prepare().pages[0].text(QStringLiteral("Ident"))->plainText(), QStringLiteral("WORDS(1234.5)"));
}

TEST_F(ExampleCard, EqualTextsInEqualBoxesAreMeasuredOnce) {
  auto engine = makeEngine();
  report.find<MemoObject>(QStringLiteral("Ident"))->text = QStringLiteral("SAME ON EVERY CARD");
  const Document document = engine->prepare();
  // Three cards with three texts each make nine layouts, but the shared line is measured once and
  // reused twice, which leaves seven misses.
  EXPECT_EQ(document.pages[0].text(QStringLiteral("Ident"))->text,
            document.pages[2].text(QStringLiteral("Ident"))->text);
  // Three names, three blood lines, one shared identification line.
  EXPECT_EQ(engine->textCache().misses(), 7);
}

TEST_F(ExampleCard, DateAndTimeShowTheRunsMoment) {
  auto engine = makeEngine();
  // Fixes the run's clock, so the expected text does not depend on when the test runs.
  engine->setNow(QDateTime(QDate(2024, 3, 9), QTime(14, 5, 7)));
  report.find<MemoObject>(QStringLiteral("Ident"))->text = QStringLiteral("Expedido: [Date] [TIME]");
  const QString text = engine->prepare().pages[0].text(QStringLiteral("Ident"))->plainText();
  // The expected parts come from dateToStr and timeToStr, so the check holds whatever format those
  // two produce.
  EXPECT_TRUE(text.startsWith(QStringLiteral("Expedido: ") + zentio::util::dateToStr(QDate(2024, 3, 9))))
      << text.toStdString();
  EXPECT_TRUE(text.endsWith(zentio::util::timeToStr(QTime(14, 5, 7)))) << text.toStdString();
}

}  // namespace
