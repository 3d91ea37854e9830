// The spreadsheet writer: its checks and messages, the limits of the spreadsheet versions, column letters, the
// column formats, and workbooks read back with python3's zipfile and the sheet XML.

#include "export/tscexcelexport.h"

#include "export/excel_formats.h"
#include "export/excel_limits.h"
#include "file_readers.h"
#include "local_records.h"
#include "util/exceptions.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zentio::exporting {
namespace {

using db::FieldType;
using db::Variant;

// Checks the spreadsheet export from its limit and format rules up to finished workbooks.
// messageOf turns a raised Exception into its text, and reports a failure when nothing is raised,
// so tests can compare the exact wording. The fixture wires writer_ to data_ and to prompts that
// answer with target_ and record what they are asked or told. A test picks the fields in Campos,
// calls ExportDataSet, then looks at the recorded questions, messages and log entries or reads the
// workbook back from disk. The dataset and Campos have to be set before the call, as the first
// checks refuse an export without them.
QString messageOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const Exception& e) {
    return e.message();
  }
  ADD_FAILURE() << "no error raised";
  return {};
}

TEST(ExcelLimitsTest, ColumnLettersCountInTwentySixesUpToTheVersionsLimit) {
  // The letters have no zero digit: Z is 26 and AA is 27, so ZZ is 26 * 26 + 26 = 702 and AAA
  // follows at 703. XFD is 24 * 676 + 6 * 26 + 4 = 16384, the last column allowed here.
  const std::pair<int, const char*> cases[] = {{1, "A"},   {26, "Z"},   {27, "AA"},  {28, "AB"},   {52, "AZ"},
                                               {53, "BA"}, {256, "IV"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
  for (const auto& [column, letters] : cases) {
    SCOPED_TRACE(column);
    EXPECT_EQ(columnLetters(column, 16384), QString::fromLatin1(letters));
  }
  // The limit is an argument, so the same function refuses column 257, one past IV, when version
  // 11 allows 256.
  EXPECT_EQ(messageOf([] { columnLetters(257, limitsForVersion(11).maxColumns); }),
            QStringLiteral("El número máximo de columnas (256) ha sido alcanzado."));
}

TEST(ExcelLimitsTest, OlderVersionsHaveTheSmallerLimits) {
  struct Case {
    // Rows and columns grow from version 12 on, but the text length doesn't follow the version: 9
    // has 99999 while 8 and 11 have 910. A number as high as 99 gets the same limits as 16.
    int version, rows, columns, chars;
  } cases[] = {{8, 65536, 256, 910},        {9, 65536, 256, 99999},      {11, 65536, 256, 910},
               {12, 1048576, 16384, 99999}, {16, 1048576, 16384, 99999}, {99, 1048576, 16384, 99999}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    const ExcelLimits limits = limitsForVersion(c.version);
    EXPECT_EQ(limits.maxRows, c.rows);
    EXPECT_EQ(limits.maxColumns, c.columns);
    EXPECT_EQ(limits.maxStringLength, c.chars);
  }
}

TEST(ExcelFormatsTest, SuiteDatePatternsBecomeSpreadsheetCodes) {
  // The suite writes minutes as nn, while spreadsheet codes use mm for months and minutes alike
  // and tell them apart by the hours or seconds next to them. Both spellings of the half-day mark
  // end as AM/PM.
  const std::pair<const char*, const char*> cases[] = {{"dd/mm/yyyy", "dd/mm/yyyy"},
                                                       {"dd/mm/yyyy hh:nn:ss", "dd/mm/yyyy hh:mm:ss"},
                                                       {"hh:nn AMPM", "hh:mm AM/PM"},
                                                       {"h:nn am/pm", "h:mm AM/PM"},
                                                       {"yyyy-mm-dd", "yyyy-mm-dd"}};
  for (const auto& [suite, sheet] : cases) {
    SCOPED_TRACE(suite);
    EXPECT_EQ(spreadsheetDateFormat(QString::fromLatin1(suite)), QString::fromLatin1(sheet));
  }
}

class ExcelExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    target_ = dir_.filePath(QStringLiteral("solicitudes.xlsx"));
    writer_.Dataset = &data_;
    writer_.Prompts.saveFile = [this](const SaveFileQuestion& question) -> std::optional<QString> {
      asked_.push_back(question);
      return target_;
    };
    writer_.Prompts.information = [this](const QString& text) { told_ << text; };
    writer_.Prompts.showWaiting = [this](const QString& text) { waiting_ << text; };
    writer_.Prompts.closeWaiting = [this] { waiting_ << QStringLiteral("closed"); };
    writer_.Log = [this](const ExportRecord& record) { logged_.push_back(record); };
  }
  // Two rows with different jobs: the first has a value in each field, with blanks around the name
  // to be trimmed, and the second is null except for the name and the Boolean, so it shows which
  // cells stay out of the sheet.
  void fillRequests() {
    testing::fillDataSet(data_,
                         {{QStringLiteral("COD_EMPL"), FieldType::Float},
                          {QStringLiteral("NOM_EMPL"), FieldType::String, 60},
                          {QStringLiteral("VAL_SOLI"), FieldType::Float},
                          {QStringLiteral("NRO_CARN"), FieldType::Integer},
                          {QStringLiteral("FEC_SOLI"), FieldType::Date},
                          {QStringLiteral("ACT_HORA"), FieldType::DateTime},
                          {QStringLiteral("OBS_SOLI"), FieldType::Memo},
                          {QStringLiteral("IND_IMPR"), FieldType::Boolean}},
                         {{Variant(79123456.0), Variant("  Ana Pérez  "), Variant(1234.5), Variant(std::int32_t{7}),
                           Variant(QDate(2024, 5, 1)), Variant(QDateTime(QDate(2024, 5, 1), QTime(14, 30))),
                           Variant("corta"), Variant(true)},
                          {Variant::null(), Variant("Luis"), Variant::null(), Variant::null(), Variant::null(),
                           Variant::null(), Variant::null(), Variant(false)}});
    // One field gets a label and one a number format of its own; the rest show what the writer
    // falls back on.
    data_.fieldByName(QStringLiteral("NOM_EMPL")).setDisplayLabel(QStringLiteral("Nombre"));
    data_.fieldByName(QStringLiteral("VAL_SOLI")).setDisplayFormat(QStringLiteral("#,##0.00"));
  }

  QTemporaryDir dir_;
  QString target_;
  db::ClientDataSet data_{QStringLiteral("QryNmVorel")};
  TscExcelExport writer_;
  std::vector<SaveFileQuestion> asked_;
  QStringList told_, waiting_;
  std::vector<ExportRecord> logged_;
};

