#include "core/engine_support_p.h"
#include "core/sql_text.h"
#include "core/sqlite_database_p.h"

#include <libpq-fe.h>

#include <condition_variable>
#include <map>
#include <mutex>

namespace zentio::server {

namespace {

// Type oids of the PostgreSQL catalogue (pg_type.dat); stable across versions.
enum Oid : unsigned {
  kBool = 16,
  kBytea = 17,
  kChar = 18,
  kName = 19,
  kInt8 = 20,
  kInt2 = 21,
  kInt4 = 23,
  kText = 25,
  kFloat4 = 700,
  kFloat8 = 701,
  kMoney = 790,
  kBpchar = 1042,
  kVarchar = 1043,
  kDate = 1082,
  kTime = 1083,
  kTimestamp = 1114,
  kTimestamptz = 1184,
  kNumeric = 1700,
};

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// What the catalogue says of a table's columns, for the required and key flags of result columns.
struct TableColumns {
  std::map<int, std::pair<bool, bool>> byNumber;  // attnum -> (not null, in primary key)
};

class CatalogCache {
 public:
  const TableColumns* find(unsigned oid) {
    std::lock_guard lock(mutex_);
    auto it = tables_.find(oid);
    return it == tables_.end() ? nullptr : &it->second;
  }
  const TableColumns* store(unsigned oid, TableColumns columns) {
    std::lock_guard lock(mutex_);
    return &(tables_[oid] = std::move(columns));
  }

 private:
  std::mutex mutex_;
  std::map<unsigned, TableColumns> tables_;
};

db::FieldType typeOfColumn(unsigned oid, int modifier, bool fromTable, int* size) {
  *size = 0;
  switch (oid) {
    case kBool: return db::FieldType::Boolean;
    case kInt2: return db::FieldType::SmallInt;
    case kInt4: return db::FieldType::Integer;
    case kInt8: return db::FieldType::LargeInt;
    case kFloat4:
    case kFloat8: return db::FieldType::Float;
    case kMoney: return db::FieldType::Currency;
    case kNumeric: {
      if (modifier < 4) return db::FieldType::Float;
      const int precision = ((modifier - 4) >> 16) & 0xffff;
      const int scale = (modifier - 4) & 0xffff;
      if (scale > 0) return db::FieldType::Float;
      return precision <= 4   ? db::FieldType::SmallInt
             : precision <= 9 ? db::FieldType::Integer
                              : db::FieldType::LargeInt;
    }
    case kDate: return db::FieldType::Date;
    case kTime: return db::FieldType::Time;
    case kTimestamp:
    case kTimestamptz: return db::FieldType::DateTime;
    case kBytea: return db::FieldType::Blob;
    case kBpchar: *size = modifier > 4 ? modifier - 4 : 1; return db::FieldType::FixedChar;
    case kVarchar: *size = modifier > 4 ? modifier - 4 : 0; return db::FieldType::String;
    case kText:
      // A TEXT column is a memo; text computed by an expression is a plain string.
      return fromTable ? db::FieldType::Memo : db::FieldType::String;
    default: return db::FieldType::String;
  }
}

db::Variant readValue(const PGresult* res, int row, int column, unsigned oid, db::FieldType type) {
  if (PQgetisnull(res, row, column)) return db::Variant::null();
  const char* raw = PQgetvalue(res, row, column);
  const int length = PQgetlength(res, row, column);
  switch (oid) {
    case kBool: return raw[0] == 't';
    case kInt2: return static_cast<std::int16_t>(std::atoi(raw));
    case kInt4: return static_cast<std::int32_t>(std::atol(raw));
    case kInt8: return static_cast<std::int64_t>(std::atoll(raw));
    case kFloat4:
    case kFloat8: return QByteArray(raw, length).toDouble();
    case kNumeric:
      switch (type) {
        case db::FieldType::SmallInt: return static_cast<std::int16_t>(std::atoi(raw));
        case db::FieldType::Integer: return static_cast<std::int32_t>(std::atol(raw));
        case db::FieldType::LargeInt: return static_cast<std::int64_t>(std::atoll(raw));
        default: return QByteArray(raw, length).toDouble();
      }
    case kDate:
    case kTime:
    case kTimestamp:
    case kTimestamptz: {
      const QDateTime dt = detail::parseDateTime(QString::fromLatin1(raw, length));
      if (dt.isValid()) return dt;
      return QString::fromLatin1(raw, length);
    }
    case kBytea: {
      size_t size = 0;
      unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(raw), &size);
      QByteArray out(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
      PQfreemem(bytes);
      return out;
    }
    default: return QString::fromUtf8(raw, length);
  }
}

QString errorOf(PGconn* conn, const PGresult* res) {
  const char* primary = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  if (!primary) return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
  QString message = QString::fromUtf8(primary);
  if (const char* detail = PQresultErrorField(res, PG_DIAG_MESSAGE_DETAIL))
    message += u'\n' + QString::fromUtf8(detail);
  return message;
}

class PgConnection : public Connection {
 public:
  PgConnection(const QString& url, CatalogCache& catalog) : catalog_(catalog) {
    conn_ = PQconnectdb(url.toUtf8().constData());
    if (PQstatus(conn_) != CONNECTION_OK) {
      // libpq's message names host and port; the URL (which may carry a password) is not repeated.
      const QString message = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
      PQfinish(conn_);
      conn_ = nullptr;
      throw SqlError(QStringLiteral("Cannot connect to PostgreSQL: %1").arg(message), QString());
    }
    PQsetNoticeReceiver(
        conn_, [](void*, const PGresult*) {}, nullptr);
    run("SET client_encoding = 'UTF8'");
    run("SET datestyle = 'ISO, YMD'");
    run("SET standard_conforming_strings = on");
  }
  ~PgConnection() override { PQfinish(conn_); }

