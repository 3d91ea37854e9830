/*
 * Binds the report data sets a layout asks for to its engine and runs that engine into memory, a
 * page sink or a PDF. Binding happens once, in the constructor, so a missing data set stops the
 * layout before any page is made.
 */
#include "cardrequest/layouts/card_layout.h"

#include "report/pdf_renderer.h"
#include "report/report_error.h"

#include <QFile>

namespace zentio::cardrequest {

namespace {

// An unknown name and a data set left unset both give nullptr, which the constructor reports as
// the same error.
db::DataSet* dataSetNamed(const CardReportData& data, const QString& name) {
  if (name == card_data::kQryNmVorel) return data.requests;
  if (name == card_data::kQryBiFoemp) return data.photos;
  if (name == card_data::kQryGnEmpre) return data.company;
  if (name == card_data::kQryBiCargo) return data.position;
  if (name == card_data::kCdsLogoEmpr) return data.logo;
  return nullptr;
}

}  // namespace

CardLayout::CardLayout(report::Report layout, const CardReportData& data, const QStringList& dataSetsUsed)
    : report_(std::move(layout)), data_(data), engine_(std::make_unique<report::ReportEngine>(report_)) {
  for (const QString& name : dataSetsUsed) {
    db::DataSet* dataSet = dataSetNamed(data_, name);
    if (!dataSet)
      throw report::ReportError(QStringLiteral("The layout %1 needs the data set '%2'").arg(report_.name, name));
    report::ReportDataSet& bound = engine_->addDataSet(name, *dataSet);
    // Only the request set carries the cursor events, through which the data module moves the
    // other sets to the current request.
    if (name == card_data::kQryNmVorel) {
      bound.OnFirst = data_.OnFirst;
      bound.OnNext = data_.OnNext;
    }
  }
  engine_->OnGetValue = data_.OnGetValue;
}

CardLayout::~CardLayout() = default;

report::Document CardLayout::prepare() {
  return engine_->prepare();
}

void CardLayout::prepare(report::PageSink& sink) {
  engine_->prepare(sink);
}

bool CardLayout::writePdf(const QString& fileName) {
  int pages = 0;
  {
    // The inner block destroys the renderer before the file is looked for, so the page count has
    // to be taken inside it.
    report::PdfRenderer pdf(fileName, report_.name);
    prepare(pdf);
    pages = pdf.pageCount();
  }
  return pages > 0 && QFile::exists(fileName);
}

QString CardLayout::requestText(const QString& fieldName) const {
  return data_.requests->fieldByName(fieldName).asString();
}

// Returns the first master band in page order. A template without one raises an error, since the
// layout's rules would have nothing to attach to.
report::Band& CardLayout::cardBand() {
  for (report::ReportPage& page : report_.pages)
    for (report::Band& band : page.bands)
      if (band.kind == report::BandKind::MasterData) return band;
  throw report::ReportError(QStringLiteral("The layout %1 has no card band").arg(report_.name));
}

}  // namespace zentio::cardrequest
