// The run of the lattice or the oscillators for n, as the mode says, its
// advance, with or without the twin of the exponent, and the columns of
// its observables: the loops that take runs in slices are written once for
// both models.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "lattice.hpp"
#include "observables.hpp"
#include "oscillators.hpp"
#include "replicas.hpp"
#include "types.hpp"

namespace zorvindle {

template <run_mode mode, class Math = libm_math>
auto start_run(std::uint64_t n, const model_parameters& parameters) {
  static_assert(mode != run_mode::circle, "the circle mode has no run");
  if constexpr (mode == run_mode::oscillators) {
    return start_oscillators<Math>(n, parameters);
  } else {
    return start_lattice<Math>(n, parameters.lattice_coupling);
  }
}

// The run from a start the caller gave (start_width(mode) doubles): the
// same run as start_run's when the start is n's own.
template <run_mode mode, class Math = libm_math>
auto start_run(const double* start, const model_parameters& parameters) {
  static_assert(mode != run_mode::circle, "the circle mode has no run");
  if constexpr (mode == run_mode::oscillators) {
    return oscillators_from<Math>(start, parameters);
  } else {
    return lattice_from(start, parameters.lattice_coupling);
  }
}

// The doubles of one start of the mode; 0 for the circle, which has none.
constexpr std::size_t start_width(run_mode mode) {
  switch (mode) {
    case run_mode::lattice:
      return LATTICE_START_WIDTH;
    case run_mode::oscillators:
      return OSCILLATORS_START_WIDTH;
    case run_mode::circle:
      return 0;
  }
  return 0;
}

// n's own start, start_width(mode) doubles into start.
template <class Math = libm_math>
void start_of_number(run_mode mode, std::uint64_t n, double* start) {
  if (mode == run_mode::oscillators) {
    oscillators_start<Math>(n, start);
  } else if (mode == run_mode::lattice) {
    lattice_start<Math>(n, start);
  }
}

// The widest start of any mode.
inline constexpr std::size_t MAX_START_WIDTH = std::max(LATTICE_START_WIDTH, OSCILLATORS_START_WIDTH);

// Replica j of n's random starts under the seed, start_width(mode) doubles into start.
template <class Math = libm_math>
void random_start_of_number(run_mode mode, std::uint64_t n, std::uint64_t replica, std::uint64_t seed,
                            double* start) {
  if (mode == run_mode::oscillators) {
    oscillators_random_start<Math>(n, replica, seed, start);
  } else if (mode == run_mode::lattice) {
    lattice_random_start<Math>(n, replica, seed, start);
  }
}

// What a run without the exponent keeps beside it: nothing.
struct no_twin {};

// The twin of a run that has taken no step, when the exponent is asked.
template <bool with_twin, class Math = libm_math, class Run>
auto start_twin_if(const Run& run, double separation) {
  if constexpr (with_twin && std::is_same_v<Run, oscillator_state>) {
    return start_twin<Math>(run, separation);
  } else if constexpr (with_twin) {
    return start_twin(run, separation);
  } else {
    return no_twin{};
  }
}

// `steps` more steps of up to SIDE_BY_SIDE runs side by side, each with its
// twin when there is one; each run and twin as it would be advanced alone.
template <class Math = libm_math>
void advance_runs(std::span<lattice_run* const> runs, std::span<no_twin* const> /*twins*/,
                  std::int32_t steps) {
  advance_lattices<Math>(runs, steps);
}
template <class Math = libm_math>
void advance_runs(std::span<oscillator_state* const> runs, std::span<no_twin* const> /*twins*/,
                  std::int32_t steps) {
  advance_oscillators<Math>(runs, steps);
}
template <class Math = libm_math, class Run>
void advance_runs(std::span<Run* const> runs, std::span<twin_run<Run>* const> twins, std::int32_t steps) {
  for (std::int32_t step = 0; step < steps; ++step) step_pairs<Math>(runs, twins);
}

// The columns of the observables in `asked` (as observables_of gives them
// for the run's mode), the exponent's after k steps of the twin, in row
// order, from out on; returns the end of what it wrote.
template <class Math = libm_math, class Run, class Twin>
double* write_observables(std::uint8_t asked, const Run& run, const Twin& twin, std::int32_t k, double* out) {
  if ((asked & SUMMARY) != 0) {
    summary_vector summary;
    summarize_state<Math>(run.x, summary);
    out = std::copy(summary.begin(), summary.end(), out);
  }
  if ((asked & STATE) != 0) out = std::copy(run.x.begin(), run.x.end(), out);
  if constexpr (std::is_same_v<Run, oscillator_state>) {
    if ((asked & PHASES) != 0) out = std::copy(run.theta.begin(), run.theta.end(), out);
    if ((asked & ORDER) != 0) {
      const std::array<double, 2> order = order_parameter<Math>(run);
      out = std::copy(order.begin(), order.end(), out);
    }
  }
  if constexpr (!std::is_same_v<Twin, no_twin>) {
    if ((asked & LYAPUNOV) != 0) *out++ = lyapunov_exponent(twin, k);
  }
  return out;
}

// The columns a window's averages take in, of the observables in `asked`:
// all but the exponent's (already the window's) and the order parameter's
// phase psi (which turns); the phases are never averaged.
constexpr std::size_t averaged_columns(std::uint8_t asked) {
  return ((asked & SUMMARY) != 0 ? SUMMARY_WIDTH : 0) + ((asked & STATE) != 0 ? STATE_WIDTH : 0) +
         ((asked & ORDER) != 0 ? 1 : 0);
}

// One more step of the run into the averages of the columns averaged_columns
// counts, taken where the run holds them.
template <class Math = libm_math, class Run>
void add_step_to_average(std::uint8_t asked, const Run& run, window_average& average) {
  average.count = average.count + 1.0;
  if ((asked & SUMMARY) != 0) {
    summary_vector summary;
    summarize_state<Math>(run.x, summary);
    add_to_average(average.summary, average.count, summary);
  }
  if ((asked & STATE) != 0) add_to_average(average.state, average.count, run.x);
  if constexpr (std::is_same_v<Run, oscillator_state>) {
    if ((asked & ORDER) != 0) add_to_average(average.order, average.count, {order_magnitude(run)});
  }
}

// The averaged row: each averaged column's mean and std side by side, then
// the exponent after k steps of the twin when it is asked.
template <class Twin>
double* write_averages(std::uint8_t asked, const window_average& average, const Twin& twin, std::int32_t k,
                       double* out) {
  if ((asked & SUMMARY) != 0) out = write_average(average.summary, average.count, out);
  if ((asked & STATE) != 0) out = write_average(average.state, average.count, out);
  if ((asked & ORDER) != 0) out = write_average(average.order, average.count, out);
  if constexpr (!std::is_same_v<Twin, no_twin>) {
    if ((asked & LYAPUNOV) != 0) *out++ = lyapunov_exponent(twin, k);
  }
  return out;
}

}  // namespace zorvindle
