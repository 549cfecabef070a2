// The library's batch forms against the models' own functions, number by
// number, bit for bit; and the C interface's checks of its arguments.
#include <gtest/gtest.h>
#include <sched.h>
#include <zorvindle/zorvindle.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>
#include <numeric>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>
#include <zorvindle/zorvindle.hpp>

#include "library/batch.hpp"
#include "models/lattice.hpp"
#include "models/oscillators.hpp"

namespace zorvindle {
namespace {

using bits = std::vector<std::uint64_t>;

// 0 (whose summary holds NaNs), the edges, and numbers of every size; 1000
// of them, so that a batch at one step is cut into several slices and the
// last is short.
std::vector<std::uint64_t> sample_numbers() {
  std::vector<std::uint64_t> numbers = {
      0, 1, 2, 3, 10, 9007199254740993, std::numeric_limits<std::uint64_t>::max()};
  // The fixed seed gives the same numbers in every run. Each draw is shifted right by 0 to 63
  // bits, which spreads the bit lengths: a shift of 63 leaves only 0 or 1, so small numbers can
  // come up again. Since C++17 the left operand of a shift is evaluated before the right one, so
  // the two draws in one expression have a fixed order.
  std::mt19937_64 random(7);
  while (numbers.size() < 1000) numbers.push_back(random() >> (random() % 64));
  return numbers;
}

// Rows are compared as integers, not as doubles: two NaNs compare unequal and 0.0 equals -0.0, so
// a comparison of doubles would fail on the rows of 0 and miss a changed sign of zero. The rows
// are laid end to end, the same order as the flat arrays of the C interface, so results of both
// interfaces can be compared directly.
template <std::size_t width>
bits bits_of(const std::vector<std::array<double, width>>& rows) {
  bits out;
  for (const auto& row : rows) {
    for (const double value : row) out.push_back(std::bit_cast<std::uint64_t>(value));
  }
  return out;
}

// The same for a flat array, so that its bits can stand beside those of rows of eight or of two.
bits bits_of(const std::vector<double>& values) {
  bits out;
  for (const double value : values) out.push_back(std::bit_cast<std::uint64_t>(value));
  return out;
}

// Chooses the model inside the tests. It is a type apart from the ZORVINDLE_KIND_ integers of the
// C interface, which the local variables named kind hold in several tests below.
enum class kind { lattice, oscillators };

// The reference for the summaries: each number is run by the model's own function on the calling
// thread and then summarized, with no slices, helpers or batch code in between. The state is not
// initialized, so the model must write all of it.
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
      // Computed once for a model and step count and then held against every job count, so that
      // two job counts that agree with each other but not with the model still fail.
      const bits expected = bits_of(one_by_one(mode, numbers, steps));
      for (const std::size_t jobs : {1UL, 2UL, 3UL, 0UL}) {
        // The trace names model, steps and jobs in a failure, which the long vectors of bits
        // compared below would not tell.
        SCOPED_TRACE(testing::Message() << (mode == kind::lattice ? "lattice" : "oscillators") << " steps "
                                        << steps << " jobs " << jobs);
        std::vector<summary_vector> rows(numbers.size());
        if (mode == kind::lattice) {
          lattice_batch(numbers, steps, rows, jobs);
        } else {
          oscillators_batch(numbers, steps, rows, jobs);
        }
        EXPECT_EQ(bits_of(rows), expected);
        // A fresh array, so that the C function is judged by what it writes itself and not by the
        // rows the C++ function has just filled.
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

// The pthread_create calls of the library's code so far, counted by the
// unit tests' link-time wrapper.
extern "C" unsigned long long zorvindle_test_threads_created();

TEST(Library, AStartedRunEqualsTheModelsAndAFlagSetBetweenWaitsEndsANumberUnderWay) {
  const std::vector<std::uint64_t> numbers = sample_numbers();
  const bits expected = bits_of(one_by_one(kind::oscillators, numbers, 30));
  // Made for two jobs. The same context serves the short run, the two cancelled ones and the waits
  // in between, so its thread count can be followed to the end.
  zorvindle_context* context = zorvindle_context_create(2);
  ASSERT_NE(context, nullptr);
  std::vector<double> rows(numbers.size() * 8);
  ASSERT_EQ(zorvindle_context_set(context, ZORVINDLE_STEPS, 30), ZORVINDLE_OK);
  // The waits end whether the run is over or not; the last gives its status.
  ASSERT_EQ(zorvindle_context_start(context, ZORVINDLE_KIND_OSCILLATORS, numbers.data(), numbers.size(),
                                    rows.data(), rows.size(), nullptr),
            ZORVINDLE_OK);
  // The status begins as ZORVINDLE_RUNNING so that the loop waits at least once. With a time of 0
  // each wait comes back at once while the run goes on, so this polls until the final status
  // appears. The numbers and rows given at the start must stay alive until then, as the run still
  // reads and writes them.
  int status = ZORVINDLE_RUNNING;
  while (status == ZORVINDLE_RUNNING) status = zorvindle_context_wait(context, 0);
  EXPECT_EQ(status, ZORVINDLE_OK);
  EXPECT_EQ(bits_of(rows), expected);
  EXPECT_EQ(zorvindle_context_wait(context, 0), ZORVINDLE_OK) << "no run: the last one's status";

  // One number of about a quarter of an hour's steps, with one job: a
  // helper computes it while this thread waits, and a flag set between
  // two waits ends it; the helper stays for the next run.
  const unsigned long long before = zorvindle_test_threads_created();
  ASSERT_EQ(zorvindle_context_set(context, ZORVINDLE_JOBS, 1), ZORVINDLE_OK);
  // The largest step count the parameter takes; a run of it cannot end by itself within the short
  // wait, so ZORVINDLE_RUNNING is the one right answer there.
  ASSERT_EQ(zorvindle_context_set(context, ZORVINDLE_STEPS, std::numeric_limits<std::int32_t>::max()),
            ZORVINDLE_OK);
  for (const int kind : {ZORVINDLE_KIND_LATTICE, ZORVINDLE_KIND_OSCILLATORS}) {
    const std::uint64_t one = 5;
    double row[8];
    int cancel = 0;
    // The number, the row and the flag are locals of this loop, and the started run uses them
    // through pointers. The wait without a time limit below must therefore see the run end before
    // the iteration does.
    ASSERT_EQ(zorvindle_context_start(context, kind, &one, 1, row, 8, &cancel), ZORVINDLE_OK);
    EXPECT_EQ(zorvindle_context_wait(context, 1), ZORVINDLE_RUNNING);
    // The flag is a plain int in the C interface while another thread reads it during the run, so
    // it is set with an atomic builtin; an ordinary store would be a data race. Relaxed order is
    // enough because the flag carries no other data with it.
    __atomic_store_n(&cancel, 1, __ATOMIC_RELAXED);
    EXPECT_EQ(zorvindle_context_wait(context, -1), ZORVINDLE_CANCELLED);
    // With no run under way a wait gives the last status again, for a cancelled run as for one
    // that finished.
    EXPECT_EQ(zorvindle_context_wait(context, 0), ZORVINDLE_CANCELLED);
  }
  EXPECT_LE(zorvindle_test_threads_created() - before, 1U);
  zorvindle_context_free(context);
}

// An ordered sink of one number a slice whose first commit waits until
// the helper has computed the window's other slices, then stops the run
// from outside, as a signal does during a write.
struct stopping_sink {
  static constexpr bool ordered = true;
  std::size_t most_items = 1;
  // The test counts on this bound: while slice 0 waits to be committed, slices 0 to 3 can be
  // computed and no later one. The wait in commit asks for exactly this number, so it needs the
  // count to stop there.
  std::size_t window = 4;
  // Guards computed, which put_values raises on whichever thread computes a slice and commit reads
  // while it waits. The list of commits is changed without it, so commits must come one at a time.
  std::mutex lock;
  std::condition_variable changed;
  std::size_t computed = 0;
  std::vector<std::size_t> commits;
  // Atomic because commit sets it on one thread while stopped may be asked on another.
  std::atomic<bool> stop{false};
  // The slice's index serves as its output handle, since nothing is stored and only the order of
  // the commits matters here.
  std::size_t open_slice(std::size_t slice, std::size_t /*first*/) { return slice; }
  bool put_circle(std::size_t /*out*/, std::uint64_t /*n*/, double /*c*/, double /*m*/) { return true; }
  bool put_values(std::size_t /*out*/, std::uint64_t /*n*/, std::size_t /*replica*/,
                  std::span<const double> /*swept*/, std::int32_t /*k*/, std::span<const double> /*values*/) {
    // The count changes and the waiter is told under the same lock that the waiter checks it with,
    // so the last slice cannot slip in between the check and the sleep. At one number a slice and
    // one set of values a number, computed counts whole slices.
    const std::lock_guard held(lock);
    ++computed;
    changed.notify_all();
    return true;
  }
  // Slice 0 holds back until slices 0 to 3 are computed and only then raises the stop, so the stop
  // meets three slices that are whole but not yet committed. Every commit returns true: it is the
  // flag, not a failed commit, that ends the run.
  bool commit(std::size_t slice) {
    commits.push_back(slice);
    if (slice == 0) {
      std::unique_lock held(lock);
      changed.wait(held, [&] { return computed == window; });
      stop = true;
    }
    return true;
  }
  static bool room_left(std::size_t /*out*/) { return true; }
  static bool commit_part(std::size_t /*slice*/) { return true; }
  bool stopped() const { return stop; }
  void add_work(std::uint64_t /*units*/, bool /*by_caller*/) {}
  void tick() {}
};

TEST(Engine, SlicesComputedWholeBeforeAStopAreStillCommittedInOrder) {
  engine<stopping_sink> threads;
  open_engine(threads, 1);
  stopping_sink sink;
  batch<stopping_sink> run;
  const std::vector<std::uint64_t> numbers(100, 7);
  run_plan plan;
  plan.steps = 3;
  start_batch(threads, run, sink, plan, {numbers, {}, numbers.size()}, 1);
  // Checked before the batch is finished, because the first commit blocks the thread it runs on
  // until the other slices are computed. With no helper to compute them that wait would not end.
  ASSERT_EQ(threads.helpers, 1U);
  // False tells that the run was stopped, although no commit reported a failure.
  EXPECT_FALSE(finish_batch(threads, run));
  // Of the 100 numbers only the window's four are expected: slices 0, 1, 2 and 3, each once and in
  // that order. A slice begun after the stop, or a whole one thrown away, would change the list.
  std::vector<std::size_t> in_order(sink.window);
  std::iota(in_order.begin(), in_order.end(), std::size_t{0});
  EXPECT_EQ(sink.commits, in_order) << "the slices done when the stop came";
  stop_engine(threads);
}

TEST(Library, AContextKeepsItsThreadsAndItsParameters) {
  const std::vector<std::uint64_t> numbers = sample_numbers();
  // A view of the first 300 numbers. The vector must outlive it, and it is long enough that the
  // run below is expected to call both helpers.
  const std::span<const std::uint64_t> some = std::span(numbers).first(300);
  // Thread counts are taken as differences from here, because the counter runs on through all the
  // tests of the process.
  const unsigned long long before = zorvindle_test_threads_created();
  zorvindle_context* context = zorvindle_context_create(3);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(zorvindle_test_threads_created() - before, 0U) << "no thread before a run needs one";

  // Defaults: the program's; then each parameter against the models run with it.
  double value = 0;
  // The getter hands each parameter out as a double, whole numbers too, so one variable serves for
  // steps, couplings and dt.
  ASSERT_EQ(zorvindle_context_get(context, ZORVINDLE_STEPS, &value), ZORVINDLE_OK);
  EXPECT_EQ(value, 30);
  ASSERT_EQ(zorvindle_context_get(context, ZORVINDLE_LATTICE_COUPLING, &value), ZORVINDLE_OK);
  EXPECT_EQ(value, 0.4812118250596035);
  ASSERT_EQ(zorvindle_context_get(context, ZORVINDLE_OSCILLATORS_COUPLING, &value), ZORVINDLE_OK);
  EXPECT_EQ(value, 3.0);
  ASSERT_EQ(zorvindle_context_get(context, ZORVINDLE_OSCILLATORS_DT, &value), ZORVINDLE_OK);
  EXPECT_EQ(value, 0.01);
  std::vector<double> rows(some.size() * 8), expected(rows.size());
  // One number is one slice: the calling thread computes it alone.
  ASSERT_EQ(
      zorvindle_context_run(context, ZORVINDLE_KIND_OSCILLATORS, some.data(), 1, rows.data(), 8, nullptr),
      ZORVINDLE_OK);
  EXPECT_EQ(zorvindle_test_threads_created() - before, 0U);
  ASSERT_EQ(zorvindle_context_run(context, ZORVINDLE_KIND_OSCILLATORS, some.data(), some.size(), rows.data(),
                                  rows.size(), nullptr),
            ZORVINDLE_OK);
  // Three jobs are the calling thread and two helpers. They were not made when the context was
  // created or for the run of a single number, but when a run first had work for them.
  EXPECT_EQ(zorvindle_test_threads_created() - before, 2U) << "two helpers beside the calling thread";
  // The reference takes no context: 30 steps on one thread, which must match the context's
  // untouched defaults.
  ASSERT_EQ(zorvindle_oscillators(some.data(), some.size(), 30, expected.data(), 1), ZORVINDLE_OK);
  EXPECT_EQ(bits_of(rows), bits_of(expected));

  // One set of parameters for both models, so that each round changes all four before either model
  // runs.
  struct parameter_case {
    double steps, lattice_coupling, oscillators_coupling, dt;
  };
  // Couplings of zero, of negative and of positive sign, with a dt that runs backwards in one
  // case. The hexadecimal values are exact doubles: 0x1.8p+1 is 3 and 0x1p-7 is 0.0078125.
  for (const parameter_case& c : {parameter_case{7, 0.0, 0.0, 0.01}, parameter_case{12, -1.5, -2.0, -0.02},
                                  parameter_case{3, 0x1.8p+1, 10, 0x1p-7}}) {
    ASSERT_EQ(zorvindle_context_set(context, ZORVINDLE_STEPS, c.steps), ZORVINDLE_OK);
    ASSERT_EQ(zorvindle_context_set(context, ZORVINDLE_LATTICE_COUPLING, c.lattice_coupling), ZORVINDLE_OK);
    ASSERT_EQ(zorvindle_context_set(context, ZORVINDLE_OSCILLATORS_COUPLING, c.oscillators_coupling),
              ZORVINDLE_OK);
    ASSERT_EQ(zorvindle_context_set(context, ZORVINDLE_OSCILLATORS_DT, c.dt), ZORVINDLE_OK);
    const auto steps = static_cast<std::int32_t>(c.steps);
    model_parameters parameters;
    parameters.lattice_coupling = c.lattice_coupling;
    parameters.oscillators_coupling = c.oscillators_coupling;
    parameters.dt = c.dt;
    // The expected states come from the models' start and advance functions, which take the
    // couplings and dt; run_lattice and run_oscillators, used elsewhere, are called without them.
    // The state x is compared rather than a summary, hence the kinds that give states.
    bits lattice, oscillators;
    for (const std::uint64_t n : some) {
      lattice_run ring = start_lattice(n, c.lattice_coupling);
      advance_lattice(ring, steps);
      oscillator_state ensemble = start_oscillators(n, parameters);
      advance_oscillators(ensemble, steps);
      for (const double x : ring.x) lattice.push_back(std::bit_cast<std::uint64_t>(x));
      for (const double x : ensemble.x) oscillators.push_back(std::bit_cast<std::uint64_t>(x));
    }
    // The rows array is used again for both kinds, since a state and a summary both take eight
    // values. The steps come from the context, so a run that missed the newly set count would
    // differ here.
    ASSERT_EQ(zorvindle_context_run(context, ZORVINDLE_KIND_LATTICE_STATES, some.data(), some.size(),
                                    rows.data(), rows.size(), nullptr),
              ZORVINDLE_OK);
    EXPECT_EQ(bits_of(rows), lattice) << c.lattice_coupling;
    ASSERT_EQ(zorvindle_context_run(context, ZORVINDLE_KIND_OSCILLATORS_STATES, some.data(), some.size(),
                                    rows.data(), rows.size(), nullptr),
              ZORVINDLE_OK);
    EXPECT_EQ(bits_of(rows), oscillators) << c.oscillators_coupling << " " << c.dt;
  }

  // 300 runs make no thread; freeing joins the two.
  for (int k = 0; k < 300; ++k) {
    ASSERT_EQ(zorvindle_context_run(context, ZORVINDLE_KIND_LATTICE, some.data(), some.size(), rows.data(),
                                    rows.size(), nullptr),
              ZORVINDLE_OK);
  }
  // Still the two helpers of the first larger run: the changes of parameters and the 300 runs have
  // made no other.
  EXPECT_EQ(zorvindle_test_threads_created() - before, 2U);
  zorvindle_context_free(context);
  // Freeing a null context is allowed, as with free, so a caller can clean up without asking
  // first.
  zorvindle_context_free(nullptr);
}

TEST(Library, AContextRefusesBadParametersAndChangesNothing) {
  zorvindle_context* context = zorvindle_context_create(1);
  ASSERT_NE(context, nullptr);
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct refused {
    int parameter;
    double value;
  };
  // Steps must be a whole number that fits 32 signed bits. 2147483648 is one more than the largest
  // and -2147483649 one less than the smallest, and both are exact as doubles, so the refusal is
  // of the very neighbours of the range. Couplings and dt must be finite, and 99 names no
  // parameter.
  for (const refused& c :
       {refused{ZORVINDLE_STEPS, 2.5}, refused{ZORVINDLE_STEPS, 2147483648.0},
        refused{ZORVINDLE_STEPS, -2147483649.0}, refused{ZORVINDLE_STEPS, nan},
        refused{ZORVINDLE_LATTICE_COUPLING, nan}, refused{ZORVINDLE_OSCILLATORS_COUPLING, inf},
        refused{ZORVINDLE_OSCILLATORS_DT, -inf}, refused{99, 1.0}}) {
    EXPECT_EQ(zorvindle_context_set(context, c.parameter, c.value), ZORVINDLE_BAD_PARAMETER) << c.parameter;
  }
  double value = 0;
  EXPECT_EQ(zorvindle_context_get(context, 99, &value), ZORVINDLE_BAD_PARAMETER);
  // Read back after all the refusals: a setter that stored the value first and checked it
  // afterwards would show here.
  for (const auto& [parameter, unchanged] : {std::pair{ZORVINDLE_STEPS, 30.0},
                                             {ZORVINDLE_LATTICE_COUPLING, LN_PHI},
                                             {ZORVINDLE_OSCILLATORS_COUPLING, 3.0},
                                             {ZORVINDLE_OSCILLATORS_DT, 0.01}}) {
    ASSERT_EQ(zorvindle_context_get(context, parameter, &value), ZORVINDLE_OK);
    EXPECT_EQ(value, unchanged) << parameter;
  }
  // The smallest 32-bit value is itself taken, so the lower end of the range is included. A
  // negative count is valid and means no step.
  EXPECT_EQ(zorvindle_context_set(context, ZORVINDLE_STEPS, -2147483648.0), ZORVINDLE_OK);
  EXPECT_STREQ(zorvindle_status_text(ZORVINDLE_BAD_PARAMETER), "bad parameter");

  const std::uint64_t numbers[] = {1, 2};
  double out[16];
  // The marker 42.0 fills the array, so any value written by a refused run can be found
  // afterwards.
  std::fill(std::begin(out), std::end(out), 42.0);
  EXPECT_EQ(zorvindle_context_run(context, 99, numbers, 2, out, 16, nullptr), ZORVINDLE_UNKNOWN_KIND);
  EXPECT_EQ(zorvindle_context_run(context, ZORVINDLE_KIND_LATTICE, nullptr, 2, out, 16, nullptr),
            ZORVINDLE_NULL_POINTER);
  EXPECT_EQ(zorvindle_context_run(context, ZORVINDLE_KIND_LATTICE, numbers, 2, nullptr, 16, nullptr),
            ZORVINDLE_NULL_POINTER);
  // Room for one number's summary, or the circle's two numbers, but not two summaries.
  EXPECT_EQ(zorvindle_context_run(context, ZORVINDLE_KIND_LATTICE, numbers, 2, out, 15, nullptr),
            ZORVINDLE_OUT_TOO_SMALL);
  // Three states of 8 at 2 steps.
  ASSERT_EQ(zorvindle_context_set(context, ZORVINDLE_STEPS, 2), ZORVINDLE_OK);
  EXPECT_EQ(zorvindle_context_start(context, ZORVINDLE_KIND_LATTICE_TRAJECTORY, numbers, 1, out, 16, nullptr),
            ZORVINDLE_OUT_TOO_SMALL);
  // Looked at before the cancelled run further down, so that this check is about refused calls
  // alone.
  for (const double v : out) EXPECT_EQ(v, 42.0);
  EXPECT_EQ(zorvindle_context_run(nullptr, ZORVINDLE_KIND_LATTICE, numbers, 2, out, 16, nullptr),
            ZORVINDLE_NULL_POINTER);
  EXPECT_EQ(zorvindle_context_start(nullptr, ZORVINDLE_KIND_LATTICE, numbers, 2, out, 16, nullptr),
            ZORVINDLE_NULL_POINTER);
  EXPECT_EQ(zorvindle_context_wait(nullptr, 0), ZORVINDLE_NULL_POINTER);
  EXPECT_EQ(zorvindle_context_set(nullptr, ZORVINDLE_STEPS, 1), ZORVINDLE_NULL_POINTER);
  EXPECT_EQ(zorvindle_context_get(nullptr, ZORVINDLE_STEPS, &value), ZORVINDLE_NULL_POINTER);
  // The flag is set before the call, so the run must give up although its arguments are good and
  // the array has room for both summaries.
  const int set = 1;
  EXPECT_EQ(zorvindle_context_run(context, ZORVINDLE_KIND_LATTICE, numbers, 2, out, 16, &set),
            ZORVINDLE_CANCELLED);
  // Jobs below zero or with a fraction are refused, but a count that is too large is not: 1e300 is
  // taken and lowered to ZORVINDLE_MOST_JOBS. Steps behave otherwise, where a value out of range
  // is an error.
  EXPECT_EQ(zorvindle_context_set(context, ZORVINDLE_JOBS, -1), ZORVINDLE_BAD_PARAMETER);
  EXPECT_EQ(zorvindle_context_set(context, ZORVINDLE_JOBS, 1.5), ZORVINDLE_BAD_PARAMETER);
  EXPECT_EQ(zorvindle_context_set(context, ZORVINDLE_JOBS, 1e300), ZORVINDLE_OK);
  ASSERT_EQ(zorvindle_context_get(context, ZORVINDLE_JOBS, &value), ZORVINDLE_OK);
  EXPECT_EQ(value, ZORVINDLE_MOST_JOBS);
  struct named {
    int parameter;
    const char* name;
  };
  // A number that names no parameter still gives a text, not null, so the result can be printed
  // without a check.
  for (const named& c :
       {named{ZORVINDLE_STEPS, "steps"}, named{ZORVINDLE_LATTICE_COUPLING, "lattice coupling"},
        named{ZORVINDLE_OSCILLATORS_COUPLING, "oscillators coupling"},
        named{ZORVINDLE_OSCILLATORS_DT, "oscillators dt"}, named{ZORVINDLE_JOBS, "jobs"},
        named{99, "unknown parameter"}, named{-1, "unknown parameter"}}) {
    EXPECT_STREQ(zorvindle_parameter_name(c.parameter), c.name);
  }
  EXPECT_STREQ(zorvindle_status_text(ZORVINDLE_OUT_TOO_SMALL), "output array too small");
  zorvindle_context_free(context);
}

// One context from several threads at once: their runs take turns, and
// each gets exactly its own batch's values with the parameters it set.
TEST(Library, ContextsOfSeveralThreadsOnOnePoolRunAtOnceEachItsOwnRun) {
  const std::vector<std::uint64_t> numbers = sample_numbers();
  zorvindle::pool threads(4);
  // Used on this thread alone, for the checks after the callers have been joined. Inside the
  // threads each caller makes a context of its own, and what they have in common is the pool.
  zorvindle::context shared(2);
  shared.set(ZORVINDLE_STEPS, 5);
  // Both references are computed on one thread before any caller starts. The callers then only
  // read them, so they need no lock.
  std::vector<double> lattice(numbers.size() * 8), oscillators(numbers.size() * 8);
  ASSERT_EQ(zorvindle_lattice(numbers.data(), numbers.size(), 5, lattice.data(), 1), ZORVINDLE_OK);
  ASSERT_EQ(zorvindle_oscillators(numbers.data(), numbers.size(), 5, oscillators.data(), 1), ZORVINDLE_OK);
  std::vector<std::thread> callers;
  callers.reserve(4);
  // The callers count their failures in an atomic and the main thread judges the sum after the
  // joins, which gives one message instead of up to 160.
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    // The number t is captured by value because the loop goes on changing it while the new thread
    // starts. The rest is captured by reference and stays alive until the joins below.
    callers.emplace_back([&, t] {
      zorvindle::context own(2);
      // The context is tied to the common pool before its first run, so four contexts ask the same
      // threads for help at once. Two of them run the lattice and two the oscillators, so a slice
      // that reached the wrong run would give wrong bits.
      own.use(threads);
      own.set(ZORVINDLE_STEPS, 5);
      std::vector<double> rows(numbers.size() * 8);
      const int kind = t % 2 == 0 ? ZORVINDLE_KIND_LATTICE : ZORVINDLE_KIND_OSCILLATORS;
      for (int k = 0; k < 20; ++k) {
        if (!own.run(kind, numbers, rows)) ++wrong;
        if (bits_of(rows) != bits_of(t % 2 == 0 ? lattice : oscillators)) ++wrong;
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(wrong.load(), 0);
  std::vector<double> short_rows(8);
  // Room for one summary where 1000 are asked for: what the C interface gives as a status comes as
  // std::length_error here.
  EXPECT_THROW(shared.run(ZORVINDLE_KIND_LATTICE, numbers, short_rows), std::length_error);
  // The array is too short for this call as well, yet the error is the one for the kind, so the
  // kind is judged before the room.
  EXPECT_THROW(shared.run(99, numbers, short_rows), std::invalid_argument);
  // Caught by hand because the text is checked too, not only the type: it must name the parameter
  // and the value. ADD_FAILURE covers the case that nothing is thrown.
  try {
    shared.set(ZORVINDLE_OSCILLATORS_DT, std::numeric_limits<double>::infinity());
    ADD_FAILURE() << "an infinite dt is taken";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "zorvindle: oscillators dt cannot be inf");
  }
  EXPECT_THROW(shared.get(99), std::invalid_argument);
  // A move carries the parameters along. The steps are still the 5 set at the beginning, so the
  // refused dt has not disturbed them either.
  zorvindle::context moved = std::move(shared);
  EXPECT_EQ(moved.get(ZORVINDLE_STEPS), 5);
}

// The trajectory of n after 0 ... steps steps, from the models run once
// for each step count.
std::vector<double> trajectory_of(bool lattice, std::uint64_t n, std::int32_t steps) {
  // Each state is computed from the start again, so k steps are taken for row k and the result
  // depends on no trajectory code. The path holds (steps + 1) * 8 values: 16 for 1 step, 520 for
  // 64.
  std::vector<double> path;
  for (std::int32_t k = 0; k <= steps; ++k) {
    state_vector state;
    lattice ? run_lattice(n, k, state) : run_oscillators(n, k, state);
    path.insert(path.end(), state.begin(), state.end());
  }
  return path;
}

// A thread sets the steps to 1 and 64 in turn while runs of trajectories
// fill an array with room for one number at 64 steps (520 values): two
// numbers fit at 1 step only. Each run is whole for the steps it used, or
// refused with the array untouched; nothing is written past it, which
// AddressSanitizer would tell.
TEST(Library, AStepCountSetDuringRunsNeverWritesPastTheArray) {
  // One number at 64 steps has 65 states of 8 values, 520 in all, which fills the array exactly.
  // Two numbers at 1 step take 2 * 2 * 8 = 32 values, while two at 64 steps would need 1040.
  constexpr std::size_t room = std::size_t{65} * 8;
  const std::uint64_t numbers[] = {12345, 9007199254740993};
  std::vector<double> expected[2][2][2];  // [lattice][number][64 steps]
  // The two possible outcomes are prepared for each model and number before the second thread
  // starts, so the rounds below need only copy and compare.
  for (const bool lattice : {false, true}) {
    for (std::size_t k = 0; k < 2; ++k) {
      expected[lattice][k][0] = trajectory_of(lattice, numbers[k], 1);
      expected[lattice][k][1] = trajectory_of(lattice, numbers[k], 64);
    }
  }
  zorvindle::context context(2);
  // Set before the setter thread exists, so that no round can see the default of 30 steps. Two
  // numbers would fit at 30 steps too, 2 * 31 * 8 = 496 values, and give rows that match neither
  // expected outcome.
  context.set(ZORVINDLE_STEPS, 1);
  std::atomic<bool> over{false};
  std::thread setter([&] {
    // Alternates without a pause until told to stop, so a change can fall between any two actions
    // of a run. A run that read the steps once for its size check and again for its work could
    // then pass the check with 1 and write for 64.
    for (int k = 0; !over.load(); ++k) context.set(ZORVINDLE_STEPS, k % 2 == 0 ? 1 : 64);
  });
  int refused = 0, at_one = 0, at_many = 0, wrong = 0;
  for (int round = 0; round < 10000; ++round) {
    // The model changes each round, the count every two rounds and the interface every four, so
    // eight rounds in a row cover every combination. Round 5, for example, is the oscillators with
    // two numbers through the C++ wrapper.
    const bool lattice = round % 2 == 0;
    const int kind = lattice ? ZORVINDLE_KIND_LATTICE_TRAJECTORY : ZORVINDLE_KIND_OSCILLATORS_TRAJECTORY;
    const std::size_t count = round / 2 % 2 == 0 ? 2 : 1;
    // A new array full of markers each round: beyond the values of a run the 42.0 must still
    // stand, which the comparisons with of_one check.
    std::vector<double> out(room, 42.0);
    int status = ZORVINDLE_OK;
    if (round / 4 % 2 == 0) {
      status = zorvindle_context_run(context.get(), kind, numbers, count, out.data(), out.size(), nullptr);
    } else {
      // The wrapper's exception is turned back into the status of the C call, so that both
      // interfaces are judged by the same branches below. Another type of exception would end the
      // test.
      try {
        context.run(kind, std::span(numbers, count), out);
      } catch (const std::length_error&) {
        status = ZORVINDLE_OUT_TOO_SMALL;
      }
    }
    // The values a run of each step count leaves in the array.
    std::vector<double> of_one(room, 42.0), of_many(room, 42.0);
    // At 1 step each number takes 16 values, so the second number's begin at 16; with two numbers
    // the first 32 places are filled and the other 488 keep their marker.
    for (std::size_t k = 0; k < count; ++k) std::copy_n(expected[lattice][k][0].begin(), 16, &of_one[k * 16]);
    std::copy(expected[lattice][0][1].begin(), expected[lattice][0][1].end(), of_many.begin());
    // A refusal is right only for two numbers, since one always fits, and only if no marker has
    // been overwritten.
    if (status == ZORVINDLE_OUT_TOO_SMALL) {
      ++refused;
      if (count == 1 || bits_of(out) != bits_of(std::vector<double>(room, 42.0))) ++wrong;
    } else if (status == ZORVINDLE_OK && bits_of(out) == bits_of(of_one)) {
      // A run at 1 step, with one number or two. Whole rows of one step count are asked for, so a
      // mixture of both counts matches no branch and is counted as wrong.
      ++at_one;
    } else if (status == ZORVINDLE_OK && count == 1 && bits_of(out) == bits_of(of_many)) {
      // Only a single number can have run at 64 steps; two that did so would have needed more than
      // the array.
      ++at_many;
    } else {
      ++wrong;
      // Only the first wrong round is described, as a real fault might repeat thousands of times.
      if (wrong == 1)
        ADD_FAILURE() << "round " << round << ": status " << status << ", " << count << " numbers";
    }
  }
  // Raised before the join, because the setter loops until it sees the flag and the join would
  // otherwise wait forever.
  over = true;
  setter.join();
  EXPECT_EQ(wrong, 0);
  // How the rounds divide depends on the scheduling of the two threads, so only their sum is
  // checked and not that each outcome occurs.
  EXPECT_EQ(refused + at_one + at_many, 10000);
}

TEST(Library, CircleBatchEqualsTheModels) {
  const std::vector<std::uint64_t> numbers = sample_numbers();
  bits expected;
  for (const std::uint64_t n : numbers) {
    // Each number gives its coordinate and then the magnitude computed from that coordinate, the
    // order in which both interfaces must write the pair. The coordinate of 0 is -inf, which the
    // comparison of bits handles like any other value.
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
  // Fewer numbers than in the other tests, because the reference runs the model once for each row:
  // at 30 steps that is 31 runs a number.
  numbers.resize(200);
  for (const kind mode : {kind::lattice, kind::oscillators}) {
    const bool lattice = mode == kind::lattice;
    // One call for either model, so that the loops below need not choose again. Each call starts
    // the number afresh.
    const auto model = [&](std::uint64_t n, std::int32_t steps) {
      state_vector state;
      lattice ? run_lattice(n, steps, state) : run_oscillators(n, steps, state);
      return state;
    };
    for (const std::int32_t steps : {-3, 0, 1, 30}) {
      std::vector<state_vector> final_states, path;
      for (const std::uint64_t n : numbers) {
        final_states.push_back(model(n, steps));
        // Zero or negative steps leave the starting state alone in the path, one row a number. The
        // loop below is shut off in that case by steps > 0; without it a count of 0 would add the
        // same row twice.
        if (steps <= 0) path.push_back(model(n, steps));
        for (std::int32_t k = 0; k <= steps && steps > 0; ++k) path.push_back(model(n, k));
      }
      for (const std::size_t jobs : {1UL, 2UL, 0UL}) {
        SCOPED_TRACE(testing::Message()
                     << (lattice ? "lattice" : "oscillators") << " steps " << steps << " jobs " << jobs);
        // The rows of all numbers lie one after the other: at 30 steps trajectory_length must give
        // 31, so 200 numbers take 6200 states, and at -3 steps it must give 1.
        std::vector<state_vector> states(numbers.size()),
            trajectory(numbers.size() * trajectory_length(steps));
        lattice ? lattice_states(numbers, steps, states, jobs)
                : oscillators_states(numbers, steps, states, jobs);
        lattice ? lattice_trajectory(numbers, steps, trajectory, jobs)
                : oscillators_trajectory(numbers, steps, trajectory, jobs);
        EXPECT_EQ(bits_of(states), bits_of(final_states));
        EXPECT_EQ(bits_of(trajectory), bits_of(path));
        // The flat arrays are sized from the reference's path and not from trajectory_length, so
        // the C results do not lean on that function.
        std::vector<double> flat(numbers.size() * NODE_COUNT), flat_path(path.size() * NODE_COUNT);
        // The four C functions share one signature, so a pointer picked by model keeps the calls
        // below the same for both.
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
      // The states come from the reference, not from a batch, so a failure here points to
      // summarize alone.
      summarize(final_states, summarized);
      EXPECT_EQ(bits_of(summarized), summaries);
      std::vector<double> flat(numbers.size() * NODE_COUNT);
      ASSERT_EQ(zorvindle_lattice_states(numbers.data(), numbers.size(), steps, flat.data(), 1),
                ZORVINDLE_OK);
      if (lattice) {
        // Input and output are the same array here. It works only if a row is read whole before
        // its summary is written over it, since both take eight values.
        ASSERT_EQ(zorvindle_summarize(flat.data(), numbers.size(), flat.data()), ZORVINDLE_OK);
        EXPECT_EQ(bits_of(flat), summaries);
      }
    }
  }
}

TEST(Library, TheBatchOfEveryKindIsItsFunctionAndStopsWhenCancelled) {
  const std::vector<std::uint64_t> numbers = sample_numbers();
  using function = int (*)(const std::uint64_t*, std::size_t, std::int32_t, double*, std::size_t);
  // Couples a kind's number with the function that must give the same rows and with the values a
  // number takes at 3 steps.
  struct kind_case {
    int kind;
    function named;
    std::size_t width;
  };
  // The circle has no steps, so this wrapper drops the argument to fit the common signature. It
  // captures nothing, which is what lets it become a plain function pointer.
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
    // The trajectories are 8 * 4 wide because 3 steps pass through 4 states, the start included.
    // The other kinds have the same width at any step count.
    ASSERT_EQ(zorvindle_values_per_number(c.kind, 3), c.width) << c.kind;
    std::vector<double> expected(numbers.size() * c.width), rows(expected.size());
    ASSERT_EQ(c.named(numbers.data(), numbers.size(), 3, expected.data(), 2), ZORVINDLE_OK);
    const int unset = 0;
    // A flag that is given but not set must change nothing, so this run has to match the one made
    // without a flag.
    EXPECT_EQ(zorvindle_batch(c.kind, numbers.data(), numbers.size(), 3, rows.data(), rows.size(), 2, &unset),
              ZORVINDLE_OK);
    EXPECT_EQ(bits_of(rows), bits_of(expected)) << c.kind;
    // One value short of the need: the capacity must cover the whole batch, and the markers show
    // that no number was begun in the room there was.
    std::vector<double> short_rows(rows.size() - 1, 42.0);
    EXPECT_EQ(zorvindle_batch(c.kind, numbers.data(), numbers.size(), 3, short_rows.data(), short_rows.size(),
                              2, nullptr),
              ZORVINDLE_OUT_TOO_SMALL)
        << c.kind;
    EXPECT_EQ(std::count(short_rows.begin(), short_rows.end(), 42.0),
              static_cast<std::ptrdiff_t>(short_rows.size()));
  }
  // A width of 0 says that the kind is unknown, since this function has no status to return.
  EXPECT_EQ(zorvindle_values_per_number(99, 3), 0U);
  double row[8];
  EXPECT_EQ(zorvindle_batch(99, numbers.data(), 1, 3, row, 8, 1, nullptr), ZORVINDLE_UNKNOWN_KIND);
  EXPECT_STREQ(zorvindle_status_text(ZORVINDLE_CANCELLED), "cancelled");

  // A flag set before the call, or by another thread during a number of a
  // quarter of an hour's steps: the call stops with its threads joined.
  const int set = 1;
  EXPECT_EQ(zorvindle_batch(ZORVINDLE_KIND_LATTICE, numbers.data(), 1, 30, row, 8, 1, &set),
            ZORVINDLE_CANCELLED);
  for (const std::size_t jobs : {1UL, 3UL}) {
    int cancel = 0;
    // The flag may be set before the batch looks at it first or while the numbers are under way,
    // and both must end as cancelled. With the largest step count the run cannot finish before the
    // flag is seen.
    std::thread canceller([&] { __atomic_store_n(&cancel, 1, __ATOMIC_RELAXED); });
    const std::uint64_t five[] = {5, 6, 7};
    double out[3 * 8];
    EXPECT_EQ(zorvindle_batch(ZORVINDLE_KIND_OSCILLATORS, five, 3, std::numeric_limits<std::int32_t>::max(),
                              out, 24, jobs, &cancel),
              ZORVINDLE_CANCELLED);
    // Joined inside the loop because the thread refers to this iteration's flag; a std::thread
    // destroyed unjoined would also end the program.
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
  // On a 64-bit platform this is 2^60 - 1. Rows of eight doubles would take nearly 2^66 bytes,
  // which overflows; the circle's rows of two take 2^64 - 16, which fits size_t but is past the
  // largest object size. So each function must refuse, either way of going wrong being covered.
  const std::size_t too_many = std::numeric_limits<std::size_t>::max() / 16;
  for (const refused& c : {refused{nullptr, 2, out, ZORVINDLE_NULL_POINTER},
                           refused{numbers, 2, nullptr, ZORVINDLE_NULL_POINTER},
                           refused{numbers, too_many, out, ZORVINDLE_COUNT_TOO_LARGE},
                           refused{nullptr, 0, nullptr, ZORVINDLE_OK}}) {
    // A count of 0 is a success even with null pointers, as there is nothing to read or write,
    // while a null pointer with a count above 0 is an error.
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
  // 999 steps make 1000 states of 64 bytes a number. The count is the quotient of PTRDIFF_MAX by
  // 64000, plus one, so the total is just past the limit, although the final states alone would be
  // far below it. The size check must therefore include the steps.
  EXPECT_EQ(zorvindle_lattice_trajectory(numbers, for_thousand, 999, out, 1), ZORVINDLE_COUNT_TOO_LARGE);
  EXPECT_EQ(zorvindle_oscillators_trajectory(numbers, for_thousand, 999, out, 1), ZORVINDLE_COUNT_TOO_LARGE);
  // A count whose rows of 2 fit but whose rows of 8 do not.
  const std::size_t for_two = static_cast<std::size_t>(PTRDIFF_MAX) / 16;
  // At 16 bytes a row this count stays within PTRDIFF_MAX, at the 64 bytes of a summary it is four
  // times too much, so the check must use the width of the kind called.
  EXPECT_EQ(zorvindle_lattice(numbers, for_two, 30, out, 1), ZORVINDLE_COUNT_TOO_LARGE);
  for (const double value : out) EXPECT_EQ(value, 42.0);
  EXPECT_STREQ(zorvindle_status_text(ZORVINDLE_NULL_POINTER), "null pointer");
  EXPECT_STREQ(zorvindle_status_text(99), "unknown status");

  // The braces set the first of the eight values to 42 and the others to 0, and the comparison
  // after the call covers all eight.
  std::vector<summary_vector> one(1, summary_vector{42.0});
  EXPECT_THROW(lattice_batch(std::vector<std::uint64_t>{1, 2}, 30, one), std::invalid_argument);
  EXPECT_EQ(one.front(), summary_vector{42.0});
  std::vector<summary_vector> three(3, summary_vector{42.0});
  // More rows than numbers are refused as well: the C++ forms want the sizes to match exactly,
  // where the C batch is content with any capacity that is enough.
  EXPECT_THROW(oscillators_batch(std::vector<std::uint64_t>{1, 2}, 30, three, 2), std::invalid_argument);
  for (const summary_vector& row : three) EXPECT_EQ(row, summary_vector{42.0});
  std::vector<circle_values> none;
  EXPECT_THROW(circle_batch(std::vector<std::uint64_t>{1}, none), std::invalid_argument);
  std::vector<state_vector> seven(7);
  // Two numbers at 3 steps need 2 * 4 = 8 states, so seven are one too few; for the final states
  // in the next call, which need two, the same seven are too many.
  EXPECT_THROW(lattice_trajectory(std::vector<std::uint64_t>{1, 2}, 3, seven), std::invalid_argument);
  EXPECT_THROW(oscillators_states(std::vector<std::uint64_t>{1, 2}, 3, seven), std::invalid_argument);
  EXPECT_THROW(summarize(seven, std::span(seven).first(6)), std::invalid_argument);
}

// The observing kinds through a context: what `observables` (and the
// context's trace and separation) give for the numbers, as flat rows.
std::vector<double> observe(zorvindle::context& context, int kind, const std::vector<std::uint64_t>& numbers,
                            int observables) {
  // Set before the array is sized, because values_per_number depends on it. The choice stays on
  // the context afterwards, and so do its trace and separation, which the callers set themselves.
  context.set(ZORVINDLE_OBSERVABLES, observables);
  std::vector<double> out(numbers.size() * context.values_per_number(kind));
  EXPECT_TRUE(context.run(kind, numbers, out));
  return out;
}

// Each observable's width, in row order.
constexpr std::array<std::pair<int, std::size_t>, 5> OBSERVABLE_WIDTHS = {
    std::pair{ZORVINDLE_OBSERVE_SUMMARY, std::size_t{ZORVINDLE_SUMMARY_WIDTH}},
    {ZORVINDLE_OBSERVE_STATE, ZORVINDLE_STATE_WIDTH},
    {ZORVINDLE_OBSERVE_PHASES, ZORVINDLE_PHASES_WIDTH},
    {ZORVINDLE_OBSERVE_ORDER, ZORVINDLE_ORDER_WIDTH},
    {ZORVINDLE_OBSERVE_LYAPUNOV, ZORVINDLE_LYAPUNOV_WIDTH}};

// Every set of observables a model has, from one run, is its observables
// alone side by side in row order, final or traced, on one thread or
// several; the summary and the state alone are the older kinds'.
TEST(Library, EveryCombinationOfObservablesIsEachAloneSideBySide) {
  std::vector<std::uint64_t> numbers = sample_numbers();
  numbers.resize(120);
  // Ties an observing kind to the three older kinds that give the same values, and to the mask of
  // the observables its model has. The mask 31 is all five bits; the lattice lacks phases and
  // order.
  struct model_case {
    int kind, summaries, states, trajectories, has;
  };
  for (const model_case& m :
       {model_case{ZORVINDLE_KIND_LATTICE_OBSERVE, ZORVINDLE_KIND_LATTICE, ZORVINDLE_KIND_LATTICE_STATES,
                   ZORVINDLE_KIND_LATTICE_TRAJECTORY,
                   ZORVINDLE_OBSERVE_SUMMARY | ZORVINDLE_OBSERVE_STATE | ZORVINDLE_OBSERVE_LYAPUNOV},
        model_case{ZORVINDLE_KIND_OSCILLATORS_OBSERVE, ZORVINDLE_KIND_OSCILLATORS,
                   ZORVINDLE_KIND_OSCILLATORS_STATES, ZORVINDLE_KIND_OSCILLATORS_TRAJECTORY, 31}}) {
    for (const std::int32_t steps : {0, 1, 7}) {
      for (const int trace : {0, 1}) {
        // Both contexts get the same settings and differ only in their jobs. The rows of single
        // observables come from the first alone, so the second is also compared across thread
        // counts.
        zorvindle::context context(1), threaded(3);
        for (zorvindle::context* c : {&context, &threaded}) {
          c->set(ZORVINDLE_STEPS, steps);
          c->set(ZORVINDLE_TRACE, trace);
        }
        // A trace has a row for the start and one for each step, so 7 steps give 8 rows a number;
        // without it there is the final row only.
        const std::size_t rows = trace == 1 ? static_cast<std::size_t>(steps) + 1 : 1;
        std::vector<std::vector<double>> alone;
        for (const auto& [bit, width] : OBSERVABLE_WIDTHS) {
          // An observable the model lacks leaves an empty vector in its place, so that the index
          // into alone stays the index into OBSERVABLE_WIDTHS.
          alone.push_back((m.has & bit) != 0 ? observe(context, m.kind, numbers, bit)
                                             : std::vector<double>{});
          if ((m.has & bit) != 0) {
            ASSERT_EQ(alone.back().size(), numbers.size() * rows * width);
          }
        }
        std::vector<double> older(numbers.size() * 8 * rows);
        context.run(trace == 1 ? m.trajectories : m.states, numbers, older);
        // Places 0 and 1 of the table are the summary and the state. A traced state must be the
        // older trajectory and a final one the older state.
        EXPECT_EQ(bits_of(alone[1]), bits_of(older));
        // The older kinds have no traced summary, so this comparison is for final rows only, where
        // the array of eight values a number fits the summaries too.
        if (trace == 0) {
          context.run(m.summaries, numbers, older);
          EXPECT_EQ(bits_of(alone[0]), bits_of(older));
        }
        for (int asked = 1; asked <= 31; ++asked) {
          // Skips sets with a bit the model lacks. The lattice is left with the 7 sets of its
          // three observables, the oscillators with all 31.
          if ((asked & ~m.has) != 0) continue;
          SCOPED_TRACE(testing::Message() << "kind " << m.kind << " steps " << steps << " trace " << trace
                                          << " observables " << asked);
          // The rows of the observables alone, joined column by column.
          std::vector<double> expected;
          // Cuts one row at a time out of each single result. For order and exponent together,
          // output row 5 takes values 10 and 11 of the order, two a row, and then value 5 of the
          // exponent, one a row.
          for (std::size_t row = 0; row < numbers.size() * rows; ++row) {
            for (std::size_t o = 0; o < OBSERVABLE_WIDTHS.size(); ++o) {
              const auto [bit, width] = OBSERVABLE_WIDTHS[o];
              if ((asked & bit) == 0) continue;
              const auto from = alone[o].begin() + static_cast<std::ptrdiff_t>(row * width);
              expected.insert(expected.end(), from, from + static_cast<std::ptrdiff_t>(width));
            }
          }
          EXPECT_EQ(bits_of(observe(context, m.kind, numbers, asked)), bits_of(expected));
          EXPECT_EQ(bits_of(observe(threaded, m.kind, numbers, asked)), bits_of(expected));
        }
      }
    }
  }
}

// The order parameter is that of the run's own phases, summed here; the
// exponent after no step is NaN and depends on the separation; each traced
// row is a run of as many steps.
TEST(Library, ObservablesAgreeWithThePhasesAndTracedRowsWithShorterRuns) {
  std::vector<std::uint64_t> numbers = sample_numbers();
  numbers.resize(60);
  zorvindle::context context(2);
  constexpr int kind = ZORVINDLE_KIND_OSCILLATORS_OBSERVE;
  // The row holds the eight phases at 0 to 7, the order parameter's size at 8 and its angle at 9,
  // and the exponent at 10, which makes the width of 11.
  const int every = ZORVINDLE_OBSERVE_PHASES | ZORVINDLE_OBSERVE_ORDER | ZORVINDLE_OBSERVE_LYAPUNOV;
  constexpr std::size_t width = 8 + 2 + 1;
  const std::vector<double> rows = observe(context, kind, numbers, every);
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    const double* row = rows.data() + k * width;
    // The expected bits depend on this order of operations: the cosines and sines are added one by
    // one from the first phase on, the squares after that, and the root is multiplied by 0.125, an
    // eighth for eight phases. A sum in another order could differ in the last bit.
    double c = 0.0, s = 0.0;
    for (std::size_t j = 0; j < 8; ++j) {
      c = c + std::cos(row[j]);
      s = s + std::sin(row[j]);
    }
    double q = c * c;
    q = q + s * s;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(row[8]), std::bit_cast<std::uint64_t>(std::sqrt(q) * 0.125))
        << numbers[k];
    EXPECT_EQ(std::bit_cast<std::uint64_t>(row[9]), std::bit_cast<std::uint64_t>(std::atan2(s, c)))
        << numbers[k];
    // 0's coordinate is -inf, and its phases NaN.
    EXPECT_EQ(std::isfinite(row[10]), numbers[k] != 0) << numbers[k];
  }
  // A fresh context's separation is 1e-9, and another gives other exponents.
  zorvindle::context fresh;
  // The fresh context keeps its default separation, while the other one has it set to the same
  // value by hand; equal bits show that the two are one setting.
  const std::vector<double> by_default = observe(fresh, kind, numbers, ZORVINDLE_OBSERVE_LYAPUNOV);
  context.set(ZORVINDLE_SEPARATION, 1e-9);
  EXPECT_EQ(bits_of(observe(context, kind, numbers, ZORVINDLE_OBSERVE_LYAPUNOV)), bits_of(by_default));
  context.set(ZORVINDLE_SEPARATION, 1e-6);
  // Guards the test itself: if the separation were ignored, the equality above would hold without
  // meaning anything.
  EXPECT_NE(bits_of(observe(context, kind, numbers, ZORVINDLE_OBSERVE_LYAPUNOV)), bits_of(by_default));
  for (const int model : {int{ZORVINDLE_KIND_LATTICE_OBSERVE}, kind}) {
    const int asked = model == kind ? 31 : ZORVINDLE_OBSERVE_SUMMARY | ZORVINDLE_OBSERVE_LYAPUNOV;
    // The columns of the sets asked for: 8 + 8 + 8 + 2 + 1 = 27 for the oscillators, and 8 + 1 = 9
    // for the lattice's summary and exponent.
    const std::size_t row_width = model == kind ? 8 + 8 + 8 + 2 + 1 : 8 + 1;
    for (const double separation : {1e-9, 1e-4}) {
      context.set(ZORVINDLE_SEPARATION, separation);
      context.set(ZORVINDLE_TRACE, 1);
      context.set(ZORVINDLE_STEPS, 12);
      // One traced run to 12 steps gives 13 rows a number. Each of them is then compared with a
      // separate run that ends at that step, for which the trace is switched off again.
      const std::vector<double> traced = observe(context, model, numbers, asked);
      context.set(ZORVINDLE_TRACE, 0);
      for (std::int32_t steps = 0; steps <= 12; ++steps) {
        context.set(ZORVINDLE_STEPS, steps);
        const std::vector<double> alone = observe(context, model, numbers, asked);
        std::vector<double> rows_at;
        for (std::size_t k = 0; k < numbers.size(); ++k) {
          // Rows lie number by number, 13 to each. For the number at place 2 after 5 steps this is
          // row 2 * 13 + 5 = 31, which at 9 columns begins at value 279.
          const auto from = traced.begin() + static_cast<std::ptrdiff_t>(
                                                 (k * 13 + static_cast<std::size_t>(steps)) * row_width);
          rows_at.insert(rows_at.end(), from, from + static_cast<std::ptrdiff_t>(row_width));
        }
        EXPECT_EQ(bits_of(rows_at), bits_of(alone)) << model << " at " << steps << " steps";
        if (steps == 0) {
          EXPECT_TRUE(std::isnan(alone[row_width - 1]));
        }
      }
    }
  }
}

// A transient and averages from C: the columns counted, the rows those of
// the program's plan, and what does not go together refused at the start.
TEST(Library, TheTransientAndTheAveragesAreParametersOfTheObservingRuns) {
  zorvindle::context context;
  context.set(ZORVINDLE_OBSERVABLES, ZORVINDLE_OBSERVE_ORDER | ZORVINDLE_OBSERVE_LYAPUNOV);
  context.set(ZORVINDLE_STEPS, 50);
  context.set(ZORVINDLE_TRANSIENT, 20);
  context.set(ZORVINDLE_AVERAGE, 1);
  // Averaging leaves one row a number: two values of the order parameter and one exponent. The
  // transient does not change that width.
  EXPECT_EQ(context.values_per_number(ZORVINDLE_KIND_OSCILLATORS_OBSERVE), 3U);
  const std::uint64_t numbers[] = {7, 10};
  std::vector<double> out(6);
  ASSERT_EQ(zorvindle_context_run(context.get(), ZORVINDLE_KIND_OSCILLATORS_OBSERVE, numbers, 2, out.data(),
                                  6, nullptr),
            ZORVINDLE_OK);
  // The same settings written straight into a plan and run without the C interface, so the
  // comparison checks that each context parameter reaches its field of the plan.
  run_plan plan;
  plan.mode = run_mode::oscillators;
  plan.observables = ORDER | LYAPUNOV;
  plan.steps = 50;
  plan.transient = 20;
  plan.average = true;
  std::vector<double> expected(6);
  ASSERT_TRUE(run_batch(plan, numbers, expected.data(), 1));
  EXPECT_EQ(bits_of(out), bits_of(expected));
  // A trace: the rows of steps 20 ... 50.
  context.set(ZORVINDLE_TRACE, 1);
  // With a trace the transient does change the size: steps 20 to 50, both included, are 31 rows.
  EXPECT_EQ(context.values_per_number(ZORVINDLE_KIND_OSCILLATORS_OBSERVE), 31U * 3U);
  context.set(ZORVINDLE_TRACE, 0);
  // Holds a set of parameters each valid by itself, which is why the setters take them and the
  // refusal must come when a run is started.
  struct refusal {
    std::uint8_t observables;
    double steps, transient, average;
  };
  // Phases are not averaged; a transient of all 50 steps leaves none for the exponent; and one of
  // 60 leaves no row to average over.
  for (const refusal& r :
       {refusal{ZORVINDLE_OBSERVE_PHASES, 50, 0, 1}, refusal{ZORVINDLE_OBSERVE_LYAPUNOV, 50, 50, 0},
        refusal{ZORVINDLE_OBSERVE_STATE, 50, 60, 1}}) {
    context.set(ZORVINDLE_OBSERVABLES, r.observables);
    context.set(ZORVINDLE_STEPS, r.steps);
    context.set(ZORVINDLE_TRANSIENT, r.transient);
    context.set(ZORVINDLE_AVERAGE, r.average);
    std::fill(out.begin(), out.end(), -1.0);
    // Two of the cases would also need 16 values where 6 are given, yet the status is about the
    // parameters, so these are judged before the capacity.
    EXPECT_EQ(zorvindle_context_run(context.get(), ZORVINDLE_KIND_OSCILLATORS_OBSERVE, numbers, 2, out.data(),
                                    6, nullptr),
              ZORVINDLE_BAD_PARAMETER);
    EXPECT_EQ(out[0], -1.0);
  }
  // With neither the exponent nor averages, a transient past the steps is none.
  context.set(ZORVINDLE_OBSERVABLES, ZORVINDLE_OBSERVE_STATE);
  context.set(ZORVINDLE_AVERAGE, 0);
  // Two states of eight values, the rows of the run that is now expected to succeed.
  out.resize(16);
  EXPECT_EQ(zorvindle_context_run(context.get(), ZORVINDLE_KIND_OSCILLATORS_OBSERVE, numbers, 2, out.data(),
                                  16, nullptr),
            ZORVINDLE_OK);
  // The transient takes whole numbers from 0 up, and the average is a switch of 0 or 1; these are
  // refused at once by the setter, without a run.
  for (const auto& [parameter, value] : {std::pair{ZORVINDLE_TRANSIENT, -1.0},
                                         {ZORVINDLE_TRANSIENT, 1.5},
                                         {ZORVINDLE_AVERAGE, 2.0},
                                         {ZORVINDLE_AVERAGE, 0.5}})
    EXPECT_EQ(zorvindle_context_set(context.get(), parameter, value), ZORVINDLE_BAD_PARAMETER);
  EXPECT_STREQ(zorvindle_parameter_name(ZORVINDLE_TRANSIENT), "transient");
  EXPECT_STREQ(zorvindle_parameter_name(ZORVINDLE_AVERAGE), "average");
}

// The observing parameters take only their values, and a run only the
// observables its model has, with room for all of its rows.
TEST(Library, ObservingRunsRefuseBadParametersAndTooSmallOutputs) {
  zorvindle_context* context = zorvindle_context_create(1);
  ASSERT_NE(context, nullptr);
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct refused {
    int parameter;
    double value;
  };
  // The observables are a mask of five bits, so whole numbers from 1 to 31 are taken: 0 asks for
  // nothing and 32 is a bit too far. The trace is 0 or 1, and the separation must be finite and
  // above zero.
  for (const refused& c :
       {refused{ZORVINDLE_OBSERVABLES, 0}, refused{ZORVINDLE_OBSERVABLES, 32},
        refused{ZORVINDLE_OBSERVABLES, 1.5}, refused{ZORVINDLE_OBSERVABLES, nan},
        refused{ZORVINDLE_OBSERVABLES, -1}, refused{ZORVINDLE_TRACE, 2}, refused{ZORVINDLE_TRACE, 0.5},
        refused{ZORVINDLE_TRACE, nan}, refused{ZORVINDLE_SEPARATION, 0}, refused{ZORVINDLE_SEPARATION, -1e-9},
        refused{ZORVINDLE_SEPARATION, inf}, refused{ZORVINDLE_SEPARATION, nan}}) {
    EXPECT_EQ(zorvindle_context_set(context, c.parameter, c.value), ZORVINDLE_BAD_PARAMETER)
        << zorvindle_parameter_name(c.parameter) << " " << c.value;
  }
  double value = 0;
  // The defaults, still in place after the refusals: the summary alone, no trace and the default
  // separation.
  for (const auto& [parameter, unchanged] : {std::pair{ZORVINDLE_OBSERVABLES, 1.0},
                                             {ZORVINDLE_TRACE, 0.0},
                                             {ZORVINDLE_SEPARATION, DEFAULT_SEPARATION}}) {
    ASSERT_EQ(zorvindle_context_get(context, parameter, &value), ZORVINDLE_OK);
    EXPECT_EQ(value, unchanged) << zorvindle_parameter_name(parameter);
  }
  EXPECT_STREQ(zorvindle_parameter_name(ZORVINDLE_OBSERVABLES), "observables");
  EXPECT_STREQ(zorvindle_parameter_name(ZORVINDLE_TRACE), "trace");
  EXPECT_STREQ(zorvindle_parameter_name(ZORVINDLE_SEPARATION), "separation");

  // Without a context, the observing kinds are the summaries.
  EXPECT_EQ(zorvindle_values_per_number(ZORVINDLE_KIND_LATTICE_OBSERVE, 5), 8U);
  EXPECT_EQ(zorvindle_values_per_number(ZORVINDLE_KIND_OSCILLATORS_OBSERVE, 5), 8U);
  const std::uint64_t numbers[] = {1, 2};
  double summaries[16], observed[16];
  ASSERT_EQ(zorvindle_oscillators(numbers, 2, 5, summaries, 1), ZORVINDLE_OK);
  ASSERT_EQ(zorvindle_batch(ZORVINDLE_KIND_OSCILLATORS_OBSERVE, numbers, 2, 5, observed, 16, 1, nullptr),
            ZORVINDLE_OK);
  EXPECT_EQ(bits_of(std::vector<double>(observed, observed + 16)),
            bits_of(std::vector<double>(summaries, summaries + 16)));

  // Order and exponent traced over 3 steps: 4 rows of 3 for each number.
  ASSERT_EQ(zorvindle_context_set(context, ZORVINDLE_STEPS, 3), ZORVINDLE_OK);
  ASSERT_EQ(zorvindle_context_set(context, ZORVINDLE_OBSERVABLES,
                                  ZORVINDLE_OBSERVE_ORDER | ZORVINDLE_OBSERVE_LYAPUNOV),
            ZORVINDLE_OK);
  ASSERT_EQ(zorvindle_context_set(context, ZORVINDLE_TRACE, 1), ZORVINDLE_OK);
  // Two values of order and one exponent make a row of 3, and 3 steps make 4 rows, so 12. The
  // trajectory kind gives 4 states of 8, and the plain summary stays at 8 although the trace is
  // on.
  EXPECT_EQ(zorvindle_context_values_per_number(context, ZORVINDLE_KIND_OSCILLATORS_OBSERVE), 12U);
  EXPECT_EQ(zorvindle_context_values_per_number(context, ZORVINDLE_KIND_LATTICE_TRAJECTORY), 32U);
  EXPECT_EQ(zorvindle_context_values_per_number(context, ZORVINDLE_KIND_LATTICE), 8U);
  EXPECT_EQ(zorvindle_context_values_per_number(context, 99), 0U);
  EXPECT_EQ(zorvindle_context_values_per_number(nullptr, ZORVINDLE_KIND_LATTICE), 0U);
  // The lattice has no order parameter: refused before anything runs.
  EXPECT_EQ(zorvindle_context_values_per_number(context, ZORVINDLE_KIND_LATTICE_OBSERVE), 0U);
  // Exactly the room two numbers need, 2 * 12 values, so the calls with 23 below are short by one.
  std::vector<double> out(24, 42.0);
  EXPECT_EQ(
      zorvindle_context_run(context, ZORVINDLE_KIND_LATTICE_OBSERVE, numbers, 2, out.data(), 24, nullptr),
      ZORVINDLE_BAD_PARAMETER);
  EXPECT_EQ(
      zorvindle_context_start(context, ZORVINDLE_KIND_LATTICE_OBSERVE, numbers, 2, out.data(), 24, nullptr),
      ZORVINDLE_BAD_PARAMETER);
  EXPECT_EQ(
      zorvindle_context_run(context, ZORVINDLE_KIND_OSCILLATORS_OBSERVE, numbers, 2, out.data(), 23, nullptr),
      ZORVINDLE_OUT_TOO_SMALL);
  EXPECT_EQ(zorvindle_context_start(context, ZORVINDLE_KIND_OSCILLATORS_OBSERVE, numbers, 2, out.data(), 23,
                                    nullptr),
            ZORVINDLE_OUT_TOO_SMALL);
  // None of the four refused calls, run or started, has written a value.
  EXPECT_EQ(std::count(out.begin(), out.end(), 42.0), 24);
  EXPECT_EQ(
      zorvindle_context_run(context, ZORVINDLE_KIND_OSCILLATORS_OBSERVE, numbers, 2, out.data(), 24, nullptr),
      ZORVINDLE_OK);
  // After the good run no marker is left, so all 24 places were written, the last one included.
  EXPECT_EQ(std::count(out.begin(), out.end(), 42.0), 0);
  // The older kinds ignore the trace and the observables.
  ASSERT_EQ(zorvindle_oscillators(numbers, 2, 3, summaries, 1), ZORVINDLE_OK);
  // Trace and observables are still set on this context, but 16 values are enough and equal the
  // plain batch's at the same 3 steps.
  EXPECT_EQ(zorvindle_context_run(context, ZORVINDLE_KIND_OSCILLATORS, numbers, 2, out.data(), 16, nullptr),
            ZORVINDLE_OK);
  EXPECT_EQ(bits_of(std::vector<double>(out.begin(), out.begin() + 16)),
            bits_of(std::vector<double>(summaries, summaries + 16)));
  zorvindle_context_free(context);

  // The wrapper gives the same refusals as exceptions: std::invalid_argument for what the model
  // lacks or a bad value, std::length_error for an array that is one value short.
  zorvindle::context wrapped;
  wrapped.set(ZORVINDLE_OBSERVABLES, ZORVINDLE_OBSERVE_PHASES);
  std::vector<double> phases(16);
  EXPECT_THROW(wrapped.run(ZORVINDLE_KIND_LATTICE_OBSERVE, numbers, phases), std::invalid_argument);
  EXPECT_THROW(wrapped.run(ZORVINDLE_KIND_OSCILLATORS_OBSERVE, numbers, std::span(phases).first(15)),
               std::length_error);
  EXPECT_THROW(wrapped.set(ZORVINDLE_SEPARATION, 0), std::invalid_argument);
}

// The model kinds, each with the start width of its model.
struct start_case {
  int kind;
  // True where a start is 9 values, the ring of eight and the bias, and false where it is 16,
  // eight phases and then eight frequencies.
  bool lattice;
};
constexpr start_case START_CASES[] = {
    {ZORVINDLE_KIND_LATTICE, true},
    {ZORVINDLE_KIND_LATTICE_STATES, true},
    {ZORVINDLE_KIND_LATTICE_TRAJECTORY, true},
    {ZORVINDLE_KIND_OSCILLATORS, false},
    {ZORVINDLE_KIND_OSCILLATORS_STATES, false},
    {ZORVINDLE_KIND_OSCILLATORS_TRAJECTORY, false},
};

// A number's start as the test computes it: the ring of its fraction and
// half the fraction; the phases and frequencies of an ensemble of it.
std::vector<double> own_start(bool lattice, std::uint64_t n) {
  // Built from the models' own functions, so it can serve as the reference for the starts that the
  // C functions write. The order of the values matters: the bias comes after the ring, and the
  // frequencies after the phases.
  const double c = golden_coordinate(n);
  const double f = coordinate_fraction(c);
  if (lattice) {
    const state_vector x = lattice_initial_state(f);
    std::vector<double> start(x.begin(), x.end());
    start.push_back(f / 2);
    return start;
  }
  const oscillator_state s = init_oscillators(c, f);
  std::vector<double> start(s.theta.begin(), s.theta.end());
  start.insert(start.end(), s.omega.begin(), s.omega.end());
  return start;
}

TEST(Library, ANumbersOwnStartGivesTheNumbersRunInEveryKind) {
  std::vector<std::uint64_t> numbers = sample_numbers();
  numbers.resize(300);
  // 0, whose coordinate is -inf, has a start of NaNs: it is refused below.
  std::erase(numbers, 0U);
  for (const bool lattice : {true, false}) {
    const std::size_t width = lattice ? ZORVINDLE_LATTICE_START_WIDTH : ZORVINDLE_OSCILLATORS_START_WIDTH;
    std::vector<double> expected;
    for (const std::uint64_t n : numbers) {
      const std::vector<double> start = own_start(lattice, n);
      expected.insert(expected.end(), start.begin(), start.end());
    }
    std::vector<double> starts(expected.size());
    const auto of_numbers = lattice ? zorvindle_lattice_start : zorvindle_oscillators_start;
    ASSERT_EQ(of_numbers(numbers.data(), numbers.size(), starts.data(), starts.size()), ZORVINDLE_OK);
    EXPECT_EQ(bits_of(starts), bits_of(expected));
    // One value less than the batch needs is refused, for a whole list as for a single start.
    EXPECT_EQ(of_numbers(numbers.data(), numbers.size(), starts.data(), starts.size() - 1),
              ZORVINDLE_OUT_TOO_SMALL);
    EXPECT_EQ(of_numbers(nullptr, 1, starts.data(), width), ZORVINDLE_NULL_POINTER);
  }

  // One context for all kinds, steps and jobs below, so the runs also show that nothing is left
  // over from the kind that ran before.
  zorvindle_context* context = zorvindle_context_create(3);
  ASSERT_NE(context, nullptr);
  // Parameters other than the defaults, so that a start's run must take the context's.
  ASSERT_EQ(zorvindle_context_set(context, ZORVINDLE_LATTICE_COUPLING, 0.7), ZORVINDLE_OK);
  ASSERT_EQ(zorvindle_context_set(context, ZORVINDLE_OSCILLATORS_COUPLING, 1.25), ZORVINDLE_OK);
  ASSERT_EQ(zorvindle_context_set(context, ZORVINDLE_OSCILLATORS_DT, 0.03), ZORVINDLE_OK);
  for (const start_case& c : START_CASES) {
    const std::size_t width = zorvindle_start_width(c.kind);
    ASSERT_EQ(width, c.lattice ? 9U : 16U);
    std::vector<double> starts(numbers.size() * width);
    const auto of_numbers = c.lattice ? zorvindle_lattice_start : zorvindle_oscillators_start;
    ASSERT_EQ(of_numbers(numbers.data(), numbers.size(), starts.data(), starts.size()), ZORVINDLE_OK);
    for (const std::int32_t steps : {0, 1, 30}) {
      for (const double jobs : {1.0, 3.0}) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " steps " << steps << " jobs " << jobs);
        ASSERT_EQ(zorvindle_context_set(context, ZORVINDLE_STEPS, steps), ZORVINDLE_OK);
        ASSERT_EQ(zorvindle_context_set(context, ZORVINDLE_JOBS, jobs), ZORVINDLE_OK);
        const std::size_t values = numbers.size() * zorvindle_values_per_number(c.kind, steps);
        // The rows from starts begin as -1, so a place that the run leaves out cannot pass for a
        // result.
        std::vector<double> of_number(values), of_start(values, -1.0);
        ASSERT_EQ(zorvindle_context_run(context, c.kind, numbers.data(), numbers.size(), of_number.data(),
                                        values, nullptr),
                  ZORVINDLE_OK);
        // The starts replace the numbers and nothing else differs, so equal bits mean that a run
        // from a number is the run from its start. The two null pointers leave out the cancel flag
        // and the place for the index of a bad start.
        ASSERT_EQ(zorvindle_context_run_from(context, c.kind, starts.data(), numbers.size(), of_start.data(),
                                             values, nullptr, nullptr),
                  ZORVINDLE_OK);
        EXPECT_EQ(bits_of(of_start), bits_of(of_number));
        // Started, then waited for: the same.
        std::fill(of_start.begin(), of_start.end(), -1.0);
        ASSERT_EQ(zorvindle_context_start_from(context, c.kind, starts.data(), numbers.size(),
                                               of_start.data(), values, nullptr, nullptr),
                  ZORVINDLE_OK);
        // The array is compared only after this wait has seen the run end; until then helpers may
        // still be writing to it.
        ASSERT_EQ(zorvindle_context_wait(context, -1), ZORVINDLE_OK);
        EXPECT_EQ(bits_of(of_start), bits_of(of_number));
      }
    }
  }
  zorvindle_context_free(context);
}

// The observing kinds from the numbers' own starts: every observable,
// the exponent's twin too, final and traced, is the numbers' own.
TEST(Library, ObservingRunsFromTheNumbersOwnStartsAreTheNumbers) {
  std::vector<std::uint64_t> numbers = sample_numbers();
  numbers.resize(80);
  std::erase(numbers, 0U);
  zorvindle::context context(2);
  context.set(ZORVINDLE_STEPS, 9);
  // Not the default, so the exponent agrees only if a run from starts uses the separation set on
  // the context.
  context.set(ZORVINDLE_SEPARATION, 1e-7);
  for (const int kind : {int{ZORVINDLE_KIND_LATTICE_OBSERVE}, int{ZORVINDLE_KIND_OSCILLATORS_OBSERVE}}) {
    const bool lattice = kind == ZORVINDLE_KIND_LATTICE_OBSERVE;
    std::vector<double> starts(numbers.size() * zorvindle_start_width(kind));
    ASSERT_EQ((lattice ? zorvindle_lattice_start : zorvindle_oscillators_start)(
                  numbers.data(), numbers.size(), starts.data(), starts.size()),
              ZORVINDLE_OK);
    for (const int trace : {0, 1}) {
      context.set(ZORVINDLE_TRACE, trace);
      // The mask 19 = 16 + 2 + 1 is the lattice's three observables and 31 the oscillators' five,
      // so nothing the models can show is left out.
      const std::vector<double> of_numbers = observe(context, kind, numbers, lattice ? 19 : 31);
      std::vector<double> of_starts(of_numbers.size(), -1.0);
      ASSERT_EQ(zorvindle_context_run_from(context.get(), kind, starts.data(), numbers.size(),
                                           of_starts.data(), of_starts.size(), nullptr, nullptr),
                ZORVINDLE_OK);
      EXPECT_EQ(bits_of(of_starts), bits_of(of_numbers)) << kind << " trace " << trace;
    }
  }
}

TEST(Library, AStartOfTheCallersOwnIsRunFromWhereItStands) {
  // Starts no number has: a perturbed ring of any bias; phases beyond
  // [0, 2 pi] and frequencies of either sign. Against the models' steps
  // taken here from the very values.
  std::mt19937_64 random(11);
  // Both models draw from the same generator in turn, so they run from different values; the fixed
  // seed makes these the same in every test run.
  std::uniform_real_distribution<double> value(-7.0, 7.0);
  constexpr std::size_t count = 50;
  constexpr std::int32_t steps = 12;
  zorvindle_context* context = zorvindle_context_create(2);
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(zorvindle_context_set(context, ZORVINDLE_STEPS, steps), ZORVINDLE_OK);
  for (const bool lattice : {true, false}) {
    const int kind = lattice ? ZORVINDLE_KIND_LATTICE_STATES : ZORVINDLE_KIND_OSCILLATORS_STATES;
    const std::size_t width = zorvindle_start_width(kind);
    std::vector<double> starts(count * width), expected;
    for (double& v : starts) v = value(random);
    for (std::size_t k = 0; k < count; ++k) {
      const double* start = starts.data() + k * width;
      state_vector x;
      if (lattice) {
        std::copy_n(start, NODE_COUNT, x.begin());
        // The ninth value of the start is the bias. The coupling is left to its default, as it is
        // on the context, where only the steps were set.
        for (std::int32_t step = 0; step < steps; ++step) lattice_step(x, start[NODE_COUNT]);
      } else {
        oscillator_state s;
        // The state is filled by hand because no number stands behind it. Besides phase and
        // frequency it carries the cosine and sine of each phase, and these must match the phases
        // before the first step is taken.
        for (std::size_t i = 0; i < NODE_COUNT; ++i) {
          s.theta[i] = start[i];
          s.omega[i] = start[NODE_COUNT + i];
          s.x[i] = std::cos(start[i]);
          s.y[i] = std::sin(start[i]);
        }
        // Coupling and time step are the defaults, matching a context that has neither set. The
        // step takes its dt in the form that time_step_of makes.
        s.coupling = KURAMOTO_COUPLING;
        s.dt = time_step_of(KURAMOTO_DT);
        for (std::int32_t step = 0; step < steps; ++step) step_oscillators(s);
        // The oscillators' state, as the batch gives it, is the array of cosines and not the
        // phases themselves.
        x = s.x;
      }
      expected.insert(expected.end(), x.begin(), x.end());
    }
    std::vector<double> rows(count * NODE_COUNT);
    ASSERT_EQ(zorvindle_context_run_from(context, kind, starts.data(), count, rows.data(), rows.size(),
                                         nullptr, nullptr),
              ZORVINDLE_OK);
    EXPECT_EQ(bits_of(rows), bits_of(expected)) << (lattice ? "lattice" : "oscillators");
  }
  zorvindle_context_free(context);
}

TEST(Library, RunsFromStartsRefuseBadStartsKindsAndCapacitiesAndTouchNothing) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  zorvindle_context* context = zorvindle_context_create(1);
  ASSERT_NE(context, nullptr);
  constexpr std::size_t count = 8;
  for (const start_case& c : START_CASES) {
    const std::size_t width = zorvindle_start_width(c.kind);
    const std::uint64_t numbers[count] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<double> starts(count * width);
    const auto of_numbers = c.lattice ? zorvindle_lattice_start : zorvindle_oscillators_start;
    ASSERT_EQ(of_numbers(numbers, count, starts.data(), starts.size()), ZORVINDLE_OK);
    // Sized for 30 steps, the context's default, which this test does not change; a trajectory
    // therefore has 31 states a number.
    const std::size_t values = count * zorvindle_values_per_number(c.kind, 30);
    std::vector<double> out(values, 42.0);
    const bits untouched = bits_of(out);
    // The first value, one inside, the bias or the last frequency; of the first, a middle or the last start.
    for (const std::size_t place : {std::size_t{0}, std::size_t{3}, width - 1}) {
      for (const std::size_t bad : {std::size_t{0}, std::size_t{5}, count - 1}) {
        for (const double wrong : {nan, inf, -inf}) {
          SCOPED_TRACE(testing::Message() << "kind " << c.kind << " start " << bad << " value " << place);
          // A fresh copy for each case, so that a bad value of one round does not linger in the
          // next.
          std::vector<double> given = starts;
          given[bad * width + place] = wrong;
          // A later bad start too: the first is the one named.
          given[(count - 1) * width] = nan;
          // 99 is no valid index among eight starts, so it shows whether the call has written one.
          std::size_t named = 99;
          EXPECT_EQ(zorvindle_context_run_from(context, c.kind, given.data(), count, out.data(), values,
                                               nullptr, &named),
                    ZORVINDLE_BAD_START);
          // With a bad start at 0 or 5 the last one is bad too, and the smaller index must be
          // named. When the last is the chosen one, the index is 7.
          EXPECT_EQ(named, bad);
          // The place for the index may be null, and starting a run must make the same check
          // before any work is begun.
          EXPECT_EQ(zorvindle_context_start_from(context, c.kind, given.data(), count, out.data(), values,
                                                 nullptr, nullptr),
                    ZORVINDLE_BAD_START);
          EXPECT_EQ(bits_of(out), untouched);
        }
      }
    }
    // The number 0's own start is a bad one too.
    const std::uint64_t zero = 0;
    // Writing the start of 0 succeeds although its values are NaN; only a run from it is refused.
    std::vector<double> zero_start(width);
    ASSERT_EQ(of_numbers(&zero, 1, zero_start.data(), width), ZORVINDLE_OK);
    EXPECT_EQ(zorvindle_context_run_from(context, c.kind, zero_start.data(), 1, out.data(), values, nullptr,
                                         nullptr),
              ZORVINDLE_BAD_START);
    std::size_t named = 99;
    // The starts are good from here on, and one argument at a time is spoilt. The index must keep
    // its 99, so a caller may read it only after ZORVINDLE_BAD_START.
    EXPECT_EQ(zorvindle_context_run_from(context, c.kind, starts.data(), count, out.data(), values - 1,
                                         nullptr, &named),
              ZORVINDLE_OUT_TOO_SMALL);
    EXPECT_EQ(
        zorvindle_context_run_from(context, c.kind, nullptr, count, out.data(), values, nullptr, &named),
        ZORVINDLE_NULL_POINTER);
    EXPECT_EQ(
        zorvindle_context_run_from(context, c.kind, starts.data(), count, nullptr, values, nullptr, &named),
        ZORVINDLE_NULL_POINTER);
    EXPECT_EQ(zorvindle_context_run_from(nullptr, c.kind, starts.data(), count, out.data(), values, nullptr,
                                         &named),
              ZORVINDLE_NULL_POINTER);
    EXPECT_EQ(named, 99U) << "named only for a bad start";
    EXPECT_EQ(bits_of(out), untouched);
    // No starts at all is a success, with null pointers and no capacity, as it is for a batch of
    // no numbers.
    EXPECT_EQ(zorvindle_context_run_from(context, c.kind, nullptr, 0, nullptr, 0, nullptr, nullptr),
              ZORVINDLE_OK);
  }
  std::vector<double> starts(ZORVINDLE_OSCILLATORS_START_WIDTH), out(16);
  // The circle is a known kind but takes no steps from a state, so it has no start: its width is 0
  // and a run from one is refused just like a number that names no kind.
  for (const int kind : {int{ZORVINDLE_KIND_CIRCLE}, 99, -1}) {
    EXPECT_EQ(zorvindle_start_width(kind), 0U);
    EXPECT_EQ(
        zorvindle_context_run_from(context, kind, starts.data(), 1, out.data(), out.size(), nullptr, nullptr),
        ZORVINDLE_UNKNOWN_KIND);
  }
  EXPECT_STREQ(zorvindle_status_text(ZORVINDLE_BAD_START), "start not finite");
  zorvindle_context_free(context);
}

// Replicas' random starts, count x replicas of them number-major: each
// with its number's own bias or frequencies, the oscillators' phases 2 pi
// times the lattice's values, a replica the same whatever the count of
// replicas; the number 0 NaN; bad arguments refused with out untouched.
TEST(Library, RandomStartsAreNumberMajorWithEachNumbersOwnPartAndRefuseBadArguments) {
  const std::uint64_t numbers[] = {7, 0, 18446744073709551615ULL, 12345};
  constexpr std::size_t count = std::size(numbers), replicas = 3;
  constexpr std::uint64_t seed = 11;
  const auto random_starts = [&](bool lattice) {
    // The values of a start differ by model, and the total is numbers times replicas times this
    // width: 4 * 3 * 9 = 108 for the lattice and 4 * 3 * 16 = 192 for the oscillators.
    const std::size_t width = lattice ? ZORVINDLE_LATTICE_START_WIDTH : ZORVINDLE_OSCILLATORS_START_WIDTH;
    std::vector<double> out(count * replicas * width);
    const auto of_numbers = lattice ? zorvindle_lattice_random_start : zorvindle_oscillators_random_start;
    EXPECT_EQ(of_numbers(numbers, count, replicas, seed, out.data(), out.size()), ZORVINDLE_OK);
    return out;
  };
  // Both models are drawn with the same seed and the same numbers, because the oscillators' phases
  // are checked below against the lattice's values.
  const std::vector<double> ring = random_starts(true), phases = random_starts(false);
  for (const bool lattice : {true, false}) {
    const std::size_t width = lattice ? ZORVINDLE_LATTICE_START_WIDTH : ZORVINDLE_OSCILLATORS_START_WIDTH;
    const std::vector<double>& starts = lattice ? ring : phases;
    std::vector<double> own(count * width);
    ASSERT_EQ((lattice ? zorvindle_lattice_start : zorvindle_oscillators_start)(numbers, count, own.data(),
                                                                                own.size()),
              ZORVINDLE_OK);
    for (std::size_t k = 0; k < count; ++k) {
      // Replica j alone, asked of the number by itself with j + 1 replicas.
      std::vector<double> alone(replicas * width);
      // The number is asked for by itself with the same seed, so its replicas must not depend on
      // its place in the list or on the numbers around it.
      ASSERT_EQ((lattice ? zorvindle_lattice_random_start : zorvindle_oscillators_random_start)(
                    numbers + k, 1, replicas, seed, alone.data(), alone.size()),
                ZORVINDLE_OK);
      for (std::size_t j = 0; j < replicas; ++j) {
        SCOPED_TRACE(testing::Message()
                     << "lattice " << lattice << " number " << numbers[k] << " replica " << j);
        // Replicas of one number lie together: replica 1 of the number at place 3 is start 3 * 3 +
        // 1 = 10, which at 9 values begins at 90.
        const double* start = starts.data() + (k * replicas + j) * width;
        // The lattice's start of the same number and replica, whichever model this round is about;
        // its first eight values are the draws that the phases are made from.
        const double* u = ring.data() + (k * replicas + j) * ZORVINDLE_LATTICE_START_WIDTH;
        EXPECT_EQ(bits_of(std::vector<double>(start, start + width)),
                  bits_of(std::vector<double>(alone.data() + j * width, alone.data() + (j + 1) * width)));
        for (std::size_t i = 0; i < 8; ++i) {
          if (numbers[k] == 0) {
            EXPECT_TRUE(std::isnan(start[i]));
            continue;
          }
          // 0 can occur and 1 cannot, so a phase made from the draw begins at 0.
          EXPECT_TRUE(u[i] >= 0 && u[i] < 1) << u[i];
          if (!lattice) {
            // The phase must be the single product of TWO_PI and the draw, with no other rounding
            // on the way.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(start[i]), std::bit_cast<std::uint64_t>(TWO_PI * u[i]));
          }
        }
        // The number's own bias or frequencies (NaN for 0, as its own start).
        for (std::size_t i = 8; i < width; ++i) {
          if (numbers[k] == 0) {
            EXPECT_TRUE(std::isnan(start[i]));
          } else {
            // The replicas share this part: the values from place 8 on belong to the number and
            // not to the draw.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(start[i]),
                      std::bit_cast<std::uint64_t>(own[k * width + i]));
          }
        }
        // Other replicas, other starts.
        if (j > 0 && numbers[k] != 0) {
          // The start just before this one is the same number's previous replica, which is why j
          // must be above 0. For the number 0 both are NaN, and comparing those would tell
          // nothing.
          EXPECT_NE(start[0], start[-static_cast<std::ptrdiff_t>(width)]);
        }
      }
    }
  }
  // Bad arguments: replicas 0 first, then as the number's own starts are refused.
  for (const bool lattice : {true, false}) {
    SCOPED_TRACE(lattice ? "lattice" : "oscillators");
    const auto of_numbers = lattice ? zorvindle_lattice_random_start : zorvindle_oscillators_random_start;
    const std::size_t width = lattice ? ZORVINDLE_LATTICE_START_WIDTH : ZORVINDLE_OSCILLATORS_START_WIDTH;
    std::vector<double> out(count * replicas * width, 42.0);
    const bits untouched = bits_of(out);
    // No replicas is an error even when there are no numbers and the pointers are null, as the
    // next call shows, so this check comes before the others.
    EXPECT_EQ(of_numbers(numbers, count, 0, seed, out.data(), out.size()), ZORVINDLE_BAD_PARAMETER);
    EXPECT_EQ(of_numbers(nullptr, 0, 0, seed, nullptr, 0), ZORVINDLE_BAD_PARAMETER);
    EXPECT_EQ(of_numbers(nullptr, count, replicas, seed, out.data(), out.size()), ZORVINDLE_NULL_POINTER);
    EXPECT_EQ(of_numbers(numbers, count, replicas, seed, nullptr, out.size()), ZORVINDLE_NULL_POINTER);
    EXPECT_EQ(of_numbers(numbers, count, replicas, seed, out.data(), out.size() - 1),
              ZORVINDLE_OUT_TOO_SMALL);
    // The capacity is given as SIZE_MAX so that it cannot be the reason for the refusal. The
    // product of count, replicas and width overflows here, and a product that wrapped round to
    // something small would let the call write far past the array.
    EXPECT_EQ(of_numbers(numbers, count, SIZE_MAX, seed, out.data(), SIZE_MAX), ZORVINDLE_COUNT_TOO_LARGE);
    EXPECT_EQ(of_numbers(numbers, SIZE_MAX, replicas, seed, out.data(), SIZE_MAX), ZORVINDLE_COUNT_TOO_LARGE);
    EXPECT_EQ(of_numbers(numbers, SIZE_MAX / 2, 2, seed, out.data(), SIZE_MAX), ZORVINDLE_COUNT_TOO_LARGE);
    // With this many replicas a single number would still fit within PTRDIFF_MAX bytes, but the
    // four numbers take about four times as much, so all the factors must enter the check
    // together.
    EXPECT_EQ(of_numbers(numbers, count, PTRDIFF_MAX / (width * sizeof(double)), seed, out.data(), SIZE_MAX),
              ZORVINDLE_COUNT_TOO_LARGE);
    EXPECT_EQ(bits_of(out), untouched);
    // Replicas without numbers make an empty result, which is a success with null pointers.
    EXPECT_EQ(of_numbers(nullptr, 0, replicas, seed, nullptr, 0), ZORVINDLE_OK);
  }
}

// Each number with its own coupling and dt: every row is that of a run of
// the number alone with them set, and a value not finite runs nothing.
TEST(Library, RunsOfItemsTakeEachNumbersOwnParameters) {
  std::vector<std::uint64_t> numbers = sample_numbers();
  numbers.resize(300);
  std::vector<double> couplings(numbers.size()), dts(numbers.size());
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    // The couplings climb evenly from -2 to about 2.1, and the time steps go round 17 values from
    // -0.005 to 0.011. Neighbours always differ in both, so a row computed with the parameters of
    // the number beside it would show.
    couplings[k] = -2.0 + 0.0137 * static_cast<double>(k);
    dts[k] = 0.001 * static_cast<double>(k % 17) - 0.005;
  }
  zorvindle::context context(3);
  context.set(ZORVINDLE_STEPS, 7);
  // Matters for the lattice's observing kind, whose rows become 8 + 1 = 9 values; the oscillators'
  // kind used beside it gives plain summaries of 8.
  context.set(ZORVINDLE_OBSERVABLES, ZORVINDLE_OBSERVE_SUMMARY | ZORVINDLE_OBSERVE_LYAPUNOV);
  for (const int kind : {int{ZORVINDLE_KIND_LATTICE_OBSERVE}, int{ZORVINDLE_KIND_OSCILLATORS}}) {
    const bool lattice = kind == ZORVINDLE_KIND_LATTICE_OBSERVE;
    const int coupling = lattice ? ZORVINDLE_LATTICE_COUPLING : ZORVINDLE_OSCILLATORS_COUPLING;
    const std::size_t each = context.values_per_number(kind);
    for (const bool with_dts : {false, true}) {
      std::vector<double> rows(numbers.size() * each, -1.0);
      // A null list of time steps means that the context's own dt holds for every number, while
      // the couplings are still taken one by one.
      ASSERT_EQ(zorvindle_context_run_items(context.get(), kind, numbers.data(), couplings.data(),
                                            with_dts ? dts.data() : nullptr, numbers.size(), rows.data(),
                                            rows.size(), nullptr),
                ZORVINDLE_OK);
      // The reference: one run of one number each, the parameters set on a context of its own.
      std::vector<double> alone(rows.size());
      // A separate context for the reference, so that setting its coupling for each number leaves
      // the context under test with its own defaults.
      zorvindle::context single(1);
      single.set(ZORVINDLE_STEPS, 7);
      single.set(ZORVINDLE_OBSERVABLES, ZORVINDLE_OBSERVE_SUMMARY | ZORVINDLE_OBSERVE_LYAPUNOV);
      for (std::size_t k = 0; k < numbers.size(); ++k) {
        single.set(coupling, couplings[k]);
        // Without a list the reference uses 0.01, the default that the other context still has.
        single.set(ZORVINDLE_OSCILLATORS_DT, with_dts ? dts[k] : 0.01);
        ASSERT_EQ(
            zorvindle_context_run(single.get(), kind, &numbers[k], 1, alone.data() + k * each, each, nullptr),
            ZORVINDLE_OK);
      }
      EXPECT_EQ(bits_of(rows), bits_of(alone)) << kind << " dts " << with_dts;
    }
  }
  std::vector<double> out(numbers.size() * ZORVINDLE_SUMMARY_WIDTH, -1.0);
  const bits untouched = bits_of(out);
  // One bad value among 300: the whole run must be refused, not only the number it belongs to.
  couplings[5] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(
      zorvindle_context_run_items(context.get(), ZORVINDLE_KIND_LATTICE, numbers.data(), couplings.data(),
                                  nullptr, numbers.size(), out.data(), out.size(), nullptr),
      ZORVINDLE_BAD_PARAMETER);
  // The couplings are left out here, so the infinite dt alone is the reason. It is refused for the
  // lattice kind as well.
  dts[9] = std::numeric_limits<double>::infinity();
  EXPECT_EQ(zorvindle_context_run_items(context.get(), ZORVINDLE_KIND_LATTICE, numbers.data(), nullptr,
                                        dts.data(), numbers.size(), out.data(), out.size(), nullptr),
            ZORVINDLE_BAD_PARAMETER);
  EXPECT_EQ(bits_of(out), untouched);
}

}  // namespace
}  // namespace zorvindle
