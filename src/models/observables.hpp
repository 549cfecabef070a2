// What a run gives beside its state and summary: the oscillators' order
// parameter, and the largest Lyapunov exponent of either model from a twin
// run that is brought back to its starting distance after every step.
// Every sum runs from 0.0 in index order, one rounded operation at a time:
// the orders are part of the results.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "lattice.hpp"
#include "oscillators.hpp"
#include "types.hpp"

namespace zorvindle {

// What a column holds where it has no value.
inline constexpr double NO_VALUE = std::numeric_limits<double>::quiet_NaN();

// r = |C + i S| / 8 and psi = atan2(S, C), where C and S are the sums of
// the cosines and sines the run holds.
template <class Math = libm_math>
std::array<double, 2> order_parameter(const oscillator_state& s);
// r alone, bit for bit order_parameter's first.
double order_magnitude(const oscillator_state& s);

// A run's twin and what the exponent needs of it.
template <class Run>
struct twin_run {
  Run twin;
  double d0;   // the separation of the starting pair
  double acc;  // the sum of log(d / d0) over the steps so far
};

// The twin of a run that has taken no step yet: its start plus D in each
// even element and minus D in each odd one (the lattice's ring; the
// oscillators' phases, whose cosines and sines are taken afresh).
twin_run<lattice_run> start_twin(const lattice_run& run, double separation);
template <class Math = libm_math>
twin_run<oscillator_state> start_twin(const oscillator_state& run, double separation);

// One step of the run and one of its twin; then the twin's log growth is
// added and the twin is put back at d0 from the run along the separation
// it has. A twin that has met the run (or whose separation is NaN) stays
// where its step left it.
template <class Math = libm_math, class Run>
void step_pair(Run& run, twin_run<Run>& twin);
// The same for up to SIDE_BY_SIDE runs and their twins, all of them a step
// side by side: each pair as step_pair leaves it.
template <class Math = libm_math>
void step_pairs(std::span<lattice_run* const> runs, std::span<twin_run<lattice_run>* const> twins);
template <class Math = libm_math>
void step_pairs(std::span<oscillator_state* const> runs, std::span<twin_run<oscillator_state>* const> twins);

// The exponent after k steps of the twin (counted from where it was
// placed): per step in the lattice, per unit time in the oscillators; NaN
// for no step.
double lyapunov_exponent(const twin_run<lattice_run>& twin, std::int32_t k);
double lyapunov_exponent(const twin_run<oscillator_state>& twin, std::int32_t k);

// The mean and the population standard deviation of columns over the
// steps of a window, by Welford's update in step order from mean = M2 =
// 0.0, every operation rounded in the order written.
template <std::size_t columns>
struct welford_columns {
  std::array<double, columns> mean{};
  std::array<double, columns> m2{};
};

// One more step's values, the k-th: delta = x - mean; mean = mean + delta
// / k; M2 = M2 + delta * (x - mean). Inline and on a copy of the values,
// which the columns cannot alias: it runs every step, column beside column.
template <std::size_t columns>
void add_to_average(welford_columns<columns>& average, double k, const std::array<double, columns> x) {
  for (std::size_t c = 0; c < columns; ++c) {
    const double delta = x[c] - average.mean[c];
    average.mean[c] = average.mean[c] + delta / k;
    average.m2[c] = average.m2[c] + delta * (x[c] - average.mean[c]);
  }
}

// Each column's mean and then its std = sqrt(M2 / n) after n steps, side
// by side, from out on; both NaN after no step. Returns the end of what it wrote.
template <std::size_t columns>
double* write_average(const welford_columns<columns>& average, double n, double* out) {
  for (std::size_t c = 0; c < columns; ++c) {
    *out++ = n > 0.0 ? average.mean[c] : NO_VALUE;
    *out++ = n > 0.0 ? std::sqrt(average.m2[c] / n) : NO_VALUE;
  }
  return out;
}

// The averages of a window of a run: those of the summary, the state and
// the order parameter's r, each kept where the asked observables have them.
struct window_average {
  double count = 0.0;  // the steps taken in, as a double
  welford_columns<SUMMARY_WIDTH> summary;
  welford_columns<STATE_WIDTH> state;
  welford_columns<1> order;
};

}  // namespace zorvindle
