#pragma once

// Writes an OpenReply in protobuf wire format straight from the engine's values: no message object per row or
// value, text copied once as the engine holds it. The bytes parse as appserver::OpenReply.

#include "engines/database.h"

#include <string>

namespace zentio::server::rpc {

class OpenReplyEncoder final : public RowSink {
 public:
  void beginRow() override { row_.clear(); }
  void endRow() override;
  void null() override;
  void boolean(bool value) override;
  void int16(std::int16_t value) override;
  void int32(std::int32_t value) override;
  void int64(std::int64_t value) override;
  void real(double value) override;
  void text(const char* utf8, std::size_t size) override;
  void bytes(const char* data, std::size_t size) override;
  void dateTime(std::int64_t wallClockMsecs) override;
  void variant(const db::Variant& value) override;
  void columns(std::vector<ColumnInfo> columns) override;

  // The encoded reply; the encoder is empty afterwards.
  std::string take() { return std::move(out_); }

 private:
  void varintValue(unsigned tag, std::uint64_t value);
  void lengthValue(unsigned tag, const char* data, std::size_t size);

  std::string out_;
  std::string row_;  // the row being written: its length goes before it
};

}  // namespace zentio::server::rpc
