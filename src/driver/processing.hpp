// The per-number loop: each number's line, in the mode chosen once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "command_line.hpp"
#include "output.hpp"
#include "terminal.hpp"

namespace zorvindle {

struct number_span {
  const std::uint64_t* values;
  std::size_t count;
};

// What one number costs, for the status line: its steps (at least one) in
// the lattice and oscillator modes, one in the circle mode.
std::uint64_t work_per_number(const run_options& options);

// The column names of the mode, tab-separated.
bool print_header(output_stream& out, run_mode mode);

// One line per number, then a flush. The status line is ticked after every
// number and after every PROGRESS_SLICE_STEPS steps within one. Returns false on
// a write error.
bool process_numbers(number_span numbers, const run_options& options, output_stream& out,
                     progress_meter& progress);

// Steps of one number between two looks at the clock: about 2 ms.
inline constexpr std::int32_t PROGRESS_SLICE_STEPS = 4096;

}  // namespace zorvindle
