// The observables beside the summary and the state (the oscillators'
// phases and order parameter, either model's largest Lyapunov exponent),
// through the engine, against computations of the test's own: the order
// parameter from the phases' own cosines and sines, the exponent from the
// tangent of the lattice's step and the linearised Runge-Kutta step of the
// oscillators along the same run.
#include "models/observables.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "driver/jobs.hpp"
#include "driver/output.hpp"
#include "library/batch.hpp"
#include "models/lattice.hpp"
#include "models/oscillators.hpp"
#include "models/types.hpp"

namespace zorvindle {
namespace {

using bits = std::vector<std::uint64_t>;

// 0 (whose values are NaNs), the smallest and largest numbers, and a few between.
const std::vector<std::uint64_t> NUMBERS = {0, 1, 2, 7, 12345, 9007199254740993, 18446744073709551615ULL};

// The observables each model has, and each one's columns.
struct observable_columns {
  std::uint8_t bit;
  std::size_t width;
};
// The order here is the order of the columns in a row, which the test of combinations relies on.
// The widths add up to 27.
constexpr observable_columns OBSERVABLES[] = {
    {SUMMARY, 8}, {STATE, 8}, {PHASES, 8}, {ORDER, 2}, {LYAPUNOV, 1}};

// Gives the observables a model can show. The lattice has no phases, so it has no order parameter
// either.
constexpr std::uint8_t has(run_mode mode) {
  return mode == run_mode::oscillators ? SUMMARY | STATE | PHASES | ORDER | LYAPUNOV
                                       : SUMMARY | STATE | LYAPUNOV;
}

// Fields not named here, such as the model parameters and the separation, keep the defaults of
// run_plan. Tests that need others change the returned plan.
run_plan plan_of(run_mode mode, std::uint8_t observables, std::int32_t steps, bool trace = false) {
  run_plan plan;
  plan.mode = mode;
  plan.observables = observables;
  plan.steps = steps;
  plan.trace = trace;
  return plan;
}

std::vector<double> rows_of(const run_plan& plan, const std::vector<std::uint64_t>& numbers,
                            std::size_t jobs = 1) {
  // The fill value -12345 makes a cell that the engine leaves unwritten stand out in a comparison.
  // For a trace, item_values covers all rows of a number, not just one.
  std::vector<double> rows(numbers.size() * item_values(plan), -12345.0);
  EXPECT_TRUE(run_batch(plan, numbers, rows.data(), jobs));
  return rows;
}

// Results are compared as bits throughout, so that the NaNs of number 0 can match and a difference
// in the last place or in the sign of a zero counts.
bits bits_of(std::span<const double> values) {
  bits out;
  for (const double v : values) out.push_back(std::bit_cast<std::uint64_t>(v));
  return out;
}

TEST(Observables, RowWidthsAreTheAskedColumns) {
  EXPECT_EQ(row_width(plan_of(run_mode::lattice, SUMMARY, 30)), 8U);
  EXPECT_EQ(row_width(plan_of(run_mode::lattice, STATE | LYAPUNOV, 30)), 9U);
  // The lattice has no phases and no order parameter; with nothing left, the summary.
  EXPECT_EQ(row_width(plan_of(run_mode::lattice, PHASES | ORDER | LYAPUNOV, 30)), 1U);
  EXPECT_EQ(row_width(plan_of(run_mode::lattice, PHASES | ORDER, 30)), 8U);
  // All five observables together: 8 + 8 + 8 + 2 + 1 = 27 columns.
  EXPECT_EQ(row_width(plan_of(run_mode::oscillators, EVERY_OBSERVABLE, 30)), 27U);
  EXPECT_EQ(row_width(plan_of(run_mode::oscillators, ORDER, 30)), 2U);
  EXPECT_EQ(row_width(plan_of(run_mode::oscillators, 0, 30)), 8U);
  // The circle's two columns stay the same whatever observables are asked for.
  EXPECT_EQ(row_width(plan_of(run_mode::circle, EVERY_OBSERVABLE, 30)), 2U);
}

TEST(Observables, PhasesAreTheRunsAndTheOrderParameterSumsTheirCosinesAndSines) {
  // Step counts of -1 and 0 must both give the starting state, since the test's own loop below
  // then takes no step.
  for (const std::int32_t steps : {-1, 0, 1, 30, 500}) {
    SCOPED_TRACE(testing::Message() << steps << " steps");
    const run_plan plan = plan_of(run_mode::oscillators, STATE | PHASES | ORDER, steps);
    const std::vector<double> rows = rows_of(plan, NUMBERS);
    for (std::size_t k = 0; k < NUMBERS.size(); ++k) {
      // A row has 8 + 8 + 2 = 18 columns: the state from 0, the phases from 8, the order parameter
      // at 16 and 17.
      const double* row = rows.data() + k * 18;
      const double* phases = row + 8;
      // The test's own run, stepped directly and without the engine, gives the phases to expect.
      oscillator_state run = start_oscillators(NUMBERS[k]);
      for (std::int32_t step = 0; step < steps; ++step) step_oscillators(run);
      double c = 0.0, s = 0.0;
      for (std::size_t i = 0; i < NODE_COUNT; ++i) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(phases[i]), std::bit_cast<std::uint64_t>(run.theta[i]));
        // The state is the cosines of the very phases.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(std::cos(phases[i])), std::bit_cast<std::uint64_t>(row[i]));
        // The range is checked only once a step has been taken, so nothing is claimed here about
        // the starting phases. Number 0 is left out because its NaNs fail every comparison.
        if (NUMBERS[k] != 0 && steps > 0) {
          EXPECT_GE(phases[i], 0.0);
          EXPECT_LE(phases[i], TWO_PI);
        }
        c = c + std::cos(phases[i]);
        s = s + std::sin(phases[i]);
      }
      double q = c * c;
      q = q + s * s;
      // The result has to match bit for bit, so the sums above run in node order and the squares
      // are added in a fixed order: rounding depends on the order. Dividing the length by 8 makes
      // r the mean of eight unit vectors.
      EXPECT_EQ(bits_of({row + 16, 2}), bits_of(std::vector{std::sqrt(q) * 0.125, std::atan2(s, c)}))
          << NUMBERS[k];
      if (NUMBERS[k] != 0) {
        EXPECT_GE(row[16], 0.0);
        // Eight equal phases give exactly r = 1 on paper, and the small allowance leaves room for
        // rounding.
        EXPECT_LE(row[16], 1.0 + 1e-15);
      }
    }
  }
}

