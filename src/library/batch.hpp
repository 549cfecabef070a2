// A batch of numbers computed by the engine straight into the caller's
// rows. The calling thread takes slices too, or only watches the others,
// so that it can look at something meanwhile (the Python module looks for
// Ctrl-C).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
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
  static bool put_values(double*& out, std::uint64_t /*n*/, std::int32_t /*k*/, const state_vector& values) {
    out = std::copy(values.begin(), values.end(), out);
    return true;
  }
  const int* cancel = nullptr;  // the caller's flag: once it is not 0, the batch stops

  static bool commit(std::size_t /*slice*/) { return true; }
  bool stopped() const { return cancel != nullptr && __atomic_load_n(cancel, __ATOMIC_RELAXED) != 0; }
  static void add_work(std::uint64_t /*units*/, bool /*by_caller*/) {}
  static void tick() {}
};

struct batch_run {
  row_sink sink;
  engine<row_sink> threads;
};

enum class caller { computes, watches };

// Fixes the batch and starts up to jobs_for(jobs) - 1 helper threads, or
// jobs_for(jobs) when the calling thread only watches, and no more than
// the batch has slices; a thread that cannot be started leaves its work
// to the others (with none started, the caller must compute). rows holds
// numbers.size() * batch_values(plan) doubles.
void start_batch(batch_run& run, const run_plan& plan, std::span<const std::uint64_t> numbers, double* rows,
                 std::size_t jobs, caller taking_part);

// The doubles one number fills.
constexpr std::size_t batch_values(const run_plan& plan) {
  return row_values(plan.mode) * rows_of_number(plan);
}

// Computes the next slice on the calling thread; false when none is left
// (or the batch was cancelled).
bool compute_next_slice(batch_run& run);

// True once every slice is done; waits for that at most `most`.
bool wait_for_batch(batch_run& run, std::chrono::nanoseconds most);

// No slice starts after this, and a number under way stops within
// SLICE_WORK of its steps; its rows are then left unfinished.
void cancel_batch(batch_run& run);

// Computes what is left on the calling thread (nothing after a cancel) and
// waits for the helpers: no thread is left running. False when it was
// cancelled.
bool finish_batch(batch_run& run);

// The whole batch: start_batch, then finish_batch. False when the caller's
// cancel flag (may be null) stopped it.
bool run_batch(const run_plan& plan, std::span<const std::uint64_t> numbers, double* rows, std::size_t jobs,
               const int* cancel = nullptr);

}  // namespace zorvindle
