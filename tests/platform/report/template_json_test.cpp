/*
 * Checks that a report survives being saved as JSON and loaded again, and that text which is no
 * valid template ends in a ReportError. The round trip is judged in three ways: by saving the
 * loaded report a second time, by comparing single fields, and by printing both reports and
 * comparing the pages through describe(). The first two tests use the ExampleCard report and its
 * people; the others work on literal JSON or a one-memo report and need no data.
 */
#include "report_fixture.h"

#include "report/expression.h"
#include "report/report_error.h"
#include "report/template_json.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace report_test;

namespace {

// What a page shows, as text: every box's kind, object, geometry and content.
QStringList describe(const Document& document) {
  // Turns a document into lines that a failed comparison can print. Text and image boxes list
  // their left and top, shapes their fill colour, and whatever remains only its name.
  QStringList out;
  for (const PageModel& page : document.pages) {
    out << QStringLiteral("page %1x%2").arg(page.widthMm).arg(page.heightMm);
    for (const Box& box : page.boxes) {
      std::visit(
          [&](const auto& b) {
            using T = std::decay_t<decltype(b)>;
            // The printed text is filled in last, because a later arg() call would replace a place
            // marker such as %1 occurring inside it.
            if constexpr (std::is_same_v<T, TextBox>)
              out << QStringLiteral("text %1 %2,%3 %4")
                         .arg(b.objectName)
                         .arg(b.rect.x())
                         .arg(b.rect.y())
                         .arg(b.plainText());
            else if constexpr (std::is_same_v<T, ImageBox>)
              out << QStringLiteral("image %1 %2,%3 %4")
                         .arg(b.objectName)
                         .arg(b.target.x())
                         .arg(b.target.y())
                         .arg(b.image ? b.image->width() : 0);
            else if constexpr (std::is_same_v<T, ShapeBox>)
              out << QStringLiteral("shape %1 %2").arg(b.objectName, b.style.fill.name());
            else
              out << QStringLiteral("line %1").arg(b.objectName);
          },
          box);
    }
  }
  return out;
}

// Values equal to their default are left out of the JSON, so a field left at its default would not
// show whether it is written and read. That is why so many settings are changed before saving.
TEST_F(ExampleCard, TemplateRoundTripsExactly) {
  Band& page = report.pages[0].bands[0];
  auto& stored = page.add<PictureObject>(QStringLiteral("Banner"), 0, 0, 56, 13);
  // This picture is kept in the object itself, unlike the shared logo, and in BMP: the comparison
  // below expects the very same bytes back, not a picture encoded anew.
  stored.data = pictureBytes(Qt::darkRed, 182, 42, "BMP");
  stored.keepAspect = false;
  auto& memo = *report.find<MemoObject>(QStringLiteral("Name"));
  memo.vAlign = VAlign::Center;
  memo.stretch = StretchMode::MaxHeight;
  memo.shift = ShiftMode::WhenOverlapped;
  memo.wordWrap = false;
  memo.frame.width = 0.5;
  memo.font.italic = true;
  memo.fill = QColor(192, 192, 192);
  report.unit = Unit::ReportPixel;
  report.pages[0].orientation = Orientation::Landscape;
  // The references stored and memo are used again further down, so adding a band must not move the
  // objects of the existing ones.
  report.pages[0].addBand(BandKind::Summary, QStringLiteral("Summary1"), 6).spaceBefore = 1.25;

  const QByteArray saved = saveReport(report);
  const Report loaded = loadReport(saved);
  // A second save shows anything that was written but lost on loading. A field that is never
  // written would pass this comparison, so single fields are checked as well.
  EXPECT_EQ(saveReport(loaded), saved);

  EXPECT_EQ(loaded.unit, Unit::ReportPixel);
  EXPECT_EQ(loaded.sharedPictures.at(QStringLiteral("Logo")), report.sharedPictures.at(QStringLiteral("Logo")));
  // The lookups run on a copy, so the checks below also show that copying a report takes its
  // objects along.
  Report copy = loaded;
  const auto* banner = copy.find<PictureObject>(QStringLiteral("Banner"));
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->data, stored.data);
  EXPECT_FALSE(banner->keepAspect);
  const auto* name = copy.find<MemoObject>(QStringLiteral("Name"));
  EXPECT_EQ(name->text, memo.text);
  EXPECT_EQ(name->font, memo.font);
  EXPECT_EQ(name->frame, memo.frame);
  EXPECT_EQ(name->fill, memo.fill);
  EXPECT_EQ(name->vAlign, VAlign::Center);
  EXPECT_EQ(name->stretch, StretchMode::MaxHeight);
  EXPECT_EQ(name->shift, ShiftMode::WhenOverlapped);
  EXPECT_FALSE(name->wordWrap);
  EXPECT_EQ(copy.variables, report.variables);
  EXPECT_DOUBLE_EQ(copy.findBand(QStringLiteral("Summary1"))->spaceBefore, 1.25);
}

