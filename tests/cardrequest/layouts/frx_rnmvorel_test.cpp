// The request list over local data sets: the texts of the codes, the counts after each request, the summary,
// the page header and footer and where the request block puts things.

#include "card_layout_fixture.h"

#include "cardrequest/layouts/frx_rnmvorel.h"
#include "report/template_json.h"
#include "util/delphi_format.h"

using namespace card_layout_test;
using zentio::cardrequest::FrxRNmVorel;

namespace {

// One row of the request list, cut down to the columns the tests vary. The member order matters,
// because the code table fills the first four by position, as in {"E", "P", "C", "N"}, and leaves
// codEmpl at its default. An untouched row prints as Empleado, Cédula de Ciudadanía, Plantilla UVK
// sin Funciones. and No ha sido Impreso.
struct ListRequest {
  QString tipRegi = QStringLiteral("E");
  QString tipDocu = QStringLiteral("C");
  QString tipCarn = QStringLiteral("S");
  QString fueImpr = QStringLiteral("N");
  double codEmpl = 1234567;
};

// Holds the two in-memory data sets that a layout reads. SetUp() defines the fields and loads the
// company, load() replaces the requests, data() hands both sets over by pointer, and run() prints
// them into a document. Because of those pointers, a layout must not be used after the fixture is
// gone.
class RequestList : public ::testing::Test {
 protected:
  void SetUp() override {
    // load() fills its rows by position, so these 13 fields and the 13 values there have to stay
    // in the same order.
    requests.fieldDefs() = {
        {"TIP_REGI", FieldType::FixedChar, 1}, {"TIP_DOCU", FieldType::FixedChar, 1},
        {"COD_EMPL", FieldType::Float},        {"NOM_EMPL", FieldType::String, 25},
        {"APE_EMPL", FieldType::String, 40},   {"GRU_SANG", FieldType::String, 3},
        {"FAC_SANG", FieldType::String, 8},    {"DtfNmbEmpresa", FieldType::String, 80},
        {"RMT_NIVE", FieldType::Integer},      {"MOT_SOLI", FieldType::String, 255},
        {"TIP_CARN", FieldType::FixedChar, 1}, {"FUE_IMPR", FieldType::FixedChar, 1},
        {"NRO_CARN", FieldType::SmallInt},
    };
    company.fieldDefs() = {
        {"NOM_EMPR", FieldType::FixedChar, 80}, {"NIT_EMPR", FieldType::Float}, {"BMP_REPO", FieldType::Blob}};
    DataPacket companyRow;
    companyRow.fields = company.fieldDefs();
    // The tax number is stored as a floating value, and the header test expects it without
    // decimals, as "NIT: 890123456".
    companyRow.rows = {{Variant(kCompanyName), Variant(890123456.0), Variant(pictureBytes(Qt::darkGreen, 200, 100))}};
    company.loadPacket(companyRow);
  }

  void load(const std::vector<ListRequest>& rows) {
    DataPacket packet;
    packet.fields = requests.fieldDefs();
    // Card numbers start at 10 in each load(), so the first request prints "10". The counter is 16
    // bits wide to match the SmallInt field; card++ keeps that type in the Variant, where card + 1
    // would give an int.
    std::int16_t card = 10;
    for (const ListRequest& r : rows) {
      // The blanks around ANA and after PEREZ are deliberate: the name box is expected to show
      // "ANA PEREZ", which proves that both parts are trimmed before they are joined.
      packet.rows.push_back({Variant(r.tipRegi), Variant(r.tipDocu), Variant(r.codEmpl),
                             Variant(QStringLiteral(" ANA ")), Variant(QStringLiteral("PEREZ  ")),
                             Variant(QStringLiteral("AB")), Variant(QStringLiteral("RH+")), Variant(kCompanyName),
                             Variant(std::int32_t{42}), Variant(QStringLiteral("Pérdida del carné")),
                             Variant(r.tipCarn), Variant(r.fueImpr), Variant(card++)});
    }
    requests.loadPacket(packet);
  }

