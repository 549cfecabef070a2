// The pool that serves runs: runs with no helper thread at all, runs of
// several contexts on one pool at the same time, a second start refused
// while a context's run is under way, parameters set during runs, and the
// one run form of items (numbers or starts, with their own parameters).
#include <gtest/gtest.h>
#include <zorvindle/zorvindle.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>
#include <zorvindle/zorvindle.hpp>

namespace {

using bits = std::vector<std::uint64_t>;

bits bits_of(const std::vector<double>& values) {
  bits out;
  for (const double value : values) out.push_back(std::bit_cast<std::uint64_t>(value));
  return out;
}

// The summaries of the lattice or the oscillators, number by number, from the models.
std::vector<double> from_models(bool lattice, const std::vector<std::uint64_t>& numbers, std::int32_t steps) {
  std::vector<double> rows;
  for (const std::uint64_t n : numbers) {
    zorvindle::state_vector state;
    if (lattice) {
      zorvindle::run_lattice(n, steps, state);
    } else {
      zorvindle::run_oscillators(n, steps, state);
    }
    zorvindle::summary_vector summary;
    zorvindle::summarize_state(state, summary);
    rows.insert(rows.end(), summary.begin(), summary.end());
  }
  return rows;
}

// Waits for a started run in timed waits, as the Python module does.
int wait_in_steps(zorvindle_context* context) {
  int status = ZORVINDLE_RUNNING;
  while (status == ZORVINDLE_RUNNING) status = zorvindle_context_wait(context, 20);
  return status;
}

}  // namespace

// The pthread_create calls of the library's code so far, and a switch that
// makes them fail, from the unit tests' link-time wrapper.
extern "C" unsigned long long zorvindle_test_threads_created();
extern "C" void zorvindle_test_refuse_threads(bool refuse);

// A process at its thread limit: no helper starts, and every run is
// computed by its calling thread, long items too (which a timed wait
// otherwise leaves to the helpers), equal to the run with helpers. The
// threads are tried again at the next run once they can start.
TEST(Pool, EveryRunCompletesWithNoHelperAndEqualsTheRunWithHelpers) {
  const std::vector<std::uint64_t> numbers = {1, 2, 7, 10, 12345, 99991, std::uint64_t{1} << 40};
  constexpr std::int32_t long_steps = 5000;  // more than a slice's work for one item
  const std::vector<double> lattice = from_models(true, numbers, long_steps);
  const std::vector<double> oscillators = from_models(false, numbers, long_steps);
  zorvindle::context context(4);
  context.set(ZORVINDLE_STEPS, long_steps);
  std::vector<double> rows(numbers.size() * ZORVINDLE_SUMMARY_WIDTH);
  const unsigned long long before = zorvindle_test_threads_created();
  zorvindle_test_refuse_threads(true);
  for (const bool lattice_kind : {true, false}) {
    const int kind = lattice_kind ? ZORVINDLE_KIND_LATTICE : ZORVINDLE_KIND_OSCILLATORS;
    const bits expected = bits_of(lattice_kind ? lattice : oscillators);
    // The C halves, waited for in timed waits.
    std::fill(rows.begin(), rows.end(), -1.0);
    ASSERT_EQ(zorvindle_context_start(context.get(), kind, numbers.data(), numbers.size(), rows.data(),
                                      rows.size(), nullptr),
              ZORVINDLE_OK);
    EXPECT_EQ(wait_in_steps(context.get()), ZORVINDLE_OK);
    EXPECT_EQ(bits_of(rows), expected) << "start and wait, kind " << kind;
    // The C++ run, and a batch of its own threads.
    std::fill(rows.begin(), rows.end(), -1.0);
    EXPECT_TRUE(context.run(kind, numbers, rows));
    EXPECT_EQ(bits_of(rows), expected) << "run, kind " << kind;
    std::fill(rows.begin(), rows.end(), -1.0);
    EXPECT_EQ(zorvindle_batch(kind, numbers.data(), numbers.size(), long_steps, rows.data(), rows.size(), 4,
                              nullptr),
              ZORVINDLE_OK);
    EXPECT_EQ(bits_of(rows), expected) << "batch, kind " << kind;
  }
  EXPECT_EQ(zorvindle_test_threads_created(), before);
  zorvindle_test_refuse_threads(false);
  std::fill(rows.begin(), rows.end(), -1.0);
  ASSERT_EQ(zorvindle_context_start(context.get(), ZORVINDLE_KIND_LATTICE, numbers.data(), numbers.size(),
                                    rows.data(), rows.size(), nullptr),
            ZORVINDLE_OK);
  EXPECT_EQ(wait_in_steps(context.get()), ZORVINDLE_OK);
  EXPECT_EQ(bits_of(rows), bits_of(lattice));
  EXPECT_GT(zorvindle_test_threads_created(), before) << "the helpers are tried again at the next run";
}

