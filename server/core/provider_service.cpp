#include "core/provider_service.h"

#include "auth/rights.h"
#include "core/engine_support_p.h"
#include "core/sql_text.h"
#include "core/statement_guard.h"
#include "providers/provider_catalog.h"

#include <QRegularExpression>

namespace zentio::server {

namespace {

const ProviderDef& providerOf(const QString& name) {
  const ProviderDef* def = findProvider(name);
  if (!def) throw ProviderError(QStringLiteral("Provider \"%1\" not found").arg(name));
  return *def;
}

// Client reads run read-only, and the connection goes back to read-write whatever happens.
class ReadOnlyScope {
 public:
  explicit ReadOnlyScope(Connection& connection) : connection_(connection) { connection_.setReadOnly(true); }
  ~ReadOnlyScope() {
    try {
      connection_.setReadOnly(false);
    } catch (...) {
    }
  }
  ReadOnlyScope(const ReadOnlyScope&) = delete;
  ReadOnlyScope& operator=(const ReadOnlyScope&) = delete;

 private:
  Connection& connection_;
};

// A record that failed for a reason of its own rather than the database's.
struct RecordFailure {
  QString message;
};

struct TableShape {
  QString name;
  std::vector<ColumnInfo> columns;
  QStringList key;

  const ColumnInfo* column(const QString& field) const {
    for (const ColumnInfo& c : columns) {
      if (c.name.compare(field, Qt::CaseInsensitive) == 0) return &c;
    }
    return nullptr;
  }
};

const FieldValue* fieldOf(const std::vector<FieldValue>& values, const QString& name) {
  for (const FieldValue& f : values) {
    if (f.name.compare(name, Qt::CaseInsensitive) == 0) return &f;
  }
  return nullptr;
}

bool isNumericType(db::FieldType t) {
  switch (t) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::LargeInt:
    case db::FieldType::Float:
    case db::FieldType::Currency:
    case db::FieldType::BCD:
    case db::FieldType::Boolean: return true;
    default: return false;
  }
}

bool isTemporalType(db::FieldType t) {
  return t == db::FieldType::Date || t == db::FieldType::DateTime || t == db::FieldType::Time;
}

class RecordWriter {
 public:
  RecordWriter(Connection& connection, EngineKind engine, const TableShape& table)
      : connection_(connection), engine_(engine), table_(table) {}

  // Returns the stored row of an insert; nothing for the other kinds.
  std::vector<FieldValue> apply(const DeltaRecord& record) {
    switch (record.kind) {
      case UpdateKind::Insert: return insert(record);
      case UpdateKind::Modify: modify(record); break;
      case UpdateKind::Delete: remove(record); break;
    }
    return {};
  }

 private:
  // PostgreSQL checks a value against its column itself; SQLite stores whatever it is given, so a text that is
  // not a number or a date is refused here with the message a typed SQLite table gives.
  db::Variant valueFor(const ColumnInfo& column, const db::Variant& value) const {
    if (engine_ != EngineKind::Sqlite || !value.isText()) return value;
    const QString text = value.toString().trimmed();
    if (isNumericType(column.type)) {
      bool ok = false;
      const double number = text.toDouble(&ok);
      if (!ok) throw SqlError(mismatch(column), QString());
      if (column.type == db::FieldType::Float || column.type == db::FieldType::BCD ||
          column.type == db::FieldType::Currency) {
        return number;
      }
      const qlonglong whole = text.toLongLong(&ok);
      if (!ok) throw SqlError(mismatch(column), QString());
      return static_cast<std::int64_t>(whole);
    }
    if (isTemporalType(column.type)) {
      const QDateTime dt = detail::parseDateTime(text);
      if (!dt.isValid()) throw SqlError(mismatch(column), QString());
      return dt;
    }
    return value;
  }

  QString mismatch(const ColumnInfo& column) const {
    return QStringLiteral("cannot store TEXT value in %1 column %2.%3")
        .arg(QString::fromUtf8(db::fieldTypeName(column.type)).toUpper(), table_.name, column.name);
  }

  QString addParam(const QString& prefix, const db::Variant& value) {
    const QString name = prefix + QString::number(params_.size());
    params_.push_back(Param{name, value, db::FieldType::Unknown});
    return u':' + name;
  }

  // "COL = :K0" or "COL IS NULL" for each matching value.
  QString whereOf(const std::vector<std::pair<const ColumnInfo*, db::Variant>>& match) {
    QStringList parts;
    for (const auto& [column, value] : match) {
      if (value.isEmptyOrNull()) {
        parts << column->name + QStringLiteral(" IS NULL");
      } else {
        parts << column->name + QStringLiteral(" = ") + addParam(QStringLiteral("W"), valueFor(*column, value));
      }
    }
    return parts.join(QStringLiteral(" AND "));
  }

