/*
 * Runs client SQL on behalf of a named provider, either as a read or as a delta applied to one
 * table. A read picks the statement, resolves its engine sections and builds a policy before it
 * switches the connection to read-only and runs under that policy. An apply first settles the
 * target table, the user's rights, the table's columns and the companies involved, then writes
 * each record under a savepoint of its own inside one transaction, which commits only when no
 * record failed. Refusals of the whole call are thrown, while failures of single records are
 * collected and returned.
 */
#include "providers/provider_service.h"

#include "auth/rights.h"
#include "auth/table_access.h"
#include "engines/engine_support_p.h"
#include "engines/sql_text.h"
#include "providers/provider_catalog.h"

#include <QRegularExpression>

#include <algorithm>

namespace zentio::server {

namespace {

// Turns an unknown name into a ProviderError, so callers need no null check.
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
    // This can run while a failed query's exception is unwinding; a second exception leaving the
    // destructor would end the program.
    try {
      connection_.setReadOnly(false);
    } catch (...) {
    }
  }
  // A copy would switch the connection back to read-write when the first of the two went away,
  // while the other still counted on read-only.
  ReadOnlyScope(const ReadOnlyScope&) = delete;
  ReadOnlyScope& operator=(const ReadOnlyScope&) = delete;

 private:
  Connection& connection_;
};

// A record that failed for a reason of its own rather than the database's.
struct RecordFailure {
  // Becomes the text of the record's RecordError. The struct has no base class, so a handler for
  // std::exception does not catch it.
  QString message;
};

// Read once per apply and shared by every record's writer. Match lists hold pointers into columns,
// so the vector must not change while records are being written.
struct TableShape {
  QString name;
  std::vector<ColumnInfo> columns;
  QStringList key;

