// call and open: a session with the server as the module has one.

#include "command_table.h"
#include "json_values.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <ostream>

namespace zentioctl {

namespace {

// A JSON document holds an array or an object at the top. A bare number or string would be turned
// into an empty object here, so callers wrap their results in an object first.
void print(std::ostream& out, const QJsonValue& value) {
  const QJsonDocument doc = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
  out << doc.toJson(QJsonDocument::Indented).toStdString();
}

// The first argument is the method name and the rest become its parameters. They are converted
// before the login, so a value that cannot be converted throws before a session exists.
int call(CommandContext& c) {
  if (c.args.isEmpty()) return c.usageError("call METHOD [ARG...]");
  std::vector<zentio::db::Variant> args;
  for (qsizetype i = 1; i < c.args.size(); ++i) args.push_back(variantFromArgument(c.args[i]));
  auto client = c.loggedInClient();
  const zentio::db::Variant result = client->invoke(c.args.first(), args);
  QJsonArray byReference;
  // The arguments are converted after the call because invoke takes them by reference: the output
  // shows what the server left in them, not what was typed.
  for (const zentio::db::Variant& a : args) byReference.append(variantToJson(a));
  print(c.out, QJsonObject{{QStringLiteral("result"), variantToJson(result)}, {QStringLiteral("args"), byReference}});
  client->disconnect();
  return 0;
}

// Tabs and line breaks inside a value would break the columns.
QString tsvField(const zentio::db::Variant& v) {
  // A JSON document needs a container, so the value is wrapped in a one-element array, written
  // compactly, and the outer brackets are cut off again: [[1,2]] becomes [1,2].
  QString text = v.isArray() || v.kind() == zentio::db::Variant::Kind::Bytes
                     ? QString::fromUtf8(QJsonDocument(QJsonArray{variantToJson(v)}).toJson(QJsonDocument::Compact))
                           .mid(1)
                           .chopped(1)
                     : v.toDisplayString();
  // The backslash has to be doubled first. Done last, it would also double the backslashes that
  // stand for tabs and line breaks, and a tab could no longer be told from a backslash followed by
  // a t.
  text.replace(u'\\', QStringLiteral("\\\\"))
      .replace(u'\t', QStringLiteral("\\t"))
      .replace(u'\n', QStringLiteral("\\n"));
  return text.replace(u'\r', QStringLiteral("\\r"));
}

int open(CommandContext& c) {
  QString format = QStringLiteral("tsv");
  QStringList positional;
  for (qsizetype i = 0; i < c.args.size(); ++i) {
    const QString& a = c.args[i];
    if (a == u"--format" && i + 1 < c.args.size()) {
      format = c.args[++i];
    } else if (a.startsWith(u"--format=")) {
      // 9 is the length of "--format=".
      format = a.mid(9);
    } else {
      positional << a;
    }
  }
  // The format is checked together with the count, so a wrong one ends in the usage text before
  // any login.
  if (positional.size() < 2 || (format != u"tsv" && format != u"json"))
    return c.usageError("open PROVIDER STATEMENT [NAME=VALUE...] [--format tsv|json]");
  std::vector<zentio::server::Param> params;
  for (qsizetype i = 2; i < positional.size(); ++i) {
    // The first equals sign splits the word, so a value may contain more of them: A=B=C is the
    // name A with the value B=C. The test for 0 or less catches both a missing sign (-1) and an
    // empty name (0).
    const qsizetype eq = positional[i].indexOf(u'=');
    if (eq <= 0) {
      c.err << "parameters are NAME=VALUE: " << positional[i].toStdString() << "\n";
      return 2;
    }
    // The value follows the JSON rules of variantFromArgument: N=12 sends a number, and N="12"
    // with the quotes kept by the shell sends text.
    params.push_back(
        {positional[i].left(eq), variantFromArgument(positional[i].mid(eq + 1)), zentio::db::FieldType::Unknown});
  }
  auto client = c.loggedInClient();
  const zentio::server::QueryResult result = client->open(positional[0], positional[1], params);
  client->disconnect();
  if (format == u"json") {
    QJsonArray columns;
    for (const auto& col : result.columns) {
      columns.append(QJsonObject{{QStringLiteral("name"), col.name},
                                 {QStringLiteral("type"), QString::fromUtf8(zentio::db::fieldTypeName(col.type))},
                                 {QStringLiteral("size"), col.size},
                                 {QStringLiteral("required"), col.required},
                                 {QStringLiteral("inKey"), col.inKey}});
    }
    // Rows are arrays without names; a value belongs to the column at the same position in the
    // columns list.
    QJsonArray rows;
    for (const auto& row : result.rows) {
      QJsonArray values;
      for (const auto& v : row) values.append(variantToJson(v));
      rows.append(values);
    }
    print(c.out, QJsonObject{{QStringLiteral("columns"), columns}, {QStringLiteral("rows"), rows}});
    return 0;
  }
  // The header is printed even when the statement returned no rows, so the output has at least one
  // line.
  QStringList header;
  for (const auto& col : result.columns) header << col.name;
  c.out << header.join(u'\t').toStdString() << "\n";
  for (const auto& row : result.rows) {
    QStringList fields;
    for (const auto& v : row) fields << tsvField(v);
    c.out << fields.join(u'\t').toStdString() << "\n";
  }
  return 0;
}

const CommandRegistration kCall{{QStringLiteral("call"), QStringLiteral("call METHOD [ARG...]"),
                                 QStringLiteral("Log in and call a server method; arguments are JSON values"), call}};
const CommandRegistration kOpen{{QStringLiteral("open"),
                                 QStringLiteral("open PROVIDER STATEMENT [NAME=VALUE...] [--format tsv|json]"),
                                 QStringLiteral("Log in, open a provider with a statement and print its rows"), open}};

}  // namespace

}  // namespace zentioctl
