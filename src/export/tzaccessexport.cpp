/*
 * Writes the chosen fields of a dataset as one table into a new SQLite file. ExportarDataSet asks
 * for the file, records the export and calls writeFile, which creates the table, inserts the
 * records in one transaction and moves the finished file to the target name. The table definition
 * and the insert both follow the order of exportedFields, and the binding of values relies on that
 * order.
 */
#include "export/tzaccessexport.h"

#include "util/exceptions.h"
#include "util/scope_exit.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace zentio::exporting {

namespace {

const QString kWaiting = QStringLiteral("Exportando MS Access, espere por favor.");

// A name the engine reads as a plain identifier is written as it is; any other is quoted, so that no column
// name can change what the statement does.
QString identifier(const QString& name) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  if (plain.match(name).hasMatch()) return name;
  QString quoted = name;
  // Doubling an inner quote keeps it part of the name: A"B becomes "A""B". A name with a space or
  // an accented letter is quoted as well.
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Owns one SQLite connection and closes it on destruction; copying is barred because two owners
// would close the same handle. Statements from prepare belong to the caller and must be finalized
// before this object goes, since sqlite3_close refuses to close a connection with open statements.
class Database {
 public:
  explicit Database(const QString& fileName) {
    const QByteArray path = QFile::encodeName(fileName);
    if (sqlite3_open_v2(path.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      // SQLite usually hands out a handle even when opening fails, and the message lives in it, so
      // the text is copied before the close. The close is explicit because a constructor that
      // throws gets no destructor call.
      const QString why = QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : "sin memoria");
      sqlite3_close(db_);
      db_ = nullptr;
      throw Exception(QStringLiteral("No fue posible crear la base de datos %1: %2").arg(fileName, why));
    }
  }
  ~Database() { sqlite3_close(db_); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void execute(const QString& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
      // The text is copied into a QString before the buffer from SQLite is freed.
      const QString why = QString::fromUtf8(message ? message : sqlite3_errmsg(db_));
      sqlite3_free(message);
      throw Exception(why);
    }
  }
  sqlite3_stmt* prepare(const QString& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) fail();
    return statement;
  }
  [[noreturn]] void fail() const { throw Exception(QString::fromUtf8(sqlite3_errmsg(db_))); }

 private:
  sqlite3* db_ = nullptr;
};

void bindValue(sqlite3_stmt* statement, int index, const db::Field& field, const db::Variant& value) {
  // Parameter indexes start at 1. The first switch takes the types with a null rule of their own;
  // the others share the null test after it.
  const bool isNull = value.isEmptyOrNull();
  switch (field.dataType()) {
    case db::FieldType::Date:
    case db::FieldType::DateTime: {
      // An empty or zero date stays null.
      const QDateTime when = isNull ? QDateTime() : value.toDateTime();
      // Midnight on 1899-12-30 is the zero date and becomes null, while 08:00 on that same day is
      // later and is kept.
      if (!when.isValid() || when <= QDateTime(QDate(1899, 12, 30), QTime(0, 0))) {
        sqlite3_bind_null(statement, index);
        return;
      }
      // Milliseconds appear only when there are some: "2024-05-01 10:30:05" or "2024-05-01
      // 10:30:05.250". A plain date is written with 00:00:00.
      const QByteArray text = when.toString(when.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                                               : QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                  .toUtf8();
      // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because the byte array
      // dies at the end of this block, before the statement runs.
      sqlite3_bind_text(statement, index, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      return;
    }
    // An empty Float is stored as 0.0, whereas an empty integer becomes null.
    case db::FieldType::Float: sqlite3_bind_double(statement, index, isNull ? 0.0 : value.toDouble()); return;
    default: break;
  }
  if (isNull) {
    sqlite3_bind_null(statement, index);
    return;
  }
  switch (field.dataType()) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer: sqlite3_bind_int64(statement, index, value.toInt64()); return;
    case db::FieldType::Blob: {
      const QByteArray bytes = value.toBytes();
      sqlite3_bind_blob64(statement, index, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                          SQLITE_TRANSIENT);
      return;
    }
    // Of the types columnDefinition knows, String and Memo arrive here.
    default: {
      const QByteArray text = value.toString().toUtf8();
      sqlite3_bind_text64(statement, index, text.constData(), static_cast<sqlite3_uint64>(text.size()),
                          SQLITE_TRANSIENT, SQLITE_UTF8);
    }
  }
}

}  // namespace

// A String field CODE of size 10 gives "CODE VARCHAR (10)". An empty result marks a type the table
// cannot take, and exportedFields drops the field on that sign.
QString TZAccessExport::columnDefinition(const db::Field& field) {
  const QString name = identifier(field.fieldName());
  switch (field.dataType()) {
    case db::FieldType::String: return name + QStringLiteral(" VARCHAR (") + QString::number(field.size()) + u')';
    case db::FieldType::SmallInt: return name + QStringLiteral(" SMALLINT");
    case db::FieldType::Integer: return name + QStringLiteral(" INTEGER");
    case db::FieldType::Float: return name + QStringLiteral(" DOUBLE");
    case db::FieldType::Date:
    case db::FieldType::DateTime: return name + QStringLiteral(" DATETIME");
    case db::FieldType::Blob: return name + QStringLiteral(" LONGBINARY");
    // The engine reads a type named MEMO alone as numeric and would turn a text such as "007" into 7: the
    // type name carries TEXT too, so that memos keep their text as written.
    case db::FieldType::Memo: return name + QStringLiteral(" MEMO TEXT");
    default: return {};
  }
}

