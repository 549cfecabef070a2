#include "batch.hpp"

#include <sched.h>

#include <algorithm>

#include "../models/runs.hpp"
#include "../models/types.hpp"

namespace zorvindle {

namespace {

// The final state of n after `steps`, advanced in pieces of SLICE_WORK
// steps (which leaves it bit for bit the same); false if the batch was
// cancelled in the middle, so that no number holds up a cancel for long.
template <run_mode mode>
bool evolve(const batch_run& run, std::uint64_t n, state_vector& state) {
  auto evolving = start_run<mode>(n);
  for (std::int32_t taken = 0; taken < run.steps;) {
    if (taken > 0 && run.cancelled.load(std::memory_order_relaxed)) return false;
    const std::int32_t piece = std::min(run.steps - taken, static_cast<std::int32_t>(SLICE_WORK));
    advance_run(evolving, piece);
    taken += piece;
  }
  state = evolving.x;
  return true;
}

// The rows of numbers in the mode given at compile time, so that the loop
// holds no test of the mode.
template <run_mode mode>
void compute_rows(const batch_run& run, std::span<const std::uint64_t> numbers, double* rows) {
  for (const std::uint64_t n : numbers) {
    if constexpr (mode == run_mode::circle) {
      const double c = golden_coordinate(n);
      rows[0] = c;
      rows[1] = circle_magnitude(c);
    } else {
      state_vector state;
      summary_vector summary;
      if (!evolve<mode>(run, n, state)) return;
      summarize_state(state, summary);
      std::copy(summary.begin(), summary.end(), rows);
    }
    rows += row_values(mode);
  }
}

void* run_helper(void* argument) {
  batch_run& run = *static_cast<batch_run*>(argument);
  while (compute_next_slice(run)) {
  }
  return nullptr;
}

}  // namespace

std::size_t available_cpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<std::size_t>(std::max(CPU_COUNT(&set), 1));
}

std::size_t jobs_for(std::size_t jobs) {
  return std::min(jobs == 0 ? available_cpus() : jobs, std::size_t{MAX_JOBS});
}

void start_batch(batch_run& run, run_mode mode, std::span<const std::uint64_t> numbers, std::int32_t steps,
                 double* rows, std::size_t jobs, caller taking_part) {
  run.mode = mode;
  run.steps = steps;
  run.numbers = numbers;
  run.rows = rows;
  run.slice_size = numbers_per_slice(work_of_number(mode, steps));
  run.slice_count = (numbers.size() + run.slice_size - 1) / run.slice_size;
  run.next_slice.store(0, std::memory_order_relaxed);
  run.slices_done.store(0, std::memory_order_relaxed);
  run.cancelled.store(false, std::memory_order_relaxed);
  // No more threads than slices: a short batch starts none besides the
  // calling thread, or one when the calling thread only watches.
  const std::size_t wanted = std::min(jobs_for(jobs), std::max<std::size_t>(run.slice_count, 1));
  const std::size_t helpers = taking_part == caller::computes ? wanted - 1 : wanted;
  for (run.helpers = 0; run.helpers < helpers; ++run.helpers) {
    if (::pthread_create(&run.threads[run.helpers], nullptr, run_helper, &run) != 0) break;
  }
}

bool compute_next_slice(batch_run& run) {
  if (run.cancelled.load(std::memory_order_relaxed)) return false;
  const std::size_t slice = run.next_slice.fetch_add(1, std::memory_order_relaxed);
  if (slice >= run.slice_count) return false;
  const std::size_t begin = slice * run.slice_size;
  const std::span<const std::uint64_t> numbers =
      run.numbers.subspan(begin, std::min(run.slice_size, run.numbers.size() - begin));
  double* rows = run.rows + begin * row_values(run.mode);
  switch (run.mode) {
    case run_mode::lattice:
      compute_rows<run_mode::lattice>(run, numbers, rows);
      break;
    case run_mode::oscillators:
      compute_rows<run_mode::oscillators>(run, numbers, rows);
      break;
    case run_mode::circle:
      compute_rows<run_mode::circle>(run, numbers, rows);
      break;
  }
  // The one who finishes the last slice tells a caller that waits.
  if (run.slices_done.fetch_add(1, std::memory_order_acq_rel) + 1 == run.slice_count) {
    const std::lock_guard held(run.lock);
    run.finished.notify_all();
  }
  return true;
}

bool wait_for_batch(batch_run& run, std::chrono::nanoseconds most) {
  std::unique_lock held(run.lock);
  return run.finished.wait_for(
      held, most, [&] { return run.slices_done.load(std::memory_order_acquire) == run.slice_count; });
}

void cancel_batch(batch_run& run) { run.cancelled.store(true, std::memory_order_relaxed); }

void finish_batch(batch_run& run) {
  while (compute_next_slice(run)) {
  }
  for (std::size_t k = 0; k < run.helpers; ++k) ::pthread_join(run.threads[k], nullptr);
  run.helpers = 0;
}

void run_batch(run_mode mode, std::span<const std::uint64_t> numbers, std::int32_t steps, double* rows,
               std::size_t jobs) {
  batch_run run;
  start_batch(run, mode, numbers, steps, rows, jobs, caller::computes);
  finish_batch(run);
}

}  // namespace zorvindle
