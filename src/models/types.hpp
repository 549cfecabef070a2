// Shared types and constants of the number models and the driver; the
// types and the models' functions are the installed header's.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <zorvindle/models.hpp>

namespace zorvindle {

// The constants are given by their bit patterns so that no decimal
// conversion can pick a neighbouring double.
inline constexpr double LN_2 = std::bit_cast<double>(std::uint64_t{0x3fe62e42fefa39ef});
// One ulp above the double nearest ln(phi), on purpose: the outputs depend on it.
inline constexpr double LN_PHI = std::bit_cast<double>(std::uint64_t{0x3fdecc2caec5160b});
// One ulp nearer zero than the double nearest -1/(2 phi), on purpose as well.
inline constexpr double COORDINATE_OFFSET = std::bit_cast<double>(std::uint64_t{0xbfd3c6ef372fe94f});

inline constexpr double PI = 3.141592653589793;
inline constexpr double TWO_PI = 6.283185307179586;

// The oscillators' coupling strength and integration step, unless a run sets others.
inline constexpr double KURAMOTO_COUPLING = 3.0;
inline constexpr double KURAMOTO_DT = 0.01;

// What a number drives: the lattice, the oscillators or only the circle.
enum class run_mode : std::uint8_t { lattice, oscillators, circle };

// The runs the engine advances side by side: one step of each in turn at
// every stage of a step, so that their chains of dependent operations,
// the elementary functions' above all, overlap in the CPU. Each run's own
// operations and their order are those of the run alone. With their twins,
// twice as many rings or ensembles step together.
inline constexpr std::size_t SIDE_BY_SIDE = 4;
inline constexpr std::size_t MOST_STEPPED_TOGETHER = 2 * SIDE_BY_SIDE;

// The step count when none is given.
inline constexpr std::int32_t DEFAULT_STEPS = 30;

// The knobs of the models; each default is the models' own constant.
struct model_parameters {
  double lattice_coupling = LN_PHI;                 // the factor inside every coupling term of the ring
  double oscillators_coupling = KURAMOTO_COUPLING;  // the oscillators' coupling strength
  double dt = KURAMOTO_DT;                          // the oscillators' integration step
};

// What a run can give for each number, one bit each, in the order of a
// row's columns.
enum observable : std::uint8_t {
  SUMMARY = 1,    // the summary of the state
  STATE = 2,      // the state itself
  PHASES = 4,     // the oscillators' phases
  ORDER = 8,      // the oscillators' order parameter r and its phase psi
  LYAPUNOV = 16,  // the largest Lyapunov exponent, by a twin run
};
inline constexpr std::uint8_t EVERY_OBSERVABLE = SUMMARY | STATE | PHASES | ORDER | LYAPUNOV;

// The columns each observable writes, in the same order.
inline constexpr std::size_t SUMMARY_WIDTH = SUMMARY_COLUMNS.size();
inline constexpr std::size_t STATE_WIDTH = STATE_COLUMNS.size();
inline constexpr std::size_t PHASES_WIDTH = PHASE_COLUMNS.size();
inline constexpr std::size_t ORDER_WIDTH = ORDER_COLUMNS.size();
inline constexpr std::size_t LYAPUNOV_WIDTH = LYAPUNOV_COLUMNS.size();
// The widest row: every observable's columns, or with averages, the mean
// and std of the summary's, the state's and r, and the exponent.
inline constexpr std::size_t MAX_ROW_WIDTH =
    std::max(SUMMARY_WIDTH + STATE_WIDTH + PHASES_WIDTH + ORDER_WIDTH + LYAPUNOV_WIDTH,
             2 * (SUMMARY_WIDTH + STATE_WIDTH + 1) + LYAPUNOV_WIDTH);

// The twin's offset when none is given.
inline constexpr double DEFAULT_SEPARATION = 1e-9;

inline constexpr double VARIANCE_FLOOR = 1e-30;
inline constexpr double LOG_FLOOR = 1e-10;

// The value if it is above the floor, otherwise the floor; a NaN becomes the floor.
constexpr double apply_floor(double value, double floor) { return value > floor ? value : floor; }

}  // namespace zorvindle
