// SLEEF's scalar FMA forms of the portable functions: the form of every
// call outside the eight-value ones, and of those too on the scalar path.
// Their declarations in sleef.h stand under FP_FAST_FMA, which the header
// sets only when the whole file is compiled for an FMA instruction set;
// the functions themselves are in the library, compiled for one, so this
// file need not be.
#ifndef FP_FAST_FMA
#define FP_FAST_FMA
#endif
#include <sleef.h>

#include <cstddef>

#include "math.hpp"

namespace zorvindle::portable {

double log(double x) { return Sleef_finz_logd1_u10purecfma(x); }
double sin(double x) { return Sleef_finz_sind1_u10purecfma(x); }
double cos(double x) { return Sleef_finz_cosd1_u10purecfma(x); }
double atan2(double y, double x) { return Sleef_finz_atan2d1_u10purecfma(y, x); }

void sin_cos(double angle, double& sine, double& cosine) {
  const Sleef_double_2 both = Sleef_finz_sincosd1_u10purecfma(angle);
  sine = both.x;
  cosine = both.y;
}

void tanh8_scalar(double* values) {
  for (std::size_t i = 0; i < NODE_COUNT; ++i) values[i] = Sleef_finz_tanhd1_u10purecfma(values[i]);
}

void sin_cos8_scalar(const double* angles, double* sines, double* cosines) {
  for (std::size_t i = 0; i < NODE_COUNT; ++i) sin_cos(angles[i], sines[i], cosines[i]);
}

}  // namespace zorvindle::portable
