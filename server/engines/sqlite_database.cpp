/*
 * Runs SQL on SQLite through a pool of connections and turns stored values into the server's
 * types. A statement passes through prepare(), which applies the installed client policy, the
 * read-only flag and the one-statement rule, then binds the parameters; query(), queryInto() and
 * execute() step it and decodeValue() reads each value. Failures go through fail(), where a cause
 * held by the client guard takes precedence over SQLite's message. A connection handed out by
 * acquire() returns to the pool when its last shared pointer goes, after reset() has cleared
 * policy, transaction and read-only state. The pool and its connections share the lock wait, so a
 * new setting reaches connections already open.
 */
#include "engines/date_text.h"
#include "engines/dialects_p.h"
#include "engines/engine_support_p.h"
#include "engines/sql_text.h"
#include "engines/sqlite_client_guard.h"
#include "engines/sqlite_database_p.h"
#include "engines/sqlite_functions.h"
#include "engines/sqlite_row_images.h"

#include <sqlite3.h>

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

namespace zentio::server {

namespace {

// Decodes one stored value as the column's declared type asks and hands it to `out`: a Variant for query(), the
// caller's sink for queryInto(). One decision for both, so the two reads cannot drift apart.
template <class Out>
void decodeValue(sqlite3_stmt* stmt, int column, db::FieldType type, Out& out) {
  // Read before any column accessor runs: once SQLite has converted a value, the type it reports
  // for the column is undefined.
  const int storage = sqlite3_column_type(stmt, column);
  if (storage == SQLITE_NULL) return out.null();
  if (storage == SQLITE_BLOB) {
    // SQLite gives a null pointer for a blob of zero length, so a receiver can get null with size
    // 0.
    const void* data = sqlite3_column_blob(stmt, column);
    return out.bytes(static_cast<const char*>(data), static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
  }
  auto text = [&] {
    // sqlite3_column_text before sqlite3_column_bytes: the length is that of the converted text.
    const char* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return std::pair<const char*, std::size_t>(utf8, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
  };
  // A NUMERIC column stores 5.0 as the integer 5, so the floating types and Currency accept both
  // storages; an integer 5 in a Float column comes out as 5.0.
  const bool number = storage == SQLITE_INTEGER || storage == SQLITE_FLOAT;
  switch (type) {
    case db::FieldType::SmallInt:
      if (storage == SQLITE_INTEGER) return out.int16(static_cast<std::int16_t>(sqlite3_column_int(stmt, column)));
      break;
    case db::FieldType::Integer:
      if (storage == SQLITE_INTEGER) return out.int32(static_cast<std::int32_t>(sqlite3_column_int(stmt, column)));
      break;
    case db::FieldType::LargeInt:
      if (storage == SQLITE_INTEGER) return out.int64(static_cast<std::int64_t>(sqlite3_column_int64(stmt, column)));
      break;
    case db::FieldType::Float:
    case db::FieldType::BCD:
      if (number) return out.real(sqlite3_column_double(stmt, column));
      break;
    case db::FieldType::Currency:
      if (number) return out.variant(db::Currency::fromDouble(sqlite3_column_double(stmt, column)));
      break;
    case db::FieldType::Boolean:
      if (storage == SQLITE_INTEGER) return out.boolean(sqlite3_column_int(stmt, column) != 0);
      break;
    case db::FieldType::Date:
    case db::FieldType::Time:
    case db::FieldType::DateTime:
      if (storage == SQLITE_TEXT) {
        const auto [utf8, size] = text();
        // Text that does not parse as a date or time falls out of the switch and is delivered as
        // stored text, so an odd value is neither lost nor an error.
        if (const auto value = detail::parseWallClock(std::string_view(utf8, size))) return out.wallClock(*value);
      }
      break;
    default: break;
  }
  // Values whose storage does not match the declared type come back as stored.
  if (storage == SQLITE_INTEGER) return out.int64(static_cast<std::int64_t>(sqlite3_column_int64(stmt, column)));
  if (storage == SQLITE_FLOAT) return out.real(sqlite3_column_double(stmt, column));
  const auto [utf8, size] = text();
  out.storedText(utf8, size);
}

// query()'s receiver: the value as a Variant.
struct VariantOut {
  db::Variant value;
  void null() { value = db::Variant::null(); }
  void boolean(bool v) { value = v; }
  void int16(std::int16_t v) { value = v; }
  void int32(std::int32_t v) { value = v; }
  void int64(std::int64_t v) { value = v; }
  void real(double v) { value = v; }
  // QByteArray copies the bytes here. That is needed because SQLite's pointer holds only until the
  // next step, conversion or finalize of the statement.
  void bytes(const char* data, std::size_t size) { value = QByteArray(data, static_cast<qsizetype>(size)); }
  void variant(db::Variant v) { value = std::move(v); }
  void wallClock(const detail::WallClock& v) { value = detail::localDateTime(v); }
  void storedText(const char* utf8, std::size_t size) { value = QString::fromUtf8(utf8, static_cast<qsizetype>(size)); }
};

db::Variant readValue(sqlite3_stmt* stmt, int column, db::FieldType type) {
  VariantOut out;
  decodeValue(stmt, column, type, out);
  // A member of a local is not moved on return by itself, so the move is spelled out to spare
  // copying long texts and blobs.
  return std::move(out.value);
}

// UTF-16 units of a UTF-8 text: what QString::size() gives for it (characters beyond the BMP count two).
int utf16Length(const char* utf8, std::size_t size) {
  int units = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    // Continuation bytes (10xxxxxx) add nothing, a lead byte of F0 or more adds two and other
    // bytes add one. So C3 B1 counts 1, E2 82 AC counts 1 and F0 9F 98 80 counts 2. The count
    // holds for valid UTF-8 only, which storedText() checks first.
    if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

// queryInto()'s receiver: forwards to the sink, and keeps what the column metadata needs from the values.
struct SinkOut {
  RowSink& sink;
  bool measure = false;  // a column without a declared type: its size is its longest text
  // queryInto() makes a new SinkOut for each value, so this is the length of that one value; the
  // caller keeps the column's maximum.
  int longest = 0;
  void null() { sink.null(); }
  void boolean(bool v) { sink.boolean(v); }
  void int16(std::int16_t v) { sink.int16(v); }
  void int32(std::int32_t v) { sink.int32(v); }
  void int64(std::int64_t v) { sink.int64(v); }
  void real(double v) { sink.real(v); }
  void bytes(const char* data, std::size_t size) { sink.bytes(data, size); }
  void variant(const db::Variant& v) { sink.variant(v); }
  void wallClock(const detail::WallClock& v) { sink.dateTime(detail::wallClockMsecs(v)); }
  void storedText(const char* utf8, std::size_t size) {
    // SQLite keeps whatever bytes it was given; query() reads invalid UTF-8 through QString, so the same here.
    if (!QByteArrayView(utf8, static_cast<qsizetype>(size)).isValidUtf8()) {
      // fromUtf8 puts replacement characters where the bytes are invalid, so both the length and
      // the value sent come from the repaired text, not from the raw bytes.
      const QString fixed = QString::fromUtf8(utf8, static_cast<qsizetype>(size));
      if (measure) longest = std::max(longest, static_cast<int>(fixed.size()));
      sink.variant(fixed);
      return;
    }
    if (measure) longest = std::max(longest, utf16Length(utf8, size));
    sink.text(utf8, size);
  }
};

// A null would land in the default and read as String; both callers therefore ask only about a
// value that is not null.
db::FieldType typeOfStorage(int storage) {
  switch (storage) {
    case SQLITE_INTEGER: return db::FieldType::LargeInt;
    case SQLITE_FLOAT: return db::FieldType::Float;
    case SQLITE_BLOB: return db::FieldType::Blob;
    default: return db::FieldType::String;
  }
}

// The longest any statement waits for another connection's write lock, unless the server sets a shorter one.
constexpr std::chrono::milliseconds kDefaultLockWait{15000};

// One SQLite handle with its guard, its caches and its per-use state. It is opened without
// SQLite's own mutex, so only one thread at a time may use it; interrupt() is the one call meant
// for another thread.
class SqliteConnection : public Connection {
 public:
  SqliteConnection(const QString& path, std::shared_ptr<const std::atomic<std::int64_t>> lockWaitMs)
      : lockWaitMs_(std::move(lockWaitMs)) {
    const QByteArray file = path.toUtf8();
    const int rc = sqlite3_open_v2(file.constData(), &db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // A failed open usually still leaves a handle, which carries the message and must be closed.
    // It is null only when SQLite could not allocate it, and closing null does nothing.
    if (rc != SQLITE_OK) {
      const QString message = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
      sqlite3_close(db_);
      db_ = nullptr;
      throw SqlError(QStringLiteral("Cannot open SQLite database %1: %2").arg(path, message), QString());
    }
    sqlite3_busy_handler(db_, &SqliteConnection::busy, this);
    // The destructor does not run for an object whose constructor throws, so the handle is closed
    // here before the exception goes on.
    try {
      // WAL lets readers run beside the one writer; foreign keys are off by default in SQLite.
      run("PRAGMA journal_mode=WAL");
      run("PRAGMA synchronous=NORMAL");
      run("PRAGMA foreign_keys=ON");
      // The suite's statements need UPPER over numbers and non-ASCII letters on every connection.
      if (installSqliteFunctions(db_) != SQLITE_OK) fail(QStringLiteral("installing the suite's functions"));
      if (installRowHashFunction(db_) != SQLITE_OK) fail(QStringLiteral("installing the row hash"));
    } catch (...) {
      sqlite3_close(db_);
      db_ = nullptr;
      throw;
    }
    // Made last, so the set-up above runs unguarded. prepare() uses guard_ without testing it and
    // so cannot be called before this line; the set-up uses run() instead.
    guard_ = std::make_unique<SqliteClientGuard>(db_);
  }
  ~SqliteConnection() override {
    // The guard's destructor uninstalls it from the handle, so it has to go while the handle is
    // still open.
    guard_.reset();
    sqlite3_close(db_);
  }

  // Collects the whole result in memory. An expression column takes its type from its first value
  // that is not null and keeps it: for NULL, 3, 'x' the type becomes LargeInt at the second row,
  // and 'x' still comes back as text because its storage does not match.
  QueryResult query(const QString& sql, const std::vector<Param>& params) override {
    Statement stmt = prepare(sql, params);
    QueryResult result;
    const int count = sqlite3_column_count(stmt.get());
    std::vector<bool> declared;
    result.columns = columnsOf(stmt.get(), &declared);
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
      std::vector<db::Variant> row;
      row.reserve(static_cast<size_t>(count));
      for (int i = 0; i < count; ++i) {
        ColumnInfo& col = result.columns[static_cast<size_t>(i)];
        // Expressions have no declared type: the first value that is not null decides it.
        if (!declared[static_cast<size_t>(i)] && col.type == db::FieldType::Unknown &&
            sqlite3_column_type(stmt.get(), i) != SQLITE_NULL) {
          col.type = typeOfStorage(sqlite3_column_type(stmt.get(), i));
        }
        row.push_back(readValue(stmt.get(), i, col.type));
        if (!declared[static_cast<size_t>(i)] && row.back().isText()) {
          col.size = std::max(col.size, static_cast<int>(row.back().toString().size()));
        }
      }
      result.rows.push_back(std::move(row));
    }
    // The loop ends on anything but a row, so an error, a time-out or an interrupt in mid-result
    // arrives here; the rows read so far are dropped with the exception.
    if (rc != SQLITE_DONE) fail(sql);
    // The pre-update hook returns nothing and cannot stop a statement, so a row refused for its
    // company is reported only now. By then the rows have been changed, and this throw does not
    // undo them.
    if (guard_->active()) guard_->throwIfRowRefused();
    finishColumns(result.columns, declared);
    return result;
  }

  // Streams the rows to the sink without keeping them. The columns are sent last, since the types
  // and sizes of expressions are known only after the final row. If the statement fails midway,
  // the sink has had rows but gets no columns.
  void queryInto(const QString& sql, const std::vector<Param>& params, RowSink& sink) override {
    Statement stmt = prepare(sql, params);
    const int count = sqlite3_column_count(stmt.get());
    std::vector<bool> declared;
    std::vector<ColumnInfo> columns = columnsOf(stmt.get(), &declared);
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
      sink.beginRow();
      for (int i = 0; i < count; ++i) {
        ColumnInfo& col = columns[static_cast<size_t>(i)];
        const bool free = !declared[static_cast<size_t>(i)];
        if (free && col.type == db::FieldType::Unknown && sqlite3_column_type(stmt.get(), i) != SQLITE_NULL) {
          col.type = typeOfStorage(sqlite3_column_type(stmt.get(), i));
        }
        SinkOut out{sink, free};
        decodeValue(stmt.get(), i, col.type, out);
        if (free) col.size = std::max(col.size, out.longest);
      }
      sink.endRow();
    }
    if (rc != SQLITE_DONE) fail(sql);
    if (guard_->active()) guard_->throwIfRowRefused();
    finishColumns(columns, declared);
    sink.columns(std::move(columns));
  }

  std::int64_t execute(const QString& sql, const std::vector<Param>& params) override {
    Statement stmt = prepare(sql, params);
    int rc;
    // Rows a statement gives, such as those of a RETURNING clause, are stepped over and discarded;
    // the statement is complete only at SQLITE_DONE.
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) fail(sql);
    if (guard_->active()) guard_->throwIfRowRefused();
    // SQLite counts the rows of the latest INSERT, UPDATE or DELETE, without those changed by
    // triggers. Other statements leave the count as it was, so the result has a meaning only after
    // one of these three.
    return sqlite3_changes64(db_);
  }

  // IMMEDIATE takes the write lock at once: two deferred transactions that both upgrade would deadlock.
  void begin() override { run(sqliteDialect().begin(false).toUtf8().constData()); }
  void commit() override { run("COMMIT"); }
  void rollback() override { run("ROLLBACK"); }

  const Dialect& dialect() const override { return sqliteDialect(); }

  void setReadOnly(bool readOnly) override {
    run(sqliteDialect().readOnly(readOnly).toUtf8().constData());
    // Set only once the command has succeeded, so a throw leaves the flag as it was. prepare()
    // reads it to refuse writes, and reset() to know whether there is something to undo.
    readOnly_ = readOnly;
  }

  QStringList primaryKey(const QString& table) override {
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // A name that is not a plain identifier gives an empty key, just as a table without a primary
    // key does.
    if (!identifier.match(table).hasMatch()) return {};
    // pk is the column's place in the key counted from 1, and 0 outside it, so a table declared
    // PRIMARY KEY (B, A) gives B, A whatever the order of its columns.
    Statement stmt = prepare(QStringLiteral("SELECT name, pk FROM pragma_table_info(?1) WHERE pk > 0 ORDER BY pk"),
                             {Param{QStringLiteral("1"), table, db::FieldType::Unknown}}, false);
    QStringList key;
    while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
      key << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0))).toUpper();
    }
    return key;
  }

  // The request-sequence trigger runs after the insert, so the stored row is read by its rowid (which the
  // trigger's own update leaves as the insert set it).
  QueryResult insertReturning(const QString& table, const QString& insertSql,
                              const std::vector<Param>& params) override {
    execute(insertSql, params);
    // Must directly follow the insert, as another insert on this connection would replace the
    // value. Inserts made inside triggers do not disturb it: SQLite restores the outer rowid when
    // the trigger ends. The table needs a rowid, so this does not work on a WITHOUT ROWID table.
    const std::int64_t rowid = sqlite3_last_insert_rowid(db_);
    return query(QStringLiteral("SELECT * FROM %1 WHERE rowid = :ROWID").arg(table),
                 {Param{QStringLiteral("ROWID"), rowid, db::FieldType::Unknown}});
  }

  void setClientPolicy(const ClientPolicy* policy) override {
    // A null policy lifts the guard. For any other, the lookups below come before install(),
    // because prepare() would hold them to the policy like a client statement.
    if (!policy) return guard_->uninstall();
    // Read before the statement, on this connection: one writer, so nothing can slip in between that matters.
    if (policy->generation) {
      Statement stmt = prepare(QStringLiteral("SELECT NUM_GENE FROM ZN_GENER"), {}, false);
      if (sqlite3_step(stmt.get()) != SQLITE_ROW) fail(QStringLiteral("SELECT NUM_GENE FROM ZN_GENER"));
      *policy->generation = sqlite3_column_int64(stmt.get(), 0);
    }
    // The company column of each table the statement may change, found before the guard is in place.
    QHash<QString, int> companyColumns;
    if (policy->companies) {
      for (const QString& table : policy->writeTables) companyColumns.insert(table, companyColumn(table));
    }
    // Read at the first policy and kept for the life of the connection, like the company columns;
    // both rely on the schema staying as it was then.
    if (storedNames_.isEmpty()) {
      Statement stmt =
          prepare(QStringLiteral("SELECT upper(name) FROM sqlite_schema WHERE type IN ('table', 'view')"), {}, false);
      while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
        storedNames_.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0))));
      }
    }
    guard_->install(*policy, std::move(companyColumns), storedNames_);
  }

  void beginRowImages(const QString& change, const QSet<QString>& tables) override {
    QHash<QString, ImageTable> shapes;
    // The shapes are keyed by upper-case name and read now, so no schema query is needed while
    // rows are changing.
    for (const QString& table : tables) shapes.insert(table.toUpper(), imageTable(table));
    images_ = std::make_unique<SqliteRowImageRecorder>(std::move(shapes));
    imageChange_ = change;
    // The guard only borrows the recorder, which images_ owns; endRowImages() and reset() both
    // take this pointer back before the recorder is destroyed.
    guard_->setImageRecorder(images_.get());
  }

  // The images go to ZN_IMAGE as the server's own rows, once the client's statements are done.
  std::int64_t endRowImages() override {
    // Detached first, so that the inserts below are not recorded themselves and the guard holds no
    // pointer to a recorder about to be destroyed.
    guard_->setImageRecorder(nullptr);
    if (!images_) return 0;
    // Moved into a local, so the recording is over and images_ is empty even if something below
    // throws.
    const std::unique_ptr<SqliteRowImageRecorder> recorder = std::move(images_);
    if (recorder->failed()) {
      throw SqlError(QStringLiteral("No se pudo guardar la imagen previa de un registro cambiado"), QString());
    }
    const std::int64_t rows = recorder->rows();
    // Chunks are numbered from 1 in the order take() gives them: three chunks get 1, 2 and 3. The
    // method returns the recorder's count of rows, not this number.
    std::int64_t number = 0;
    for (const PackedChunk& chunk : recorder->take()) {
      execute(QStringLiteral("INSERT INTO ZN_IMAGE (IDE_CAMB, NUM_IMAG, TAB_IMAG, TIP_IMAG, DAT_IMAG) "
                             "VALUES (:IDE_CAMB, :NUM_IMAG, :TAB_IMAG, :TIP_IMAG, :DAT_IMAG)"),
              {{QStringLiteral("IDE_CAMB"), db::Variant(imageChange_), db::FieldType::String},
               {QStringLiteral("NUM_IMAG"), db::Variant(++number), db::FieldType::LargeInt},
               {QStringLiteral("TAB_IMAG"), db::Variant(chunk.table), db::FieldType::String},
               {QStringLiteral("TIP_IMAG"), db::Variant(QString(QLatin1Char(chunk.kind))), db::FieldType::String},
               {QStringLiteral("DAT_IMAG"), db::Variant(chunk.bytes), db::FieldType::Blob}});
    }
    return rows;
  }

  // SQLite leaves autocommit mode while a transaction is open, so this is true when none is.
  bool healthy() const { return sqlite3_get_autocommit(db_) != 0; }
  // From any thread: the statement running now ends with SQLITE_INTERRUPT.
  void interrupt() {
    // Set before the interrupt, so a lock wait that is sleeping in busy() finds it at its next
    // attempt. It stays set until reset(), so later lock waits of the same use end at once too.
    stopping_ = true;
    sqlite3_interrupt(db_);
  }
  // Makes the connection ready for its next user. The recorder is detached before it is freed, and
  // the guard is removed before the rollback, so that the policy has no say in it. Leaving
  // read-only mode can throw; the pool then drops the connection.
  void reset() {
    stopping_ = false;
    guard_->setImageRecorder(nullptr);
    images_.reset();
    guard_->uninstall();
    if (!healthy()) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (readOnly_) setReadOnly(false);
  }

 private:
  // Finalizes the statement on every way out, exceptions included. A statement left open would
  // make sqlite3_close refuse to close the connection.
  struct Finalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
  };
  using Statement = std::unique_ptr<sqlite3_stmt, Finalizer>;

  // Names, declared types and the table's flags; *declared tells which columns have a declared type.
  std::vector<ColumnInfo> columnsOf(sqlite3_stmt* stmt, std::vector<bool>* declared) {
    const int count = sqlite3_column_count(stmt);
    std::vector<ColumnInfo> columns(static_cast<size_t>(count));
    declared->assign(static_cast<size_t>(count), false);
    for (int i = 0; i < count; ++i) {
      ColumnInfo& col = columns[static_cast<size_t>(i)];
      col.name = QString::fromUtf8(sqlite3_column_name(stmt, i)).toUpper();
      // Null for an expression. The column then stays undeclared, and its type and size come from
      // the values read.
      const char* decl = sqlite3_column_decltype(stmt, i);
      if (decl) {
        col.type = detail::typeFromDeclaration(QString::fromUtf8(decl), &col.size);
        (*declared)[static_cast<size_t>(i)] = true;
      }
      // These give the real source of a column behind an alias, so in SELECT A AS B the name is B
      // but the flags are those of A. They are null for expressions. SQLite offers the three calls
      // only when built with SQLITE_ENABLE_COLUMN_METADATA.
      const char* table = sqlite3_column_table_name(stmt, i);
      const char* origin = sqlite3_column_origin_name(stmt, i);
      const char* schema = sqlite3_column_database_name(stmt, i);
      int notNull = 0, primary = 0, autoIncrement = 0;
      if (table && origin &&
          sqlite3_table_column_metadata(db_, schema, table, origin, nullptr, nullptr, &notNull, &primary,
                                        &autoIncrement) == SQLITE_OK) {
        col.required = notNull != 0;
        col.inKey = primary != 0;
      }
    }
    return columns;
  }

  // Expressions that only gave nulls read as one-character strings.
  static void finishColumns(std::vector<ColumnInfo>& columns, const std::vector<bool>& declared) {
    for (size_t i = 0; i < columns.size(); ++i) {
      ColumnInfo& col = columns[i];
      if (col.type == db::FieldType::Unknown) col.type = db::FieldType::String;
      // This also covers a result without rows and a column of empty strings only: its longest
      // text is 0, and it is reported with size 1.
      if (!declared[i] && col.type == db::FieldType::String && col.size == 0) col.size = 1;
    }
  }

  // SQLite calls this while another connection holds the lock: wait a little and try again, until the lock wait
  // of the server, the client statement's deadline or the server's stop ends the wait (the statement then fails).
  static int busy(void* self, int attempt) {
    auto* connection = static_cast<SqliteConnection*>(self);
    const auto now = std::chrono::steady_clock::now();
    // SQLite counts attempts from 0 for each wait, so the limit applies to one wait for a lock and
    // not to the statement as a whole.
    if (attempt == 0) connection->busySince_ = now;
    if (connection->stopping_) return 0;
    if (connection->guard_ && !connection->guard_->mayWaitForLock()) return 0;
    // Read again at each attempt, so a new setting also applies to a wait in progress. A limit of
    // 0 ends the wait at the first attempt, because 0 ms elapsed already reaches it.
    const std::chrono::milliseconds limit{connection->lockWaitMs_ ? connection->lockWaitMs_->load()
                                                                  : kDefaultLockWait.count()};
    if (now - connection->busySince_ >= limit) return 0;
    // Ten short sleeps catch a lock that is released quickly, then the pace slows. With the
    // default of 15000 ms that is 10 sleeps of 1 ms and at most about 1,500 of 10 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(attempt < 10 ? 1 : 10));
    return 1;
  }

  [[noreturn]] void fail(const QString& sql) {
    // The guard speaks first, since SQLite itself would only report that the statement was not
    // authorised or was interrupted. Otherwise the message is that of the latest call on the
    // handle, so fail() has to be called before any other SQLite call.
    if (guard_ && guard_->active()) guard_->throwIfCaused();
    throw SqlError(QString::fromUtf8(sqlite3_errmsg(db_)), sql);
  }

  ImageTable imageTable(const QString& table) {
    ImageTable shape;
    shape.name = table.toUpper();
    Statement stmt = prepare(QStringLiteral("SELECT cid, upper(name), pk FROM pragma_table_info(?1) ORDER BY cid"),
                             {Param{QStringLiteral("1"), table, db::FieldType::Unknown}}, false);
    std::vector<std::pair<int, int>> key;  // (position in the key, column)
    while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
      shape.columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 1)));
      const int pk = sqlite3_column_int(stmt.get(), 2);
      if (pk > 0) key.emplace_back(pk, sqlite3_column_int(stmt.get(), 0));
    }
    // Sorting the pairs puts the key in its declared order. For columns A, B, C with PRIMARY KEY
    // (C, A) the pairs are (2, 0) and (1, 2); sorted they give the key columns 2, 0.
    std::sort(key.begin(), key.end());
    for (const auto& [order, column] : key) shape.key.push_back(column);
    return shape;
  }

  int companyColumn(const QString& table) {
    auto it = companyColumns_.constFind(table);
    if (it != companyColumns_.constEnd()) return it.value();
    int column = -1;
    Statement stmt = prepare(QStringLiteral("SELECT cid FROM pragma_table_info(?1) WHERE upper(name) = 'COD_EMPR'"),
                             {Param{QStringLiteral("1"), table, db::FieldType::Unknown}}, false);
    if (sqlite3_step(stmt.get()) == SQLITE_ROW) column = sqlite3_column_int(stmt.get(), 0);
    // A -1 is remembered as well, so a table without the column is looked up only once.
    companyColumns_.insert(table, column);
    return column;
  }

  // Whatever follows the first statement must be nothing as SQLite reads it: blanks, comments, empty statements.
  bool onlyNothingFollows(const char* rest, const char* end) {
    while (rest && rest < end) {
      sqlite3_stmt* next = nullptr;
      const char* after = nullptr;
      const int rc = sqlite3_prepare_v2(db_, rest, static_cast<int>(end - rest), &next, &after);
      if (next) sqlite3_finalize(next);
      // Blanks, comments and lone semicolons compile without error to no statement at all.
      // Anything that gives a statement or fails to compile counts as text: "SELECT 1; -- x"
      // passes, "SELECT 1; SELECT 2" does not.
      if (rc != SQLITE_OK || next) return false;
      // Without progress there is nothing more to read; this also keeps the loop from running
      // forever.
      if (!after || after <= rest) return true;
      rest = after;
    }
    return true;
  }

  // For the connection's own commands. It bypasses prepare(), so the checks made there, the
  // read-only flag among them, do not apply, and its errors are plain SqlErrors that do not ask
  // the guard for a cause.
  void run(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
      // The message is copied before it is freed; SQLite allocated it, so sqlite3_free must
      // release it.
      const QString message = QString::fromUtf8(error ? error : "unknown error");
      sqlite3_free(error);
      throw SqlError(message, QString::fromUtf8(sql));
    }
  }

  // Compiles one statement, checks it and binds its parameters; nothing has run when it returns or
  // throws. With `named` false the text goes to SQLite untouched and the parameters fill ?1, ?2
  // and so on in the order given, as the schema lookups need.
  Statement prepare(const QString& sql, const std::vector<Param>& params, bool named = true) {
    QString text = sql;
    std::vector<const Param*> order;
    if (named) {
      const sql::Placeholders ph = sql::placeholders(sql, sqliteDialect());
      text = ph.statement;
      order = detail::bindOrder(ph.names, params, sql);
    } else {
      for (const Param& p : params) order.push_back(&p);
    }
    // Must live until the check of what follows the statement, because `tail` points into this
    // buffer.
    const QByteArray utf8 = text.toUtf8();
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    const ClientPolicy* policy = guard_->policy();
    if (policy) guard_->startStatement();
    if (sqlite3_prepare_v2(db_, utf8.constData(), static_cast<int>(utf8.size()), &raw, &tail) != SQLITE_OK) fail(sql);
    Statement stmt(raw);
    // SQLite reports success but gives no statement when the text holds only blanks or comments.
    if (!stmt) throw SqlError(QStringLiteral("Sentencia vacía"), sql);
    const bool readOnlyStatement = sqlite3_stmt_readonly(stmt.get()) != 0;
    // Asked before onlyNothingFollows(), which compiles the rest of the text and thereby calls the
    // authoriser again; the answer must still be about this statement.
    if (policy && !readOnlyStatement && !guard_->authorisedChanges()) {
      throw StatementDenied(StatementDenied::Reason::Command,
                            QStringLiteral("Sentencia no permitida: solo se consultan o modifican datos"));
    }
    if (policy && policy->use == StatementUse::Read && !readOnlyStatement) {
      throw StatementDenied(StatementDenied::Reason::Write,
                            QStringLiteral("Solo se pueden abrir consultas que no modifican datos"));
    }
    if (policy && policy->mustChange && readOnlyStatement) {
      throw StatementDenied(
          StatementDenied::Reason::Command,
          QStringLiteral("La sentencia no modifica datos: solo se ejecutan actualizaciones o borrados"));
    }
    // Applies with or without a policy, and refuses the write before it runs.
    if (readOnly_ && !readOnlyStatement) {
      throw SqlError(QStringLiteral("attempt to write a readonly database"), sql);
    }
    if (!onlyNothingFollows(tail, utf8.constData() + utf8.size())) {
      throw SqlError(QStringLiteral("Solo se puede ejecutar una sentencia por llamada"), sql);
    }
    // SQLite numbers its parameters from 1, so order[0] goes to slot 1.
    for (size_t i = 0; i < order.size(); ++i) bind(stmt.get(), static_cast<int>(i) + 1, *order[i], sql);
    return stmt;
  }

  void bind(sqlite3_stmt* stmt, int slot, const Param& param, const QString& sql) {
    // The value is first converted to the parameter's declared type, so the kind tested below is
    // the converted one.
    const db::Variant v = detail::typedValue(param, sql);
    int rc = SQLITE_OK;
    switch (v.kind()) {
      case db::Variant::Kind::Empty:
      case db::Variant::Kind::Null: rc = sqlite3_bind_null(stmt, slot); break;
      case db::Variant::Kind::Bool: rc = sqlite3_bind_int(stmt, slot, v.toBool() ? 1 : 0); break;
      case db::Variant::Kind::Int16:
      case db::Variant::Kind::Int32:
      case db::Variant::Kind::Int64: rc = sqlite3_bind_int64(stmt, slot, v.toInt64()); break;
      case db::Variant::Kind::Double:
      case db::Variant::Kind::Currency: rc = sqlite3_bind_double(stmt, slot, v.toDouble()); break;
      case db::Variant::Kind::Text: {
        // SQLITE_TRANSIENT makes SQLite take its own copy, needed because this buffer ends with
        // the block, before the statement is stepped. QByteArray gives a non-null pointer even
        // when empty, so an empty text is bound as '' and not as NULL; the same holds for bytes
        // below.
        const QByteArray utf8 = v.toString().toUtf8();
        rc = sqlite3_bind_text64(stmt, slot, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
      }
      case db::Variant::Kind::DateTime: {
        const QByteArray utf8 = detail::dateTimeText(v.toDateTime());
        rc = sqlite3_bind_text64(stmt, slot, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
      }
      case db::Variant::Kind::Bytes: {
        const QByteArray bytes = v.toBytes();
        rc = sqlite3_bind_blob64(stmt, slot, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                                 SQLITE_TRANSIENT);
        break;
      }
      case db::Variant::Kind::Array:
        throw SqlError(QStringLiteral("Parameter %1: an array cannot be a statement parameter").arg(param.name), sql);
    }
    if (rc != SQLITE_OK) fail(sql);
  }

  sqlite3* db_ = nullptr;
  std::shared_ptr<const std::atomic<std::int64_t>> lockWaitMs_;
  // Atomic because interrupt() sets it from another thread while the connection's own thread reads
  // it in busy().
  std::atomic<bool> stopping_ = false;
  std::chrono::steady_clock::time_point busySince_;
  bool readOnly_ = false;
  std::unique_ptr<SqliteClientGuard> guard_;
  std::unique_ptr<SqliteRowImageRecorder> images_;
  QString imageChange_;
  QHash<QString, int> companyColumns_;  // COD_EMPR's column index by table, -1 for none
  QSet<QString> storedNames_;           // the database's tables and views, upper case
};

// Connections are pooled: each serves one thread at a time, and SQLite's own locking orders the writers.
class SqliteDatabase : public Database {
 public:
  explicit SqliteDatabase(QString path) : pool_(std::make_shared<Pool>()) {
    pool_->path = std::move(path);
    // Opening one connection at once reports a bad path at start-up rather than at the first call.
    pool_->idle.push_back(std::make_unique<SqliteConnection>(pool_->path, pool_->lockWaitMs));
  }
  EngineKind kind() const override { return EngineKind::Sqlite; }

  // Reuses the connection returned last, or opens a new one when none is idle. Opening happens
  // outside the lock, so a slow open does not hold up other threads. The number handed out has no
  // limit here.
  std::shared_ptr<Connection> acquire() override {
    std::unique_ptr<SqliteConnection> connection;
    {
      std::lock_guard lock(pool_->mutex);
      if (!pool_->idle.empty()) {
        connection = std::move(pool_->idle.back());
        pool_->idle.pop_back();
      }
    }
    if (!connection) connection = std::make_unique<SqliteConnection>(pool_->path, pool_->lockWaitMs);
    {
      std::lock_guard lock(pool_->mutex);
      pool_->busy.insert(connection.get());
    }
    // Weak, so a connection still in use does not keep the pool alive. If the database object is
    // gone by the time it comes back, it is reset and closed.
    std::weak_ptr<Pool> weakPool = pool_;
    return std::shared_ptr<Connection>(connection.release(), [weakPool](Connection* c) {
      std::unique_ptr<SqliteConnection> owned(static_cast<SqliteConnection*>(c));
      if (auto pool = weakPool.lock()) {
        std::lock_guard lock(pool->mutex);
        // Taken off the busy list before the reset, so interrupt() can neither stop the clean-up,
        // set the stop flag again after it is cleared, nor reach a connection being destroyed.
        pool->busy.erase(owned.get());
      }
      try {
        owned->reset();
      } catch (...) {
        return;  // a connection that cannot be reset is dropped
      }
      if (auto pool = weakPool.lock()) {
        std::lock_guard lock(pool->mutex);
        // At most 64 idle connections are kept; one returned beyond that is closed when `owned`
        // goes out of scope.
        if (pool->idle.size() < 64) pool->idle.push_back(std::move(owned));
      }
    });
  }

  void interrupt(bool stopping) override {
    if (!stopping) return;
    // Holding the mutex during the loop keeps the listed connections alive, since each must leave
    // the busy list under the same mutex before it can be closed.
    std::lock_guard lock(pool_->mutex);
    for (SqliteConnection* busy : pool_->busy) busy->interrupt();
  }

  void setLockWait(std::chrono::milliseconds wait) override { pool_->lockWaitMs->store(wait.count()); }

 private:
  // The mutex guards `idle` and `busy`; `path` is set once, before the first connection opens.
  // Connections hold their own reference to lockWaitMs, so it remains valid for one that outlives
  // the pool.
  struct Pool {
    QString path;
    std::mutex mutex;
    std::vector<std::unique_ptr<SqliteConnection>> idle;
    std::set<SqliteConnection*> busy;  // handed out: the statements to end when the server stops
    std::shared_ptr<std::atomic<std::int64_t>> lockWaitMs =
        std::make_shared<std::atomic<std::int64_t>>(kDefaultLockWait.count());
  };
  std::shared_ptr<Pool> pool_;
};

}  // namespace

