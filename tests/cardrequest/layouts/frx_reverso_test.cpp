// The back of the landscape card: template colours and their carry-over, the three kinds of message.

#include "card_layout_fixture.h"

#include "cardrequest/layouts/frx_reverso.h"
#include "util/delphi_format.h"

using namespace card_layout_test;
using zentio::cardrequest::FrxReverso;
using zentio::cardrequest::SecurityPhone;

namespace {

const QColor kBlack(0, 0, 0);
const QColor kOrange(255, 102, 0);
const QColor kGreen(153, 204, 102);
const QColor kTeal(102, 204, 204);

// Number and extension are also written out inside kVisitorText, so a change here needs the same
// change there or the message tests fail.
const SecurityPhone kPhone{QStringLiteral("601 555 0100"), QStringLiteral("2107")};

// The system's texts, written out here as the card must show them.
const QString kVisitorText = QStringLiteral(
    "Este carné es personal e intransferible. NO puede ser utilizado como documento de identificación frente a "
    "otras autoridades. Este documento NO exceptúa a su portador de cumplir con las normas de seguridad en las "
    "instalaciones de la Quelmara.\r\r"
    "Esta tarjeta es propiedad de la QUELMARA, por lo cual es OBLIGACIÓN DEL USUARIO devolverla en caso que lo "
    "requiera la institución y/o por término de prestación de servicio en la Entidad.\r\r"
    "NO ampara el porte de armas dentro y/o fuera de la Institución. En caso de pérdida favor informar al tel. "
    "601 555 0100 Ext. 2107, Sección de Seguridad, adjuntando denuncia y recibo de consignación para solicitar "
    "duplicado. (Res. 0786 marzo/07)");
// The first pair of carriage returns falls in the middle of a sentence, after "durante ". It is
// part of the expected text and gives the staff message its third blank line.
const QString kStaffText = QStringLiteral(
    "Este carné es personal e intransferible y debe portarse en un lugar visible durante \r\r"
    "su permanencia dentro de las instalaciones de la institución.\r\r"
    "Su uso indebido acarreará severas sanciones disciplinarias.\r\r"
    "La Quelmara agradece a las Autoridades prestar la colaboración necesaria al portador del presente "
    "documento, en funciones propias de su cargo.");

// The message as laid out: carriage returns become line separators.
QString laidOut(QString text) {
  // The text is taken by value, so the caller's string keeps its carriage returns. A pair of them
  // becomes two separators, which is one empty line on the card.
  return text.replace(u'\r', QChar::LineSeparator);
}

class CardBack : public CardLayoutFixture {
 protected:
  // Builds one request per template letter, in the given order, which the tests of the
  // carried-over colour depend on.
  std::vector<Request> requestsOf(const std::vector<const char*>& templates) {
    std::vector<Request> rows;
    for (const char* t : templates) {
      Request request;
      request.tipCarn = QString::fromLatin1(t);
      // The "X" template comes with an external person; the other letters leave tipRegi at its
      // default.
      if (request.tipCarn == QLatin1String("X")) request.tipRegi = QStringLiteral("X");
      request.codEmpl = 500 + static_cast<double>(rows.size());
      request.revErso = QStringLiteral("Reverso propio");
      rows.push_back(request);
    }
    return rows;
  }

