/*
 * Creates ZN_GENER with its one row, then the triggers that raise the counter in the dialect of
 * the given engine. createChangeGeneration makes the row first because the triggers only update
 * it, then hands over to createPostgres or createSqlite. Both work from the same lists of columns
 * and tables and from changedSessionCondition. Inserting a session raises nothing: on ZN_SESION
 * only deletes and changes to a listed column count.
 */
#include "schema/change_generation.h"

#include "schema/pg_security.h"

namespace zentio::server::schema {

namespace {

// The columns of a session that decide what it may do; FEC_ULTI (the idle clock) is not one of them.
const char* const kSessionColumns[] = {"COD_USUA", "COD_PROG", "COD_EMPR", "AUT_ENTI", "BRI_TIPO", "BRI_SERV"};

// The tables whose rows decide a user's rights; each has the user's code in COD_USUA.
const char* const kGrantTables[] = {"ZN_PERMI", "GN_UEMPR", "GN_USUAR"};

// Over the columns the table has: an installation of an early release may lack some until the server fills it.
QString changedSessionCondition(const char* distinct, const QStringList& present) {
  QStringList parts;
  for (const char* column : kSessionColumns) {
    if (!present.contains(QLatin1String(column))) continue;
    // The operator passed in must compare nulls as values: with a plain <>, a COD_USUA going from
    // null to a user would give null and the trigger would stay silent. For SQLite the first part
    // reads "OLD.COD_USUA IS NOT NEW.COD_USUA".
    parts << QStringLiteral("OLD.%1 %2 NEW.%1").arg(QLatin1String(column), QLatin1String(distinct));
  }
  return parts.join(QStringLiteral(" OR "));
}

// createSqlite names the full list without asking the table, while createPostgres looks up which
// columns exist.
QStringList allSessionColumns() {
  QStringList all;
  for (const char* column : kSessionColumns) all << QLatin1String(column);
  return all;
}

// IF NOT EXISTS keeps a trigger that is already there, so a change to its condition or body
// reaches an existing database only if the old trigger is dropped first.
void createSqlite(Connection& c) {
  const QString bump = QStringLiteral("BEGIN UPDATE ZN_GENER SET NUM_GENE = NUM_GENE + 1; END");
  c.execute(QStringLiteral("CREATE TRIGGER IF NOT EXISTS ZN_SESION_GENER_D AFTER DELETE ON ZN_SESION ") + bump);
  // Without the WHEN clause, each write of the idle clock would raise the counter and make
  // unchanged copies look stale.
  c.execute(QStringLiteral("CREATE TRIGGER IF NOT EXISTS ZN_SESION_GENER_U AFTER UPDATE ON ZN_SESION WHEN ") +
            changedSessionCondition("IS NOT", allSessionColumns()) + u' ' + bump);
  for (const char* table : kGrantTables) {
    for (const char* op : {"INSERT", "UPDATE", "DELETE"}) {
      // A SQLite trigger takes a single event, hence three per table, told apart by the event's
      // first letter: ZN_PERMI_GENER_I, ZN_PERMI_GENER_U and ZN_PERMI_GENER_D.
      c.execute(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_GENER_%2 AFTER %3 ON %1 ")
                    .arg(QLatin1String(table), QLatin1String(op).left(1), QLatin1String(op)) +
                bump);
    }
  }
}

// SECURITY DEFINER: a change made under another role (an administrator's) still raises the server's counter.
// The counter's row lock orders the changes, so the announcements arrive in the counter's order.
const char* const kPgFunction =
    "CREATE OR REPLACE FUNCTION %1.zn_cambio() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER "
    "SET search_path = pg_catalog, %1 AS $$ "
    "DECLARE n bigint; k text; "
    "BEGIN "
    "  UPDATE %1.zn_gener SET num_gene = num_gene + 1 RETURNING num_gene INTO n; "
    "  IF TG_TABLE_NAME = 'zn_sesion' THEN k := 'S ' || OLD.tok_sesi; "
    "  ELSIF TG_OP = 'INSERT' THEN k := 'U ' || NEW.cod_usua; "
    "  ELSIF TG_OP = 'DELETE' OR OLD.cod_usua IS NOT DISTINCT FROM NEW.cod_usua THEN k := 'U ' || OLD.cod_usua; "
    "  ELSE k := '*'; END IF; "
    "  PERFORM pg_notify('%2', n || ' ' || coalesce(k, '*')); "
    "  RETURN NULL; "
    "END $$";

void createPostgres(Connection& c) {
  const QString schema = QLatin1String(kPgServerSchema);
  c.execute(QString::fromLatin1(kPgFunction).arg(schema, QLatin1String(kChangeChannel)));
  // PostgreSQL lets PUBLIC execute a new function; triggers already created fire without that
  // right.
  c.execute(QStringLiteral("REVOKE ALL ON FUNCTION %1.zn_cambio() FROM PUBLIC").arg(schema));
  const QString run = QStringLiteral(" EXECUTE FUNCTION %1.zn_cambio()").arg(schema);
  // Needs zn_sesion in the server's schema, where version2 of the migrations has moved it. FOR
  // EACH ROW gives zn_cambio the OLD row whose key it announces.
  c.execute(QStringLiteral("CREATE OR REPLACE TRIGGER zn_sesion_gener_d AFTER DELETE ON %1.zn_sesion FOR EACH ROW")
                .arg(schema) +
            run);
  QStringList present;
  for (const auto& row : c.query(QStringLiteral("SELECT upper(column_name) FROM information_schema.columns WHERE "
                                                "table_schema = '%1' AND table_name = 'zn_sesion'")
                                     .arg(schema))
                             .rows) {
    present << row.front().toString();
  }
  const QString changed = changedSessionCondition("IS DISTINCT FROM", present);
  // With none of the columns present the clause would be "WHEN ()", a syntax error, so the trigger
  // is left out.
  if (!changed.isEmpty()) {
    c.execute(QStringLiteral(
                  "CREATE OR REPLACE TRIGGER zn_sesion_gener_u AFTER UPDATE ON %1.zn_sesion FOR EACH ROW WHEN (%2)")
                  .arg(schema, changed) +
              run);
  }
  for (const char* table : kGrantTables) {
    const QString name = QString::fromLatin1(table).toLower();
    // Of the grant tables only zn_permi is the server's own; the other two stay in public.
    const QString qualified = name == u"zn_permi" ? schema + u'.' + name : QStringLiteral("public.") + name;
    const QueryResult found = c.query(QStringLiteral("SELECT to_regclass('%1') IS NOT NULL").arg(qualified));
    // to_regclass gives null for a missing table, which is passed over instead of failing the
    // migration.
    if (found.rows.empty() || !found.rows.front().front().toBool()) continue;
    c.execute(QStringLiteral("CREATE OR REPLACE TRIGGER %1_gener AFTER INSERT OR UPDATE OR DELETE ON %2 FOR EACH ROW")
                  .arg(name, qualified) +
              run);
  }
}

}  // namespace

void createChangeGeneration(Connection& connection, EngineKind engine) {
  connection.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1ZN_GENER (NUM_GENE BIGINT NOT NULL)")
                         .arg(engine == EngineKind::Postgres ? QLatin1String(kPgServerSchema) + u'.' : QString()));
  const QString table = engine == EngineKind::Postgres ? QLatin1String(kPgServerSchema) + QStringLiteral(".ZN_GENER")
                                                       : QStringLiteral("ZN_GENER");
  // Inserts only into an empty table, so a second run neither resets the count nor adds a row.
  connection.execute(
      QStringLiteral("INSERT INTO %1 (NUM_GENE) SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM %1)").arg(table));
  if (engine == EngineKind::Postgres) {
    createPostgres(connection);
  } else {
    createSqlite(connection);
  }
}

}  // namespace zentio::server::schema
