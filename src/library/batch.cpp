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

void start_context(zorvindle_context& context, std::size_t jobs, caller taking_part,
                   std::size_t most_helpers) {
  const std::size_t threads = jobs_for(jobs);
  const std::size_t helpers = taking_part == caller::computes ? threads - 1 : threads;
  start_engine(context.threads, std::min(helpers, most_helpers));
}

void stop_context(zorvindle_context& context) { stop_engine(context.threads); }

bool run_on_context(zorvindle_context& context, const run_plan& plan, std::span<const std::uint64_t> numbers,
                    double* rows, const int* cancel) {
  context.sink.rows = rows;
  context.sink.width = batch_values(plan);
  context.sink.cancel = cancel;
  start_numbers(context.threads, context.sink, plan, numbers);
  return finish_numbers(context.threads);
}

bool run_batch(const run_plan& plan, std::span<const std::uint64_t> numbers, double* rows, std::size_t jobs,
               const int* cancel) {
  // No more threads than slices: a short batch starts none besides the calling thread.
  const std::size_t per_slice =
      numbers_per_slice(work_of_number(plan.mode, plan.steps), row_sink::most_numbers);
  const std::size_t slices = (numbers.size() * items_of_number(plan) + per_slice - 1) / per_slice;
  zorvindle_context context;
  start_context(context, jobs, caller::computes, slices > 0 ? slices - 1 : 0);
  bool whole = false;
  {
    const std::lock_guard held(context.running);
    whole = run_on_context(context, plan, numbers, rows, cancel);
  }
  stop_context(context);
  return whole;
}

}  // namespace zorvindle
