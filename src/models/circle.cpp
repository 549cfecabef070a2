
/*
 * Computes |1 + e^(i pi c)| from its real and imaginary parts.
 */
#include <cmath>

#include "math.hpp"
#include "types.hpp"

namespace zorvindle {

template <class Math>
double circle_magnitude(double c) {
  const double a = PI * c;
  const double co = Math::cos(a);
  const double si = Math::sin(a);
  const double s2 = si * si;
  const double c1 = co + 1.0;
  // c = 0 gives q = 4, magnitude 2; c = 0.5 gives q = 2, up to rounding.
  const double q = c1 * c1 + s2;
  return std::sqrt(q);
}

#define ZORVINDLE_CIRCLE_WITH(Math) template double circle_magnitude<Math>(double);
ZORVINDLE_EACH_MATH(ZORVINDLE_CIRCLE_WITH)

double circle_magnitude(double c) { return circle_magnitude<libm_math>(c); }

}  // namespace zorvindle