// The lattice's step differentiated: the tangent t at ring x taken to the
// tangent at the next ring.
state_vector lattice_tangent(const state_vector& x, const state_vector& t, double b, double coupling) {
  // Values and derivatives are carried side by side: every quantity of the step, such as y, has a
  // partner, such as dy, that holds its change along t.
  state_vector y, dy;
  for (std::size_t i = 0; i < NODE_COUNT; ++i) {
    // The ring closes on itself: node 0 has the window 7, 0, 1. Adding 7 instead of subtracting 1
    // keeps the unsigned index from wrapping below zero.
    const std::size_t window[3] = {(i + 7) % 8, i, (i + 1) % 8};
    double s = 0.0, ds = 0.0;
    for (const std::size_t a : window) {
      for (const std::size_t c : window) {
        const double term = std::tanh(coupling * x[a] * x[c]);
        s += term;
        // The derivative of tanh is 1 - tanh^2, and the product x[a] * x[c] changes by t[a] * x[c]
        // + x[a] * t[c].
        ds += (1 - term * term) * coupling * (t[a] * x[c] + x[a] * t[c]);
      }
    }
    y[i] = std::tanh(b + s);
    dy[i] = (1 - y[i] * y[i]) * ds;
  }
  double mean = 0.0, dmean = 0.0;
  for (std::size_t i = 0; i < NODE_COUNT; ++i) {
    mean += y[i] / 8;
    dmean += dy[i] / 8;
  }
  double v = 0.0, dv = 0.0;
  for (std::size_t i = 0; i < NODE_COUNT; ++i) {
    v += (y[i] - mean) * (y[i] - mean) / 8;
    dv += 2 * (y[i] - mean) * (dy[i] - dmean) / 8;
  }
  const double sd = std::sqrt(v);
  state_vector next;
  // The quotient rule for (y - mean) / sd: the change of sd is dv / (2 sd), and dividing by sd
  // squared is dividing by v. No lower bound is put on v, so the activations must not all be
  // equal.
  for (std::size_t i = 0; i < NODE_COUNT; ++i)
    next[i] = (dy[i] - dmean) / sd - (y[i] - mean) * (dv / (2 * sd)) / v;
  return next;
}

