// A study's runs through the engine, against computations of the test's
// own: the exponent's twin placed after a transient and renormalised with
// the phases' wrap, the window's averages by Welford's update over a
// trace's rows, the replicas' random starts run one by one, and items
// side by side against each alone.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "library/batch.hpp"
#include "models/lattice.hpp"
#include "models/oscillators.hpp"
#include "models/replicas.hpp"
#include "models/types.hpp"

namespace zorvindle {
namespace {

run_plan plan_of(run_mode mode, std::uint8_t observables, std::int32_t steps, std::int32_t transient) {
  run_plan plan;
  plan.mode = mode;
  plan.observables = observables;
  plan.steps = steps;
  plan.transient = transient;
  return plan;
}

std::vector<double> rows_of(const run_plan& plan, const std::vector<std::uint64_t>& numbers,
                            std::size_t jobs = 1) {
  std::vector<double> rows(numbers.size() * items_of_source(plan) * item_values(plan), -12345.0);
  EXPECT_TRUE(run_batch(plan, numbers, rows.data(), jobs));
  return rows;
}

std::vector<std::uint64_t> bits_of(std::span<const double> values) {
  std::vector<std::uint64_t> out;
  for (const double v : values) out.push_back(std::bit_cast<std::uint64_t>(v));
  return out;
}

double norm_of(const state_vector& v) {
  double squares = 0.0;
  for (const double x : v) squares += x * x;
  return std::sqrt(squares);
}

// The exponent by a twin of the test's own: the run taken `transient`
// steps, the twin put D off it then (+D in the even elements, -D in the
// odd), both stepped and the twin put back at D after each step; the
// phases' differences taken the short way round (and less their mean, a
// common turn), so that a twin across 2 pi from its run is near it.
// `crossings` counts the differences that went the long way.
struct own_exponent {
  double value = 0.0;
  int crossings = 0;
};

own_exponent lattice_exponent(std::uint64_t n, std::int32_t steps, std::int32_t transient,
                              double separation) {
  lattice_run run = start_lattice(n);
  advance_lattice(run, transient);
  lattice_run twin = run;
  state_vector offset;
  for (std::size_t i = 0; i < NODE_COUNT; ++i) {
    twin.x[i] += i % 2 == 0 ? separation : -separation;
    offset[i] = twin.x[i] - run.x[i];
  }
  // The distance it is put back at: the first, as the rounding left it.
  const double d0 = norm_of(offset);
  double sum = 0.0;
  for (std::int32_t k = transient; k < steps; ++k) {
    lattice_step(run.x, run.b, run.coupling);
    lattice_step(twin.x, twin.b, twin.coupling);
    state_vector delta;
    for (std::size_t i = 0; i < NODE_COUNT; ++i) delta[i] = twin.x[i] - run.x[i];
    const double d = norm_of(delta);
    sum += std::log(d / d0);
    for (std::size_t i = 0; i < NODE_COUNT; ++i) twin.x[i] = run.x[i] + delta[i] * (d0 / d);
  }
  return {sum / (steps - transient), 0};
}

// The twin's phases less the run's, the short way round and less their mean.
double phase_distance(const state_vector& u, const state_vector& v, state_vector& delta, int& crossings) {
  double mean = 0.0;
  for (std::size_t i = 0; i < NODE_COUNT; ++i) {
    const double d = v[i] - u[i];
    delta[i] = std::remainder(d, TWO_PI);
    crossings += std::abs(d) > PI ? 1 : 0;
    mean += delta[i] / NODE_COUNT;
  }
  for (double& d : delta) d -= mean;
  return norm_of(delta);
}

own_exponent oscillators_exponent(std::uint64_t n, std::int32_t steps, std::int32_t transient,
                                  double separation) {
  oscillator_state run = start_oscillators(n);
  advance_oscillators(run, transient);
  double start[OSCILLATORS_START_WIDTH];
  for (std::size_t i = 0; i < NODE_COUNT; ++i) {
    start[i] = run.theta[i] + (i % 2 == 0 ? separation : -separation);
    start[NODE_COUNT + i] = run.omega[i];
  }
  oscillator_state twin = oscillators_from(start);
  own_exponent own;
  state_vector delta;
  const double d0 = phase_distance(run.theta, twin.theta, delta, own.crossings);
  double sum = 0.0;
  for (std::int32_t k = transient; k < steps; ++k) {
    step_oscillators(run);
    step_oscillators(twin);
    const double d = phase_distance(run.theta, twin.theta, delta, own.crossings);
    sum += std::log(d / d0);
    for (std::size_t i = 0; i < NODE_COUNT; ++i) {
      start[i] = run.theta[i] + delta[i] * (d0 / d);
      start[NODE_COUNT + i] = run.omega[i];
    }
    twin = oscillators_from(start);
  }
  own.value = sum / ((steps - transient) * KURAMOTO_DT);
  return own;
}

TEST(Study, TheExponentsTwinIsPlacedAfterTheTransient) {
  struct exponent_case {
    run_mode mode;
    std::uint64_t n;
    std::int32_t steps;
    std::int32_t transient;
    double separation;
    bool crosses = false;  // a phase of the pair crosses 2 pi apart from its twin
  };
  for (const exponent_case& c : {
           exponent_case{run_mode::lattice, 7, 60, 0, 1e-9},
           exponent_case{run_mode::lattice, 7, 100, 40, 1e-9},
           exponent_case{run_mode::lattice, 12345, 300, 299, 1e-9},
           exponent_case{run_mode::oscillators, 7, 60, 0, 1e-9},
           exponent_case{run_mode::oscillators, 10, 400, 200, 1e-9},
           // A wide twin whose phases cross 2 pi apart from the run's.
           exponent_case{run_mode::oscillators, 1, 3000, 0, 1e-2, true},
           exponent_case{run_mode::oscillators, 1, 3000, 500, 1e-2},
       }) {
    SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << ", n " << c.n << ", steps "
                                    << c.steps << ", transient " << c.transient);
    run_plan plan = plan_of(c.mode, LYAPUNOV, c.steps, c.transient);
    plan.separation = c.separation;
    const double exponent = rows_of(plan, {c.n})[0];
    const own_exponent own = c.mode == run_mode::lattice
                                 ? lattice_exponent(c.n, c.steps, c.transient, c.separation)
                                 : oscillators_exponent(c.n, c.steps, c.transient, c.separation);
    EXPECT_NEAR(exponent, own.value, 1e-9 * std::abs(own.value));
    if (c.crosses) {
      EXPECT_GT(own.crossings, 0) << "the case must cross";
    }
  }
}

TEST(Study, ATracesRowsAfterTheTransientAreThoseOfRunsOfAsManySteps) {
  for (const run_mode mode : {run_mode::lattice, run_mode::oscillators}) {
    const std::uint8_t asked = STATE | LYAPUNOV;
    run_plan traced = plan_of(mode, asked, 12, 5);
    traced.trace = true;
    traced.average = true;
    const std::size_t width = row_width(traced);
    ASSERT_EQ(rows_of_item(traced), 8U);
    const std::vector<double> rows = rows_of(traced, {7, 0});
    for (std::int32_t k = 5; k <= 12; ++k) {
      run_plan alone = plan_of(mode, asked, k, 5);
      alone.average = true;
      if (k == 5) {
        // The transient's own row has no step after it: NaN throughout.
        for (std::size_t c = 0; c < width; ++c) EXPECT_TRUE(std::isnan(rows[c]));
        continue;
      }
      const std::vector<double> row = rows_of(alone, {7, 0});
      const auto at = static_cast<std::size_t>(k - 5) * width;
      EXPECT_EQ(bits_of({rows.data() + at, width}), bits_of({row.data(), width})) << k << " steps";
      // The number 0's rows are NaN, as its run's are.
      for (std::size_t c = 0; c < width; ++c) EXPECT_TRUE(std::isnan(rows[8 * width + at + c]));
    }
  }
}

TEST(Study, LockedOscillatorsDecayAtMinusKNr) {
  for (const std::uint64_t n : {1ULL, 7ULL, 10ULL, 12345ULL}) {
    run_plan plan = plan_of(run_mode::oscillators, ORDER | LYAPUNOV, 3000, 1000);
    plan.average = true;
    const std::vector<double> row = rows_of(plan, {n});
    const double r = row[0], exponent = row[2];
    ASSERT_GT(r, 0.99) << n << " is locked at K = 3";
    EXPECT_NEAR(exponent / (-KURAMOTO_COUPLING * NODE_COUNT * r), 1.0, 0.02) << n;
  }
}

// Each column's mean and population std over rows, by Welford's update in
// row order, as the averages are defined.
std::vector<double> welford(const std::vector<double>& rows, std::size_t width, std::size_t first,
                            std::size_t end, const std::vector<std::size_t>& columns) {
  std::vector<double> out;
  for (const std::size_t c : columns) {
    double mean = 0.0, m2 = 0.0, k = 0.0;
    for (std::size_t row = first; row < end; ++row) {
      const double x = rows[row * width + c];
      k = k + 1.0;
      const double delta = x - mean;
      mean = mean + delta / k;
      m2 = m2 + delta * (x - mean);
    }
    out.push_back(mean);
    out.push_back(std::sqrt(m2 / k));
  }
  return out;
}

TEST(Study, AveragesAreWelfordsOverTheWindowsStepsOfATrace) {
  struct average_case {
    run_mode mode;
    std::uint8_t asked;
    std::vector<std::size_t> averaged;  // the trace's columns that are averaged, in order
  };
  std::vector<std::size_t> sixteen;
  for (std::size_t c = 0; c < 16; ++c) sixteen.push_back(c);
  std::vector<std::size_t> seventeen = sixteen;
  seventeen.push_back(16);
  for (const average_case& c : {
           average_case{run_mode::lattice, SUMMARY | STATE | LYAPUNOV, sixteen},
           // r, not psi: the order's first column after the state's.
           average_case{run_mode::oscillators, SUMMARY | STATE | ORDER, seventeen},
           average_case{run_mode::oscillators, ORDER, {0}},
       }) {
    const std::int32_t steps = 40, transient = 7;
    run_plan trace = plan_of(c.mode, c.asked, steps, transient);
    trace.trace = true;
    const std::size_t width = row_width(trace);
    const std::vector<double> rows = rows_of(trace, {12345});
    run_plan averaged = trace;
    averaged.average = true;
    const std::vector<double> traced_averages = rows_of(averaged, {12345});
    const std::size_t averaged_width = row_width(averaged);
    averaged.trace = false;
    const std::vector<double> last = rows_of(averaged, {12345}, 3);
    EXPECT_EQ(bits_of(last),
              bits_of({traced_averages.data() + (steps - transient) * averaged_width, averaged_width}));
    // Row k of the averages' trace: over the steps up to k (trace rows 1 ... k - transient).
    for (std::size_t k = 1; k <= static_cast<std::size_t>(steps - transient); ++k) {
      const std::vector<double> own = welford(rows, width, 1, k + 1, c.averaged);
      EXPECT_EQ(bits_of(own), bits_of({traced_averages.data() + k * averaged_width, own.size()})) << k;
      if ((c.asked & LYAPUNOV) != 0) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(traced_averages[k * averaged_width + own.size()]),
                  std::bit_cast<std::uint64_t>(rows[k * width + width - 1]));
      }
    }
  }
}