// Two starts without a wait between them: the second returns at once,
// and touches nothing; so do a run and a change of pool. The context
// takes runs again once a wait has seen its run end.
TEST(Pool, ASecondStartOnABusyContextIsRefusedAtOnce) {
  zorvindle_context* context = zorvindle_context_create(2);
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(zorvindle_context_set(context, ZORVINDLE_STEPS, std::numeric_limits<std::int32_t>::max()),
            ZORVINDLE_OK);
  const std::uint64_t numbers[2] = {5, 6};
  double rows[16];
  int cancel = 0;
  ASSERT_EQ(zorvindle_context_start(context, ZORVINDLE_KIND_LATTICE, numbers, 2, rows, 16, &cancel),
            ZORVINDLE_OK);
  std::vector<double> other(16, 42.0);
  const bits untouched = bits_of(other);
  const zorvindle_items items{numbers, nullptr, nullptr, nullptr, 2};
  EXPECT_EQ(zorvindle_context_start(context, ZORVINDLE_KIND_LATTICE, numbers, 2, other.data(), 16, nullptr),
            ZORVINDLE_BUSY);
  EXPECT_EQ(zorvindle_context_run(context, ZORVINDLE_KIND_OSCILLATORS, numbers, 2, other.data(), 16, nullptr),
            ZORVINDLE_BUSY);
  EXPECT_EQ(zorvindle_context_start_with(context, ZORVINDLE_KIND_LATTICE, &items, other.data(), 16, nullptr,
                                         nullptr),
            ZORVINDLE_BUSY);
  zorvindle_pool* pool = zorvindle_pool_create(1);
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(zorvindle_context_use_pool(context, pool), ZORVINDLE_BUSY);
  EXPECT_EQ(bits_of(other), untouched);
  // Setting a parameter is no run: the run under way has read its own.
  EXPECT_EQ(zorvindle_context_set(context, ZORVINDLE_STEPS, 3), ZORVINDLE_OK);
  EXPECT_EQ(zorvindle_context_wait(context, 0), ZORVINDLE_RUNNING);
  __atomic_store_n(&cancel, 1, __ATOMIC_RELAXED);
  EXPECT_EQ(zorvindle_context_wait(context, -1), ZORVINDLE_CANCELLED);
  EXPECT_EQ(zorvindle_context_run(context, ZORVINDLE_KIND_LATTICE, numbers, 2, other.data(), 16, nullptr),
            ZORVINDLE_OK);
  EXPECT_EQ(bits_of(other), bits_of(from_models(true, {5, 6}, 3)));
  EXPECT_EQ(zorvindle_context_use_pool(context, pool), ZORVINDLE_OK);
  EXPECT_STREQ(zorvindle_status_text(ZORVINDLE_BUSY), "a run of the context is under way");
  zorvindle_context_free(context);
  zorvindle_pool_free(pool);
}

// A long run on one context and a short one on another, both on one pool:
// the short one ends while the long one goes on, each within its jobs.
// (Were the runs to take turns, the short one would wait for the long
// one's end, which only its cancel flag brings.)
TEST(Pool, RunsOfTwoContextsOnOnePoolRunAtTheSameTime) {
  zorvindle::pool shared(3);
  zorvindle::context long_one(3), short_one(2);
  long_one.use(shared);
  short_one.use(shared);
  long_one.set(ZORVINDLE_STEPS, std::numeric_limits<std::int32_t>::max());
  short_one.set(ZORVINDLE_STEPS, 30);
  const std::vector<std::uint64_t> many = {3, 4, 5, 6, 7, 8};
  std::vector<double> long_rows(many.size() * ZORVINDLE_SUMMARY_WIDTH);
  int cancel = 0;
  ASSERT_EQ(zorvindle_context_start(long_one.get(), ZORVINDLE_KIND_OSCILLATORS, many.data(), many.size(),
                                    long_rows.data(), long_rows.size(), &cancel),
            ZORVINDLE_OK);
  std::vector<std::uint64_t> numbers(2000);
  for (std::size_t k = 0; k < numbers.size(); ++k) numbers[k] = k * 7919 + 1;
  std::vector<double> rows(numbers.size() * ZORVINDLE_SUMMARY_WIDTH);
  for (const bool lattice : {true, false}) {
    EXPECT_TRUE(short_one.run(lattice ? ZORVINDLE_KIND_LATTICE : ZORVINDLE_KIND_OSCILLATORS, numbers, rows));
    EXPECT_EQ(bits_of(rows), bits_of(from_models(lattice, numbers, 30)));
  }
  EXPECT_EQ(zorvindle_context_wait(long_one.get(), 0), ZORVINDLE_RUNNING);
  __atomic_store_n(&cancel, 1, __ATOMIC_RELAXED);
  EXPECT_EQ(zorvindle_context_wait(long_one.get(), -1), ZORVINDLE_CANCELLED);
}

