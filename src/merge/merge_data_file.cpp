#include "merge/merge_data_file.h"

#include "dialogs/dialogs.h"
#include "merge/windows1252.h"
#include "util/exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

namespace zentio::merge {

namespace {

constexpr char kTab = '\t';
constexpr const char* kLineEnd = "\r\n";

void appendLine(QByteArray& text, const std::vector<const db::Field*>& fields, bool labels) {
  for (const db::Field* field : fields) {
    text += toWindows1252(labels ? field->displayLabel() : field->asString());
    text += kTab;
  }
  text += kLineEnd;
}

[[noreturn]] void fail(const QString& reason) {
  throw Exception(QString::fromUtf8(kDataFileError) + QStringLiteral("\r\r") + reason);
}

// The text of the error under way, when it is one that is reported; EAbort and the like pass on.
std::optional<QString> reasonOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const EAbort&) {
    return std::nullopt;
  } catch (const Exception& e) {
    return e.message();
  } catch (const std::exception& e) {
    return QString::fromLocal8Bit(e.what());
  } catch (...) {
    return std::nullopt;
  }
}

void save(const QString& path, const QByteArray& text) {
  QSaveFile file(path);
  // A file that cannot be replaced in place (its folder is not writable) is written over directly.
  file.setDirectWriteFallback(true);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) fail(file.errorString());
}

// Appends the title line and the records; on an error what was appended stays.
void appendRecords(QByteArray& text, db::DataSet& query, const std::vector<const db::Field*>& fields,
                   const std::function<bool()>& recordDone) {
  appendLine(text, fields, true);
  db::DataSetWalk walk(query);
  for (query.first(); !query.eof(); query.next()) {
    appendLine(text, fields, false);
    if (recordDone && !recordDone()) break;
  }
  walk.finish();
}

}  // namespace

bool writeMergeDataFile(db::DataSet& query, const std::vector<const db::Field*>& fields, const QString& path,
                        const MergeProgress& progress) {
  if (QFileInfo::exists(path)) {
    const ui::Button answer = ui::dialogs().message({QString::fromUtf8(kOverwriteDataFileQuestion),
                                                     QString(),
                                                     ui::MessageIcon::Question,
                                                     {ui::Button::Yes, ui::Button::No}});
    if (answer != ui::Button::Yes) return false;
    QFile existing(path);
    if (!existing.open(QIODevice::ReadOnly)) fail(existing.errorString());
  }

  QByteArray text;
  std::exception_ptr error;
  {
    db::ControlsDisabled suspended(query);
    try {
      if (progress.start) {
        progress.start(query.recordCount(), QString::fromUtf8(kProgressItem), QString::fromUtf8(kProgressMessage));
      }
      appendRecords(text, query, fields, progress.recordDone);
    } catch (...) {
      error = std::current_exception();
    }
    try {
      query.first();
    } catch (...) {
      if (!error) error = std::current_exception();
    }
    if (progress.finish) progress.finish();
  }
  // What was written is kept, also after an error or a stop.
  save(path, text);
  if (error) {
    const std::optional<QString> reason = reasonOf(error);
    if (!reason) std::rethrow_exception(error);
    fail(*reason);
  }
  return true;
}

}  // namespace zentio::merge