  // A missing strip gives an invalid colour. That is not equal to black, so it can't be mistaken
  // for the strip's starting colour.
  static QColor stripOf(const report::PageModel& page) {
    const report::ShapeBox* strip = page.shape(FrxReverso::kTemplateStrip);
    return strip ? strip->style.fill : QColor();
  }
};

// templates and colours run in parallel: the colour at an index is the one expected on that card.
struct StripCase {
  const char* name;
  std::vector<const char*> templates;
  std::vector<QColor> colours;
};

// "C" sets orange, "S", "A" and "E" set green and "F" sets teal. "X" and the unknown "Z" set
// nothing, so the strip keeps the colour of the card before, or black on the first card. The last
// case shows it: F teal, X and Z still teal, S green, X still green.
TEST_F(CardBack, StripColourByTemplateCarriesOverWhenUnset) {
  const StripCase cases[] = {
      {"UvkWithFunctionsOrange", {"C"}, {kOrange}},
      {"UvkWithoutFunctionsGreen", {"S"}, {kGreen}},
      {"AdministrationGreen", {"A"}, {kGreen}},
      {"StandardGreen", {"E"}, {kGreen}},
      {"QuelmarasTeal", {"F"}, {kTeal}},
      {"ExternalFirstIsBlack", {"X"}, {kBlack}},
      {"ExternalAfterFunctionsKeepsOrange", {"C", "X"}, {kOrange, kOrange}},
      {"ExternalBeforeFunctionsIsBlack", {"X", "C"}, {kBlack, kOrange}},
      {"UnknownTemplateKeepsToo", {"F", "X", "Z", "S", "X"}, {kTeal, kTeal, kTeal, kGreen, kGreen}},
  };
  for (const StripCase& c : cases) {
    SCOPED_TRACE(c.name);
    load(requestsOf(c.templates));
    // A new layout for each case, so the colour a case ends with can't reach the next one.
    FrxReverso layout(data(), kPhone);
    const report::Document document = layout.prepare();
    // Stops the case when a page is missing, because the loop below indexes the pages by card.
    ASSERT_EQ(document.pageCount(), static_cast<int>(c.colours.size()));
    for (std::size_t i = 0; i < c.colours.size(); ++i)
      EXPECT_EQ(stripOf(document.pages[i]), c.colours[i]) << "card " << i;
  }
}

// A new print run starts from black again, even with the layout the last run used.
TEST_F(CardBack, EveryRunStartsBlack) {
  // The first run ends on an orange "X" card, so the layout holds a colour other than black when
  // the second run begins.
  load(requestsOf({"C", "X"}));
  FrxReverso layout(data(), kPhone);
  EXPECT_EQ(stripOf(layout.prepare().pages.at(1)), kOrange);
  // The requests are replaced under the same layout, which reads them again at the next prepare.
  load(requestsOf({"X"}));
  EXPECT_EQ(stripOf(layout.prepare().pages.at(0)), kBlack);
}

struct MessageCase {
  const char* name;
  const char* tipCarn;
  const char* tipRegi;
  QString message;
};

// The template is decided first: "E" prints the request's revErso even for an external person. For
// the other templates tipRegi "X" selects the visitor text and "E" the staff text.
TEST_F(CardBack, MessageByTemplateAndPerson) {
  const QString own = QStringLiteral("Válido únicamente para la sede principal.\r\rPortar en lugar visible.");
  const MessageCase cases[] = {
      {"StandardPrintsItsOwnText", "E", "E", own},
      {"StandardExternalStillItsOwnText", "E", "X", own},
      {"ExternalPersonGetsVisitorText", "S", "X", kVisitorText},
      {"ExternalTemplateGetsVisitorText", "X", "X", kVisitorText},
      {"EmployeeGetsStaffText", "S", "E", kStaffText},
      {"EmployeeWithFunctionsGetsStaffText", "C", "E", kStaffText},
      {"QuelmarasGetsStaffText", "F", "E", kStaffText},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.name);
    Request request;
    request.tipCarn = QString::fromLatin1(c.tipCarn);
    request.tipRegi = QString::fromLatin1(c.tipRegi);
    // Set in every case, so a card that wrongly falls back to the request's own text is noticed.
    request.revErso = own;
    load({request});
    FrxReverso layout(data(), kPhone);
    const report::Document document = layout.prepare();
    const report::TextBox* message = document.pages.at(0).text(FrxReverso::kMessage);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->plainText(), laidOut(c.message));
  }
}

