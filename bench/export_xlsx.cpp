// The spreadsheet export against libxlsxwriter writing the same cells directly, in the same run: 100,000
// records of 13 columns (texts, numbers, dates) to .xlsx in constant memory. Prints the time ratio (goal: at most
// 1.3) and how much the process grows while the exporter writes (goal: under 50 MB), with the sizes of both files.

#include "export/tscexcelexport.h"

#include "db/client_dataset.h"

#include "measure.h"

#include <xlsxwriter.h>

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using zentio::db::ClientDataSet;
using zentio::db::DataPacket;
using zentio::db::FieldType;
using zentio::db::Variant;

namespace {

// Builds one packet in memory and writes it to .xlsx by two routes: TscExcelExport reads it
// through a loaded ClientDataSet, and writeDirectly takes the values straight from the packet.
// main times the two in turn and keeps the fastest run of each. Memory is measured in a separate
// export after the timings, when the packet and the dataset are already resident and so stay out
// of the growth.
constexpr int kRows = 100000;

// Values go in by position, so each row must follow the order of the 13 fields above it.
DataPacket requests() {
  DataPacket packet;
  packet.fields = {
      {QStringLiteral("COD_EMPR"), FieldType::SmallInt},   {QStringLiteral("COD_EMPL"), FieldType::Float},
      {QStringLiteral("NOM_EMPL"), FieldType::String, 25}, {QStringLiteral("APE_EMPL"), FieldType::String, 40},
      {QStringLiteral("TIP_DOCU"), FieldType::String, 1},  {QStringLiteral("GRU_SANG"), FieldType::String, 3},
      {QStringLiteral("NOM_EMPR"), FieldType::String, 80}, {QStringLiteral("RMT_SOLI"), FieldType::Integer},
      {QStringLiteral("NRO_CARN"), FieldType::SmallInt},   {QStringLiteral("VAL_SOLI"), FieldType::Float},
      {QStringLiteral("FEC_SOLI"), FieldType::Date},       {QStringLiteral("ACT_HORA"), FieldType::DateTime},
      {QStringLiteral("MOT_SOLI"), FieldType::Memo}};
  packet.rows.reserve(kRows);
  const QDate day(2024, 1, 1);
  for (int i = 0; i < kRows; ++i) {
    // The casts give the SmallInt columns 16-bit values, and i % 30000 keeps NRO_CARN under the
    // limit of 32,767: record 30,000 starts again at 0.
    packet.rows.push_back({Variant(static_cast<std::int16_t>(1 + i % 2)), Variant(79000000.0 + i),
                           Variant(QStringLiteral("Nombre %1").arg(i)),
                           Variant(QStringLiteral("Apellido Segundo %1").arg(i)), Variant("C"), Variant("O+"),
                           Variant("ZENTIO COLOMBIA S.A.S."), Variant(std::int32_t{i}),
                           Variant(static_cast<std::int16_t>(i % 30000)), Variant(1234.5 + i),
                           Variant(day.addDays(i % 365)), Variant(QDateTime(day.addDays(i % 365), QTime(8, i % 60))),
                           Variant(QStringLiteral("Renovación del carné por pérdida, solicitud %1").arg(i))});
  }
  return packet;
}

// The same cells, written by libxlsxwriter alone from values already in C form.
void writeDirectly(const QString& fileName, const DataPacket& packet) {
  struct Row {
    std::vector<double> numbers;
    std::vector<QByteArray> texts;
  };
  lxw_workbook_options options{};
  // In this mode the library keeps only the current row in memory, so cells must be written row by
  // row, from the top down; a finished row cannot be reached again.
  options.constant_memory = LXW_TRUE;
  const QByteArray path = QFile::encodeName(fileName);
  lxw_workbook* workbook = workbook_new_opt(path.constData(), &options);
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, "ZentiO - QryNmVorel");
  lxw_format* text = workbook_add_format(workbook);
  format_set_num_format(text, "@");
  lxw_format* date = workbook_add_format(workbook);
  format_set_num_format(date, "dd/mm/yyyy");
  lxw_format* number = workbook_add_format(workbook);
  format_set_num_format(number, "#,##0.00");
  for (std::size_t c = 0; c < packet.fields.size(); ++c)
    worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), packet.fields[c].name.toUtf8().constData(), nullptr);
  // Spreadsheet dates are days counted from this one, with the time as a fraction. Record 0 has
  // ACT_HORA 2024-01-01 08:00, which becomes 45292 + 28,800,000 / 86,400,000 = 45292.333.
  static const QDate zero(1899, 12, 30);
  for (std::size_t r = 0; r < packet.rows.size(); ++r) {
    // Row 0 holds the column names, so record 0 goes to row 1.
    const auto row = static_cast<lxw_row_t>(r + 1);
    for (std::size_t c = 0; c < packet.fields.size(); ++c) {
      const Variant& v = packet.rows[r][c];
      const auto col = static_cast<lxw_col_t>(c);
      // The column's type picks the cell's kind and format. SmallInt, Integer and Float all fall
      // to the default, so a COD_EMPR of 1 shows with two decimals.
      switch (packet.fields[c].type) {
        case FieldType::String:
        case FieldType::Memo: worksheet_write_string(sheet, row, col, v.toString().toUtf8().constData(), text); break;
        case FieldType::Date:
        case FieldType::DateTime: {
          const QDateTime dt = v.toDateTime();
          worksheet_write_number(sheet, row, col,
                                 zero.daysTo(dt.date()) + dt.time().msecsSinceStartOfDay() / 86400000.0, date);
          break;
        }
        default: worksheet_write_number(sheet, row, col, v.toDouble(), number);
      }
    }
  }
  // Finishes the file and frees the workbook with its sheet and formats, so none of those pointers
  // may be used afterwards. Its time counts in the direct run.
  workbook_close(workbook);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  const DataPacket packet = requests();
  ClientDataSet data(QStringLiteral("QryNmVorel"));
  data.loadPacket(packet);
  data.open();

  const QString direct = dir.filePath(QStringLiteral("direct.xlsx"));
  const QString exported = dir.filePath(QStringLiteral("export.xlsx"));
  zentio::exporting::TscExcelExport writer;
  writer.Dataset = &data;
  // Names every column in packet order, so the exporter writes the same 13 columns as
  // writeDirectly.
  for (const auto& def : packet.fields) writer.Campos << def.name;
  writer.FileName = exported;
  // Drops the record it is given, so no log writing from this callback enters the times.
  writer.Log = [](const zentio::exporting::ExportRecord&) {};

  // The two alternate, so that a shared machine's load weighs on both alike; the best run of each counts.
  double directMs = 1e300;
  // Starts above any real time, so the first run always replaces it.
  double exportMs = 1e300;
  for (int run = 0; run < 5; ++run) {
    // One run per turn; std::min keeps the best of the five.
    directMs = std::min(directMs, zentio::bench::bestOf(1, [&] { writeDirectly(direct, packet); }));
    exportMs = std::min(exportMs, zentio::bench::bestOf(1, [&] { writer.ExportDataSet(); }));
  }

  // The order matters: the resident size is read first and the peak reset after it, because VmHWM
  // would otherwise still hold the highest point of the earlier runs. What those runs left
  // resident is part of before, not of the growth.
  const long before = zentio::bench::statusKb("VmRSS");
  zentio::bench::resetPeak();
  writer.ExportDataSet();
  const long growthKb = zentio::bench::statusKb("VmHWM") - before;

  std::printf(
      "xlsx export of %d records x %zu columns: %.0f ms, libxlsxwriter directly %.0f ms, ratio %.2f (goal <= 1.3)\n",
      kRows, packet.fields.size(), exportMs, directMs, exportMs / directMs);
  // The exported file is the one from the memory run, which overwrote those of the timed runs.
  std::printf("files: %lld bytes exported, %lld bytes directly\n", static_cast<long long>(QFileInfo(exported).size()),
              static_cast<long long>(QFileInfo(direct).size()));
  std::printf("memory growth while exporting: %.1f MB (goal < 50 MB)\n", static_cast<double>(growthKb) / 1024.0);
  // The goals are only printed: a ratio above 1.3 still ends with 0.
  return 0;
}
