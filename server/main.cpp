// zentio-appserver: the application server of the suite over SQLite or PostgreSQL.

#include "engines/log.h"
#include "ops/rotating_log.h"
#include "rpc/app_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <pthread.h>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

using zentio::server::AppServer;
using zentio::server::AppServerOptions;
using zentio::server::logEvent;

namespace {

// ZENTIO_ROOT moves the whole tree: set to /srv/z it gives /srv/z/AppServer. The home folder is
// used only when the variable is unset.
QString defaultDataDir() {
  const QString root = qEnvironmentVariable("ZENTIO_ROOT", QDir::homePath() + QStringLiteral("/Zentio"));
  return root + QStringLiteral("/AppServer");
}

// The key file holds the 32 bytes themselves or their 64 hexadecimal digits.
QByteArray readSecretKey(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the secret key file");
  QByteArray content = file.readAll();
  // Raw bytes are tested before any trimming, because a raw key may begin or end with a byte that
  // counts as white space and would lose it. A file of 64 digits and a final newline has 65 bytes
  // and comes down to 64 after the trim.
  if (content.size() == 32) return content;
  const QByteArray trimmed = content.trimmed();
  if (trimmed.size() == 64) {
    QByteArray key = QByteArray::fromHex(trimmed);
    if (key.size() == 32) return key;
  }
  throw std::runtime_error("the secret key file must hold 32 bytes (raw or as 64 hexadecimal digits)");
}

// A password in a --db URL shows in the process list: it is blanked in the process's own arguments as soon as they
// are read. ZENTIO_DB_URL, or libpq's password file (PGPASSFILE, ~/.pgpass), keeps it off the command line.
bool hideUrlPasswords(int argc, char** argv) {
  bool hidden = false;
  for (int i = 1; i < argc; ++i) {
    // With ana:pw@host after the scheme, at points to the @ and colon to the : behind ana, so the
    // two characters between them become **. The overwriting is done in place and keeps the
    // argument's length, so the argv strings stay well formed.
    char* scheme = std::strstr(argv[i], "://");
    if (!scheme) continue;
    char* at = std::strchr(scheme + 3, '@');
    if (!at) continue;
    char* colon = static_cast<char*>(std::memchr(scheme + 3, ':', static_cast<size_t>(at - (scheme + 3))));
    // Without a colon there is a user but no password. A slash before the @ puts the @ in the
    // path, as in host:80/a@b, where 80 is a port and must stay readable.
    if (!colon || std::memchr(scheme + 3, '/', static_cast<size_t>(at - (scheme + 3)))) continue;
    for (char* c = colon + 1; c < at; ++c) *c = '*';
    // An empty password, as in ana:@host, blanks nothing and so does not raise the warning in
    // main.
    hidden = hidden || colon + 1 < at;
  }
  return hidden;
}

}  // namespace

