// zorvindle's number models: the golden log-log coordinate of an unsigned
// 64-bit number and what it drives (a circle magnitude, a tanh ring lattice
// or Kuramoto oscillators), with the eight-value summary of a final state.
// Every result is the very double the zorvindle program prints.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The library's exported functions; everything else in it is hidden.
#ifndef ZORVINDLE_API
#define ZORVINDLE_API __attribute__((visibility("default")))
#endif

namespace zorvindle {

inline constexpr std::size_t NODE_COUNT = 8;

// Lattice ring values, or the cosines of the oscillators' final phases.
using state_vector = std::array<double, NODE_COUNT>;

// The summary's slots, in order; also the names of the output's columns.
using summary_vector = std::array<double, NODE_COUNT>;
inline constexpr std::array<std::string_view, NODE_COUNT> SUMMARY_COLUMNS = {
    "log_mean_abs", "log_std_dev", "ring_lag_correlation", "sign_change_rate", "log_range",
    "mean_square",  "skewness",    "log_kurtosis"};

// The names of a state's values, node by node, as the output's columns.
inline constexpr std::array<std::string_view, NODE_COUNT> STATE_COLUMNS = {
    "state_0", "state_1", "state_2", "state_3", "state_4", "state_5", "state_6", "state_7"};

// The oscillators' phases, oscillator by oscillator, as the output's columns.
inline constexpr std::array<std::string_view, NODE_COUNT> PHASE_COLUMNS = {
    "phase_0", "phase_1", "phase_2", "phase_3", "phase_4", "phase_5", "phase_6", "phase_7"};

// The oscillators' order parameter r e^(i psi) = (1/8) sum_j e^(i theta_j): r, then psi.
inline constexpr std::array<std::string_view, 2> ORDER_COLUMNS = {"order_r", "order_psi"};

// The largest Lyapunov exponent: per step in the lattice, per unit time in the oscillators.
inline constexpr std::array<std::string_view, 1> LYAPUNOV_COLUMNS = {"lyapunov"};

// The circle mode's two values, in the order they are printed.
using circle_values = std::array<double, 2>;
inline constexpr std::array<std::string_view, 2> CIRCLE_COLUMNS = {"coordinate", "magnitude"};

// log_phi(n * log_phi 2) - 1/(2 phi), as six rounded double operations.
// n = 0 gives negative infinity.
ZORVINDLE_API double golden_coordinate(std::uint64_t n);

// c - floor(c): in [0, 1) for finite c, NaN for an infinite one.
ZORVINDLE_API double coordinate_fraction(double c);

// The modulus of 1 + e^(i pi c), as explicit sqrt((cos a + 1)^2 + sin^2 a)
// with a = pi c; the closed forms 2|cos(a/2)| and sqrt(2 + 2 cos a) round
// differently and are not used.
ZORVINDLE_API double circle_magnitude(double c);

// The final ring of the lattice for n after `steps` updates; none for steps <= 0.
ZORVINDLE_API void run_lattice(std::uint64_t n, std::int32_t steps, state_vector& state);

// The cosines of the oscillators' phases for n after `steps` fourth-order
// Runge-Kutta steps; none for steps <= 0.
ZORVINDLE_API void run_oscillators(std::uint64_t n, std::int32_t steps, state_vector& out);

// Fills every slot of out from x; x and out must not overlap.
ZORVINDLE_API void summarize_state(const state_vector& x, summary_vector& out);

}  // namespace zorvindle
