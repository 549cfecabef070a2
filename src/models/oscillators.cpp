#include "oscillators.hpp"

#include <cmath>

#include "coordinate.hpp"

namespace zorvindle {

namespace {

void sin_cos(double angle, double& sine, double& cosine) {
#if defined(__GLIBC__)
  // One call for both; bit-identical to separate sin and cos in glibc.
  ::sincos(angle, &sine, &cosine);
#else
  sine = std::sin(angle);
  cosine = std::cos(angle);
#endif
}

// Stage phases theta + h k, unreduced, and their cosines and sines.
void stage_point(const state_vector& theta, double h, const state_vector& k, state_vector& cs,
                 state_vector& sn) {
  state_vector p;
  for (std::size_t i = 0; i < NODE_COUNT; ++i) p[i] = theta[i] + h * k[i];
  for (std::size_t i = 0; i < NODE_COUNT; ++i) sin_cos(p[i], sn[i], cs[i]);
}

}  // namespace

oscillator_state init_oscillators(double c, double f) {
  oscillator_state s;
  const double a = PI * f;
  const double b = a * PHI;
  const double w = (1.0 + std::sin(b)) * 0.5;
  const double pc = PI * c;
  for (std::size_t i = 0; i < NODE_COUNT; ++i) {
    s.omega[i] = (w * KURAMOTO_FREQ_FACTOR[i]) * KURAMOTO_FREQ_SCALE;
    double u = f + KURAMOTO_PHASE_OFFSET[i];
    if (i >= 1) u = u + static_cast<double>(i) * KURAMOTO_PHASE_SPACING;
    const double r = std::fmod(u, 1.0);
    s.theta[i] = std::fmod(TWO_PI * r + pc, TWO_PI);
    sin_cos(s.theta[i], s.y[i], s.x[i]);
  }
  s.coupling = KURAMOTO_COUPLING;
  return s;
}

state_vector oscillator_rates(const state_vector& cs, const state_vector& sn, const state_vector& omega,
                              double coupling) {
  double cos_sum = 0.0, sin_sum = 0.0;
  for (std::size_t j = 0; j < NODE_COUNT; ++j) {
    cos_sum = cos_sum + cs[j];
    sin_sum = sin_sum + sn[j];
  }
  state_vector rate;
  for (std::size_t i = 0; i < NODE_COUNT; ++i) {
    const double pull = sin_sum * cs[i] - cos_sum * sn[i];
    rate[i] = omega[i] + coupling * pull;
  }
  return rate;
}

void step_oscillators(oscillator_state& s) {
  state_vector cs, sn;
  const state_vector k1 = oscillator_rates(s.x, s.y, s.omega, s.coupling);
  stage_point(s.theta, KURAMOTO_HALF_DT, k1, cs, sn);
  const state_vector k2 = oscillator_rates(cs, sn, s.omega, s.coupling);
  stage_point(s.theta, KURAMOTO_HALF_DT, k2, cs, sn);
  const state_vector k3 = oscillator_rates(cs, sn, s.omega, s.coupling);
  stage_point(s.theta, KURAMOTO_DT, k3, cs, sn);
  const state_vector k4 = oscillator_rates(cs, sn, s.omega, s.coupling);
  for (std::size_t i = 0; i < NODE_COUNT; ++i) {
    double sum = k1[i] + 2 * k2[i];
    sum = sum + 2 * k3[i];
    sum = sum + k4[i];
    double t = s.theta[i] + KURAMOTO_SIXTH_DT * sum;
    // fmod returns t itself whenever |t| < 2 pi, as almost every step does;
    // skip the call there.
    if (!(std::fabs(t) < TWO_PI)) t = std::fmod(t, TWO_PI);
    // False for -0.0 and NaN, which stay as they are.
    if (t < 0.0) t = TWO_PI + t;
    s.theta[i] = t;
  }
  for (std::size_t i = 0; i < NODE_COUNT; ++i) sin_cos(s.theta[i], s.y[i], s.x[i]);
}

oscillator_state start_oscillators(std::uint64_t n) {
  const double c = golden_coordinate(n);
  return init_oscillators(c, coordinate_fraction(c));
}

void advance_oscillators(oscillator_state& state, std::int32_t steps) {
  for (std::int32_t step = 0; step < steps; ++step) step_oscillators(state);
}

void run_oscillators(std::uint64_t n, std::int32_t steps, state_vector& out) {
  oscillator_state s = start_oscillators(n);
  advance_oscillators(s, steps);
  out = s.x;
}

}  // namespace zorvindle