  QueryResult query(const QString& sql, const std::vector<Param>& params) override {
    Result res = exec(sql, params);
    QueryResult result;
    const int columns = PQnfields(res.get());
    const int rows = PQntuples(res.get());
    std::vector<unsigned> oids(static_cast<size_t>(columns));
    result.columns.resize(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
      ColumnInfo& col = result.columns[static_cast<size_t>(c)];
      // Unquoted names fold to lower case in PostgreSQL; the suite addresses fields in upper case.
      col.name = QString::fromUtf8(PQfname(res.get(), c)).toUpper();
      oids[static_cast<size_t>(c)] = PQftype(res.get(), c);
      const unsigned table = PQftable(res.get(), c);
      col.type = typeOfColumn(oids[static_cast<size_t>(c)], PQfmod(res.get(), c), table != 0, &col.size);
      if (table != 0) {
        if (const TableColumns* info = tableColumns(table)) {
          auto it = info->byNumber.find(PQftablecol(res.get(), c));
          if (it != info->byNumber.end()) {
            col.required = it->second.first;
            col.inKey = it->second.second;
          }
        }
      }
    }
    result.rows.reserve(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
      std::vector<db::Variant> row;
      row.reserve(static_cast<size_t>(columns));
      for (int c = 0; c < columns; ++c) {
        row.push_back(
            readValue(res.get(), r, c, oids[static_cast<size_t>(c)], result.columns[static_cast<size_t>(c)].type));
      }
      result.rows.push_back(std::move(row));
    }
    for (int c = 0; c < columns; ++c) {
      ColumnInfo& col = result.columns[static_cast<size_t>(c)];
      if (col.type == db::FieldType::String && col.size == 0) {
        for (const auto& row : result.rows) {
          const db::Variant& v = row[static_cast<size_t>(c)];
          if (v.isText()) col.size = std::max(col.size, static_cast<int>(v.toString().size()));
        }
        col.size = std::max(col.size, 1);
      }
    }
    return result;
  }

  std::int64_t execute(const QString& sql, const std::vector<Param>& params) override {
    Result res = exec(sql, params);
    return std::atoll(PQcmdTuples(res.get()));
  }

  void begin() override { run("BEGIN"); }
  void commit() override { run("COMMIT"); }
  void rollback() override { run("ROLLBACK"); }
  void setReadOnly(bool readOnly) override {
    run(readOnly ? "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"
                 : "SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE");
    readOnly_ = readOnly;
  }