// Works in a fixed order: parse the options, blank passwords, set up the log, fill
// AppServerOptions, block the stop signals, then run the server until it stops. A bad option value
// ends with status 2, an exception from the key file or the server with 1, a normal stop with 0.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("zentio-appserver"));
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("The application server of the Zentio suite"));
  parser.addHelpOption();
  const QCommandLineOption db(
      QStringLiteral("db"),
      QStringLiteral("sqlite:PATH or a postgresql:// URL (default: ZENTIO_DB_URL; keep a password in PGPASSFILE or "
                     "ZENTIO_DB_URL, not here)"),
      QStringLiteral("url"));
  const QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("HOST:PORT (default 127.0.0.1:8211)"),
                                  QStringLiteral("address"), QStringLiteral("127.0.0.1:8211"));
  const QCommandLineOption dataDir(QStringLiteral("data-dir"), QStringLiteral("Server data folder"),
                                   QStringLiteral("dir"), defaultDataDir());
  const QCommandLineOption tlsCert(QStringLiteral("tls-cert"), QStringLiteral("TLS certificate (PEM)"),
                                   QStringLiteral("file"));
  const QCommandLineOption tlsKey(QStringLiteral("tls-key"), QStringLiteral("TLS private key (PEM)"),
                                  QStringLiteral("file"));
  const QCommandLineOption secretKey(QStringLiteral("secret-key-file"),
                                     QStringLiteral("32-byte key for secrets kept at rest"), QStringLiteral("file"));
  const QCommandLineOption cardKey(
      QStringLiteral("card-key-file"),
      QStringLiteral("Ed25519 seed that signs the cards (default <data-dir>/db/card-signing.key, made at first start)"),
      QStringLiteral("file"));
  const QCommandLineOption logStatements(QStringLiteral("log-statements"),
                                         QStringLiteral("Log each statement (text, parameter names and types)"));
  const QCommandLineOption init(
      QStringLiteral("init"), QStringLiteral("Migrate the schema at start (the server always does; kept for scripts)"));
  const QCommandLineOption bridge(QStringLiteral("bridge"),
                                  QStringLiteral("Forward every call to the server Set_Appserver names"));
  const QCommandLineOption allowSuperuser(
      QStringLiteral("allow-superuser"),
      QStringLiteral("Serve on a PostgreSQL superuser connection (tests only; the server refuses it otherwise)"));
  // The 30 is written twice, in the help text and as the default value; the two must change
  // together.
  const QCommandLineOption statementTimeout(QStringLiteral("statement-timeout"),
                                            QStringLiteral("Seconds a client statement may run (default 30)"),
                                            QStringLiteral("seconds"), QStringLiteral("30"));
  // A default-built set of options supplies the numbers for the options made with the lambda
  // below, so their help text and their default value both follow AppServerOptions.
  const AppServerOptions defaults;
  auto number = [](const char* name, const char* description, int value) {
    return QCommandLineOption(QString::fromLatin1(name),
                              QStringLiteral("%1 (default %2)").arg(QString::fromLatin1(description)).arg(value),
                              QStringLiteral("n"), QString::number(value));
  };
  const QCommandLineOption loginDelay =
      number("login-delay-ms", "Wait after the fifth failed login; it doubles with each failure",
             defaults.loginLimits.firstDelayMs);
  const QCommandLineOption loginLock =
      number("login-lock-seconds", "How long ten failed logins lock an account", defaults.loginLimits.lockSeconds);
  const QCommandLineOption anonymous =
      number("anonymous-session-seconds", "How long a connection may stay without logging in",
             defaults.anonymousSessionSeconds);
  const QCommandLineOption outcomes =
      number("apply-outcome-hours", "How long the outcome of an apply can be asked for", defaults.applyOutcomeHours);
  const QCommandLineOption housekeeping =
      number("housekeeping-seconds", "How often expired state is purged", defaults.housekeepingSeconds);
  const QCommandLineOption countTimeout =
      number("count-timeout-ms", "Milliseconds a count of an open's rows may run", defaults.countTimeoutMs);
  const QCommandLineOption metricsLog =
      number("metrics-log-seconds", "How often the call counters are written to the log", defaults.metricsLogSeconds);
  // For the tests that kill the server at a point of an apply: "apply-before-commit", "apply-after-commit".
  QCommandLineOption faultPoint(QStringLiteral("fault-point"), QStringLiteral("Stop dead at a point (tests)"),
                                QStringLiteral("point"));
  faultPoint.setFlags(QCommandLineOption::HiddenFromHelp);
  parser.addOptions({db,           listen,        dataDir,   tlsCert,  tlsKey,         secretKey,
                     cardKey,      logStatements, init,      bridge,   allowSuperuser, statementTimeout,
                     loginDelay,   loginLock,     anonymous, outcomes, housekeeping,   metricsLog,
                     countTimeout, faultPoint});
  const QCommandLineOption logFile(QStringLiteral("log-file"),
                                   QStringLiteral("Write the log to this file, rotated by size (default: stderr)"),
                                   QStringLiteral("file"));
  const QCommandLineOption logMaxMb(QStringLiteral("log-max-mb"),
                                    QStringLiteral("Size in MiB at which the log file rotates (default 10)"),
                                    QStringLiteral("MiB"), QStringLiteral("10"));
  const QCommandLineOption logKeep(QStringLiteral("log-keep"), QStringLiteral("Rotated log files kept (default 7)"),
                                   QStringLiteral("count"), QStringLiteral("7"));
  const QCommandLineOption logLevel(QStringLiteral("log-level"),
                                    QStringLiteral("debug, info, warning or error (default info)"),
                                    QStringLiteral("level"), QStringLiteral("info"));
  parser.addOptions({logFile, logMaxMb, logKeep, logLevel});
  // Ends the process by itself on --help or an unknown option, so every option has to be added
  // before this call.
  parser.process(app);
  // Has to come after process(), which reads the same argv: blanked earlier, the password in --db
  // would reach the server as asterisks. The parser keeps its own copy of the values.
  const bool passwordOnCommandLine = hideUrlPasswords(argc, argv);
  // Turns away zero, negative numbers, text and numbers too large for an int. It leaves through
  // std::exit, so the assignments that use it need no check of their own.
  auto positive = [&](const QCommandLineOption& option) {
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    if (!ok || value <= 0) {
      std::fprintf(stderr, "--%s takes a positive whole number\n", qPrintable(option.names().front()));
      std::exit(2);
    }
    return value;
  };

  zentio::server::LogLevel level = zentio::server::LogLevel::Info;
  if (!zentio::server::parseLogLevel(parser.value(logLevel), &level)) {
    std::fprintf(stderr, "--log-level must be debug, info, warning or error\n");
    return 2;
  }
  zentio::server::setLogLevel(level);
  std::unique_ptr<zentio::server::ops::RotatingLog> rotatingLog;
  // Without --log-file the size and count options are neither used nor checked.
  if (parser.isSet(logFile)) {
    bool sizeOk = false;
    bool keepOk = false;
    const int maxMb = parser.value(logMaxMb).toInt(&sizeOk);
    const int keep = parser.value(logKeep).toInt(&keepOk);
    if (!sizeOk || maxMb < 1 || !keepOk || keep < 1) {
      std::fprintf(stderr, "--log-max-mb and --log-keep must be counts of 1 or more\n");
      return 2;
    }
    try {
      // The shift turns MiB into bytes: 10 becomes 10485760. The value is widened to 64 bits
      // first, because 2048 MiB is 2147483648 bytes, one more than a 32-bit int holds.
      rotatingLog =
          std::make_unique<zentio::server::ops::RotatingLog>(parser.value(logFile), std::int64_t{maxMb} << 20, keep);
    } catch (const std::exception& e) {
      // No sink is set at this point, so the reason goes straight to stderr.
      std::fprintf(stderr, "%s\n", e.what());
      return 2;
    }
    // The sink holds a bare pointer; rotatingLog keeps the ownership and must outlive it.
    zentio::server::setLogSink([log = rotatingLog.get()](const QByteArray& line) { log->write(line); });
  }
  // Locals are destroyed in reverse order, so this one, declared after rotatingLog, clears the
  // sink before the log behind it is gone. Declared above rotatingLog, it would leave a moment in
  // which a log line could reach a destroyed object.
  struct SinkReset {
    ~SinkReset() { zentio::server::setLogSink({}); }
  } sinkReset;
  // Held back until the level and the sink are set, so that the warning follows --log-level and
  // lands in --log-file.
  if (passwordOnCommandLine) {
    logEvent("warning", {{"message", QStringLiteral("--db carries a password, which other users may see in the process "
                                                    "list: use ZENTIO_DB_URL or PGPASSFILE")}});
  }

  AppServerOptions options;
  options.dataDir = parser.value(dataDir);
  // Without --db or ZENTIO_DB_URL the server uses the embedded database of its data folder, <data-dir>/db/zentio.db.
  if (parser.isSet(db)) {
    options.databaseUrl = parser.value(db);
  } else if (const QString fromEnvironment = qEnvironmentVariable("ZENTIO_DB_URL"); !fromEnvironment.isEmpty()) {
    // Reached only without --db; an empty variable counts as unset and leaves the default of
    // AppServerOptions in place.
    options.databaseUrl = fromEnvironment;
  }
  options.listen = parser.value(listen);
  options.tlsCertFile = parser.value(tlsCert);
  options.tlsKeyFile = parser.value(tlsKey);
  options.cardKeyFile = parser.value(cardKey);
  options.logStatements = parser.isSet(logStatements);
  options.bridge = parser.isSet(bridge);
  options.allowSuperuser = parser.isSet(allowSuperuser);
  bool timeoutOk = false;
  const double timeoutSeconds = parser.value(statementTimeout).toDouble(&timeoutOk);
  if (!timeoutOk || timeoutSeconds <= 0) {
    std::fprintf(stderr, "--statement-timeout must be a positive number of seconds\n");
    return 2;
  }
  // Fractions of a second are accepted: 2.5 gives 2500 ms, and what is left below a millisecond is
  // cut off.
  options.statementTimeoutMs = static_cast<int>(timeoutSeconds * 1000);
  options.loginLimits.firstDelayMs = positive(loginDelay);
  options.loginLimits.lockSeconds = positive(loginLock);
  options.anonymousSessionSeconds = positive(anonymous);
  options.applyOutcomeHours = positive(outcomes);
  options.housekeepingSeconds = positive(housekeeping);
  options.metricsLogSeconds = positive(metricsLog);
  options.countTimeoutMs = positive(countTimeout);
  options.faultPoint = parser.value(faultPoint);

  // SIGINT and SIGTERM are taken by one thread that shuts the server down; the gRPC threads never see them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Must run before the server is built, because a new thread inherits the mask of the thread that
  // creates it. A thread started earlier could still take the signal with its default action,
  // which ends the process. A signal that arrives before sigwait is reached stays pending and is
  // picked up there.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  try {
    // Read inside the try, so a key file that cannot be read or has the wrong size is logged as
    // fatal and ends with status 1.
    if (parser.isSet(secretKey)) options.secretKey = readSecretKey(parser.value(secretKey));
    AppServer server(options);
    server.start();
    // Started only after start() has returned: an exception from start() then finds no running
    // thread to join. The lambda uses server and stopSignals by reference, so both have to live
    // until the join.
    std::thread stopper([&] {
      int signal = 0;
      sigwait(&stopSignals, &signal);
      logEvent("signal", {{"signal", QString::number(signal)}});
      server.shutdown();
    });
    // Holds the main thread until the server has stopped, whether through the stopper's shutdown()
    // or for another reason.
    server.wait();
    if (stopper.joinable()) {
      // A server that stopped for another reason still releases the waiting thread.
      // It waits in sigwait for SIGTERM: the signal is its wake-up, taken by sigwait, and ends no thread.
      pthread_kill(stopper.native_handle(), SIGTERM);  // NOLINT(bugprone-bad-signal-to-kill-thread)
      // If the thread was already past sigwait, the extra SIGTERM just stays pending, since it is
      // blocked there too. If it was still waiting, it logs a signal event and calls shutdown() on
      // a server that has already stopped. The join comes before server leaves its scope, as the
      // thread may still be using it.
      stopper.join();
    }
  } catch (const std::exception& e) {
    // The sink is still set here, because sinkReset belongs to the scope outside the try; the last
    // error therefore reaches the log file as well.
    zentio::server::logEventAt(zentio::server::LogLevel::Error, "fatal", {{"error", QString::fromUtf8(e.what())}});
    return 1;
  }
  return 0;
}
