
/*
 * Pins the chain from a number to its golden_coordinate, and from there to coordinate_fraction or
 * circle_magnitude. Most values are compared as exact doubles, so a change in the last bit fails;
 * one table compares the ten decimals of the printed form instead. Zero, numbers too large for a
 * double to hold exactly, and order across the 64-bit range have tests of their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "models/types.hpp"

namespace zorvindle {
namespace {

// The buffer holds any double: the longest takes a sign, 309 digits, a point, ten decimals and the
// ending null, 322 characters in all.
std::string fixed10(double v) {
  char text[400];
  std::snprintf(text, sizeof text, "%.10f", v);
  return text;
}

// f is the part of c above its whole number. For 10, c is 5.234321208421615 and f is
// 0.23432120842161464; f shows more digits because doubles lie closer together near zero.
struct coordinate_case {
  std::uint64_t n;
  double c;
  double f;
};

TEST(GoldenCoordinate, WorkedValuesAreExact) {
  const coordinate_case cases[] = {
      {1, 0.4493492416399493, 0.4493492416399493},
      {2, 1.8897693320525057, 0.8897693320525057},
      {3, 2.7323610702292283, 0.7323610702292283},
      {10, 5.234321208421615, 0.23432120842161464},
      {1000, 14.804265141984946, 0.8042651419849456},
      {9007199254740993ULL, 76.79161403350544, 0.7916140335054394},
      {18446744073709551615ULL, 92.63623502804356, 0.6362350280435578},
  };
  for (const auto& k : cases) {
    const double c = golden_coordinate(k.n);
    EXPECT_EQ(c, k.c) << "n = " << k.n;
    EXPECT_EQ(coordinate_fraction(c), k.f) << "n = " << k.n;
  }
}

// isinf accepts either sign, so the sign is tested as well.
TEST(GoldenCoordinate, ZeroGivesNegativeInfinityAndNaNFraction) {
  const double c = golden_coordinate(0);
  EXPECT_TRUE(std::isinf(c) && c < 0);
  EXPECT_TRUE(std::isnan(coordinate_fraction(c)));
}

// The second number is 2^53 + 1, which has no double of its own and rounds to 2^53.
TEST(GoldenCoordinate, NumbersSharingADoubleShareTheCoordinate) {
  EXPECT_EQ(golden_coordinate(9007199254740992ULL), golden_coordinate(9007199254740993ULL));
}

// Each entry must reach k while the number just below it must not. For k = 5 that is 9, at 5.015,
// with 8 still at 4.771. The list starts at 2, so n - 1 never gets to zero.
TEST(GoldenCoordinate, SmallestNumbersReachingEachInteger) {
  const std::uint64_t first[] = {2, 3, 4, 6, 9, 15, 24};
  for (int k = 1; k <= 7; ++k) {
    const std::uint64_t n = first[k - 1];
    EXPECT_GE(golden_coordinate(n), k) << "n = " << n;
    EXPECT_LT(golden_coordinate(n - 1), k) << "n = " << n - 1;
  }
  EXPECT_EQ(golden_coordinate(8), 4.770609512877618);
  EXPECT_EQ(golden_coordinate(9), 5.015372898818508);
}

TEST(GoldenCoordinate, NeverDecreasesAcrossTheRange) {
  std::vector<std::uint64_t> numbers = {1, 18446744073709551615ULL};
  for (int shift = 1; shift < 64; ++shift) {
    // For shift 1, 2 - 3 wraps to the largest 64-bit number, which is still a valid input. Repeats
    // such as 1 do no harm, because neighbours may be equal.
    for (std::uint64_t delta : {1ULL, 0ULL, 3ULL}) numbers.push_back((1ULL << shift) - delta);
  }
  std::sort(numbers.begin(), numbers.end());
  for (std::size_t k = 1; k < numbers.size(); ++k) {
    const double c = golden_coordinate(numbers[k]);
    EXPECT_GE(c, golden_coordinate(numbers[k - 1])) << "n = " << numbers[k];
    EXPECT_GE(c, 0.4493492416399493);
    EXPECT_LE(c, 92.63623502804356);
  }
}

TEST(CircleMagnitude, TraceForTen) {
  // The trace's coordinate as a literal, apart from golden_coordinate, and
  // the trace's magnitude: sqrt((cos a + 1)^2 + sin^2 a) for a = pi c.
  EXPECT_EQ(golden_coordinate(10), 5.234321208421615);
  // Without its full turns the angle is 1.2343 pi, with cosine -0.7411 and sine -0.6714; the root
  // of 0.2589^2 + 0.6714^2 is 0.7196.
  EXPECT_EQ(circle_magnitude(5.234321208421615), 0.7196324029023846);
}

// The magnitude nears 0 at odd coordinates and 2 at even ones: 135140 lies just above 25 and gives
// 0.0000202336, while 2 lies near 2 and gives 1.97.
TEST(CircleMagnitude, WorkedLines) {
  struct line_case {
    std::uint64_t n;
    const char* c;
    const char* m;
  };
  const line_case cases[] = {
      {1, "0.4493492416", "1.5221388795"},       {2, "1.8897693321", "1.9700939320"},
      {3, "2.7323610702", "0.8162627195"},       {9, "5.0153728988", "0.0482906925"},
      {10, "5.2343212084", "0.7196324029"},      {1000, "14.8042651420", "0.6052766853"},
      {135140, "25.0000064406", "0.0000202336"}, {18446744073709551615ULL, "92.6362350280", "1.0816215087"},
  };
  for (const auto& k : cases) {
    const double c = golden_coordinate(k.n);
    EXPECT_EQ(fixed10(c), k.c) << "n = " << k.n;
    EXPECT_EQ(fixed10(circle_magnitude(c)), k.m) << "n = " << k.n;
  }
}

TEST(CircleMagnitude, ProductAndSumAreRoundedSeparately) {
  // Fusing c1 * c1 + s2 would give 1.9700939320275441 for n = 2, and the
  // closed form 2|cos(a/2)| would give 1.8961050091344926 for n = 5.
  EXPECT_EQ(circle_magnitude(golden_coordinate(2)), 1.970093932027544);
  EXPECT_EQ(circle_magnitude(golden_coordinate(5)), 1.8961050091344924);
  EXPECT_EQ(circle_magnitude(golden_coordinate(135140)), 2.023362351636521e-05);
}

// Zero's coordinate is negative infinity, whose sine and cosine are NaN, and that carries through
// to the magnitude.
TEST(CircleMagnitude, ZeroGivesNaN) { EXPECT_TRUE(std::isnan(circle_magnitude(golden_coordinate(0)))); }

}  // namespace
}  // namespace zorvindle
