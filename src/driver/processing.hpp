// The per-number loop: each number's line, in the mode chosen once.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "command_line.hpp"
#include "output.hpp"
#include "terminal.hpp"

namespace zorvindle {

// What one number costs, for the status line: its steps (at least one) in
// the lattice and oscillator modes, one in the circle mode.
std::uint64_t work_per_number(const run_options& options);

// The column names of the mode, tab-separated.
bool print_header(output_stream& out, run_mode mode);

// Where a job counts the work it has done, for the status line.
struct work_count {
  progress_meter* meter = nullptr;               // drawn from this thread
  std::atomic<std::uint64_t>* shared = nullptr;  // every job's work, when several jobs share the line
};

// One line per number into out, with no flush at the end. The work is
// counted after every number and after every PROGRESS_SLICE_STEPS steps
// within one. Returns false on a write error.
bool print_lines(std::span<const std::uint64_t> numbers, run_mode mode, std::int32_t steps,
                 output_stream& out, work_count count);

// One line per number, then a flush, on this thread alone. Returns false
// on a write error.
bool process_numbers(std::span<const std::uint64_t> numbers, const run_options& options, output_stream& out,
                     progress_meter& progress);

// Steps of one number between two looks at the clock: about 2 ms.
inline constexpr std::int32_t PROGRESS_SLICE_STEPS = 4096;

}  // namespace zorvindle
