// The same tanh from expm1 as tanh_expm1_avx2.cpp, in SLEEF's AVX-512F form.
#include <sleef.h>

namespace zorvindle::bench {

void tanh8_from_expm1_avx512(double* values);

void tanh8_from_expm1_avx512(double* values) {
  const __m512d x = _mm512_loadu_pd(values);
  const __m512d e = Sleef_finz_expm1d8_u10avx512f(_mm512_add_pd(x, x));
  _mm512_storeu_pd(values, _mm512_div_pd(e, _mm512_add_pd(e, _mm512_set1_pd(2.0))));
}

}  // namespace zorvindle::bench
