#pragma once

// zentioctl's commands. Each command group lives in its own file and registers its commands with a static
// CommandRegistration, for example:
//
//   static const zentioctl::CommandRegistration kInit{
//       {"init", "init", "Create or upgrade the database schema", [](zentioctl::CommandContext& c) { ...; return 0;
//       }}};

#include "engines/database.h"
#include "wire/app_server_client.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <vector>

namespace zentioctl {

struct GlobalOptions {
  QString server = QStringLiteral("127.0.0.1:8211");
  bool tls = false;
  QString caFile;
  QString user;
  QString passwordEnv;   // name of the environment variable holding the password
  QString passwordFile;  // file whose first line is the password
  std::int16_t company = 1;
  QString program = QStringLiteral("ZNmVorel");
  QString database;  // --db for commands that work on the database directly; empty: the server's default
  QString dataDir;   // --data-dir, as the server's
};

class CommandContext {
 public:
  CommandContext(GlobalOptions globalOptions, QStringList commandArgs, std::ostream& output, std::ostream& errors)
      : options(std::move(globalOptions)), args(std::move(commandArgs)), out(output), err(errors) {}

  GlobalOptions options;
  QStringList args;  // after the command name
  std::ostream& out;
  std::ostream& err;

  // The password from --password-env, --password-file, or read from the terminal (echo off) or stdin.
  QString password();
  // Connected to --server and logged in as --user with ProgramLogin. Throws std::runtime_error.
  std::unique_ptr<zentio::server::AppServerClient> loggedInClient();
  // The database named by --db (default sqlite:<data dir>/db/zentio.db) for administration commands.
  std::unique_ptr<zentio::server::Database> openDatabase();
  // That database's URL, without opening it.
  QString databaseUrl() const;
  QString dataDir() const;
  // "usage: zentioctl <usage>" on the error stream; the exit status of a command given wrong arguments.
  int usageError(const char* usage);
};

struct Command {
  QString name;
  QString usage;                            // e.g. "call METHOD [ARG...]"
  QString summary;                          // one line for the help text
  std::function<int(CommandContext&)> run;  // exit code
};

class CommandTable {
 public:
  static CommandTable& instance();
  void add(Command command);
  const Command* find(const QString& name) const;
  const std::vector<Command>& commands() const { return commands_; }

 private:
  std::vector<Command> commands_;
};

struct CommandRegistration {
  explicit CommandRegistration(Command command) { CommandTable::instance().add(std::move(command)); }
};

// ProgramLogin's request array. The default builds the module's eight elements (identity, user, password, user
// type, company, program, client address, protocol); a command group that knows better may replace it.
struct LoginInput {
  QString user;
  QString password;
  std::int16_t company = 1;
  QString program;
  QString computer;
};
using LoginRequestBuilder = std::function<zentio::db::Variant(const LoginInput&)>;
void setLoginRequestBuilder(LoginRequestBuilder builder);
zentio::db::Variant loginRequest(const LoginInput& input);

}  // namespace zentioctl