  std::vector<std::pair<const ColumnInfo*, db::Variant>> keyMatch(const DeltaRecord& record) {
    std::vector<std::pair<const ColumnInfo*, db::Variant>> match;
    if (table_.key.isEmpty()) {
      // Without a primary key the row is found by every original value the dataset read.
      for (const FieldValue& f : record.original) {
        const ColumnInfo* c = table_.column(f.name);
        if (c && c->type != db::FieldType::Blob && c->type != db::FieldType::Graphic && !f.value.isEmpty()) {
          match.emplace_back(c, f.value);
        }
      }
      if (match.empty()) throw RecordFailure{QStringLiteral("The record carries no original values")};
      return match;
    }
    for (const QString& keyName : table_.key) {
      const FieldValue* f = fieldOf(record.original, keyName);
      if (!f || f->value.isEmpty()) {
        throw RecordFailure{QStringLiteral("The record carries no original value for key field %1").arg(keyName)};
      }
      match.emplace_back(table_.column(keyName), f->value);
    }
    return match;
  }

  std::vector<FieldValue> insert(const DeltaRecord& record) {
    QStringList names, values;
    for (const FieldValue& f : record.changed) {
      const ColumnInfo* c = table_.column(f.name);
      if (!c || f.value.isEmpty()) continue;  // calculated fields and unassigned values (the column default)
      names << c->name;
      values << addParam(QStringLiteral("N"), valueFor(*c, f.value));
    }
    const QString sql =
        names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table_.name)
                        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(table_.name, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    const QueryResult stored = connection_.insertReturning(table_.name, sql, params_);
    if (stored.rows.size() != 1) throw RecordFailure{QStringLiteral("The inserted record cannot be read back")};
    std::vector<FieldValue> row;
    row.reserve(stored.columns.size());
    for (size_t i = 0; i < stored.columns.size(); ++i) row.push_back({stored.columns[i].name, stored.rows[0][i]});
    return row;
  }

  void modify(const DeltaRecord& record) {
    QStringList sets;
    std::vector<std::pair<const ColumnInfo*, db::Variant>> match = keyMatch(record);
    const size_t keyCount = match.size();
    for (const FieldValue& f : record.changed) {
      const ColumnInfo* c = table_.column(f.name);
      if (!c || f.value.isEmpty()) continue;
      sets << c->name + QStringLiteral(" = ") + addParam(QStringLiteral("N"), valueFor(*c, f.value));
      // Optimistic check: the changed fields must still hold what the client read.
      const FieldValue* before = fieldOf(record.original, f.name);
      bool alreadyMatched = false;
      for (size_t k = 0; k < keyCount; ++k) alreadyMatched = alreadyMatched || match[k].first == c;
      if (before && !before->value.isEmpty() && !alreadyMatched) match.emplace_back(c, before->value);
    }
    if (sets.isEmpty()) return;
    const QString where = whereOf(match);
    const std::int64_t changed = connection_.execute(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table_.name, sets.join(QStringLiteral(", ")), where), params_);
    if (changed == 1) return;
    if (changed > 1) throw RecordFailure{QStringLiteral("More than one record matches the changed record")};
    std::vector<std::pair<const ColumnInfo*, db::Variant>> keyOnly(match.begin(),
                                                                   match.begin() + static_cast<long>(keyCount));
    params_.clear();
    const QString keyWhere = whereOf(keyOnly);
    const bool exists =
        !connection_.query(QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(table_.name, keyWhere), params_)
             .rows.empty();
    throw RecordFailure{QString::fromUtf8(exists ? kRecordChanged : kRecordNotFound)};
  }

  void remove(const DeltaRecord& record) {
    const QString where = whereOf(keyMatch(record));
    const std::int64_t changed =
        connection_.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table_.name, where), params_);
    if (changed == 0) throw RecordFailure{QString::fromUtf8(kRecordNotFound)};
    if (changed > 1) throw RecordFailure{QStringLiteral("More than one record matches the deleted record")};
  }

  Connection& connection_;
  EngineKind engine_;
  const TableShape& table_;
  std::vector<Param> params_;
};

// The change log's rows record a user's own edits and deletions: whoever may change records may add them.
bool isChangeLogInsert(const QString& table, UpdateKind kind) {
  return kind == UpdateKind::Insert && table == QLatin1String("GN_LOGBO");
}

QString missingRight(const Rights& rights, const QString& table, UpdateKind kind) {
  if (isChangeLogInsert(table, kind) && (rights.edit || rights.remove)) return {};
  switch (kind) {
    case UpdateKind::Insert:
      return rights.insert ? QString() : QStringLiteral("The user has no right to insert records");
    case UpdateKind::Modify: return rights.edit ? QString() : QStringLiteral("The user has no right to modify records");
    case UpdateKind::Delete:
      return rights.remove ? QString() : QStringLiteral("The user has no right to delete records");
  }
  return {};
}

