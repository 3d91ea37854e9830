#include "engines/date_text.h"
#include "engines/dialects_p.h"
#include "engines/engine_support_p.h"
#include "engines/postgres_names.h"
#include "engines/sql_text.h"
#include "engines/sqlite_database_p.h"

#include <libpq-fe.h>

#include <poll.h>

#include <cerrno>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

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
  bool uniqueKeysLoaded() {
    std::lock_guard lock(mutex_);
    return uniqueLoaded_;
  }
  void storeUniqueKeys(std::map<QString, QString> keys) {
    std::lock_guard lock(mutex_);
    uniqueKeys_ = std::move(keys);
    uniqueLoaded_ = true;
  }
  // "cod_empr, nro_carn" for a unique index or constraint; empty when unknown.
  QString uniqueColumns(const QString& name) {
    std::lock_guard lock(mutex_);
    auto it = uniqueKeys_.find(name);
    return it == uniqueKeys_.end() ? QString() : it->second;
  }

 private:
  std::mutex mutex_;
  std::map<unsigned, TableColumns> tables_;
  bool uniqueLoaded_ = false;
  std::map<QString, QString> uniqueKeys_;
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
      if (const auto value = detail::parseWallClock(std::string_view(raw, static_cast<std::size_t>(length))))
        return detail::localDateTime(*value);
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

QString errorField(const PGresult* res, int field) {
  const char* value = res ? PQresultErrorField(res, field) : nullptr;
  return value ? QString::fromUtf8(value) : QString();
}

bool succeeded(const PGresult* res) {
  const ExecStatusType status = PQresultStatus(res);
  return status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
}

// A statement's text and its parameters as libpq takes them.
struct Bound {
  QByteArray statement;
  std::vector<unsigned> types;
  std::vector<QByteArray> storage;
  std::vector<const char*> values;
  std::vector<int> lengths;
  std::vector<int> formats;
  int count() const { return static_cast<int>(values.size()); }
};