// The Euclidean length over all nodes. The starting direction of ones with alternating signs has
// length sqrt(8), about 2.83.
double norm(const state_vector& t) {
  double s = 0.0;
  for (const double v : t) s += v * v;
  return std::sqrt(s);
}

// The exponent of the lattice along the run of n from the tangent map,
// renormalised each step, from the twin's direction (+1, -1, +1, ...).
double lattice_tangent_exponent(std::uint64_t n, std::int32_t steps) {
  lattice_run run = start_lattice(n);
  state_vector t;
  for (std::size_t i = 0; i < NODE_COUNT; ++i) t[i] = i % 2 == 0 ? 1.0 : -1.0;
  double acc = 0.0;
  for (std::int32_t k = 0; k < steps; ++k) {
    const double before = norm(t);
    // The tangent must be taken before the ring is stepped, because the derivative belongs to the
    // ring at the start of the step.
    t = lattice_tangent(run.x, t, run.b, run.coupling);
    lattice_step(run.x, run.b, run.coupling);
    const double after = norm(t);
    // The logarithms of the growth add up where the factors themselves would multiply, so the sum
    // stays small over any number of steps.
    acc += std::log(after / before);
    // Without this the tangent would grow about 1.8 times a step. After 1000 steps that is near
    // 1e255, and its square in norm would overflow.
    for (double& v : t) v /= after;
  }
  return acc / steps;
}

// The oscillators' rates from the sines of the phase differences, and
// their derivative applied to a tangent d.
state_vector rates(const state_vector& theta, const state_vector& omega, double coupling) {
  state_vector r;
  for (std::size_t i = 0; i < NODE_COUNT; ++i) {
    double pull = 0.0;
    // The term j == i adds sin(0) = 0, so it needs no exception. The pull is a plain sum, not
    // divided by the number of nodes.
    for (std::size_t j = 0; j < NODE_COUNT; ++j) pull += std::sin(theta[j] - theta[i]);
    r[i] = omega[i] + coupling * pull;
  }
  return r;
}
// The derivative of sin(theta[j] - theta[i]) along d is the cosine times d[j] - d[i]. A tangent
// with all components equal gives zero, since turning every phase together changes no rate.
state_vector rates_tangent(const state_vector& theta, const state_vector& d, double coupling) {
  state_vector r;
  for (std::size_t i = 0; i < NODE_COUNT; ++i) {
    double pull = 0.0;
    for (std::size_t j = 0; j < NODE_COUNT; ++j) pull += std::cos(theta[j] - theta[i]) * (d[j] - d[i]);
    r[i] = coupling * pull;
  }
  return r;
}
// Forms a + h * b, the step from which each Runge-Kutta stage takes its point, for phases and
// tangents alike.
state_vector plus(const state_vector& a, double h, const state_vector& b) {
  state_vector out;
  for (std::size_t i = 0; i < NODE_COUNT; ++i) out[i] = a[i] + h * b[i];
  return out;
}
// Less the mean: the turn of every phase together, which the exponent leaves out.
state_vector centred(state_vector d) {
  // The argument is a copy, so the caller's tangent stays as it was. For example, eight components
  // of 1 become 0, while the alternating starting direction is unchanged.
  double mean = 0.0;
  for (const double v : d) mean += v / 8;
  for (double& v : d) v -= mean;
  return d;
}

