#pragma once

// Variant <-> wire Value, one to one: empty and null stay distinct, arrays keep their low bound, dates travel as
// wall-clock time.

#include "db/variant.h"
#include "wire/delta.h"
#include "wire/query_result.h"

#include "appserver.pb.h"

namespace zentio::server::rpc {

void toWire(const db::Variant& value, appserver::Value* out);
// A date and time as the wire counts it: its wall-clock digits as if they were UTC.
std::int64_t wallClockMsecs(const QDateTime& value);
db::Variant fromWire(const appserver::Value& value);

appserver::FieldType toWire(db::FieldType type);
db::FieldType fromWire(appserver::FieldType type);

void toWire(const Param& param, appserver::Parameter* out);
Param fromWire(const appserver::Parameter& param);

void toWire(const QueryResult& result, appserver::OpenReply* out);
QueryResult fromWire(const appserver::OpenReply& reply);

void toWire(const DeltaRecord& record, appserver::DeltaRecord* out);
DeltaRecord fromWire(const appserver::DeltaRecord& record);

void toWire(const std::vector<RecordError>& errors, const std::vector<RefreshedRow>& refreshed,
            appserver::ApplyReply* out);
// The record errors; the refreshed rows go to *refreshed when it is given.
std::vector<RecordError> fromWire(const appserver::ApplyReply& reply, std::vector<RefreshedRow>* refreshed);

inline QString text(const std::string& s) {
  return QString::fromStdString(s);
}
inline std::string text(const QString& s) {
  return s.toStdString();
}

}  // namespace zentio::server::rpc
