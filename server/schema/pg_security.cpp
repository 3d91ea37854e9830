/*
 * Keeps clients apart from the server inside PostgreSQL with two roles: a login role that owns the
 * objects and a client role with narrower rights. setUpPostgresRoles, run with a superuser's URL,
 * creates both and records the client role's name as a setting of the database. The migrations
 * then prepare the server's schema, move its tables there and create the image store. Last,
 * applyPostgresClientRights reads the recorded name and adds the grants, triggers and row
 * policies. The SQL functions here learn the user, program, allowed writes and current change from
 * zentio.* settings.
 */
#include "schema/pg_security.h"

#include "schema/table_def.h"

#include <libpq-fe.h>

#include <QRegularExpression>

#include <stdexcept>
#include <thread>

namespace zentio::server::schema {

namespace {

// Tables that movePostgresServerTables takes out of public; one that does not exist yet is
// skipped, so the list may name tables of later versions. zn_versi, zn_gener and zn_image are
// absent because other code puts them in the server's schema.
const char* const kServerTables[] = {"zn_clave", "zn_permi", "zn_confi", "zn_sesion", "zn_inten",
                                     "zn_aplic", "zn_expor", "zn_cambi", "zn_carne"};

// Functions no client statement may call: changing a setting (the session's role and identity are settings), running
// text as SQL, sleeping, locks that outlive the call on a pooled connection, and large objects (stored outside every
// table, so neither the write list nor row-level security would see them, and read or written by any role).
const char* const kRevokedFunctions =
    "'set_config', 'query_to_xml', 'query_to_xmlschema', 'query_to_xml_and_xmlschema', 'cursor_to_xml', "
    "'cursor_to_xmlschema', 'pg_sleep', 'pg_sleep_for', 'pg_sleep_until', 'pg_advisory_lock', "
    "'pg_advisory_lock_shared', 'pg_try_advisory_lock', 'pg_try_advisory_lock_shared', 'pg_advisory_unlock', "
    "'pg_advisory_unlock_shared', 'pg_advisory_unlock_all', 'lo_create', 'lo_creat', 'lo_from_bytea', 'lo_import', "
    "'lo_export', 'lo_open', 'lo_close', 'loread', 'lowrite', 'lo_get', 'lo_put', 'lo_lseek', 'lo_lseek64', "
    "'lo_tell', 'lo_tell64', 'lo_truncate', 'lo_truncate64', 'lo_unlink'";

// The companies the session holds a grant for in its program: those of the user's companies with a grant of the
// program for that company or for every company (0). Runs as its owner, the server's role, so that the client
// role reads the grants without seeing the table.
const char* const kCompaniesFunction =
    "CREATE OR REPLACE FUNCTION public.zentio_empresas() RETURNS smallint[] LANGUAGE sql STABLE SECURITY DEFINER "
    "SET search_path = pg_catalog, pg_temp AS $f$ "
    "SELECT COALESCE(array_agg(DISTINCT u.cod_empr), '{}'::smallint[]) FROM public.gn_uempr u "
    "WHERE u.cod_usua = current_setting('zentio.user', true) AND EXISTS (SELECT 1 FROM zentio.zn_permi p "
    "WHERE p.cod_usua = u.cod_usua AND p.cod_prog = current_setting('zentio.program', true) "
    "AND p.cod_empr IN (0, u.cod_empr)) $f$";

// A statement of the client role changes only the tables and kinds of change the server allowed for it, as the
// server set them for the transaction. Statement level: it fires even when no row matches.
const char* const kWriteListFunction =
    "CREATE OR REPLACE FUNCTION zentio.zn_lista_escritura() RETURNS trigger LANGUAGE plpgsql AS $f$ "
    "DECLARE listed boolean; allowed boolean; "
    "BEGIN "
    "  IF current_user::text = current_setting('zentio.client_role', true) THEN "
    "    listed := upper(TG_TABLE_NAME) = ANY (string_to_array(COALESCE(current_setting('zentio.write_tables', "
    "true), ''), ',')); "
    "    allowed := strpos(COALESCE(current_setting('zentio.write_kinds', true), ''), left(TG_OP, 1)) > 0; "
    "    IF NOT (listed AND allowed) THEN "
    "      RAISE EXCEPTION USING ERRCODE = 'insufficient_privilege', "
    "        MESSAGE = format('No se permite %s en la tabla %s', CASE TG_OP WHEN 'INSERT' THEN 'insertar' "
    "          WHEN 'UPDATE' THEN 'modificar' ELSE 'borrar' END, upper(TG_TABLE_NAME)), "
    "        DETAIL = CASE WHEN listed THEN 'zentio:' || TG_OP ELSE 'zentio:tabla' END; "
    "    END IF; "
    "  END IF; "
    "  RETURN NULL; "
    "END $f$";

// The before-image of each row a group change updates or deletes, while the server's transaction setting names
// the change: the row as it was, its key (the trigger's arguments name the key columns) after an update or before
// a delete, and after an update the hash of the row as it became, which tells at undo whether it changed since.
// Runs as its owner, the server's role, so the client role's statement writes the image without seeing the table.
const char* const kImageFunction =
    "CREATE OR REPLACE FUNCTION zentio.zn_imagen_grupo() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER "
    "SET search_path = pg_catalog, pg_temp AS $f$ "
    "DECLARE antes jsonb := to_jsonb(OLD); despues jsonb; "
    "BEGIN "
    "  IF TG_OP = 'UPDATE' THEN "
    "    despues := to_jsonb(NEW); "
    "    INSERT INTO zentio.zn_image (ide_camb, num_imag, tab_imag, tip_imag, ant_imag, cla_imag, hue_imag) "
    "    VALUES (current_setting('zentio.cambio'), nextval('zentio.zn_image_num'), upper(TG_TABLE_NAME), 'U', antes, "
    "      (SELECT COALESCE(jsonb_object_agg(k, despues -> k), '{}'::jsonb) FROM unnest(TG_ARGV) AS k), "
    "      md5(despues::text)); "
    "  ELSE "
    "    INSERT INTO zentio.zn_image (ide_camb, num_imag, tab_imag, tip_imag, ant_imag, cla_imag) "
    "    VALUES (current_setting('zentio.cambio'), nextval('zentio.zn_image_num'), upper(TG_TABLE_NAME), 'D', antes, "
    "      (SELECT COALESCE(jsonb_object_agg(k, antes -> k), '{}'::jsonb) FROM unnest(TG_ARGV) AS k)); "
    "  END IF; "
    "  RETURN NULL; "
    "END $f$";

// The scalar subquery makes the engine compute the list once per statement, not once per row.
const char* const kCompanyCondition = "cod_empr = ANY (CAST((SELECT public.zentio_empresas()) AS smallint[]))";

// Role names go unquoted into the SQL text, so each must pass here before a statement is built
// from it; `what` only words the error.
void requireRoleName(const QString& name, const char* what) {
  if (!isValidRoleName(name)) {
    throw std::invalid_argument(QStringLiteral("The %1 \"%2\" is not a valid role name (lower-case letters, digits "
                                               "and _, at most 63 characters)")
                                    .arg(QString::fromLatin1(what), name)
                                    .toStdString());
  }
}

// True only when the first value of the first row is true; no row, null and false all give false.
// It therefore serves both "SELECT true FROM ..." lookups and queries that return a condition.
bool exists(Connection& connection, const QString& sql) {
  const QueryResult result = connection.query(sql);
  return !result.rows.empty() && !result.rows.front().empty() && !result.rows.front().front().isEmptyOrNull() &&
         result.rows.front().front().toBool();
}

// Role changes touch cluster-wide catalogues; several installations set up at once may collide there.
void retryingCollisions(const std::function<void()>& work) {
  // Up to six attempts, with waits of 50, 100, 150, 200 and 250 ms between them, 750 ms in all.
  // The work runs again from its start, so it must look at the catalogue itself or be repeatable.
  for (int attempt = 0;; ++attempt) {
    try {
      work();
      return;
    } catch (const SqlError& e) {
      const bool collision = e.message().contains(QLatin1String("concurrently")) ||
                             e.message().contains(QLatin1String("already exists")) ||
                             e.message().contains(QLatin1String("duplicate key"));
      // An error of another kind, or a collision on the sixth attempt, goes to the caller
      // unchanged.
      if (!collision || attempt >= 5) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(50 * (attempt + 1)));
    }
  }
}

// Returns the name setUpPostgresRoles stored on the database, or an empty string when there is
// none; the second argument of current_setting turns a missing setting into null instead of an
// error. The name is checked again because the callers build SQL from it.
QString clientRoleOf(Connection& connection) {
  const QueryResult result =
      connection.query(QStringLiteral("SELECT current_setting('%1', true)").arg(QLatin1String(kPgClientRoleSetting)));
  if (result.rows.empty() || result.rows.front().front().isEmptyOrNull()) return {};
  QString role = result.rows.front().front().toString();
  requireRoleName(role, "client role");
  return role;
}

}  // namespace

