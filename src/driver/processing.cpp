#include "processing.hpp"

#include <algorithm>

#include "../library/batch.hpp"
#include "../models/runs.hpp"
#include "../models/types.hpp"
#include "signals.hpp"

namespace zorvindle {

namespace {

void add_work(work_count& count, std::uint64_t units) {
  std::uint64_t total = 0;
  if (count.shared != nullptr) {
    total = count.shared->fetch_add(units, std::memory_order_relaxed) + units;
  } else if (count.meter != nullptr) {
    total = count.meter->work_done += units;
  } else {
    return;
  }
  if (count.meter != nullptr) tick_progress(*count.meter, total);
}

// The final state of n after `steps`, advanced in slices with the work
// counted after each; slicing leaves the state bit for bit the same. False
// when an ending signal stopped it.
template <run_mode mode>
bool evolve(std::uint64_t n, std::int32_t steps, work_count& count, state_vector& state) {
  auto run = start_run<mode>(n);
  for (std::int32_t taken = 0; taken < steps;) {
    if (taken > 0 && ending_signal() != 0) return false;
    const std::int32_t slice = std::min(steps - taken, PROGRESS_SLICE_STEPS);
    advance_run(run, slice);
    taken += slice;
    add_work(count, static_cast<std::uint64_t>(slice));
  }
  state = run.x;
  return true;
}

// One line per number in the mode given at compile time, so that the loop
// holds no test of the mode. Stops after a failed write or an ending signal.
template <run_mode mode>
bool print_mode_lines(std::span<const std::uint64_t> numbers, std::int32_t steps, output_stream& out,
                      work_count count) {
  state_vector state;
  summary_vector summary;
  for (const std::uint64_t n : numbers) {
    bool written = false;
    if constexpr (mode == run_mode::circle) {
      const double c = golden_coordinate(n);
      written = print_circle_line(out, n, c, circle_magnitude(c));
      add_work(count, 1);
    } else {
      if (!evolve<mode>(n, steps, count, state)) return false;
      summarize_state(state, summary);
      written = print_summary_line(out, n, summary);
      // A number of no step still counts as one unit of work.
      if (steps <= 0) add_work(count, 1);
    }
    if (!written || ending_signal() != 0) return false;
  }
  return true;
}

}  // namespace

std::uint64_t work_per_number(const run_options& options) {
  return work_of_number(chosen_mode(options), options.step_count);
}

bool print_header(output_stream& out, run_mode mode) {
  bool written = print_text(out, "number");
  const auto print_names = [&](const auto& names) {
    for (const std::string_view name : names)
      written = written && print_text(out, "\t") && print_text(out, name);
  };
  if (mode == run_mode::circle) {
    print_names(CIRCLE_COLUMNS);
  } else {
    print_names(SUMMARY_COLUMNS);
  }
  return written && print_text(out, "\n");
}

bool print_lines(std::span<const std::uint64_t> numbers, run_mode mode, std::int32_t steps,
                 output_stream& out, work_count count) {
  switch (mode) {
    case run_mode::circle:
      return print_mode_lines<run_mode::circle>(numbers, steps, out, count);
    case run_mode::oscillators:
      return print_mode_lines<run_mode::oscillators>(numbers, steps, out, count);
    case run_mode::lattice:
      return print_mode_lines<run_mode::lattice>(numbers, steps, out, count);
  }
  return false;
}

bool process_numbers(std::span<const std::uint64_t> numbers, const run_options& options, output_stream& out,
                     progress_meter& progress) {
  return print_lines(numbers, chosen_mode(options), options.step_count, out, {&progress, nullptr}) &&
         flush_output(out);
}

}  // namespace zorvindle
