// Values from the wire are a peer's input: an array whose bounds do not fit a variant array is refused, and the
// bounds that do fit come through exactly.

#include "rpc/value_codec.h"
#include "util/exceptions.h"

#include <gtest/gtest.h>

#include <climits>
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

}  // namespace
}  // namespace zentio::server::rpc
