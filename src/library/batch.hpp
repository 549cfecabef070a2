// The library's runs: the engine's threads in a pool, kept from one batch
// to the next and shared by the contexts that use it, and a context, the
// parameters its batches run with; its batches are computed straight into
// the caller's rows. The calling thread takes slices too, or only waits
// for the others while their numbers are long, so that a timed wait ends
// on time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <span>

#include "engine.hpp"

namespace zorvindle {

// Each number's doubles go to its own rows; the threads write only their slices' rows.
struct row_sink {
  static constexpr std::size_t most_numbers = std::numeric_limits<std::size_t>::max();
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
  // A number's rows follow each other: one, or one per step count of a trace.
  static bool put_values(double*& out, std::uint64_t /*n*/, std::span<const double> /*swept*/,
                         std::int32_t /*k*/, std::span<const double> values) {
    out = std::copy(values.begin(), values.end(), out);
    return true;
  }
  const int* cancel = nullptr;  // the caller's flag: once it is not 0, the batch stops

  static bool commit(std::size_t /*slice*/) { return true; }
  bool stopped() const { return cancel != nullptr && __atomic_load_n(cancel, __ATOMIC_RELAXED) != 0; }
  static void add_work(std::uint64_t /*units*/, bool /*by_caller*/) {}
  static void tick() {}
};

// The doubles one number fills.
constexpr std::size_t batch_values(const run_plan& plan) { return row_width(plan) * rows_of_number(plan); }

// What a kind of the C interface (ZORVINDLE_KIND_*) computes, with the
// default parameters (an observing kind: a fresh context's observables);
// false for an unknown kind.
bool plan_of_kind(int kind, std::int32_t steps, run_plan& plan);

// Whether the kind is one of the observing kinds, which read a context's observables.
bool is_observing_kind(int kind);

}  // namespace zorvindle

struct zorvindle_context;

// The C interface's pool: one batch runs on it at a time, that of the
// context `runner` (under `turn`), from its start to the wait that sees
// it end.
struct zorvindle_pool {
  zorvindle::engine<zorvindle::row_sink> threads;
  zorvindle::row_sink sink;
  std::mutex turn;
  std::condition_variable freed;
  const zorvindle_context* runner = nullptr;
  bool caller_computes = true;  // the run's waiting thread takes slices too
};

// The C interface's context: the parameters, under `lock`, and the pool
// its runs take their threads from, its own unless it is given another.
struct zorvindle_context {
  std::mutex lock;
  std::int32_t steps = zorvindle::DEFAULT_STEPS;
  zorvindle::model_parameters parameters;
  std::size_t jobs = 1;  // threads a run takes at most, the calling one included
  // The observing kinds' rows: what they hold, a trace or not, the twin's offset.
  std::uint8_t observables = zorvindle::SUMMARY;
  bool trace = false;
  double separation = zorvindle::DEFAULT_SEPARATION;
  zorvindle_pool own;
  zorvindle_pool* pool = &own;
  int status = 0;  // the last run's, for a wait after its end; under the pool's turn
};

namespace zorvindle {

// A pool of up to jobs_for(jobs) threads; none starts here.
void open_pool(zorvindle_pool& pool, std::size_t jobs);

// Ends the pool's threads: no thread is left running.
void close_pool(zorvindle_pool& pool);

// Starts a batch of the plan on the context's pool, once no other is
// under way there; rows holds numbers.size() * batch_values(plan)
// doubles, and numbers is not empty. With `may_watch`, the waiting thread
// leaves numbers longer than a slice to the helpers (it only waits then),
// so that a timed wait ends on time.
void start_context_run(zorvindle_context& context, const run_plan& plan,
                       std::span<const std::uint64_t> numbers, double* rows, const int* cancel,
                       bool may_watch);

// The same from starts in place of numbers: start_width(plan.mode) doubles
// each, finite, in a lattice or oscillators plan; starts is not empty.
void start_context_run_from(zorvindle_context& context, const run_plan& plan, std::span<const double> starts,
                            double* rows, const int* cancel, bool may_watch);

// Waits for the context's batch until it ends or, with `until`, until
// then: ZORVINDLE_RUNNING, or the batch's status once it ended (and the
// last one's again after that).
int wait_context_run(zorvindle_context& context, const std::chrono::steady_clock::time_point* until);

// The whole batch on threads of its own, no more than it has slices,
// joined before it returns. False when the caller's cancel flag (may be
// null) stopped it.
bool run_batch(const run_plan& plan, std::span<const std::uint64_t> numbers, double* rows, std::size_t jobs,
               const int* cancel = nullptr);

}  // namespace zorvindle