// The oscillators' exponent along the run of n from the Runge-Kutta step
// linearised, renormalised each step, per unit time.
double oscillators_variational_exponent(std::uint64_t n, std::int32_t steps, const model_parameters& p) {
  oscillator_state run = start_oscillators(n, p);
  const double h = p.dt, K = p.oscillators_coupling;
  state_vector d;
  for (std::size_t i = 0; i < NODE_COUNT; ++i) d[i] = i % 2 == 0 ? 1.0 : -1.0;
  double acc = 0.0;
  for (std::int32_t k = 0; k < steps; ++k) {
    // This is a reference to the run's own phases, not a copy. It holds the old phases until
    // step_oscillators changes them, so that call must stay at the end of the loop.
    const state_vector& th = run.theta;
    const state_vector k1 = rates(th, run.omega, K), d1 = rates_tangent(th, d, K);
    // The second stage lies half a step along the first slope. The tangent moves to e2 in the same
    // way, so that each derivative is taken at the point where its rates are.
    const state_vector p2 = plus(th, h / 2, k1), e2 = plus(d, h / 2, d1);
    const state_vector k2 = rates(p2, run.omega, K), d2 = rates_tangent(p2, e2, K);
    const state_vector p3 = plus(th, h / 2, k2), e3 = plus(d, h / 2, d2);
    const state_vector k3 = rates(p3, run.omega, K), d3 = rates_tangent(p3, e3, K);
    const state_vector p4 = plus(th, h, k3), e4 = plus(d, h, d3);
    // The fourth stage needs only its derivative: the phases themselves are advanced by
    // step_oscillators, so no k4 is computed.
    const state_vector d4 = rates_tangent(p4, e4, K);
    state_vector next;
    for (std::size_t i = 0; i < NODE_COUNT; ++i)
      next[i] = d[i] + h / 6 * (d1[i] + 2 * d2[i] + 2 * d3[i] + d4[i]);
    // Centring comes before the norm, or a common turn of all phases, which neither grows nor
    // decays, would hide the decay of the differences.
    next = centred(next);
    const double growth = norm(next) / norm(d);
    acc += std::log(growth);
    // Dividing by the growth gives d the length it had before the step, so it stays near sqrt(8)
    // and neither vanishes nor overflows over a long run.
    for (std::size_t i = 0; i < NODE_COUNT; ++i) d[i] = next[i] / growth;
    step_oscillators(run);
  }
  // steps * h is the time covered, so this is growth per unit time, whereas the lattice's exponent
  // is per step.
  return acc / (steps * h);
}

TEST(Lyapunov, LatticeAgreesWithTheTangentMap) {
  const std::vector<std::uint64_t> numbers = {1, 2, 7, 12345, 18446744073709551615ULL};
  const std::vector<double> twin = rows_of(plan_of(run_mode::lattice, LYAPUNOV, 1000), numbers, 2);
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    const double tangent = lattice_tangent_exponent(numbers[k], 1000);
    // The engine measures the distance between two nearby runs, while the test differentiates the
    // step. Agreement within 1e-5 of the value therefore checks two separate ways to the same
    // number.
    EXPECT_NEAR(twin[k], tangent, 1e-5 * std::fabs(tangent)) << numbers[k];
  }
}

TEST(Lyapunov, OscillatorsAgreeWithTheLinearisedStep) {
  const std::vector<std::uint64_t> numbers = {1, 2, 7, 12345, 18446744073709551615ULL};
  for (const double coupling : {3.0, 0.05}) {
    run_plan plan = plan_of(run_mode::oscillators, LYAPUNOV, 1000);
    // The parameters live in the plan and are passed from it to the reference as well, so both
    // sides use the same coupling.
    plan.parameters.oscillators_coupling = coupling;
    // Near the weak coupling's small exponent the default twin's rounding, about
    // 1e-16 / 1e-9 of its separation a step, is itself near 1e-5 of the
    // exponent: a wider twin there.
    plan.separation = coupling < 1 ? 1e-7 : DEFAULT_SEPARATION;
    const std::vector<double> twin = rows_of(plan, numbers, 2);
    for (std::size_t k = 0; k < numbers.size(); ++k) {
      const double variational = oscillators_variational_exponent(numbers[k], 1000, plan.parameters);
      // The extra 1e-9 keeps the tolerance from shrinking to nothing when the exponent is close to
      // zero.
      EXPECT_NEAR(twin[k], variational, 1e-5 * std::fabs(variational) + 1e-9)
          << "coupling " << coupling << ", number " << numbers[k];
    }
  }
}

