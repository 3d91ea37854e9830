#include "engines/logging_connection.h"

#include "engines/log.h"

namespace zentio::server {

QString describeParams(const std::vector<Param>& params) {
  QStringList parts;
  for (const Param& p : params) {
    const QString type = p.type != db::FieldType::Unknown ? QString::fromUtf8(db::fieldTypeName(p.type))
                                                          : db::Variant::typeName(p.value.varType());
    parts << p.name + u':' + type;
  }
  return parts.join(u',');
}

QueryResult LoggingConnection::query(const QString& sql, const std::vector<Param>& params) {
  logEvent("statement", {{"kind", QStringLiteral("query")}, {"sql", sql}, {"params", describeParams(params)}});
  return inner_.query(sql, params);
}

std::int64_t LoggingConnection::execute(const QString& sql, const std::vector<Param>& params) {
  logEvent("statement", {{"kind", QStringLiteral("execute")}, {"sql", sql}, {"params", describeParams(params)}});
  return inner_.execute(sql, params);
}

void LoggingConnection::queryInto(const QString& sql, const std::vector<Param>& params, RowSink& sink) {
  logEvent("statement", {{"kind", QStringLiteral("query")}, {"sql", sql}, {"params", describeParams(params)}});
  inner_.queryInto(sql, params, sink);
}

QueryResult LoggingConnection::insertReturning(const QString& table, const QString& insertSql,
                                               const std::vector<Param>& params) {
  logEvent("statement",
           {{"kind", QStringLiteral("insert-returning")}, {"sql", insertSql}, {"params", describeParams(params)}});
  return inner_.insertReturning(table, insertSql, params);
}

}  // namespace zentio::server
