/*
 * Checks the oscillator model against fixed numbers and against itself. A state is built either
 * from a number, by state_after, or by hand, by uniform_state; it is then stepped, and its phases
 * theta and their cosines x are compared. The worked values are compared as text with eight
 * decimals, while runs that should agree are compared exactly. The remaining tests cover the
 * constants, the wrap of a phase at 2 pi and the joint sine and cosine call.
 */
#include "models/oscillators.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "fixed.hpp"
#include "models/types.hpp"

namespace zorvindle {
namespace {

using zorvindle_test::fixed;
using zorvindle_test::fixed_all;
using texts = std::vector<std::string>;

// Steps one at a time from the coordinate and its fraction, which gives the sliced run below a
// reference for its phases. With zero steps it returns the initial state.
oscillator_state state_after(std::uint64_t n, int steps) {
  const double c = golden_coordinate(n);
  oscillator_state s = init_oscillators(c, coordinate_fraction(c));
  for (int k = 0; k < steps; ++k) step_oscillators(s);
  return s;
}

TEST(OscillatorConstants, TheStepsFractionsAreOneDivisionOfItEach) {
  const time_step fractions = time_step_of(0.01);
  EXPECT_EQ(fractions.h, 0.01);
  EXPECT_EQ(fractions.half, 0.005);
  EXPECT_EQ(fractions.sixth, 0.0016666666666666668);
  // 0x1.8p-3 is 0.1875, so the half is 0.09375 and the sixth is exactly 0.03125, with no rounding
  // involved.
  const time_step other = time_step_of(0x1.8p-3);
  EXPECT_EQ(other.half, 0x1.8p-4);
  EXPECT_EQ(other.sixth, 0x1.8p-3 / 6);
}

TEST(OscillatorConstants, AreTheGivenDoubles) {
  for (std::size_t i = 0; i < NODE_COUNT; ++i) {
    // Within an ulp of the library's pow; the table, not pow, is binding.
    const double factor = std::pow(PHI, 1.0 + static_cast<double>(i) * KURAMOTO_PHASE_SPACING);
    // nextafter towards 100 gives the gap to the next double above factor, and the bound is two
    // such gaps.
    EXPECT_LE(std::fabs(factor - KURAMOTO_FREQ_FACTOR[i]), 2 * (std::nextafter(factor, 100.0) - factor))
        << "i = " << i;
  }
}

TEST(Oscillators, WorkedValuesForOne) {
  const oscillator_state initial = state_after(1, 0);
  EXPECT_EQ(fixed_all(initial.omega, 8), (texts{"0.01420781", "0.02020720", "0.02873989", "0.04087559",
                                                "0.05813572", "0.08268410", "0.11759827", "0.16725530"}));
  EXPECT_EQ(fixed_all(initial.theta, 8), (texts{"1.83484004", "4.03395490", "4.75023802", "1.97935330",
                                                "0.36457468", "2.43174265", "0.41484016", "5.01413181"}));
  // Each x is the cosine of the phase at the same index: cos(1.83484004) is -0.26098625.
  EXPECT_EQ(fixed_all(initial.x, 8), (texts{"-0.26098625", "-0.62757464", "0.03784001", "-0.39728549",
                                            "0.93427549", "-0.75845964", "0.91518075", "0.29718474"}));
  EXPECT_EQ(initial.coupling, 3.0);

  const oscillator_state one = state_after(1, 1);
  // The first phase falls although its omega is positive: the pull of the other nodes outweighs
  // its own frequency.
  EXPECT_EQ(fixed_all(one.theta, 8), (texts{"1.82599472", "4.02659793", "4.75584598", "1.96859415",
                                            "0.37993209", "2.41623293", "0.43023483", "5.02553998"}));
  EXPECT_EQ(fixed_all(one.x, 8), (texts{"-0.25243738", "-0.63328542", "0.04344332", "-0.38738906",
                                        "0.92868982", "-0.74826083", "0.90886783", "0.30805792"}));

  const oscillator_state thirty = state_after(1, 30);
  // The third and eighth phases started at 4.75 and 5.01 and have passed 2 pi, so these values
  // depend on the wrap too.
  EXPECT_EQ(fixed_all(thirty.theta, 8), (texts{"0.71161080", "4.29046873", "0.28610956", "0.72720121",
                                               "0.60449082", "0.78358336", "0.61232897", "0.40042267"}));
  EXPECT_EQ(fixed_all(thirty.x, 8), (texts{"0.75731092", "-0.40951306", "0.95934910", "0.74703791",
                                           "0.82279160", "0.70838887", "0.81831161", "0.92089632"}));
}

TEST(Oscillators, WorkedValuesAfterThirtySteps) {
  const std::pair<std::uint64_t, texts> cases[] = {
      {12345,
       {"-0.98983953", "0.93032500", "-0.84276930", "-0.99186221", "-0.96851858", "-0.99740909",
        "-0.97009315", "-0.89623288"}},
      {18446744073709551615ULL,
       {"-0.77139667", "0.98985113", "-0.43968367", "-0.78072591", "-0.69718233", "-0.81412275",
        "-0.70138147", "-0.53288222"}},
  };
  for (const auto& [n, x] : cases) {
    state_vector out;
    run_oscillators(n, 30, out);
    EXPECT_EQ(fixed_all(out, 8), x) << "n = " << n;
    // The driver advances a number in slices: any split gives the same bits.
    oscillator_state sliced = start_oscillators(n);
    // 1 + 7 + 22 make the thirty steps; the slices 0 and -3 must neither advance the state nor
    // take steps back.
    for (const std::int32_t slice : {1, 7, 0, -3, 22}) advance_oscillators(sliced, slice);
    EXPECT_EQ(sliced.x, out) << "n = " << n;
    EXPECT_EQ(sliced.theta, state_after(n, 30).theta) << "n = " << n;
  }
}

TEST(Oscillators, NoStepForZeroOrNegativeCountsAndNaNForZero) {
  const state_vector initial = state_after(7, 0).x;
  // The smallest int32 has no positive counterpart, so code that negated the count would overflow
  // here.
  for (const std::int32_t steps : {0, -1, std::numeric_limits<std::int32_t>::min()}) {
    state_vector out;
    run_oscillators(7, steps, out);
    EXPECT_EQ(out, initial);
  }
  state_vector zero;
  run_oscillators(0, 3, zero);
  // A NaN compares unequal even to itself, hence isnan instead of EXPECT_EQ.
  for (const double v : zero) EXPECT_TRUE(std::isnan(v));
}

// A state whose eight phases are all `theta`, with zero pull between them.
oscillator_state uniform_state(double theta, double omega) {
  oscillator_state s;
  s.theta.fill(theta);
  s.x.fill(std::cos(theta));
  s.y.fill(std::sin(theta));
  s.omega.fill(omega);
  // The coupling is not zero; the pull vanishes because the sine of the difference of equal phases
  // is zero. A step therefore moves theta by omega alone.
  s.coupling = KURAMOTO_COUPLING;
  s.dt = time_step_of(KURAMOTO_DT);
  return s;
}

TEST(Oscillators, WrapOfTheNewPhase) {
  // A remainder just below zero wraps onto 2 pi exactly.
  oscillator_state below = uniform_state(0.0, -1e-300);
  // The tiny negative remainder is far smaller than the spacing of doubles near 2 pi, so adding 2
  // pi rounds to 2 pi itself. The upper end is thus a possible phase.
  step_oscillators(below);
  for (const double t : below.theta) EXPECT_EQ(t, TWO_PI);

  // A remainder of -0.0 is not below zero and stays.
  oscillator_state exact = uniform_state(-TWO_PI, 0.0);
  step_oscillators(exact);
  for (std::size_t i = 0; i < NODE_COUNT; ++i) {
    // -0.0 == 0.0 holds, so the sign shows up only in the bits; the sine below keeps it as well.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(exact.theta[i]), std::bit_cast<std::uint64_t>(-0.0));
    EXPECT_EQ(exact.x[i], 1.0);
    EXPECT_TRUE(std::signbit(exact.y[i]));
  }

  // From 2 pi up to 4 pi the phase comes back by exactly 2 pi.
  oscillator_state above = uniform_state(TWO_PI + 1.0, 0.0);
  step_oscillators(above);
  // TWO_PI + 1.0 is rounded, so the expected value repeats that sum and subtraction instead of
  // assuming exactly 1.0.
  for (const double t : above.theta) EXPECT_EQ(t, 1.0 + TWO_PI - TWO_PI);
}

// Kept apart so that the compiler cannot merge them into one sincos call.
[[gnu::noinline]] double separate_sin(double a) { return std::sin(a); }
[[gnu::noinline]] double separate_cos(double a) { return std::cos(a); }

TEST(Oscillators, SinCosEqualsSeparateSinAndCos) {
  // The program's one call for both against the library's two, bit for bit.
  std::mt19937_64 random(99);
  std::vector<double> angles = {0.0, -0.0, 1e-300, PI, TWO_PI, -TWO_PI, 1e22, -1e22};
  for (int k = 0; k < 200000; ++k) {
    angles.push_back(std::uniform_real_distribution<double>(-30.0, 30.0)(random));
    // Raw bit patterns add huge and subnormal angles, infinities and NaNs; for the NaN results
    // only a comparison of bits can succeed.
    angles.push_back(std::bit_cast<double>(random()));
  }
  for (const double a : angles) {
    double s, c;
    sin_cos(a, s, c);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(s), std::bit_cast<std::uint64_t>(separate_sin(a))) << a;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(c), std::bit_cast<std::uint64_t>(separate_cos(a))) << a;
  }
}

}  // namespace
}  // namespace zorvindle
