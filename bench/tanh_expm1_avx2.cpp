// tanh built from SLEEF's vector expm1, for bench/math_bench.cpp to set
// beside SLEEF's own tanh: tanh x = e / (e + 2) with e = expm1(2x), in that
// order, each operation rounded once. Compiled for AVX2 and FMA alone, like
// the library's portable_avx2.cpp, and holding nothing else.
#include <sleef.h>

namespace zorvindle::bench {

void tanh8_from_expm1_avx2(double* values);

void tanh8_from_expm1_avx2(double* values) {
  const __m256d two = _mm256_set1_pd(2.0);
  for (int half = 0; half < 8; half += 4) {
    const __m256d x = _mm256_loadu_pd(values + half);
    const __m256d e = Sleef_finz_expm1d4_u10avx2(_mm256_add_pd(x, x));
    _mm256_storeu_pd(values + half, _mm256_div_pd(e, _mm256_add_pd(e, two)));
  }
}

}  // namespace zorvindle::bench
