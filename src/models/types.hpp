// Shared types and constants of the number models and the driver.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zorvindle {

inline constexpr std::size_t NODE_COUNT = 8;

// Lattice ring values, or the cosines of the oscillators' final phases.
using state_vector = std::array<double, NODE_COUNT>;

// The summary's slots, in order; also the names of the output's columns.
using summary_vector = std::array<double, NODE_COUNT>;
inline constexpr std::array<std::string_view, NODE_COUNT> SUMMARY_COLUMNS = {
    "log_mean_abs", "log_std_dev", "ring_lag_correlation", "sign_change_rate", "log_range",
    "mean_square",  "skewness",    "log_kurtosis"};

// The circle mode's two values, in the order they are printed.
inline constexpr std::array<std::string_view, 2> CIRCLE_COLUMNS = {"coordinate", "magnitude"};

// The constants are given by their bit patterns so that no decimal
// conversion can pick a neighbouring double.
inline constexpr double LN_2 = std::bit_cast<double>(std::uint64_t{0x3fe62e42fefa39ef});
// One ulp above the double nearest ln(phi), on purpose: the outputs depend on it.
inline constexpr double LN_PHI = std::bit_cast<double>(std::uint64_t{0x3fdecc2caec5160b});
// One ulp nearer zero than the double nearest -1/(2 phi), on purpose as well.
inline constexpr double COORDINATE_OFFSET = std::bit_cast<double>(std::uint64_t{0xbfd3c6ef372fe94f});

inline constexpr double PI = 3.141592653589793;
inline constexpr double TWO_PI = 6.283185307179586;

inline constexpr double VARIANCE_FLOOR = 1e-30;
inline constexpr double LOG_FLOOR = 1e-10;

// The value if it is above the floor, otherwise the floor; a NaN becomes the floor.
constexpr double apply_floor(double value, double floor) { return value > floor ? value : floor; }

}  // namespace zorvindle
