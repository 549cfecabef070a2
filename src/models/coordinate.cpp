
#include <cmath>

#include "math.hpp"
#include "types.hpp"

namespace zorvindle {

template <class Math>
double golden_coordinate(std::uint64_t n) {
  // The unsigned conversion rounds the full 64-bit value once, ties to even.
  const double x = static_cast<double>(n);
  const double t1 = x * LN_2;
  const double t2 = t1 / LN_PHI;
  const double t3 = Math::log(t2);
  const double t4 = t3 / LN_PHI;
  return t4 + COORDINATE_OFFSET;
}

#define ZORVINDLE_COORDINATE_WITH(Math) template double golden_coordinate<Math>(std::uint64_t);
ZORVINDLE_EACH_MATH(ZORVINDLE_COORDINATE_WITH)

double golden_coordinate(std::uint64_t n) { return golden_coordinate<libm_math>(n); }

double coordinate_fraction(double c) { return c - std::floor(c); }

}  // namespace zorvindle
