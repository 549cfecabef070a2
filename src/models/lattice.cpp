#include "lattice.hpp"

#include <algorithm>
#include <cmath>

#include "math.hpp"
#include "types.hpp"

namespace zorvindle {

template <class Math>
state_vector lattice_initial_state(double f) {
  state_vector x;
  for (std::size_t k = 0; k < NODE_COUNT; ++k) {
    double u = f + static_cast<double>(k);
    u = u * PI;
    u = u * 0.125;
    x[k] = Math::sin(u) + LATTICE_OFFSETS[k];
  }
  return x;
}

template <class Math>
void lattice_steps(std::span<lattice_run* const> rings) {
  // The nine couplings of a window use only 24 distinct products per step:
  // x[j]x[j], x[j]x[j+1] and x[j]x[j+2]. Each tanh is taken once and reused
  // for both orders of its pair and for every window holding it; equal
  // arguments give equal results, so the sums are unchanged. All arguments
  // are formed before the calls, so that nothing but the arrays stays live
  // across a call and little has to be saved around each one; the rings'
  // calls follow one another, none waiting for another's result.
  const std::size_t count = rings.size();
  double self[MOST_STEPPED_TOGETHER][NODE_COUNT], next[MOST_STEPPED_TOGETHER][NODE_COUNT],
      skip[MOST_STEPPED_TOGETHER][NODE_COUNT];
  for (std::size_t w = 0; w < count; ++w) {
    const state_vector& x = rings[w]->x;
    const double coupling = rings[w]->coupling;
    for (std::size_t j = 0; j < NODE_COUNT; ++j) {
      self[w][j] = (x[j] * x[j]) * coupling;
      next[w][j] = (x[j] * x[(j + 1) % NODE_COUNT]) * coupling;
      skip[w][j] = (x[j] * x[(j + 2) % NODE_COUNT]) * coupling;
    }
  }
  for (std::size_t w = 0; w < count; ++w) {
    Math::tanh8(self[w]);
    Math::tanh8(next[w]);
    Math::tanh8(skip[w]);
  }

  double y[MOST_STEPPED_TOGETHER][NODE_COUNT];
  for (std::size_t w = 0; w < count; ++w) {
    for (std::size_t i = 0; i < NODE_COUNT; ++i) {
      const std::size_t l = (i + NODE_COUNT - 1) % NODE_COUNT;
      const std::size_t r = (i + 1) % NODE_COUNT;
      // Window (l, i, r), pairs in the order (l,l) (l,i) (l,r) (i,l) (i,i)
      // (i,r) (r,l) (r,i) (r,r), added one at a time from 0.0.
      double s = 0.0;
      s = s + self[w][l];
      s = s + next[w][l];
      s = s + skip[w][l];
      s = s + next[w][l];
      s = s + self[w][i];
      s = s + next[w][i];
      s = s + skip[w][l];
      s = s + next[w][i];
      s = s + self[w][r];
      y[w][i] = rings[w]->b + s;
    }
  }
  for (std::size_t w = 0; w < count; ++w) Math::tanh8(y[w]);

  for (std::size_t w = 0; w < count; ++w) {
    double sum = 0.0;
    for (std::size_t i = 0; i < NODE_COUNT; ++i) sum = sum + y[w][i];
    const double mean = 0.125 * sum;
    double d[NODE_COUNT];
    double squares = 0.0;
    for (std::size_t i = 0; i < NODE_COUNT; ++i) {
      d[i] = y[w][i] - mean;
      squares = squares + d[i] * d[i];
    }
    const double sd = std::sqrt(apply_floor(0.125 * squares, VARIANCE_FLOOR));
    for (std::size_t i = 0; i < NODE_COUNT; ++i) rings[w]->x[i] = d[i] / sd;
  }
}

template <class Math>
void lattice_step(state_vector& x, double b, double coupling) {
  lattice_run ring{x, b, coupling};
  lattice_run* const one[] = {&ring};
  lattice_steps<Math>(one);
  x = ring.x;
}

lattice_run lattice_from(const double* start, double coupling) {
  lattice_run run;
  std::copy_n(start, NODE_COUNT, run.x.begin());
  run.b = start[NODE_COUNT];
  run.coupling = coupling;
  return run;
}

template <class Math>
void lattice_start(std::uint64_t n, double* start) {
  const double f = coordinate_fraction(golden_coordinate<Math>(n));
  const state_vector x = lattice_initial_state<Math>(f);
  std::copy(x.begin(), x.end(), start);
  start[NODE_COUNT] = f * 0.5;
}

template <class Math>
lattice_run start_lattice(std::uint64_t n, double coupling) {
  double start[LATTICE_START_WIDTH];
  lattice_start<Math>(n, start);
  return lattice_from(start, coupling);
}

template <class Math>
void advance_lattices(std::span<lattice_run* const> rings, std::int32_t steps) {
  for (std::int32_t step = 0; step < steps; ++step) lattice_steps<Math>(rings);
}

template <class Math>
void advance_lattice(lattice_run& run, std::int32_t steps) {
  lattice_run* const one[] = {&run};
  advance_lattices<Math>(one, steps);
}

void run_lattice(std::uint64_t n, std::int32_t steps, state_vector& state) {
  lattice_run run = start_lattice(n);
  advance_lattice(run, steps);
  state = run.x;
}

#define ZORVINDLE_LATTICE_WITH(Math)                                                 \
  template state_vector lattice_initial_state<Math>(double);                         \
  template void lattice_steps<Math>(std::span<lattice_run* const>);                  \
  template void lattice_step<Math>(state_vector&, double, double);                   \
  template void advance_lattices<Math>(std::span<lattice_run* const>, std::int32_t); \
  template void lattice_start<Math>(std::uint64_t, double*);                         \
  template lattice_run start_lattice<Math>(std::uint64_t, double);                   \
  template void advance_lattice<Math>(lattice_run&, std::int32_t);
ZORVINDLE_EACH_MATH(ZORVINDLE_LATTICE_WITH)

}  // namespace zorvindle
