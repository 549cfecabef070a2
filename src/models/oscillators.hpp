// Oscillator mode: eight Kuramoto phase oscillators, all-to-all coupled,
// integrated with the classical fourth-order Runge-Kutta method.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>

#include "math.hpp"
#include "types.hpp"

namespace zorvindle {

// The integration step h and the fractions of it a step uses, each one
// double division of h.
struct time_step {
  double h;
  double half;   // h / 2
  double sixth;  // h / 6
};

constexpr time_step time_step_of(double h) { return {h, h / 2, h / 6}; }

struct oscillator_state {
  state_vector x;      // cos(theta), evaluated afresh from theta
  state_vector y;      // sin(theta), likewise
  state_vector theta;  // phases in radians
  state_vector omega;  // natural frequencies
  double coupling;
  time_step dt;
};

inline constexpr double PHI = 1.618033988749895;
inline constexpr double KURAMOTO_HALF_DT = 0.005;                   // 0.01 / 2 in doubles
inline constexpr double KURAMOTO_SIXTH_DT = 0.0016666666666666668;  // 0.01 / 6 in doubles
static_assert(time_step_of(KURAMOTO_DT).half == KURAMOTO_HALF_DT &&
              time_step_of(KURAMOTO_DT).sixth == KURAMOTO_SIXTH_DT);
inline constexpr double KURAMOTO_FREQ_SCALE = 0.01;
inline constexpr double KURAMOTO_PHASE_SPACING = 0.732;

// A table of its own, not a formula.
inline constexpr state_vector KURAMOTO_PHASE_OFFSET = {0.618, 0.236, 0.618, 0.445, 0.456, 0.053, 1.0, 1.0};

// PHI^(1 + 0.732 i), correctly rounded; stored so that no pow is involved.
inline constexpr state_vector KURAMOTO_FREQ_FACTOR = {
    1.618033988749895, 2.3012647911894226, 3.272996535295087,  4.655051587747458,
    6.620693010491211, 9.41634590141629,   13.392490785272162, 19.047602043444783,
};

// A start of the ensemble: its eight phases, then its eight natural
// frequencies, as the library's callers give one.
inline constexpr std::size_t OSCILLATORS_START_WIDTH = 2 * NODE_COUNT;

// The ensemble from a start of OSCILLATORS_START_WIDTH doubles, wherever it
// came from: x and y the cosines and sines of its phases, the coupling
// strength and integration step of the parameters (the lattice's are not used).
template <class Math = libm_math>
oscillator_state oscillators_from(const double* start, const model_parameters& parameters = {});

// The start of coordinate c and fraction f.
template <class Math = libm_math>
void oscillators_start_of(double c, double f, double* start);
// n's own start, from its coordinate and fraction.
template <class Math = libm_math>
void oscillators_start(std::uint64_t n, double* start);

// The ensemble of coordinate c and fraction f: oscillators_from its start.
template <class Math = libm_math>
oscillator_state init_oscillators(double c, double f, const model_parameters& parameters = {});

// omega[i] + coupling * sum_j sin(theta_j - theta_i), from the sums of the
// cosines and sines, never from sines of differences. Inline: a step's
// four calls are most of what it does besides its sines and cosines.
inline state_vector oscillator_rates(const state_vector& cs, const state_vector& sn,
                                     const state_vector& omega, double coupling) {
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

// Stage phases theta + h k, unreduced, and their cosines and sines.
template <class Math>
void stage_point(const state_vector& theta, double h, const state_vector& k, state_vector& cs,
                 state_vector& sn) {
  state_vector p;
  for (std::size_t i = 0; i < NODE_COUNT; ++i) p[i] = theta[i] + h * k[i];
  Math::sin_cos8(p.data(), sn.data(), cs.data());
}

// A full step's new phase brought into [0, 2 pi]: 2 pi itself only where
// a tiny negative remainder rounds up to it.
inline double wrap_phase(double t) {
  // fmod returns t itself whenever |t| < 2 pi, as almost every step does;
  // skip the call there.
  if (!(std::fabs(t) < TWO_PI)) t = std::fmod(t, TWO_PI);
  // False for -0.0 and NaN, which stay as they are.
  if (t < 0.0) t = TWO_PI + t;
  return t;
}

// The new phases of one Runge-Kutta step of each ensemble's dt, wrapped,
// for up to MOST_STEPPED_TOGETHER ensembles side by side, stage by stage;
// x and y are left those of the old phases, for a caller that moves the
// phases before it takes their cosines and sines.
template <class Math>
void step_phases_with(std::span<oscillator_state* const> ensembles) {
  const std::size_t count = ensembles.size();
  state_vector cs[MOST_STEPPED_TOGETHER], sn[MOST_STEPPED_TOGETHER];
  state_vector k1[MOST_STEPPED_TOGETHER], k2[MOST_STEPPED_TOGETHER], k3[MOST_STEPPED_TOGETHER],
      k4[MOST_STEPPED_TOGETHER];
  for (std::size_t w = 0; w < count; ++w) {
    const oscillator_state& s = *ensembles[w];
    k1[w] = oscillator_rates(s.x, s.y, s.omega, s.coupling);
    stage_point<Math>(s.theta, s.dt.half, k1[w], cs[w], sn[w]);
  }
  for (std::size_t w = 0; w < count; ++w) {
    const oscillator_state& s = *ensembles[w];
    k2[w] = oscillator_rates(cs[w], sn[w], s.omega, s.coupling);
    stage_point<Math>(s.theta, s.dt.half, k2[w], cs[w], sn[w]);
  }
  for (std::size_t w = 0; w < count; ++w) {
    const oscillator_state& s = *ensembles[w];
    k3[w] = oscillator_rates(cs[w], sn[w], s.omega, s.coupling);
    stage_point<Math>(s.theta, s.dt.h, k3[w], cs[w], sn[w]);
  }
  for (std::size_t w = 0; w < count; ++w) {
    oscillator_state& s = *ensembles[w];
    k4[w] = oscillator_rates(cs[w], sn[w], s.omega, s.coupling);
    for (std::size_t i = 0; i < NODE_COUNT; ++i) {
      double sum = k1[w][i] + 2 * k2[w][i];
      sum = sum + 2 * k3[w][i];
      sum = sum + k4[w][i];
      s.theta[i] = wrap_phase(s.theta[i] + s.dt.sixth * sum);
    }
  }
}

// One Runge-Kutta step of each ensemble with the maths' functions, side by
// side; the new phases are wrapped into [0, 2 pi].
template <class Math = libm_math>
void step_oscillators(std::span<oscillator_state* const> ensembles) {
  step_phases_with<Math>(ensembles);
  for (oscillator_state* s : ensembles) Math::sin_cos8(s->theta.data(), s->y.data(), s->x.data());
}

// One step of one ensemble.
template <class Math = libm_math>
void step_oscillators(oscillator_state& s) {
  oscillator_state* const one[] = {&s};
  step_oscillators<Math>(one);
}

// The initial ensemble of n: oscillators_from(n's own start), bit for bit.
template <class Math = libm_math>
oscillator_state start_oscillators(std::uint64_t n, const model_parameters& parameters = {});
// `steps` more steps; none for steps <= 0. Any split of a count into slices
// gives the same ensemble.
template <class Math = libm_math>
void advance_oscillators(std::span<oscillator_state* const> ensembles, std::int32_t steps) {
  for (std::int32_t step = 0; step < steps; ++step) step_oscillators<Math>(ensembles);
}
template <class Math = libm_math>
void advance_oscillators(oscillator_state& state, std::int32_t steps) {
  oscillator_state* const one[] = {&state};
  advance_oscillators<Math>(one, steps);
}

}  // namespace zorvindle
