// zentioctl: administration and scripting client of zentio-appserver.

#include "command_table.h"

#include "engines/database.h"
#include "engines/log.h"
#include "wire/app_server_client.h"

#include <QCoreApplication>

#include <iostream>

using zentioctl::CommandTable;
using zentioctl::GlobalOptions;

namespace {

// The command list is built from CommandTable, so a newly registered command appears here by
// itself, while the options text is fixed and must be kept in step with the parser in run. The
// stream is a parameter because --help prints to standard output and a usage mistake to standard
// error.
void usage(std::ostream& out) {
  out << "usage: zentioctl [OPTIONS] COMMAND [ARGS...]\n\n"
         "Options:\n"
         "  --server HOST:PORT      server to call (default 127.0.0.1:8211)\n"
         "  --tls, --ca-file FILE   use TLS (with these trusted roots)\n"
         "  --user USER             user to log in as\n"
         "  --password-env VAR      take the password from this environment variable\n"
         "  --password-file FILE    take the password from this file's first line\n"
         "                          (otherwise it is read from the terminal or stdin)\n"
         "  --company N             company to log into (default 1)\n"
         "  --program NAME          program to log into (default ZNmVorel)\n"
         "  --db URL                database for administration commands (sqlite:PATH or postgresql://...);\n"
         "                          default ZENTIO_DB_URL, where a URL with a password belongs (or PGPASSFILE)\n"
         "  --data-dir DIR          the server's data folder\n\n"
         "Commands:\n";
  for (const auto& c : CommandTable::instance().commands()) {
    out << "  " << c.usage.toStdString() << "\n      " << c.summary.toStdString() << "\n";
  }
}

// Global options must come before the command: parsing ends at the first argument that does not
// start with "--". The exit code is 0 for --help, 2 for a mistake on the command line, 1 when the
// command throws, and otherwise whatever the command returns.
int run(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList all = QCoreApplication::arguments().mid(1);
  GlobalOptions options;
  qsizetype i = 0;
  // Moves the shared index onto the option's value, so the loop's own ++i then steps past it. With
  // "--company 3 status", i goes from 0 to 1 to fetch "3", the loop makes it 2, and "status" ends
  // the options. A missing value throws and leaves run with code 2.
  auto value = [&](const QString& name) -> QString {
    if (i + 1 >= all.size()) throw std::invalid_argument(name.toStdString() + " needs a value");
    return all[++i];
  };
  try {
    for (; i < all.size() && all[i].startsWith(u"--"); ++i) {
      const QString& a = all[i];
      if (a == u"--help") {
        usage(std::cout);
        return 0;
      } else if (a == u"--server") {
        options.server = value(a);
      } else if (a == u"--tls") {
        options.tls = true;
      } else if (a == u"--ca-file") {
        options.caFile = value(a);
      } else if (a == u"--user") {
        options.user = value(a);
      } else if (a == u"--password-env") {
        options.passwordEnv = value(a);
      } else if (a == u"--password-file") {
        options.passwordFile = value(a);
      } else if (a == u"--company") {
        options.company = static_cast<std::int16_t>(value(a).toInt());
      } else if (a == u"--program") {
        options.program = value(a);
      } else if (a == u"--db") {
        options.database = value(a);
      } else if (a == u"--data-dir") {
        options.dataDir = value(a);
      } else if (a == u"--password") {
        // Command line arguments can be seen in process listings and shell history, so this option
        // gets its own answer instead of "unknown option".
        std::cerr << "zentioctl: passwords are not taken on the command line: use --password-env, "
                     "--password-file or type it when asked\n";
        return 2;
      } else {
        std::cerr << "zentioctl: unknown option " << a.toStdString() << "\n";
        return 2;
      }
    }
  } catch (const std::exception& e) {
    std::cerr << "zentioctl: " << zentio::server::maskUrlPasswords(QString::fromUtf8(e.what())).toStdString() << "\n";
    return 2;
  }
  // Read after the options, so --db wins over the environment; an empty --db value also falls back
  // to the variable.
  if (options.database.isEmpty()) options.database = qEnvironmentVariable("ZENTIO_DB_URL");
  if (i >= all.size()) {
    usage(std::cerr);
    return 2;
  }
  const zentioctl::Command* command = CommandTable::instance().find(all[i]);
  if (!command) {
    std::cerr << "zentioctl: unknown command " << all[i].toStdString() << "\n";
    usage(std::cerr);
    return 2;
  }
  // Everything after the command's name goes to the command as it stands, even words starting with
  // "--": "status --format json" hands it "--format" and "json".
  zentioctl::CommandContext context(options, all.mid(i + 1), std::cout, std::cerr);
  try {
    // The handlers differ in where the text comes from: the two server error types carry it in
    // message(), the rest in what(). Each text goes through maskUrlPasswords, since a database URL
    // can hold a password. All of them fall through to the return of 1.
    return command->run(context);
  } catch (const zentio::server::AppServerError& e) {
    std::cerr << "zentioctl: " << zentio::server::maskUrlPasswords(e.message()).toStdString() << "\n";
  } catch (const zentio::server::SqlError& e) {
    std::cerr << "zentioctl: " << zentio::server::maskUrlPasswords(e.message()).toStdString() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "zentioctl: " << zentio::server::maskUrlPasswords(QString::fromUtf8(e.what())).toStdString() << "\n";
  }
  return 1;
}

}  // namespace

// Catches what run lets through, such as an error while the application object is built or a
// thrown type that is not a std::exception. Without it such an exception would end the process
// through std::terminate instead of a message and code 1.
int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "zentioctl: " << zentio::server::maskUrlPasswords(QString::fromUtf8(e.what())).toStdString() << "\n";
  } catch (...) {
    std::cerr << "zentioctl: unexpected error\n";
  }
  return 1;
}
