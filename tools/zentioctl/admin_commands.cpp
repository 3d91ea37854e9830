// Administration commands that work on the database directly: schema, demo installation, users and grants.

#include "command_table.h"

#include "auth/grant_text.h"
#include "auth/users.h"
#include "demo/demo_data.h"
#include "ops/data_layout.h"
#include "schema/migrations.h"
#include "schema/pg_security.h"

#include <ostream>
#include <stdexcept>

namespace zentioctl {

namespace {

using zentio::server::Connection;
using zentio::server::Transaction;

// Members are destroyed in reverse order, so the connection is given up before the database it was
// acquired from. Keep the database declared first.
struct OpenedDatabase {
  std::unique_ptr<zentio::server::Database> database;
  std::shared_ptr<Connection> connection;
};

// Every administration command brings the schema up to date first: a fresh database is usable at once.
OpenedDatabase migratedDatabase(CommandContext& context) {
  OpenedDatabase opened;
  opened.database = context.openDatabase();
  opened.connection = opened.database->acquire();
  // The migration has finished on this connection before the command gets it, so the command's own
  // statements can count on the current schema.
  zentio::server::migrate(*opened.connection, opened.database->kind());
  return opened;
}

const char* const kInitUsage =
    "init [--admin-url URL] [--client-role NAME] [--roles-only]\n"
    "  PostgreSQL: with an administrator's URL (a superuser on the suite's database; keep its password in\n"
    "  ~/.pgpass, never in the URL), first creates the server's login role (the user of --db) and the client\n"
    "  role (default zentio_client), then migrates as the login role. --roles-only leaves the database without\n"
    "  tables, for zentioctl restore.";

// Runs in up to two stages: with --admin-url it creates the roles, and unless --roles-only is
// given it then migrates the schema. Arguments are read completely before anything is touched, so
// a wrong one only shows the usage.
int init(CommandContext& context) {
  QString adminUrl;
  bool rolesOnly = false;
  QString clientRole = QString::fromLatin1(zentio::server::kPgDefaultClientRole);
  const QStringList& a = context.args;
  for (qsizetype i = 0; i < a.size(); ++i) {
    // The i + 1 test sends an option that stands last without its value on to the usage error. The
    // value is consumed by ++i, and a repeated option keeps the last value.
    if (a[i] == QLatin1String("--admin-url") && i + 1 < a.size()) {
      adminUrl = a[++i];
    } else if (a[i] == QLatin1String("--client-role") && i + 1 < a.size()) {
      clientRole = a[++i];
    } else if (a[i] == QLatin1String("--roles-only")) {
      rolesOnly = true;
    } else {
      return context.usageError(kInitUsage);
    }
  }
  if (!adminUrl.isEmpty()) {
    const QString url = context.options.database;
    if (!url.startsWith(QLatin1String("postgres"))) {
      throw std::invalid_argument("--admin-url is for a PostgreSQL --db");
    }
    // Must come before the migration, which connects as the login role created here, the user
    // named in the --db URL.
    zentio::server::schema::setUpPostgresRoles(adminUrl, url, clientRole);
    context.out << "roles " << zentio::server::schema::postgresUrlUser(url).toStdString() << " (server) and "
                << clientRole.toStdString() << " (client) ready\n";
  }
  if (rolesOnly) {
    // Without --admin-url the block above was skipped, so nothing has been changed when this
    // raises.
    if (adminUrl.isEmpty()) throw std::invalid_argument("--roles-only goes with --admin-url");
    return 0;
  }
  // Only the migration matters here; the returned connection and database are released at once.
  migratedDatabase(context);
  context.out << "schema at version " << zentio::server::schemaVersion() << "\n";
  return 0;
}

int demoData(CommandContext& context) {
  OpenedDatabase opened = migratedDatabase(context);
  // Asked for after the migration, so a database that cannot be opened or migrated fails before
  // anyone types a password.
  const QString password = context.password();
  const zentio::server::DataLayout layout(context.dataDir());
  // The demo files go among the served files, whichever database the command names.
  zentio::server::prepareDataFolder(layout, context.options.database.isEmpty(),
                                    zentio::server::sqlitePathOf(context.options.database));
  // Receives the files folder, which is why prepareDataFolder has to run first.
  zentio::server::loadDemoData(*opened.connection, opened.database->kind(), layout.filesDir,
                               zentio::server::DemoPasswords{password});
  context.out << "demo installation loaded: companies 1 and 2, users CNOMINA (C), DNOMINA (D) and AUDITOR (A); "
                 "files under "
              << layout.filesDir.toStdString() << "\n";
  return 0;
}

const char* const kUserUsage =
    "user add USER NAME TYPE | user passwd USER | user grant USER PROGRAM COMPANY RIGHTS\n"
    "  TYPE: C (ordinary), D (full maintenance), A (auditor); the password comes from --password-env,\n"
    "  --password-file or the terminal.\n"
    "  COMPANY: the company code, 0 for every company of the user.\n"
    "  RIGHTS: nine S/N flags in the order edit, insert, delete, consult, print, update-record, update-all,\n"
    "  delete-record, delete-all (missing ones are N), or a comma list of those words, or all / none.";

// Each action is recognised by its word and its exact number of arguments; anything else falls
// through to the usage at the end. By then the database has been opened and migrated; only a call
// without arguments returns before that.
int user(CommandContext& context) {
  const QStringList& a = context.args;
  if (a.isEmpty()) return context.usageError(kUserUsage);
  const QString action = a.first();
  OpenedDatabase opened = migratedDatabase(context);
  Connection& connection = *opened.connection;
  if (action == QLatin1String("add") && a.size() == 4) {
    // The password is read before the transaction begins, so no transaction stays open while
    // someone types at the terminal.
    const QString password = context.password();
    Transaction transaction(connection);
    zentio::server::addUser(connection, a[1], a[2], a[3], password);
    transaction.commit();
    // Printed only after the commit has returned, so the line never reports a user that was not
    // stored.
    context.out << "user " << a[1].toUpper().toStdString() << " added\n";
    return 0;
  }
  if (action == QLatin1String("passwd") && a.size() == 2) {
    const QString password = context.password();
    Transaction transaction(connection);
    zentio::server::setPassword(connection, a[1], password);
    transaction.commit();
    context.out << "password of " << a[1].toUpper().toStdString() << " changed\n";
    return 0;
  }
  if (action == QLatin1String("grant") && a.size() == 5) {
    bool ok = false;
    const int company = a[3].toInt(&ok);
    // ok is false when the text is no whole number. The upper limit is the largest std::int16_t,
    // to which the value is cast below: 40000 would turn into -25536. 0 is allowed and means every
    // company of the user.
    if (!ok || company < 0 || company > 32767) throw std::invalid_argument("COMPANY is a number from 0 to 32767");
    Transaction transaction(connection);
    zentio::server::grantRights(connection, a[1], a[2], static_cast<std::int16_t>(company), a[4]);
    transaction.commit();
    // Shows what parseGrantText makes of RIGHTS, not the text as typed, so the administrator sees
    // the rights as they were understood.
    context.out << "granted " << zentio::server::parseGrantText(a[4]).toStdString() << " on " << a[2].toStdString()
                << " in company " << company << " to " << a[1].toUpper().toStdString() << "\n";
    return 0;
  }
  return context.usageError(kUserUsage);
}

// Nothing in the code refers to these three objects again. They are built during static
// initialization, before main, and each ties a command's name, usage and summary to its function.
// A new command needs an object of its own like these.
const CommandRegistration kInit{
    {QStringLiteral("init"), QStringLiteral("init [--admin-url URL] [--client-role NAME] [--roles-only]"),
     QStringLiteral("Create or upgrade the database schema (PostgreSQL: and the server's roles)"), init}};
const CommandRegistration kDemoData{{QStringLiteral("demo-data"), QStringLiteral("demo-data"),
                                     QStringLiteral("Load the demo installation (password for its users asked)"),
                                     demoData}};
const CommandRegistration kUser{{QStringLiteral("user"), QStringLiteral("user add|passwd|grant ..."),
                                 QStringLiteral("Manage users, passwords and grants"), user}};

}  // namespace

}  // namespace zentioctl