  QStringList primaryKey(const QString& table) override {
    const char* sql =
        "SELECT upper(a.attname) FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
        "AND a.attnum = ANY(i.indkey) WHERE i.indrelid = to_regclass(lower($1)) AND i.indisprimary "
        "ORDER BY array_position(i.indkey::int2[], a.attnum)";
    const QByteArray name = table.toUtf8();
    const char* values[] = {name.constData()};
    Result res(PQexecParams(conn_, sql, 1, nullptr, values, nullptr, nullptr, 0));
    check(res.get(), QString::fromUtf8(sql));
    QStringList key;
    for (int r = 0; r < PQntuples(res.get()); ++r) key << QString::fromUtf8(PQgetvalue(res.get(), r, 0));
    return key;
  }

  // The request-sequence trigger runs before the insert, so RETURNING already sees what it set.
  QueryResult insertReturning(const QString&, const QString& insertSql, const std::vector<Param>& params) override {
    return query(insertSql + QStringLiteral(" RETURNING *"), params);
  }

  bool reusable() {
    if (PQstatus(conn_) != CONNECTION_OK) return false;
    if (PQtransactionStatus(conn_) != PQTRANS_IDLE) {
      Result res(PQexec(conn_, "ROLLBACK"));
      if (PQtransactionStatus(conn_) != PQTRANS_IDLE) return false;
    }
    if (readOnly_) {
      try {
        setReadOnly(false);
      } catch (...) {
        return false;
      }
    }
    return true;
  }

 private:
  const TableColumns* tableColumns(unsigned oid) {
    if (const TableColumns* known = catalog_.find(oid)) return known;
    const char* sql =
        "SELECT a.attnum, a.attnotnull, EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = a.attrelid "
        "AND i.indisprimary AND a.attnum = ANY(i.indkey)) FROM pg_attribute a WHERE a.attrelid = $1::oid "
        "AND a.attnum > 0 AND NOT a.attisdropped";
    const QByteArray text = QByteArray::number(oid);
    const char* values[] = {text.constData()};
    Result res(PQexecParams(conn_, sql, 1, nullptr, values, nullptr, nullptr, 0));
    if (PQresultStatus(res.get()) != PGRES_TUPLES_OK) return nullptr;
    TableColumns columns;
    for (int r = 0; r < PQntuples(res.get()); ++r) {
      columns.byNumber[std::atoi(PQgetvalue(res.get(), r, 0))] = {PQgetvalue(res.get(), r, 1)[0] == 't',
                                                                  PQgetvalue(res.get(), r, 2)[0] == 't'};
    }
    return catalog_.store(oid, std::move(columns));
  }

  void check(const PGresult* res, const QString& sql) {
    const ExecStatusType status = PQresultStatus(res);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) throw SqlError(errorOf(conn_, res), sql);
  }

  void run(const char* sql) {
    Result res(PQexec(conn_, sql));
    check(res.get(), QString::fromUtf8(sql));
  }