  // Null means the table has no such column, which is how insert and modify recognise calculated
  // fields and skip them.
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

// Boolean counts as a number, so in valueFor the text "1" becomes the integer 1 while "true" is
// refused.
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

// Use one writer per record: params_ collects the values of the statement being built and is not
// emptied when apply starts.
class RecordWriter {
 public:
  RecordWriter(Connection& connection, const TableShape& table) : connection_(connection), table_(table) {}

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
    if (connection_.dialect().typesValues() || !value.isText()) return value;
    const QString text = value.toString().trimmed();
    if (isNumericType(column.type)) {
      bool ok = false;
      const double number = text.toDouble(&ok);
      if (!ok) throw SqlError(mismatch(column), QString());
      if (column.type == db::FieldType::Float || column.type == db::FieldType::BCD ||
          column.type == db::FieldType::Currency) {
        return number;
      }
      // The text must also parse as a whole number here: "12.5" passes the test above and is
      // refused for an Integer column, while a Float column has already returned 12.5.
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

  // The number is the count of parameters so far, whatever the prefix, so names never collide
  // within a statement: two SET values and one match give :N0, :N1 and :W2. The stored name has no
  // colon; the returned placeholder does.
  QString addParam(const QString& prefix, const db::Variant& value) {
    const QString name = prefix + QString::number(params_.size());
    params_.push_back(Param{name, value, db::FieldType::Unknown});
    return u':' + name;
  }

  // "COL = :K0" or "COL IS NULL" for each matching value.
  QString whereOf(const std::vector<std::pair<const ColumnInfo*, db::Variant>>& match) {
    QStringList parts;
    for (const auto& [column, value] : match) {
      // In SQL a comparison with NULL is never true, so a null original has to be matched with IS
      // NULL and takes no parameter.
      if (value.isEmptyOrNull()) {
        parts << column->name + QStringLiteral(" IS NULL");
      } else {
        parts << column->name + QStringLiteral(" = ") + addParam(QStringLiteral("W"), valueFor(*column, value));
      }
    }
    return parts.join(QStringLiteral(" AND "));
  }

  // Finds the values that identify the record's row. They come from the original values, not the
  // changed ones, because the row in the database still holds the old key.
  std::vector<std::pair<const ColumnInfo*, db::Variant>> keyMatch(const DeltaRecord& record) {
    std::vector<std::pair<const ColumnInfo*, db::Variant>> match;
    if (table_.key.isEmpty()) {
      // Without a primary key the row is found by every original value the dataset read.
      for (const FieldValue& f : record.original) {
        const ColumnInfo* c = table_.column(f.name);
        // The test is isEmpty and not isEmptyOrNull: a field read as null stays in the match and
        // becomes IS NULL, while an unassigned one is left out. Blob and Graphic columns take no
        // part.
        if (c && c->type != db::FieldType::Blob && c->type != db::FieldType::Graphic && !f.value.isEmpty()) {
          match.emplace_back(c, f.value);
        }
      }
      if (match.empty()) throw RecordFailure{QStringLiteral("The record carries no original values")};
      return match;
    }
    // Every key field must be present, since a partial key could match several rows.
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
    // When no field has a value, DEFAULT VALUES is used because an empty column list is not valid
    // SQL.
    const QString sql =
        names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table_.name)
                        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(table_.name, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    // The row comes back as the database stored it, defaults included, and reaches the caller of
    // applyUpdates through `refreshed`.
    const QueryResult stored = connection_.insertReturning(table_.name, sql, params_);
    if (stored.rows.size() != 1) throw RecordFailure{QStringLiteral("The inserted record cannot be read back")};
    std::vector<FieldValue> row;
    row.reserve(stored.columns.size());
    for (size_t i = 0; i < stored.columns.size(); ++i) row.push_back({stored.columns[i].name, stored.rows[0][i]});
    return row;
  }

  // Example: with key COD = 5 and NAME changed from 'A' to 'B', the statement is UPDATE T SET NAME
  // = :N0 WHERE COD = :W1 AND NAME = :W2. If another user has changed NAME meanwhile, it touches
  // no row.
  void modify(const DeltaRecord& record) {
    QStringList sets;
    std::vector<std::pair<const ColumnInfo*, db::Variant>> match = keyMatch(record);
    // The first keyCount entries identify the row; those added later are the optimistic checks.
    // The lookup after a failed update depends on this split.
    const size_t keyCount = match.size();
    for (const FieldValue& f : record.changed) {
      const ColumnInfo* c = table_.column(f.name);
      if (!c || f.value.isEmpty()) continue;
      sets << c->name + QStringLiteral(" = ") + addParam(QStringLiteral("N"), valueFor(*c, f.value));
      // Optimistic check: the changed fields must still hold what the client read.
      const FieldValue* before = fieldOf(record.original, f.name);
      bool alreadyMatched = false;
      // A changed key field, or any field already matched in a table without a primary key, is not
      // compared a second time.
      for (size_t k = 0; k < keyCount; ++k) alreadyMatched = alreadyMatched || match[k].first == c;
      if (before && !before->value.isEmpty() && !alreadyMatched) match.emplace_back(c, before->value);
    }
    // A record whose changes are all calculated or unassigned fields succeeds without a statement.
    if (sets.isEmpty()) return;
    const QString where = whereOf(match);
    const std::int64_t changed = connection_.execute(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table_.name, sets.join(QStringLiteral(", ")), where), params_);
    if (changed == 1) return;
    // The update has already run at this point; the caller's rollback to the savepoint undoes it.
    if (changed > 1) throw RecordFailure{QStringLiteral("More than one record matches the changed record")};
    // No row matched, so the row is looked up again by its identifying values alone, to tell a
    // changed row from a missing one. Without a primary key those values include the original
    // data, so a row changed elsewhere is usually reported as not found.
    std::vector<std::pair<const ColumnInfo*, db::Variant>> keyOnly(match.begin(),
                                                                   match.begin() + static_cast<long>(keyCount));
    // The values of the failed UPDATE must go first: the lookup binds only its own parameters,
    // numbered again from :W0.
    params_.clear();
    const QString keyWhere = whereOf(keyOnly);
    const bool exists =
        !connection_.query(QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(table_.name, keyWhere), params_)
             .rows.empty();
    throw RecordFailure{QString::fromUtf8(exists ? kRecordChanged : kRecordNotFound)};
  }

