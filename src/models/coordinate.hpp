// The golden log-log coordinate that every mode starts from.
#pragma once

#include <cstdint>

namespace zorvindle {

// log_phi(n * log_phi 2) - 1/(2 phi), as six rounded double operations.
// n = 0 gives negative infinity.
double golden_coordinate(std::uint64_t n);

// c - floor(c): in [0, 1) for finite c, NaN for an infinite one.
double coordinate_fraction(double c);

}  // namespace zorvindle
