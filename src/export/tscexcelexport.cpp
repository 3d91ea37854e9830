/*
 * Writes the chosen fields of a dataset to an .xlsx workbook through libxlsxwriter. ExportDataSet
 * checks the input, settles the limits and the target file, records the export and then hands the
 * resolved fields to writeWorkbook. That method sets up the columns and the header, streams the
 * records row by row into a partial file and puts it in the target's place once it has closed
 * without error. Scope guards undo the waiting window, the disabled controls and the partial file
 * on every way out.
 */
#include "export/tscexcelexport.h"

#include "export/excel_formats.h"
#include "export/export_fields.h"
#include "util/exceptions.h"
#include "util/scope_exit.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <malloc.h>

#include <map>
#include <string>

namespace zentio::exporting {

namespace {

const QString kNoDataset = QStringLiteral("Propiedad Dataset no ha sido asignada.");
const QString kNoFields = QStringLiteral("Los campos a Exportar no han sido asignados.");
const QString kNoRecords = QStringLiteral("La consulta no contiene registros para exportar.");
const QString kBinaryFields = QStringLiteral(
    "La consulta tiene campos Binarios los cuales no pueden ser exportados a MS Excel.\rValide por favor.");
const QString kWaiting = QStringLiteral("Exportando a Excel, espere por favor.");
const QString kTooManyRows =
    QStringLiteral("Se ha sobrepasado la cantidad de registros permitidos para la versión de Excel.");
const QString kDone = QStringLiteral("Se ha generado el archivo Excel correctamente.\rValide por favor.");
const QString kFailed = QStringLiteral("Se produjo un error durante la exportación: ");

// Every this many records the process hands its idle memory pages back.
constexpr int kTrimEvery = 40000;

// The spreadsheet's day number: days since 1899-12-30 and the fraction of the day.
double serialOf(const QDateTime& value) {
  // Noon on 1900-01-01 gives 2.5: two days after the zero date and half a day. A time on the zero
  // date itself is the fraction alone, so 06:00 gives 0.25.
  static const QDate zero(1899, 12, 30);
  const QTime t = value.time();
  return static_cast<double>(zero.daysTo(value.date())) + t.msecsSinceStartOfDay() / 86400000.0;
}

bool hasTimePart(const QDateTime& value) {
  return value.isValid() && value.time().msecsSinceStartOfDay() != 0;
}

// The UTF-8 form of a text into a buffer kept across cells, so that writing a text cell allocates nothing once
// the buffer has grown; an unpaired surrogate becomes U+FFFD, as QString::toUtf8 makes it.
const char* utf8Of(QStringView text, std::string& out) {
  out.clear();
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    char32_t u = text[i].unicode();
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
      continue;
    }
    if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
      // The index moves past the low half here, otherwise the next turn would take it for an
      // unpaired surrogate.
      u = QChar::surrogateToUcs4(static_cast<char16_t>(u), text[++i].unicode());
    } else if (QChar::isSurrogate(u)) {
      u = 0xFFFD;
    }
    if (u < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (u >> 6)));
    } else if (u < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (u >> 12)));
      out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (u >> 18)));
      out.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    }
    // The longer forms share this last byte with the low six bits: U+20AC takes the three-byte
    // branch and comes out as E2 82 AC.
    if (u >= 0x80) out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  }
  // The pointer leads into the caller's buffer and holds only until the buffer changes, so each
  // text must be written before the next one is converted.
  return out.c_str();
}

QString lxwText(lxw_error error) {
  return QString::fromUtf8(lxw_strerror(error));
}

}  // namespace

void TscExcelExport::setVersion(int version) {
  // The version and its limits change together; setting one alone would check an export against
  // the wrong limits.
  version_ = version;
  limits_ = limitsForVersion(version);
}

QString TscExcelExport::sheetName() const {
  // A blank title falls back on a prefix and the dataset's name, but only when a dataset is set;
  // otherwise the blank title stays.
  QString name =
      WorkSheetTitle.trimmed().isEmpty() && Dataset ? QStringLiteral("ZentiO - ") + Dataset->name() : WorkSheetTitle;
  // A sheet name holds at most 31 characters and none of []:*?/\ .
  for (const QChar bad : {u'[', u']', u':', u'*', u'?', u'/', u'\\'}) name.replace(bad, QLatin1Char('_'));
  // Each replacement above is one character for one, so "A/B" becomes "A_B" and the cut counts the
  // same characters before and after.
  return name.left(31);
}

