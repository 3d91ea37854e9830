// apply: send a delta to a provider as the module's client dataset does, and print the answer.

#include "command_table.h"
#include "delta_json.h"
#include "json_values.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <ostream>
#include <stdexcept>

namespace zentioctl {

namespace {

using zentio::server::DeltaRecord;
using zentio::server::FieldValue;
using zentio::server::UpdateKind;

const char* const kApplyUsage =
    "apply PROVIDER STATEMENT DELTA [--max-errors N]\n"
    "  DELTA: a JSON array (or @FILE holding one, - for stdin) of records\n"
    "    {\"kind\": \"insert\"|\"modify\"|\"delete\", \"original\": {FIELD: value...}, \"changed\": {FIELD: "
    "value...}}\n"
    "  with values as for call. Prints the record errors and the stored rows of the inserts as JSON; exits 1 when a\n"
    "  record failed (then nothing was written).";

// The words returned are ones that kindOf in delta_json.cpp accepts, so the kind printed with an
// error can be copied back into a delta. The return after the switch serves a value outside the
// enumerators.
const char* nameOf(UpdateKind kind) {
  switch (kind) {
    case UpdateKind::Insert: return "insert";
    case UpdateKind::Modify: return "modify";
    case UpdateKind::Delete: return "delete";
  }
  return "";
}

// Only an argument that is exactly "-" reads stdin, up to its end. A leading @ is cut off and the
// rest taken as the file name. File and stdin bytes go to the JSON parser as they are, while an
// inline argument is encoded as UTF-8 first.
QByteArray deltaText(const QString& argument) {
  if (argument == u"-") {
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) throw std::runtime_error("cannot read stdin");
    return in.readAll();
  }
  if (argument.startsWith(u'@')) {
    QFile file(argument.mid(1));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + argument.mid(1).toStdString());
    return file.readAll();
  }
  return argument.toUtf8();
}

int apply(CommandContext& c) {
  int maxErrors = -1;
  QStringList positional;
  for (qsizetype i = 0; i < c.args.size(); ++i) {
    // As the last word the option has no value and lands among the positionals: "apply P S D
    // --max-errors" gives four of them and ends in the usage text.
    if (c.args[i] == u"--max-errors" && i + 1 < c.args.size()) {
      maxErrors = c.args[++i].toInt();
    } else {
      positional << c.args[i];
    }
  }
  if (positional.size() != 3) return c.usageError(kApplyUsage);
  // The delta is parsed before the login, so malformed JSON or an unknown kind throws before any
  // connection is made or a password is asked for.
  const std::vector<DeltaRecord> records = deltaFromJson(deltaText(positional[2]));
  auto client = c.loggedInClient();
  std::vector<zentio::server::RefreshedRow> refreshed;
  // Failures come back as the return value and the stored rows through the pointer. Both carry an
  // index, which is printed so that the reader can match an entry to its record.
  const std::vector<zentio::server::RecordError> errors =
      client->apply(positional[0], positional[1], records, maxErrors, &refreshed);
  client->disconnect();

  QJsonArray errorList;
  for (const auto& e : errors) {
    errorList.append(QJsonObject{{QStringLiteral("index"), e.index},
                                 {QStringLiteral("kind"), QString::fromLatin1(nameOf(e.kind))},
                                 {QStringLiteral("message"), e.message}});
  }
  QJsonArray rows;
  for (const auto& row : refreshed) {
    QJsonObject values;
    for (const FieldValue& f : row.values) values.insert(f.name, variantToJson(f.value));
    rows.append(QJsonObject{{QStringLiteral("index"), row.index}, {QStringLiteral("values"), values}});
  }
  c.out << QJsonDocument(QJsonObject{{QStringLiteral("errors"), errorList}, {QStringLiteral("refreshed"), rows}})
               .toJson(QJsonDocument::Indented)
               .toStdString();
  // The messages are repeated as text on the error stream, which leaves only the JSON document on
  // the output stream for a program to parse.
  for (const auto& e : errors) c.err << "record " << e.index << ": " << e.message.toStdString() << "\n";
  return errors.empty() ? 0 : 1;
}

const CommandRegistration kApply{
    {QStringLiteral("apply"), QStringLiteral("apply PROVIDER STATEMENT DELTA [--max-errors N]"),
     QStringLiteral("Log in and apply inserts, edits and deletes through a provider"), apply}};

}  // namespace

}  // namespace zentioctl
