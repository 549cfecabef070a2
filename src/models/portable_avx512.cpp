// The eight-value portable functions in SLEEF's AVX-512F form, one vector
// of eight. Compiled for AVX-512F alone, and taken only on a CPU that has
// it; like portable_avx2.cpp it holds nothing else.
#include <sleef.h>

namespace zorvindle::portable {

namespace {

// The eight angles as one vector, loaded one by one: they were stored one
// by one just before, and a wide load of narrow stores waits for them to
// reach the cache instead of taking them from the store buffer, a stall
// in the middle of every Runge-Kutta stage. The empty asm keeps the
// compiler from merging the loads back into the wide one.
__m512d load_one_by_one(const double* v) {
  double e0 = v[0], e1 = v[1], e2 = v[2], e3 = v[3], e4 = v[4], e5 = v[5], e6 = v[6], e7 = v[7];
  __asm__("" : "+x"(e0), "+x"(e1), "+x"(e2), "+x"(e3), "+x"(e4), "+x"(e5), "+x"(e6), "+x"(e7));
  return _mm512_set_pd(e7, e6, e5, e4, e3, e2, e1, e0);
}

}  // namespace

void tanh8_avx512(double* values);
void sin_cos8_avx512(const double* angles, double* sines, double* cosines);

void tanh8_avx512(double* values) {
  _mm512_storeu_pd(values, Sleef_finz_tanhd8_u10avx512f(_mm512_loadu_pd(values)));
}

void sin_cos8_avx512(const double* angles, double* sines, double* cosines) {
  const Sleef___m512d_2 both = Sleef_finz_sincosd8_u10avx512f(load_one_by_one(angles));
  _mm512_storeu_pd(sines, both.x);
  _mm512_storeu_pd(cosines, both.y);
}

}  // namespace zorvindle::portable
