/*
 * Checks summarize_state slot by slot on worked examples and on constant, NaN, infinite and
 * underflowing states. Each test sends a state through summary_of, which returns the filled
 * vector, and compares the slots together with expect_slots or singly. Comparisons are exact, so
 * reordering the floating-point operations inside summarize_state can fail them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "models/types.hpp"

namespace zorvindle {
namespace {

// The natural log of 1e-10: a log slot reads this where its argument is zero, tiny or NaN.
constexpr double LOG_OF_FLOOR = -23.025850929940457;
constexpr double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

summary_vector summary_of(const state_vector& x) {
  summary_vector out;
  out.fill(12345.0);  // every slot must be written
  summarize_state(x, out);
  return out;
}

// Slots compared bit for bit; NaN only where NaN is expected.
void expect_slots(const summary_vector& got, const summary_vector& expected) {
  for (std::size_t k = 0; k < NODE_COUNT; ++k) {
    if (std::isnan(expected[k])) {
      EXPECT_TRUE(std::isnan(got[k])) << "slot " << k << " is " << got[k];
    } else {
      EXPECT_EQ(got[k], expected[k]) << "slot " << k;
    }
  }
}

TEST(SummarizeState, WorkedExamplesAndPlainEdges) {
  // For 0 to 7, slot 4 is log(7 - 0) and slot 5 is 140 / 8 = 17.5, the mean square. With eight
  // equal values the spread is zero, yet slot 2 stays finite because its divisor is floored: 0.25
  // / 1e-30 is about 2.5e29.
  const std::pair<state_vector, summary_vector> cases[] = {
      {{0, 1, 2, 3, 4, 5, 6, 7},
       {1.252762968495368, 0.8291140383017661, 2.6666666666666665, 0.0, 1.9459101490553132, 17.5, 0.0,
        0.5663954749208014}},
      {{1, -1, 1, -1, 1, -1, 1, -1}, {0.0, 0.0, -1.0, 1.0, 0.6931471805599453, 1.0, 0.0, 0.0}},
      {{0, 0, 0, 0, 0, 0, 0, 0},
       {LOG_OF_FLOOR, LOG_OF_FLOOR, 0.0, 0.0, LOG_OF_FLOOR, 0.0, 0.0, LOG_OF_FLOOR}},
      {{0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5},
       {std::log(0.5), LOG_OF_FLOOR, 2.4999999999999997e+29, 0.0, LOG_OF_FLOOR, 0.25, 0.0, LOG_OF_FLOOR}},
  };
  for (const auto& [x, expected] : cases) expect_slots(summary_of(x), expected);
}

TEST(SummarizeState, MeanOffByAnUlpLeavesTinySkewness) {
  // 0.1 added eight times in turn gives 0.7999999999999999, so the mean misses 0.1 and the
  // deviations are not quite zero.
  const summary_vector out = summary_of({0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1});
  EXPECT_EQ(out[6], 2.138211768073739e-20);
  EXPECT_EQ(out[1], LOG_OF_FLOOR);
  EXPECT_EQ(out[4], LOG_OF_FLOOR);
  EXPECT_EQ(out[7], LOG_OF_FLOOR);
}

TEST(SummarizeState, NaNFallsToTheFloors) {
  // Index 0: the NaN sticks in both extremes; elsewhere it is passed over.
  const summary_vector at_zero = summary_of({nan, 1, -2, 3, 0.5, 1, 1, -1});
  expect_slots(at_zero, {LOG_OF_FLOOR, LOG_OF_FLOOR, nan, 3.0 / 7.0, LOG_OF_FLOOR, nan, nan, LOG_OF_FLOOR});
  // The extremes 3 and -2 give log(5); three of the seven neighbouring pairs change sign.
  const summary_vector at_three = summary_of({1, -2, 3, nan, 0.5, 1, 1, -1});
  expect_slots(at_three, {LOG_OF_FLOOR, LOG_OF_FLOOR, nan, 3.0 / 7.0, std::log(5.0), nan, nan, LOG_OF_FLOOR});
}

TEST(SummarizeState, InfinityGivesInfiniteSizeAndNaNShape) {
  const summary_vector out = summary_of({1, 2, inf, 0.5, 1, 1, 1, 1});
  EXPECT_EQ(out[0], inf);
  EXPECT_EQ(out[4], inf);
  EXPECT_EQ(out[5], inf);
  // The mean is infinite, and inf - inf is NaN.
  EXPECT_TRUE(std::isnan(out[6]));
  EXPECT_EQ(out[1], LOG_OF_FLOOR);
  EXPECT_EQ(out[7], LOG_OF_FLOOR);
  EXPECT_EQ(out[2], inf);
}

TEST(SummarizeState, SignChangesNeedAProductBelowZero) {
  // 1e-200 * -1e-200 underflows to -0.0: no change. The wrap pair 7-0 is never tested.
  EXPECT_EQ(summary_of({1e-200, -1e-200, -1, -1, -1, -1, -1, 1})[3], 1.0 / 7.0);
  // Only the pair 0-1 changes sign; testing 7-0 as well would count a second change.
  EXPECT_EQ(summary_of({-1, 1, 1, 1, 1, 1, 1, 1})[3], 1.0 / 7.0);
  EXPECT_EQ(summary_of({0, -1, 0, -1, -0.0, 1, nan, -1})[3], 0.0);
}

}  // namespace
}  // namespace zorvindle
