// zentioctl init --admin-url on PostgreSQL: the server's roles, and an installation made before them moved into
// the layout where the client role cannot see the server's tables.

#include "support/test_databases.h"

#include "schema/migrations.h"
#include "schema/pg_security.h"

#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <QProcess>
#include <QRandomGenerator>
#include <QUrl>

namespace zentio::server::testing {
namespace {

#ifdef ZENTIOCTL_PATH

// Runs zentioctl init as a child process against a scratch PostgreSQL database and reads the
// result back from the system catalogs. SetUp creates the database and derives two URLs to it, one
// for the administrator and one for the server's role, which init() hands to the command; TearDown
// drops the database. Queries open and close their own connection, so no session state carries
// over between them. A failed query comes back as one row starting with ERROR, so it cannot pass
// for an empty result.
QStringList rows(const QString& url, const QString& sql) {
  PGconn* conn = PQconnectdb(url.toUtf8().constData());
  QStringList out;
  PGresult* res = PQexec(conn, sql.toUtf8().constData());
  // Columns are joined with a bar, so a false and a true read back as "f|t". A NULL reads as empty
  // text, because PQgetvalue returns an empty string for it.
  if (PQresultStatus(res) == PGRES_TUPLES_OK) {
    for (int r = 0; r < PQntuples(res); ++r) {
      QStringList values;
      for (int c = 0; c < PQnfields(res); ++c) values << QString::fromUtf8(PQgetvalue(res, r, c));
      out << values.join(u'|');
    }
  } else if (PQresultStatus(res) != PGRES_COMMAND_OK) {
    // A command that returns no rows leaves the list empty; a failure leaves one entry, such as
    // "ERROR: 42P01" for a missing table. A failed connection ends here too, without a code,
    // because libpq reports a null result as a fatal error.
    out << QStringLiteral("ERROR: ") + QString::fromUtf8(PQresultErrorField(res, PG_DIAG_SQLSTATE));
  }
  PQclear(res);
  PQfinish(conn);
  return out;
}

class ZentioctlInitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cluster_ = qEnvironmentVariable("ZENTIO_TEST_PG_URL");
    // The skip happens before name_ is set, and TearDown still runs after it, so an empty name_
    // there means that no database was made.
    if (cluster_.isEmpty()) GTEST_SKIP() << "PostgreSQL tests skipped: ZENTIO_TEST_PG_URL is not set";
    // Padded to sixteen hex digits: 255 would give zentio_old_00000000000000ff. The name is used
    // unquoted in SQL, so it stays in lower case, which PostgreSQL does not fold.
    name_ = QStringLiteral("zentio_old_%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    rows(cluster_, QStringLiteral("CREATE DATABASE %1").arg(name_));
    QUrl admin(cluster_);
    admin.setPath(u'/' + name_);
    adminUrl_ = admin.toString();
    QUrl server = admin;
    // Host, database and any password stay those of the administrator's URL; the user name alone
    // changes.
    server.setUserName(QString::fromLatin1(kTestServerRole));
    serverUrl_ = server.toString();
  }
  void TearDown() override {
    // Sent through cluster_, because PostgreSQL refuses to drop the database a session is
    // connected to. FORCE ends sessions still open in it. Roles belong to the cluster, so the drop
    // does not remove them.
    if (!name_.isEmpty()) rows(cluster_, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
  }

  int init() {
    QProcess process;
    process.start(QStringLiteral(ZENTIOCTL_PATH), {QStringLiteral("--db"), serverUrl_, QStringLiteral("init"),
                                                   QStringLiteral("--admin-url"), adminUrl_});
    // The child sees the end of its input at once, so a prompt cannot keep it waiting for an
    // answer.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    err_ = QString::fromUtf8(process.readAllStandardError());
    return process.exitCode();
  }

  QString cluster_, name_, adminUrl_, serverUrl_, err_;
};

TEST_F(ZentioctlInitTest, AnInstallationOfTheSuperuserMovesIntoTheServersRoleAndSchema) {
  // The layout before the roles: everything in public, owned by the administrator, the first schema version.
  for (const char* sql : {"CREATE TABLE zn_versi (num_vers integer PRIMARY KEY, fec_apli timestamp)",
                          "INSERT INTO zn_versi VALUES (1, now())",
                          "CREATE TABLE zn_clave (cod_usua varchar(30) PRIMARY KEY, has_clav varchar(255) NOT NULL, "
                          "fec_camb timestamp)",
                          "INSERT INTO zn_clave VALUES ('ANA', '$argon2id$old', now())",
                          "CREATE TABLE zn_sesion (tok_sesi varchar(64) PRIMARY KEY)",
                          "CREATE TABLE zn_permi (cod_usua varchar(30), cod_prog varchar(40), cod_empr smallint, "
                          "per_miso varchar(9) NOT NULL, PRIMARY KEY (cod_usua, cod_prog, cod_empr))",
                          "CREATE TABLE zn_confi (cod_empr smallint, cod_prog varchar(40), txt_confi text)",
                          "CREATE TABLE gn_uempr (cod_usua varchar(30), cod_empr smallint)",
                          "CREATE TABLE nm_vorel (cod_empr smallint, cod_empl double precision, rmt_soli integer)"}) {
    // CREATE and INSERT return no rows, so anything in the list is an error entry.
    ASSERT_TRUE(rows(adminUrl_, QString::fromLatin1(sql)).isEmpty()) << sql;
  }
  ASSERT_EQ(init(), 0) << err_.toStdString();
  // Run again, it changes nothing and still succeeds.
  ASSERT_EQ(init(), 0) << err_.toStdString();

  const QString role = QString::fromLatin1(kTestServerRole);
  const QString client = QString::fromLatin1(kPgDefaultClientRole);
  // The server's role is the one that can log in, as serverUrl_ requires. The expected order
  // relies on the client role's name sorting before it.
  EXPECT_EQ(rows(adminUrl_, QStringLiteral("SELECT rolsuper, rolbypassrls, rolcanlogin FROM pg_roles WHERE rolname "
                                           "IN ('%1', '%2') ORDER BY rolname")
                                .arg(role, client)),
            (QStringList{QStringLiteral("f|f|f"), QStringLiteral("f|f|t")}));
  // The query does not filter by schema, so a copy left behind in public would add a sixth row and
  // fail the comparison.
  EXPECT_EQ(rows(adminUrl_, QStringLiteral("SELECT n.nspname, pg_get_userbyid(c.relowner) FROM pg_class c JOIN "
                                           "pg_namespace n ON n.oid = c.relnamespace WHERE c.relname IN ('zn_clave', "
                                           "'zn_versi', 'zn_sesion', 'zn_permi', 'zn_confi') ORDER BY c.relname")),
            QStringList(5, QStringLiteral("zentio|%1").arg(role)));
  // The stored hash has to survive the move unchanged, or the user's password would stop working.
  EXPECT_EQ(rows(adminUrl_, QStringLiteral("SELECT has_clav FROM zentio.zn_clave")),
            QStringList{QStringLiteral("$argon2id$old")});
  // The old layout recorded version 1; init has to carry it up to the version this build knows.
  EXPECT_EQ(rows(adminUrl_, QStringLiteral("SELECT max(num_vers) FROM zentio.zn_versi")),
            QStringList{QString::number(schemaVersion())});
  // The tables the newer versions add are the server's own too.
  EXPECT_EQ(rows(adminUrl_, QStringLiteral("SELECT n.nspname FROM pg_class c JOIN pg_namespace n ON n.oid = "
                                           "c.relnamespace WHERE c.relname IN ('zn_inten', 'zn_aplic')")),
            QStringList(2, QStringLiteral("zentio")));
  // What the client role may and may not do.
  EXPECT_EQ(rows(adminUrl_, QStringLiteral("SELECT has_schema_privilege('%1', 'zentio', 'USAGE'), "
                                           "has_table_privilege('%1', 'public.nm_vorel', 'SELECT'), "
                                           "has_function_privilege('%1', 'pg_catalog.set_config(text, text, boolean)', "
                                           "'EXECUTE'), has_database_privilege('%1', current_database(), 'TEMP')")
                                .arg(client)),
            QStringList{QStringLiteral("f|t|f|f")});
  // This table stays in public, where the client role may select from it, so row security has to
  // be switched on here.
  EXPECT_EQ(
      rows(adminUrl_, QStringLiteral("SELECT relrowsecurity FROM pg_class WHERE oid = 'public.nm_vorel'::regclass")),
      QStringList{QStringLiteral("t")});
  // The server's role is not enough to start as an administrator would: it is no superuser.
  EXPECT_EQ(rows(serverUrl_, QStringLiteral("SELECT current_setting('is_superuser'), current_setting('%1')")
                                 .arg(QLatin1String(kPgClientRoleSetting))),
            QStringList{QStringLiteral("off|%1").arg(client)});
}

TEST_F(ZentioctlInitTest, ASuperuserIsRefusedAsTheServersRole) {
  QUrl server(serverUrl_);
  // Both URLs now name the administrator, so init is asked to use a superuser as the server's
  // role.
  server.setUserName(QUrl(cluster_).userName());
  serverUrl_ = server.toString();
  EXPECT_NE(init(), 0);
  // The message is checked as well as the exit code, so that an unrelated failure, such as a
  // refused connection, does not pass for the refusal.
  EXPECT_NE(err_.indexOf(QLatin1String("superuser")), -1) << err_.toStdString();
}

#endif

}  // namespace
}  // namespace zentio::server::testing
