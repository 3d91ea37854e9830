// apply: send a delta to a provider as the module's client dataset does, and print the answer.

#include "command_table.h"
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

UpdateKind kindOf(const QString& word) {
  if (word == u"insert") return UpdateKind::Insert;
  if (word == u"modify" || word == u"edit") return UpdateKind::Modify;
  if (word == u"delete") return UpdateKind::Delete;
  throw std::invalid_argument("a record's kind is insert, modify or delete, not \"" + word.toStdString() + "\"");
}

const char* nameOf(UpdateKind kind) {
  switch (kind) {
    case UpdateKind::Insert: return "insert";
    case UpdateKind::Modify: return "modify";
    case UpdateKind::Delete: return "delete";
  }
  return "";
}

std::vector<FieldValue> fieldsOf(const QJsonValue& value) {
  if (!value.isUndefined() && !value.isObject()) throw std::invalid_argument("original and changed are objects");
  std::vector<FieldValue> fields;
  const QJsonObject object = value.toObject();
  for (auto it = object.begin(); it != object.end(); ++it) fields.push_back({it.key(), variantFromJson(it.value())});
  return fields;
}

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

std::vector<DeltaRecord> parseDelta(const QByteArray& text) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
  if (error.error != QJsonParseError::NoError || !doc.isArray()) {
    throw std::invalid_argument("the delta is not a JSON array: " + error.errorString().toStdString());
  }
  std::vector<DeltaRecord> records;
  for (const QJsonValue& item : doc.array()) {
    const QJsonObject o = item.toObject();
    records.push_back(
        {kindOf(o.value(u"kind").toString()), fieldsOf(o.value(u"original")), fieldsOf(o.value(u"changed"))});
  }
  return records;
}

int apply(CommandContext& c) {
  int maxErrors = -1;
  QStringList positional;
  for (qsizetype i = 0; i < c.args.size(); ++i) {
    if (c.args[i] == u"--max-errors" && i + 1 < c.args.size()) {
      maxErrors = c.args[++i].toInt();
    } else {
      positional << c.args[i];
    }
  }
  if (positional.size() != 3) {
    c.err << "usage: zentioctl " << kApplyUsage << "\n";
    return 2;
  }
  const std::vector<DeltaRecord> records = parseDelta(deltaText(positional[2]));
  auto client = c.loggedInClient();
  std::vector<zentio::server::RefreshedRow> refreshed;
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
  for (const auto& e : errors) c.err << "record " << e.index << ": " << e.message.toStdString() << "\n";
  return errors.empty() ? 0 : 1;
}

const CommandRegistration kApply{
    {QStringLiteral("apply"), QStringLiteral("apply PROVIDER STATEMENT DELTA [--max-errors N]"),
     QStringLiteral("Log in and apply inserts, edits and deletes through a provider"), apply}};

}  // namespace

}  // namespace zentioctl