// Runs in one thread while another sets the jobs, the steps and the
// coupling: each run reads each parameter once, as it starts, so each is
// one of the runs the settings make (ThreadSanitizer watches the rest).
TEST(Pool, RunsWhileAnotherThreadSetsParametersReadEachOnce) {
  std::vector<std::uint64_t> numbers(400);
  for (std::size_t k = 0; k < numbers.size(); ++k) numbers[k] = k * 104729 + 11;
  std::set<bits> possible;
  for (const double steps : {5.0, 6.0}) {
    for (const double coupling : {0.4812118250596035, 0.75}) {
      zorvindle::context single(1);
      single.set(ZORVINDLE_STEPS, steps);
      single.set(ZORVINDLE_LATTICE_COUPLING, coupling);
      std::vector<double> rows(numbers.size() * ZORVINDLE_SUMMARY_WIDTH);
      single.run(ZORVINDLE_KIND_LATTICE, numbers, rows);
      possible.insert(bits_of(rows));
    }
  }
  ASSERT_EQ(possible.size(), 4U);
  zorvindle::context context(2);
  context.set(ZORVINDLE_STEPS, 5);
  std::atomic<bool> done{false};
  std::thread setter([&] {
    for (int k = 0; !done.load(); ++k) {
      context.set(ZORVINDLE_JOBS, 1 + k % 4);
      context.set(ZORVINDLE_STEPS, 5 + k % 2);
      context.set(ZORVINDLE_LATTICE_COUPLING, k % 3 == 0 ? 0.75 : 0.4812118250596035);
    }
  });
  int unexpected = 0;
  std::vector<double> rows(numbers.size() * ZORVINDLE_SUMMARY_WIDTH);
  for (int run = 0; run < 60; ++run) {
    context.run(ZORVINDLE_KIND_LATTICE, numbers, rows);
    if (possible.count(bits_of(rows)) == 0) ++unexpected;
  }
  done = true;
  setter.join();
  EXPECT_EQ(unexpected, 0);
}

