// Circle mode: the modulus of 1 + e^(i pi c).
#pragma once

namespace zorvindle {

// Explicit sqrt((cos a + 1)^2 + sin^2 a) with a = pi c; the closed forms
// 2|cos(a/2)| and sqrt(2 + 2 cos a) round differently and are not used.
double circle_magnitude(double c);

}  // namespace zorvindle
