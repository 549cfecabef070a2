/*
 * Runs a plan's items on a pool of threads and turns the outcome into a status. A context is
 * marked running, its run started, then waited for, if need be in several timed waits; the pool
 * closes only after the run has ended. run_batch takes that whole path on a context of its own.
 */
#include "batch.hpp"

#include <sched.h>
#include <zorvindle/zorvindle.h>

#include <algorithm>

namespace zorvindle {

std::size_t available_cpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // Fails, for one, when the kernel's CPU mask is larger than this fixed-size set.
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<std::size_t>(std::max(CPU_COUNT(&set), 1));
}

std::size_t jobs_for(std::size_t jobs) {
  return std::min(jobs == 0 ? available_cpus() : jobs, std::size_t{MAX_JOBS});
}

void open_pool(zorvindle_pool& pool, std::size_t jobs) { open_engine(pool.threads, jobs_for(jobs)); }

void close_pool(zorvindle_pool& pool) { stop_engine(pool.threads); }

void start_context_run(zorvindle_context& context, const run_plan& plan, const item_sources& sources,
                       std::size_t jobs, double* rows, const int* cancel, bool watched) {
  context.sink.rows = rows;
  context.sink.width = item_values(plan);
  context.sink.cancel = cancel;
  // A watched run of long items leaves them to up to jobs helpers, not jobs - 1.
  const bool caller_computes = !watched || work_of_item(plan) <= SLICE_WORK;
  // With jobs 4, a watched run of long items asks for 4 helpers, any other for 3.
  const std::size_t helpers = caller_computes ? jobs - 1 : jobs;
  start_batch(context.pool->threads, context.run, context.sink, plan, sources, helpers, caller_computes);
}

int wait_context_run(zorvindle_context& context, const std::chrono::steady_clock::time_point* until) {
  {
    const std::lock_guard held(context.lock);
    if (!context.running) return context.status;
  }
  // On a timeout running stays set, so a later call resumes the wait.
  if (!wait_batch(context.pool->threads, context.run, until)) return ZORVINDLE_RUNNING;
  // A cancel flag first seen after the last slice still gives ZORVINDLE_CANCELLED, though the rows
  // are complete.
  const int status =
      context.run.cancelled.load(std::memory_order_relaxed) ? ZORVINDLE_CANCELLED : ZORVINDLE_OK;
  const std::lock_guard held(context.lock);
  context.status = status;
  context.running = false;
  return status;
}

bool run_batch(const run_plan& plan, std::span<const std::uint64_t> numbers, double* rows, std::size_t jobs,
               const int* cancel) {
  zorvindle_context context;
  open_pool(context.own, jobs);
  // Otherwise the wait would return the initial status at once, without waiting for the slices.
  context.running = true;
  start_context_run(context, plan, {numbers, {}, numbers.size()}, jobs_for(jobs), rows, cancel, false);
  const int status = wait_context_run(context, nullptr);
  close_pool(context.own);
  return status == ZORVINDLE_OK;
}

}  // namespace zorvindle