std::vector<db::Field*> TZAccessExport::exportedFields() const {
  std::vector<db::Field*> fields;
  if (!Dataset) return fields;
  fields.reserve(static_cast<std::size_t>(Campos.size()));
  for (const QString& name : Campos) {
    db::Field* field = Dataset->findField(name);
    // Unknown names, calculated or lookup fields and types without a column are passed over
    // silently; the rest keep the order of Campos. The null test must stay first, as the others
    // dereference the field.
    if (!field || field->isCalculatedOrLookup() || columnDefinition(*field).isEmpty()) continue;
    fields.push_back(field);
  }
  return fields;
}

QString TZAccessExport::createTableText() const {
  QStringList definitions;
  // Works the field list out again instead of taking the one given to writeFile, so Campos and the
  // dataset's fields must not change between the two.
  for (const db::Field* field : exportedFields()) definitions << columnDefinition(*field);
  QString joined = definitions.join(QLatin1Char(','));
  return QStringLiteral("CREATE TABLE ") + identifier(Dataset ? Dataset->name() : QString()) + QStringLiteral(" (") +
         joined + u')';
}

void TZAccessExport::ExportarDataSet() {
  if (!Dataset) throw Exception(QStringLiteral("Propiedad Dataset no ha sido asignada."));
  if (!Prompts.saveFile) return;
  const std::optional<QString> chosen =
      Prompts.saveFile({QString(), QString::fromLatin1(kFilter), QString::fromLatin1(kDefaultExtension)});
  // A cancelled dialog returns before the waiting window opens and before anything is recorded.
  if (!chosen || chosen->isEmpty()) return;
  if (Prompts.showWaiting) Prompts.showWaiting(kWaiting);
  util::ScopeExit closeWaiting([this] {
    if (Prompts.closeWaiting) Prompts.closeWaiting();
  });
  const std::vector<db::Field*> fields = exportedFields();
  QStringList names;
  names.reserve(static_cast<qsizetype>(fields.size()));
  // The log gets the fields that are really written, which can be fewer than Campos names.
  for (const db::Field* field : fields) names << field->fieldName();
  recordExport(Log, {QString::fromLatin1(kKindDatabaseFile), names, Dataset->recordCount(), Company});
  writeFile(*chosen, fields);
}

void TZAccessExport::writeFile(const QString& fileName, const std::vector<db::Field*>& fields) {
  db::DataSet& data = *Dataset;
  // Walking the records runs none of the screen's handlers.
  data.disableControls();
  db::DataSet::Event calcFields = std::move(data.OnCalcFields);
  db::DataSet::Event afterScroll = std::move(data.AfterScroll);
  db::DataSet::Event beforeScroll = std::move(data.BeforeScroll);
  // A moved-from object need not be empty, so the handlers are cleared explicitly.
  data.OnCalcFields = nullptr;
  data.AfterScroll = nullptr;
  data.BeforeScroll = nullptr;
  // Puts the handlers back on every way out and enables the controls last. The cursor ends on the
  // first record, not where it stood before.
  util::ScopeExit restore([&] {
    data.OnCalcFields = std::move(calcFields);
    data.AfterScroll = std::move(afterScroll);
    data.BeforeScroll = std::move(beforeScroll);
    if (data.active()) data.first();
    data.enableControls();
  });

  // Written beside the target and renamed over it when complete.
  const QFileInfo info(fileName);
  const QString partial = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".part");
  // A partial file left by an earlier run would be opened as an existing database, and CREATE
  // TABLE would fail on the table already in it.
  QFile::remove(partial);
  bool renamed = false;
  util::ScopeExit dropPartial([&] {
    if (!renamed) QFile::remove(partial);
  });
  {
    // The enclosing block closes the connection before the file is renamed.
    Database file(partial);
    try {
      QString create = createTableText();
      // The definitions carry no double quotes but those that quote an unusual name.
      file.execute(create);
      // One transaction for all the records; otherwise SQLite would commit each insert on its own,
      // which is far slower.
      file.execute(QStringLiteral("BEGIN"));
      QStringList marks;
      // Three fields give "?,?,?", one mark for each column in the same order.
      for (std::size_t i = 0; i < fields.size(); ++i) marks << QStringLiteral("?");
      QStringList columns;
      for (const db::Field* field : fields) columns << identifier(field->fieldName());
      sqlite3_stmt* insert =
          file.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(identifier(data.name()), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
      // Runs before the connection closes, also when a record fails.
      util::ScopeExit finalize([insert] { sqlite3_finalize(insert); });
      for (int r = 0; r < data.recordCount(); ++r) {
        for (std::size_t c = 0; c < fields.size(); ++c) {
          bindValue(insert, static_cast<int>(c) + 1, *fields[c], data.valueAt(r, *fields[c]));
        }
        if (sqlite3_step(insert) != SQLITE_DONE) file.fail();
        // A statement must be reset before new values can be bound; clearing the bindings also
        // keeps values of this record from carrying over to the next.
        sqlite3_reset(insert);
        sqlite3_clear_bindings(insert);
      }
      file.execute(QStringLiteral("COMMIT"));
    } catch (const Exception& e) {
      throw Exception(e.message());
    }
  }
  // The old file is removed only after COMMIT has succeeded, because QFile::rename does not
  // overwrite.
  QFile::remove(fileName);
  if (!QFile::rename(partial, fileName)) {
    throw Exception(QStringLiteral("No fue posible guardar el archivo %1").arg(fileName));
  }
  renamed = true;
}

}  // namespace zentio::exporting