// The one run form: starts with each item's own coupling and time step,
// every row that of the start alone with them set; the checks in their
// order, the first bad item named; the C++ form's errors.
TEST(Pool, RunsOfItemsFromStartsTakeEachItemsOwnParameters) {
  constexpr std::size_t count = 40;
  std::vector<std::uint64_t> numbers(count);
  for (std::size_t k = 0; k < count; ++k) numbers[k] = 3 * k + 1;
  std::vector<double> starts(count * ZORVINDLE_OSCILLATORS_START_WIDTH);
  ASSERT_EQ(zorvindle_oscillators_start(numbers.data(), count, starts.data(), starts.size()), ZORVINDLE_OK);
  for (std::size_t k = 0; k < count; ++k) starts[k * ZORVINDLE_OSCILLATORS_START_WIDTH + k % 8] += 1e-3;
  std::vector<double> couplings(count), dts(count);
  for (std::size_t k = 0; k < count; ++k) {
    couplings[k] = 0.1 * static_cast<double>(k);
    dts[k] = 0.002 * static_cast<double>(1 + k % 5);
  }
  zorvindle::context context(3);
  context.set(ZORVINDLE_STEPS, 40);
  context.set(ZORVINDLE_OBSERVABLES, ZORVINDLE_OBSERVE_ORDER | ZORVINDLE_OBSERVE_LYAPUNOV);
  constexpr int kind = ZORVINDLE_KIND_OSCILLATORS_OBSERVE;
  const std::size_t each = context.values_per_number(kind);
  std::vector<double> rows(count * each, -1.0);
  EXPECT_TRUE(context.run(kind, {.starts = starts, .couplings = couplings, .dts = dts}, rows));
  std::vector<double> alone(rows.size());
  zorvindle::context single(1);
  single.set(ZORVINDLE_STEPS, 40);
  single.set(ZORVINDLE_OBSERVABLES, ZORVINDLE_OBSERVE_ORDER | ZORVINDLE_OBSERVE_LYAPUNOV);
  for (std::size_t k = 0; k < count; ++k) {
    single.set(ZORVINDLE_OSCILLATORS_COUPLING, couplings[k]);
    single.set(ZORVINDLE_OSCILLATORS_DT, dts[k]);
    ASSERT_EQ(zorvindle_context_run_from(single.get(), kind, &starts[k * ZORVINDLE_OSCILLATORS_START_WIDTH],
                                         1, &alone[k * each], each, nullptr, nullptr),
              ZORVINDLE_OK);
  }
  EXPECT_EQ(bits_of(rows), bits_of(alone));

  // The checks, in their order, with nothing touched.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> out(rows.size(), 42.0);
  const bits untouched = bits_of(out);
  const auto run_with = [&](const zorvindle_items& items, std::size_t capacity, std::size_t* bad) {
    return zorvindle_context_run_with(context.get(), kind, &items, out.data(), capacity, nullptr, bad);
  };
  std::vector<double> bad_starts = starts, bad_couplings = couplings, bad_dts = dts;
  bad_starts[7 * ZORVINDLE_OSCILLATORS_START_WIDTH + 12] = nan;
  bad_couplings[3] = nan;
  bad_dts[2] = std::numeric_limits<double>::infinity();
  struct refusal {
    zorvindle_items items;
    std::size_t capacity;
    int status;
    std::size_t named;  // 99: none
  };
  const refusal refusals[] = {
      {{numbers.data(), starts.data(), nullptr, nullptr, count}, out.size(), ZORVINDLE_BAD_PARAMETER, 99},
      {{nullptr, nullptr, nullptr, nullptr, count}, out.size(), ZORVINDLE_NULL_POINTER, 99},
      {{nullptr, starts.data(), nullptr, nullptr, count}, out.size() - 1, ZORVINDLE_OUT_TOO_SMALL, 99},
      {{nullptr, bad_starts.data(), bad_couplings.data(), nullptr, count},
       out.size(),
       ZORVINDLE_BAD_START,
       7},
      {{nullptr, starts.data(), bad_couplings.data(), bad_dts.data(), count},
       out.size(),
       ZORVINDLE_BAD_PARAMETER,
       2},
      {{numbers.data(), nullptr, bad_couplings.data(), nullptr, count},
       out.size(),
       ZORVINDLE_BAD_PARAMETER,
       3},
  };
  for (const refusal& r : refusals) {
    std::size_t named = 99;
    EXPECT_EQ(run_with(r.items, r.capacity, &named), r.status) << "named " << r.named;
    EXPECT_EQ(named, r.named);
    EXPECT_EQ(
        zorvindle_context_start_with(context.get(), kind, &r.items, out.data(), r.capacity, nullptr, nullptr),
        r.status);
  }
  EXPECT_EQ(bits_of(out), untouched);
  const zorvindle_items circle{nullptr, starts.data(), nullptr, nullptr, 1};
  EXPECT_EQ(zorvindle_context_run_with(context.get(), ZORVINDLE_KIND_CIRCLE, &circle, out.data(), out.size(),
                                       nullptr, nullptr),
            ZORVINDLE_UNKNOWN_KIND);
  EXPECT_EQ(
      zorvindle_context_run_with(context.get(), kind, nullptr, out.data(), out.size(), nullptr, nullptr),
      ZORVINDLE_NULL_POINTER);
  const zorvindle_items none{nullptr, nullptr, nullptr, nullptr, 0};
  EXPECT_EQ(zorvindle_context_run_with(context.get(), kind, &none, nullptr, 0, nullptr, nullptr),
            ZORVINDLE_OK);

  // The C++ form names the bad item.
  const auto message_of = [&](const zorvindle::items& items) -> std::string {
    try {
      context.run(kind, items, out);
    } catch (const std::invalid_argument& error) {
      return error.what();
    }
    return "nothing thrown";
  };
  EXPECT_EQ(message_of({.starts = bad_starts}), "zorvindle: start 7 holds a value that is not finite");
  EXPECT_EQ(message_of({.starts = starts, .couplings = bad_couplings}),
            "zorvindle: the coupling or time step of item 3 is not finite");
  EXPECT_EQ(message_of({.starts = starts, .dts = std::span(dts).first(5)}),
            "zorvindle: dts holds 5 values, not one for each of the 40 items");
  EXPECT_EQ(message_of({.numbers = numbers, .starts = starts}),
            "zorvindle: a run takes numbers or starts, not both");
  EXPECT_EQ(message_of({.starts = std::span(starts).first(17)}),
            "zorvindle: the starts' 17 values are no whole rows of 16");
  EXPECT_EQ(bits_of(out), untouched);
}
