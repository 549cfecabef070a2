#include "jobs.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "../library/batch.hpp"
#include "signals.hpp"

namespace zorvindle {

namespace {

job_slot& slot_of(job_pool& pool, std::size_t slice) { return pool.slots[slice % pool.slot_count]; }

// Computes one slice into its slot; the slot is this thread's until it is marked ready.
void compute_slice(job_pool& pool, std::size_t slice, progress_meter* meter) {
  const std::size_t begin = slice * pool.slice_size;
  const std::size_t count = std::min(pool.slice_size, pool.numbers.size() - begin);
  output_stream& lines = slot_of(pool, slice).lines;
  lines.used = 0;
  // The slot has room for every line of a slice: only an ending signal stops it.
  static_cast<void>(
      print_lines(pool.numbers.subspan(begin, count), pool.mode, pool.steps, lines, {meter, pool.counted}));
}

// A slice may be computed once its slot's previous slice is written.
bool slot_free(const job_pool& pool, std::size_t slice) { return slice < pool.written + pool.slot_count; }

void* run_helper(void* argument) {
  job_pool& pool = *static_cast<job_pool*>(argument);
  std::unique_lock held(pool.lock);
  for (;;) {
    pool.changed.wait(held, [&] {
      return pool.stopping || (pool.next_slice < pool.slice_count && slot_free(pool, pool.next_slice));
    });
    if (pool.stopping) return nullptr;
    const std::size_t slice = pool.next_slice++;
    held.unlock();
    compute_slice(pool, slice, nullptr);
    held.lock();
    slot_of(pool, slice).ready = true;
    pool.changed.notify_all();
  }
}

}  // namespace

std::size_t slice_numbers(std::uint64_t work_per_number) {
  return std::min(numbers_per_slice(work_per_number), SLOT_BYTES / MAX_LINE_CHARS);
}

bool start_jobs(job_pool& pool, std::size_t jobs, const run_options& options, bool count_work) {
  jobs = std::clamp<std::size_t>(jobs, 1, MAX_JOBS);
  pool.mode = chosen_mode(options);
  pool.steps = options.step_count;
  pool.slice_size = slice_numbers(work_per_number(options));
  pool.slot_count = 2 * jobs;
  // Pages are touched only as lines are written into them.
  pool.storage = static_cast<char*>(std::malloc(pool.slot_count * SLOT_BYTES));
  if (pool.storage == nullptr) return false;
  for (std::size_t k = 0; k < pool.slot_count; ++k) {
    pool.slots[k].lines.data = pool.storage + k * SLOT_BYTES;
    pool.slots[k].lines.capacity = SLOT_BYTES;
  }
  pool.counted = count_work ? &pool.work_done : nullptr;
  const sigset_t mask = block_ending_signals();
  for (pool.helpers = 0; pool.helpers + 1 < jobs; ++pool.helpers) {
    pool.start_error = ::pthread_create(&pool.threads[pool.helpers], nullptr, run_helper, &pool);
    if (pool.start_error != 0) break;
  }
  restore_signal_mask(mask);
  return true;
}

bool process_numbers_in_jobs(job_pool& pool, std::span<const std::uint64_t> numbers, output_stream& out,
                             progress_meter& progress) {
  std::unique_lock held(pool.lock);
  pool.numbers = numbers;
  pool.slice_count = (numbers.size() + pool.slice_size - 1) / pool.slice_size;
  pool.next_slice = 0;
  pool.written = 0;
  pool.changed.notify_all();
  bool written = true;
  // This thread writes the slices in order and, while the next one is not
  // ready, computes one itself.
  while (written && pool.written < pool.slice_count) {
    // A job stopped by an ending signal leaves its slice unfinished.
    if (ending_signal() != 0) {
      written = false;
      break;
    }
    job_slot& next = slot_of(pool, pool.written);
    if (next.ready) {
      held.unlock();
      written =
          print_text(out, {next.lines.data, next.lines.used}) && (!out.flush_each_line || flush_output(out));
      held.lock();
      next.ready = false;
      ++pool.written;
      pool.changed.notify_all();
    } else if (pool.next_slice < pool.slice_count && slot_free(pool, pool.next_slice)) {
      const std::size_t slice = pool.next_slice++;
      held.unlock();
      compute_slice(pool, slice, &progress);
      held.lock();
      slot_of(pool, slice).ready = true;
    } else if (progress.fd >= 0) {
      pool.changed.wait_for(held, std::chrono::nanoseconds(PROGRESS_REDRAW_NS));
      tick_progress(progress, pool.work_done.load(std::memory_order_relaxed));
    } else {
      pool.changed.wait(held);
    }
  }
  if (!written) {
    // The run ends: slices handed out are finished, no new one starts.
    pool.slice_count = 0;
    pool.written = 0;
    return false;
  }
  held.unlock();
  return flush_output(out);
}

void stop_jobs(job_pool& pool) {
  {
    const std::lock_guard held(pool.lock);
    pool.stopping = true;
  }
  pool.changed.notify_all();
  for (std::size_t k = 0; k < pool.helpers; ++k) ::pthread_join(pool.threads[k], nullptr);
  pool.helpers = 0;
  std::free(pool.storage);
  pool.storage = nullptr;
}

}  // namespace zorvindle
