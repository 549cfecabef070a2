#include "driver.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../models/circle.hpp"
#include "../models/coordinate.hpp"
#include "../models/lattice.hpp"
#include "../models/oscillators.hpp"
#include "../models/summary.hpp"
#include "number_input.hpp"
#include "output.hpp"

namespace zorvindle {

namespace {

void report_error(const char* what, int error) {
  std::fprintf(stderr, "zorvindle: %s: %s\n", what, std::strerror(error));
}

bool print_circle_lines(const number_list& list, output_stream& out) {
  for (std::size_t i = 0; i < list.count; ++i) {
    const std::uint64_t n = list.values[i];
    const double c = golden_coordinate(n);
    if (!print_circle_line(out, n, c, circle_magnitude(c))) return false;
  }
  return true;
}

// The lattice and oscillator modes: evolve, summarise, print.
bool print_summary_lines(const number_list& list, const run_options& options, output_stream& out) {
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
  }
  return true;
}

// One pass over the list in the mode the options choose: circle before
// oscillators before the lattice. Returns false on a write error.
bool process_numbers(const number_list& list, const run_options& options, output_stream& out) {
  const bool written =
      options.m0_requested ? print_circle_lines(list, out) : print_summary_lines(list, options, out);
  return written && flush_output(out);
}

}  // namespace

int run_program(int argc, const char* const* argv, int in_fd, int out_fd) {
  number_list list{static_cast<std::uint64_t*>(std::malloc(MAX_NUMBERS * sizeof(std::uint64_t))), 0};
  if (list.values == nullptr) {
    static constexpr char message[] = "zorvindle: out of memory\n";
    std::fwrite(message, 1, sizeof message - 1, stderr);
    return 1;
  }

  run_options options;
  read_arguments(argc, argv, options, list);

  int status = 0;
  if (list.count == 0) {
    if (const int error = read_standard_input(in_fd, list); error != 0) {
      report_error("read error", error);
      status = 1;
    }
  }

  output_stream out;
  out.fd = out_fd;
  if (!process_numbers(list, options, out)) {
    report_error("write error", out.error);
    status = 1;
  }

  std::free(list.values);
  return status;
}

}  // namespace zorvindle
