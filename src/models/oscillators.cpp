/*
 * Builds an ensemble's start and turns it into a state ready to step. A start is a flat array,
 * phases in the first NODE_COUNT slots and natural frequencies in the next, so starts computed
 * from a number, from a coordinate and fraction, or given by a caller all meet in
 * oscillators_from. The first stage of a step reads the cosines and sines already held, so they
 * are filled from the phases before the state is returned.
 */
#include "oscillators.hpp"

#include <cmath>

#include "types.hpp"

namespace zorvindle {

void sin_cos(double angle, double& sine, double& cosine) {
#if defined(__GLIBC__)
  // One call for both; bit-identical to separate sin and cos in glibc.
  ::sincos(angle, &sine, &cosine);
#else
  sine = std::sin(angle);
  cosine = std::cos(angle);
#endif
}

template <class Math>
void oscillators_start_of(double c, double f, double* start) {
  const double a = PI * f;
  const double b = a * PHI;
  // Maps the sine from [-1, 1] onto [0, 1], so no frequency is negative. All eight share this
  // weight: a NaN here makes every one NaN.
  const double w = (1.0 + Math::sin(b)) * 0.5;
  const double pc = PI * c;
  for (std::size_t i = 0; i < NODE_COUNT; ++i) {
    double u = f + KURAMOTO_PHASE_OFFSET[i];
    if (i >= 1) u = u + static_cast<double>(i) * KURAMOTO_PHASE_SPACING;
    // With f = 0.5 and i = 1, u is 0.5 + 0.236 + 0.732 = 1.468 and r is 0.468; c = 0 then gives a
    // phase near 2.94.
    const double r = std::fmod(u, 1.0);
    start[i] = std::fmod(TWO_PI * r + pc, TWO_PI);
    start[NODE_COUNT + i] = (w * KURAMOTO_FREQ_FACTOR[i]) * KURAMOTO_FREQ_SCALE;
  }
}

template <class Math>
void oscillators_start(std::uint64_t n, double* start) {
  const double c = golden_coordinate<Math>(n);
  oscillators_start_of<Math>(c, coordinate_fraction(c), start);
}

template <class Math>
oscillator_state oscillators_from(const double* start, const model_parameters& parameters) {
  oscillator_state s;
  for (std::size_t i = 0; i < NODE_COUNT; ++i) {
    s.theta[i] = start[i];
    s.omega[i] = start[NODE_COUNT + i];
  }
  Math::sin_cos8(s.theta.data(), s.y.data(), s.x.data());
  s.coupling = parameters.oscillators_coupling;
  s.dt = time_step_of(parameters.dt);
  return s;
}

template <class Math>
oscillator_state init_oscillators(double c, double f, const model_parameters& parameters) {
  double start[OSCILLATORS_START_WIDTH];
  oscillators_start_of<Math>(c, f, start);
  return oscillators_from<Math>(start, parameters);
}

template <class Math>
oscillator_state start_oscillators(std::uint64_t n, const model_parameters& parameters) {
  double start[OSCILLATORS_START_WIDTH];
  oscillators_start<Math>(n, start);
  return oscillators_from<Math>(start, parameters);
}

void run_oscillators(std::uint64_t n, std::int32_t steps, state_vector& out) {
  oscillator_state s = start_oscillators(n);
  advance_oscillators(s, steps);
  // The result is the cosines of the final phases, or of the start's when steps is 0 or less.
  out = s.x;
}

#define ZORVINDLE_OSCILLATORS_WITH(Math)                                                     \
  template void oscillators_start_of<Math>(double, double, double*);                         \
  template void oscillators_start<Math>(std::uint64_t, double*);                             \
  template oscillator_state oscillators_from<Math>(const double*, const model_parameters&);  \
  template oscillator_state init_oscillators<Math>(double, double, const model_parameters&); \
  template oscillator_state start_oscillators<Math>(std::uint64_t, const model_parameters&);
ZORVINDLE_EACH_MATH(ZORVINDLE_OSCILLATORS_WITH)

}  // namespace zorvindle
