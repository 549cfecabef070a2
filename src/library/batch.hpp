// A context: the engine's threads, kept from one batch to the next, and
// the parameters its batches run with; its batches are computed straight
// into the caller's rows. The calling thread takes slices too, or only
// watches the others, so that it can look at something meanwhile (the
// Python module looks for Ctrl-C).
#pragma once

#include <chrono>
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
// default parameters; false for an unknown kind.
bool plan_of_kind(int kind, std::int32_t steps, run_plan& plan);

// Whether the calling thread computes with the helpers or only watches them.
enum class caller : std::uint8_t { computes, watches };

}  // namespace zorvindle

// The C interface's context. One batch runs on it at a time: `running`
// is held for the whole of a batch and of a change of its settings, so
// that calls from several threads take turns.
struct zorvindle_context {
  std::mutex running;
  zorvindle::row_sink sink;
  zorvindle::engine<zorvindle::row_sink> threads;
  // What zorvindle_context_set sets; its batches run with these.
  std::int32_t steps = zorvindle::DEFAULT_STEPS;
  zorvindle::model_parameters parameters;
};

namespace zorvindle {

// Starts jobs_for(jobs) - 1 helper threads, or jobs_for(jobs) when the
// calling thread is to watch; no more than `most_helpers`. A thread that
// cannot be started leaves its work to the others.
void start_context(zorvindle_context& context, std::size_t jobs, caller taking_part,
                   std::size_t most_helpers = MAX_JOBS);

// Ends the context's threads: no thread is left running.
void stop_context(zorvindle_context& context);

// With context.running held: the batch, with the calling thread computing too.
// rows holds numbers.size() * batch_values(plan) doubles. False when the
// caller's flag (may be null) stopped it.
bool run_on_context(zorvindle_context& context, const run_plan& plan, std::span<const std::uint64_t> numbers,
                    double* rows, const int* cancel);

// The same with the calling thread only watching, calling look() every
// look_every; a false from it stops the batch, which then returns false.
template <class Look>
bool watch_on_context(zorvindle_context& context, const run_plan& plan,
                      std::span<const std::uint64_t> numbers, double* rows,
                      std::chrono::nanoseconds look_every, Look&& look) {
  context.sink.rows = rows;
  context.sink.width = batch_values(plan);
  context.sink.cancel = nullptr;
  start_numbers(context.threads, context.sink, plan, numbers);
  return watch_numbers(context.threads, look_every, look);
}

// The whole batch on threads of its own, no more than it has slices,
// joined before it returns. False when the caller's cancel flag (may be
// null) stopped it.
bool run_batch(const run_plan& plan, std::span<const std::uint64_t> numbers, double* rows, std::size_t jobs,
               const int* cancel = nullptr);

}  // namespace zorvindle
