/*
 * Checks the whole-number conversions against tables of hand-worked results, concentrating on
 * ties, range edges and values that are not finite. Plain tests compare returned values; the
 * FailingConversion tests pass a lambda to expectStop, which checks the kind of stop and that the
 * report names the site handed to the conversion. Values are long double throughout, because a
 * narrower type would lose the small offsets from a tie that decide several cases.
 */
#include "listing/integer_conversion.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "tests/stop_capture.h"

namespace tervix {
namespace {

constexpr FailureSite SITE{0x4200, 0x00F0};
// The text form of SITE as failureReport prints it; the two must change together.
constexpr std::string_view SITE_ADDRESS = "4200:00F0";

// One expected result serves both widths, so `whole` has to fit in 16 bits.
struct RoundingCase {
  long double value;
  std::int32_t whole;
};

// Ties go to the even neighbour; the value is taken in extended precision, so
// a value just off a tie (not representable as a float) still decides.
constexpr RoundingCase ROUNDINGS[] = {
    {2.5L, 2},           {3.5L, 4},
    {-2.5L, -2},         {-3.5L, -4},
    {0.5L, 0},           {-0.5L, 0},
    {1.5L, 2},           {2.4999999999L, 2},
    {2.5000000001L, 3},  {-0.4L, 0},
    {359.5L, 360},       {32767.0L, 32767},
    {-32768.0L, -32768}, {32767.49L, 32767},
    {-32768.5L, -32768},  // a tie that rounds back into the range
};

// For -32768.5 the magnitude has whole part 32768 and a rest of exactly one half; 32768 is even,
// so it stays, and a negative value may reach 32767 + 1.
TEST(IntegerConversion, RoundsToNearestWithTiesToEven) {
  for (const RoundingCase& c : ROUNDINGS) {
    SCOPED_TRACE(static_cast<double>(c.value));
    EXPECT_EQ(toInt16(c.value, SITE), c.whole);
    EXPECT_EQ(toInt32(c.value, SITE), c.whole);
  }
}

TEST(IntegerConversion, Int32ReachesTheEdgesOfItsRange) {
  EXPECT_EQ(toInt32(2147483647.0L, SITE), 2147483647);
  EXPECT_EQ(toInt32(2147483647.49L, SITE), 2147483647);
  // Written as a subtraction because 2147483648 does not fit a 32-bit int, so the negated literal
  // would have a wider type.
  EXPECT_EQ(toInt32(-2147483648.0L, SITE), -2147483647 - 1);
  EXPECT_EQ(toInt32(-2147483648.5L, SITE), -2147483647 - 1);
  EXPECT_EQ(toInt32(40000.0L, SITE), 40000);
}

// stopWithFailure reports through the memory platform, which ends the run by
// throwing; the console then holds the message and the site.
class FailingConversion : public testing::Test {
 protected:
  template <typename Call>
  void expectStop(Call call, std::string_view message) {
    std::optional<Failure> failure = stopOf(call);
    // A failed ASSERT returns from this helper only, before the empty optional is read; the
    // caller's loop goes on with its next value.
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(messageText(failure->kind), message);
    EXPECT_NE(failureReport(*failure).find(SITE_ADDRESS), std::string::npos)
        << failureReport(*failure);
  }
};

// -32768.500001 is just past the tie, so its magnitude rounds to 32769, one above the negative
// limit. 1E30, the infinities and NaN have a power of 63 or more and stop before any rounding.
TEST_F(FailingConversion, Int16OverflowsOutsideItsRange) {
  constexpr long double OUTSIDE[] = {
      32767.5L,  // a tie that rounds up to 32768
      32768.0L,
      -32768.500001L,
      -32769.0L,
      1E30L,
      std::numeric_limits<long double>::infinity(),
      -std::numeric_limits<long double>::infinity(),
      std::numeric_limits<long double>::quiet_NaN(),
  };
  for (long double value : OUTSIDE) {
    SCOPED_TRACE(static_cast<double>(value));
    expectStop([value] { toInt16(value, SITE); }, "Overflow");
  }
}

TEST_F(FailingConversion, Int32OverflowsOutsideItsRange) {
  constexpr long double OUTSIDE[] = {
      2147483647.5L,  // a tie that rounds up to 2^31
      2147483648.0L,
      -2147483648.51L,
      -2147483649.0L,
      std::numeric_limits<long double>::infinity(),
      std::numeric_limits<long double>::quiet_NaN(),
  };
  for (long double value : OUTSIDE) {
    SCOPED_TRACE(static_cast<double>(value));
    expectStop([value] { toInt32(value, SITE); }, "Overflow");
  }
}

// -1E-30 has no whole bits but is not zero, so it goes one down to -1. 1E30 lies above 2^63 and
// comes back unchanged. EXPECT_EQ treats both zeros as equal, so the sign of a zero is not checked
// here.
TEST(IntegerConversion, WholePartIsTheFloor) {
  struct FloorCase {
    long double value;
    long double whole;
  };
  constexpr FloorCase FLOORS[] = {
      {-0.5L, -1.0L},   {2.5L, 2.0L},     {-2.0L, -2.0L}, {0.0L, 0.0L},
      {359.9L, 359.0L}, {-1E-30L, -1.0L}, {1E30L, 1E30L},
  };
  for (const FloorCase& c : FLOORS) {
    SCOPED_TRACE(static_cast<double>(c.value));
    EXPECT_EQ(wholePart(c.value), c.whole);
  }
  // Beyond every integer range it still never fails.
  EXPECT_TRUE(
      std::isinf(wholePart(-std::numeric_limits<long double>::infinity())));
}

// The quotient is cut towards zero: -725 = -2 * 360 - 5 leaves -5, and the sign of b has no
// effect. HIGHEST is smaller in magnitude than LOWEST, so it is its own remainder.
TEST(IntegerConversion, LongRemainderTakesTheSignOfTheDividend) {
  struct RemainderCase {
    std::int32_t a;
    std::int32_t b;
    std::int32_t remainder;
  };
  constexpr std::int32_t LOWEST = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t HIGHEST = std::numeric_limits<std::int32_t>::max();
  constexpr RemainderCase REMAINDERS[] = {
      {-7, 360, -7},
      {725, 360, 5},
      {-725, 360, -5},
      {725, -360, 5},
      {-725, -360, -5},
      {720, 360, 0},
      {0, 7, 0},
      {359, 360, 359},
      {LOWEST, -1, 0},
      {LOWEST, 360, -128},  // -2147483648 = -5965232 * 360 - 128
      {HIGHEST, LOWEST, HIGHEST},
      {LOWEST, HIGHEST, -1},
  };
  for (const RemainderCase& c : REMAINDERS) {
    SCOPED_TRACE(std::to_string(c.a) + " % " + std::to_string(c.b));
    EXPECT_EQ(longRemainder(c.a, c.b, SITE), c.remainder);
  }
}

// A zero dividend stops as well, since the divisor is checked before anything is divided.
TEST_F(FailingConversion, LongRemainderByZeroStops) {
  expectStop([] { longRemainder(725, 0, SITE); }, "Division by zero");
  expectStop([] { longRemainder(0, 0, SITE); }, "Division by zero");
}

}  // namespace
}  // namespace tervix