void TscExcelExport::checkDataSet() const {
  // This test must come first, since the later ones dereference the pointer.
  if (!Dataset) throw Exception(kNoDataset);
  if (Campos.isEmpty()) throw Exception(kNoFields);
  if (!Dataset->active() || Dataset->isEmpty()) throw Exception(kNoRecords);
  for (const QString& name : Campos) {
    if (isBinaryField(Dataset->fieldByName(name))) throw Exception(kBinaryFields);
  }
}

void TscExcelExport::ExportDataSet() {
  // Called outside the try block and before the waiting window opens, so its messages reach the
  // user without the failure prefix.
  checkDataSet();
  if (Prompts.showWaiting) Prompts.showWaiting(kWaiting);
  // Closes the window on success, on an exception and on the plain returns of a cancelled dialog.
  util::ScopeExit closeWaiting([this] {
    if (Prompts.closeWaiting) Prompts.closeWaiting();
  });
  try {
    setVersion(version_);
    std::vector<db::Field*> fields;
    fields.reserve(static_cast<std::size_t>(Campos.size()));
    // Resolved once, in the order of Campos, which becomes the column order of the sheet.
    for (const QString& name : Campos) fields.push_back(&Dataset->fieldByName(name));
    for (int c = 1; c <= static_cast<int>(fields.size()); ++c) columnLetters(c, limits_.maxColumns);
    // The header takes a row of its own: with a limit of 100 rows, 99 records pass and 100 are
    // refused.
    if (Dataset->recordCount() + 1 > limits_.maxRows) throw Exception(kTooManyRows);

    QString target = FileName;
    // A preset file name skips the dialog. Without a name and without a dialog there is no target,
    // and the method returns before anything is recorded.
    if (target.isEmpty()) {
      if (!Prompts.saveFile) return;
      const std::optional<QString> chosen = Prompts.saveFile(
          {QStringLiteral("Guardar Como"), QStringLiteral("Libro de Excel (*.xlsx)|*.xlsx"), QStringLiteral("xlsx")});
      if (!chosen || chosen->isEmpty()) return;
      target = *chosen;
    }
    recordExport(Log, {QString::fromLatin1(kKindSpreadsheet), Campos, Dataset->recordCount(), Company});
    writeWorkbook(target, fields);
    if (Prompts.information) Prompts.information(kDone);
  } catch (const EAbort&) {
    throw;
  } catch (const EExportLogError&) {
    // EExportLogError derives from Exception, so it has to be caught before the general handler,
    // which would turn it into a plain Exception with the failure prefix.
    throw;
  } catch (const Exception& e) {
    throw Exception(kFailed + e.message());
  } catch (const std::exception& e) {
    throw Exception(kFailed + QString::fromUtf8(e.what()));
  }
}