TableShape shapeOf(Connection& connection, const QString& table) {
  TableShape shape;
  shape.name = table;
  shape.columns = connection.query(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table)).columns;
  shape.key = connection.primaryKey(table);
  return shape;
}

}  // namespace

namespace {

// The statement a provider runs for an open: the client's or its own, sections resolved, checked to be one read.
QString readStatement(CallContext& context, const QString& provider, const QString& statement) {
  const ProviderDef& def = providerOf(provider);
  const QString text = statement.trimmed().isEmpty() ? def.defaultStatement : statement;
  if (text.trimmed().isEmpty()) throw ProviderError(QStringLiteral("Provider \"%1\" has no statement").arg(def.name));
  const QString resolved = sql::resolveSections(text, context.database.kind());
  return checkClientStatement(resolved, StatementUse::Read);
}

}  // namespace

QueryResult openProvider(CallContext& context, const QString& provider, const QString& statement,
                         const std::vector<Param>& params) {
  const QString checked = readStatement(context, provider, statement);
  ReadOnlyScope readOnly(context.connection);
  return context.connection.query(checked, params);
}

void openProvider(CallContext& context, const QString& provider, const QString& statement,
                  const std::vector<Param>& params, RowSink& sink) {
  const QString checked = readStatement(context, provider, statement);
  ReadOnlyScope readOnly(context.connection);
  context.connection.queryInto(checked, params, sink);
}

std::vector<RecordError> applyUpdates(CallContext& context, const QString& provider, const QString& statement,
                                      const std::vector<DeltaRecord>& records, int maxErrors,
                                      std::vector<RefreshedRow>* refreshed) {
  const ProviderDef& def = providerOf(provider);
  if (def.readOnly) throw ProviderError(QStringLiteral("Provider \"%1\" does not accept changes").arg(def.name));
  QString table = def.mainTable.toUpper();
  if (table.isEmpty()) {
    const QString text = statement.trimmed().isEmpty() ? def.defaultStatement : statement;
    table = sql::firstFromTable(sql::resolveSections(text, context.database.kind()));
    // The server's own tables change only through its methods, never through a client statement.
    if (table.startsWith(u"ZN_"))
      throw ProviderError(QStringLiteral("Table %1 cannot be changed by clients").arg(table));
  }
  static const QRegularExpression identifier(QStringLiteral("^[A-Z_][A-Z0-9_]*$"));
  if (table.isEmpty() || !identifier.match(table).hasMatch()) {
    throw ProviderError(QStringLiteral("Provider \"%1\": the statement names no table to update").arg(def.name));
  }
  if (isProtectedTable(table)) throw ProviderError(QStringLiteral("Table %1 cannot be changed by clients").arg(table));

  Connection& connection = context.connection;
  const Rights rights = loadRights(connection, context.session.user, context.session.program, context.session.company);
  const TableShape shape = shapeOf(connection, table);
  if (shape.columns.empty()) throw ProviderError(QStringLiteral("Table %1 has no columns").arg(table));

  std::vector<RecordError> errors;
  std::vector<RefreshedRow> stored;
  Transaction transaction(connection);
  for (size_t i = 0; i < records.size(); ++i) {
    if (maxErrors >= 0 && static_cast<int>(errors.size()) > maxErrors) break;
    const DeltaRecord& record = records[i];
    const QString refused = missingRight(rights, table, record.kind);
    if (!refused.isEmpty()) {
      errors.push_back({static_cast<int>(i), record.kind, refused});
      continue;
    }
    // A savepoint per record keeps the transaction usable after a failure, so every failing record is reported.
    connection.execute(QStringLiteral("SAVEPOINT ZN_APPLY"));
    QString failure;
    bool failed = true;
    try {
      std::vector<FieldValue> values = RecordWriter(connection, context.database.kind(), shape).apply(record);
      if (!values.empty()) stored.push_back({static_cast<int>(i), std::move(values)});
      failed = false;
    } catch (const SqlError& e) {
      failure = e.message();
    } catch (const RecordFailure& e) {
      failure = e.message;
    }
    if (failed) {
      connection.execute(QStringLiteral("ROLLBACK TO SAVEPOINT ZN_APPLY"));
      errors.push_back({static_cast<int>(i), record.kind, failure});
    }
    connection.execute(QStringLiteral("RELEASE SAVEPOINT ZN_APPLY"));
  }
  if (errors.empty()) {
    transaction.commit();
    // Values read inside a transaction that was rolled back describe rows that do not exist.
    if (refreshed) *refreshed = std::move(stored);
  }
  return errors;
}

}  // namespace zentio::server
