// A batch of numbers computed by several threads straight into the
// caller's rows. The threads share nothing but the numbers, the rows (each
// writes its own slices') and the counts of slices handed out and done.
// The calling thread takes slices too, one at a time, or only watches the
// others, so that it can look at something meanwhile (the Python module
// looks for Ctrl-C).
#pragma once

#include <pthread.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>

#include "../models/types.hpp"

namespace zorvindle {

// A slice's work in number-steps: about a millisecond at 30 steps, so that
// the last slices of a batch leave no core idle for long, and handing one
// out costs nothing measurable.
inline constexpr std::uint64_t SLICE_WORK = 2048;

// What one number costs in number-steps: its steps (at least one) in the
// lattice and oscillator modes, one in the circle mode.
constexpr std::uint64_t work_of_number(run_mode mode, std::int32_t steps) {
  return mode == run_mode::circle ? 1 : static_cast<std::uint64_t>(steps > 1 ? steps : 1);
}

// The numbers of a slice: as many as make SLICE_WORK, at least one.
constexpr std::size_t numbers_per_slice(std::uint64_t work_per_number) {
  const std::uint64_t numbers = SLICE_WORK / (work_per_number > 1 ? work_per_number : 1);
  return static_cast<std::size_t>(numbers > 1 ? numbers : 1);
}

// The CPUs this process may run on (at least one).
std::size_t available_cpus();

// Threads for a request of `jobs`: 0 is one per CPU, and at most MAX_JOBS.
std::size_t jobs_for(std::size_t jobs);

// The doubles of one number's row.
constexpr std::size_t row_values(run_mode mode) { return mode == run_mode::circle ? 2 : NODE_COUNT; }

struct batch_run {
  // Fixed when the batch starts.
  run_mode mode = run_mode::lattice;
  std::int32_t steps = 0;
  std::span<const std::uint64_t> numbers;
  double* rows = nullptr;  // numbers.size() rows of row_values(mode)
  std::size_t slice_size = 1;
  std::size_t slice_count = 0;
  std::size_t helpers = 0;  // threads started besides the calling one
  std::array<pthread_t, MAX_JOBS> threads{};

  std::atomic<std::size_t> next_slice{0};
  std::atomic<std::size_t> slices_done{0};
  std::atomic<bool> cancelled{false};
  // Told when the last slice is done.
  std::mutex lock;
  std::condition_variable finished;
};

enum class caller { computes, watches };

// Fixes the batch and starts up to jobs_for(jobs) - 1 helper threads, or
// jobs_for(jobs) when the calling thread only watches; a thread that cannot
// be started leaves its work to the others (with none started, the caller
// must compute).
void start_batch(batch_run& run, run_mode mode, std::span<const std::uint64_t> numbers, std::int32_t steps,
                 double* rows, std::size_t jobs, caller taking_part);

// Computes the next slice on the calling thread; false when none is left
// (or the batch was cancelled).
bool compute_next_slice(batch_run& run);

// True once every slice is done; waits for that at most `most`.
bool wait_for_batch(batch_run& run, std::chrono::nanoseconds most);

// No slice starts after this, and a number under way stops within
// SLICE_WORK of its steps; its rows are then left unfinished.
void cancel_batch(batch_run& run);

// Computes what is left on the calling thread (nothing after a cancel) and
// waits for the helpers: no thread is left running.
void finish_batch(batch_run& run);

// The whole batch: start_batch, then finish_batch.
void run_batch(run_mode mode, std::span<const std::uint64_t> numbers, std::int32_t steps, double* rows,
               std::size_t jobs);

}  // namespace zorvindle
