/*
 * Pins down how a Variant tags, converts, compares and stores its values, by building one from a
 * C++ value and reading it back by another route. Numeric conversions that cannot be done must
 * throw a typed exception, and the wording of two of those messages is fixed as well. Two kinds of
 * comparison run through the tests: == keeps kinds apart, while sameValue matches numbers and
 * numeric text across kinds. The tests share no state, so they can run in any order.
 */
#include "db/variant.h"

#include "support/error_message.h"
#include "util/delphi_format.h"
#include "util/exceptions.h"

#include <gtest/gtest.h>

using zentio::EVariantBoundsError;
using zentio::EVariantTypeCastError;
using namespace zentio::db;

TEST(Variant, EmptyAndNullAreDistinct) {
  Variant empty;
  Variant null = Variant::null();
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_FALSE(empty.isNull());
  EXPECT_TRUE(null.isNull());
  EXPECT_FALSE(null.isEmpty());
  EXPECT_NE(empty, null);
  EXPECT_FALSE(empty.sameValue(null));
  // Empty reads as zero or blank; null cannot be read as a number.
  EXPECT_EQ(empty.toInt(), 0);
  EXPECT_EQ(empty.toString(), QString());
  EXPECT_THROW(null.toInt(), EVariantTypeCastError);
  EXPECT_EQ(null.toDisplayString(), QString());
}

// The C++ type of the argument picks the code, which is why the small and the 64-bit integers are
// spelled with their exact types: a bare 2 is an int and would report varInteger.
TEST(Variant, TypeCodes) {
  struct Case {
    Variant value;
    int code;
  } cases[] = {
      {Variant(), varEmpty},
      {Variant::null(), varNull},
      {Variant(std::int16_t{2}), varSmallint},
      {Variant(3), varInteger},
      {Variant(std::int64_t{4}), varInt64},
      {Variant(5.5), varDouble},
      {Variant(Currency{12345}), varCurrency},
      {Variant(QDateTime(QDate(2024, 1, 2), QTime(3, 4))), varDate},
      {Variant(true), varBoolean},
      {Variant("text"), varString},
      {Variant(QByteArray("ab")), varArray | varByte},
      {Variant::array(0, 2), varArray | varVariant},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.varType(), c.code) << Variant::typeName(c.code).toStdString();
}

TEST(Variant, ConversionsFollowTheSuiteRules) {
  EXPECT_EQ(Variant("42").toInt(), 42);
  EXPECT_EQ(Variant(" 42 ").toInt(), 42);
  // True converts to -1, not 1, so arithmetic on converted booleans has to allow for the sign.
  EXPECT_EQ(Variant(true).toInt(), -1);
  EXPECT_EQ(Variant(2.5).toInt(), 2);  // halves to even
  // Truncation would give 3 here, and rounding halves up would give 3 for the 2.5 above; the pair
  // together leaves only rounding to even.
  EXPECT_EQ(Variant(3.5).toInt(), 4);
  EXPECT_DOUBLE_EQ(Variant("2.25").toDouble(), 2.25);
  EXPECT_EQ(Variant(7).toString(), "7");
  EXPECT_EQ(Variant(true).toString(), "True");
  EXPECT_TRUE(Variant("true").toBool());
  EXPECT_FALSE(Variant(0).toBool());
  EXPECT_EQ(Variant(70000).varType(), varInteger);
  // 70000 is past 32767, the top of a 16-bit integer; the conversion must throw and not wrap round
  // to 4464.
  EXPECT_THROW(Variant(70000).toInt16(), EVariantTypeCastError);
}

TEST(Variant, ConversionErrorNamesBothTypes) {
  try {
    Variant("abc").toInt();
    // FAIL leaves the test at once, so a conversion that quietly succeeds cannot pass for lack of
    // an exception.
    FAIL() << "a text that is no number must not convert";
  } catch (const EVariantTypeCastError& e) {
    EXPECT_EQ(e.message(), "No se puede convertir un valor de tipo (String) al tipo (Integer)");
  }
  try {
    Variant::null().toDouble();
    FAIL();
  } catch (const EVariantTypeCastError& e) {
    EXPECT_EQ(e.message(), "No se puede convertir un valor de tipo (Null) al tipo (Double)");
  }
}

