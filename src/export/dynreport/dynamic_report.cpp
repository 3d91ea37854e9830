/*
 * Turns a choice of dataset fields into a printable report template, and converts templates to and
 * from compressed bytes for storage. The path starts at startingTemplate, whose bands Header1 and
 * MasterData1 are where generateReport puts one title and one value memo per field. Dataset names
 * written into the template, such as QryDatos and QryGnEmpre, have to match those the data is
 * given under when the report runs. ValorEscrito takes two steps under one name: its declaration
 * goes into the template, its handler into the engine. Template geometry is in designer pixels,
 * with kPx as the factor from millimetres.
 */
#include "export/dynreport/dynamic_report.h"

#include "export/dynreport/valor_escrito.h"
#include "report/report_engine.h"
#include "report/report_error.h"
#include "report/template_json.h"
#include "report/units.h"
#include "util/exceptions.h"

#include <QSet>

#include <algorithm>

namespace zentio::dynreport {

using report::Band;
using report::BandKind;
using report::MemoObject;
using report::Report;
using report::ReportPage;

namespace {

constexpr double kPx = report::kReportPixelsPerMm;
constexpr double kRowHeight = 15.11812;
constexpr double kColumnHeight = 15.12;

// Font heights of the template are pixels.
report::FontStyle arial(double pixelHeight, bool bold = false, bool italic = false) {
  report::FontStyle font;
  font.family = QStringLiteral("Arial");
  font.pointSize = report::pointsFromPixelHeight(pixelHeight);
  font.bold = bold;
  font.italic = italic;
  return font;
}

// Returns the new memo by reference so that a caller can set a further property on it, such as its
// stretch or alignment, in the same statement.
MemoObject& memo(Band& band, const QString& name, double left, double top, double width, double height,
                 const QString& text, const report::FontStyle& font) {
  MemoObject& m = band.add<MemoObject>(name, left, top, width, height);
  m.text = text;
  m.font = font;
  return m;
}

// A name no object of the report has yet: the prefix and the first free number, as the designer names objects.
QString uniqueObjectName(Report& report, const QString& prefix) {
  // Has to run anew for each object, after the previous one was added: with Memo1 to Memo12
  // present it gives Memo13, and gives Memo13 again until the report holds that name.
  for (int n = 1;; ++n) {
    QString name = prefix + QString::number(n);
    if (!report.findObject(name)) return name;
  }
}

}  // namespace

QString programReportsStatement() {
  return QStringLiteral(
      "SELECT ACT_USUA, ACT_HORA, ACT_ESTA,\nFOR_DREP, RMT_DREP, NOM_DREP,\nRUT_DREP, REP_PLAN\nFROM GN_DREPO\n"
      "WHERE UPPER (FOR_DREP) = UPPER (:FORDREP)");
}

QString editReportsStatement() {
  return QStringLiteral(
      " SELECT ACT_USUA, ACT_HORA, ACT_ESTA,  FOR_DREP, RMT_DREP, NOM_DREP,  RUT_DREP, REP_PLAN  FROM GN_DREPO  WHERE "
      "UPPER (FOR_DREP) = UPPER (:FORDREP) ");
}

QString nextNumberStatement() {
  // MAX over no rows is null, which nextReportNumber turns into 1.
  return QStringLiteral("SELECT MAX(RMT_DREP) AS MAXIMO FROM GN_DREPO WHERE UPPER(FOR_DREP) = UPPER(:FORDREP) ");
}

QString defaultCompanyStatement() {
  return QStringLiteral(
      " SELECT COD_EMPR, INI_EMPR, NOM_EMPR, BMP_REPO, NIT_EMPR, PAI_EMPR  FROM GN_EMPRE  WHERE (EMP_DEFA='S')");
}

std::vector<ReportField> availableFields(const db::DataSet& dataSet, bool auditor) {
  static const QSet<QString> companyAndAudit = {QStringLiteral("COD_EMPR"), QStringLiteral("ACT_USUA"),
                                                QStringLiteral("ACT_HORA"), QStringLiteral("ACT_ESTA")};
  std::vector<ReportField> fields;
  fields.reserve(static_cast<size_t>(dataSet.fieldCount()));
  for (int i = 0; i < dataSet.fieldCount(); ++i) {
    const db::Field& field = dataSet.field(i);
    // Only the comparisons use the trimmed upper-case name; the result carries the field name as
    // the dataset has it.
    const QString name = field.fieldName().trimmed().toUpper();
    // CAS_CONT is dropped before the auditor test, so not even an auditor gets it.
    if (name == QLatin1String("CAS_CONT") || !field.visible()) continue;
    if (!auditor && companyAndAudit.contains(name)) continue;
    fields.push_back({field.displayLabel(), field.fieldName()});
  }
  return fields;
}

bool isNameDisplayField(const QString& code) {
  return code == QLatin1String("DtfNmbEmpleado") || code == QLatin1String("DtfApeEmpleado");
}

// Starts at the count plus one and only moves up, so lower gaps stay unused: {1, 3} starts at 3
// and gives 4, not 2. The result can differ from nextReportNumber: for {5, 6} this gives 3, while
// the maximum plus one is 7.
int defaultReportNumber(const std::vector<int>& storedNumbers) {
  int number = static_cast<int>(storedNumbers.size()) + 1;
  while (std::find(storedNumbers.begin(), storedNumbers.end(), number) != storedNumbers.end()) ++number;
  return number;
}

QString defaultReportName(const std::vector<int>& storedNumbers) {
  return QString::fromUtf8(kDefaultNamePrefix) + QString::number(defaultReportNumber(storedNumbers));
}

int nextReportNumber(const db::Variant& maximum) {
  return (maximum.isEmptyOrNull() ? 0 : maximum.toInt()) + 1;
}

Report startingTemplate() {
  Report report;
  report.name = QStringLiteral("frxReport");
  report.unit = report::Unit::ReportPixel;
  report.variables = {{QStringLiteral("gStCodUsua"), QStringLiteral(" Globales"), QString()},
                      {QStringLiteral("gStDateFormat"), QStringLiteral(" Globales"), QString()},
                      {QStringLiteral("gStNomProg"), QStringLiteral(" Globales"), QString()},
                      {QStringLiteral("gSmCodEmpr"), QStringLiteral(" Reporte"), QString()},
                      {QStringLiteral("gStTitulo"), QStringLiteral(" Reporte"), QString()},
                      {QStringLiteral("gStDefinicion"), QStringLiteral(" Reporte"), QString()}};
  declareReportFunctions(report);

  ReportPage& page = report.addPage();
  page.name = QStringLiteral("Page1");
  page.paperWidth = 215.9 * kPx;
  page.paperHeight = 279.4 * kPx;
  // With 10 mm on each side, the 215.9 mm wide sheet leaves 195.9 mm for the bands.
  page.marginLeft = page.marginTop = page.marginRight = page.marginBottom = 10 * kPx;

  Band& header = page.addBand(BandKind::PageHeader, QStringLiteral("PageHeader1"), 94.48825);
  header.stretch = true;
  auto& logo = header.add<report::PictureObject>(QStringLiteral("Picture1"), 0, 0, 151.1812, 94.48825);
  logo.source = report::PictureSource::Field;
  logo.dataSetName = QString::fromLatin1(kCompanyDataSetName);
  logo.fieldName = QStringLiteral("BMP_REPO");
  logo.center = true;
  const auto bold11 = arial(11, true);
  // Memo1 ends exactly where Memo2 begins, 11.33859 + 18.89765 = 30.23624, so a long company name
  // that stretches Memo1 runs into Memo2, which is therefore set to shift when overlapped.
  memo(header, QStringLiteral("Memo1"), 151.1812, 11.33859, 453.5436, 18.89765,
       QStringLiteral("[QryGnEmpre.\"NOM_EMPR\"]"), arial(13, true))
      .stretch = report::StretchMode::MaxHeight;
  memo(header, QStringLiteral("Memo2"), 415.7483, 30.23624, 188.9765, 15.11812,
       QStringLiteral("NIT: [QryGnEmpre.\"NIT_EMPR\"]"), bold11)
      .shift = report::ShiftMode::WhenOverlapped;
  memo(header, QStringLiteral("Memo3"), 151.1812, 45.23624, 453.5436, 15.11812, QStringLiteral("[gStTitulo]"), bold11);
  memo(header, QStringLiteral("Memo4"), 151.1812, 60.35436, 453.5436, 15.11812, QStringLiteral("[gStDefinicion]"),
       bold11);
  const std::pair<const char*, double> stamps[] = {
      {"Página: [PAGE#]", 30.23624}, {"Fecha: [DATE]", 45.35436}, {"Hora: [TIME]", 60.47248}};
  // Memo1 to Memo4 are taken above, so the stamps become Memo5, Memo6 and Memo7, and the footer
  // goes on from Memo8.
  int n = 5;
  for (const auto& [text, top] : stamps) {
    memo(header, QStringLiteral("Memo%1").arg(n++), 642.5201, top, 98.26778, 15.11812, QString::fromUtf8(text),
         arial(8, true))
        .vAlign = report::VAlign::Center;
  }

  Band& footer = page.addBand(BandKind::PageFooter, QStringLiteral("PageFooter1"), kRowHeight);
  memo(footer, QStringLiteral("Memo8"), 0, 0, 151.1812, kRowHeight, QStringLiteral("ZentiO: [gStNomProg]"), arial(11))
      .hAlign = report::HAlign::Right;
  memo(footer, QStringLiteral("Memo9"), 226.7718, 0, 188.9765, kRowHeight, QStringLiteral("Usuario: [gStCodUsua]"),
       arial(11));
  memo(footer, QStringLiteral("Memo10"), 415.7483, 0, 188.9765, kRowHeight, QStringLiteral("Zentio by Quenira"),
       arial(11));
  memo(footer, QStringLiteral("Memo11"), 604.7248, 0, 136.06308, kRowHeight, QStringLiteral("Nortaveil"),
       arial(11, false, true));

  // The column titles, again on every page, over one silver strip across the whole width.
  Band& titles = page.addBand(BandKind::Header, QStringLiteral("Header1"), kRowHeight);
  // bandWidth reads the paper size and the margins, so both must be set before this call.
  MemoObject& strip = memo(titles, QStringLiteral("Memo12"), 0, 0, bandWidth(page), kRowHeight, QString(), arial(13));
  strip.fill = QColor(0xC0, 0xC0, 0xC0);
  page.addBand(BandKind::MasterData, QStringLiteral("MasterData1"), kRowHeight);
  return report;
}

double bandWidth(const ReportPage& page) {
  // The page keeps the designer's pixels; the lengths are taken in millimetres, as the rule reads.
  const auto mm = [](double px) { return px / kPx; };
  // For the starting page this is 215.9 - 20 = 195.9 mm in portrait and 279.4 - 20 = 259.4 mm in
  // landscape, returned in pixels.
  return (mm(page.width()) - mm(page.marginLeft) - mm(page.marginRight)) * kPx;
}

Report generateReport(const Report& starting, const std::vector<ReportField>& selected) {
  if (selected.empty()) throw Exception(QString::fromUtf8(kNoFieldSelected));
  if (static_cast<int>(selected.size()) > kMaxFields) throw Exception(QString::fromUtf8(kTooManyFields));
  // Saving and loading again makes a deep copy, so the columns never reach the caller's starting
  // template and it can serve for another layout.
  Report working = report::loadReport(report::saveReport(starting));
  if (working.pages.empty()) throw Exception(QStringLiteral("La plantilla inicial no tiene página."));
  ReportPage& page = working.pages.front();
  Band* header = page.findBand(QStringLiteral("Header1"));
  Band* data = page.findBand(QStringLiteral("MasterData1"));
  if (!header || !data)
    throw Exception(QStringLiteral("La plantilla inicial no tiene las bandas Header1 y MasterData1."));
  header->stretch = true;
  data->stretch = true;
  data->dataSetName = QString::fromLatin1(kDataSetName);
  // The orientation has to be settled before bandWidth is called, since it decides the width to
  // share out. On the starting page nine fields stay portrait at 195.9 / 9 = 21.8 mm each, and ten
  // turn it to landscape at 259.4 / 10 = 25.9 mm each.
  page.orientation = static_cast<int>(selected.size()) > kPortraitFields ? report::Orientation::Landscape
                                                                         : report::Orientation::Portrait;
  // Bands span the page in our engine; the width is where the columns go.
  const double width = bandWidth(page);
  const double column = width / static_cast<double>(selected.size());
  for (size_t i = 0; i < selected.size(); ++i) {
    // Multiplying by the index, instead of adding up widths, keeps rounding errors from piling up
    // across the columns.
    const double left = column * static_cast<double>(i);
    MemoObject& title =
        header->add<MemoObject>(uniqueObjectName(working, QStringLiteral("Memo")), left, 0, column, kColumnHeight);
    title.text = selected[i].label;
    title.font = arial(8, true);
    title.hAlign = report::HAlign::Center;
    title.vAlign = report::VAlign::Center;
    title.stretch = report::StretchMode::MaxHeight;
    MemoObject& value =
        data->add<MemoObject>(uniqueObjectName(working, QStringLiteral("Memo")), left, 0, column, kColumnHeight);
    value.dataSetName = QString::fromLatin1(kDataSetName);
    value.dataField = selected[i].name.toUpper();
    // A field named nom_empl gives [QryDatos."NOM_EMPL"]. The two-argument arg() fills both places
    // in one pass, so a percent sign in a name is not taken for a placeholder.
    value.text = QStringLiteral("[%1.\"%2\"]").arg(value.dataSetName, value.dataField);
    value.font = arial(8);
    value.hAlign = report::HAlign::Justify;
    value.vAlign = report::VAlign::Center;
    value.stretch = report::StretchMode::MaxHeight;
  }
  // A starting template passed in without the declaration gets it here; one that has it is left as
  // it is.
  declareReportFunctions(working);
  return working;
}

report::ReportFunctionDecl valorEscritoDeclaration() {
  return {QStringLiteral("ValorEscrito"), QStringLiteral("Function ValorEscrito(pExValor:Extended):string;"),
          QStringLiteral("Funciones Zentio"), QStringLiteral("Convierte un valor numérico a Letras")};
}

// Can run repeatedly on one report: a function of the same name, in whatever case, ends the call
// before a second declaration is added.
void declareReportFunctions(Report& report) {
  const report::ReportFunctionDecl declaration = valorEscritoDeclaration();
  for (const auto& f : report.functions)
    if (f.name.compare(declaration.name, Qt::CaseInsensitive) == 0) return;
  report.functions.push_back(declaration);
}

// The name must equal the one in valorEscritoDeclaration, or the declared function has no handler.
// A missing, empty or null argument counts as 0.
void registerReportFunctions(report::ReportEngine& engine) {
  engine.registerFunction(QStringLiteral("ValorEscrito"), [](const std::vector<db::Variant>& arguments) {
    const double amount = arguments.empty() || arguments.front().isEmptyOrNull() ? 0.0 : arguments.front().toDouble();
    return db::Variant(ValorEscrito(amount));
  });
}

QByteArray storedTemplate(const Report& report) {
  // qCompress puts the uncompressed length in four bytes ahead of the data, a layout
  // templateFromStored relies on; 9 is zlib's strongest level.
  return qCompress(report::saveReport(report), 9);
}

Report templateFromStored(const QByteArray& bytes) {
  static const QString damaged =
      QStringLiteral("El diseño guardado del Reporte Dinámico está dañado y no se puede abrir.");
  // The first four bytes are only the length prefix, so fewer than five bytes hold no data at all.
  if (bytes.size() < 5) throw Exception(damaged);
  const QByteArray json = qUncompress(bytes);
  // qUncompress reports failure with an empty array, not with an exception.
  if (json.isEmpty()) throw Exception(damaged);
  // The version error is caught first so that its own message reaches the user; other report
  // errors become the general damage message.
  try {
    return report::loadReport(json);
  } catch (const report::ReportVersionError& e) {
    throw Exception(e.message());
  } catch (const report::ReportError&) {
    throw Exception(damaged);
  }
}

}  // namespace zentio::dynreport