Bound bind(const QString& sql, const std::vector<Param>& params) {
  const sql::Placeholders ph = sql::placeholders(sql, postgresDialect());
  const std::vector<const Param*> order = detail::bindOrder(ph.names, params, sql);
  const size_t n = order.size();
  Bound b;
  b.statement = ph.statement.toUtf8();
  b.types.assign(n, 0);
  b.storage.resize(n);
  b.values.assign(n, nullptr);
  b.lengths.assign(n, 0);
  b.formats.assign(n, 0);
  for (size_t i = 0; i < n; ++i) {
    const db::Variant v = detail::typedValue(*order[i], sql);
    QByteArray& text = b.storage[i];
    switch (v.kind()) {
      case db::Variant::Kind::Empty:
      case db::Variant::Kind::Null: continue;
      case db::Variant::Kind::Bool:
        b.types[i] = kBool;
        text = v.toBool() ? "t" : "f";
        break;
      case db::Variant::Kind::Int16:
        b.types[i] = kInt2;
        text = QByteArray::number(v.toInt());
        break;
      case db::Variant::Kind::Int32:
        b.types[i] = kInt4;
        text = QByteArray::number(v.toInt());
        break;
      case db::Variant::Kind::Int64:
        b.types[i] = kInt8;
        text = QByteArray::number(static_cast<qlonglong>(v.toInt64()));
        break;
      case db::Variant::Kind::Double:
        b.types[i] = kFloat8;
        text = QByteArray::number(v.toDouble(), 'g', 17);
        break;
      case db::Variant::Kind::Currency: {
        b.types[i] = kNumeric;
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
        b.types[i] = kTimestamp;
        text = detail::dateTimeText(v.toDateTime());
        break;
      case db::Variant::Kind::Bytes:
        b.types[i] = kBytea;
        text = v.toBytes();
        b.formats[i] = 1;
        b.lengths[i] = static_cast<int>(text.size());
        break;
      case db::Variant::Kind::Array:
        throw SqlError(QStringLiteral("Parameter %1: an array cannot be a statement parameter").arg(order[i]->name),
                       sql);
    }
    b.values[i] = text.constData();
  }
  return b;
}

// The type name PREPARE declares for a parameter sent with this type oid (0: left to the statement, as libpq does).
const char* declaredType(unsigned oid) {
  switch (oid) {
    case kBool: return "boolean";
    case kBytea: return "bytea";
    case kInt2: return "smallint";
    case kInt4: return "integer";
    case kInt8: return "bigint";
    case kFloat8: return "double precision";
    case kNumeric: return "numeric";
    case kTimestamp: return "timestamp";
    default: return "unknown";
  }
}

Bound textParams(const QStringList& values) {
  Bound b;
  for (const QString& value : values) {
    b.storage.push_back(value.toUtf8());
    b.types.push_back(0);
    b.lengths.push_back(0);
    b.formats.push_back(0);
  }
  for (const QByteArray& text : b.storage) b.values.push_back(text.constData());
  return b;
}

// The name of the statement the engine parses to learn what a client statement is.
constexpr const char* kCheckName = "zentio_comprobar";

struct Step {
  QByteArray sql;
  const Bound* bound = nullptr;
};

enum class StepRole { Setup, Check, Statement, Other };

class PgConnection : public Connection {
 public:
  PgConnection(const QString& url, CatalogCache& catalog, QString clientRole, const std::atomic<bool>& stopping)
      : catalog_(catalog), clientRole_(std::move(clientRole)), stopping_(stopping) {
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
    // The server's own tables are found after the suite's, in the schema the client role cannot see.
    Result res(PQexec(conn_, QStringLiteral("SET client_encoding = 'UTF8'; SET datestyle = 'ISO, YMD'; "
                                            "SET standard_conforming_strings = on; SET search_path = public, %1")
                                 .arg(QLatin1String(kPgServerSchema))
                                 .toUtf8()
                                 .constData()));
    check(res.get(), QStringLiteral("SET"));
    cancel_ = PQgetCancel(conn_);
  }
  ~PgConnection() override {
    if (cancel_) PQfreeCancel(cancel_);
    PQfinish(conn_);
  }

  bool superuser() const {
    const char* value = PQparameterStatus(conn_, "is_superuser");
    return value && qstrcmp(value, "on") == 0;
  }

  QString setting(const char* name) {
    const char* values[] = {name};
    Result res(PQexecParams(conn_, "SELECT current_setting($1, true)", 1, nullptr, values, nullptr, nullptr, 0));
    check(res.get(), QStringLiteral("current_setting"));
    return PQgetisnull(res.get(), 0, 0) ? QString() : QString::fromUtf8(PQgetvalue(res.get(), 0, 0));
  }

  void setClientRole(const QString& role) { clientRole_ = role; }

  // Ends the statement running now, from any thread (the server is stopping).
  void cancel() {
    char message[256];
    if (cancel_) PQcancel(cancel_, message, sizeof message);
  }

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

  void begin() override { run(postgresDialect().begin(false).toUtf8().constData()); }
  void commit() override {
    run("COMMIT");
    clientRoleSet_ = false;
  }
  void rollback() override {
    run("ROLLBACK");
    clientRoleSet_ = false;
  }
  // Applied with the next statement, so that a read costs no round trip of its own.
  void setReadOnly(bool readOnly) override { readOnlyWanted_ = readOnly; }
  const Dialect& dialect() const override { return postgresDialect(); }

  // The client role is taken with each statement under the policy, in that statement's round trip.
  void setClientPolicy(const ClientPolicy* policy) override { policy_ = policy; }

  // The tables' row triggers keep the images while the transaction's setting names the change.
  void beginRowImages(const QString& change, const QSet<QString>&) override {
    query(QStringLiteral("SELECT set_config('zentio.cambio', :IDE_CAMB, true)"),
          {{QStringLiteral("IDE_CAMB"), db::Variant(change), db::FieldType::String}});
    imageChange_ = change;
  }
  std::int64_t endRowImages() override {
    query(QStringLiteral("SELECT set_config('zentio.cambio', '', true)"), {});
    const QueryResult kept = query(QStringLiteral("SELECT COUNT(*) FROM %1.zn_image WHERE ide_camb = :IDE_CAMB")
                                       .arg(QLatin1String(kPgServerSchema)),
                                   {{QStringLiteral("IDE_CAMB"), db::Variant(imageChange_), db::FieldType::String}});
    return kept.rows.empty() || kept.rows.front().empty() ? 0 : kept.rows.front().front().toInt64();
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
    policy_ = nullptr;
    if (PQstatus(conn_) != CONNECTION_OK) return false;
    if (PQpipelineStatus(conn_) != PQ_PIPELINE_OFF) return false;
    if (PQtransactionStatus(conn_) != PQTRANS_IDLE) {
      Result res(PQexec(conn_, "ROLLBACK"));
      if (PQtransactionStatus(conn_) != PQTRANS_IDLE) return false;
    }
    clientRoleSet_ = false;
    readOnlyWanted_ = false;
    if (readOnlyApplied_) {
      Result res(PQexec(conn_, "SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE"));
      if (!succeeded(res.get())) return false;
      readOnlyApplied_ = false;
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
    if (!succeeded(res)) fail(res, sql, false);
  }

  [[noreturn]] void fail(const PGresult* res, const QString& sql, bool client) {
    const QString state = errorField(res, PG_DIAG_SQLSTATE);
    if (state == QLatin1String("57014")) {
      if (stopping_) throw SqlError(QStringLiteral("El servidor se está deteniendo"), sql);
      if (client) {
        throw StatementTimedOut(QStringLiteral("La sentencia superó su tiempo máximo (%1 s) y se canceló")
                                    .arg(static_cast<double>(policy_->deadline.count()) / 1000.0));
      }
    }
    if (client && state == QLatin1String("42501")) throw denied(res);
    // Under row-level security the engine leaves the key out of a unique violation's detail; the key's columns
    // (never its values) are named again, in the engine's words, so the client can say which fields clash.
    if (client && state == QLatin1String("23505") && errorField(res, PG_DIAG_MESSAGE_DETAIL).isEmpty()) {
      const QString columns = catalog_.uniqueColumns(errorField(res, PG_DIAG_CONSTRAINT_NAME));
      if (!columns.isEmpty()) {
        throw SqlError(
            errorField(res, PG_DIAG_MESSAGE_PRIMARY) + QStringLiteral("\nKey (%1)=() already exists.").arg(columns),
            sql);
      }
    }
    if (client && state == QLatin1String("25006")) {
      throw StatementDenied(StatementDenied::Reason::Write,
                            QStringLiteral("Solo se pueden abrir consultas que no modifican datos"));
    }
    throw SqlError(errorOf(conn_, res), sql);
  }

  // What the engine refused for lack of a privilege: the write list (our trigger says which part), a row of another
  // company (row-level security), or a table, schema or function the client role has no right to.
  StatementDenied denied(const PGresult* res) {
    const QString primary = errorField(res, PG_DIAG_MESSAGE_PRIMARY);
    const QString detail = errorField(res, PG_DIAG_MESSAGE_DETAIL);
    if (detail == QLatin1String("zentio:tabla")) return StatementDenied(StatementDenied::Reason::Write, primary);
    if (detail.startsWith(QLatin1String("zentio:"))) {
      const QString op = detail.mid(7);
      const WriteKind kind = op == QLatin1String("INSERT")   ? kWriteInsert
                             : op == QLatin1String("UPDATE") ? kWriteUpdate
                                                             : kWriteDelete;
      return StatementDenied(StatementDenied::Reason::WriteKind, primary, kind);
    }
    if (primary.contains(QLatin1String("row-level security"))) {
      return StatementDenied(StatementDenied::Reason::Company,
                             QStringLiteral("El usuario no tiene permiso sobre los registros de esa empresa"));
    }
    const StatementDenied::Reason reason = primary.contains(QLatin1String("function"))
                                               ? StatementDenied::Reason::Function
                                               : StatementDenied::Reason::Table;
    return StatementDenied(reason, QStringLiteral("La sentencia no tiene permiso: %1").arg(primary));
  }

  void run(const char* sql) {
    Result res(PQexec(conn_, sql));
    check(res.get(), QString::fromUtf8(sql));
  }

  Result exec(const QString& sql, const std::vector<Param>& params) {
    if (stopping_) throw SqlError(QStringLiteral("El servidor se está deteniendo"), sql);
    const Bound bound = bind(sql, params);
    return policy_ ? execClient(sql, bound) : execServer(sql, bound);
  }

  Result execServer(const QString& sql, const Bound& bound) {
    std::vector<Step> steps;
    // A statement of the server's own after a client's in the same transaction runs as the server again.
    const bool resetRole = clientRoleSet_ && PQtransactionStatus(conn_) == PQTRANS_INTRANS;
    if (resetRole) {
      steps.push_back({"RESET ROLE"});
      steps.push_back({"RESET statement_timeout"});
    }
    // Rare (reads run as a client's, in read-only transactions of their own): its own round trip, as a session
    // characteristic takes effect from the next transaction on.
    if (readOnlyWanted_ != readOnlyApplied_) {
      run(postgresDialect().readOnly(readOnlyWanted_).toUtf8().constData());
      readOnlyApplied_ = readOnlyWanted_;
    }
    if (steps.empty()) {
      Result res(PQexecParams(conn_, bound.statement.constData(), bound.count(), bound.types.data(),
                              bound.values.data(), bound.lengths.data(), bound.formats.data(), 0));
      check(res.get(), sql);
      return res;
    }
    steps.push_back({bound.statement, &bound});
    std::vector<Result> results = pipeline(steps);
    for (size_t i = 0; i < results.size(); ++i) {
      if (!succeeded(results[i].get())) fail(results[i].get(), i + 1 == results.size() ? sql : QString(), false);
    }
    if (resetRole) clientRoleSet_ = false;
    return std::move(results.back());
  }

  // The suite's unique indexes and their columns, read once for the whole pool (the catalogue is readable by
  // every role).
  void loadUniqueKeys() {
    Result res(PQexec(conn_,
                      "SELECT i.relname, string_agg(a.attname, ', ' ORDER BY k.ord) FROM pg_index x "
                      "JOIN pg_class i ON i.oid = x.indexrelid JOIN pg_namespace n ON n.oid = i.relnamespace "
                      "CROSS JOIN LATERAL unnest(x.indkey) WITH ORDINALITY AS k(attnum, ord) "
                      "JOIN pg_attribute a ON a.attrelid = x.indrelid AND a.attnum = k.attnum "
                      "WHERE x.indisunique AND n.nspname = 'public' GROUP BY i.relname"));
    if (PQresultStatus(res.get()) != PGRES_TUPLES_OK) return;
    std::map<QString, QString> keys;
    for (int r = 0; r < PQntuples(res.get()); ++r) {
      keys[QString::fromUtf8(PQgetvalue(res.get(), r, 0))] = QString::fromUtf8(PQgetvalue(res.get(), r, 1));
    }
    catalog_.storeUniqueKeys(std::move(keys));
  }

  // A client's statement, in one round trip: its own transaction when none is open (read-only for reads), the
  // session's identity, time limit and write list as transaction settings, the client role; then the engine parses
  // it as the body of a PREPARE, which takes exactly one SELECT, INSERT, UPDATE or DELETE and nothing else, and
  // only then runs it. A step that fails skips the rest.
  Result execClient(const QString& sql, const Bound& bound) {
    if (clientRole_.isEmpty()) {
      throw SqlError(QStringLiteral("La base de datos no tiene rol para las sentencias de los clientes: ejecute "
                                    "zentioctl init con --admin-url"),
                     sql);
    }
    if (!catalog_.uniqueKeysLoaded()) loadUniqueKeys();
    const ClientPolicy& policy = *policy_;
    const bool own = PQtransactionStatus(conn_) == PQTRANS_IDLE;
    const bool read = policy.use == StatementUse::Read || readOnlyWanted_;
    QStringList writeTables(policy.writeTables.begin(), policy.writeTables.end());
    QString kinds;
    if (policy.use == StatementUse::Write) {
      if (policy.writeKinds & kWriteInsert) kinds += u'I';
      if (policy.writeKinds & kWriteUpdate) kinds += u'U';
      if (policy.writeKinds & kWriteDelete) kinds += u'D';
    } else {
      writeTables.clear();
    }
    QStringList settings = {QString::number(std::max<qint64>(1, policy.deadline.count())),
                            policy.user.trimmed().toUpper(),
                            policy.program.trimmed().toUpper(),
                            writeTables.join(u','),
                            kinds,
                            clientRole_};
    QByteArray setup =
        "SELECT set_config('statement_timeout', $1, true), set_config('zentio.user', $2, true), "
        "set_config('zentio.program', $3, true), set_config('zentio.write_tables', $4, true), "
        "set_config('zentio.write_kinds', $5, true), set_config('role', $6, true)";
    if (read && !own) setup += ", set_config('transaction_read_only', 'on', true)";
    const Bound setupParams = textParams(settings);

    QByteArray declared;
    for (unsigned type : bound.types) declared += (declared.isEmpty() ? "" : ", ") + QByteArray(declaredType(type));
    const QByteArray prefix =
        QByteArray("PREPARE ") + kCheckName + (declared.isEmpty() ? QByteArray() : " (" + declared + ")") + " AS ";

    std::vector<Step> steps;
    std::vector<StepRole> roles;
    if (own) {
      steps.push_back({postgresDialect().begin(read).toUtf8()});
      roles.push_back(StepRole::Other);
    } else if (clientRoleSet_) {
      // A second client statement in the transaction (an apply's check after its update): the settings are the
      // server's to make, so the role goes back first.
      steps.push_back({"RESET ROLE"});
      roles.push_back(StepRole::Other);
    }
    // The change generation, read as the server before the role is taken, in the statement's transaction.
    std::size_t generationIndex = 0;
    if (policy.generation) {
      steps.push_back({QByteArray("SELECT num_gene FROM ") + kPgServerSchema + ".zn_gener"});
      roles.push_back(StepRole::Other);
      generationIndex = steps.size() - 1;
    }
    steps.push_back({setup, &setupParams});
    roles.push_back(StepRole::Setup);
    steps.push_back({prefix + bound.statement});
    roles.push_back(StepRole::Check);
    steps.push_back({QByteArray("DEALLOCATE ") + kCheckName});
    roles.push_back(StepRole::Other);
    steps.push_back({bound.statement, &bound});
    roles.push_back(StepRole::Statement);
    const size_t statementIndex = steps.size() - 1;
    if (own) {
      steps.push_back({"COMMIT"});
      roles.push_back(StepRole::Other);
    }
    std::vector<Result> results = pipeline(steps);
    if (!own) clientRoleSet_ = true;
    if (policy.generation && PQresultStatus(results[generationIndex].get()) == PGRES_TUPLES_OK &&
        PQntuples(results[generationIndex].get()) == 1) {
      *policy.generation = std::atoll(PQgetvalue(results[generationIndex].get(), 0, 0));
    }
    for (size_t i = 0; i < results.size(); ++i) {
      if (succeeded(results[i].get())) continue;
      const Result failed = std::move(results[i]);
      if (own && PQtransactionStatus(conn_) != PQTRANS_IDLE) {
        Result res(PQexec(conn_, "ROLLBACK"));
      }
      if (roles[i] == StepRole::Check) refuseCheck(failed.get(), sql, prefix.size());
      fail(failed.get(), sql, true);
    }
    Result& res = results[statementIndex];
    if (policy.use == StatementUse::Write && policy.mustChange && qstrncmp(PQcmdStatus(res.get()), "SELECT", 6) == 0) {
      throw StatementDenied(
          StatementDenied::Reason::Command,
          QStringLiteral("La sentencia no modifica datos: solo se ejecutan actualizaciones o borrados"));
    }
    return std::move(res);
  }

  // The engine would not take the statement as a PREPARE's body: more than one statement, or one that is not a
  // SELECT, INSERT, UPDATE or DELETE (the parser stops at its first word). Any other fault is the statement's own.
  [[noreturn]] void refuseCheck(const PGresult* res, const QString& sql, qsizetype prefixLength) {
    const QString state = errorField(res, PG_DIAG_SQLSTATE);
    if (state == QLatin1String("42601")) {
      const int position = errorField(res, PG_DIAG_STATEMENT_POSITION).toInt();
      const QByteArray text = sql::placeholders(sql, postgresDialect()).statement.toUtf8();
      qsizetype first = 0;
      while (first < text.size() && QChar::isSpace(static_cast<unsigned char>(text[first]))) ++first;
      const bool multiple = position == 0;
      const bool notData = position > 0 && position - 1 - prefixLength <= first;
      if (multiple || notData) {
        throw StatementDenied(StatementDenied::Reason::Command,
                              QStringLiteral("Solo se admite una sentencia SELECT, INSERT, UPDATE o DELETE por "
                                             "llamada (%1)")
                                  .arg(errorField(res, PG_DIAG_MESSAGE_PRIMARY)));
      }
    }
    fail(res, sql, true);
  }

  // The steps sent together and their results read back in order; once one fails the engine skips the rest
  // (their results are PGRES_PIPELINE_ABORTED).
  std::vector<Result> pipeline(const std::vector<Step>& steps) {
    if (PQenterPipelineMode(conn_) != 1) throw SqlError(errorOf(conn_, nullptr), QString());
    bool sent = true;
    for (const Step& step : steps) {
      const Bound* b = step.bound;
      sent = sent && PQsendQueryParams(conn_, step.sql.constData(), b ? b->count() : 0, b ? b->types.data() : nullptr,
                                       b ? b->values.data() : nullptr, b ? b->lengths.data() : nullptr,
                                       b ? b->formats.data() : nullptr, 0) == 1;
    }
    sent = sent && PQpipelineSync(conn_) == 1;
    // A connection left in pipeline mode is not reused.
    if (!sent) throw SqlError(errorOf(conn_, nullptr), QString());
    std::vector<Result> results;
    results.reserve(steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
      Result res(PQgetResult(conn_));
      if (!res) throw SqlError(errorOf(conn_, nullptr), QString());
      while (PGresult* more = PQgetResult(conn_)) PQclear(more);
      results.push_back(std::move(res));
    }
    for (PGresult* res = PQgetResult(conn_); res; res = PQgetResult(conn_)) {
      const bool sync = PQresultStatus(res) == PGRES_PIPELINE_SYNC;
      PQclear(res);
      if (sync) break;
    }
    PQexitPipelineMode(conn_);
    return results;
  }

  PGconn* conn_ = nullptr;
  PGcancel* cancel_ = nullptr;
  CatalogCache& catalog_;
  QString clientRole_;
  const std::atomic<bool>& stopping_;
  const ClientPolicy* policy_ = nullptr;
  bool readOnlyWanted_ = false;
  bool readOnlyApplied_ = false;
  QString imageChange_;
  bool clientRoleSet_ = false;  // this transaction took the client role and has not given it back
};

// LISTEN on a connection of its own, outside the pool; made again when lost.
class PgWatch final : public ChangeWatch {
 public:
  PgWatch(QString url, const QString& channel, std::function<void(const QByteArray&)> onNotice)
      : url_(std::move(url)), listen_("LISTEN " + channel.toUtf8()), onNotice_(std::move(onNotice)) {
    thread_ = std::thread([this] { run(); });
  }
  ~PgWatch() override {
    stop_ = true;
    thread_.join();
  }
  PgWatch(const PgWatch&) = delete;
  PgWatch& operator=(const PgWatch&) = delete;

 private:
  void run() {
    while (!stop_) {
      if (PGconn* conn = connect()) {
        Result res(PQexec(conn, listen_.constData()));
        if (PQresultStatus(res.get()) == PGRES_COMMAND_OK) hear(conn);
        PQfinish(conn);
      }
      for (int i = 0; i < 10 && !stop_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  // Connects without blocking: a database host that is unreachable would otherwise hold the watch, and so the
  // server's stop, for as long as the system's connect timeout.
  PGconn* connect() {
    PGconn* conn = PQconnectStart(url_.toUtf8().constData());
    if (!conn) return nullptr;
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (!stop_ && state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED && PQstatus(conn) != CONNECTION_BAD) {
      pollfd fd{PQsocket(conn), static_cast<short>(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
      const int ready = ::poll(&fd, 1, 200);
      if (ready < 0 && errno != EINTR) break;
      if (ready > 0) state = PQconnectPoll(conn);
    }
    if (state != PGRES_POLLING_OK) {
      PQfinish(conn);
      return nullptr;
    }
    return conn;
  }
  // Until the connection fails or the watch ends.
  void hear(PGconn* conn) {
    while (!stop_) {
      pollfd fd{PQsocket(conn), POLLIN, 0};
      const int ready = ::poll(&fd, 1, 200);
      if (ready < 0 && errno != EINTR) return;
      if (ready > 0 && PQconsumeInput(conn) != 1) return;
      while (PGnotify* notice = PQnotifies(conn)) {
        const QByteArray payload(notice->extra);
        PQfreemem(notice);
        onNotice_(payload);
      }
      if (PQstatus(conn) != CONNECTION_OK) return;
    }
  }

  QString url_;
  QByteArray listen_;
  std::function<void(const QByteArray&)> onNotice_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class PgDatabase : public Database {
 public:
  explicit PgDatabase(QString url) : shared_(std::make_shared<Shared>()) {
    shared_->url = std::move(url);
    auto first = std::make_unique<PgConnection>(shared_->url, shared_->catalog, QString(), shared_->stopping);
    superuser_ = first->superuser();
    const QString role = first->setting(kPgClientRoleSetting);
    shared_->clientRole = isValidRoleName(role) ? role : QString();
    first->setClientRole(shared_->clientRole);
    shared_->idle.push_back(std::move(first));
  }
  EngineKind kind() const override { return EngineKind::Postgres; }

  void checkServable(bool allowSuperuser) const override {
    if (superuser_ && !allowSuperuser) {
      throw std::runtime_error(
          "The server connects to PostgreSQL as a superuser: give it its own role (zentioctl init --admin-url)");
    }
    if (shared_->clientRole.isEmpty()) {
      throw std::runtime_error(
          "The database has no client role for client statements: run zentioctl init with --admin-url");
    }
  }

  void interrupt(bool stopping) override {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = stopping;
    if (stopping) {
      for (PgConnection* busy : shared_->busy) busy->cancel();
    }
  }

  std::shared_ptr<Connection> acquire() override { return take(false); }
  std::shared_ptr<Connection> acquireReserved() override { return take(true); }

  std::unique_ptr<ChangeWatch> watch(const QString& channel,
                                     const std::function<void(const QByteArray&)>& onNotice) override {
    return std::make_unique<PgWatch>(shared_->url, channel, onNotice);
  }

 private:
  // A small pool: more callers than this wait for a connection instead of exhausting the server's slots. Beyond
  // it a few are kept for connect and login, so that clients' long statements never keep another user out.
  static constexpr int kMaxConnections = 40;
  static constexpr int kReservedConnections = 8;

  std::shared_ptr<Connection> take(bool reserved) {
    std::unique_ptr<PgConnection> connection;
    {
      std::unique_lock lock(shared_->mutex);
      shared_->available.wait(lock, [&] {
        const int inUse = static_cast<int>(shared_->busy.size()) + shared_->opening;
        if (reserved) return inUse < kMaxConnections + kReservedConnections;
        return shared_->ordinary < kMaxConnections && inUse < kMaxConnections + kReservedConnections;
      });
      if (!reserved) ++shared_->ordinary;
      if (!shared_->idle.empty()) {
        connection = std::move(shared_->idle.back());
        shared_->idle.pop_back();
        shared_->busy.insert(connection.get());
      } else {
        ++shared_->opening;
      }
    }
    if (!connection) {
      try {
        connection =
            std::make_unique<PgConnection>(shared_->url, shared_->catalog, shared_->clientRole, shared_->stopping);
      } catch (...) {
        std::lock_guard lock(shared_->mutex);
        --shared_->opening;
        if (!reserved) --shared_->ordinary;
        shared_->available.notify_all();
        throw;
      }
      std::lock_guard lock(shared_->mutex);
      --shared_->opening;
      shared_->busy.insert(connection.get());
    }
    std::weak_ptr<Shared> weak = shared_;
    return std::shared_ptr<Connection>(connection.release(), [weak, reserved](Connection* c) {
      std::unique_ptr<PgConnection> owned(static_cast<PgConnection*>(c));
      const bool keep = owned->reusable();
      auto shared = weak.lock();
      if (!shared) return;
      std::lock_guard lock(shared->mutex);
      shared->busy.erase(owned.get());
      if (!reserved) --shared->ordinary;
      if (keep) shared->idle.push_back(std::move(owned));
      shared->available.notify_all();
    });
  }

  struct Shared {
    QString url;
    QString clientRole;
    CatalogCache catalog;
    std::mutex mutex;
    std::condition_variable available;
    std::vector<std::unique_ptr<PgConnection>> idle;
    std::set<PgConnection*> busy;  // handed out: the statements to cancel when the server stops
    std::atomic<bool> stopping{false};
    int opening = 0;   // being connected
    int ordinary = 0;  // handed out through acquire()
  };
  std::shared_ptr<Shared> shared_;
  bool superuser_ = false;
};

}  // namespace

std::unique_ptr<Database> openPostgresDatabase(const QString& url) {
  return std::make_unique<PgDatabase>(url);
}

bool probePostgresDatabase(const QString& url, const QString& serverTable) {
  const QByteArray connectTimeout = "2";
  const char* keys[] = {"dbname", "connect_timeout", nullptr};
  const QByteArray dbname = url.toUtf8();
  const char* values[] = {dbname.constData(), connectTimeout.constData(), nullptr};
  PGconn* conn = PQconnectdbParams(keys, values, 1);
  bool ok = PQstatus(conn) == CONNECTION_OK;
  if (ok) {
    const QByteArray read =
        QStringLiteral("SELECT 1 FROM %1.%2 LIMIT 1").arg(QLatin1String(kPgServerSchema), serverTable).toUtf8();
    PGresult* res = PQexec(conn, read.constData());
    ok = PQresultStatus(res) == PGRES_TUPLES_OK;
    PQclear(res);
  }
  PQfinish(conn);
  return ok;
}

}  // namespace zentio::server
