// The client reads an open's reply from its bytes: every kind of value comes out as the generated codec reads it,
// from the protobuf library's bytes and from the server's own encoder alike; unknown fields are skipped, and bytes
// cut short or of the wrong shape are refused, never read past.

#include "wire/open_reply_decoder.h"
#include "rpc/open_reply_encoder.h"
#include "wire/value_codec.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <iterator>
#include <stdexcept>
#include <string>

namespace zentio::server::rpc {
namespace {

using db::Variant;

QueryResult everyKind() {
  QueryResult result;
  result.columns = {{QStringLiteral("COD_EMPL"), db::FieldType::Integer, 0, true, true},
                    {QStringLiteral("NOM_EMPL"), db::FieldType::String, 40, false, false},
                    {QStringLiteral("ACT_HORA"), db::FieldType::DateTime, 0, false, false}};
  Variant array = Variant::array(-1, 1);
  array.setAt(-1, Variant(7));
  array.setAt(1, Variant(QStringLiteral("b")));
  result.rows = {
      {Variant(std::int16_t{-3}), Variant(-70000), Variant(std::int64_t{-5000000000}), Variant(-0.25),
       Variant(db::Currency{-123456}), Variant(QStringLiteral("Ñandú €")), Variant(true), Variant(false)},
      {Variant::null(), Variant(), Variant(QDateTime(QDate(1899, 12, 30), QTime(12, 0, 0, 1))),
       Variant(QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30, 123))), Variant(QByteArray("\0\1\xff", 3)),
       Variant(QString()), array},
      {},
  };
  return result;
}

std::string protobufBytes(const QueryResult& result) {
  appserver::OpenReply reply;
  toWire(result, &reply);
  return reply.SerializeAsString();
}

void expectSame(const QueryResult& got, const QueryResult& want) {
  ASSERT_EQ(got.columns.size(), want.columns.size());
  for (std::size_t c = 0; c < want.columns.size(); ++c) {
    EXPECT_EQ(got.columns[c].name, want.columns[c].name);
    EXPECT_EQ(got.columns[c].type, want.columns[c].type);
    EXPECT_EQ(got.columns[c].size, want.columns[c].size);
    EXPECT_EQ(got.columns[c].required, want.columns[c].required);
    EXPECT_EQ(got.columns[c].inKey, want.columns[c].inKey);
  }
  ASSERT_EQ(got.rows.size(), want.rows.size());
  for (std::size_t r = 0; r < want.rows.size(); ++r) {
    SCOPED_TRACE(testing::Message() << "row " << r);
    EXPECT_EQ(got.rows[r], want.rows[r]);
  }
}

TEST(OpenReplyDecoder, EveryKindOfValueReadsAsTheGeneratedCodecReadsIt) {
  const QueryResult result = everyKind();
  const std::string bytes = protobufBytes(result);
  appserver::OpenReply parsed;
  ASSERT_TRUE(parsed.ParseFromString(bytes));
  const QueryResult want = fromWire(parsed);
  expectSame(decodeOpenReply(bytes.data(), bytes.size()), want);
  expectSame(want, result);  // the codec itself keeps every value, empty and null apart
  const QDateTime stamp = want.rows[1][3].toDateTime();
  EXPECT_EQ(stamp.date(), QDate(2024, 5, 1));
  EXPECT_EQ(stamp.time(), QTime(10, 20, 30, 123));
}

TEST(OpenReplyDecoder, TheServersEncoderAndTheDecoderAgree) {
  const QueryResult result = everyKind();
  OpenReplyEncoder encoder;
  encoder.columns(result.columns);
  for (const auto& row : result.rows) {
    encoder.beginRow();
    for (const Variant& v : row) encoder.variant(v);
    encoder.endRow();
  }
  const std::string bytes = encoder.take();
  expectSame(decodeOpenReply(bytes.data(), bytes.size()), result);
}

