// zentioctl exports: the export log for an auditor, read from the database directly (the server's own table,
// which no client statement can read).

#include "command_table.h"

#include "methods/export_log.h"
#include "schema/migrations.h"

#include <ostream>
#include <stdexcept>

namespace zentioctl {

namespace {

const char* const kUsage =
    "exports [--since YYYY-MM-DD] [--of USER]\n"
    "  Every recorded export, oldest first, as tab-separated lines: date and time, user, program, company,\n"
    "  kind, record count, computer, fields.";

// Tabs and line breaks inside a value would break the lines apart.
std::string cell(const QString& text) {
  // Each tab or line break becomes one space, so the original text cannot be recovered from the
  // output, unlike the escapes that open prints.
  QString clean = text;
  clean.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  clean.replace(QLatin1Char('\r'), QLatin1Char(' '));
  return clean.toStdString();
}

// The arguments are read in full before the database is opened, so a wrong date or option touches
// nothing on disk.
int exports(CommandContext& context) {
  QDateTime since;
  QString user;
  const QStringList& a = context.args;
  for (qsizetype i = 0; i < a.size(); ++i) {
    if (a[i] == QLatin1String("--since") && i + 1 < a.size()) {
      const QDate day = QDate::fromString(a[++i], QStringLiteral("yyyy-MM-dd"));
      if (!day.isValid()) throw std::invalid_argument("--since takes a date as YYYY-MM-DD");
      // The day starts at midnight local time: 2024-03-05 means from 2024-03-05 00:00:00 on this
      // computer's clock.
      since = QDateTime(day, QTime(0, 0));
    } else if (a[i] == QLatin1String("--of") && i + 1 < a.size()) {
      user = a[++i];
    } else {
      return context.usageError(kUsage);
    }
  }
  std::unique_ptr<zentio::server::Database> database = context.openDatabase();
  // Declared after the database, so the connection is released first when the function ends.
  std::shared_ptr<zentio::server::Connection> connection = database->acquire();
  // Migration comes before the read so that readExportLog meets the current schema. Listing the
  // log can therefore change the database it is pointed at.
  zentio::server::migrate(*connection, database->kind());
  context.out << "FECHA\tUSUARIO\tPROGRAMA\tEMPRESA\tTIPO\tREGISTROS\tEQUIPO\tCAMPOS\n";
  for (const zentio::server::ExportLogEntry& entry : zentio::server::readExportLog(*connection, since, user)) {
    context.out << cell(entry.when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) << '\t' << cell(entry.user) << '\t'
                << cell(entry.program) << '\t' << entry.company << '\t' << cell(entry.kind) << '\t' << entry.rows
                << '\t' << cell(entry.computer) << '\t' << cell(entry.fields) << '\n';
  }
  return 0;
}

const CommandRegistration kExports{
    {QStringLiteral("exports"), QStringLiteral("exports [--since YYYY-MM-DD] [--of USER]"),
     QStringLiteral("List the recorded exports (who exported what, when), for an auditor"), exports}};

}  // namespace

}  // namespace zentioctl