TEST(Lyapunov, LatticeAmplifiesByAboutOnePointEightAStep) {
  std::vector<std::uint64_t> numbers;
  for (std::uint64_t n = 1; n <= 200; ++n) numbers.push_back(n * 7919);
  const std::vector<double> exponents = rows_of(plan_of(run_mode::lattice, LYAPUNOV, 1000), numbers, 3);
  double sum = 0.0, lo = exponents[0], hi = exponents[0];
  for (const double e : exponents) {
    sum += e;
    lo = std::min(lo, e);
    hi = std::max(hi, e);
  }
  const double mean = sum / static_cast<double>(exponents.size());
  // Found: a mean of 0.55 over these, each between 0.49 and 0.60.
  EXPECT_NEAR(mean, std::log(1.8), 0.1);
  // The logarithm of 1.8 is about 0.588. These wider limits bound every single number: growth by a
  // factor between about 1.42 and 2.12 a step.
  EXPECT_GT(lo, 0.35);
  EXPECT_LT(hi, 0.75);
}

TEST(Lyapunov, StronglyCoupledOscillatorsDecayAtKNr) {
  // Found at 2000 steps: r above 0.99999 and exponents near -23.3, within
  // 3 % of -K N r.
  const std::vector<std::uint64_t> numbers = {1, 2, 7, 12345, 18446744073709551615ULL};
  const std::vector<double> rows =
      rows_of(plan_of(run_mode::oscillators, ORDER | LYAPUNOV, 2000), numbers, 2);
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    const double r = rows[3 * k], exponent = rows[3 * k + 2];
    // With K = 3 and N = 8 the expected rate is -24 r. The tolerance of 0.05 * 24 = 1.2 accepts
    // values from -25.2 to -22.8 when r is 1.
    EXPECT_NEAR(exponent, -3.0 * 8 * r, 0.05 * 24) << numbers[k];
  }
}

TEST(Lyapunov, NoStepGivesNaNAndZeroGivesNaNs) {
  for (const run_mode mode : {run_mode::lattice, run_mode::oscillators}) {
    for (const std::int32_t steps : {-3, 0}) {
      // Without a step there is no growth to average, so every number gives NaN here, not only 0.
      const std::vector<double> rows = rows_of(plan_of(mode, LYAPUNOV, steps), NUMBERS);
      for (const double v : rows) EXPECT_TRUE(std::isnan(v));
    }
    // With 20 steps taken, the NaN comes from the number 0 itself.
    EXPECT_TRUE(std::isnan(rows_of(plan_of(mode, LYAPUNOV, 20), {0})[0]));
  }
}

TEST(Lyapunov, TheSeparationIsThePlans) {
  // A twin ten times nearer gives nearly the same exponent, but not the same bits.
  for (const run_mode mode : {run_mode::lattice, run_mode::oscillators}) {
    run_plan plan = plan_of(mode, LYAPUNOV, 300);
    const std::vector<double> near = rows_of(plan, {12345});
    plan.separation = 1e-10;
    const std::vector<double> nearer = rows_of(plan, {12345});
    // Equal bits would mean that the plan's separation never reached the twin.
    EXPECT_NE(bits_of(near), bits_of(nearer));
    EXPECT_NEAR(near[0], nearer[0], 1e-4 * std::fabs(near[0]));
  }
}

TEST(Observables, EachTraceRowIsARunOfAsManySteps) {
  for (const run_mode mode : {run_mode::lattice, run_mode::oscillators}) {
    const std::int32_t steps = 12;
    const run_plan traced = plan_of(mode, has(mode), steps, true);
    const std::size_t width = row_width(traced);
    const std::vector<double> trace = rows_of(traced, NUMBERS, 2);
    // The loop includes both ends, because a trace has steps + 1 rows and its row 0 is the
    // starting state.
    for (std::int32_t k = 0; k <= steps; ++k) {
      const std::vector<double> runs = rows_of(plan_of(mode, has(mode), k), NUMBERS);
      for (std::size_t n = 0; n < NUMBERS.size(); ++n) {
        // The rows of one number lie together. With 12 steps, step 5 of the number at index 2 is
        // row 2 * 13 + 5 = 31.
        const std::size_t at = (n * (steps + 1) + static_cast<std::size_t>(k)) * width;
        EXPECT_EQ(bits_of({trace.data() + at, width}), bits_of({runs.data() + n * width, width}))
            << static_cast<int>(mode) << ", number " << NUMBERS[n] << ", step " << k;
      }
    }
  }
}