  Result exec(const QString& sql, const std::vector<Param>& params) {
    const sql::Placeholders ph = sql::placeholders(sql, EngineKind::Postgres);
    const std::vector<const Param*> order = detail::bindOrder(ph.names, params, sql);
    const size_t n = order.size();
    std::vector<unsigned> types(n, 0);
    std::vector<QByteArray> storage(n);
    std::vector<const char*> values(n, nullptr);
    std::vector<int> lengths(n, 0);
    std::vector<int> formats(n, 0);
    for (size_t i = 0; i < n; ++i) {
      const db::Variant v = detail::typedValue(*order[i], sql);
      QByteArray& text = storage[i];
      switch (v.kind()) {
        case db::Variant::Kind::Empty:
        case db::Variant::Kind::Null: continue;
        case db::Variant::Kind::Bool:
          types[i] = kBool;
          text = v.toBool() ? "t" : "f";
          break;
        case db::Variant::Kind::Int16:
          types[i] = kInt2;
          text = QByteArray::number(v.toInt());
          break;
        case db::Variant::Kind::Int32:
          types[i] = kInt4;
          text = QByteArray::number(v.toInt());
          break;
        case db::Variant::Kind::Int64:
          types[i] = kInt8;
          text = QByteArray::number(static_cast<qlonglong>(v.toInt64()));
          break;
        case db::Variant::Kind::Double:
          types[i] = kFloat8;
          text = QByteArray::number(v.toDouble(), 'g', 17);
          break;
        case db::Variant::Kind::Currency: {
          types[i] = kNumeric;
          const std::int64_t units = v.toCurrency().units;
          const std::int64_t whole = units / 10000;
          const std::int64_t part = units % 10000;
          text = (units < 0 && whole == 0 ? QByteArray("-") : QByteArray()) +
                 QByteArray::number(static_cast<qlonglong>(whole)) + '.' +
                 QByteArray::number(static_cast<qlonglong>(part < 0 ? -part : part)).rightJustified(4, '0');
          break;
        }
        case db::Variant::Kind::Text:
          // Left untyped so that PostgreSQL reads it as the type the statement needs at that place, and
          // reports a text that does not read as that type.
          text = v.toString().toUtf8();
          break;
        case db::Variant::Kind::DateTime:
          types[i] = kTimestamp;
          text = detail::dateTimeText(v.toDateTime()).toUtf8();
          break;
        case db::Variant::Kind::Bytes:
          types[i] = kBytea;
          text = v.toBytes();
          formats[i] = 1;
          lengths[i] = static_cast<int>(text.size());
          break;
        case db::Variant::Kind::Array:
          throw SqlError(QStringLiteral("Parameter %1: an array cannot be a statement parameter").arg(order[i]->name),
                         sql);
      }
      values[i] = text.constData();
    }
    Result res(PQexecParams(conn_, ph.statement.toUtf8().constData(), static_cast<int>(n), types.data(), values.data(),
                            lengths.data(), formats.data(), 0));
    check(res.get(), sql);
    return res;
  }

  PGconn* conn_ = nullptr;
  CatalogCache& catalog_;
  bool readOnly_ = false;
};

class PgDatabase : public Database {
 public:
  explicit PgDatabase(QString url) : shared_(std::make_shared<Shared>()) {
    shared_->url = std::move(url);
    shared_->idle.push_back(std::make_unique<PgConnection>(shared_->url, shared_->catalog));
    shared_->open = 1;
  }
  EngineKind kind() const override { return EngineKind::Postgres; }
  QString engineWord() const override { return QStringLiteral("PG"); }

  std::shared_ptr<Connection> acquire() override {
    std::unique_ptr<PgConnection> connection;
    {
      std::unique_lock lock(shared_->mutex);
      shared_->available.wait(lock, [&] { return !shared_->idle.empty() || shared_->open < kMaxConnections; });
      if (!shared_->idle.empty()) {
        connection = std::move(shared_->idle.back());
        shared_->idle.pop_back();
      } else {
        ++shared_->open;
      }
    }
    if (!connection) {
      try {
        connection = std::make_unique<PgConnection>(shared_->url, shared_->catalog);
      } catch (...) {
        std::lock_guard lock(shared_->mutex);
        --shared_->open;
        shared_->available.notify_one();
        throw;
      }
    }
    std::weak_ptr<Shared> weak = shared_;
    return std::shared_ptr<Connection>(connection.release(), [weak](Connection* c) {
      std::unique_ptr<PgConnection> owned(static_cast<PgConnection*>(c));
      const bool keep = owned->reusable();
      auto shared = weak.lock();
      if (!shared) return;
      std::lock_guard lock(shared->mutex);
      if (keep) {
        shared->idle.push_back(std::move(owned));
      } else {
        --shared->open;
      }
      shared->available.notify_one();
    });
  }

 private:
  // A small pool: more callers than this wait for a connection instead of exhausting the server's slots.
  static constexpr int kMaxConnections = 40;
  struct Shared {
    QString url;
    CatalogCache catalog;
    std::mutex mutex;
    std::condition_variable available;
    std::vector<std::unique_ptr<PgConnection>> idle;
    int open = 0;
  };
  std::shared_ptr<Shared> shared_;
};

}  // namespace

std::unique_ptr<Database> openPostgresDatabase(const QString& url) {
  return std::make_unique<PgDatabase>(url);
}

}  // namespace zentio::server
