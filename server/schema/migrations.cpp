#include "schema/migrations.h"

#include "schema/change_generation.h"
#include "schema/pg_compat.h"
#include "schema/pg_security.h"
#include "schema/table_def.h"

#include <functional>
#include <stdexcept>
#include <vector>

namespace zentio::server {

namespace {

using schema::createTableSql;

// Written out exactly: the session store reads and writes these columns by name.
const char* const kSessionTable =
    "CREATE TABLE IF NOT EXISTS ZN_SESION (TOK_SESI VARCHAR(64) PRIMARY KEY, CLS_IDEN VARCHAR(40), "
    "PRG_IDEN VARCHAR(60), NOM_COMP VARCHAR(100), COD_USUA VARCHAR(30) NULL, COD_PROG VARCHAR(40) NULL, "
    "COD_EMPR SMALLINT, AUT_ENTI SMALLINT, BRI_TIPO VARCHAR(20) NULL, BRI_SERV VARCHAR(100) NULL, "
    "FEC_CREA TIMESTAMP, FEC_ULTI TIMESTAMP)";

// A card number is unique within its company once one is set; requests without a number are many.
const char* const kCardNumberIndex =
    "CREATE UNIQUE INDEX IF NOT EXISTS NM_VOREL_NRO_CARN ON NM_VOREL (COD_EMPR, NRO_CARN) "
    "WHERE NRO_CARN IS NOT NULL";

// The screen creates every request with RMT_SOLI 0; the database gives it the company's next sequence so that a
// person may have several requests under the key (COD_EMPR, COD_EMPL, RMT_SOLI).
const char* const kSqliteRequestSequence =
    "CREATE TRIGGER IF NOT EXISTS NM_VOREL_RMT_SOLI AFTER INSERT ON NM_VOREL WHEN NEW.RMT_SOLI = 0 BEGIN "
    "UPDATE NM_VOREL SET RMT_SOLI = (SELECT COALESCE(MAX(RMT_SOLI), 0) + 1 FROM NM_VOREL "
    "WHERE COD_EMPR = NEW.COD_EMPR) WHERE rowid = NEW.rowid; END";

const char* const kPgRequestSequenceFunction =
    "CREATE OR REPLACE FUNCTION zn_nm_vorel_rmt_soli() RETURNS trigger LANGUAGE plpgsql AS $$ "
    "BEGIN "
    "  IF NEW.rmt_soli IS NULL OR NEW.rmt_soli = 0 THEN "
    "    PERFORM pg_advisory_xact_lock(7341, NEW.cod_empr); "
    "    SELECT COALESCE(MAX(rmt_soli), 0) + 1 INTO NEW.rmt_soli FROM nm_vorel WHERE cod_empr = NEW.cod_empr; "
    "  END IF; "
    "  RETURN NEW; "
    "END $$";
const char* const kPgRequestSequenceTrigger =
    "CREATE OR REPLACE TRIGGER nm_vorel_rmt_soli BEFORE INSERT ON nm_vorel "
    "FOR EACH ROW EXECUTE FUNCTION zn_nm_vorel_rmt_soli()";

// Runs a statement written in sections for the engines; nothing when no section is this engine's.
void runForEngine(Connection& connection, const Dialect& dialect, const QString& statement) {
  const QString resolved = dialect.resolve(statement);
  if (!resolved.trimmed().isEmpty()) connection.execute(resolved);
}

QString section(const char* word, const QString& statement) {
  return QStringLiteral("{IF %1}%2{FI}").arg(QLatin1String(word), statement);
}

void version1(Connection& connection, EngineKind engine) {
  const Dialect& dialect = dialectOf(engine);
  for (const auto& table : schema::suiteTables()) connection.execute(createTableSql(table, engine));
  for (const auto& table : schema::serverTables()) connection.execute(createTableSql(table, engine));
  connection.execute(QString::fromLatin1(kSessionTable));
  connection.execute(QString::fromLatin1(kCardNumberIndex));
  connection.execute(
      QStringLiteral("CREATE INDEX IF NOT EXISTS NM_CONTR_ACTIVO ON NM_CONTR (COD_EMPR, COD_EMPL, "
                     "IND_ACTI)"));
  connection.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS GN_LOGBO_FECHA ON GN_LOGBO (LOG_FECH)"));
  runForEngine(connection, dialect, section("SQLITE", QString::fromLatin1(kSqliteRequestSequence)));
  runForEngine(connection, dialect, section("PG", QString::fromLatin1(kPgRequestSequenceFunction)));
  runForEngine(connection, dialect, section("PG", QString::fromLatin1(kPgRequestSequenceTrigger)));
  for (const QString& statement : schema::postgresCompatibilityStatements()) {
    runForEngine(connection, dialect, section("PG", statement));
  }
}

// The server's own tables move out of the client role's sight (PostgreSQL); SQLite keeps them in its one file.
void version2(Connection& connection, EngineKind engine) {
  if (!dialectOf(engine).serverSchema().isEmpty()) schema::movePostgresServerTables(connection);
}

// The server's own state for limits and outcomes, shared by every server of the database:
// ZN_INTEN counts failed logins per user (TIP_CLAV 'U') and per client address ('D'), with the time of the last
// failure and the end of a lock, in milliseconds since 1970; ZN_APLIC keeps the outcome of every committed apply
// by the client's request id (EST_APLI 'S', the reply in RES_APLI) and the ids given up as not applied ('N').
void version3(Connection& connection, EngineKind engine) {
  using schema::bigint;
  using schema::blob;
  using schema::integer;
  using schema::text;
  connection.execute(createTableSql({"ZN_INTEN",
                                     {text("TIP_CLAV", 1, true), text("VAL_CLAV", 100, true), integer("NUM_FALL", true),
                                      bigint("MSE_ULTI", true), bigint("MSE_BLOQ")},
                                     {"TIP_CLAV", "VAL_CLAV"}},
                                    engine));
  connection.execute(createTableSql({"ZN_APLIC",
                                     {text("COD_USUA", 30, true), text("IDE_SOLI", 64, true), text("EST_APLI", 1, true),
                                      blob("RES_APLI"), bigint("MSE_APLI", true)},
                                     {"COD_USUA", "IDE_SOLI"}},
                                    engine));
  connection.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS ZN_APLIC_FECHA ON ZN_APLIC (MSE_APLI)"));
  // Out of the client role's sight with the server's other tables.
  if (!dialectOf(engine).serverSchema().isEmpty()) schema::movePostgresServerTables(connection);
}

// ZN_EXPOR records every export a client made (RegistrarExportacion): user, program, company, kind, the fields,
// the record count, the client's computer and the server's time, for the auditors (zentioctl exports).
void version4(Connection& connection, EngineKind engine) {
  using schema::bigint;
  using schema::memo;
  using schema::smallint;
  using schema::text;
  connection.execute(
      createTableSql({"ZN_EXPOR",
                      {text("IDE_EXPO", 40, true), text("COD_USUA", 30, true), text("COD_PROG", 40, true),
                       smallint("COD_EMPR", true), text("TIP_EXPO", 10, true), memo("CAM_EXPO"),
                       bigint("NUM_REGI", true), text("NOM_COMP", 100), bigint("MSE_EXPO", true)},
                      {"IDE_EXPO"}},
                     engine));
  connection.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS ZN_EXPOR_FECHA ON ZN_EXPOR (MSE_EXPO)"));
  if (!dialectOf(engine).serverSchema().isEmpty()) schema::movePostgresServerTables(connection);
}

// ZN_GENER, the counter the database raises whenever what a session may do changes (see change_generation.h).
void version5(Connection& connection, EngineKind engine) {
  schema::createChangeGeneration(connection, engine);
}

// The group changes a client made through EjecutarSQL (ZN_CAMBI: who, program, company, kind 'D' or 'E', the
// operations-log row's time, table part and statement, the rows changed, the state 'A' active, 'R' undone, 'S'
// superseded by the user's next one) and the before-images of their rows (ZN_IMAGE), for the last one of each user,
// program and company to be undone. PostgreSQL keeps an image per row, written by each table's row trigger
// (pg_security); SQLite keeps chunks of images packed by the server.
void version6(Connection& connection, EngineKind engine) {
  using schema::bigint;
  using schema::blob;
  using schema::memo;
  using schema::smallint;
  using schema::text;
  using schema::timestamp;
  connection.execute(createTableSql(
      {"ZN_CAMBI",
       {text("IDE_CAMB", 40, true), text("COD_USUA", 30, true), text("COD_PROG", 40, true), smallint("COD_EMPR", true),
        text("TIP_CAMB", 1, true), timestamp("LOG_FECH"), text("LOG_TABL", 60), memo("LOG_REGI"),
        bigint("NUM_REGI", true), bigint("MSE_CAMB", true), text("EST_CAMB", 1, true), bigint("MSE_DESH")},
       {"IDE_CAMB"}},
      engine));
  connection.execute(QStringLiteral(
      "CREATE INDEX IF NOT EXISTS ZN_CAMBI_USUARIO ON ZN_CAMBI (COD_USUA, COD_PROG, COD_EMPR, MSE_CAMB)"));
  if (engine == EngineKind::Sqlite) {
    connection.execute(createTableSql({"ZN_IMAGE",
                                       {text("IDE_CAMB", 40, true), bigint("NUM_IMAG", true),
                                        text("TAB_IMAG", 30, true), text("TIP_IMAG", 1, true), blob("DAT_IMAG")},
                                       {"IDE_CAMB", "NUM_IMAG"}},
                                      engine));
  } else {
    schema::movePostgresServerTables(connection);
    schema::createPostgresImageStore(connection);
  }
}

// ZN_CARNE keeps the signed record of every numbered card (IDE_CARN, the signed part of its code; TXT_CODI, the
// whole code), with the request it was issued for and its state: 'V' in force, 'R' revoked (the request was deleted or
// its card was numbered again), with the time of each change in milliseconds since 1970.
void version7(Connection& connection, EngineKind engine) {
  using schema::bigint;
  using schema::integer;
  using schema::smallint;
  using schema::text;
  connection.execute(createTableSql(
      {"ZN_CARNE",
       {text("IDE_CARN", 80, true), smallint("COD_EMPR", true), smallint("NRO_CARN", true), text("COD_EMPL", 20, true),
        integer("RMT_SOLI", true), text("FEC_EXPE", 8, true), text("EST_CARN", 1, true), text("TXT_CODI", 200, true),
        text("COD_USUA", 30), bigint("MSE_EXPE", true), bigint("MSE_REVO")},
       {"IDE_CARN"}},
      engine));
  connection.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS ZN_CARNE_SOLI ON ZN_CARNE (COD_EMPR, RMT_SOLI)"));
  if (!dialectOf(engine).serverSchema().isEmpty()) schema::movePostgresServerTables(connection);
}

struct Migration {
  int version;
  std::function<void(Connection&, EngineKind)> apply;
};

const std::vector<Migration>& migrations() {
  static const std::vector<Migration> all = {{1, version1}, {2, version2}, {3, version3}, {4, version4},
                                             {5, version5}, {6, version6}, {7, version7}};
  return all;
}

int currentVersion(Connection& connection) {
  const QueryResult result = connection.query(QStringLiteral("SELECT MAX(NUM_VERS) FROM ZN_VERSI"));
  if (result.rows.empty() || result.rows.front().empty() || result.rows.front().front().isEmptyOrNull()) return 0;
  return result.rows.front().front().toInt();
}

}  // namespace

int schemaVersion() {
  return migrations().back().version;
}

int databaseSchemaVersion(Connection& connection) {
  return currentVersion(connection);
}

void requireKnownSchema(Connection& connection) {
  const int found = currentVersion(connection);
  if (found > schemaVersion()) {
    throw std::runtime_error(QStringLiteral("The database's schema is at version %1, newer than this server knows "
                                            "(%2): run the release that migrated it, or restore a backup of this one")
                                 .arg(found)
                                 .arg(schemaVersion())
                                 .toStdString());
  }
}

void migrate(Connection& connection, EngineKind engine) {
  migrateTo(connection, engine, schemaVersion());
  // The client role's rights and row-level security, where the engine keeps the server's tables from it.
  const Dialect& dialect = dialectOf(engine);
  if (!dialect.serverSchema().isEmpty()) {
    Transaction transaction(connection);
    connection.execute(dialect.lockTable(QStringLiteral("ZN_VERSI")));
    schema::applyPostgresClientRights(connection);
    transaction.commit();
  }
}

void migrateTo(Connection& connection, EngineKind engine, int version) {
  const Dialect& dialect = dialectOf(engine);
  if (!dialect.serverSchema().isEmpty()) {
    schema::preparePostgresServerSchema(connection);
  } else {
    connection.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS ZN_VERSI (NUM_VERS INTEGER NOT NULL PRIMARY KEY, FEC_APLI TIMESTAMP)"));
  }
  requireKnownSchema(connection);
  for (const Migration& migration : migrations()) {
    if (migration.version > version) break;
    Transaction transaction(connection);
    // Several servers may start on one PostgreSQL at once: the lock makes them take turns, and the version is read
    // again under it.
    if (const QString lock = dialect.lockTable(QStringLiteral("ZN_VERSI")); !lock.isEmpty()) connection.execute(lock);
    if (currentVersion(connection) >= migration.version) continue;
    migration.apply(connection, engine);
    connection.execute(QStringLiteral("INSERT INTO ZN_VERSI (NUM_VERS, FEC_APLI) VALUES (:VERSION, CURRENT_TIMESTAMP)"),
                       {Param{QStringLiteral("VERSION"), db::Variant(static_cast<std::int32_t>(migration.version)),
                              db::FieldType::Integer}});
    transaction.commit();
  }
}

}  // namespace zentio::server
