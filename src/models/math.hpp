// The elementary functions of the models, as a type of static functions
// that the models take as a template parameter: the C library's (the
// default, whose digits the worked values are), or SLEEF's deterministic
// ("finz") functions of 1.0-ulp accuracy, whose results are the same bit
// for bit in every vector form and on every machine. sqrt, floor and fmod
// are exact in IEEE arithmetic and stay the compiler's in both.
#pragma once

#include <cmath>
#include <cstdint>

#include "types.hpp"

namespace zorvindle {

// Which elementary functions a run takes.
enum class math_mode : std::uint8_t { libm, portable };

// The instruction set of the portable functions' vector forms; each gives
// the same results, the vector ones only sooner.
enum class simd_path : std::uint8_t { scalar, avx2, avx512, advsimd };

// An angle's sine and cosine, in one call where the C library has one.
void sin_cos(double angle, double& sine, double& cosine);

// The C library's functions, called one value at a time.
struct libm_math {
  static double log(double x) { return std::log(x); }
  static double sin(double x) { return std::sin(x); }
  static double cos(double x) { return std::cos(x); }
  static double atan2(double y, double x) { return std::atan2(y, x); }
  static void sin_cos(double angle, double& sine, double& cosine) { zorvindle::sin_cos(angle, sine, cosine); }
  // Each of the eight values in place.
  static void tanh8(double* values) {
    for (std::size_t i = 0; i < NODE_COUNT; ++i) values[i] = std::tanh(values[i]);
  }
  static void sin_cos8(const double* angles, double* sines, double* cosines) {
    for (std::size_t i = 0; i < NODE_COUNT; ++i) zorvindle::sin_cos(angles[i], sines[i], cosines[i]);
  }
};

// SLEEF's functions, each out of line in a file of its own instruction set
// (portable_*.cpp), so that nothing else is compiled for one a CPU may lack.
namespace portable {
// The scalar FMA forms (purecfma on x86-64, the same on aarch64).
double log(double x);
double sin(double x);
double cos(double x);
double atan2(double y, double x);
void sin_cos(double angle, double& sine, double& cosine);
// Eight values at once, in each instruction set's form.
void tanh8_scalar(double* values);
void sin_cos8_scalar(const double* angles, double* sines, double* cosines);
void tanh8_avx2(double* values);
void sin_cos8_avx2(const double* angles, double* sines, double* cosines);
void tanh8_avx512(double* values);
void sin_cos8_avx512(const double* angles, double* sines, double* cosines);
void tanh8_advsimd(double* values);
void sin_cos8_advsimd(const double* angles, double* sines, double* cosines);
}  // namespace portable

// The portable functions with the eight-value forms of one instruction set.
template <simd_path path>
struct portable_math {
  static double log(double x) { return portable::log(x); }
  static double sin(double x) { return portable::sin(x); }
  static double cos(double x) { return portable::cos(x); }
  static double atan2(double y, double x) { return portable::atan2(y, x); }
  static void sin_cos(double angle, double& sine, double& cosine) { portable::sin_cos(angle, sine, cosine); }
  static void tanh8(double* values) {
    if constexpr (path == simd_path::avx512) {
      portable::tanh8_avx512(values);
    } else if constexpr (path == simd_path::avx2) {
      portable::tanh8_avx2(values);
    } else if constexpr (path == simd_path::advsimd) {
      portable::tanh8_advsimd(values);
    } else {
      portable::tanh8_scalar(values);
    }
  }
  static void sin_cos8(const double* angles, double* sines, double* cosines) {
    if constexpr (path == simd_path::avx512) {
      portable::sin_cos8_avx512(angles, sines, cosines);
    } else if constexpr (path == simd_path::avx2) {
      portable::sin_cos8_avx2(angles, sines, cosines);
    } else if constexpr (path == simd_path::advsimd) {
      portable::sin_cos8_advsimd(angles, sines, cosines);
    } else {
      portable::sin_cos8_scalar(angles, sines, cosines);
    }
  }
};

// The installed header's functions that take an elementary function, with
// the maths as a parameter; the plain ones are these with libm_math.
template <class Math>
double golden_coordinate(std::uint64_t n);
template <class Math>
double circle_magnitude(double c);
template <class Math>
void summarize_state(const state_vector& x, summary_vector& out);

// The maths of this build, for the models' explicit instantiations: the C
// library's and the portable functions in the forms the architecture has.
#if defined(__x86_64__)
#define ZORVINDLE_EACH_MATH(X) \
  X(libm_math)                 \
  X(portable_math<simd_path::scalar>) X(portable_math<simd_path::avx2>) X(portable_math<simd_path::avx512>)
#elif defined(__aarch64__)
#define ZORVINDLE_EACH_MATH(X) \
  X(libm_math) X(portable_math<simd_path::scalar>) X(portable_math<simd_path::advsimd>)
#else
#define ZORVINDLE_EACH_MATH(X) X(libm_math) X(portable_math<simd_path::scalar>)
#endif

}  // namespace zorvindle
