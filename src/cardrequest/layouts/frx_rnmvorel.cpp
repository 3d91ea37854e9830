/*
 * Builds the request list and runs the rules that turn its codes into texts and its cards into
 * counts. The build functions add the bands to one page, with memos that name variables in
 * brackets; the constructor then hooks handlers to the engine and the bands. At run time startRun
 * clears the state, beforeRequest sets the texts and raises one counter, beforeCounts works out
 * the total and afterCounts clears the counters. The handlers and the memos meet only through
 * engine variables, so a variable's name has to be the same on both sides.
 */
#include "cardrequest/layouts/frx_rnmvorel.h"

#include "cardrequest/layouts/card_style.h"
#include "util/delphi_format.h"

namespace zentio::cardrequest {

using namespace report;
using db::Variant;

namespace {

// Letter, with 10 mm margins: the printable width every band spans.
constexpr double kPaperWidth = 215.9;
constexpr double kPaperHeight = 279.4;
constexpr double kMargin = 10;
// 215.9 - 2 * 10 = 195.9 mm.
constexpr double kBandWidth = kPaperWidth - 2 * kMargin;

// The memos spell these names out in their own text, such as "[gStTipRegi]", so renaming one here
// means changing the memo that shows it as well.
const QString kTipRegiVar = QStringLiteral("gStTipRegi");
const QString kTipDocuVar = QStringLiteral("gStTipDocu");
const QString kTipCarnVar = QStringLiteral("gStTipCarn");
const QString kFueImprVar = QStringLiteral("gStFueImpr");
const QString kFueImprCount = QStringLiteral("gInFueImpr");
const QString kNfuImprCount = QStringLiteral("gInNfuImpr");
const QString kTotalCount = QStringLiteral("gInTotalCa");

// A label of the request block: the literal text, 10 pt bold.
void label(Band& band, const QString& name, double l, double t, double w, const QString& text) {
  memo(band, name, l, t, w, 5, text, arialFont(10, true));
}

// A value of the request block: 8 pt.
MemoObject& value(Band& band, const QString& name, double l, double t, double w, double h, const QString& text) {
  return memo(band, name, l, t, w, h, text, arialFont(8));
}

// A zero height gives a horizontal line and a zero width a vertical one.
void line(Band& band, const QString& name, double l, double t, double w, double h) {
  band.add<LineObject>(name, l, t, w, h);
}

// field("COD_EMPL") gives [QryNmVorel."COD_EMPL"], the expression that reads that column of the
// current request.
QString field(const char* name) {
  return QStringLiteral("[QryNmVorel.\"%1\"]").arg(QLatin1String(name));
}

void buildHeader(ReportPage& page) {
  Band& header = page.addBand(BandKind::PageHeader, FrxRNmVorel::kPageHeader, 30);
  header.stretch = true;
  auto& picture = header.add<PictureObject>(FrxRNmVorel::kCompanyPicture, 0, 0, 40, 25);
  picture.source = PictureSource::Field;
  picture.dataSetName = card_data::kQryGnEmpre;
  picture.fieldName = QStringLiteral("BMP_REPO");
  picture.center = true;
  // The name may grow past its 5 mm. The tax number and the titles below use
  // ShiftMode::WhenOverlapped to make way for it, and the band stretches with its content.
  memo(header, FrxRNmVorel::kCompanyName, 40, 3, 120, 5, QStringLiteral("[QryGnEmpre.\"NOM_EMPR\"]"),
       arialFont(10, true))
      .stretch = StretchMode::ActualHeight;
  memo(header, FrxRNmVorel::kTaxNumber, 110, 8, 50, 4, QStringLiteral("NIT: [QryGnEmpre.\"NIT_EMPR\"]"),
       arialFont(8, true))
      .shift = ShiftMode::WhenOverlapped;
  memo(header, FrxRNmVorel::kTitle1, 40, 12, 120, 4, QStringLiteral("Módulo - Generación de Carné QLM"),
       arialFont(8, true))
      .shift = ShiftMode::WhenOverlapped;
  memo(header, FrxRNmVorel::kTitle2, 40, 16, 120, 4, QStringLiteral("Generación de Carné QLM"), arialFont(8, true))
      .shift = ShiftMode::WhenOverlapped;
  // Page, date and time start at 170 mm, right of the name's box, which ends at 160, so they need
  // no shift.
  memo(header, FrxRNmVorel::kPage, 170, 8, 26, 4, QStringLiteral("Página: [PAGE#]"), arialFont(6, true));
  // Calls the FormatDateTime function that the constructor registers, with the session's date
  // format as its pattern.
  memo(header, FrxRNmVorel::kDate, 170, 12, 26, 4, QStringLiteral("Fecha: [FormatDateTime(gStDateFormat, DATE)]"),
       arialFont(6, true));
  memo(header, FrxRNmVorel::kTime, 170, 16, 26, 4, QStringLiteral("Hora: [TIME]"), arialFont(6, true));
}

void buildFooter(ReportPage& page) {
  Band& footer = page.addBand(BandKind::PageFooter, FrxRNmVorel::kPageFooter, 4);
  memo(footer, FrxRNmVorel::kProgram, 0, 0, 40, 4, QStringLiteral("ZentiO: [gStNomProg]"), arialFont(8)).hAlign =
      HAlign::Right;
  memo(footer, FrxRNmVorel::kUser, 60, 0, 50, 4, QStringLiteral("Usuario: [gStCodUsua]"), arialFont(8));
  memo(footer, FrxRNmVorel::kBrand, 110, 0, 50, 4, FrxRNmVorel::kBrandLine, arialFont(8));
  // Takes what is left of the band's width: 195.9 - 160 = 35.9 mm.
  memo(footer, FrxRNmVorel::kMaker, 160, 0, kBandWidth - 160, 4, FrxRNmVorel::kMakerName, arialFont(8));
}

void buildRequestBlock(ReportPage& page) {
  Band& block = page.addBand(BandKind::MasterData, FrxRNmVorel::kBand, 86);
  block.dataSetName = card_data::kQryNmVorel;
  // Links the counts band by name, so it follows each request block. That band is added later, in
  // buildCountsAndSummary, and has to carry this same name.
  block.childName = FrxRNmVorel::kCountsBand;

  // The frame closes at 84 mm in a band of 86, which leaves a 2 mm gap before the counts. The
  // middle line at 29 separates the person's data from the company and the reason.
  line(block, QStringLiteral("LinArriba"), 0, 0, kBandWidth, 0);
  line(block, QStringLiteral("LinMedio"), 0, 29, kBandWidth, 0);
  line(block, QStringLiteral("LinAbajo"), 0, 84, kBandWidth, 0);
  line(block, QStringLiteral("LinIzquierda"), 0, 0, 0, 84);
  line(block, QStringLiteral("LinDerecha"), kBandWidth, 0, 0, 84);

  label(block, QStringLiteral("MemLblTipRegi"), 9, 0, 25, QStringLiteral("Tipo Registro: "));
  // Shows the text beforeRequest chose for the code, not the code stored in the request.
  value(block, FrxRNmVorel::kTipRegi, 35, 0, 58, 5, QStringLiteral("[gStTipRegi]"));
  label(block, QStringLiteral("MemLblTipDocu"), 94, 0, 31, QStringLiteral("Tipo Documento:  "));
  value(block, FrxRNmVorel::kTipDocu, 126, 0, 63, 5, QStringLiteral("[gStTipDocu]"));

  label(block, QStringLiteral("MemLblCodEmpl"), 9, 5.7, 31, QStringLiteral("Identificación"));
  label(block, QStringLiteral("MemLblNombre"), 41, 5.7, 110, QStringLiteral("Nombres y Apellidos"));
  value(block, FrxRNmVorel::kCodEmpl, 9, 11.5, 31, 5, field("COD_EMPL"));
  value(block, FrxRNmVorel::kName, 41, 11.5, 110, 5,
        QStringLiteral("[Trim(QryNmVorel.\"NOM_EMPL\")] [Trim(QryNmVorel.\"APE_EMPL\")]"));

  label(block, QStringLiteral("MemLblGruSang"), 9, 17, 31, QStringLiteral("Grupo Sanguíneo"));
  label(block, QStringLiteral("MemLblFacSang"), 41, 17, 40, QStringLiteral("Factor Sanguíneo"));
  value(block, FrxRNmVorel::kGruSang, 9, 23, 31, 5, field("GRU_SANG"));
  value(block, FrxRNmVorel::kFacSang, 41, 23, 40, 5, field("FAC_SANG"));

  label(block, QStringLiteral("MemLblEmpresa"), 9, 30, 60, QStringLiteral("Nombre Empresa"));
  value(block, FrxRNmVorel::kEmpresa, 9, 36, 181, 5, field("DtfNmbEmpresa"));
  label(block, QStringLiteral("MemLblRmtNive"), 9, 42, 60, QStringLiteral("Dependencia"));
  value(block, FrxRNmVorel::kRmtNive, 9, 48, 181, 5, field("RMT_NIVE"));
  label(block, QStringLiteral("MemLblMotSoli"), 9, 54, 60, QStringLiteral("Motivo de Solicitud"));
  // Twice the height of the other values, for a longer reason; it ends at 70 mm, just above the
  // template text at 71.
  value(block, FrxRNmVorel::kMotSoli, 9, 60, 181, 10, field("MOT_SOLI"));

  // This text and the printed state beside it have no label, so the variables hold complete
  // phrases.
  memo(block, FrxRNmVorel::kTipCarn, 9, 71, 61, 5, QStringLiteral("[gStTipCarn]"), arialFont(10, true));
  memo(block, FrxRNmVorel::kFueImpr, 110, 71, 80, 5, QStringLiteral("[gStFueImpr]"), arialFont(10, true));
  label(block, QStringLiteral("MemLblNroCarn"), 9, 78, 25, QStringLiteral("Nro de Carné"));
  value(block, FrxRNmVorel::kNroCarn, 35, 78, 129, 5, field("NRO_CARN"));
}

void buildCountsAndSummary(ReportPage& page) {
  // A Child band has no data set of its own; it prints through the request block's childName.
  Band& counts = page.addBand(BandKind::Child, FrxRNmVorel::kCountsBand, 13);
  auto& frame = counts.add<ShapeObject>(QStringLiteral("ShpConteo"), 0, 0, kBandWidth, 13);
  frame.frame.setAll(true);
  memo(counts, FrxRNmVorel::kPrinted, 9, 4, 60, 5, QStringLiteral("Carnés Impresos: [gInFueImpr]"),
       arialFont(10, true));
  memo(counts, FrxRNmVorel::kNotPrinted, 70, 4, 65, 5, QStringLiteral("Carnés aun no Impresos: [gInNfuImpr]"),
       arialFont(10, true));
  memo(counts, FrxRNmVorel::kTotal, 136, 4, 55, 5, QStringLiteral("Total No. Carnés: [gInTotalCa]"),
       arialFont(10, true));

  Band& summary = page.addBand(BandKind::Summary, FrxRNmVorel::kSummary, 6);
  // The band's name is filled in from kBand, giving [COUNT(MasterData1)], so the count keeps
  // pointing at the request block if the constant changes.
  memo(summary, FrxRNmVorel::kRecordCount, 0, 1, 120, 5,
       QStringLiteral("Número de Registros de Detalle: [COUNT(%1)]").arg(FrxRNmVorel::kBand), arialFont(10, true));
}

}  // namespace

Report FrxRNmVorel::buildTemplate() {
  Report layout;
  layout.name = kReportName;
  layout.unit = Unit::Millimetre;
  // Session values: the template only declares them, and the data's value handler answers them
  // during the run.
  for (const char* name : {"gStDateFormat", "gStCodUsua", "gStNomProg"})
    layout.variables.push_back({QLatin1String(name), QStringLiteral(" Globales"), QString()});
  layout.variables.push_back({QStringLiteral("gSmCodEmpr"), QStringLiteral(" Reporte"), QString()});
  ReportPage& page = layout.addPage();
  page.name = QStringLiteral("Page1");
  page.paperWidth = kPaperWidth;
  page.paperHeight = kPaperHeight;
  page.orientation = Orientation::Portrait;
  page.marginLeft = page.marginTop = page.marginRight = page.marginBottom = kMargin;
  buildHeader(page);
  buildFooter(page);
  buildRequestBlock(page);
  buildCountsAndSummary(page);
  return layout;
}

FrxRNmVorel::FrxRNmVorel(const CardReportData& data) : FrxRNmVorel(data, buildTemplate()) {}

FrxRNmVorel::FrxRNmVorel(const CardReportData& data, Report layout)
    : CardLayout(std::move(layout), data, {card_data::kQryNmVorel, card_data::kQryGnEmpre}) {
  // Missing arguments are tolerated: without a pattern the installation's date style applies, and
  // without a second argument the moment is a null QDateTime.
  engine_->registerFunction(QStringLiteral("FormatDateTime"), [](const std::vector<Variant>& arguments) {
    const QString pattern = arguments.empty() ? QString() : arguments[0].toDisplayString();
    const QDateTime moment = arguments.size() > 1 ? arguments[1].toDateTime() : QDateTime();
    // An empty pattern writes the date the way the installation writes dates.
    return Variant(pattern.isEmpty() ? util::dateToStr(moment.date()) : util::formatDateTime(pattern, moment));
  });
  engine_->OnStartReport = [this](ReportEngine&) { startRun(); };
  cardBand().BeforePrint = [this](Band&) { beforeRequest(); };
  // A stored layout may lack this band. The handlers are then not hooked, and the counters run on
  // until the next start of a run.
  if (Band* counts = report_.findBand(kCountsBand)) {
    counts->BeforePrint = [this](Band&) { beforeCounts(); };
    counts->AfterPrint = [this](Band&) { afterCounts(); };
  }
}

// Clears what an earlier run left behind. The document text needs this most: an unknown code
// leaves it untouched, so the first request could otherwise show the last text of the previous
// run.
void FrxRNmVorel::startRun() {
  for (const QString& name : {kTipRegiVar, kTipDocuVar, kTipCarnVar, kFueImprVar})
    engine_->setVariable(name, Variant(QString()));
  // The assignment inside the call resets the member and its engine variable together, so the two
  // can't drift apart.
  setCounter(kFueImprCount, gInFueImpr = 0);
  setCounter(kNfuImprCount, gInNfuImpr = 0);
  setCounter(kTotalCount, 0);
}

// Runs before each request block prints, so the variables are ready when its memos are expanded.
// It translates the codes to texts and counts the request once, as printed or not printed.
void FrxRNmVorel::beforeRequest() {
  const QString tipRegi = requestText(QStringLiteral("TIP_REGI"));
  // Codes are compared exactly; an empty or unknown one gets the last text.
  if (tipRegi == QLatin1String("E"))
    engine_->setVariable(kTipRegiVar, Variant(QStringLiteral("Empleado")));
  else if (tipRegi == QLatin1String("X"))
    engine_->setVariable(kTipRegiVar, Variant(QStringLiteral("Externo")));
  else
    engine_->setVariable(kTipRegiVar, Variant(QStringLiteral("NO EXISTE EN LA BASE DE DATOS")));

  // An unknown document code keeps the text of the request before.
  const QString tipDocu = requestText(QStringLiteral("TIP_DOCU"));
  if (tipDocu == QLatin1String("C"))
    engine_->setVariable(kTipDocuVar, Variant(QStringLiteral("Cédula de Ciudadanía")));
  else if (tipDocu == QLatin1String("E"))
    engine_->setVariable(kTipDocuVar, Variant(QStringLiteral("Cédula de Extrangería")));
  else if (tipDocu == QLatin1String("T"))
    engine_->setVariable(kTipDocuVar, Variant(QStringLiteral("Tarjeta de Identidad")));

  // The default for every registration type but "E"; TIP_CARN is not even read for those requests.
  QString cardTemplate = QStringLiteral("Tarjeta de Visitante Especial");
  if (tipRegi == QLatin1String("E")) {
    // Codes other than "C", "S" and "A", an empty one included, fall to the last text.
    const QString tipCarn = requestText(QStringLiteral("TIP_CARN"));
    if (tipCarn == QLatin1String("C"))
      cardTemplate = QStringLiteral("Plantilla UVK con Funciones.");
    else if (tipCarn == QLatin1String("S"))
      cardTemplate = QStringLiteral("Plantilla UVK sin Funciones.");
    else if (tipCarn == QLatin1String("A"))
      cardTemplate = QStringLiteral("Plantilla Administración.");
    else
      cardTemplate = QStringLiteral("Plantilla Quelmaras.");
  }
  engine_->setVariable(kTipCarnVar, Variant(cardTemplate));

  // Only an exact "S" counts as printed; an empty value counts as not printed.
  if (requestText(QStringLiteral("FUE_IMPR")) == QLatin1String("S")) {
    engine_->setVariable(kFueImprVar, Variant(QStringLiteral("Ya fue Impreso.")));
    // The increment comes first, so the engine variable receives the new count.
    setCounter(kFueImprCount, ++gInFueImpr);
  } else {
    engine_->setVariable(kFueImprVar, Variant(QStringLiteral("No ha sido Impreso.")));
    setCounter(kNfuImprCount, ++gInNfuImpr);
  }
}

// Adds up the two counters just before the band shows them. After one request already printed they
// stand at 1 and 0, so the total is 1.
void FrxRNmVorel::beforeCounts() {
  setCounter(kTotalCount, gInFueImpr + gInNfuImpr);
}

// Clearing has to wait until the band has printed, or its memos would show zeros. The next counts
// band then covers only the requests after this one. The total keeps its value until beforeCounts
// sets it again.
void FrxRNmVorel::afterCounts() {
  setCounter(kFueImprCount, gInFueImpr = 0);
  setCounter(kNfuImprCount, gInNfuImpr = 0);
}

// Copies a count to the engine variable the memos read. The members hold the working value;
// changing one without this call leaves the printed figure behind.
void FrxRNmVorel::setCounter(const QString& name, int value) {
  engine_->setVariable(name, Variant(static_cast<std::int32_t>(value)));
}

}  // namespace zentio::cardrequest
