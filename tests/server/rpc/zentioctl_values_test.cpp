// zentioctl's JSON for values and deltas, read without a server: numbers that do not fit the type asked for,
// array bounds beyond 32 bits and deep nesting are refused with a message, never wrapped or crashed on.

#include "delta_json.h"
#include "json_values.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

namespace zentioctl {
namespace {

using zentio::db::Variant;

// Feeds literal JSON to variantFromArgument and deltaFromJson and compares the variants and
// records that come back. A wrapper key such as int16 or currency picks the type of a value, while
// lowBound with items describes an array. Input that cannot be represented has to surface as
// std::invalid_argument, which is why the refusal tests name that exception.
TEST(ZentioctlValues, OutOfRangeNumbersAreRefused) {
  // The array cases turn on the upper bound, lowBound + count - 1: from 2147483647 two items would
  // end at 2147483648, and from -2147483648 an empty array would end at -2147483649. Neither fits
  // 32 bits.
  for (const char* text :
       {R"({"int16": 32768})", R"({"int16": -32769})", R"({"int16": 1.5})", R"({"int64": 9223372036854775808})",
        R"({"int64": 1e300})", R"({"int64": "12"})", R"({"currency": 1e300})",
        R"({"lowBound": 2147483647, "items": [1, 2]})", R"({"lowBound": 2147483648, "items": []})",
        R"({"lowBound": -2147483648, "items": []})", R"({"lowBound": 0.5, "items": [1]})"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(variantFromArgument(QString::fromUtf8(text)), std::invalid_argument);
  }
}

TEST(ZentioctlValues, NumbersAtTheEdgesOfTheirTypes) {
  struct Case {
    const char* text;
    Variant expected;
  };
  // Currency counts ten-thousandths, so -12.5 becomes -125000.
  for (const Case& c : {Case{R"({"int16": -32768})", Variant(std::int16_t{-32768})},
                        Case{R"({"int64": -9223372036854775808})", Variant(INT64_MIN)},
                        Case{R"({"int64": 9007199254740992})", Variant(std::int64_t{9007199254740992})},
                        Case{R"({"currency": -12.5})", Variant(zentio::db::Currency{-125000})}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(variantFromArgument(QString::fromUtf8(c.text)), c.expected);
  }
  // A single item at the highest index still fits, since both bounds are then 2147483647.
  const Variant array = variantFromArgument(QStringLiteral(R"({"lowBound": 2147483647, "items": ["x"]})"));
  EXPECT_EQ(array.lowBound(), INT_MAX);
  EXPECT_EQ(array.highBound(), INT_MAX);
  EXPECT_EQ(array.at(INT_MAX), Variant("x"));
}

TEST(ZentioctlValues, DeepNestingIsRefusedByTheJsonReader) {
  const QByteArray deep = QByteArray(R"([{"kind": "insert", "changed": {"A": )") + QByteArray(100000, '[') +
                          QByteArray(100000, ']') + "}}]";
  EXPECT_THROW(deltaFromJson(deep), std::invalid_argument);
  // Nesting that a person writes reads as nested arrays.
  const QByteArray usual =
      QByteArray(R"([{"kind": "insert", "changed": {"A": )") + QByteArray(100, '[') + QByteArray(100, ']') + "}}]";
  const auto records = deltaFromJson(usual);
  ASSERT_EQ(records.size(), 1u);
  Variant v = records[0].changed.at(0).value;
  int depth = 0;
  // The innermost array is empty and ends the loop, so 100 brackets give 99 steps down.
  while (v.kind() == Variant::Kind::Array && v.count() == 1) {
    v = v.at(0);
    ++depth;
  }
  EXPECT_EQ(depth, 99);
}

TEST(ZentioctlValues, DeltaRecords) {
  // The word "edit" becomes Modify, and a delete may come with an empty original.
  const auto records = deltaFromJson(
      R"([{"kind": "edit", "original": {"A": 1}, "changed": {"A": {"int16": 2}}}, {"kind": "delete", "original": {}}])");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].kind, zentio::server::UpdateKind::Modify);
  EXPECT_EQ(records[0].changed.at(0).value, Variant(std::int16_t{2}));
  EXPECT_EQ(records[1].kind, zentio::server::UpdateKind::Delete);
  // In turn: an object where the list of records belongs, an unknown kind, and a "changed" that is
  // not an object.
  for (const char* text :
       {R"({"kind": "insert"})", R"([{"kind": "upsert"}])", R"([{"kind": "insert", "changed": 1}])"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(deltaFromJson(text), std::invalid_argument);
  }
}

}  // namespace
}  // namespace zentioctl
