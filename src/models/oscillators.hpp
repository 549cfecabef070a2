// Oscillator mode: eight Kuramoto phase oscillators, all-to-all coupled,
// integrated with the classical fourth-order Runge-Kutta method.
#pragma once

#include <cstdint>

#include "types.hpp"

namespace zorvindle {

struct oscillator_state {
  state_vector x;      // cos(theta), evaluated afresh from theta
  state_vector y;      // sin(theta), likewise
  state_vector theta;  // phases in radians
  state_vector omega;  // natural frequencies
  double coupling;
};

inline constexpr double PHI = 1.618033988749895;
inline constexpr double KURAMOTO_COUPLING = 3.0;
inline constexpr double KURAMOTO_DT = 0.01;
inline constexpr double KURAMOTO_HALF_DT = 0.005;                   // 0.01 / 2 in doubles
inline constexpr double KURAMOTO_SIXTH_DT = 0.0016666666666666668;  // 0.01 / 6 in doubles
inline constexpr double KURAMOTO_FREQ_SCALE = 0.01;
inline constexpr double KURAMOTO_PHASE_SPACING = 0.732;

// A table of its own, not a formula.
inline constexpr state_vector KURAMOTO_PHASE_OFFSET = {0.618, 0.236, 0.618, 0.445, 0.456, 0.053, 1.0, 1.0};

// PHI^(1 + 0.732 i), correctly rounded; stored so that no pow is involved.
inline constexpr state_vector KURAMOTO_FREQ_FACTOR = {
    1.618033988749895, 2.3012647911894226, 3.272996535295087,  4.655051587747458,
    6.620693010491211, 9.41634590141629,   13.392490785272162, 19.047602043444783,
};

oscillator_state init_oscillators(double c, double f);

// omega[i] + coupling * sum_j sin(theta_j - theta_i), from the sums of the
// cosines and sines, never from sines of differences.
state_vector oscillator_rates(const state_vector& cs, const state_vector& sn, const state_vector& omega,
                              double coupling);

// One Runge-Kutta step of KURAMOTO_DT; the new phases are wrapped into [0, 2 pi].
void step_oscillators(oscillator_state& state);

// The initial ensemble of n, from its coordinate and fraction.
oscillator_state start_oscillators(std::uint64_t n);
// `steps` more steps; none for steps <= 0. Any split of a count into slices
// gives the same ensemble.
void advance_oscillators(oscillator_state& state, std::int32_t steps);

// The cosines of the final phases for n after `steps` steps; none for steps <= 0.
void run_oscillators(std::uint64_t n, std::int32_t steps, state_vector& out);

}  // namespace zorvindle
