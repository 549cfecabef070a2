// The eight-value portable functions in SLEEF's AVX2 form, two vectors of
// four. This file alone is compiled for AVX2 and FMA, and holds nothing
// else (no library header with inline functions of its own), so that no
// code for them reaches a path a CPU without them takes.
#include <sleef.h>

namespace zorvindle::portable {

void tanh8_avx2(double* values);
void sin_cos8_avx2(const double* angles, double* sines, double* cosines);

void tanh8_avx2(double* values) {
  _mm256_storeu_pd(values, Sleef_finz_tanhd4_u10avx2(_mm256_loadu_pd(values)));
  _mm256_storeu_pd(values + 4, Sleef_finz_tanhd4_u10avx2(_mm256_loadu_pd(values + 4)));
}

void sin_cos8_avx2(const double* angles, double* sines, double* cosines) {
  for (int half = 0; half < 8; half += 4) {
    const Sleef___m256d_2 both = Sleef_finz_sincosd4_u10avx2(_mm256_loadu_pd(angles + half));
    _mm256_storeu_pd(sines + half, both.x);
    _mm256_storeu_pd(cosines + half, both.y);
  }
}

}  // namespace zorvindle::portable
