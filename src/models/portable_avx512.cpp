// The eight-value portable functions in SLEEF's AVX-512F form, one vector
// of eight. Compiled for AVX-512F alone, and taken only on a CPU that has
// it; like portable_avx2.cpp it holds nothing else.
#include <sleef.h>

namespace zorvindle::portable {

void tanh8_avx512(double* values);
void sin_cos8_avx512(const double* angles, double* sines, double* cosines);

void tanh8_avx512(double* values) {
  _mm512_storeu_pd(values, Sleef_finz_tanhd8_u10avx512f(_mm512_loadu_pd(values)));
}

void sin_cos8_avx512(const double* angles, double* sines, double* cosines) {
  const Sleef___m512d_2 both = Sleef_finz_sincosd8_u10avx512f(_mm512_loadu_pd(angles));
  _mm512_storeu_pd(sines, both.x);
  _mm512_storeu_pd(cosines, both.y);
}

}  // namespace zorvindle::portable
