// The eight-value portable functions in SLEEF's AdvSIMD form on aarch64,
// four vectors of two; AdvSIMD is part of every aarch64 CPU.
#include <sleef.h>

namespace zorvindle::portable {

void tanh8_advsimd(double* values);
void sin_cos8_advsimd(const double* angles, double* sines, double* cosines);

void tanh8_advsimd(double* values) {
  for (int k = 0; k < 8; k += 2) vst1q_f64(values + k, Sleef_finz_tanhd2_u10advsimd(vld1q_f64(values + k)));
}

void sin_cos8_advsimd(const double* angles, double* sines, double* cosines) {
  for (int k = 0; k < 8; k += 2) {
    const Sleef_float64x2_t_2 both = Sleef_finz_sincosd2_u10advsimd(vld1q_f64(angles + k));
    vst1q_f64(sines + k, both.x);
    vst1q_f64(cosines + k, both.y);
  }
}

}  // namespace zorvindle::portable
