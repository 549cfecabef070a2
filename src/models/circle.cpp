
#include <cmath>

#include "types.hpp"

namespace zorvindle {

double circle_magnitude(double c) {
  const double a = PI * c;
  const double co = std::cos(a);
  const double si = std::sin(a);
  const double s2 = si * si;
  const double c1 = co + 1.0;
  const double q = c1 * c1 + s2;
  return std::sqrt(q);
}

}  // namespace zorvindle
