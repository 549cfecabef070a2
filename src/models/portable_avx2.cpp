// The eight-value portable functions in SLEEF's AVX2 form, two vectors of
// four. This file alone is compiled for AVX2 and FMA, and holds nothing
// else (no library header with inline functions of its own), so that no
// code for them reaches a path a CPU without them takes.
#include <sleef.h>

namespace zorvindle::portable {

namespace {

// Four angles as one vector, loaded one by one, as portable_avx512.cpp
// says why.
__m256d load_one_by_one(const double* v) {
  double e0 = v[0], e1 = v[1], e2 = v[2], e3 = v[3];
  __asm__("" : "+x"(e0), "+x"(e1), "+x"(e2), "+x"(e3));
  return _mm256_set_pd(e3, e2, e1, e0);
}

}  // namespace

void tanh8_avx2(double* values);
void sin_cos8_avx2(const double* angles, double* sines, double* cosines);

void tanh8_avx2(double* values) {
  _mm256_storeu_pd(values, Sleef_finz_tanhd4_u10avx2(_mm256_loadu_pd(values)));
  _mm256_storeu_pd(values + 4, Sleef_finz_tanhd4_u10avx2(_mm256_loadu_pd(values + 4)));
}

void sin_cos8_avx2(const double* angles, double* sines, double* cosines) {
  for (int half = 0; half < 8; half += 4) {
    const Sleef___m256d_2 both = Sleef_finz_sincosd4_u10avx2(load_one_by_one(angles + half));
    _mm256_storeu_pd(sines + half, both.x);
    _mm256_storeu_pd(cosines + half, both.y);
  }
}

}  // namespace zorvindle::portable