TEST(Variant, DatesConvertToSerialDays) {
  // Day zero is 30 December 1899, so 1 January 1900 is day 2 and noon adds a half: 2.5.
  const Variant d(QDateTime(QDate(1900, 1, 1), QTime(12, 0)));
  EXPECT_DOUBLE_EQ(d.toDouble(), 2.5);
  EXPECT_EQ(Variant(2.5).toDateTime(), QDateTime(QDate(1900, 1, 1), QTime(12, 0)));
}

// Dates are kept as their wall-clock count: they come back with the same digits, compare by them, and read as the
// same serial days and texts as the values they were made from, on both sides of the zero date and of the calendar's
// range; an invalid date stays invalid.
TEST(Variant, DatesKeepTheirWallClockDigits) {
  const QDateTime cases[] = {
      QDateTime(QDate(1970, 1, 1), QTime(0, 0)),
      QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 999)),
      QDateTime(QDate(2024, 3, 31), QTime(2, 30, 0, 250)),
      QDateTime(QDate(1899, 12, 29), QTime(18, 0)),
      QDateTime(QDate(1, 1, 1), QTime(0, 0)),
      QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)),
      QDateTime(QDate(-44, 3, 15), QTime(12, 0)),
      QDateTime(QDate(12000, 1, 1), QTime(1, 2, 3)),
  };
  for (const QDateTime& value : cases) {
    SCOPED_TRACE(value.toString(Qt::ISODateWithMs).toStdString());
    const Variant v(value);
    EXPECT_EQ(v.kind(), Variant::Kind::DateTime);
    EXPECT_EQ(v.toDateTime().date(), value.date());
    EXPECT_EQ(v.toDateTime().time(), value.time());
    EXPECT_EQ(Variant::fromWallClock(v.toWallClockMsecs()), v);
    EXPECT_DOUBLE_EQ(v.toDouble(), zentio::util::dateTimeToSerial(value));
    EXPECT_EQ(v.toString(), zentio::util::dateTimeToStr(value));
    // One millisecond is enough to make two dates differ, so the stored count must not be rounded
    // to anything coarser.
    EXPECT_NE(v, Variant(value.addMSecs(1)));
    EXPECT_TRUE(v.sameValue(Variant(value)));
  }
  EXPECT_EQ(Variant::fromWallClock(0).toDateTime(), QDateTime(QDate(1970, 1, 1), QTime(0, 0)));
  const Variant invalid{QDateTime()};
  EXPECT_EQ(invalid.kind(), Variant::Kind::DateTime);
  EXPECT_FALSE(invalid.toDateTime().isValid());
  EXPECT_EQ(invalid, Variant(QDateTime()));
  // A count of zero is a real date, midnight on 1 January 1970, so it cannot double as the mark
  // for an invalid one.
  EXPECT_NE(invalid, Variant(QDateTime(QDate(1970, 1, 1), QTime(0, 0))));
}

TEST(Variant, ArraysKeepBoundsAndCopyByValue) {
  Variant a = Variant::array(1, 3);
  EXPECT_EQ(a.lowBound(), 1);
  EXPECT_EQ(a.highBound(), 3);
  EXPECT_TRUE(a.at(2).isEmpty());
  a[1] = Variant("first");
  Variant copy = a;
  copy[1] = Variant("changed");
  EXPECT_EQ(a.at(1).toString(), "first");
  EXPECT_EQ(copy.at(1).toString(), "changed");
  EXPECT_THROW(a.at(0), EVariantBoundsError);
  EXPECT_THROW(a.at(4), EVariantBoundsError);
  // redim takes the new high bound, not a length: the array runs from 1 to 5 afterwards and keeps
  // its elements.
  a.redim(5);
  EXPECT_EQ(a.highBound(), 5);
  EXPECT_EQ(a.at(1).toString(), "first");
  EXPECT_THROW(Variant(1).at(0), EVariantTypeCastError);
  // arrayOf counts from 0, so two elements give a high bound of 1.
  EXPECT_EQ(Variant::arrayOf({Variant(1), Variant("x")}).highBound(), 1);
}

TEST(Variant, SameValueComparesAcrossNumericKinds) {
  EXPECT_TRUE(Variant(std::int16_t{5}).sameValue(Variant(5.0)));
  EXPECT_TRUE(Variant("5").sameValue(Variant(5)));
  // Text that is no number makes sameValue answer false, although converting the same text with
  // toInt throws.
  EXPECT_FALSE(Variant("abc").sameValue(Variant(5)));
  EXPECT_FALSE(Variant(std::int16_t{5}) == Variant(5));  // strict equality keeps kinds apart
}
