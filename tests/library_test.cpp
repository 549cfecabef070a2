// The library's batch forms against the models' own functions, number by
// number, bit for bit; and the C interface's checks of its arguments.
#include <gtest/gtest.h>
#include <sched.h>
#include <zorvindle/zorvindle.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>
#include <zorvindle/zorvindle.hpp>

#include "library/batch.hpp"

namespace zorvindle {
namespace {

using bits = std::vector<std::uint64_t>;

// 0 (whose summary holds NaNs), the edges, and numbers of every size; 1000
// of them, so that a batch at one step is cut into several slices and the
// last is short.
std::vector<std::uint64_t> sample_numbers() {
  std::vector<std::uint64_t> numbers = {
      0, 1, 2, 3, 10, 9007199254740993, std::numeric_limits<std::uint64_t>::max()};
  std::mt19937_64 random(7);
  while (numbers.size() < 1000) numbers.push_back(random() >> (random() % 64));
  return numbers;
}

template <std::size_t width>
bits bits_of(const std::vector<std::array<double, width>>& rows) {
  bits out;
  for (const auto& row : rows) {
    for (const double value : row) out.push_back(std::bit_cast<std::uint64_t>(value));
  }
  return out;
}

bits bits_of(const std::vector<double>& values) {
  bits out;
  for (const double value : values) out.push_back(std::bit_cast<std::uint64_t>(value));
  return out;
}

enum class kind { lattice, oscillators };

std::vector<summary_vector> one_by_one(kind mode, const std::vector<std::uint64_t>& numbers,
                                       std::int32_t steps) {
  std::vector<summary_vector> rows(numbers.size());
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    state_vector state;
    if (mode == kind::lattice) {
      run_lattice(numbers[k], steps, state);
    } else {
      run_oscillators(numbers[k], steps, state);
    }
    summarize_state(state, rows[k]);
  }
  return rows;
}

TEST(Library, BatchesEqualTheModelsForEveryJobCount) {
  const std::vector<std::uint64_t> numbers = sample_numbers();
  for (const kind mode : {kind::lattice, kind::oscillators}) {
    for (const std::int32_t steps : {-3, 0, 1, 30}) {
      const bits expected = bits_of(one_by_one(mode, numbers, steps));
      for (const std::size_t jobs : {1UL, 2UL, 3UL, 0UL}) {
        SCOPED_TRACE(testing::Message() << (mode == kind::lattice ? "lattice" : "oscillators") << " steps "
                                        << steps << " jobs " << jobs);
        std::vector<summary_vector> rows(numbers.size());
        if (mode == kind::lattice) {
          lattice_batch(numbers, steps, rows, jobs);
        } else {
          oscillators_batch(numbers, steps, rows, jobs);
        }
        EXPECT_EQ(bits_of(rows), expected);
        std::vector<double> flat(numbers.size() * NODE_COUNT);
        const int status =
            mode == kind::lattice
                ? zorvindle_lattice(numbers.data(), numbers.size(), steps, flat.data(), jobs)
                : zorvindle_oscillators(numbers.data(), numbers.size(), steps, flat.data(), jobs);
        ASSERT_EQ(status, ZORVINDLE_OK);
        EXPECT_EQ(bits_of(flat), expected);
      }
    }
  }
}

TEST(Library, AWatchedBatchEqualsTheModelsAndACancelStopsANumberUnderWay) {
  // The calling thread only waits, as the Python module's does.
  const std::vector<std::uint64_t> numbers = sample_numbers();
  std::vector<summary_vector> rows(numbers.size());
  batch_run run;
  start_batch(run, {run_mode::oscillators, 30}, numbers, rows.front().data(), 2, caller::watches);
  while (!wait_for_batch(run, std::chrono::milliseconds(1))) {
  }
  finish_batch(run);
  EXPECT_EQ(bits_of(rows), bits_of(one_by_one(kind::oscillators, numbers, 30)));

  // One number of about a quarter of an hour's steps: once its thread has
  // taken it, a cancel ends the batch, and no thread is left.
  for (const run_mode mode : {run_mode::lattice, run_mode::oscillators}) {
    const std::uint64_t one = 5;
    summary_vector row;
    batch_run long_run;
    start_batch(long_run, {mode, std::numeric_limits<std::int32_t>::max()}, {&one, 1}, row.data(), 1,
                caller::watches);
    ASSERT_EQ(long_run.threads.helpers, 1U);
    const auto taken = [&] {
      const std::lock_guard held(long_run.threads.lock);
      return long_run.threads.next_slice > 0;
    };
    while (!taken()) sched_yield();
    cancel_batch(long_run);
    finish_batch(long_run);
    EXPECT_EQ(long_run.threads.helpers, 0U);
  }
}

TEST(Library, CircleBatchEqualsTheModels) {
  const std::vector<std::uint64_t> numbers = sample_numbers();
  bits expected;
  for (const std::uint64_t n : numbers) {
    const double c = golden_coordinate(n);
    expected.push_back(std::bit_cast<std::uint64_t>(c));
    expected.push_back(std::bit_cast<std::uint64_t>(circle_magnitude(c)));
  }
  for (const std::size_t jobs : {1UL, 3UL}) {
    std::vector<circle_values> rows(numbers.size());
    circle_batch(numbers, rows, jobs);
    EXPECT_EQ(bits_of(rows), expected) << jobs;
    std::vector<double> flat(numbers.size() * 2);
    ASSERT_EQ(zorvindle_circle(numbers.data(), numbers.size(), flat.data(), jobs), ZORVINDLE_OK);
    EXPECT_EQ(bits_of(flat), expected) << jobs;
  }
}

TEST(Library, StatesAndTrajectoriesEqualTheModelsStepByStep) {
  std::vector<std::uint64_t> numbers = sample_numbers();
  numbers.resize(200);
  for (const kind mode : {kind::lattice, kind::oscillators}) {
    const bool lattice = mode == kind::lattice;
    const auto model = [&](std::uint64_t n, std::int32_t steps) {
      state_vector state;
      lattice ? run_lattice(n, steps, state) : run_oscillators(n, steps, state);
      return state;
    };
    for (const std::int32_t steps : {-3, 0, 1, 30}) {
      std::vector<state_vector> final_states, path;
      for (const std::uint64_t n : numbers) {
        final_states.push_back(model(n, steps));
        if (steps <= 0) path.push_back(model(n, steps));
        for (std::int32_t k = 0; k <= steps && steps > 0; ++k) path.push_back(model(n, k));
      }
      for (const std::size_t jobs : {1UL, 2UL, 0UL}) {
        SCOPED_TRACE(testing::Message()
                     << (lattice ? "lattice" : "oscillators") << " steps " << steps << " jobs " << jobs);
        std::vector<state_vector> states(numbers.size()),
            trajectory(numbers.size() * trajectory_length(steps));
        lattice ? lattice_states(numbers, steps, states, jobs)
                : oscillators_states(numbers, steps, states, jobs);
        lattice ? lattice_trajectory(numbers, steps, trajectory, jobs)
                : oscillators_trajectory(numbers, steps, trajectory, jobs);
        EXPECT_EQ(bits_of(states), bits_of(final_states));
        EXPECT_EQ(bits_of(trajectory), bits_of(path));
        std::vector<double> flat(numbers.size() * NODE_COUNT), flat_path(path.size() * NODE_COUNT);
        const auto c_states = lattice ? zorvindle_lattice_states : zorvindle_oscillators_states;
        const auto c_trajectory = lattice ? zorvindle_lattice_trajectory : zorvindle_oscillators_trajectory;
        ASSERT_EQ(c_states(numbers.data(), numbers.size(), steps, flat.data(), jobs), ZORVINDLE_OK);
        ASSERT_EQ(c_trajectory(numbers.data(), numbers.size(), steps, flat_path.data(), jobs), ZORVINDLE_OK);
        EXPECT_EQ(bits_of(flat), bits_of(final_states));
        EXPECT_EQ(bits_of(flat_path), bits_of(path));
      }
      // The summaries of the states are the batch's, in place or not.
      const bits summaries = bits_of(one_by_one(mode, numbers, steps));
      std::vector<summary_vector> summarized(numbers.size());
      summarize(final_states, summarized);
      EXPECT_EQ(bits_of(summarized), summaries);
      std::vector<double> flat(numbers.size() * NODE_COUNT);
      ASSERT_EQ(zorvindle_lattice_states(numbers.data(), numbers.size(), steps, flat.data(), 1),
                ZORVINDLE_OK);
      if (lattice) {
        ASSERT_EQ(zorvindle_summarize(flat.data(), numbers.size(), flat.data()), ZORVINDLE_OK);
        EXPECT_EQ(bits_of(flat), summaries);
      }
    }
  }
}

TEST(Library, TheBatchOfEveryKindIsItsFunctionAndStopsWhenCancelled) {
  const std::vector<std::uint64_t> numbers = sample_numbers();
  using function = int (*)(const std::uint64_t*, std::size_t, std::int32_t, double*, std::size_t);
  struct kind_case {
    int kind;
    function named;
    std::size_t width;
  };
  const auto circle = [](const std::uint64_t* n, std::size_t count, std::int32_t, double* out,
                         std::size_t jobs) { return zorvindle_circle(n, count, out, jobs); };
  for (const kind_case& c :
       {kind_case{ZORVINDLE_KIND_LATTICE, zorvindle_lattice, ZORVINDLE_SUMMARY_WIDTH},
        kind_case{ZORVINDLE_KIND_OSCILLATORS, zorvindle_oscillators, ZORVINDLE_SUMMARY_WIDTH},
        kind_case{ZORVINDLE_KIND_CIRCLE, circle, ZORVINDLE_CIRCLE_WIDTH},
        kind_case{ZORVINDLE_KIND_LATTICE_STATES, zorvindle_lattice_states, 8},
        kind_case{ZORVINDLE_KIND_OSCILLATORS_STATES, zorvindle_oscillators_states, 8},
        kind_case{ZORVINDLE_KIND_LATTICE_TRAJECTORY, zorvindle_lattice_trajectory, std::size_t{8} * 4},
        kind_case{ZORVINDLE_KIND_OSCILLATORS_TRAJECTORY, zorvindle_oscillators_trajectory,
                  std::size_t{8} * 4}}) {
    ASSERT_EQ(zorvindle_values_per_number(c.kind, 3), c.width) << c.kind;
    std::vector<double> expected(numbers.size() * c.width), rows(expected.size());
    ASSERT_EQ(c.named(numbers.data(), numbers.size(), 3, expected.data(), 2), ZORVINDLE_OK);
    const int unset = 0;
    EXPECT_EQ(zorvindle_batch(c.kind, numbers.data(), numbers.size(), 3, rows.data(), 2, &unset),
              ZORVINDLE_OK);
    EXPECT_EQ(bits_of(rows), bits_of(expected)) << c.kind;
  }
  EXPECT_EQ(zorvindle_values_per_number(99, 3), 0U);
  double row[8];
  EXPECT_EQ(zorvindle_batch(99, numbers.data(), 1, 3, row, 1, nullptr), ZORVINDLE_UNKNOWN_KIND);
  EXPECT_STREQ(zorvindle_status_text(ZORVINDLE_CANCELLED), "cancelled");

  // A flag set before the call, or by another thread during a number of a
  // quarter of an hour's steps: the call stops with its threads joined.
  const int set = 1;
  EXPECT_EQ(zorvindle_batch(ZORVINDLE_KIND_LATTICE, numbers.data(), numbers.size(), 30, row, 1, &set),
            ZORVINDLE_CANCELLED);
  for (const std::size_t jobs : {1UL, 3UL}) {
    int cancel = 0;
    std::thread canceller([&] { __atomic_store_n(&cancel, 1, __ATOMIC_RELAXED); });
    const std::uint64_t five[] = {5, 6, 7};
    double out[3 * 8];
    EXPECT_EQ(zorvindle_batch(ZORVINDLE_KIND_OSCILLATORS, five, 3, std::numeric_limits<std::int32_t>::max(),
                              out, jobs, &cancel),
              ZORVINDLE_CANCELLED);
    canceller.join();
  }
}

TEST(Library, BadArgumentsAreRefusedAndTouchNothing) {
  const std::uint64_t numbers[] = {1, 2};
  double out[16];
  std::fill(std::begin(out), std::end(out), 42.0);
  struct refused {
    const std::uint64_t* numbers;
    std::size_t count;
    double* out;
    int status;
  };
  const std::size_t too_many = std::numeric_limits<std::size_t>::max() / 16;
  for (const refused& c : {refused{nullptr, 2, out, ZORVINDLE_NULL_POINTER},
                           refused{numbers, 2, nullptr, ZORVINDLE_NULL_POINTER},
                           refused{numbers, too_many, out, ZORVINDLE_COUNT_TOO_LARGE},
                           refused{nullptr, 0, nullptr, ZORVINDLE_OK}}) {
    EXPECT_EQ(zorvindle_lattice(c.numbers, c.count, 30, c.out, 1), c.status);
    EXPECT_EQ(zorvindle_oscillators(c.numbers, c.count, 30, c.out, 1), c.status);
    EXPECT_EQ(zorvindle_circle(c.numbers, c.count, c.out, 1), c.status);
    for (const auto function : {zorvindle_lattice_states, zorvindle_oscillators_states,
                                zorvindle_lattice_trajectory, zorvindle_oscillators_trajectory}) {
      EXPECT_EQ(function(c.numbers, c.count, 1, c.out, 1), c.status);
    }
  }
  EXPECT_EQ(zorvindle_summarize(nullptr, 2, out), ZORVINDLE_NULL_POINTER);
  EXPECT_EQ(zorvindle_summarize(out, 2, nullptr), ZORVINDLE_NULL_POINTER);
  EXPECT_EQ(zorvindle_summarize(out, too_many, out), ZORVINDLE_COUNT_TOO_LARGE);
  // Two states fit, but not two trajectories of a thousand.
  const std::size_t for_thousand = static_cast<std::size_t>(PTRDIFF_MAX) / (std::size_t{1000} * 64) + 1;
  EXPECT_EQ(zorvindle_lattice_trajectory(numbers, for_thousand, 999, out, 1), ZORVINDLE_COUNT_TOO_LARGE);
  EXPECT_EQ(zorvindle_oscillators_trajectory(numbers, for_thousand, 999, out, 1), ZORVINDLE_COUNT_TOO_LARGE);
  // A count whose rows of 2 fit but whose rows of 8 do not.
  const std::size_t for_two = static_cast<std::size_t>(PTRDIFF_MAX) / 16;
  EXPECT_EQ(zorvindle_lattice(numbers, for_two, 30, out, 1), ZORVINDLE_COUNT_TOO_LARGE);
  for (const double value : out) EXPECT_EQ(value, 42.0);
  EXPECT_STREQ(zorvindle_status_text(ZORVINDLE_NULL_POINTER), "null pointer");
  EXPECT_STREQ(zorvindle_status_text(99), "unknown status");

  std::vector<summary_vector> one(1, summary_vector{42.0});
  EXPECT_THROW(lattice_batch(std::vector<std::uint64_t>{1, 2}, 30, one), std::invalid_argument);
  EXPECT_EQ(one.front(), summary_vector{42.0});
  std::vector<summary_vector> three(3, summary_vector{42.0});
  EXPECT_THROW(oscillators_batch(std::vector<std::uint64_t>{1, 2}, 30, three, 2), std::invalid_argument);
  for (const summary_vector& row : three) EXPECT_EQ(row, summary_vector{42.0});
  std::vector<circle_values> none;
  EXPECT_THROW(circle_batch(std::vector<std::uint64_t>{1}, none), std::invalid_argument);
  std::vector<state_vector> seven(7);
  EXPECT_THROW(lattice_trajectory(std::vector<std::uint64_t>{1, 2}, 3, seven), std::invalid_argument);
  EXPECT_THROW(oscillators_states(std::vector<std::uint64_t>{1, 2}, 3, seven), std::invalid_argument);
  EXPECT_THROW(summarize(seven, std::span(seven).first(6)), std::invalid_argument);
}

}  // namespace
}  // namespace zorvindle