TEST(OpenReplyDecoder, UnknownFieldsAreSkippedAndAOneofKeepsItsLastField) {
  // Top level: a column, an unknown varint (field 15), a row whose value holds an unknown fixed32, a text and then
  // an int32 (the int32 wins), and an unknown length-delimited field inside the row.
  std::string value;
  value += '\x7d';  // field 15, fixed32
  value += std::string("\1\2\3\4", 4);
  value += '\x4a';  // text
  value += '\x01';
  value += 'x';
  value += '\x28';  // int32 = 5
  value += '\x05';
  std::string row;
  row += '\x0a';
  row += static_cast<char>(value.size());
  row += value;
  row += '\x7a';  // field 15, length 2
  row += "\x02zz";
  appserver::Column column;
  column.set_name("A");
  const std::string columnBytes = column.SerializeAsString();
  std::string reply;
  reply += '\x0a';
  reply += static_cast<char>(columnBytes.size());
  reply += columnBytes;
  reply += "\x78\x96\x01";  // field 15, varint 150
  reply += '\x12';
  reply += static_cast<char>(row.size());
  reply += row;
  appserver::OpenReply parsed;
  ASSERT_TRUE(parsed.ParseFromString(reply));
  const QueryResult got = decodeOpenReply(reply.data(), reply.size());
  expectSame(got, fromWire(parsed));
  ASSERT_EQ(got.rows.size(), 1U);
  EXPECT_EQ(got.rows[0], std::vector<Variant>{Variant(5)});
}

TEST(OpenReplyDecoder, BytesCutShortOrOfTheWrongShapeAreRefused) {
  const std::string bytes = protobufBytes(everyKind());
  // Every cut: either what is left is whole messages, or the reply is refused; nothing is read past the end.
  int refused = 0;
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    const std::string head = bytes.substr(0, cut);
    try {
      (void)decodeOpenReply(head.data(), head.size());
    } catch (const std::invalid_argument&) {
      ++refused;
    }
  }
  EXPECT_GT(refused, static_cast<int>(bytes.size()) / 2);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"RowsAsAVarint", std::string("\x10\x01", 2)},
      {"LengthPastTheEnd", std::string("\x12\x05\x0a", 3)},
      {"ValueTextAsAVarint", std::string("\x12\x04\x0a\x02\x48\x01", 6)},
      {"EndlessVarint", std::string("\x78\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01", 12)},
      {"Group", std::string("\x7b", 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW((void)decodeOpenReply(c.bytes.data(), c.bytes.size()), std::invalid_argument);
  }
}

TEST(OpenReplyDecoder, TextsRepeatedDownAColumnComeOutAsTheirOwnValues) {
  // Values that repeat, differ in one byte or in length, the empty text, long texts, and a column whose texts stop
  // repeating (and so stops being looked up) before it repeats again.
  const QString longText = QString(70, QLatin1Char('x'));
  const QString values[] = {QStringLiteral("S"),
                            QStringLiteral("N"),
                            QStringLiteral("S"),
                            QStringLiteral("SS"),
                            QString(),
                            QStringLiteral("S"),
                            QStringLiteral("Ñ"),
                            QStringLiteral("Ñ"),
                            longText,
                            longText,
                            longText + QLatin1Char('y')};
  QueryResult result;
  result.columns = {{QStringLiteral("A"), db::FieldType::String, 80, false, false},
                    {QStringLiteral("B"), db::FieldType::String, 10, false, false}};
  for (int i = 0; i < 600; ++i) {
    const QString& a = values[static_cast<std::size_t>(i) % std::size(values)];
    const QString b = i < 300 ? QString::number(i) : QString::number(i % 3);
    result.rows.push_back({Variant(a), Variant(b), Variant(i)});
  }
  const std::string bytes = protobufBytes(result);
  expectSame(decodeOpenReply(bytes.data(), bytes.size()), result);
}

}  // namespace
}  // namespace zentio::server::rpc
