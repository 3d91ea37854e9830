#pragma once

// What a late-bound method sees of the server: the database, the caller's session and the server's settings.

#include "core/database.h"
#include "db/variant.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace zentio::server {

// One connected client. Created at connect (not yet logged in); ProgramLogin fills the user and marks it
// authenticated. Kept in table ZN_SESION so that several servers can share one database.
struct Session {
  QString token;     // random, issued at connect, sent by the client on every later call
  QString classId;   // class identifier the client connected to
  QString progId;    // programmatic identifier the client connected to
  QString computer;  // the client's computer name
  QString user;      // COD_USUA once logged in
  QString program;   // program (form) the user logged into, e.g. "ZNmVorel"
  std::int16_t company = 0;
  bool authenticated = false;
  QString bridgeKind;    // Set_Appserver: connection kind
  QString bridgeTarget;  // Set_Appserver: the real server's computer name
};

struct ServerSettings {
  QString filesDir;           // the folder GetFile and ValidarImagen serve (<data-dir>/files)
  QStringList databaseFiles;  // the SQLite database and its companions, which are never served
  QByteArray secretKey;       // 32 bytes: encrypts secrets at rest (never stored in the database)
  bool logStatements = false;
  std::chrono::milliseconds statementDeadline{30000};  // a client statement running longer is ended
};

struct CallContext {
  Database& database;
  Connection& connection;
  Session& session;
  const ServerSettings& settings;
};

// A method gets its arguments by reference: it may replace any of them, and the client receives them back.
using MethodHandler = std::function<db::Variant(CallContext&, std::vector<db::Variant>& args)>;

class MethodRegistry {
 public:
  // requiresLogin: refused for a session that has not logged in (all but Set_Appserver and ProgramLogin).
  void add(const QString& name, MethodHandler handler, bool requiresLogin = true);
  struct Entry {
    MethodHandler handler;
    bool requiresLogin = true;
  };
  // Method names compare case-insensitively, as late binding does.
  const Entry* find(const QString& name) const;

 private:
  std::map<QString, Entry> methods_;  // keys upper case
};

}  // namespace zentio::server