// Paragraphs are separated by a blank line; the staff text's first sentence runs on after one.
TEST_F(CardBack, ParagraphsAreSeparatedByABlankLine) {
  // The template stays at its default, so tipRegi alone decides between the two messages on these
  // pages.
  Request visitor;
  visitor.tipRegi = QStringLiteral("X");
  Request employee;
  employee.codEmpl = 9;
  load({visitor, employee});
  FrxReverso layout(data(), kPhone);
  const report::Document document = layout.prepare();
  ASSERT_EQ(document.pageCount(), 2);
  const QStringList visitorLines = document.pages[0].text(FrxReverso::kMessage)->lines();
  const QStringList staffLines = document.pages[1].text(FrxReverso::kMessage)->lines();
  // Counts the empty lines: two pairs of carriage returns in the visitor text give two, and three
  // pairs in the staff text give three.
  EXPECT_EQ(visitorLines.count(QString()), 2) << visitorLines.join(u'|').toStdString();
  EXPECT_EQ(staffLines.count(QString()), 3) << staffLines.join(u'|').toStdString();
  // Guards the three indexed lines that follow.
  ASSERT_GE(staffLines.size(), 3);
  // The text has a blank after "durante", but the laid-out line ends with the word.
  EXPECT_TRUE(staffLines[0].endsWith(QStringLiteral("durante"))) << staffLines[0].toStdString();
  EXPECT_EQ(staffLines[1], QString());
  EXPECT_TRUE(staffLines[2].startsWith(QStringLiteral("su permanencia")));
  // Justified at 7 pt; the visitor text fills several lines of its 95 mm box, all inside it.
  const report::TextBox* box = document.pages[0].text(FrxReverso::kMessage);
  EXPECT_TRUE(box->text->layout().textOption().alignment() & Qt::AlignJustify);
  EXPECT_DOUBLE_EQ(box->text->layout().font().pointSizeF(), 7);
  // Three paragraphs and two blank lines make five lines without wrapping, so more than six proves
  // that the text was broken to the width of the box.
  EXPECT_GT(visitorLines.size(), 6);
  // The layout measures in pixels and the box in millimetres; the division brings the height to
  // millimetres before it is compared with the box.
  EXPECT_LE(box->text->heightPx() / zentio::report::kLayoutPixelsPerMm, box->rect.height());
}

TEST_F(CardBack, VisitorTextNamesTheInstallationsTelephone) {
  Request visitor;
  visitor.tipRegi = QStringLiteral("X");
  load({visitor});
  // With an empty extension the "Ext." part is left out as well, so the comma follows the number
  // directly.
  FrxReverso layout(data(), SecurityPhone{QStringLiteral("(604) 444 1234"), QString()});
  const QString message = layout.prepare().pages.at(0).text(FrxReverso::kMessage)->plainText();
  EXPECT_TRUE(message.contains(QStringLiteral("informar al tel. (604) 444 1234, Sección de Seguridad")))
      << message.toStdString();
}

TEST_F(CardBack, PlacesAndIssueDate) {
  load(requestsOf({"S", "E", "X"}));
  FrxReverso layout(data(), kPhone);
  // Set before prepare, which writes the issue date into the cards; with a fixed clock the result
  // doesn't depend on the day the test runs.
  layout.engine().setNow(QDateTime(QDate(2026, 3, 5), QTime(9, 30)));
  const report::Document document = layout.prepare();
  // The band is taller than the printable area: one card per page, none lost.
  ASSERT_EQ(document.pageCount(), 3);
  for (const report::PageModel& page : document.pages) {
    EXPECT_DOUBLE_EQ(page.widthMm, 120);
    EXPECT_DOUBLE_EQ(page.heightMm, 70);
    const report::TextBox* issued = page.text(FrxReverso::kIssueLine);
    ASSERT_TRUE(issued);
    expectRect(issued->rect, {12, 16, 48, 5}, FrxReverso::kIssueLine);
    // The expected date goes through dateToStr, so the test follows that function's format and
    // doesn't fix one of its own.
    EXPECT_EQ(issued->plainText(), QStringLiteral("Expedido: ") + zentio::util::dateToStr(QDate(2026, 3, 5)));
    EXPECT_TRUE(issued->text->layout().font().bold());
    EXPECT_DOUBLE_EQ(issued->text->layout().font().pointSizeF(), 8);
    ASSERT_TRUE(page.shape(FrxReverso::kTemplateStrip));
    // 78 + 32 = 110, so the strip ends at the 10 mm right margin of the 120 mm page.
    expectRect(page.shape(FrxReverso::kTemplateStrip)->rect, {78, 16, 32, 5}, FrxReverso::kTemplateStrip);
    const report::TextBox* message = page.text(FrxReverso::kMessage);
    ASSERT_TRUE(message);
    // 12.5 + 95 / 2 = 60, half of the page's width.
    expectRect(message->rect, {12.5, 21.7, 95, 38}, FrxReverso::kMessage);
    // Centred across the band, and on the paper.
    EXPECT_NEAR(message->rect.center().x(), page.widthMm / 2, 1e-6);
    // 21.7 + 38 = 59.7, just above the 60 mm where the bottom margin begins. Making the box more
    // than 0.3 mm higher would break this.
    EXPECT_LE(message->rect.bottom(), page.heightMm - 10 + 1e-6);
  }
}

}  // namespace