TEST(Observables, CombinationsAreTheObservablesAloneSideBySide) {
  for (const run_mode mode : {run_mode::lattice, run_mode::oscillators}) {
    for (const bool trace : {false, true}) {
      const std::int32_t steps = 40;
      const std::size_t rows = trace ? steps + 1 : 1;
      // Entries stay empty for observables the model lacks. They are never read, because sets
      // containing such an observable are skipped below.
      std::vector<std::vector<double>> alone(std::size(OBSERVABLES));
      for (std::size_t o = 0; o < std::size(OBSERVABLES); ++o) {
        if ((has(mode) & OBSERVABLES[o].bit) != 0)
          alone[o] = rows_of(plan_of(mode, OBSERVABLES[o].bit, steps, trace), NUMBERS);
      }
      // Counting through the values visits every combination of bits. EVERY_OBSERVABLE must stay
      // below 255, or the 8-bit counter would wrap to 0 and the loop would not end.
      for (std::uint8_t set = 1; set <= EVERY_OBSERVABLE; ++set) {
        if ((set & has(mode)) != set) continue;
        const run_plan plan = plan_of(mode, set, steps, trace);
        // These rows are made with two jobs and the single ones with one, so the comparison also
        // covers the job count.
        const std::vector<double> together = rows_of(plan, NUMBERS, 2);
        std::vector<double> expected;
        for (std::size_t row = 0; row < NUMBERS.size() * rows; ++row) {
          for (std::size_t o = 0; o < std::size(OBSERVABLES); ++o) {
            if ((set & OBSERVABLES[o].bit) == 0) continue;
            // Each single result has its own width, so the place of a row differs between them:
            // row 3 starts at 24 in the state and at 6 in the order parameter.
            const double* from = alone[o].data() + row * OBSERVABLES[o].width;
            expected.insert(expected.end(), from, from + OBSERVABLES[o].width);
          }
        }
        EXPECT_EQ(bits_of(together), bits_of(expected))
            << static_cast<int>(mode) << (trace ? " traced" : "") << ", set " << static_cast<int>(set);
      }
    }
  }
}

TEST(Observables, ALongRunAdvancedInPiecesIsOneAdvance) {
  // More steps than a piece: the engine advances the run and its twin in
  // pieces of SLICE_WORK steps; the test takes every step in one loop.
  const std::int32_t steps = 2 * static_cast<std::int32_t>(SLICE_WORK) + 3;
  const std::vector<std::uint64_t> numbers = {7, 12345};
  for (const bool trace : {false, true}) {
    const run_plan lattice = plan_of(run_mode::lattice, STATE | LYAPUNOV, steps, trace);
    const run_plan oscillators = plan_of(run_mode::oscillators, PHASES | LYAPUNOV, steps, trace);
    const std::vector<double> lattice_rows = rows_of(lattice, numbers, 2);
    const std::vector<double> oscillator_rows = rows_of(oscillators, numbers, 2);
    // The row to compare is the last of each number: the only one without a trace, and the one at
    // index steps with it.
    const std::size_t last = trace ? static_cast<std::size_t>(steps) : 0;
    for (std::size_t k = 0; k < numbers.size(); ++k) {
      lattice_run ring = start_lattice(numbers[k]);
      twin_run<lattice_run> ring_twin = start_twin(ring, DEFAULT_SEPARATION);
      oscillator_state ensemble = start_oscillators(numbers[k]);
      twin_run<oscillator_state> ensemble_twin = start_twin(ensemble, DEFAULT_SEPARATION);
      // The count is two full pieces and three steps over, so both a join between full pieces and
      // a short last piece are crossed. A step lost or repeated at a join would change the final
      // bits.
      for (std::int32_t step = 0; step < steps; ++step) {
        step_pair(ring, ring_twin);
        step_pair(ensemble, ensemble_twin);
      }
      std::vector<double> expected(ring.x.begin(), ring.x.end());
      expected.push_back(lyapunov_exponent(ring_twin, steps));
      // Rows have 8 + 1 = 9 columns. For the second number the row is 1 without a trace and 2 *
      // steps + 1 with one.
      EXPECT_EQ(bits_of({lattice_rows.data() + ((k * (last + 1)) + last) * 9, 9}), bits_of(expected));
      expected.assign(ensemble.theta.begin(), ensemble.theta.end());
      expected.push_back(lyapunov_exponent(ensemble_twin, steps));
      EXPECT_EQ(bits_of({oscillator_rows.data() + ((k * (last + 1)) + last) * 9, 9}), bits_of(expected));
    }
  }
}