// Each step mends what the step before complained of, so the next check is the one reached:
// dataset, fields, records, then binary fields.
TEST_F(ExcelExportTest, TheChecksStopTheExportWithTheirMessages) {
  TscExcelExport bare;
  EXPECT_EQ(messageOf([&] { bare.ExportDataSet(); }), QStringLiteral("Propiedad Dataset no ha sido asignada."));
  fillRequests();
  EXPECT_EQ(messageOf([&] { writer_.ExportDataSet(); }),
            QStringLiteral("Los campos a Exportar no han sido asignados."));
  writer_.Campos = {QStringLiteral("NOM_EMPL")};
  data_.emptyDataSet();
  EXPECT_EQ(messageOf([&] { writer_.ExportDataSet(); }),
            QStringLiteral("La consulta no contiene registros para exportar."));
  testing::fillDataSet(data_, {{QStringLiteral("FOT_EMPL"), FieldType::Blob}}, {{Variant(QByteArray("png"))}});
  writer_.Campos = {QStringLiteral("FOT_EMPL")};
  EXPECT_EQ(messageOf([&] { writer_.ExportDataSet(); }),
            QStringLiteral("La consulta tiene campos Binarios los cuales no pueden ser exportados a MS Excel.\rValide "
                           "por favor."));
  // The refusals come before the file question, the log entry and the waiting window.
  EXPECT_TRUE(asked_.empty());
  EXPECT_TRUE(logged_.empty());
  EXPECT_TRUE(waiting_.isEmpty());
}