  // With a primary key only the key is compared, so a row another user has edited since it was
  // read is still deleted.
  void remove(const DeltaRecord& record) {
    const QString where = whereOf(keyMatch(record));
    const std::int64_t changed =
        connection_.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table_.name, where), params_);
    if (changed == 0) throw RecordFailure{QString::fromUtf8(kRecordNotFound)};
    if (changed > 1) throw RecordFailure{QStringLiteral("More than one record matches the deleted record")};
  }

  Connection& connection_;
  const TableShape& table_;
  std::vector<Param> params_;
};

// The change log's rows record a user's own edits and deletions: whoever may change records may add them.
bool isChangeLogInsert(const QString& table, UpdateKind kind) {
  // The comparison is case-sensitive; it works because applyUpdates lets only upper-case table
  // names through.
  return kind == UpdateKind::Insert && table == QLatin1String("GN_LOGBO");
}

// An empty answer means the change is allowed. The change log is tested first, so a user who may
// only edit can still add log rows.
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

// An apply writes its one table, with the kinds of change the user's rights allow, and only rows of the
// companies the user holds a grant for; the engine enforces it on every row the statements change.
ClientPolicy writePolicy(CallContext& context, const QString& table, const Rights& rights) {
  ClientPolicy policy;
  policy.use = StatementUse::Write;
  policy.readTables = clientReadTables();
  // The target must be readable too: modify queries it again when its update matches no row.
  policy.readTables.insert(table);
  policy.writeTables = {table};
  // Grants the same kinds of change as missingRight and must be kept in step with it. A user with
  // only the edit right gets kWriteUpdate, plus kWriteInsert when the table is GN_LOGBO.
  policy.writeKinds =
      (rights.insert || (table == QLatin1String("GN_LOGBO") && (rights.edit || rights.remove)) ? kWriteInsert : 0u) |
      (rights.edit ? kWriteUpdate : 0u) | (rights.remove ? kWriteDelete : 0u);
  // applyUpdates dereferences this value, so it must be set for every write policy.
  policy.companies = grantedCompanies(sessionGrants(context));
  policy.deadline = context.settings.statementDeadline;
  policy.user = context.session.user;
  policy.program = context.session.program;
  return policy;
}

// The delta's own company values, original and new, are checked before anything is written, so an apply that
// names a company the user holds no grant for is refused whole on every engine.
void refuseOtherCompanies(const TableShape& shape, const std::vector<DeltaRecord>& records,
                          const std::vector<std::int16_t>& companies) {
  if (!shape.column(QStringLiteral("COD_EMPR"))) return;
  const auto check = [&](const std::vector<FieldValue>& values) {
    const FieldValue* company = fieldOf(values, QStringLiteral("COD_EMPR"));
    // A record that names no company passes here; the write policy still limits the rows its
    // statement may change.
    if (!company || company->value.isEmptyOrNull()) return;
    bool known = false;
    qlonglong code = 0;
    try {
      code = company->value.toInt64();
      // The code stays 64 bits wide for the comparison: 65537 matches no grant, whereas cut to 16
      // bits it would read as company 1. A value that cannot be converted leaves known false and
      // is refused.
      known = std::find(companies.begin(), companies.end(), code) != companies.end();
    } catch (const std::exception&) {
    }
    if (!known) {
      throw StatementDenied(StatementDenied::Reason::Company,
                            QStringLiteral("El usuario no tiene permiso sobre los registros de la empresa %1")
                                .arg(company->value.toDisplayString()));
    }
  };
  // Both sides count, because moving a row from one company to another needs a grant for each.
  for (const DeltaRecord& record : records) {
    check(record.original);
    check(record.changed);
  }
}

// The condition 1 = 0 returns no rows but still describes the columns. The table name goes into
// the SQL as it stands, so the caller must have checked it first.
TableShape shapeOf(Connection& connection, const QString& table) {
  TableShape shape;
  shape.name = table;
  shape.columns = connection.query(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table)).columns;
  shape.key = connection.primaryKey(table);
  return shape;
}

}  // namespace

