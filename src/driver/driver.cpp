#include "driver.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "../models/circle.hpp"
#include "../models/coordinate.hpp"
#include "../models/lattice.hpp"
#include "../models/oscillators.hpp"
#include "../models/summary.hpp"
#include "number_input.hpp"
#include "output.hpp"
#include "progress.hpp"

namespace zorvindle {

namespace {

constexpr char USAGE[] =
    "Usage: zorvindle [--steps N] [--kuramoto] [--m0] [NUMBER]...\n"
    "Map each NUMBER to a coordinate on a golden-ratio log-log scale, drive a small\n"
    "dynamical system from it and print one tab-separated line per number.\n"
    "\n"
    "  --steps N    steps of the lattice and oscillator modes (default 30)\n"
    "  --kuramoto   oscillator mode: eight Kuramoto oscillators\n"
    "  --m0         circle mode: the coordinate only; wins over --kuramoto\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "The numbers come from the arguments or, when these hold no number, from\n"
    "standard input, separated by spaces, tabs, line ends, commas or semicolons.\n"
    "At most 65536 numbers are read.\n"
    "\n"
    "Each line holds the number, then\n"
    "  lattice mode (the default) and oscillator mode: log_mean_abs, log_std_dev,\n"
    "    ring_lag_correlation, sign_change_rate, log_range, mean_square, skewness\n"
    "    and log_kurtosis of the final eight-element state;\n"
    "  circle mode: the coordinate c and the magnitude of 1 + e^(i pi c).\n"
    "\n"
    "Exit status: 0 on success, 1 when memory, reading or writing failed.\n"
    "Full documentation: man zorvindle\n";

constexpr char VERSION[] = "zorvindle " ZORVINDLE_VERSION "\n";

constexpr char TERMINAL_HINT[] =
    "zorvindle: reading numbers from the terminal; end with Ctrl-D (zorvindle --help for usage)\n";

// Messages go out in one write, so that no other output splits them.
void report(int err_fd, const char* text, std::size_t size) {
  if (::write(err_fd, text, size) < 0) {
    // Standard error itself failed: there is nobody left to tell.
  }
}

void report_error(int err_fd, const char* what, int error) {
  char message[256];
  const int length =
      std::snprintf(message, sizeof message, "zorvindle: %s: %s\n", what, std::strerror(error));
  if (length > 0) report(err_fd, message, std::min(static_cast<std::size_t>(length), sizeof message - 1));
}

bool print_circle_lines(const number_list& list, output_stream& out, progress_meter& progress) {
  for (std::size_t i = 0; i < list.count; ++i) {
    const std::uint64_t n = list.values[i];
    const double c = golden_coordinate(n);
    if (!print_circle_line(out, n, c, circle_magnitude(c))) return false;
    tick_progress(progress, i + 1);
  }
  return true;
}

// The lattice and oscillator modes: evolve, summarise, print.
bool print_summary_lines(const number_list& list, const run_options& options, output_stream& out,
                         progress_meter& progress) {
  state_vector state;
  summary_vector summary;
  for (std::size_t i = 0; i < list.count; ++i) {
    const std::uint64_t n = list.values[i];
    if (options.kuramoto_requested) {
      run_oscillators(n, options.step_count, state);
    } else {
      run_lattice(n, options.step_count, state);
    }
    summarize_state(state, summary);
    if (!print_summary_line(out, n, summary)) return false;
    tick_progress(progress, i + 1);
  }
  return true;
}

// One pass over the list in the mode the options choose: circle before
// oscillators before the lattice. Returns false on a write error.
bool process_numbers(const number_list& list, const run_options& options, output_stream& out,
                     progress_meter& progress) {
  const bool written = options.m0_requested ? print_circle_lines(list, out, progress)
                                            : print_summary_lines(list, options, out, progress);
  return written && flush_output(out);
}

}  // namespace

int run_program(int argc, const char* const* argv, int in_fd, int out_fd, int err_fd) {
  number_list list{static_cast<std::uint64_t*>(std::malloc(MAX_NUMBERS * sizeof(std::uint64_t))), 0};
  if (list.values == nullptr) {
    static constexpr char message[] = "zorvindle: out of memory\n";
    report(err_fd, message, sizeof message - 1);
    return 1;
  }

  run_options options;
  read_arguments(argc, argv, options, list);

  output_stream out;
  out.fd = out_fd;
  // A terminal gets each line as soon as it is complete.
  out.flush_each_line = ::isatty(out_fd) != 0;

  int status = 0;
  if (options.info != info_request::none) {
    const std::string_view text = options.info == info_request::help ? USAGE : VERSION;
    if (!print_text(out, text) || !flush_output(out)) {
      report_error(err_fd, "write error", out.error);
      status = 1;
    }
    std::free(list.values);
    return status;
  }

  if (list.count == 0) {
    if (::isatty(in_fd) && ::isatty(err_fd)) report(err_fd, TERMINAL_HINT, sizeof TERMINAL_HINT - 1);
    if (const int error = read_standard_input(in_fd, list); error != 0) {
      report_error(err_fd, "read error", error);
      status = 1;
    }
  }

  progress_meter progress;
  start_progress(progress, err_fd, out_fd, list.count);
  const bool written = process_numbers(list, options, out, progress);
  clear_progress(progress);
  if (!written) {
    report_error(err_fd, "write error", out.error);
    status = 1;
  }

  std::free(list.values);
  return status;
}

}  // namespace zorvindle
