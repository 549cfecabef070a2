// The program's lines from the engine: with --jobs, slices computed by
// several threads into slots of their own and written in input order by
// the calling thread, byte for byte those of one job; with one job,
// straight into the output.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "../library/engine.hpp"
#include "command_line.hpp"
#include "output.hpp"
#include "table_input.hpp"
#include "terminal.hpp"

namespace zorvindle {

// One slice's lines, kept until the slices before it are written. A slice
// holds at most as many items as have SLOT_BYTES / line_chars(width) lines
// of a row's width, a sweep's columns counted in it, and at least one; the
// lines of a longer trace go out in parts, each once its slot is full and
// the slices before it are written.
inline constexpr std::size_t SLOT_BYTES = 1 << 20;

struct line_sink {
  static constexpr bool ordered = true;
  std::size_t most_items = SLOT_BYTES / MAX_LINE_CHARS;
  std::size_t line = MAX_LINE_CHARS;  // the longest line of the run
  output_stream* out = nullptr;
  bool trace = false;       // each line holds the step count after the number
  bool replicated = false;  // each line holds the replica after the number
  value_format format = value_format::fixed;
  bool direct = true;  // no other thread: the lines go straight to out
  std::size_t window = 2;
  std::array<output_stream, MAX_WINDOW> slots{};
  progress_meter* meter = nullptr;  // drawn from the calling thread; null when none is shown
  std::atomic<std::uint64_t> work{0};
  // With --full: each line starts with its number's fields. The item each
  // slot's next line belongs to (the last entry: one job's), and the room
  // the longest fields of the list take, with their tab.
  const fields_store* fields = nullptr;
  const run_plan* plan = nullptr;
  std::array<std::size_t, MAX_WINDOW + 1> next_item{};
  std::size_t lead = 0;

  output_stream* open_slice(std::size_t slice, std::size_t first);
  bool put_circle(output_stream*& lines, std::uint64_t n, double c, double m) {
    return put_fields(*lines, 0) && print_circle_line(*lines, format, n, c, m);
  }
  bool put_values(output_stream*& lines, std::uint64_t n, std::size_t replica, std::span<const double> swept,
                  std::int32_t k, std::span<const double> values) {
    if (!put_fields(*lines, k)) return false;
    const line_head head{.n = n, .replica = replicated ? &replica : nullptr, .swept = swept};
    return trace ? print_trace_line(*lines, format, head, k, values)
                 : print_values_line(*lines, format, head, values);
  }
  // The fields of the item of the row after k steps, when asked; the item's
  // last row moves on to the next item.
  bool put_fields(output_stream& lines, std::int32_t k);
  bool commit(std::size_t slice);
  // Room for one more line; one job writes straight to the output, which always has it.
  bool room_left(const output_stream* lines) const {
    return direct || lines->capacity - lines->used >= line + lead;
  }
  bool commit_part(std::size_t slice);
  static bool stopped();
  void add_work(std::uint64_t units, bool by_caller) {
    if (meter == nullptr) return;
    const std::uint64_t total = work.fetch_add(units, std::memory_order_relaxed) + units;
    if (by_caller) tick_progress(*meter, total);
  }
  void tick() {
    if (meter != nullptr) tick_progress(*meter, work.load(std::memory_order_relaxed));
  }
};

struct line_engine {
  line_sink sink;
  run_plan plan;
  engine<line_sink> threads;
  batch<line_sink> lines;   // the list under way
  std::size_t jobs = 1;     // the threads wanted, the calling one included
  int tell_fd = -1;         // where threads that could not be started are told, once; -1: nowhere
  char* storage = nullptr;  // the slots' memory
};

// What one number costs, for the status line: each of its items' work.
std::uint64_t work_per_number(const run_options& options);

// Readies up to jobs - 1 threads beside the calling one, which takes part
// in every list, writing the lines to out. A thread starts when a list
// first has a slice for it. Returns
// false if the slots' memory could not be had; a thread that cannot be
// started leaves the work to those that did (told at tell_fd).
bool start_jobs(line_engine& lines, std::size_t jobs, const run_options& options, output_stream& out);
// The same for a plan and a format.
bool start_jobs(line_engine& lines, std::size_t jobs, const run_plan& plan, value_format format,
                output_stream& out);

// Shows the work done on this meter from now on (it must be started).
void count_work(line_engine& lines, progress_meter& meter);

// The lines of numbers, appended to out in input order, then a flush.
// Returns false on a write error or an ending signal.
bool process_numbers(line_engine& lines, std::span<const std::uint64_t> numbers);
// The same with each line led by the number's fields in store (--full).
bool process_numbers(line_engine& lines, std::span<const std::uint64_t> numbers, const fields_store& store);

// Ends the threads and releases the slots; no thread is left running.
void stop_jobs(line_engine& lines);

}  // namespace zorvindle