// The program's lines of a plan, from the line engine with `jobs`, in "%a".
std::string lines_of(const run_plan& plan, const std::vector<std::uint64_t>& numbers, std::size_t jobs) {
  // tmpfile gives a file that is removed when closed, so the test leaves nothing behind.
  std::FILE* file = std::tmpfile();
  std::vector<char> buffer(OUTPUT_BUFFER_SIZE);
  // The stream only borrows the buffer and the file's descriptor, so both must outlive it.
  output_stream out{.fd = fileno(file), .capacity = buffer.size(), .data = buffer.data()};
  line_engine lines;
  EXPECT_TRUE(print_header(out, plan));
  EXPECT_TRUE(start_jobs(lines, jobs, plan, value_format::hex, out));
  EXPECT_TRUE(process_numbers(lines, numbers));
  // The jobs are stopped before the file is read back, so that no job is still at work on the
  // output.
  stop_jobs(lines);
  std::string text;
  // Writing through the descriptor moved the file's position to the end, so reading has to start
  // over from the beginning.
  std::rewind(file);
  // c is an int because EOF must stay distinct from every byte value.
  for (int c = 0; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  std::fclose(file);
  return text;
}

TEST(Observables, TheProgramsLinesHoldTheRowsColumns) {
  std::vector<std::uint64_t> numbers;
  for (std::uint64_t n = 0; n < 300; ++n) numbers.push_back(n * 1000003);
  for (const bool trace : {false, true}) {
    const run_plan plan = plan_of(run_mode::oscillators, EVERY_OBSERVABLE, 5, trace);
    const std::vector<double> rows = rows_of(plan, numbers);
    std::string expected = trace ? "number\tstep" : "number";
    using names_of = std::span<const std::string_view>;
    for (const names_of names : {names_of(SUMMARY_COLUMNS), names_of(STATE_COLUMNS), names_of(PHASE_COLUMNS),
                                 names_of(ORDER_COLUMNS), names_of(LYAPUNOV_COLUMNS)}) {
      for (const std::string_view name : names) (expected += '\t') += name;
    }
    expected += '\n';
    // One row without a trace; with one, 5 steps make 6 rows for each number.
    const std::size_t per_number = rows_of_item(plan);
    for (std::size_t row = 0; row < numbers.size() * per_number; ++row) {
      // Dividing the row's index gives the number and the remainder gives the step: traced row 13
      // is step 1 of numbers[2].
      expected += std::to_string(numbers[row / per_number]);
      if (trace) expected += "\t" + std::to_string(row % per_number);
      for (std::size_t v = 0; v < 27; ++v) {
        char text[64];
        // The expected text is made from the library's rows with the same "%a" form, so lines and
        // rows must agree in every bit.
        std::snprintf(text, sizeof text, "\t%a", rows[row * 27 + v]);
        expected += text;
      }
      expected += '\n';
    }
    // Three jobs must give the same text as one, so the lines have to come out in the order of the
    // numbers whichever job finishes first.
    for (const std::size_t jobs : {std::size_t{1}, std::size_t{3}}) {
      EXPECT_TRUE(lines_of(plan, numbers, jobs) == expected) << (trace ? "traced, " : "") << jobs << " jobs";
    }
  }
}

}  // namespace
}  // namespace zorvindle
