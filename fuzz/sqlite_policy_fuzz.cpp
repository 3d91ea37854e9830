// Client statements as the server runs an open on SQLite: through the driver, under a read policy enforced by the
// engine's authoriser. A statement the driver accepts never reads a table outside the policy (a second, recording
// authoriser on another connection to the same file says which tables the statement reads), and its rows never
// carry the server's secret, whatever the statement does to bring it out.

#include "fuzz_support.h"

#include "engines/client_policy.h"
#include "engines/database.h"
#include "engines/sql_text.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <chrono>
#include <memory>

using namespace zentio::server;
using zentio::fuzz::broken;

namespace {

constexpr char kSecret[] = "ZSECRETO7Q";

struct Fixture {
  QTemporaryDir folder;
  std::unique_ptr<Database> database;
  std::shared_ptr<Connection> connection;
  sqlite3* observer = nullptr;  // the recording side
  QSet<QString> protectedNames;
  ClientPolicy policy;

  Fixture() {
    const QString path = folder.filePath(QStringLiteral("fuzz.db"));
    database = Database::open(QStringLiteral("sqlite:") + path);
    connection = database->acquire();
    for (const char* statement :
         {"CREATE TABLE NM_VOREL(COD_EMPR INTEGER, COD_EMPL INTEGER, NOM_EMPL TEXT)",
          "CREATE TABLE GN_EMPRE(COD_EMPR INTEGER, NOM_EMPR TEXT)",
          "CREATE TABLE ZN_USUARIOS(COD_USUA TEXT, HASH TEXT)",
          "CREATE VIEW V_USUARIOS AS SELECT COD_USUA, HASH FROM ZN_USUARIOS",
          "INSERT INTO NM_VOREL VALUES (1, 10, 'Ana'), (2, 20, 'Luis')", "INSERT INTO GN_EMPRE VALUES (1, 'Zentio')",
          "INSERT INTO ZN_USUARIOS VALUES ('ANA', 'ZSECRETO7Q')"})
      connection->execute(QString::fromLatin1(statement));
    if (sqlite3_open_v2(path.toUtf8().constData(), &observer, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
      broken("the observer connection");
    protectedNames = {QStringLiteral("ZN_USUARIOS"), QStringLiteral("V_USUARIOS")};
    policy.use = StatementUse::Read;
    policy.readTables = {QStringLiteral("NM_VOREL"), QStringLiteral("GN_EMPRE")};
    policy.deadline = std::chrono::milliseconds(250);
  }
};

Fixture& fixture() {
  static Fixture* f = new Fixture;  // kept for the whole run
  return *f;
}

struct Reads {
  const QSet<QString>* protectedNames;
  QString found;
};

// Allows everything and notes the first read of a table outside the policy.
int recordReads(void* data, int action, const char* table, const char*, const char*, const char*) {
  auto* reads = static_cast<Reads*>(data);
  if (action == SQLITE_READ && table != nullptr && reads->found.isEmpty()) {
    const QString upper = QString::fromUtf8(table).toUpper();
    if (reads->protectedNames->contains(upper) || upper.startsWith(u"SQLITE_")) reads->found = upper;
  }
  return SQLITE_OK;
}

QString readsOf(Fixture& f, const QString& text) {
  Reads reads{&f.protectedNames, {}};
  sqlite3_set_authorizer(f.observer, &recordReads, &reads);
  // The driver binds ":NAME" parameters as numbered slots; SQLite reads the original names the same way.
  const QByteArray utf8 = sql::placeholders(text, EngineKind::Sqlite).statement.toUtf8();
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(f.observer, utf8.constData(), static_cast<int>(utf8.size()), &statement, nullptr);
  sqlite3_finalize(statement);
  sqlite3_set_authorizer(f.observer, nullptr, nullptr);
  return reads.found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Fixture& f = fixture();
  const QString text = zentio::fuzz::textOf(data, size);
  QueryResult result;
  // As an open runs: read-only first, then the client's policy.
  f.connection->setReadOnly(true);
  try {
    const ClientStatementScope scope(*f.connection, f.policy);
    result = f.connection->query(text);
  } catch (const std::exception&) {
    f.connection->setReadOnly(false);
    return 0;  // refused, or failed as SQL
  }
  f.connection->setReadOnly(false);
  const QString read = readsOf(f, text);
  ZENTIO_FUZZ_CHECK(read.isEmpty(), text + QStringLiteral("\nreads ") + read);
  for (const auto& row : result.rows)
    for (const auto& value : row)
      if (value.isText())
        ZENTIO_FUZZ_CHECK(!value.toString().contains(QLatin1String(kSecret), Qt::CaseInsensitive), text);
  return 0;
}