TEST(Study, EachReplicaRunsFromItsRandomStartAtEveryCoupling) {
  const std::vector<std::uint64_t> numbers = {7, 0, 18446744073709551615ULL};
  const double couplings[] = {0.0, 1.5};
  for (const run_mode mode : {run_mode::lattice, run_mode::oscillators}) {
    run_plan plan = plan_of(mode, STATE, 25, 0);
    plan.replicas = 3;
    plan.seed = 99;
    plan.sweep[0].values = couplings;
    plan.sweep[0].targets[0] = &model_parameters::lattice_coupling;
    plan.sweep[0].targets[1] = &model_parameters::oscillators_coupling;
    ASSERT_EQ(items_of_source(plan), 6U);
    const std::vector<double> rows = rows_of(plan, numbers);
    EXPECT_EQ(bits_of(rows_of(plan, numbers, 4)), bits_of(rows));
    std::size_t at = 0;
    for (const std::uint64_t n : numbers) {
      for (std::uint64_t j = 0; j < 3; ++j) {
        for (const double coupling : couplings) {
          double start[OSCILLATORS_START_WIDTH];
          state_vector state;
          if (mode == run_mode::lattice) {
            lattice_random_start(n, j, 99, start);
            lattice_run run = lattice_from(start, coupling);
            advance_lattice(run, 25);
            state = run.x;
          } else {
            oscillators_random_start(n, j, 99, start);
            oscillator_state run = oscillators_from(start, {.oscillators_coupling = coupling});
            advance_oscillators(run, 25);
            state = run.x;
          }
          EXPECT_EQ(bits_of({rows.data() + at, 8}), bits_of(state)) << n << ", replica " << j;
          if (n == 0) {
            EXPECT_TRUE(std::isnan(rows[at]));
          }
          at += 8;
        }
      }
    }
  }
}

