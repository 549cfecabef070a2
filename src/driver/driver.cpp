#include "driver.hpp"

#include <cstdlib>

#include "../models/circle.hpp"
#include "../models/coordinate.hpp"
#include "../models/lattice.hpp"
#include "../models/oscillators.hpp"
#include "../models/summary.hpp"
#include "command_line.hpp"
#include "messages.hpp"
#include "number_input.hpp"
#include "output.hpp"
#include "terminal.hpp"

namespace zorvindle {

namespace {

constexpr char OUT_OF_MEMORY[] = "zorvindle: out of memory\n";
constexpr char TERMINAL_HINT[] =
    "zorvindle: reading numbers from the terminal; end with Ctrl-D (zorvindle --help for usage)\n";

// One line per number in the mode given at compile time, so that the loop
// holds no test of the mode. Returns false on a write error.
template <run_mode mode>
bool print_lines(const number_list& list, std::int32_t steps, output_stream& out, progress_meter& progress) {
  state_vector state;
  summary_vector summary;
  for (std::size_t i = 0; i < list.count; ++i) {
    const std::uint64_t n = list.values[i];
    bool written = false;
    if constexpr (mode == run_mode::circle) {
      const double c = golden_coordinate(n);
      written = print_circle_line(out, n, c, circle_magnitude(c));
    } else {
      if constexpr (mode == run_mode::oscillators) {
        run_oscillators(n, steps, state);
      } else {
        run_lattice(n, steps, state);
      }
      summarize_state(state, summary);
      written = print_summary_line(out, n, summary);
    }
    if (!written) return false;
    tick_progress(progress, i + 1);
  }
  return true;
}

bool process_numbers(const number_list& list, const run_options& options, output_stream& out,
                     progress_meter& progress) {
  bool written = false;
  switch (chosen_mode(options)) {
    case run_mode::circle:
      written = print_lines<run_mode::circle>(list, options.step_count, out, progress);
      break;
    case run_mode::oscillators:
      written = print_lines<run_mode::oscillators>(list, options.step_count, out, progress);
      break;
    case run_mode::lattice:
      written = print_lines<run_mode::lattice>(list, options.step_count, out, progress);
      break;
  }
  return written && flush_output(out);
}

}  // namespace

int run_program(int argc, const char* const* argv, int in_fd, int out_fd, int err_fd) {
  // Allocation.
  number_list list{static_cast<std::uint64_t*>(std::malloc(MAX_NUMBERS * sizeof(std::uint64_t))), 0};
  if (list.values == nullptr) {
    report(err_fd, OUT_OF_MEMORY);
    return 1;
  }
  const terminals seen = find_terminals(in_fd, out_fd, err_fd);
  output_stream out;
  out.fd = out_fd;
  out.flush_each_line = seen.out;  // a terminal gets each line as soon as it is complete
  int status = 0;

  // Input: the arguments, then standard input when they hold no number.
  run_options options;
  read_arguments(argc, argv, options, list);
  if (options.info != info_request::none) {
    if (!print_text(out, info_text(options.info)) || !flush_output(out)) {
      report_error(err_fd, "write error", out.error);
      status = 1;
    }
    std::free(list.values);
    return status;
  }
  if (list.count == 0) {
    if (seen.in && seen.err) report(err_fd, TERMINAL_HINT);
    if (const int error = read_standard_input(in_fd, list); error != 0) {
      report_error(err_fd, "read error", error);
      status = 1;
    }
  }

  // Processing, with a status line when a person watches standard error
  // and the lines go elsewhere.
  progress_meter progress;
  if (seen.err && !seen.out) start_progress(progress, err_fd, list.count);
  const bool written = process_numbers(list, options, out, progress);
  clear_progress(progress);
  if (!written) {
    report_error(err_fd, "write error", out.error);
    status = 1;
  }

  // Release.
  std::free(list.values);
  return status;
}

}  // namespace zorvindle