  CardReportData data() {
    CardReportData d;
    d.requests = &requests;
    d.company = &company;
    // Answers the program-wide values that the layout asks for by name; for other names it returns
    // nullopt. The header test sees them again: the date format turns 1 May 2024 into
    // "2024-05-01", and the program and user codes end up in "ZentiO: ZNmVorel" and "Usuario:
    // DNOMINA".
    d.OnGetValue = [](const QString& name) -> std::optional<Variant> {
      if (name == QLatin1String("gStDateFormat")) return Variant(QStringLiteral("yyyy-mm-dd"));
      if (name == QLatin1String("gStCodUsua")) return Variant(QStringLiteral("DNOMINA"));
      if (name == QLatin1String("gStNomProg")) return Variant(QStringLiteral("ZNmVorel"));
      if (name == QLatin1String("gSmCodEmpr")) return Variant(std::int16_t{1});
      return std::nullopt;
    };
    return d;
  }

  // The clock is set before prepare() so that the printed date and time are the same on every run.
  // The caller keeps the layout, which lets a test print the same object twice.
  report::Document run(FrxRNmVorel& layout) {
    layout.engine().setNow(kNow);
    return layout.prepare();
  }

  // For tests that need only the document: it loads the rows and prints them with a layout that
  // lives just for this call.
  report::Document run(const std::vector<ListRequest>& rows) {
    load(rows);
    FrxRNmVorel layout(data());
    return run(layout);
  }

  // The object's texts through the whole document, in print order.
  static QStringList textsOf(const report::Document& document, const QString& objectName) {
    // An object printed once for each request gives one text for each request, so index i in the
    // list belongs to row i, even when the rows are spread over several pages.
    QStringList texts;
    for (const report::PageModel& page : document.pages)
      for (const report::TextBox* box : page.texts(objectName)) texts << box->plainText();
    return texts;
  }