// Items advance side by side in groups; each must end as it would alone:
// nine numbers (two whole groups and one item over), with the twin, the
// window's averages and the transient, in each maths, against each number
// run by itself.
TEST(Study, ItemsSideBySideEndAsEachWouldAlone) {
  const std::vector<std::uint64_t> numbers = {7, 0, 1, 12345, 18446744073709551615ULL, 99, 2, 1u << 20, 31};
  struct group_case {
    run_mode mode;
    std::uint8_t asked;
    std::int32_t steps, transient;
    bool average;
  };
  for (const math_mode math : {math_mode::libm, math_mode::portable}) {
    for (const group_case& c : {
             group_case{run_mode::lattice, STATE | LYAPUNOV, 40, 0, false},
             group_case{run_mode::lattice, SUMMARY | LYAPUNOV, 50, 11, true},
             group_case{run_mode::oscillators, STATE | PHASES | ORDER | LYAPUNOV, 40, 5, false},
             group_case{run_mode::oscillators, SUMMARY | ORDER | LYAPUNOV, 30, 9, true},
         }) {
      run_plan plan = plan_of(c.mode, c.asked, c.steps, c.transient);
      plan.average = c.average;
      plan.math = math;
      if (math == math_mode::portable) plan.simd = portable_path().path;
      std::vector<std::uint64_t> alone;
      for (const std::uint64_t n : numbers) {
        const std::vector<std::uint64_t> row = bits_of(rows_of(plan, {n}));
        alone.insert(alone.end(), row.begin(), row.end());
      }
      SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << ", observables "
                                      << static_cast<int>(c.asked) << ", math " << static_cast<int>(math));
      EXPECT_EQ(bits_of(rows_of(plan, numbers)), alone);
      EXPECT_EQ(bits_of(rows_of(plan, numbers, 3)), alone);
    }
  }
}

}  // namespace
}  // namespace zorvindle
