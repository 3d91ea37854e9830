/*
 * Records group updates and deletes as they are made and undoes the user's latest one. Recording
 * retires the earlier undoable change and inserts the new one in state A; undoing finds that row,
 * checks rights and tables, compares the affected rows with their stored images, and only then
 * writes the old values back. On SQLite the images are decoded and handled row by row here, while
 * the PostgreSQL path compares and restores with SQL over the image table. Both paths finish by
 * deleting the images, marking the change R and logging it before the commit. The checks must stay
 * ahead of the first restoring statement, since a refusal tells the user that nothing was
 * modified.
 */
#include "methods/group_changes.h"

#include "auth/rights.h"
#include "auth/table_access.h"
#include "engines/row_images.h"
#include "methods/method_support.h"
#include "schema/pg_security.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>

namespace zentio::server::methods {

namespace {

Param text(const char* name, const QString& value) {
  return {QString::fromLatin1(name), db::Variant(value), db::FieldType::String};
}

// The condition on the user, program and company of the session, with its parameters.
const char* const kMine = "COD_USUA = :COD_USUA AND COD_PROG = :COD_PROG AND COD_EMPR = :COD_EMPR";

// The names match the placeholders in kMine, so any statement that embeds kMine must be given
// these parameters. Callers may append their own to the returned vector, as recordGroupChange
// does.
std::vector<Param> mine(CallContext& context) {
  return {text("COD_USUA", context.session.user),
          text("COD_PROG", context.session.program),
          {QStringLiteral("COD_EMPR"), db::Variant(context.session.company), db::FieldType::SmallInt}};
}

std::int64_t nowMsecs() {
  return QDateTime::currentMSecsSinceEpoch();
}

// The time comes from the caller so that recordGroupChange can put the same value in this row and
// in ZN_CAMBI.
void writeLogRow(CallContext& context, const QString& type, const QDateTime& time, const QString& table,
                 const QString& statement) {
  context.connection.execute(QStringLiteral("INSERT INTO GN_LOGBO (LOG_TIPO, LOG_USUA, LOG_FECH, LOG_TABL, LOG_REGI) "
                                            "VALUES (:LOG_TIPO, :LOG_USUA, :LOG_FECH, :LOG_TABL, :LOG_REGI)"),
                             {text("LOG_TIPO", type),
                              text("LOG_USUA", context.session.user),
                              {QStringLiteral("LOG_FECH"), db::Variant(time), db::FieldType::DateTime},
                              text("LOG_TABL", table.left(60)),
                              {QStringLiteral("LOG_REGI"), db::Variant(statement), db::FieldType::Memo}});
}

const QRegularExpression& identifier() {
  static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  return pattern;
}

// Table and column names cannot be bound as parameters, so names taken from stored images pass
// through here before they are placed in SQL text. ZN_CAMBI passes; a name with a dot, a quote or
// a space inside it is refused.
void requireIdentifier(const QString& name) {
  if (!identifier().match(name).hasMatch()) {
    throw MethodError(QStringLiteral("La imagen previa del cambio en grupo está dañada (%1)").arg(name.left(40)));
  }
}

// Builds the text that tells the user which row blocked the undo: table T with names A, B and
// values 5, 7 gives "T (A = 5, B = 7)". The loop stops at the shorter of the two lists.
QString describeKey(const QString& table, const QStringList& names, const std::vector<db::Variant>& values) {
  QStringList parts;
  for (qsizetype i = 0; i < names.size() && i < static_cast<qsizetype>(values.size()); ++i) {
    parts << names[i] + QStringLiteral(" = ") + values[static_cast<std::size_t>(i)].toDisplayString();
  }
  return table + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The message says that no record was modified, so it may be used only before the first restoring
// statement has run.
QString blockedBy(const QString& record) {
  return QStringLiteral(
             "No se deshizo el cambio en grupo: el registro %1 cambió después de él. "
             "Ningún registro fue modificado.")
      .arg(record);
}

// ---- SQLite: chunks of images packed by the server ----

std::vector<RowImageChunk> sqliteChunks(CallContext& context, const QString& id) {
  const QueryResult stored =
      context.connection.query(QStringLiteral("SELECT DAT_IMAG FROM ZN_IMAGE WHERE IDE_CAMB = :IDE_CAMB "
                                              "ORDER BY NUM_IMAG"),
                               {text("IDE_CAMB", id)});
  std::vector<RowImageChunk> chunks;
  chunks.reserve(stored.rows.size());
  for (const auto& row : stored.rows) {
    // Whatever decodeChunk throws as a standard exception becomes a MethodError, which
    // undoLastGroupChange turns into an answer for the user.
    try {
      chunks.push_back(decodeChunk(row.front().toBytes()));
    } catch (const std::exception&) {
      throw MethodError(QStringLiteral("La imagen previa del cambio en grupo está dañada"));
    }
    // Checking each name here is what lets keyCondition, sqliteBlocker and sqliteRestore place
    // them in SQL without further checks.
    requireIdentifier(chunks.back().table.name);
    for (const QString& column : chunks.back().table.columns) requireIdentifier(column);
  }
  return chunks;
}

struct KeyCondition {
  QString sql;
  QStringList names;
};

// The key holds indexes into the column list, and placeholders are numbered by position in the
// key, not in the table. Columns A, B, C with key {2, 0} give "C = :K0 AND A = :K1".
KeyCondition keyCondition(const ImageTable& table) {
  KeyCondition condition;
  QStringList parts;
  for (std::size_t i = 0; i < table.key.size(); ++i) {
    const QString& name = table.columns[table.key[i]];
    condition.names << name;
    parts << QStringLiteral("%1 = :K%2").arg(name).arg(i);
  }
  condition.sql = parts.join(QStringLiteral(" AND "));
  return condition;
}

// The numbering must stay the same as in keyCondition. The K prefix keeps these apart from the V
// parameters of the values, since an UPDATE carries both sets.
void bindKey(std::vector<Param>& params, const std::vector<db::Variant>& key) {
  for (std::size_t i = 0; i < key.size(); ++i) {
    params.push_back({QStringLiteral("K%1").arg(i), key[i], db::FieldType::Unknown});
  }
}

// Returns the description of the first row that can no longer be restored, or an empty string when
// none stands in the way. It only reads, and runs over all chunks before sqliteRestore starts.
QString sqliteBlocker(CallContext& context, const std::vector<RowImageChunk>& chunks) {
  for (const RowImageChunk& chunk : chunks) {
    const KeyCondition key = keyCondition(chunk.table);
    // An updated row is compared by the zn_huella of its columns, listed in the chunk's order. For
    // a deleted row it is enough to know whether its key is in use again, as putting it back would
    // then collide.
    const QString check = chunk.kind == 'U'
                              ? QStringLiteral("SELECT zn_huella(%1) FROM %2 WHERE %3")
                                    .arg(chunk.table.columns.join(QStringLiteral(", ")), chunk.table.name, key.sql)
                              : QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(chunk.table.name, key.sql);
    for (const RowImage& row : chunk.rows) {
      std::vector<Param> params;
      bindKey(params, row.key);
      const QueryResult now = context.connection.query(check, params);
      // An updated row blocks when it has disappeared or its value differs from the one kept after
      // the change. The emptiness test must come first, because front() on an empty result is
      // undefined.
      const bool blocked =
          chunk.kind == 'U' ? now.rows.empty() || now.rows.front().front().toBytes() != row.after : !now.rows.empty();
      if (blocked) return describeKey(chunk.table.name, key.names, row.key);
    }
  }
  return {};
}

// Writes the old values back and returns how many rows were restored. It does not look at the
// current contents, so it relies on sqliteBlocker having found nothing in the same transaction.
std::int64_t sqliteRestore(CallContext& context, const std::vector<RowImageChunk>& chunks) {
  std::int64_t restored = 0;
  for (const RowImageChunk& chunk : chunks) {
    const KeyCondition key = keyCondition(chunk.table);
    for (const RowImage& row : chunk.rows) {
      std::vector<Param> params;
      QStringList names;
      // row.columns and row.before run in parallel, and the former holds indexes into the table's
      // columns. For columns {3} and before {10}, the fourth column is bound to 10 as :V0.
      for (std::size_t i = 0; i < row.columns.size(); ++i) {
        names << chunk.table.columns[row.columns[i]];
        params.push_back({QStringLiteral("V%1").arg(i), row.before[i], db::FieldType::Unknown});
      }
      if (chunk.kind == 'U') {
        // With no columns the SET list would be empty and the UPDATE invalid, so the row is
        // skipped but still counted.
        if (row.columns.empty()) {
          ++restored;  // a row the statement set to what it held
          continue;
        }
        QStringList sets;
        for (qsizetype i = 0; i < names.size(); ++i) sets << QStringLiteral("%1 = :V%2").arg(names[i]).arg(i);
        bindKey(params, row.key);
        restored += context.connection.execute(
            QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(chunk.table.name, sets.join(QStringLiteral(", ")), key.sql),
            params);
      } else {
        // Values are numbered in the same order as the names, so each column of the reinserted row
        // receives its own old value.
        QStringList values;
        for (qsizetype i = 0; i < names.size(); ++i) values << QStringLiteral(":V%1").arg(i);
        restored += context.connection.execute(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(chunk.table.name, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))),
            params);
      }
    }
  }
  return restored;
}

// ---- PostgreSQL: one image per row, written by the tables' row trigger ----

QString pgImages() {
  return QLatin1String(kPgServerSchema) + QStringLiteral(".zn_image");
}

// One change may have touched several tables, for example through triggers or cascades, so the
// names come from the images and not from the statement. DISTINCT gives each stored name once.
std::vector<QString> pgTables(CallContext& context, const QString& id) {
  const QueryResult found = context.connection.query(
      QStringLiteral("SELECT DISTINCT tab_imag FROM %1 WHERE ide_camb = :IDE_CAMB").arg(pgImages()),
      {text("IDE_CAMB", id)});
  std::vector<QString> tables;
  tables.reserve(found.rows.size());
  for (const auto& row : found.rows) {
    tables.push_back(row.front().toString().toUpper());
    requireIdentifier(tables.back());
  }
  return tables;
}

// The condition 1 = 0 returns no rows but still describes the columns, so pgRestore works with the
// table as it is now.
QStringList pgColumns(CallContext& context, const QString& table) {
  const QueryResult shape = context.connection.query(QStringLiteral("SELECT * FROM public.%1 WHERE 1 = 0").arg(table));
  QStringList columns;
  for (const ColumnInfo& column : shape.columns) columns << column.name.toLower();
  return columns;
}

// Joins two row aliases on the key: key A, B with "x" and "k" gives "x.a = k.a AND x.b = k.b". An
// empty key would give an empty condition; requireTable refuses such tables beforehand.
QString pgKeyMatch(const QStringList& key, const char* row, const char* image) {
  QStringList parts;
  for (const QString& column : key) {
    parts << QStringLiteral("%1.%3 = %2.%3").arg(QLatin1String(row), QLatin1String(image), column.toLower());
  }
  return parts.join(QStringLiteral(" AND "));
}

// The JSON is looked up by lower-case column name. Numbers are printed with 17 significant digits
// because the default of six would show 12345678 as 1.23457e+07; a column absent from the JSON
// shows as empty text.
QString pgDescribe(const QString& table, const QStringList& key, const QString& json) {
  const QJsonObject values = QJsonDocument::fromJson(json.toUtf8()).object();
  QStringList parts;
  for (const QString& column : key) {
    const QJsonValue value = values.value(column.toLower());
    parts << column + QStringLiteral(" = ") +
                 (value.isString()   ? value.toString()
                  : value.isDouble() ? QString::number(value.toDouble(), 'g', 17)
                                     : value.toVariant().toString());
  }
  return table + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Does the work of sqliteBlocker for one table in a single query, returning the first blocking
// image by num_imag. jsonb_populate_record turns the stored key into a row of the table's type, so
// keys are compared as column values and not as JSON text. A 'U' image blocks unless a row with
// that key still has the stored md5; a 'D' image blocks when a row with that key exists.
QString pgBlocker(CallContext& context, const QString& id, const QString& table, const QStringList& key) {
  const QString t = table.toLower();
  const QString match = pgKeyMatch(key, "x", "k");
  const QString sql =
      QStringLiteral(
          "SELECT i.cla_imag::text FROM %1 i WHERE i.ide_camb = :IDE_CAMB AND i.tab_imag = :TAB_IMAG AND ("
          "(i.tip_imag = 'U' AND NOT EXISTS (SELECT 1 FROM public.%2 x, jsonb_populate_record(NULL::public.%2, "
          "i.cla_imag) k WHERE %3 AND md5(to_jsonb(x)::text) = i.hue_imag)) OR "
          "(i.tip_imag = 'D' AND EXISTS (SELECT 1 FROM public.%2 x, jsonb_populate_record(NULL::public.%2, "
          "i.cla_imag) k WHERE %3))) ORDER BY i.num_imag LIMIT 1")
          .arg(pgImages(), t, match);
  const QueryResult found = context.connection.query(sql, {text("IDE_CAMB", id), text("TAB_IMAG", table)});
  if (found.rows.empty()) return {};
  return pgDescribe(table, key, found.rows.front().front().toString());
}

// Restores one table in two statements, updated rows first and then deleted ones, and returns the
// sum of both counts. pgBlocker must have cleared all the tables before this is called.
std::int64_t pgRestore(CallContext& context, const QString& id, const QString& table, const QStringList& key) {
  const QString t = table.toLower();
  const QStringList columns = pgColumns(context, table);
  QStringList sets, picks;
  // The lists cover all current columns, not just the changed ones, so ant_imag has to hold the
  // whole row: jsonb_populate_record over a null base gives null for a column the image lacks.
  for (const QString& column : columns) {
    sets << QStringLiteral("%1 = b.%1").arg(column);
    picks << QStringLiteral("b.") + column;
  }
  const std::vector<Param> params = {text("IDE_CAMB", id), text("TAB_IMAG", table)};
  // Here b supplies the old values and k, built from cla_imag, finds the live row x to overwrite.
  std::int64_t restored = context.connection.execute(
      QStringLiteral("UPDATE public.%2 x SET %3 FROM %1 i CROSS JOIN LATERAL jsonb_populate_record(NULL::public.%2, "
                     "i.ant_imag) b CROSS JOIN LATERAL jsonb_populate_record(NULL::public.%2, i.cla_imag) k "
                     "WHERE i.ide_camb = :IDE_CAMB AND i.tab_imag = :TAB_IMAG AND i.tip_imag = 'U' AND %4")
          .arg(pgImages(), t, sets.join(QStringLiteral(", ")), pgKeyMatch(key, "x", "k")),
      params);
  restored += context.connection.execute(
      QStringLiteral("INSERT INTO public.%2 (%3) SELECT %4 FROM %1 i CROSS JOIN LATERAL "
                     "jsonb_populate_record(NULL::public.%2, i.ant_imag) b WHERE i.ide_camb = :IDE_CAMB AND "
                     "i.tab_imag = :TAB_IMAG AND i.tip_imag = 'D' ORDER BY i.num_imag")
          .arg(pgImages(), t, columns.join(QStringLiteral(", ")), picks.join(QStringLiteral(", "))),
      params);
  return restored;
}

// The rights the change needed, as the user holds them now.
void requireRights(CallContext& context, const GroupChange& change) {
  const Rights rights = sessionRights(context);
  if (change.kind == QLatin1String("D") && !(rights.remove && rights.groupDelete)) {
    throw MethodError(QStringLiteral("Usuario No Tiene Permiso De Borrado"));
  }
  // Any kind other than D is held to the update rights, so an unexpected value cannot skip the
  // check.
  if (change.kind != QLatin1String("D") && !(rights.edit && rights.groupUpdate)) {
    throw MethodError(QStringLiteral("Usuario No Tiene Permiso De Actualización en Grupo"));
  }
}

// Positions follow the SELECT list in lastChange; the two must be changed together.
GroupChange changeOf(const std::vector<db::Variant>& row) {
  GroupChange change;
  change.id = row[0].toString();
  change.kind = row[1].toString();
  change.table = row[2].toDisplayString();
  change.statement = row[3].toDisplayString();
  change.rows = row[4].toInt64();
  change.time = row[5].isEmptyOrNull() ? QDateTime() : row[5].toDateTime();
  change.state = row[6].toString();
  return change;
}

// Takes the newest change whatever its state, so once it has been undone the one before it is not
// offered. With `lock` on PostgreSQL the row stays locked until the transaction ends, which keeps
// two simultaneous undos from both finding it in state A. SQLite has no FOR UPDATE clause, so it
// is left out there.
std::optional<GroupChange> lastChange(CallContext& context, bool lock) {
  const bool pg = context.database.kind() == EngineKind::Postgres;
  const QueryResult found = context.connection.query(
      QStringLiteral("SELECT IDE_CAMB, TIP_CAMB, LOG_TABL, LOG_REGI, NUM_REGI, LOG_FECH, EST_CAMB FROM ZN_CAMBI "
                     "WHERE %1 ORDER BY MSE_CAMB DESC LIMIT 1%2")
          .arg(QLatin1String(kMine), lock && pg ? QStringLiteral(" FOR UPDATE") : QString()),
      mine(context));
  if (found.rows.empty()) return std::nullopt;
  return changeOf(found.rows.front());
}

}  // namespace

// Cuts the statement at WHERE for a delete or at SET for an update, then strips the keywords.
// "Delete from Ventas where Num = 3" becomes "DELETE FROM VENTAS " and then "VENTAS". A delete
// without WHERE is not cut, and the result is in upper case.
QString logTablePart(const QString& statement, const QString& type) {
  QString upper = statement.toUpper();
  const bool isDelete = type == QLatin1String("D");
  const qsizetype end = upper.indexOf(QLatin1String(isDelete ? "WHERE" : "SET"));
  if (end >= 0) upper.truncate(end);
  upper.remove(QLatin1String(isDelete ? "DELETE" : "UPDATE"));
  upper.remove(QLatin1String("FROM"));
  return upper.trimmed();
}

QString newGroupChangeId() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Must run in the transaction of the statement it records, with the `id` its images were kept
// under, since the undo finds the images by that id.
void recordGroupChange(CallContext& context, const QString& id, const QString& statement, std::int64_t rows) {
  static const QRegularExpression deleting(QStringLiteral("^\\s*DELETE\\b"), QRegularExpression::CaseInsensitiveOption);
  // Anything that does not begin with DELETE is stored as E, and this kind later decides which
  // rights the undo asks for.
  const QString kind = deleting.match(statement).hasMatch() ? QStringLiteral("D") : QStringLiteral("E");
  const QString table = logTablePart(statement, kind).left(60);
  const QDateTime time = serverNow();
  Connection& c = context.connection;
  // Only the last change can be undone; the images of the earlier ones go with the server's housekeeping, so that
  // the change does not pay for them.
  c.execute(QStringLiteral("UPDATE ZN_CAMBI SET EST_CAMB = 'S' WHERE %1 AND EST_CAMB = 'A'").arg(QLatin1String(kMine)),
            mine(context));
  // Changes of one user follow each other in this order even within one millisecond.
  const QueryResult latest =
      c.query(QStringLiteral("SELECT MAX(MSE_CAMB) FROM ZN_CAMBI WHERE %1").arg(QLatin1String(kMine)), mine(context));
  // If the clock gives 4990 and the last stored value is 5000, the new one becomes 5001; at 6000
  // it stays 6000. Without this, a clock set back would make lastChange pick an older change. MAX
  // over no rows returns one null, hence the null test.
  std::int64_t order = nowMsecs();
  if (!latest.rows.empty() && !latest.rows.front().front().isEmptyOrNull()) {
    order = std::max(order, latest.rows.front().front().toInt64() + 1);
  }
  std::vector<Param> params = mine(context);
  params.push_back(text("IDE_CAMB", id));
  params.push_back(text("TIP_CAMB", kind));
  params.push_back({QStringLiteral("LOG_FECH"), db::Variant(time), db::FieldType::DateTime});
  params.push_back(text("LOG_TABL", table));
  params.push_back({QStringLiteral("LOG_REGI"), db::Variant(statement), db::FieldType::Memo});
  params.push_back({QStringLiteral("NUM_REGI"), db::Variant(rows), db::FieldType::LargeInt});
  params.push_back({QStringLiteral("MSE_CAMB"), db::Variant(order), db::FieldType::LargeInt});
  c.execute(QStringLiteral("INSERT INTO ZN_CAMBI (IDE_CAMB, COD_USUA, COD_PROG, COD_EMPR, TIP_CAMB, LOG_FECH, "
                           "LOG_TABL, LOG_REGI, NUM_REGI, MSE_CAMB, EST_CAMB) VALUES (:IDE_CAMB, :COD_USUA, "
                           ":COD_PROG, :COD_EMPR, :TIP_CAMB, :LOG_FECH, :LOG_TABL, :LOG_REGI, :NUM_REGI, :MSE_CAMB, "
                           "'A')"),
            params);
  writeLogRow(context, kind, time, table, statement);
}

std::optional<GroupChange> lastGroupChange(CallContext& context) {
  return lastChange(context, false);
}

// MethodError and SqlError do not leave this function: they come back as an outcome with ok false
// and the message for the user. Other exceptions pass through.
UndoOutcome undoLastGroupChange(CallContext& context, const QString& id) {
  try {
    Connection& c = context.connection;
    Transaction transaction(c);
    const std::optional<GroupChange> change = lastChange(context, true);
    if (!change || change->state != QLatin1String("A")) {
      return {false, 0, QStringLiteral("No hay un cambio en grupo suyo que deshacer en este programa y empresa.")};
    }
    // Another change may have been recorded since the user was shown this one; comparing ids keeps
    // the undo from falling on a change they did not see.
    if (!id.isEmpty() && id != change->id) {
      return {false, 0,
              QStringLiteral("El cambio en grupo que iba a deshacer ya no es el último suyo: no se deshizo.")};
    }
    requireRights(context, *change);
    // The tables are checked against what the program may write now. Names are upper-cased for the
    // lookup, so the set is expected to hold them in upper case.
    const QSet<QString> writable = programWriteTables(context.session.program);
    auto requireTable = [&](const QString& table, const QStringList& key) {
      if (!writable.contains(table.toUpper())) {
        throw MethodError(QStringLiteral("El usuario no tiene permiso para modificar registros de %1").arg(table));
      }
      // Without a primary key there is no condition that ties an image to a single live row.
      if (key.isEmpty()) {
        throw MethodError(
            QStringLiteral("El cambio en grupo sobre %1 no se puede deshacer: la tabla no tiene llave primaria")
                .arg(table));
      }
    };

    std::int64_t restored = 0;
    if (context.database.kind() == EngineKind::Sqlite) {
      const std::vector<RowImageChunk> chunks = sqliteChunks(context, change->id);
      // The key indexes are turned into names only so that requireTable can see whether there is a
      // key at all.
      for (const RowImageChunk& chunk : chunks) {
        QStringList key;
        for (const int k : chunk.table.key) key << chunk.table.columns.value(k);
        requireTable(chunk.table.name, key);
      }
      // All rows are checked before any is written, so one changed row among thousands stops the
      // undo with nothing restored yet.
      const QString blocker = sqliteBlocker(context, chunks);
      if (!blocker.isEmpty()) return {false, 0, blockedBy(blocker)};
      restored = sqliteRestore(context, chunks);
    } else {
      const std::vector<QString> tables = pgTables(context, change->id);
      std::vector<QStringList> keys;
      keys.reserve(tables.size());
      // Each table is locked before the first one is compared. The lock mode conflicts with the
      // one that INSERT, UPDATE and DELETE take, while plain reads go on. `keys` grows in step
      // with `tables`, and the loops below pair them by index.
      for (const QString& table : tables) {
        keys.push_back(c.primaryKey(table));
        requireTable(table, keys.back());
        // Nobody changes the rows between the check and the restore.
        c.execute(QStringLiteral("LOCK TABLE public.%1 IN SHARE ROW EXCLUSIVE MODE").arg(table.toLower()));
      }
      // Checking and restoring are separate loops on purpose: merged, a blocked second table would
      // be found after the first had already been rewritten.
      for (std::size_t i = 0; i < tables.size(); ++i) {
        const QString blocker = pgBlocker(context, change->id, tables[i], keys[i]);
        if (!blocker.isEmpty()) return {false, 0, blockedBy(blocker)};
      }
      for (std::size_t i = 0; i < tables.size(); ++i) restored += pgRestore(context, change->id, tables[i], keys[i]);
    }

    // Once the change is marked R it cannot be undone again, so its images have no further use.
    c.execute(QStringLiteral("DELETE FROM ZN_IMAGE WHERE IDE_CAMB = :IDE_CAMB"), {text("IDE_CAMB", change->id)});
    c.execute(
        QStringLiteral("UPDATE ZN_CAMBI SET EST_CAMB = 'R', MSE_DESH = :MSE_DESH WHERE IDE_CAMB = :IDE_CAMB"),
        {text("IDE_CAMB", change->id), {QStringLiteral("MSE_DESH"), db::Variant(nowMsecs()), db::FieldType::LargeInt}});
    // The undo gets its own log row of type R, carrying the table and statement of the original
    // change.
    writeLogRow(context, QStringLiteral("R"), serverNow(), change->table, change->statement);
    // The commit comes last so that the restored rows, the removed images, the new state and the
    // log row take effect together.
    transaction.commit();
    return {true, restored, QString()};
  } catch (const MethodError& error) {
    return {false, 0, error.message()};
  } catch (const SqlError& error) {
    return {false, 0, QStringLiteral("No se pudo deshacer el cambio en grupo: %1").arg(error.message())};
  }
}

}  // namespace zentio::server::methods