TEST_F(ExcelExportTest, AWorkbookHoldsTheHeaderTheValuesAndTheColumnFormats) {
  fillRequests();
  // The order here is the column order of the sheet: NOM_EMPL lands in column A although it is the
  // second field of the dataset.
  writer_.Campos = {QStringLiteral("NOM_EMPL"), QStringLiteral("COD_EMPL"), QStringLiteral("VAL_SOLI"),
                    QStringLiteral("NRO_CARN"), QStringLiteral("FEC_SOLI"), QStringLiteral("ACT_HORA"),
                    QStringLiteral("OBS_SOLI"), QStringLiteral("IND_IMPR")};
  writer_.ExportDataSet();
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].caption, QStringLiteral("Guardar Como"));
  EXPECT_EQ(asked_[0].filter, QStringLiteral("Libro de Excel (*.xlsx)|*.xlsx"));
  EXPECT_EQ(asked_[0].defaultExtension, QStringLiteral("xlsx"));
  EXPECT_EQ(waiting_, (QStringList{QStringLiteral("Exportando a Excel, espere por favor."), QStringLiteral("closed")}));
  EXPECT_EQ(told_, QStringList{QStringLiteral("Se ha generado el archivo Excel correctamente.\rValide por favor.")});
  ASSERT_EQ(logged_.size(), 1u);
  EXPECT_EQ(logged_[0].kind, QStringLiteral("EXCEL"));
  EXPECT_EQ(logged_[0].fields, writer_.Campos);
  EXPECT_EQ(logged_[0].rows, 2);

  const QJsonObject book = testing::readXlsx(target_);
  EXPECT_EQ(book[QStringLiteral("sheet")].toString(), QStringLiteral("ZentiO - QryNmVorel"));
  const QJsonObject cells = book[QStringLiteral("cells")].toObject();
  const auto cell = [&](const char* at) { return cells[QString::fromLatin1(at)].toObject(); };
  // The header shows the display label where one was set and the field name elsewhere.
  const QStringList header = {"Nombre",   "COD_EMPL", "VAL_SOLI", "NRO_CARN",
                              "FEC_SOLI", "ACT_HORA", "OBS_SOLI", "IND_IMPR"};
  for (int c = 0; c < header.size(); ++c) {
    const QString at = columnLetters(c + 1, 16384) + QLatin1Char('1');
    EXPECT_EQ(cells[at].toObject()[QStringLiteral("v")].toString(), header[c]) << at.toStdString();
  }
  // Dates arrive as day serials counted from 1899-12-30: 2024-05-01 is 45413, and 14:30 adds 14.5
  // / 24 of a day, about 0.604.
  struct Expected {
    const char* at;
    QJsonValue value;
    const char* format;
  } expected[] = {
      {"A2", QStringLiteral("Ana Pérez"), "@"},  // trimmed
      {"B2", 79123456.0, "0"},                   // an identification keeps its digits
      {"C2", 1234.5, "#,##0.00"},
      {"D2", 7.0, "0"},
      {"E2", 45413.0, "dd/mm/yyyy"},
      {"F2", 45413.0 + 14.5 / 24, "dd/mm/yyyy hh:mm"},  // the first record has a time
      {"G2", QStringLiteral("corta"), "@"},
      {"H2", true, "General"},
      {"A3", QStringLiteral("Luis"), "@"},
      {"H3", false, "General"},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.at);
    const QJsonObject c = cell(e.at);
    // Numbers get a small tolerance because the time fraction has no exact binary form; texts and
    // Booleans have to match exactly.
    if (e.value.isDouble()) {
      EXPECT_NEAR(c[QStringLiteral("v")].toDouble(), e.value.toDouble(), 1e-9);
    } else {
      EXPECT_EQ(c[QStringLiteral("v")], e.value);
    }
    EXPECT_EQ(c[QStringLiteral("fmt")].toString(), QString::fromLatin1(e.format));
  }
  // Nulls stay empty.
  for (const char* empty : {"B3", "C3", "D3", "E3", "F3", "G3"})
    EXPECT_FALSE(cells.contains(QString::fromLatin1(empty))) << empty;
  // A column whose data size passes 30 takes it as its width.
  EXPECT_NEAR(book[QStringLiteral("cols")].toObject()[QStringLiteral("1")].toDouble(), 60.0, 1.0);
}

TEST_F(ExcelExportTest, AMemoIsCutToItsFirstThirtyThousandCharacters) {
  QString memo;
  // Neighbouring characters differ, so a piece that starts one character too late would fail the
  // comparison even at the right length.
  for (int i = 0; i < 40000; ++i) memo += QChar(u'a' + i % 26);
  testing::fillDataSet(data_, {{QStringLiteral("OBS_SOLI"), FieldType::Memo}}, {{Variant(memo)}});
  writer_.Campos = {QStringLiteral("OBS_SOLI")};
  writer_.ExportDataSet();
  const QString written = testing::readXlsx(target_)[QStringLiteral("cells")]
                              .toObject()[QStringLiteral("A2")]
                              .toObject()[QStringLiteral("v")]
                              .toString();
  EXPECT_EQ(written.size(), 30000);
  EXPECT_EQ(written, memo.left(30000));
}

