#pragma once

// A connection that logs every statement it runs (--log-statements): the text as run and the parameters'
// names and types, never their values.

#include "engines/database.h"

namespace zentio::server {

class LoggingConnection : public Connection {
 public:
  explicit LoggingConnection(Connection& inner) : inner_(inner) {}
  QueryResult query(const QString& sql, const std::vector<Param>& params) override;
  std::int64_t execute(const QString& sql, const std::vector<Param>& params) override;
  void begin() override { inner_.begin(); }
  void commit() override { inner_.commit(); }
  void rollback() override { inner_.rollback(); }
  void setReadOnly(bool readOnly) override { inner_.setReadOnly(readOnly); }
  const Dialect& dialect() const override { return inner_.dialect(); }
  void setClientPolicy(const ClientPolicy* policy) override { inner_.setClientPolicy(policy); }
  QStringList primaryKey(const QString& table) override { return inner_.primaryKey(table); }
  void beginRowImages(const QString& change, const QSet<QString>& tables) override {
    inner_.beginRowImages(change, tables);
  }
  std::int64_t endRowImages() override { return inner_.endRowImages(); }
  void queryInto(const QString& sql, const std::vector<Param>& params, RowSink& sink) override;
  QueryResult insertReturning(const QString& table, const QString& insertSql,
                              const std::vector<Param>& params) override;

 private:
  Connection& inner_;
};

// "NAME:Type,NAME:Type" for the log line.
QString describeParams(const std::vector<Param>& params);

}  // namespace zentio::server
