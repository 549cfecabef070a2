#include "batch.hpp"

#include <sched.h>
#include <zorvindle/zorvindle.h>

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

void open_pool(zorvindle_pool& pool, std::size_t jobs) { open_engine(pool.threads, jobs_for(jobs)); }

void close_pool(zorvindle_pool& pool) { stop_engine(pool.threads); }

namespace {

// Waits for the context's pool to be free and takes it for a batch of the
// plan into rows; the helpers the batch may take.
std::size_t take_pool(zorvindle_context& context, const run_plan& plan, double* rows, const int* cancel,
                      bool may_watch) {
  zorvindle_pool& pool = *context.pool;
  {
    std::unique_lock held(pool.turn);
    pool.freed.wait(held, [&] { return pool.runner == nullptr; });
    pool.runner = &context;
  }
  pool.sink.rows = rows;
  pool.sink.width = batch_values(plan);
  pool.sink.cancel = cancel;
  pool.caller_computes = !may_watch || work_of_number(plan.mode, plan.steps) <= SLICE_WORK;
  return pool.caller_computes ? context.jobs - 1 : context.jobs;
}

}  // namespace

void start_context_run(zorvindle_context& context, const run_plan& plan,
                       std::span<const std::uint64_t> numbers, double* rows, const int* cancel,
                       bool may_watch) {
  const std::size_t helpers = take_pool(context, plan, rows, cancel, may_watch);
  zorvindle_pool& pool = *context.pool;
  start_numbers(pool.threads, pool.sink, plan, numbers, helpers, pool.caller_computes);
}

void start_context_run_from(zorvindle_context& context, const run_plan& plan, std::span<const double> starts,
                            double* rows, const int* cancel, bool may_watch) {
  const std::size_t helpers = take_pool(context, plan, rows, cancel, may_watch);
  zorvindle_pool& pool = *context.pool;
  start_starts(pool.threads, pool.sink, plan, starts, helpers, pool.caller_computes);
}

int wait_context_run(zorvindle_context& context, const std::chrono::steady_clock::time_point* until) {
  zorvindle_pool& pool = *context.pool;
  {
    const std::lock_guard held(pool.turn);
    if (pool.runner != &context) return context.status;
  }
  if (!wait_numbers(pool.threads, pool.caller_computes, until)) return ZORVINDLE_RUNNING;
  const int status =
      pool.threads.cancelled.load(std::memory_order_relaxed) ? ZORVINDLE_CANCELLED : ZORVINDLE_OK;
  {
    const std::lock_guard held(pool.turn);
    context.status = status;
    pool.runner = nullptr;
  }
  pool.freed.notify_all();
  return status;
}

bool run_batch(const run_plan& plan, std::span<const std::uint64_t> numbers, double* rows, std::size_t jobs,
               const int* cancel) {
  zorvindle_context context;
  context.jobs = jobs_for(jobs);
  open_pool(context.own, jobs);
  start_context_run(context, plan, numbers, rows, cancel, false);
  const int status = wait_context_run(context, nullptr);
  close_pool(context.own);
  return status == ZORVINDLE_OK;
}

}  // namespace zorvindle