TEST_F(ExcelExportTest, TextsOutsideTheBasicPlaneAndBrokenSurrogatesReachTheSheetAsTheReaderDecodesThem) {
  // stored is what the dataset holds and read is what must come back. They differ in the last
  // case, where the lone high surrogate D800 can't be encoded as UTF-8 and comes back as U+FFFD.
  const struct {
    QString stored;
    QString read;
  } cases[] = {
      {QStringLiteral("Ñandú ĳ €"), QStringLiteral("Ñandú ĳ €")},  // two and three bytes
      {QString::fromUtf8("carn\xC3\xA9 \xF0\x9F\x98\x80"), QString::fromUtf8("carn\xC3\xA9 \xF0\x9F\x98\x80")},  // four
      {QString(u'a') + QChar(0xD800) + QChar(u'b'), QString(u'a') + QChar(0xFFFD) + QChar(u'b')},  // unpaired
  };
  std::vector<std::vector<Variant>> rows;
  rows.reserve(std::size(cases));
  for (const auto& c : cases) rows.push_back({Variant(c.stored)});
  testing::fillDataSet(data_, {{QStringLiteral("NOM_EMPL"), FieldType::String, 40}}, rows);
  writer_.Campos = {QStringLiteral("NOM_EMPL")};
  writer_.ExportDataSet();
  const QJsonObject cells = testing::readXlsx(target_)[QStringLiteral("cells")].toObject();
  // Row 1 holds the header, so the first text is in A2.
  int row = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(row);
    EXPECT_EQ(cells[QStringLiteral("A%1").arg(row++)].toObject()[QStringLiteral("v")].toString(), c.read);
  }
}

TEST_F(ExcelExportTest, MoreRecordsThanTheVersionHoldsStopBeforeAnyFileIsWritten) {
  // 70000 records pass the 65536 rows of version 11 but fit in the 1048576 of the newer ones.
  std::vector<std::vector<Variant>> rows(70000, std::vector<Variant>{Variant(std::int32_t{1})});
  testing::fillDataSet(data_, {{QStringLiteral("NRO_CARN"), FieldType::Integer}}, rows);
  writer_.Campos = {QStringLiteral("NRO_CARN")};
  writer_.setVersion(11);
  EXPECT_EQ(messageOf([&] { writer_.ExportDataSet(); }),
            QStringLiteral("Se produjo un error durante la exportación: Se ha sobrepasado la cantidad de registros "
                           "permitidos para la versión de Excel."));
  EXPECT_FALSE(QFile::exists(target_));
  EXPECT_TRUE(logged_.empty());
  // The waiting window was already open when the limit stopped the export, so it has to be closed
  // on the failing way too.
  EXPECT_EQ(waiting_.last(), QStringLiteral("closed"));
  // The version without a spreadsheet program takes them.
  writer_.setVersion(kNoSpreadsheetVersion);
  writer_.ExportDataSet();
  EXPECT_EQ(testing::readXlsx(target_)[QStringLiteral("rows")].toInt(), 70001);
}

TEST_F(ExcelExportTest, NothingIsWrittenWhenTheLogRefusesOrTheDialogIsCancelled) {
  fillRequests();
  writer_.Campos = {QStringLiteral("NOM_EMPL")};
  // An error raised by the log ends the export with its own text, without the prefix that the
  // record limit gets above.
  writer_.Log = [](const ExportRecord&) { throw EExportLogError(QStringLiteral("rechazado")); };
  EXPECT_EQ(messageOf([&] { writer_.ExportDataSet(); }), QStringLiteral("rechazado"));
  EXPECT_FALSE(QFile::exists(target_));
  // A missing log counts as a refusal too: without a record there is no export.
  writer_.Log = nullptr;
  EXPECT_TRUE(messageOf([&] { writer_.ExportDataSet(); }).startsWith(QStringLiteral("No fue posible registrar")));
  EXPECT_FALSE(QFile::exists(target_));
  writer_.Log = [this](const ExportRecord& record) { logged_.push_back(record); };
  writer_.Prompts.saveFile = [](const SaveFileQuestion&) { return std::optional<QString>(); };
  // Called outside messageOf because a cancelled dialog is a normal end: no error, no log entry
  // and no message.
  writer_.ExportDataSet();
  EXPECT_FALSE(QFile::exists(target_));
  EXPECT_TRUE(logged_.empty());
  EXPECT_TRUE(told_.isEmpty());
  // Hidden files are listed as well, so a temporary file left beside the target by one of the
  // three attempts would show up.
  EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

}  // namespace
}  // namespace zentio::exporting
