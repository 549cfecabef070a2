// The library's runs: a pool of the engine's threads, kept from one batch
// to the next and shared by the contexts that use it, each of whose runs
// is a batch of its own on it; and a context, the parameters its runs read
// when they start, and the one run of its own under way. Its batches are
// computed straight into the caller's rows; several contexts' runs on one
// pool run at the same time, each within its jobs.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <span>

#include "engine.hpp"
#include "plan.hpp"

namespace zorvindle {

// Each item's doubles go to its own rows; the threads write only their slices' rows.
struct row_sink {
  static constexpr std::size_t most_items = std::numeric_limits<std::size_t>::max();
  static constexpr bool ordered = false;
  double* rows = nullptr;
  std::size_t width = NODE_COUNT;

  double* open_slice(std::size_t /*slice*/, std::size_t first) const { return rows + first * width; }
  static bool put_circle(double*& out, std::uint64_t /*n*/, double c, double m) {
    out[0] = c;
    out[1] = m;
    out += 2;
    return true;
  }
  // An item's rows follow each other: one, or one per step count of a trace.
  static bool put_values(double*& out, std::uint64_t /*n*/, std::size_t /*replica*/,
                         std::span<const double> /*swept*/, std::int32_t /*k*/,
                         std::span<const double> values) {
    out = std::copy(values.begin(), values.end(), out);
    return true;
  }
  const int* cancel = nullptr;  // the caller's flag: once it is not 0, the batch stops

  static bool commit(std::size_t /*slice*/) { return true; }
  bool stopped() const { return cancel != nullptr && __atomic_load_n(cancel, __ATOMIC_RELAXED) != 0; }
  static void add_work(std::uint64_t /*units*/, bool /*by_caller*/) {}
  static void tick() {}
};

// The doubles one item fills.
constexpr std::size_t item_values(const run_plan& plan) { return row_width(plan) * rows_of_item(plan); }

// What a kind of the C interface (ZORVINDLE_KIND_*) computes, with the
// default parameters (an observing kind: a fresh context's observables);
// false for an unknown kind.
bool plan_of_kind(int kind, std::int32_t steps, run_plan& plan);

// Whether the kind is one of the observing kinds, which read a context's observables.
bool is_observing_kind(int kind);

// A context's parameters, each kept as the double the C interface sets and
// gets; a run turns them into its plan when it starts.
struct run_settings {
  double steps = DEFAULT_STEPS;
  double lattice_coupling = LN_PHI;
  double oscillators_coupling = KURAMOTO_COUPLING;
  double dt = KURAMOTO_DT;
  double jobs = 1;  // the threads it stands for, the calling one included
  double observables = SUMMARY;
  double trace = 0;
  double separation = DEFAULT_SEPARATION;
  double transient = 0;
  double average = 0;
  double math = 0;  // 0: the C library's elementary functions; 1: the portable ones
};

}  // namespace zorvindle

// The C interface's pool: threads that serve the runs of the contexts that use it.
struct zorvindle_pool {
  zorvindle::engine<zorvindle::row_sink> threads;
};

// The C interface's context: the parameters, and its one run, under
// `lock`; the pool its runs take their threads from, its own unless it is
// given another.
struct zorvindle_context {
  std::mutex lock;
  zorvindle::run_settings settings;
  zorvindle_pool own;
  zorvindle_pool* pool = &own;
  bool running = false;  // a run has started and its wait has not yet seen it end
  int status = 0;        // the last run's, for a wait after its end
  // The run under way, or the last one.
  zorvindle::row_sink sink;
  zorvindle::batch<zorvindle::row_sink> run;
};

namespace zorvindle {

// A pool of up to jobs_for(jobs) threads; none starts here.
void open_pool(zorvindle_pool& pool, std::size_t jobs);

// Ends the pool's threads: no thread is left running.
void close_pool(zorvindle_pool& pool);

// Starts the context's run of the plan over the sources (not none) on its
// pool, with up to `jobs` threads, the calling one included; rows holds
// sources.count * items_of_source(plan) * item_values(plan) doubles. The
// context is running; its lock is not held. With `watched`, the waiting
// thread leaves items longer than a slice to the helpers while any is
// there to take them, so that a timed wait ends on time.
void start_context_run(zorvindle_context& context, const run_plan& plan, const item_sources& sources,
                       std::size_t jobs, double* rows, const int* cancel, bool watched);

// Waits for the context's run until it ends or, with `until`, until then:
// ZORVINDLE_RUNNING, or the run's status once it ended (and the last
// one's again after that, ZORVINDLE_OK before any).
int wait_context_run(zorvindle_context& context, const std::chrono::steady_clock::time_point* until);

// The whole batch on threads of its own, no more than it has slices,
// joined before it returns. False when the caller's cancel flag (may be
// null) stopped it.
bool run_batch(const run_plan& plan, std::span<const std::uint64_t> numbers, double* rows, std::size_t jobs,
               const int* cancel = nullptr);

}  // namespace zorvindle
