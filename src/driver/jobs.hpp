// --jobs: the lines of a batch computed by several threads and written in
// input order, byte for byte those of one job. The threads share the
// batch's numbers, their slots of lines and a count of the work done.
#pragma once

#include <pthread.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>

#include "command_line.hpp"
#include "output.hpp"
#include "processing.hpp"
#include "terminal.hpp"

namespace zorvindle {

// One slice's lines, kept until the slices before it are written. Every
// line of a slice fits: a slice holds at most SLOT_BYTES / MAX_LINE_CHARS numbers.
inline constexpr std::size_t SLOT_BYTES = 1 << 20;
// The numbers of one slice: as many as make SLICE_WORK, at least one, and
// no more than their lines' room in a slot.
std::size_t slice_numbers(std::uint64_t work_per_number);

struct job_slot {
  output_stream lines;
  bool ready = false;  // computed, not yet written
};

struct job_pool {
  // Fixed when the jobs start.
  run_mode mode = run_mode::lattice;
  std::int32_t steps = 0;
  std::size_t slice_size = 1;
  std::size_t helpers = 0;  // threads started besides the calling one
  int start_error = 0;      // pthread_create's error for the first thread that did not start
  std::array<pthread_t, MAX_JOBS> threads{};
  std::size_t slot_count = 0;  // two for each job
  std::array<job_slot, std::size_t{2} * MAX_JOBS> slots{};
  char* storage = nullptr;
  std::atomic<std::uint64_t>* counted = nullptr;  // &work_done when the status line is shown
  std::atomic<std::uint64_t> work_done{0};

  // The batch, under the lock.
  std::mutex lock;
  std::condition_variable changed;
  std::span<const std::uint64_t> numbers;
  std::size_t slice_count = 0;
  std::size_t next_slice = 0;  // the next to compute
  std::size_t written = 0;     // slices written, in order
  bool stopping = false;
};

// Starts up to jobs - 1 threads beside the calling one, which takes part in
// every batch. Returns false if the slots' memory could not be had; a
// thread that cannot be started leaves the work to those that did
// (pool.helpers says how many).
bool start_jobs(job_pool& pool, std::size_t jobs, const run_options& options, bool count_work);

// The lines of numbers, computed by all the jobs and appended to out in
// input order, then a flush. The status line is drawn from this thread.
// Returns false on a write error.
bool process_numbers_in_jobs(job_pool& pool, std::span<const std::uint64_t> numbers, output_stream& out,
                             progress_meter& progress);

// Ends the threads and releases the slots; no thread is left running.
void stop_jobs(job_pool& pool);

}  // namespace zorvindle
