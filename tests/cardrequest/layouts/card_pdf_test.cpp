// The three layouts written as PDF for a few sample requests and read back with pdftotext: the texts the cards
// must show come back from the file, page by page. The files stay in a folder the test prints, to be looked at.

#include "card_layout_fixture.h"

#include "cardrequest/layouts/frx_car_anve.h"
#include "cardrequest/layouts/frx_report1.h"
#include "cardrequest/layouts/frx_reverso.h"
#include "util/delphi_format.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <iostream>
#include <set>
#include <utility>

using namespace card_layout_test;

namespace {

// Returns standard output only. A program that cannot start yields an empty string, so the failure
// shows up in the caller's expectations.
QString run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(30000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The PDF objects that hold pictures of that size, and on how many pages they are drawn.
std::pair<std::set<QString>, int> pictureObjects(const QString& path, int width, int height) {
  std::set<QString> objects;
  int uses = 0;
  // pdfimages lists one line per drawn picture, so a picture drawn on two pages appears twice with
  // the same object number.
  for (const QString& line : run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}).split(u'\n')) {
    const QStringList columns = line.simplified().split(u' ');
    // Columns 3 and 4 are width and height, column 10 the object number. The heading lines drop
    // out here because their words never equal the sizes.
    if (columns.size() < 11 || columns[3] != QString::number(width) || columns[4] != QString::number(height)) continue;
    // The set folds repeated object numbers into one while uses goes on counting: a logo shared by
    // five cards gives one object and five uses.
    objects.insert(columns[10]);
    ++uses;
  }
  return {objects, uses};
}

