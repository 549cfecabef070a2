/*
 * Holds the lattice model to exact results: its offset table to a cosine formula, its start and
 * first steps to worked decimals, and its step to a literal step kept for the tests. Whole runs go
 * through one helper that starts from a state full of junk, while the step itself is called
 * directly on a ring it changes in place. Worked values are compared as text of ten decimals;
 * elsewhere doubles are compared exactly, often by their bits, or asked to be NaN.
 */
#include "models/lattice.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "fixed.hpp"
#include "literal_lattice.hpp"
#include "models/types.hpp"

namespace zorvindle {
namespace {

using zorvindle_test::fixed;
using zorvindle_test::fixed_all;
using zorvindle_test::literal_lattice_step;

using texts = std::vector<std::string>;

state_vector lattice_after(std::uint64_t n, std::int32_t steps) {
  state_vector state;
  // The junk would show in the result if a run left an element unwritten, a run of no steps
  // included.
  state.fill(12345.0);
  run_lattice(n, steps, state);
  return state;
}

TEST(LatticeOffsets, AreTheDoublesOfTheCosineFormula) {
  // Bit for bit, the tiny non-zero entries at 2 and 6 included.
  for (std::size_t k = 0; k < NODE_COUNT; ++k) {
    // The order of operations is part of the expected bits: k * PI is rounded first, the division
    // by 4 is exact, and 0.1 multiplies the cosine last.
    const double formula = 0.1 * std::cos(static_cast<double>(k) * PI / 4);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(LATTICE_OFFSETS[k]), std::bit_cast<std::uint64_t>(formula)) << k;
  }
}

TEST(Lattice, WorkedValuesForOne) {
  // The program's own initial ring and first two steps, against the worked
  // values of n = 1 (f = 0.4493492416399493).
  const double f = coordinate_fraction(golden_coordinate(1));
  EXPECT_EQ(f, 0.4493492416399493);
  const state_vector initial = lattice_initial_state(f);
  EXPECT_EQ(fixed_all(initial, 10), (texts{"0.2755447018", "0.6096337530", "0.8202552951", "0.9060004041",
                                           "0.8844714611", "0.7716443061", "0.5719975970", "0.2852694389"}));
  EXPECT_EQ(fixed_all(lattice_after(1, 1), 10),
            (texts{"-1.5759401974", "0.1877118240", "0.7647771767", "0.8096761125", "0.8049342457",
                   "0.7296787953", "0.0283231965", "-1.7491611534"}));
  EXPECT_EQ(fixed_all(lattice_after(1, 2), 10),
            (texts{"0.6637509033", "-1.8540490475", "0.4758040525", "0.6562758322", "0.6532256508",
                   "0.3119878373", "-1.5781062284", "0.6711109997"}));
}

TEST(Lattice, WorkedValuesForTheLargestNumber) {
  const std::uint64_t n = 18446744073709551615ULL;
  EXPECT_EQ(fixed_all(lattice_after(n, 0), 10),
            (texts{"0.3472575647", "0.6699479130", "0.8599884682", "0.9191035750", "0.8689497906",
                   "0.7298608279", "0.5103134669", "0.2130755065"}));
  EXPECT_EQ(fixed_all(lattice_after(n, 1), 10),
            (texts{"-1.2181519152", "0.4795240996", "0.7878880087", "0.8097786509", "0.7976242261",
                   "0.6772072758", "-0.3951307691", "-1.9387395768"}));
}

TEST(Lattice, NoStepForZeroOrNegativeCounts) {
  const state_vector initial = lattice_initial_state(coordinate_fraction(golden_coordinate(1)));
  for (const std::int32_t steps : {0, -1, -4, std::numeric_limits<std::int32_t>::min()})
    EXPECT_EQ(lattice_after(1, steps), initial) << "steps " << steps;
}

TEST(Lattice, ZeroGivesNaNEverywhere) {
  for (const std::int32_t steps : {0, 1, 30}) {
    // NaN equals nothing, itself included, so each element is asked with isnan instead of
    // compared.
    for (const double v : lattice_after(0, steps)) EXPECT_TRUE(std::isnan(v)) << "steps " << steps;
  }
}

TEST(Lattice, NormalisationOfEqualActivations) {
  // tanh(b + s) = 0.1 for every node when the ring is all zeros and b = atanh(0.1).
  state_vector ring{};
  lattice_step(ring, std::atanh(0.1));
  // The expected value below rests on tanh undoing atanh exactly at 0.1; a maths library that
  // rounds otherwise stops here.
  ASSERT_EQ(std::tanh(std::atanh(0.1)), 0.1);
  for (const double v : ring) EXPECT_EQ(v, 0.013877787807814455);

  state_vector zeros{};
  lattice_step(zeros, 0.0);
  // The bit pattern 0 is +0.0 alone, so a node of -0.0 fails too.
  for (const double v : zeros) EXPECT_EQ(std::bit_cast<std::uint64_t>(v), 0u);
}

TEST(Lattice, FastStepEqualsTheLiteralStepBitForBit) {
  // The default and other couplings: at the default a coupling applied
  // anywhere but inside each tanh would give the same bits.
  std::mt19937_64 random(31);
  // Eight values with mean 0 and mean square 1, as the worked rows after a step have, stay within
  // the square root of 7, about 2.646, so these elements span such rings.
  std::uniform_real_distribution<double> element(-2.65, 2.65), bias(0.0, 0.5);
  for (const double coupling : {LN_PHI, 1.3, -0.7, 0.0, 2.5, -4.0}) {
    for (int round = 0; round < 5000; ++round) {
      state_vector ring;
      for (double& v : ring) v = element(random);
      const double b = bias(random);
      // Computed first, since lattice_step overwrites the ring it reads.
      const state_vector expected = literal_lattice_step(ring, b, coupling).next;
      lattice_step(ring, b, coupling);
      for (std::size_t i = 0; i < NODE_COUNT; ++i)
        ASSERT_EQ(std::bit_cast<std::uint64_t>(ring[i]), std::bit_cast<std::uint64_t>(expected[i]))
            << "coupling " << coupling << ", round " << round;
    }
  }
}

}  // namespace
}  // namespace zorvindle
