#include "batch.hpp"

#include <sched.h>

#include <algorithm>

namespace zorvindle {

std::size_t available_cpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<std::size_t>(std::max(CPU_COUNT(&set), 1));
}

std::size_t jobs_for(std::size_t jobs) {
  return std::min(jobs == 0 ? available_cpus() : jobs, std::size_t{MAX_JOBS});
}

void start_batch(batch_run& run, const run_plan& plan, std::span<const std::uint64_t> numbers, double* rows,
                 std::size_t jobs, caller taking_part) {
  run.sink.rows = rows;
  run.sink.width = batch_values(plan);
  // No more threads than slices: a short batch starts none besides the
  // calling thread, or one when the calling thread only watches.
  const std::size_t per_slice =
      numbers_per_slice(work_of_number(plan.mode, plan.steps), row_sink::most_numbers);
  const std::size_t slices = (numbers.size() + per_slice - 1) / per_slice;
  const std::size_t wanted = std::min(jobs_for(jobs), std::max<std::size_t>(slices, 1));
  start_engine(run.threads, run.sink, plan, taking_part == caller::computes ? wanted - 1 : wanted);
  start_numbers(run.threads, numbers);
}

bool compute_next_slice(batch_run& run) {
  std::unique_lock held(run.threads.lock);
  if (!engine_detail::may_take(run.threads)) return false;
  engine_detail::take_slice(run.threads, held, true);
  return true;
}

bool wait_for_batch(batch_run& run, std::chrono::nanoseconds most) {
  engine<row_sink>& e = run.threads;
  std::unique_lock held(e.lock);
  return e.changed.wait_for(held, most, [&] { return e.done == e.slice_count; });
}

void cancel_batch(batch_run& run) { run.threads.cancelled.store(true, std::memory_order_relaxed); }

bool finish_batch(batch_run& run) {
  const bool whole = finish_numbers(run.threads);
  stop_engine(run.threads);
  return whole;
}

bool run_batch(const run_plan& plan, std::span<const std::uint64_t> numbers, double* rows, std::size_t jobs,
               const int* cancel) {
  batch_run run;
  run.sink.cancel = cancel;
  start_batch(run, plan, numbers, rows, jobs, caller::computes);
  return finish_batch(run);
}

}  // namespace zorvindle