// The final "-" sends the text to standard output instead of a file. As in run(), a failed start
// gives an empty string.
QString pdfToText(const QString& path) {
  QProcess process;
  // Content order: the memos come back one after the other, as the card draws them.
  process.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")});
  process.waitForFinished(30000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The pages' texts with white space folded, so wrapped lines read as one.
QStringList pagesOf(const QString& path) {
  QStringList pages = pdfToText(path).split(u'\f');
  // pdftotext ends each page with a form feed, so five pages split into six pieces. Only the last
  // blank piece is removed; a blank page in the middle still counts and keeps the indexes right.
  if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
  for (QString& page : pages) page = page.simplified();
  return pages;
}

// Writes the same five requests through each layout, one file per test, and reads the result back.
// Page i of a file belongs to request i of samples().
class CardPdf : public CardLayoutFixture {
 protected:
  void SetUp() override {
    CardLayoutFixture::SetUp();
    // Skipping in SetUp also keeps the test body from running, so no layout is written without the
    // tool to read it.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
      GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the PDF read-back cannot run";
    // The environment variable chooses the folder; unset or empty, a fixed folder under the
    // system's temporary directory is used.
    const QString configured = qEnvironmentVariable("CNMVOREL_CARD_PDF_DIR");
    folder = configured.isEmpty() ? QDir::temp().filePath(QStringLiteral("cnmvorel-card-pdfs")) : configured;
    ASSERT_TRUE(QDir().mkpath(folder));
    std::cout << "Card PDFs in " << folder.toStdString() << std::endl;
    // Comes after the base SetUp, whose field definitions load() copies.
    load(samples());
  }

  // A standard card, a visitor, an employee with functions, an external template after it, a Quelmaras card.
  static std::vector<Request> samples() {
    Request standard;
    standard.tipCarn = QStringLiteral("E");
    standard.codEmpl = 52347891;
    standard.nomEmpl = QStringLiteral("CAROLINA");
    standard.apeEmpl = QStringLiteral("RESTREPO VELEZ");
    standard.gruSang = QStringLiteral("O");
    standard.facSang = QStringLiteral("RH+");
    standard.obsErva = QStringLiteral("Autorizada para el ingreso de equipo portátil.");
    // The two carriage returns leave an empty line between the sentences. pagesOf() folds them, so
    // the back test looks for both sentences separated by one blank.
    standard.revErso = QStringLiteral("Contratista de mantenimiento.\r\rVigencia hasta diciembre.");
    Request visitor;
    visitor.tipCarn = QStringLiteral("S");
    visitor.tipRegi = QStringLiteral("X");
    visitor.tipDocu = QStringLiteral("E");
    visitor.codEmpl = 408812;
    visitor.nomEmpl = QStringLiteral("JEAN PIERRE");
    visitor.apeEmpl = QStringLiteral("DUBOIS");
    visitor.gruSang = QStringLiteral("A");
    visitor.facSang = QStringLiteral("RH-");
    visitor.dtfNmbNive = QStringLiteral("OFICINA DE COOPERACION INTERNACIONAL");
    Request functions;
    functions.tipCarn = QStringLiteral("C");
    // Another document type than the default, so that the measured layout has to show "T.I."
    // instead of "C.C.".
    functions.tipDocu = QStringLiteral("T");
    functions.codEmpl = 1002003004;
    functions.nomEmpl = QStringLiteral("ANDRES FELIPE");
    functions.apeEmpl = QStringLiteral("GARCIA LONDOÑO");
    functions.gruSang = QStringLiteral("AB");
    functions.facSang = QStringLiteral("RH+");
    functions.dtfNmbNive = QStringLiteral("SECCION DE INVESTIGACION CRIMINAL");
    Request external;
    external.tipCarn = QStringLiteral("X");
    external.tipRegi = QStringLiteral("X");
    external.codEmpl = 71234;
    external.nomEmpl = QStringLiteral("LUISA");
    external.apeEmpl = QStringLiteral("MARTINEZ");
    // Clears the default "RH-" while the blood group stays A, giving a card with a group but no
    // sign.
    external.facSang = QString();
    Request quelmaras;
    quelmaras.tipCarn = QStringLiteral("F");
    quelmaras.codEmpl = 80111222;
    quelmaras.nomEmpl = QStringLiteral("PEDRO");
    quelmaras.apeEmpl = QStringLiteral("SUAREZ");
    quelmaras.gruSang = QStringLiteral("B");
    // The tests address pages by this order, and the position texts are numbered by it. Insert a
    // request at the end, or adjust the indexes and page counts.
    return {standard, visitor, functions, external, quelmaras};
  }

  QString folder;
};

TEST_F(CardPdf, Front) {
  const QString path = QDir(folder).filePath(QStringLiteral("frxCarAnve.pdf"));
  FrxCarAnve layout(data());
  ASSERT_TRUE(layout.writePdf(path));
  const QStringList pages = pagesOf(path);
  // Must be fatal: the checks below index the pages directly.
  ASSERT_EQ(pages.size(), 5) << pages.join(u'\n').toStdString();
  const QString title = QStringLiteral("TARJETA DE INGRESO VISITANTE ESPECIAL");
  const QString functions = QStringLiteral("FUNCIONES DE POLICIA JUDICIAL");
  EXPECT_TRUE(pages[0].contains(QStringLiteral("CAROLINA RESTREPO VELEZ"))) << pages[0].toStdString();
  // Justified: the first line holds one word, which must keep its letters together.
  EXPECT_TRUE(pages[0].contains(companyName)) << pages[0].toStdString();
  EXPECT_TRUE(pages[0].contains(QStringLiteral("Autorizada para el ingreso de equipo portátil.")));
  // Group "O" and factor "RH+" are expected as "O +": the sign alone, after a blank.
  EXPECT_TRUE(pages[0].contains(QStringLiteral("O +")));
  EXPECT_FALSE(pages[0].contains(title));
  EXPECT_TRUE(pages[1].contains(title)) << pages[1].toStdString();
  EXPECT_TRUE(pages[1].contains(QStringLiteral("A -")));
  EXPECT_TRUE(pages[1].contains(QStringLiteral("OFICINA DE COOPERACION INTERNACIONAL")));
  EXPECT_FALSE(pages[1].contains(functions));
  EXPECT_TRUE(pages[2].contains(functions)) << pages[2].toStdString();
  // This layout shows the plain number, while the measured one shows the same person as
  // 1.002.003.004.
  EXPECT_TRUE(pages[2].contains(QStringLiteral("1002003004")));
  EXPECT_FALSE(pages[2].contains(title));
  EXPECT_TRUE(pages[3].contains(title));
  // The banner stored in the layout is one picture of the file, drawn on the two banner cards.
  const auto [banners, bannerUses] = pictureObjects(path, 182, 42);
  // One object with two uses shows that the banner is shared; a copy per card would give two
  // objects.
  EXPECT_EQ(banners.size(), 1U);
  EXPECT_EQ(bannerUses, 2);
  for (qsizetype i = 0; i < pages.size(); ++i) {
    // "C.C." is expected on every front, also for the visitor of type E and the employee of type
    // T, so here it does not follow TIP_DOCU.
    EXPECT_TRUE(pages[i].contains(QStringLiteral("C.C."))) << pages[i].toStdString();
    // Only the standard card names the company.
    if (i > 0) {
      EXPECT_FALSE(pages[i].contains(companyName)) << pages[i].toStdString();
    }
  }
}

TEST_F(CardPdf, Back) {
  const QString path = QDir(folder).filePath(QStringLiteral("frxReverso.pdf"));
  FrxReverso layout(data(), SecurityPhone{QStringLiteral("601 555 0100"), QStringLiteral("2107")});
  // Fixes the issue date before the pages are prepared, so the expected text does not depend on
  // the day the test runs.
  layout.engine().setNow(QDateTime(QDate(2026, 12, 22), QTime(8, 0)));
  ASSERT_TRUE(layout.writePdf(path));
  const QStringList pages = pagesOf(path);
  ASSERT_EQ(pages.size(), 5) << pages.join(u'\n').toStdString();
  // The date goes through dateToStr rather than being spelled out, so the check does not tie
  // itself to one date format.
  const QString issued = QStringLiteral("Expedido: ") + zentio::util::dateToStr(QDate(2026, 12, 22));
  for (const QString& page : pages) EXPECT_TRUE(page.contains(issued)) << page.toStdString();
  EXPECT_TRUE(pages[0].contains(QStringLiteral("Contratista de mantenimiento. Vigencia hasta diciembre.")));
  // The phone and the extension given to the constructor must both end up inside the sentence.
  EXPECT_TRUE(pages[1].contains(QStringLiteral("informar al tel. 601 555 0100 Ext. 2107, Sección de Seguridad")))
      << pages[1].toStdString();
  EXPECT_TRUE(pages[1].contains(QStringLiteral("(Res. 0786 marzo/07)")));
  EXPECT_TRUE(pages[2].contains(QStringLiteral("Su uso indebido acarreará severas sanciones disciplinarias.")));
  EXPECT_TRUE(pages[3].contains(QStringLiteral("NO ampara el porte de armas")));
  EXPECT_TRUE(pages[4].contains(QStringLiteral("en funciones propias de su cargo.")));
}

TEST_F(CardPdf, Measured) {
  const QString path = QDir(folder).filePath(QStringLiteral("frxReport1.pdf"));
  FrxReport1 layout(data());
  ASSERT_TRUE(layout.writePdf(path));
  const QStringList pages = pagesOf(path);
  ASSERT_EQ(pages.size(), 5) << pages.join(u'\n').toStdString();
  EXPECT_TRUE(pages[0].contains(QStringLiteral("CAROLINA RESTREPO VELEZ"))) << pages[0].toStdString();
  // The value comes from the fixture's valueOf(): 52347891 with type C becomes "C.C. 52.347.891".
  EXPECT_TRUE(pages[0].contains(QStringLiteral("C.C. 52.347.891")));
  EXPECT_TRUE(pages[0].contains(QStringLiteral("RH: O +")));
  EXPECT_TRUE(pages[1].contains(QStringLiteral("C.E. 408.812")));
  EXPECT_TRUE(pages[1].contains(QStringLiteral("RH: A -")));
  EXPECT_TRUE(pages[2].contains(QStringLiteral("T.I. 1.002.003.004")));
  EXPECT_TRUE(pages[2].contains(QStringLiteral("ANDRES FELIPE GARCIA LONDOÑO")));
  // The 3 belongs to the third request. Another number here would mean the position was not
  // reloaded when the report moved on.
  EXPECT_TRUE(pages[2].contains(QStringLiteral("PROFESIONAL ESPECIALIZADO 3")));
  EXPECT_TRUE(pages[3].contains(QStringLiteral("RH: A")));
  // "RH: A" alone would also match a card with a sign, so both signs are ruled out for the request
  // without a factor.
  EXPECT_FALSE(pages[3].contains(QStringLiteral("RH: A -")));
  EXPECT_FALSE(pages[3].contains(QStringLiteral("RH: A +")));
  // The logo is stored once and drawn on every card.
  const auto [logos, logoUses] = pictureObjects(path, 386, 77);
  // Looked up by the logo's 386 x 77 pixels, which neither the company picture nor the photos
  // have.
  EXPECT_EQ(logos.size(), 1U);
  EXPECT_EQ(logoUses, 5);
}

}  // namespace
