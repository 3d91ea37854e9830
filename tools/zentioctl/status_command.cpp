// status: what the running server reports of itself, for a user the server lets see it.

#include "command_table.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <ostream>

namespace zentioctl {

namespace {

using zentio::server::MethodCallStatus;
using zentio::server::ServerStatusReport;

// Splits seconds into days and a 24-hour clock. 93784 gives 1 day, 26 % 24 = 2 hours, 1563 % 60 =
// 3 minutes and 4 seconds, printed "1d 02:03:04"; 3661 has no full day and prints "01:01:01".
QString duration(std::int64_t seconds) {
  const std::int64_t days = seconds / 86400;
  const QString clock = QStringLiteral("%1:%2:%3")
                            .arg(seconds / 3600 % 24, 2, 10, QLatin1Char('0'))
                            .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
  return days > 0 ? QStringLiteral("%1d %2").arg(days).arg(clock) : clock;
}

// Fixed notation with three decimals, so 1.5 prints as "1.500" and large values do not switch to
// an exponent.
QString ms(double value) {
  return QString::number(value, 'f', 3);
}

// Serves both the total and the per-method entries. The casts to qint64 pick one QJsonValue
// constructor, as other 64-bit integer types can be ambiguous between its overloads.
QJsonObject json(const MethodCallStatus& m) {
  QJsonObject out{{QStringLiteral("calls"), static_cast<qint64>(m.calls)},
                  {QStringLiteral("errors"), static_cast<qint64>(m.errors)},
                  {QStringLiteral("p50Ms"), m.p50Ms},
                  {QStringLiteral("p90Ms"), m.p90Ms},
                  {QStringLiteral("p99Ms"), m.p99Ms},
                  {QStringLiteral("maxMs"), m.maxMs}};
  // A record without a method name gets no "method" key rather than an empty one.
  if (!m.method.isEmpty()) out.insert(QStringLiteral("method"), m.method);
  return out;
}

// QJsonObject keeps its keys sorted, so the output is in alphabetical order, not the order written
// here. With no methods the "methods" key is still there, holding an empty array.
void printJson(std::ostream& out, const ServerStatusReport& s) {
  QJsonArray methods;
  for (const MethodCallStatus& m : s.methods) methods.append(json(m));
  const QJsonObject doc{{QStringLiteral("version"), s.version},
                        {QStringLiteral("engine"), s.engine},
                        {QStringLiteral("schemaVersion"), s.schemaVersion},
                        {QStringLiteral("uptimeSeconds"), static_cast<qint64>(s.uptimeSeconds)},
                        {QStringLiteral("sessions"), s.sessions},
                        {QStringLiteral("loggedInSessions"), s.loggedInSessions},
                        {QStringLiteral("total"), json(s.total)},
                        {QStringLiteral("methods"), methods}};
  out << QJsonDocument(doc).toJson(QJsonDocument::Indented).toStdString();
}

void printText(std::ostream& out, const ServerStatusReport& s) {
  // Pads labels to 16 characters so the values line up; the longest label, "schema version", has
  // 14, and a label of 16 or more would touch its value.
  auto line = [&out](const char* label, const QString& value) {
    out << QString::fromLatin1(label).leftJustified(16).toStdString() << value.toStdString() << "\n";
  };
  line("version", s.version);
  line("engine", s.engine);
  line("schema version", QString::number(s.schemaVersion));
  line("uptime", duration(s.uptimeSeconds));
  line("sessions", QStringLiteral("%1 open, %2 logged in").arg(s.sessions).arg(s.loggedInSessions));
  line("calls", QString::number(s.total.calls));
  line("errors", QString::number(s.total.errors));
  line("latency ms", QStringLiteral("p50 %1  p90 %2  p99 %3  max %4")
                         .arg(ms(s.total.p50Ms), ms(s.total.p90Ms), ms(s.total.p99Ms), ms(s.total.maxMs)));
  if (s.methods.empty()) return;
  // Starts at the length of the heading "method" and grows to the longest method name, so the
  // number columns begin at the same place in all rows.
  qsizetype width = 6;
  for (const MethodCallStatus& m : s.methods) width = std::max(width, m.method.size());
  out << "\n" << QStringLiteral("method").leftJustified(width).toStdString();
  for (const char* title : {"calls", "errors", "p50 ms", "p90 ms", "p99 ms", "max ms"}) {
    out << "  " << QString::fromLatin1(title).rightJustified(10).toStdString();
  }
  out << "\n";
  for (const MethodCallStatus& m : s.methods) {
    out << m.method.leftJustified(width).toStdString();
    // The order must match the titles above, and so must the two spaces and the width of 10. A
    // longer value is not cut; it shifts the rest of its row.
    for (const QString& value :
         {QString::number(m.calls), QString::number(m.errors), ms(m.p50Ms), ms(m.p90Ms), ms(m.p99Ms), ms(m.maxMs)}) {
      out << "  " << value.rightJustified(10).toStdString();
    }
    out << "\n";
  }
}

int status(CommandContext& c) {
  QString format = QStringLiteral("text");
  // Anything but --format followed by a value empties the format, including a --format at the end
  // of the line, and the check below then turns that into the usage error. If --format is
  // repeated, the last one counts.
  for (qsizetype i = 0; i < c.args.size(); ++i) {
    if (c.args[i] == u"--format" && i + 1 < c.args.size()) {
      format = c.args[++i];
    } else {
      format.clear();
      break;
    }
  }
  // Checked before logging in, so a mistyped argument opens no session.
  if (format != u"text" && format != u"json") return c.usageError("status [--format text|json]");
  auto client = c.loggedInClient();
  ServerStatusReport report;
  try {
    report = client->status();
  } catch (const zentio::server::AppServerError&) {
    // A refused status leaves no session behind.
    try {
      // A failure to disconnect is swallowed here so that the rethrow below still passes on the
      // status error, which is the one that tells the user what went wrong.
      client->disconnect();
    } catch (const zentio::server::AppServerError&) {
    }
    throw;
  }
  // The session is closed before printing. If closing fails, the error goes to the caller and no
  // report is printed.
  client->disconnect();
  if (format == u"json") {
    printJson(c.out, report);
  } else {
    printText(c.out, report);
  }
  return 0;
}

// Built during static initialization, so it exists before main looks up the command. The usage
// text is repeated in the usage error in status; change both together.
const CommandRegistration kStatus{
    {QStringLiteral("status"), QStringLiteral("status [--format text|json]"),
     QStringLiteral("Log in and print the server's version, engine, schema, uptime, sessions and call counters"),
     status}};

}  // namespace

}  // namespace zentioctl
