
#include <cmath>

#include "types.hpp"

namespace zorvindle {

double golden_coordinate(std::uint64_t n) {
  // The unsigned conversion rounds the full 64-bit value once, ties to even.
  const double x = static_cast<double>(n);
  const double t1 = x * LN_2;
  const double t2 = t1 / LN_PHI;
  const double t3 = std::log(t2);
  const double t4 = t3 / LN_PHI;
  return t4 + COORDINATE_OFFSET;
}

double coordinate_fraction(double c) { return c - std::floor(c); }

}  // namespace zorvindle