void TscExcelExport::writeWorkbook(const QString& fileName, const std::vector<db::Field*>& fields) {
  // Written beside the target and renamed over it when complete, so a failed export leaves no half a workbook.
  const QFileInfo info(fileName);
  // For "/d/a.xlsx" this is "/d/.a.xlsx.part"; staying in the target's directory lets the final
  // rename work within one file system.
  const QString partial = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".part");
  const QByteArray partialPath = QFile::encodeName(partial);
  const QByteArray tmpDir = QFile::encodeName(QDir::tempPath());
  lxw_workbook_options options{};
  // In this mode libxlsxwriter keeps only the current row in memory, so cells must be written in
  // row order. That is why the header comes first and the record loop is the outer one.
  options.constant_memory = LXW_TRUE;
  options.tmpdir = const_cast<char*>(tmpDir.constData());  // NOLINT(cppcoreguidelines-pro-type-const-cast): C API
  lxw_workbook* workbook = workbook_new_opt(partialPath.constData(), &options);
  if (!workbook) throw Exception(QStringLiteral("No fue posible crear el archivo %1").arg(fileName));
  bool closed = false;
  util::ScopeExit dropPartial([&] {
    // After an early exception the workbook is still open; closing it releases the library's
    // memory before the partial file is removed. After a successful rename the removal finds
    // nothing.
    if (!closed) workbook_close(workbook);
    QFile::remove(partial);
  });

  const QByteArray sheet = sheetName().toUtf8();
  lxw_worksheet* worksheet = workbook_add_worksheet(workbook, sheet.constData());
  if (!worksheet) throw Exception(QStringLiteral("Nombre de hoja no válido: %1").arg(sheetName()));
  lxw_format* header = workbook_add_format(workbook);
  format_set_bold(header);

  db::DataSet& data = *Dataset;
  const int rows = data.recordCount();
  // A null entry means the column's cells are written without a format of their own.
  std::vector<lxw_format*> formats(fields.size(), nullptr);
  std::map<QString, lxw_format*> byCode;
  for (std::size_t c = 0; c < fields.size(); ++c) {
    const db::Field& field = *fields[c];
    // Only the first record decides this for the whole column. With no records the value is not
    // read, and an empty value there counts as having no time part.
    const bool timeInFirst =
        field.dataType() == db::FieldType::DateTime && rows > 0 &&
        hasTimePart(data.valueAt(0, field).isEmptyOrNull() ? QDateTime() : data.valueAt(0, field).toDateTime());
    const QString code = columnFormat(field, timeInFirst);
    if (!code.isEmpty()) {
      // One format per number format: libxlsxwriter looks up again, on every cell, a format equal to one it
      // already knows, which made a fifth of the export's time.
      lxw_format*& shared = byCode[code];
      // The map inserts a null pointer for a new code, and the reference leads into the map, so
      // this assignment also serves later columns with the same code.
      if (!shared) {
        shared = workbook_add_format(workbook);
        format_set_num_format(shared, code.toUtf8().constData());
      }
      formats[c] = shared;
    }
    // A field of size 50 gets a column 50 wide; one of size 30 or less keeps the default width.
    const double width = field.size() > 30 ? field.size() : LXW_DEF_COL_WIDTH;
    worksheet_set_column(worksheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width, formats[c]);
    const QByteArray title = field.displayName().toUtf8();
    worksheet_write_string(worksheet, 0, static_cast<lxw_col_t>(c), title.constData(), header);
  }

  const int textLimit = std::min(limits_.maxStringLength, kCellTextLimit);
  data.disableControls();
  util::ScopeExit enable([&data] { data.enableControls(); });
  db::DataSetWalk walk(data);
  std::string text;
  text.reserve(256);
  QString shown;
  for (int r = 0; r < rows; ++r) {
    const auto row = static_cast<lxw_row_t>(r + 1);
    for (std::size_t c = 0; c < fields.size(); ++c) {
      const db::Field& field = *fields[c];
      const db::Variant value = data.valueAt(r, field);
      // An empty value leaves the cell unwritten, so it does not become a 0 or a false.
      if (value.isEmptyOrNull()) continue;
      const auto col = static_cast<lxw_col_t>(c);
      const auto writeText = [&](QStringView shownText) {
        return worksheet_write_string(worksheet, row, col, utf8Of(shownText, text), formats[c]);
      };
      lxw_error error = LXW_NO_ERROR;
      switch (field.dataType()) {
        case db::FieldType::Date:
        case db::FieldType::Time:
        case db::FieldType::DateTime:
          // The file format has no date cells: the sheet stores the day number and the column's
          // format makes it readable.
          error = worksheet_write_number(worksheet, row, col, serialOf(value.toDateTime()), formats[c]);
          break;
        case db::FieldType::SmallInt:
        case db::FieldType::Integer:
        case db::FieldType::LargeInt:
        case db::FieldType::Float:
        case db::FieldType::Currency:
        case db::FieldType::BCD:
          error = worksheet_write_number(worksheet, row, col, value.toDouble(), formats[c]);
          break;
        case db::FieldType::Boolean:
          error = worksheet_write_boolean(worksheet, row, col, value.toBool(), formats[c]);
          break;
        case db::FieldType::Memo:
        case db::FieldType::FmtMemo:
          // The outer variable keeps the string alive while the views cut it without copying. A
          // memo of 31000 characters is cut to 30000, then trimmed, then held to the cell limit.
          error = writeText(QStringView(shown = value.toString()).left(kMemoLength).trimmed().left(textLimit));
          break;
        // Trimming comes before the cut here, so leading blanks do not use up the cell limit.
        default: error = writeText(QStringView(shown = value.toString()).trimmed().left(textLimit));
      }
      if (error != LXW_NO_ERROR) {
        throw Exception(
            QStringLiteral("%1 (registro %2, campo %3)").arg(lxwText(error)).arg(r + 1).arg(field.fieldName()));
      }
    }
    if ((r + 1) % kTrimEvery == 0) malloc_trim(0);
  }
  walk.finish();
  // Set before the call because workbook_close frees the workbook even when it fails; the guard
  // must not close it a second time.
  closed = true;
  const lxw_error error = workbook_close(workbook);
  if (error != LXW_NO_ERROR) throw Exception(lxwText(error));
  // QFile::rename does not replace an existing file, so the old one has to go first, and only once
  // the new workbook has closed without error.
  QFile::remove(fileName);
  if (!QFile::rename(partial, fileName)) {
    throw Exception(QStringLiteral("No fue posible guardar el archivo %1").arg(fileName));
  }
}

}  // namespace zentio::exporting