TEST_F(ExampleCard, ALoadedTemplatePrintsLikeTheOriginal) {
  Report loaded = loadReport(saveReport(report));
  ReportEngine engine(loaded);
  engine.addDataSet(QStringLiteral("QryPeople"), people);
  // The handler is copied out of a temporary engine. It captures the fixture and not that engine,
  // so it stays usable afterwards.
  engine.OnGetValue = makeEngine()->OnGetValue;
  // Hooks are code: the loaded template has none, so compare without them.
  report.findBand(QStringLiteral("MasterData1"))->BeforePrint = nullptr;
  report.find<MemoObject>(QStringLiteral("Blood"))->BeforePrint = nullptr;
  EXPECT_EQ(describe(engine.prepare()), describe(makeEngine()->prepare()));
}

TEST(TemplateJson, DocumentsThatAreNoTemplateAreRefused) {
  // In order: text that is not JSON, a root that is no object, a foreign format name, an unknown
  // unit, a band without a kind, and a colour that cannot be read.
  for (const char* text :
       {"not json", "[]", "{\"format\":\"other\"}", "{\"format\":\"zentio-report/1\",\"unit\":\"inch\"}",
        "{\"format\":\"zentio-report/1\",\"pages\":[{\"bands\":[{\"height\":5}]}]}",
        // One document, written over two lines.
        "{\"format\":\"zentio-report/1\",\"pages\":[{\"bands\":[{\"kind\":\"masterData\","  // NOLINT
        "\"objects\":[{\"type\":\"memo\",\"fill\":\"#zz\"}]}]}]}"}) {
    EXPECT_THROW(loadReport(QByteArray(text)), ReportError) << text;
  }
}

// The JSON reader refuses deep nesting itself (past 1024 levels), so a hostile template file is an error, not a
// stack overflow; nor does a deeply nested memo expression overflow the stack when the template is printed.
TEST(TemplateJson, DeepNestingIsRefused) {
  const QByteArray deep = QByteArray(
                              "{\"format\":\"zentio-report/1\",\"pages\":[{\"bands\":[{\"kind\":\"masterData\","
                              "\"objects\":") +
                          QByteArray(100000, '[') + QByteArray(100000, ']') + "}]}]}";
  EXPECT_THROW(loadReport(deep), ReportError);
  // The parentheses stand inside a JSON string, so they are no nesting to the JSON reader and the
  // template loads. The refusal comes only when the memo's expression is parsed.
  const QByteArray deepMemo = QByteArray(
                                  "{\"format\":\"zentio-report/1\",\"pages\":[{\"bands\":[{\"kind\":\"masterData\","
                                  "\"objects\":[{\"type\":\"memo\",\"text\":\"[") +
                              QByteArray(30000, '(') + '1' + QByteArray(30000, ')') + "]\"}]}]}]}";
  const Report report = loadReport(deepMemo);
  // The cast to a reference throws if the object is not a memo, so a wrongly loaded type fails the
  // test here.
  const auto& memo = dynamic_cast<const MemoObject&>(*report.pages.at(0).bands.at(0).objects.at(0));
  EXPECT_THROW(MemoText::parse(memo.text), ReportError);
}

TEST(TemplateJson, DefaultValuesAreLeftOut) {
  Report report;
  ReportPage& page = report.addPage();
  page.addBand(BandKind::MasterData, QStringLiteral("MasterData1"), 15.11812)
      .add<MemoObject>(QStringLiteral("Memo1"), 0, 0, 10, 5);
  // A missing step on this path gives an undefined value and in the end an empty object, so a
  // changed structure fails the comparison instead of crashing.
  const QJsonObject memo =
      QJsonDocument::fromJson(saveReport(report))
          .object()[QStringLiteral("pages")][0][QStringLiteral("bands")][0][QStringLiteral("objects")][0]
          .toObject();
  // QJsonObject returns its keys in alphabetical order, whatever the order of writing. The empty
  // text is still saved, along with name, type and geometry.
  EXPECT_EQ(memo.keys(), (QStringList{QStringLiteral("height"), QStringLiteral("left"), QStringLiteral("name"),
                                      QStringLiteral("text"), QStringLiteral("top"), QStringLiteral("type"),
                                      QStringLiteral("width")}));
}

}  // namespace