namespace {

// The statement a provider runs for an open: the client's or its own, sections resolved. Whether it is one read
// of readable tables is the engine's decision, under the read policy.
QString readStatement(CallContext& context, const QString& provider, const QString& statement) {
  const ProviderDef& def = providerOf(provider);
  // A statement of blanks counts as none sent. The text is tested for emptiness before its
  // sections are resolved.
  const QString text = statement.trimmed().isEmpty() ? def.defaultStatement : statement;
  if (text.trimmed().isEmpty()) throw ProviderError(QStringLiteral("Provider \"%1\" has no statement").arg(def.name));
  return sql::resolveSections(text, context.database.kind());
}

// Built before the connection is touched, so a user without the consult right in the session's
// company is refused before any statement runs.
ClientPolicy readPolicy(CallContext& context) {
  if (!mayConsult(sessionGrants(context), context.session.company)) {
    throw StatementDenied(StatementDenied::Reason::Table, QStringLiteral("Usuario No Tiene Permiso De Consulta"));
  }
  ClientPolicy policy;
  policy.use = StatementUse::Read;
  policy.readTables = clientReadTables();
  policy.deadline = context.settings.statementDeadline;
  policy.user = context.session.user;
  policy.program = context.session.program;
  policy.generation = context.generation;
  return policy;
}

}  // namespace

QueryResult openProvider(CallContext& context, const QString& provider, const QString& statement,
                         const std::vector<Param>& params) {
  const QString text = readStatement(context, provider, statement);
  const ClientPolicy policy = readPolicy(context);
  // The two scopes end in reverse order: the client policy is lifted first, then the connection
  // returns to read-write, also when the query throws.
  ReadOnlyScope readOnly(context.connection);
  ClientStatementScope client(context.connection, policy);
  return context.connection.query(text, params);
}

void openProvider(CallContext& context, const QString& provider, const QString& statement,
                  const std::vector<Param>& params, RowSink& sink) {
  const QString text = readStatement(context, provider, statement);
  const ClientPolicy policy = readPolicy(context);
  ReadOnlyScope readOnly(context.connection);
  ClientStatementScope client(context.connection, policy);
  // Rows go to the sink as they are read, so a failure may come after it has already taken some of
  // them.
  context.connection.queryInto(text, params, sink);
}

namespace {

// Counts rows and drops their values.
class CountingSink final : public RowSink {
 public:
  std::int64_t rows = 0;
  void beginRow() override {}
  // Counting at the end of a row leaves out one that was broken off halfway.
  void endRow() override { ++rows; }
  void null() override {}
  void boolean(bool) override {}
  void int16(std::int16_t) override {}
  void int32(std::int32_t) override {}
  void int64(std::int64_t) override {}
  void real(double) override {}
  void text(const char*, std::size_t) override {}
  void bytes(const char*, std::size_t) override {}
  void dateTime(std::int64_t) override {}
  void variant(const db::Variant&) override {}
  void columns(std::vector<ColumnInfo>) override {}
};

}  // namespace

// Runs the whole statement unchanged instead of wrapping it in a COUNT, so the cost is that of the
// full read without keeping its values.
std::int64_t countProvider(CallContext& context, const QString& provider, const QString& statement,
                           const std::vector<Param>& params) {
  const QString text = readStatement(context, provider, statement);
  ClientPolicy policy = readPolicy(context);
  // The shorter limit wins: with 30 for statements and 10 for counts, the read gets 10.
  policy.deadline = std::min(policy.deadline, context.settings.countDeadline);
  ReadOnlyScope readOnly(context.connection);
  ClientStatementScope client(context.connection, policy);
  CountingSink sink;
  context.connection.queryInto(text, params, sink);
  return sink.rows;
}

