/*
 * Keeps the table of commands and gives a running command what it needs from its context: a
 * logged-in client, the data folder and the database. A session runs from password() through
 * loginRequest() to the ProgramLogin call, and the client is handed out only after the server's
 * answer has been checked. Direct database work goes from dataDir() through databaseUrl() to
 * openDatabase(), with --db and --data-dir taking precedence over ZENTIO_ROOT and the home folder.
 * The table and the login request builder are shared by the whole process.
 */
#include "command_table.h"

#include "ops/data_layout.h"
#include "rpc/app_server.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <termios.h>
#include <unistd.h>
#include <cstdio>
#include <iostream>
#include <stdexcept>

namespace zentioctl {

namespace {

// A function-local static is built on first use, so setLoginRequestBuilder may be called even from
// another file's static initialiser. An empty function means the default request.
LoginRequestBuilder& builder() {
  static LoginRequestBuilder current;
  return current;
}

QString readLine(FILE* file) {
  std::string line;
  // An int, since a char could not tell EOF from a byte of value 255. The bytes are decoded as
  // UTF-8 only when the line is complete, so characters of several bytes stay whole.
  int c;
  while ((c = std::fgetc(file)) != EOF && c != '\n') line += static_cast<char>(c);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return QString::fromStdString(line);
}

// Reads a password from the terminal with echo off, or a line from stdin when it is not a terminal.
QString promptPassword(std::ostream& err) {
  if (!isatty(STDIN_FILENO)) return readLine(stdin);
  err << "Password: " << std::flush;
  termios saved{};
  tcgetattr(STDIN_FILENO, &saved);
  // Only the echo flag is cleared in the copy, so the terminal still delivers whole lines and
  // backspace works. The saved settings are put back after reading; the shell would otherwise be
  // left without echo.
  termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  QString password = readLine(stdin);
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  err << "\n";
  return password;
}

}  // namespace

// Registrations run during static initialisation, whose order across files is not defined.
// Creating the table on first use makes it exist for whichever comes first.
CommandTable& CommandTable::instance() {
  static CommandTable table;
  return table;
}

void CommandTable::add(Command command) {
  commands_.push_back(std::move(command));
}

// The pointer goes into the vector and is good only until the next add(), which may move the
// elements. add() does not look for duplicates; of two commands with one name the first is found.
const Command* CommandTable::find(const QString& name) const {
  for (const Command& c : commands_) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

void setLoginRequestBuilder(LoginRequestBuilder b) {
  builder() = std::move(b);
}

zentio::db::Variant loginRequest(const LoginInput& input) {
  if (builder()) return builder()(input);
  // The array's order is its meaning. The user type goes out empty, and input.computer is used
  // only by a replacement builder.
  return zentio::db::Variant::arrayOf({QStringLiteral("zentioctl"), input.user, input.password, QString(),
                                       input.company, input.program, QStringLiteral("127.0.0.1"),
                                       QStringLiteral("DCOM")});
}

QString CommandContext::password() {
  if (!options.passwordEnv.isEmpty()) {
    // An unset variable is an error, while one set to nothing counts as an empty password.
    if (!qEnvironmentVariableIsSet(options.passwordEnv.toUtf8().constData())) {
      throw std::runtime_error("the environment variable named by --password-env is not set");
    }
    return qEnvironmentVariable(options.passwordEnv.toUtf8().constData());
  }
  if (!options.passwordFile.isEmpty()) {
    QFile file(options.passwordFile);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the --password-file");
    return QString::fromUtf8(file.readLine()).remove(u'\n').remove(u'\r');
  }
  return promptPassword(err);
}

std::unique_ptr<zentio::server::AppServerClient> CommandContext::loggedInClient() {
  if (options.user.isEmpty()) throw std::runtime_error("give --user to log in");
  zentio::server::ClientOptions clientOptions;
  clientOptions.target = options.server;
  // Naming a CA file turns TLS on even without --tls.
  clientOptions.tls = options.tls || !options.caFile.isEmpty();
  clientOptions.caFile = options.caFile;
  auto client = std::make_unique<zentio::server::AppServerClient>(clientOptions);
  const QString computer = QSysInfo::machineHostName();
  client->connect(QString::fromLatin1(zentio::server::kServerClassId),
                  QString::fromLatin1(zentio::server::kServerProgId), computer);
  // password() may prompt, so it is called only after connect() has returned.
  LoginInput input{options.user, password(), options.company, options.program, computer};
  std::vector<zentio::db::Variant> loginArgs = {loginRequest(input), zentio::db::Variant(), QString()};
  client->invoke(QStringLiteral("ProgramLogin"), loginArgs);
  const zentio::db::Variant& answer = loginArgs[1];
  // Success needs an array reaching at least position 4 with a false value there. For the error
  // text the third argument comes first; if it is empty, element 3 of the answer is used when
  // there is one.
  if (!answer.isArray() || answer.highBound() < 4 || answer.at(4).toBool()) {
    const QString message = loginArgs[2].toDisplayString().isEmpty() && answer.isArray() && answer.highBound() >= 3
                                ? answer.at(3).toDisplayString()
                                : loginArgs[2].toDisplayString();
    throw std::runtime_error(("login refused: " + message).toStdString());
  }
  return client;
}

QString CommandContext::dataDir() const {
  if (!options.dataDir.isEmpty()) return options.dataDir;
  // "/AppServer" is added to ZENTIO_ROOT or its default but not to --data-dir: ZENTIO_ROOT=/srv/z
  // gives /srv/z/AppServer.
  return qEnvironmentVariable("ZENTIO_ROOT", QDir::homePath() + QStringLiteral("/Zentio")) +
         QStringLiteral("/AppServer");
}

QString CommandContext::databaseUrl() const {
  if (!options.database.isEmpty()) return options.database;
  return zentio::server::DataLayout(dataDir()).defaultDatabaseUrl();
}

int CommandContext::usageError(const char* usage) {
  err << "usage: zentioctl " << usage << "\n";
  return 2;
}

std::unique_ptr<zentio::server::Database> CommandContext::openDatabase() {
  // The data folder is laid out (and an installation of the earlier layout moved) as the server does at start.
  const zentio::server::DataLayout layout(dataDir());
  const QString url = databaseUrl();
  // A command given only --db leaves the data folder alone.
  if (options.database.isEmpty() || !options.dataDir.isEmpty()) {
    // Runs before open(), so the folder is ready by then. With both options given, the folder is
    // prepared but the flag is false.
    zentio::server::prepareDataFolder(layout, options.database.isEmpty(), zentio::server::sqlitePathOf(url));
  }
  return zentio::server::Database::open(url);
}

}  // namespace zentioctl