  const QString kCompanyName = QStringLiteral("QUELMARA DEPARTAMENTAL DEL NORTE");
  const QDateTime kNow{QDate(2024, 5, 1), QTime(14, 30, 5)};
  ClientDataSet requests{QStringLiteral("QryNmVorel")};
  ClientDataSet company{QStringLiteral("QryGnEmpre")};
};

// A request with the four texts expected for its codes. The texts are UTF-8 literals, so they are
// compared through QString::fromUtf8 to keep the accents.
struct CodeCase {
  ListRequest request;
  const char* tipRegi;
  const char* tipDocu;
  const char* tipCarn;
  const char* fueImpr;
};

// The order of the cases is part of the test, because an unknown document code keeps the text of
// the row before. "P" comes first and shows nothing; after "C" the next "P" shows Cédula de
// Ciudadanía; after "T" the empty code shows Tarjeta de Identidad. The card text follows the
// record type first: the "X" and "Z" rows give Tarjeta de Visitante Especial whatever their
// template code, and only the "E" rows tell templates apart.
TEST_F(RequestList, CodesBecomeTextsAndAnUnknownDocumentKeepsTheTextBefore) {
  const std::vector<CodeCase> cases{
      {{"E", "P", "C", "N"}, "Empleado", "", "Plantilla UVK con Funciones.", "No ha sido Impreso."},
      {{"E", "C", "S", "S"}, "Empleado", "Cédula de Ciudadanía", "Plantilla UVK sin Funciones.", "Ya fue Impreso."},
      {{"E", "P", "A", "N"}, "Empleado", "Cédula de Ciudadanía", "Plantilla Administración.", "No ha sido Impreso."},
      {{"E", "E", "F", "S"}, "Empleado", "Cédula de Extrangería", "Plantilla Quelmaras.", "Ya fue Impreso."},
      {{"E", "T", "X", "N"}, "Empleado", "Tarjeta de Identidad", "Plantilla Quelmaras.", "No ha sido Impreso."},
      {{"E", "", "E", "N"}, "Empleado", "Tarjeta de Identidad", "Plantilla Quelmaras.", "No ha sido Impreso."},
      {{"X", "C", "C", "N"}, "Externo", "Cédula de Ciudadanía", "Tarjeta de Visitante Especial", "No ha sido Impreso."},
      {{"X", "C", "S", "S"}, "Externo", "Cédula de Ciudadanía", "Tarjeta de Visitante Especial", "Ya fue Impreso."},
      {{"Z", "C", "E", "N"},
       "NO EXISTE EN LA BASE DE DATOS",
       "Cédula de Ciudadanía",
       "Tarjeta de Visitante Especial",
       "No ha sido Impreso."},
  };
  std::vector<ListRequest> rows;
  rows.reserve(std::size(cases));
  for (const CodeCase& c : cases) rows.push_back(c.request);
  load(rows);
  // Both runs use this one object on purpose. The first run ends with Cédula de Ciudadanía in the
  // document box, so a text carried over would show in row 0 of the second run, where an empty
  // text is expected.
  FrxRNmVorel layout(data());
  // A second run starts afresh: the first request's unknown document code shows nothing again.
  for (int runNumber = 1; runNumber <= 2; ++runNumber) {
    SCOPED_TRACE(runNumber);
    const report::Document document = run(layout);
    const QStringList tipRegi = textsOf(document, FrxRNmVorel::kTipRegi);
    const QStringList tipDocu = textsOf(document, FrxRNmVorel::kTipDocu);
    const QStringList tipCarn = textsOf(document, FrxRNmVorel::kTipCarn);
    const QStringList fueImpr = textsOf(document, FrxRNmVorel::kFueImpr);
    ASSERT_EQ(tipRegi.size(), static_cast<qsizetype>(cases.size()));
    ASSERT_EQ(tipDocu.size(), tipRegi.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(i);
      const auto at = static_cast<qsizetype>(i);
      EXPECT_EQ(tipRegi[at], QString::fromUtf8(cases[i].tipRegi));
      EXPECT_EQ(tipDocu[at], QString::fromUtf8(cases[i].tipDocu));
      EXPECT_EQ(tipCarn[at], QString::fromUtf8(cases[i].tipCarn));
      EXPECT_EQ(fueImpr[at], QString::fromUtf8(cases[i].fueImpr));
    }
  }
}

// The counts cover a single request and do not add up. With S, N, S the printed counts are 1, 0,
// 1; a running count would give 1, 1, 2. The total is therefore 1 in each of the four blocks.
TEST_F(RequestList, EachCountsBlockDescribesTheRequestJustPrinted) {
  std::vector<ListRequest> rows(4);
  rows[0].fueImpr = QStringLiteral("S");
  rows[1].fueImpr = QStringLiteral("N");
  rows[2].fueImpr = QStringLiteral("S");
  // A null flag is neither "S" nor "N", and it is expected to count as not printed.
  rows[3].fueImpr = QString();
  const report::Document document = run(rows);
  EXPECT_EQ(textsOf(document, FrxRNmVorel::kPrinted),
            QStringList({"Carnés Impresos: 1", "Carnés Impresos: 0", "Carnés Impresos: 1", "Carnés Impresos: 0"}));
  EXPECT_EQ(textsOf(document, FrxRNmVorel::kNotPrinted),
            QStringList({"Carnés aun no Impresos: 0", "Carnés aun no Impresos: 1", "Carnés aun no Impresos: 0",
                         "Carnés aun no Impresos: 1"}));
  EXPECT_EQ(textsOf(document, FrxRNmVorel::kTotal), QStringList(4, QStringLiteral("Total No. Carnés: 1")));
}

TEST_F(RequestList, SummaryCountsRequestBlocksNotPages) {
  // A request takes 99 mm, 86 for its block and 13 for its counts, so five of them need more than
  // one page. That makes the expected 5 differ from the number of pages.
  const report::Document document = run(std::vector<ListRequest>(5));
  ASSERT_GE(document.pageCount(), 2);
  EXPECT_EQ(textsOf(document, FrxRNmVorel::kTipRegi).size(), 5);
  EXPECT_EQ(textsOf(document, FrxRNmVorel::kRecordCount),
            QStringList({QStringLiteral("Número de Registros de Detalle: 5")}));
  // The count belongs to the end of the report, so it has to be found on the last page.
  EXPECT_NE(document.pages.back().text(FrxRNmVorel::kRecordCount), nullptr);
}

TEST_F(RequestList, EveryPageCarriesTheCompanyHeaderAndTheFooter) {
  const report::Document document = run(std::vector<ListRequest>(3));
  // The first block starts at 40 mm and two requests end at 40 + 2 * 99 = 238 mm. A third would
  // end at 337 mm, beyond the 279.4 mm page, so three requests give exactly two pages, enough to
  // see header and footer repeated.
  ASSERT_EQ(document.pageCount(), 2);
  // The expected time goes through timeToStr() instead of a fixed text, so the test does not
  // depend on how that function writes a time.
  const QString time = QStringLiteral("Hora: ") + zentio::util::timeToStr(kNow.time());
  for (int p = 0; p < document.pageCount(); ++p) {
    SCOPED_TRACE(p);
    const report::PageModel& page = document.pages[static_cast<std::size_t>(p)];
    // Letter paper, 8.5 by 11 inches, in millimetres.
    EXPECT_DOUBLE_EQ(page.widthMm, 215.9);
    EXPECT_DOUBLE_EQ(page.heightMm, 279.4);
    const std::vector<std::pair<QString, QString>> expected{
        {FrxRNmVorel::kCompanyName, kCompanyName},
        {FrxRNmVorel::kTaxNumber, QStringLiteral("NIT: 890123456")},
        {FrxRNmVorel::kTitle1, QStringLiteral("Módulo - Generación de Carné QLM")},
        {FrxRNmVorel::kTitle2, QStringLiteral("Generación de Carné QLM")},
        {FrxRNmVorel::kPage, QStringLiteral("Página: %1").arg(p + 1)},
        {FrxRNmVorel::kDate, QStringLiteral("Fecha: 2024-05-01")},
        {FrxRNmVorel::kTime, time},
        {FrxRNmVorel::kProgram, QStringLiteral("ZentiO: ZNmVorel")},
        {FrxRNmVorel::kUser, QStringLiteral("Usuario: DNOMINA")},
        {FrxRNmVorel::kBrand, QStringLiteral("Zentio by Quenira")},
        {FrxRNmVorel::kMaker, QStringLiteral("Nortaveil")},
    };
    for (const auto& [object, text] : expected) {
      const report::TextBox* box = page.text(object);
      // Stops the test here when the object is absent, since the next line reads through the
      // pointer.
      ASSERT_NE(box, nullptr) << object.toStdString();
      EXPECT_EQ(box->plainText(), text) << object.toStdString();
    }
    const report::ImageBox* picture = page.image(FrxRNmVorel::kCompanyPicture);
    ASSERT_NE(picture, nullptr);
    // Checks only that the company's picture reached the page as an image; its size and colour are
    // not compared.
    EXPECT_NE(picture->image, nullptr);
  }
}

// Compares the four measures one by one, so a failure names the object and shows which side is
// off. The tolerance takes up rounding in sums such as y + 5.7.
void expectRect(const QRectF& actual, const QRectF& expected, const QString& what) {
  constexpr double kTolerance = 1e-6;
  EXPECT_NEAR(actual.left(), expected.left(), kTolerance) << what.toStdString();
  EXPECT_NEAR(actual.top(), expected.top(), kTolerance) << what.toStdString();
  EXPECT_NEAR(actual.width(), expected.width(), kTolerance) << what.toStdString();
  EXPECT_NEAR(actual.height(), expected.height(), kTolerance) << what.toStdString();
}

// Where an object of the first request stands and what it shows. The place in the second request
// is not listed, because it follows from the distance between two blocks.
struct PlaceCase {
  QString object;
  QRectF rect;  // mm on the page
  QString text;
};

TEST_F(RequestList, RequestBlockPutsTheRequestInItsFrame) {
  const report::Document document = run(std::vector<ListRequest>(2));
  ASSERT_EQ(document.pageCount(), 1);
  const report::PageModel& page = document.pages[0];
  // Margins of 10 mm and a 30 mm page header: the first block starts 40 mm down, the second 86 + 13 mm later.
  constexpr double x = 10;
  constexpr double y = 40;
  // All places are offsets from the first block's corner at (10, 40). The values come from the
  // first row of load(), hence card number 10. The last entry lies in the counts block, which
  // starts 86 mm further down, so its top is 40 + 86 + 4 = 130 mm.
  const std::vector<PlaceCase> places{
      {QStringLiteral("MemLblTipRegi"), {x + 9, y, 25, 5}, QStringLiteral("Tipo Registro: ")},
      {FrxRNmVorel::kTipRegi, {x + 35, y, 58, 5}, QStringLiteral("Empleado")},
      {QStringLiteral("MemLblTipDocu"), {x + 94, y, 31, 5}, QStringLiteral("Tipo Documento:  ")},
      {FrxRNmVorel::kTipDocu, {x + 126, y, 63, 5}, QStringLiteral("Cédula de Ciudadanía")},
      {QStringLiteral("MemLblCodEmpl"), {x + 9, y + 5.7, 31, 5}, QStringLiteral("Identificación")},
      {QStringLiteral("MemLblNombre"), {x + 41, y + 5.7, 110, 5}, QStringLiteral("Nombres y Apellidos")},
      {FrxRNmVorel::kCodEmpl, {x + 9, y + 11.5, 31, 5}, QStringLiteral("1234567")},
      {FrxRNmVorel::kName, {x + 41, y + 11.5, 110, 5}, QStringLiteral("ANA PEREZ")},
      {QStringLiteral("MemLblGruSang"), {x + 9, y + 17, 31, 5}, QStringLiteral("Grupo Sanguíneo")},
      {QStringLiteral("MemLblFacSang"), {x + 41, y + 17, 40, 5}, QStringLiteral("Factor Sanguíneo")},
      {FrxRNmVorel::kGruSang, {x + 9, y + 23, 31, 5}, QStringLiteral("AB")},
      {FrxRNmVorel::kFacSang, {x + 41, y + 23, 40, 5}, QStringLiteral("RH+")},
      {QStringLiteral("MemLblEmpresa"), {x + 9, y + 30, 60, 5}, QStringLiteral("Nombre Empresa")},
      {FrxRNmVorel::kEmpresa, {x + 9, y + 36, 181, 5}, kCompanyName},
      {QStringLiteral("MemLblRmtNive"), {x + 9, y + 42, 60, 5}, QStringLiteral("Dependencia")},
      {FrxRNmVorel::kRmtNive, {x + 9, y + 48, 181, 5}, QStringLiteral("42")},
      {QStringLiteral("MemLblMotSoli"), {x + 9, y + 54, 60, 5}, QStringLiteral("Motivo de Solicitud")},
      {FrxRNmVorel::kMotSoli, {x + 9, y + 60, 181, 10}, QStringLiteral("Pérdida del carné")},
      {FrxRNmVorel::kTipCarn, {x + 9, y + 71, 61, 5}, QStringLiteral("Plantilla UVK sin Funciones.")},
      {FrxRNmVorel::kFueImpr, {x + 110, y + 71, 80, 5}, QStringLiteral("No ha sido Impreso.")},
      {QStringLiteral("MemLblNroCarn"), {x + 9, y + 78, 25, 5}, QStringLiteral("Nro de Carné")},
      {FrxRNmVorel::kNroCarn, {x + 35, y + 78, 129, 5}, QStringLiteral("10")},
      {FrxRNmVorel::kPrinted, {x + 9, y + 86 + 4, 60, 5}, QStringLiteral("Carnés Impresos: 0")},
  };
  for (const PlaceCase& c : places) {
    SCOPED_TRACE(c.object.toStdString());
    const std::vector<const report::TextBox*> boxes = page.texts(c.object);
    // One box for each of the two requests; it must hold before boxes[0] and boxes[1] are read.
    ASSERT_EQ(boxes.size(), 2u);
    expectRect(boxes[0]->rect, c.rect, c.object);
    EXPECT_EQ(boxes[0]->plainText(), c.text);
    EXPECT_NEAR(boxes[1]->rect.top() - boxes[0]->rect.top(), 86 + 13, 1e-6);
  }
  // The frame: lines at the block's top, at 29 and 84 mm, and on both sides.
  std::vector<QLineF> lines;
  // Keeps the lines that start above y + 86 = 126 mm. The second block starts at 139 mm, so its
  // frame drops out, while a line in the page header would be kept and would upset the count of
  // five.
  for (const report::Box& box : page.boxes)
    if (const auto* line = std::get_if<report::LineBox>(&box); line && line->line.p1().y() < y + 86)
      lines.push_back(line->line);
  const double right = 215.9 - 10;
  // Compared by index, so the order counts as well: the three horizontal lines from top to bottom,
  // then the left side, then the right side. The right edge is 215.9 - 10 = 205.9 mm.
  const std::vector<QLineF> frame{{x, y, right, y},
                                  {x, y + 29, right, y + 29},
                                  {x, y + 84, right, y + 84},
                                  {x, y, x, y + 84},
                                  {right, y, right, y + 84}};
  ASSERT_EQ(lines.size(), frame.size());
  for (std::size_t i = 0; i < frame.size(); ++i) {
    EXPECT_NEAR(lines[i].x1(), frame[i].x1(), 1e-6) << i;
    EXPECT_NEAR(lines[i].y1(), frame[i].y1(), 1e-6) << i;
    EXPECT_NEAR(lines[i].x2(), frame[i].x2(), 1e-6) << i;
    EXPECT_NEAR(lines[i].y2(), frame[i].y2(), 1e-6) << i;
  }
  // The expected place is that of the first request's counts: top at 126 mm, 195.9 mm wide between
  // the margins and 13 mm high, which closes the 99 mm step to the next request.
  const report::ShapeBox* counts = page.shape(QStringLiteral("ShpConteo"));
  ASSERT_NE(counts, nullptr);
  expectRect(counts->rect, {x, y + 86, right - x, 13}, QStringLiteral("ShpConteo"));
}

// A stored copy of the list runs with the same rules and prints the same pages.
TEST_F(RequestList, AStoredCopyPrintsTheSame) {
  // The rows differ so that the rules for the codes have work to do: the second keeps the document
  // text of the first, and the third is an external person.
  std::vector<ListRequest> rows(3);
  rows[1].tipDocu = QStringLiteral("P");
  rows[1].fueImpr = QStringLiteral("S");
  rows[2].tipRegi = QStringLiteral("X");
  load(rows);
  // Turns a document into one line for each text box, with name, left, top and text, so two
  // documents can be compared as lists. Lines, shapes and pictures are left out.
  auto describe = [](const report::Document& document) {
    QStringList out;
    for (const report::PageModel& page : document.pages)
      for (const report::Box& box : page.boxes)
        if (const auto* text = std::get_if<report::TextBox>(&box))
          out << QStringLiteral("%1 %2,%3 %4")
                     .arg(text->objectName)
                     .arg(text->rect.x())
                     .arg(text->rect.y())
                     .arg(text->plainText());
    return out;
  };
  FrxRNmVorel built(data());
  const QStringList expected = describe(run(built));
  // Takes the template through saveReport() and loadReport() before printing. Both layouts read
  // the same two data sets, so a difference in the lists can come only from the stored copy.
  FrxRNmVorel stored(data(), report::loadReport(report::saveReport(FrxRNmVorel::buildTemplate())));
  EXPECT_EQ(describe(run(stored)), expected);
  // Keeps the comparison from passing on two lists that lack the rule. Left is 10 + 126 = 136 and
  // top is 40 + 99 = 139, the document box of the second request; its code "P" has no text, so it
  // must show the one kept from the first.
  EXPECT_TRUE(expected.contains(QStringLiteral("%1 136,139 Cédula de Ciudadanía").arg(FrxRNmVorel::kTipDocu)));
}

}  // namespace