// Leaves the parsing to libpq, so it accepts the same forms of connection string as a real
// connection. The result is empty both when the string cannot be parsed and when it names no user.
QString postgresUrlUser(const QString& url) {
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(url.toUtf8().constData(), &error);
  if (!options) {
    // libpq allocated the message, so libpq must free it.
    PQfreemem(error);
    return {};
  }
  QString user;
  // The array has no length: an entry with a null keyword ends it. An option the string does not
  // give has a null value. The user is copied into a QString before the array is freed.
  for (PQconninfoOption* o = options; o->keyword; ++o) {
    if (qstrcmp(o->keyword, "user") == 0 && o->val) user = QString::fromUtf8(o->val);
  }
  PQconninfoFree(options);
  return user;
}

// Checks the names before connecting, then settles the roles, then changes rights and ownership in
// one transaction. It can be run again on a database already set up: existing roles are kept and
// the grants repeated.
void setUpPostgresRoles(const QString& adminUrl, const QString& serverUrl, const QString& clientRole) {
  const QString login = postgresUrlUser(serverUrl);
  if (login.isEmpty()) throw std::invalid_argument("The server's database URL must name its user (the login role)");
  requireRoleName(login, "server role");
  requireRoleName(clientRole, "client role");
  // The login role owns the tables, and row-level security does not bind a table's owner; a single
  // role for both would leave the company policies without effect.
  if (login == clientRole) throw std::invalid_argument("The server role and the client role must differ");

  std::unique_ptr<Database> database = Database::open(adminUrl);
  std::shared_ptr<Connection> admin = database->acquire();
  Connection& c = *admin;
  // Changing the owner of others' objects and the rights on pg_catalog functions takes a
  // superuser.
  if (!exists(c, QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = current_user"))) {
    throw std::invalid_argument("The administrator's URL must log in as a superuser");
  }

  retryingCollisions([&] {
    // Asked inside the retried work: when another installation wins the race to create the role,
    // the next attempt finds it and goes on.
    if (!exists(c, QStringLiteral("SELECT true FROM pg_roles WHERE rolname = '%1'").arg(login))) {
      c.execute(QStringLiteral("CREATE ROLE %1 LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOBYPASSRLS").arg(login));
    }
  });
  // An existing login role is not altered, only refused if it has these attributes; one created
  // just above passes.
  if (exists(c, QStringLiteral("SELECT rolsuper OR rolbypassrls FROM pg_roles WHERE rolname = '%1'").arg(login))) {
    throw std::invalid_argument(QStringLiteral("The server role %1 is a superuser or bypasses row security: the "
                                               "server needs a role of its own")
                                    .arg(login)
                                    .toStdString());
  }
  retryingCollisions([&] {
    if (!exists(c, QStringLiteral("SELECT true FROM pg_roles WHERE rolname = '%1'").arg(clientRole))) {
      // NOLOGIN means nobody connects as the client role; a session gets it only by switching from
      // a role that is a member of it.
      c.execute(QStringLiteral("CREATE ROLE %1 NOLOGIN NOINHERIT").arg(clientRole));
    }
  });
  retryingCollisions([&] {
    // Applied to an existing role as well, so attributes it had before are taken away.
    c.execute(QStringLiteral("ALTER ROLE %1 NOLOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS")
                  .arg(clientRole));
    // Membership is what lets the login role switch to the client role for a statement.
    if (!exists(c, QStringLiteral("SELECT pg_has_role('%1', '%2', 'MEMBER')").arg(login, clientRole))) {
      c.execute(QStringLiteral("GRANT %1 TO %2").arg(clientRole, login));
    }
  });
  // Membership in this direction, direct or through other roles, would let the client role become
  // the server role and undo the separation.
  if (exists(c, QStringLiteral("SELECT pg_has_role('%1', '%2', 'MEMBER')").arg(clientRole, login))) {
    throw std::invalid_argument(
        QStringLiteral("The client role %1 is a member of the server role %2").arg(clientRole, login).toStdString());
  }

  // Rights and ownership become visible together at the commit; an error before it leaves none of
  // them committed.
  Transaction transaction(c);
  // The database: the login role connects; nobody else makes temporary tables or objects in the public schema.
  c.execute(QStringLiteral("DO $d$ BEGIN EXECUTE format('GRANT CONNECT ON DATABASE %I TO %2', current_database()); "
                           "EXECUTE format('REVOKE TEMPORARY ON DATABASE %I FROM PUBLIC', current_database()); "
                           "EXECUTE format('ALTER DATABASE %I SET %1 = %L', current_database(), '%3'); END $d$")
                .arg(QLatin1String(kPgClientRoleSetting), login, clientRole));
  c.execute(QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC"));
  // The login role needs CREATE of its own here, as the migrations create the suite's tables in
  // public after PUBLIC has lost that right.
  c.execute(QStringLiteral("GRANT USAGE, CREATE ON SCHEMA public TO %1").arg(login));
  // USAGE only lets the client role reach objects by name; its rights on tables come from
  // applyPostgresClientRights.
  c.execute(QStringLiteral("GRANT USAGE ON SCHEMA public TO %1").arg(clientRole));
  c.execute(
      QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1 AUTHORIZATION %2").arg(QLatin1String(kPgServerSchema), login));
  // IF NOT EXISTS leaves an existing schema with its old owner, so ownership is set separately.
  c.execute(QStringLiteral("ALTER SCHEMA %1 OWNER TO %2").arg(QLatin1String(kPgServerSchema), login));
  c.execute(QStringLiteral("REVOKE ALL ON SCHEMA %1 FROM PUBLIC").arg(QLatin1String(kPgServerSchema)));
  // An installation made under another role hands its objects to the login role, which migrates them.
  c.execute(QStringLiteral(
                "DO $d$ DECLARE o record; BEGIN "
                "FOR o IN SELECT c.oid::regclass AS name, c.relkind FROM pg_class c JOIN pg_namespace n ON "
                "n.oid = c.relnamespace WHERE n.nspname IN ('public', '%1') AND c.relkind IN ('r', 'p', 'v', 'm', "
                "'S', 'f') AND pg_get_userbyid(c.relowner) <> '%2' LOOP "
                "  EXECUTE format(CASE o.relkind WHEN 'S' THEN 'ALTER SEQUENCE %s OWNER TO %2' "
                "    WHEN 'v' THEN 'ALTER VIEW %s OWNER TO %2' WHEN 'm' THEN 'ALTER MATERIALIZED VIEW %s OWNER TO %2' "
                "    ELSE 'ALTER TABLE %s OWNER TO %2' END, o.name); "
                "END LOOP; "
                "FOR o IN SELECT p.oid::regprocedure AS name, p.prokind FROM pg_proc p JOIN pg_namespace n ON "
                "n.oid = p.pronamespace WHERE n.nspname IN ('public', '%1') AND pg_get_userbyid(p.proowner) <> '%2' "
                "LOOP EXECUTE format('ALTER ROUTINE %s OWNER TO %2', o.name); END LOOP; "
                "FOR o IN SELECT p.oid::regoperator AS name, 'o' AS prokind FROM pg_operator p JOIN pg_namespace n ON "
                "n.oid = p.oprnamespace WHERE n.nspname IN ('public', '%1') AND pg_get_userbyid(p.oprowner) <> '%2' "
                "LOOP EXECUTE format('ALTER OPERATOR %s OWNER TO %2', o.name); END LOOP; "
                "END $d$")
                .arg(QLatin1String(kPgServerSchema), login));
  // A REVOKE must name the argument types, so the loop takes each signature from the catalogue. A
  // name with several overloads, such as lo_import, gets one REVOKE for each, and a name this
  // PostgreSQL lacks is passed over.
  c.execute(QStringLiteral("DO $d$ DECLARE f regprocedure; BEGIN "
                           "FOR f IN SELECT p.oid::regprocedure FROM pg_proc p WHERE p.pronamespace = "
                           "'pg_catalog'::regnamespace AND p.proname IN (%1) LOOP "
                           "EXECUTE format('REVOKE EXECUTE ON FUNCTION %s FROM PUBLIC', f); END LOOP; END $d$")
                .arg(QLatin1String(kRevokedFunctions)));
  // The server gives each client statement its settings and role with set_config, in the statement's round trip.
  c.execute(QStringLiteral("GRANT EXECUTE ON FUNCTION pg_catalog.set_config(text, text, boolean) TO %1").arg(login));
  // The client role's name, set on the database above, reaches sessions opened after this commit;
  // those already open keep the value they started with.
  transaction.commit();
}

// Makes sure the schema and its version table exist before migrateTo reads the version; it is
// called on each start.
void preparePostgresServerSchema(Connection& connection) {
  Transaction transaction(connection);
  // Servers starting together take turns; the lock ends with the transaction.
  connection.query(QStringLiteral("SELECT pg_advisory_xact_lock(7341, 0)"));
  const QString schema = QLatin1String(kPgServerSchema);
  // Looked up first, so a login role without the right to create schemas gets past this step once
  // setUpPostgresRoles has made the schema.
  if (!exists(connection, QStringLiteral("SELECT true FROM pg_namespace WHERE nspname = '%1'").arg(schema))) {
    connection.execute(QStringLiteral("CREATE SCHEMA %1").arg(schema));
  }
  // Three cases: a version table already in the server's schema is left alone, one in public is
  // moved, and otherwise an empty one is created. Moving keeps its rows: a database recorded at
  // version 1 goes on with version 2 and does not start over.
  if (!exists(connection, QStringLiteral("SELECT to_regclass('%1.zn_versi') IS NOT NULL").arg(schema))) {
    if (exists(connection, QStringLiteral("SELECT to_regclass('public.zn_versi') IS NOT NULL"))) {
      connection.execute(QStringLiteral("ALTER TABLE public.zn_versi SET SCHEMA %1").arg(schema));
    } else {
      connection.execute(
          QStringLiteral("CREATE TABLE %1.ZN_VERSI (NUM_VERS INTEGER NOT NULL PRIMARY KEY, FEC_APLI TIMESTAMP)")
              .arg(schema));
    }
  }
  transaction.commit();
}

// Called by each migration that adds tables of the server, since createTableSql names them without
// this schema. Rows, indexes and constraints move along with a table, and a repeated call finds
// nothing left to move.
void movePostgresServerTables(Connection& connection) {
  const QString schema = QLatin1String(kPgServerSchema);
  for (const char* table : kServerTables) {
    const QString name = QString::fromLatin1(table);
    // Both conditions matter: a table missing from public cannot be moved, and one whose name is
    // taken in the target schema would make ALTER TABLE fail.
    if (exists(connection, QStringLiteral("SELECT to_regclass('public.%1') IS NOT NULL AND to_regclass('%2.%1') "
                                          "IS NULL")
                               .arg(name, schema))) {
      connection.execute(QStringLiteral("ALTER TABLE public.%1 SET SCHEMA %2").arg(name, schema));
    }
  }
}

// Creates the table directly in the server's schema, so it needs no move. The triggers that fill
// it are attached later, by applyPostgresClientRights.
void createPostgresImageStore(Connection& connection) {
  connection.execute(
      QStringLiteral("CREATE TABLE IF NOT EXISTS zentio.zn_image (ide_camb VARCHAR(40) NOT NULL, num_imag BIGINT NOT "
                     "NULL, tab_imag VARCHAR(30) NOT NULL, tip_imag VARCHAR(1) NOT NULL, ant_imag JSONB, cla_imag "
                     "JSONB, hue_imag TEXT, PRIMARY KEY (ide_camb, num_imag))"));
  // One sequence numbers the images of all changes, so the numbers within one change may have
  // gaps; use them for order, not for counting.
  connection.execute(QStringLiteral("CREATE SEQUENCE IF NOT EXISTS zentio.zn_image_num"));
  connection.execute(QString::fromLatin1(kImageFunction));
  connection.execute(QStringLiteral("REVOKE ALL ON FUNCTION zentio.zn_imagen_grupo() FROM PUBLIC"));
}

// Runs after the migrations, inside the transaction migrate() opens. Functions, triggers and
// policies are created only where the catalogue lacks them, which spares a normal start the table
// locks of such changes. For the same reason, new text for one of them does not reach a database
// that already has it; that takes a migration.
void applyPostgresClientRights(Connection& connection) {
  const QString client = clientRoleOf(connection);
  // Without a recorded client role there is nobody to grant to, so no trigger or policy is added
  // either.
  if (client.isEmpty()) return;
  if (!exists(connection, QStringLiteral("SELECT to_regprocedure('public.zentio_empresas()') IS NOT NULL"))) {
    connection.execute(QString::fromLatin1(kCompaniesFunction));
    connection.execute(QStringLiteral("REVOKE ALL ON FUNCTION public.zentio_empresas() FROM PUBLIC"));
  }
  // Outside the check above, so the grant is made even when the function already existed. The row
  // policies call this function as the client role and would fail without it.
  connection.execute(QStringLiteral("GRANT EXECUTE ON FUNCTION public.zentio_empresas() TO %1").arg(client));
  if (!exists(connection, QStringLiteral("SELECT to_regprocedure('%1.zn_lista_escritura()') IS NOT NULL")
                              .arg(QLatin1String(kPgServerSchema)))) {
    // Unlike the other two functions, this one must not become SECURITY DEFINER: current_user
    // would then be the owner, never the client role, and the list would no longer be applied.
    connection.execute(QString::fromLatin1(kWriteListFunction));
  }
  // Only the suite's tables are covered; the server's own get no grant here.
  for (const TableDef& def : suiteTables()) {
    const QString table = def.name.toLower();
    const QString qualified = QStringLiteral("public.") + table;
    if (!exists(connection, QStringLiteral("SELECT to_regclass('%1') IS NOT NULL").arg(qualified))) continue;
    // bool_and is true only if the client role has all four rights; when one is missing, all four
    // are granted again.
    const bool granted =
        exists(connection, QStringLiteral("SELECT bool_and(has_table_privilege('%1', '%2', p)) FROM unnest(ARRAY["
                                          "'SELECT', 'INSERT', 'UPDATE', 'DELETE']) p")
                               .arg(client, qualified));
    if (!granted)
      connection.execute(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON %1 TO %2").arg(qualified, client));
    // Trigger names are unique per table, not per database, so the lookup needs the table too.
    if (!exists(connection, QStringLiteral("SELECT true FROM pg_trigger WHERE tgrelid = '%1'::regclass AND "
                                           "tgname = 'zentio_lista_escritura'")
                                .arg(qualified))) {
      // BEFORE and per statement: a refused statement stops before it changes a row.
      connection.execute(QStringLiteral("CREATE TRIGGER zentio_lista_escritura BEFORE INSERT OR UPDATE OR DELETE ON "
                                        "%1 FOR EACH STATEMENT EXECUTE FUNCTION %2.zn_lista_escritura()")
                             .arg(qualified, QLatin1String(kPgServerSchema)));
    }
    // The image store exists from schema version 6 on; until then this trigger would have no
    // function to run.
    if (exists(connection, QStringLiteral("SELECT to_regclass('zentio.zn_image') IS NOT NULL")) &&
        !exists(connection, QStringLiteral("SELECT true FROM pg_trigger WHERE tgrelid = '%1'::regclass AND "
                                           "tgname = 'zentio_imagen_grupo'")
                                .arg(qualified))) {
      // The key columns become the trigger's arguments: a key of COD_EMPR and COD_EMPL gives
      // 'cod_empr', 'cod_empl'. They must be lower case because zn_imagen_grupo looks them up
      // among the names in the row's JSON, where another spelling would give null.
      QStringList key;
      for (const QString& column : def.primaryKey) key << QLatin1Char('\'') + column.toLower() + QLatin1Char('\'');
      // The WHEN clause keeps ordinary writes from leaving images. It also protects the function,
      // which reads zentio.cambio without allowing for its absence and would raise an error if the
      // setting did not exist.
      connection.execute(QStringLiteral("CREATE TRIGGER zentio_imagen_grupo AFTER UPDATE OR DELETE ON %1 FOR EACH ROW "
                                        "WHEN (current_setting('zentio.cambio', true) > '') "
                                        "EXECUTE FUNCTION zentio.zn_imagen_grupo(%2)")
                             .arg(qualified, key.join(QStringLiteral(", "))));
    }
    bool hasCompany = false;
    for (const ColumnDef& column : def.columns) hasCompany = hasCompany || column.name == QLatin1String("COD_EMPR");
    // A table without a company column gets no row policy, so this comes after the grant and the
    // triggers, which it needs all the same.
    if (!hasCompany) continue;
    if (!exists(connection,
                QStringLiteral("SELECT relrowsecurity FROM pg_class WHERE oid = '%1'::regclass").arg(qualified))) {
      // Once enabled, a role that is not the owner sees no rows until a policy admits them, so the
      // policy below belongs to the same step. The login role, as owner, still reads everything.
      connection.execute(QStringLiteral("ALTER TABLE %1 ENABLE ROW LEVEL SECURITY").arg(qualified));
    }
    if (!exists(connection, QStringLiteral("SELECT true FROM pg_policy WHERE polrelid = '%1'::regclass AND "
                                           "polname = 'zentio_empresa'")
                                .arg(qualified))) {
      const QString condition = QString::fromLatin1(kCompanyCondition);
      // USING limits the rows a statement can see, change or delete; WITH CHECK limits the rows it
      // writes. With companies {1, 3}, a query passes over the rows of company 2, while inserting
      // a row for 2 or moving one there raises an error.
      connection.execute(QStringLiteral("CREATE POLICY zentio_empresa ON %1 TO %2 USING (%3) WITH CHECK (%3)")
                             .arg(qualified, client, condition));
    }
  }
}

}  // namespace zentio::server::schema