// Creates the file when it does not exist, and throws SqlError when it cannot be opened or set up.
std::unique_ptr<Database> openSqliteDatabase(const QString& path) {
  return std::make_unique<SqliteDatabase>(path);
}

// Tells whether the database answers, using a connection of its own outside the pool; failures to
// open, compile or read give false and no exception. The table name becomes part of the SQL text,
// so it has to be a valid name.
bool probeSqliteDatabase(const QString& path, const QString& serverTable) {
  sqlite3* db = nullptr;
  // Never created here: a database file gone away is a database that does not answer.
  const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  bool ok = rc == SQLITE_OK;
  if (ok) {
    // Limits the wait for a lock to one second, so that a busy database cannot hold the probe for
    // long.
    sqlite3_busy_timeout(db, 1000);
    sqlite3_stmt* statement = nullptr;
    const QByteArray read = QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(serverTable).toUtf8();
    ok = sqlite3_prepare_v2(db, read.constData(), -1, &statement, nullptr) == SQLITE_OK;
    if (ok) {
      const int step = sqlite3_step(statement);
      // An empty table ends at once with SQLITE_DONE and is as good an answer as a row.
      ok = step == SQLITE_ROW || step == SQLITE_DONE;
    }
    sqlite3_finalize(statement);
  }
  // Also reached after a failed open, which can leave a handle to release; a null one is harmless.
  sqlite3_close_v2(db);
  return ok;
}

}  // namespace zentio::server
