#include "processing.hpp"

#include <algorithm>

#include "../models/circle.hpp"
#include "../models/coordinate.hpp"
#include "../models/lattice.hpp"
#include "../models/oscillators.hpp"
#include "../models/summary.hpp"

namespace zorvindle {

namespace {

constexpr char CIRCLE_HEADER[] = "number\tcoordinate\tmagnitude\n";
// The summary's slots in order.
constexpr char SUMMARY_HEADER[] =
    "number\tlog_mean_abs\tlog_std_dev\tring_lag_correlation\tsign_change_rate\tlog_range\tmean_square\t"
    "skewness\tlog_kurtosis\n";

// The final state of n after `steps`, advanced in slices with a tick of
// the status line between two; slicing leaves the state bit for bit the
// same. The tick after the last slice is the caller's, after the number.
template <run_mode mode>
auto start(std::uint64_t n) {
  if constexpr (mode == run_mode::oscillators) {
    return start_oscillators(n);
  } else {
    return start_lattice(n);
  }
}

template <run_mode mode>
void evolve(std::uint64_t n, std::int32_t steps, std::size_t done, progress_meter& progress,
            state_vector& state) {
  auto run = start<mode>(n);
  for (std::int32_t taken = 0; taken < steps;) {
    const std::int32_t slice = std::min(steps - taken, PROGRESS_SLICE_STEPS);
    if constexpr (mode == run_mode::oscillators) {
      advance_oscillators(run, slice);
    } else {
      advance_lattice(run, slice);
    }
    taken += slice;
    if (taken < steps) tick_progress(progress, done, static_cast<std::uint64_t>(taken));
  }
  state = run.x;
}

// One line per number in the mode given at compile time, so that the loop
// holds no test of the mode.
template <run_mode mode>
bool print_lines(number_span numbers, std::int32_t steps, output_stream& out, progress_meter& progress) {
  state_vector state;
  summary_vector summary;
  for (std::size_t i = 0; i < numbers.count; ++i) {
    const std::uint64_t n = numbers.values[i];
    bool written = false;
    if constexpr (mode == run_mode::circle) {
      const double c = golden_coordinate(n);
      written = print_circle_line(out, n, c, circle_magnitude(c));
    } else {
      evolve<mode>(n, steps, i, progress, state);
      summarize_state(state, summary);
      written = print_summary_line(out, n, summary);
    }
    if (!written) return false;
    tick_progress(progress, i + 1, 0);
  }
  return true;
}

}  // namespace

std::uint64_t work_per_number(const run_options& options) {
  if (chosen_mode(options) == run_mode::circle) return 1;
  return static_cast<std::uint64_t>(std::max(options.step_count, std::int32_t{1}));
}

bool print_header(output_stream& out, run_mode mode) {
  return print_text(out, mode == run_mode::circle ? CIRCLE_HEADER : SUMMARY_HEADER);
}

bool process_numbers(number_span numbers, const run_options& options, output_stream& out,
                     progress_meter& progress) {
  bool written = false;
  switch (chosen_mode(options)) {
    case run_mode::circle:
      written = print_lines<run_mode::circle>(numbers, options.step_count, out, progress);
      break;
    case run_mode::oscillators:
      written = print_lines<run_mode::oscillators>(numbers, options.step_count, out, progress);
      break;
    case run_mode::lattice:
      written = print_lines<run_mode::lattice>(numbers, options.step_count, out, progress);
      break;
  }
  return written && flush_output(out);
}

}  // namespace zorvindle
