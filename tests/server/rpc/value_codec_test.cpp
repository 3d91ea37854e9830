// Values from the wire are a peer's input: an array whose bounds do not fit a variant array is refused, and the
// bounds that do fit come through exactly. Date-times travel as their wall-clock digits, to the millisecond.

#include "wire/value_codec.h"
#include "util/exceptions.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <climits>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace zentio::server::rpc {
namespace {

appserver::Value arrayOnTheWire(int lowBound, int items) {
  appserver::Value value;
  appserver::ValueArray* array = value.mutable_array();
  array->set_low_bound(lowBound);
  for (int i = 0; i < items; ++i) array->add_items()->set_int32_value(i);
  return value;
}

TEST(ValueCodec, ArrayBoundsBeyond32BitsAreRefused) {
  for (const auto& [low, items] : {std::pair{INT_MAX, 2}, std::pair{INT_MAX - 1, 3}, std::pair{INT_MIN, 0}}) {
    SCOPED_TRACE(testing::Message() << low << " with " << items << " items");
    EXPECT_THROW(fromWire(arrayOnTheWire(low, items)), std::invalid_argument);
  }
}

TEST(ValueCodec, ArraysAtTheEdgesOfTheRangeKeepTheirBounds) {
  for (const auto& [low, items] :
       {std::pair{INT_MAX, 1}, std::pair{INT_MIN, 2}, std::pair{INT_MAX, 0}, std::pair{-1, 3}}) {
    SCOPED_TRACE(testing::Message() << low << " with " << items << " items");
    const db::Variant array = fromWire(arrayOnTheWire(low, items));
    EXPECT_EQ(array.lowBound(), low);
    EXPECT_EQ(array.count(), items);
    if (items > 0) {
      EXPECT_EQ(array.at(array.highBound()), db::Variant(items - 1));
    }
    // Indexes far outside the bounds are refused, not wrapped into them.
    EXPECT_THROW(array.at(low == INT_MAX ? INT_MIN : INT_MAX), EVariantBoundsError);
    if (low > INT_MIN) {
      EXPECT_THROW(array.at(low - 1), EVariantBoundsError);
    }
    appserver::Value back;
    toWire(array, &back);
    EXPECT_EQ(back.array().low_bound(), low);
    EXPECT_EQ(back.array().items_size(), items);
  }
}

struct DateTimeCase {
  const char* name;
  QDateTime value;
  std::int64_t wire;  // the wall-clock digits as milliseconds from 1970-01-01 00:00
};

TEST(ValueCodec, DateTimesTravelAsTheirWallClockDigitsToTheMillisecond) {
  const DateTimeCase cases[] = {
      {"Epoch", QDateTime(QDate(1970, 1, 1), QTime(0, 0)), 0},
      {"LastMillisecondBefore1970", QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 999)), -1},
      {"WithMilliseconds", QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30, 123)), 1714558830123},
      {"Before1900", QDateTime(QDate(1899, 12, 30), QTime(12, 0, 0, 1)), -2209118399999},
      {"FirstDay", QDateTime(QDate(1, 1, 1), QTime(0, 0)), -62135596800000},
      {"LastMillisecond", QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)), 253402300799999},
      {"LeapDay", QDateTime(QDate(2000, 2, 29), QTime(23, 0, 0, 500)), 951865200500},
  };
  for (const DateTimeCase& c : cases) {
    SCOPED_TRACE(c.name);
    appserver::Value wire;
    toWire(db::Variant(c.value), &wire);
    EXPECT_EQ(wire.datetime_msecs(), c.wire);
    const QDateTime back = fromWire(wire).toDateTime();
    EXPECT_EQ(back.date(), c.value.date());
    EXPECT_EQ(back.time(), c.value.time());
    EXPECT_EQ(back, c.value);
  }
  // Far outside the calendar the general conversion answers, as for any peer's number.
  for (const std::int64_t far : {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(),
                                 std::int64_t{-62135596800001}, std::int64_t{253402300800000}}) {
    SCOPED_TRACE(far);
    appserver::Value wire;
    wire.set_datetime_msecs(far);
    EXPECT_NO_THROW((void)fromWire(wire));
  }
}

}  // namespace
}  // namespace zentio::server::rpc