std::vector<RecordError> applyUpdates(CallContext& context, const QString& provider, const QString& statement,
                                      const std::vector<DeltaRecord>& records, int maxErrors,
                                      std::vector<RefreshedRow>* refreshed, const BeforeCommit& beforeCommit) {
  const ProviderDef& def = providerOf(provider);
  if (def.readOnly) throw ProviderError(QStringLiteral("Provider \"%1\" does not accept changes").arg(def.name));
  QString table = def.mainTable.toUpper();
  if (table.isEmpty()) {
    const QString text = statement.trimmed().isEmpty() ? def.defaultStatement : statement;
    table = sql::firstFromTable(sql::resolveSections(text, context.database.kind()));
    // Whatever the text names, the server writes only the one table it found, and only one of the write list.
    if (!programWriteTables(context.session.program).contains(table)) {
      throw StatementDenied(StatementDenied::Reason::Write,
                            QStringLiteral("La tabla %1 no se puede modificar desde este programa").arg(table));
    }
  }
  // The name is joined into SQL text later, so only a plain upper-case identifier passes; quotes,
  // spaces and dots are refused.
  static const QRegularExpression identifier(QStringLiteral("^[A-Z_][A-Z0-9_]*$"));
  if (table.isEmpty() || !identifier.match(table).hasMatch()) {
    throw ProviderError(QStringLiteral("Provider \"%1\": the statement names no table to update").arg(def.name));
  }

  Connection& connection = context.connection;
  const Rights rights = rightsIn(sessionGrants(context), context.session.company);
  const TableShape shape = shapeOf(connection, table);
  if (shape.columns.empty()) throw ProviderError(QStringLiteral("Table %1 has no columns").arg(table));
  const ClientPolicy policy = writePolicy(context, table, rights);
  // Comes before the transaction opens, so a refusal here leaves nothing to undo.
  refuseOtherCompanies(shape, records, *policy.companies);

  std::vector<RecordError> errors;
  std::vector<RefreshedRow> stored;
  // Leaving the function without reaching commit, by an exception or with errors collected, rolls
  // back every record.
  Transaction transaction(connection);
  for (size_t i = 0; i < records.size(); ++i) {
    // With maxErrors 0 the loop stops after the first failure, with 2 after the third; a negative
    // value tries every record.
    if (maxErrors >= 0 && static_cast<int>(errors.size()) > maxErrors) break;
    const DeltaRecord& record = records[i];
    const QString refused = missingRight(rights, table, record.kind);
    if (!refused.isEmpty()) {
      // The index is the record's position in the delta, which lets the client tie the error to
      // its own row. No savepoint has been opened yet, so the loop can simply go on.
      errors.push_back({static_cast<int>(i), record.kind, refused});
      continue;
    }
    // A savepoint per record keeps the transaction usable after a failure, so every failing record is reported.
    connection.execute(QStringLiteral("SAVEPOINT ZN_APPLY"));
    QString failure;
    bool failed = true;
    try {
      // The policy covers only the record's own statements. It ends with the try block, before the
      // handlers and the savepoint commands below run.
      ClientStatementScope client(connection, policy);
      std::vector<FieldValue> values = RecordWriter(connection, shape).apply(record);
      if (!values.empty()) stored.push_back({static_cast<int>(i), std::move(values)});
      failed = false;
    } catch (const SqlError& e) {
      failure = e.message();
    } catch (const RecordFailure& e) {
      failure = e.message;
    }
    if (failed) {
      // Rolling back to a savepoint keeps the savepoint itself, so the RELEASE below is needed
      // after a failure as well as after a success; without it they would pile up under the same
      // name.
      connection.execute(QStringLiteral("ROLLBACK TO SAVEPOINT ZN_APPLY"));
      errors.push_back({static_cast<int>(i), record.kind, failure});
    }
    connection.execute(QStringLiteral("RELEASE SAVEPOINT ZN_APPLY"));
  }
  if (errors.empty()) {
    // Must stay ahead of the commit, so that what the callback writes is stored or lost together
    // with the delta. An empty delta gets here too, with no stored rows.
    if (beforeCommit) beforeCommit(stored);
    transaction.commit();
    // Values read inside a transaction that was rolled back describe rows that do not exist.
    if (refreshed) *refreshed = std::move(stored);
  }
  return errors;
}

}  // namespace zentio::server
