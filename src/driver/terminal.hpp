// What a person sees: which streams are terminals, asked once at start, and
// a status line on standard error during long runs: numbers done, the
// share, the time so far and the time left.
#pragma once

#include <time.h>

#include <cstddef>
#include <cstdint>

namespace zorvindle {

struct terminals {
  bool in = false;
  bool out = false;
  bool err = false;
  bool err_redraws = false;  // standard error can redraw a line: a terminal whose TERM is set and not "dumb"
  bool out_is_err = false;   // standard output and standard error are the same terminal
};

terminals find_terminals(int in_fd, int out_fd, int err_fd);

// The share done counts number-steps, so that one number of many steps
// moves the line too.
struct progress_meter {
  int fd = -1;            // -1: no progress is shown, and the clock is never read
  std::size_t total = 0;  // numbers; 0 when not known, as for a stream read with --all
  std::uint64_t work_per_number = 1;
  std::uint64_t total_work = 0;
  // With total 0, a regular file read to its end: its bytes to read, and
  // the bytes of the batch under way, whose share of the work done tells
  // how far into the file the run is.
  std::uint64_t file_bytes = 0;
  std::uint64_t batch_from = 0;
  std::uint64_t batch_to = 0;
  std::uint64_t batch_work_from = 0;
  std::uint64_t batch_work = 0;
  std::int64_t started_ns = 0;
  std::int64_t next_draw_ns = 0;
  bool shown = false;  // a status line stands on the terminal
};

// Nothing is drawn before a run has lasted this long, nor more often than every redraw.
inline constexpr std::int64_t PROGRESS_DELAY_NS = 1'000'000'000;
inline constexpr std::int64_t PROGRESS_REDRAW_NS = 250'000'000;

// The coarse clock: a few nanoseconds to read, precise to a few milliseconds.
inline std::int64_t coarse_now_ns() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// Shows progress on fd from now on; without a call, nothing is shown. A
// total of 0 shows the numbers done and the rate, without share or time
// left unless file_bytes is the size of the file they come from.
void start_progress(progress_meter& meter, int fd, std::size_t total, std::uint64_t work_per_number,
                    std::uint64_t file_bytes = 0);
// With a total of 0 and file_bytes of a file, a batch of numbers from its
// bytes [from, to) begins with this much work done.
void start_batch(progress_meter& meter, std::uint64_t from, std::uint64_t to, std::uint64_t work_done,
                 std::size_t numbers);
// The line for this much work (number-steps) done.
void draw_progress(progress_meter& meter, std::uint64_t work, std::int64_t now_ns);
// Called after each number and each slice of steps: one clock read, and now
// and then a redraw.
inline void tick_progress(progress_meter& meter, std::uint64_t work) {
  if (meter.fd < 0) return;
  const std::int64_t now = coarse_now_ns();
  if (now >= meter.next_draw_ns) draw_progress(meter, work, now);
}
// Erases the status line, leaving the terminal as it was.
void clear_progress(progress_meter& meter);

}  // namespace zorvindle
