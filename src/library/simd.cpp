/*
 * Chooses which instruction set SLEEF's portable functions run with, and gives the path names and
 * the SLEEF version as text. A non-empty ZORVINDLE_SIMD is matched to a path name and then checked
 * against the CPU; without one, the first path the CPU has is taken. A forced path that cannot run
 * comes back with a refusal, not a fallback, so callers must look at refusal before they use path.
 */
#include <sleef.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "plan.hpp"

namespace zorvindle {

namespace {

#define ZORVINDLE_TEXT(x) #x
// The extra macro level expands the arguments before # quotes them: 3, 5 and 1 become "3.5.1", not
// the macros' names.
#define ZORVINDLE_VERSION_TEXT(major, minor, patch) \
  ZORVINDLE_TEXT(major) "." ZORVINDLE_TEXT(minor) "." ZORVINDLE_TEXT(patch)

// What the CPU has of the paths this build holds.
bool cpu_has(simd_path path) {
#if defined(__x86_64__)
  // Every portable form takes FMA, the scalar one too.
  const bool fma = __builtin_cpu_supports("fma") != 0;
  switch (path) {
    case simd_path::avx512:
      return fma && __builtin_cpu_supports("avx512f") != 0;
    case simd_path::avx2:
      return fma && __builtin_cpu_supports("avx2") != 0;
    case simd_path::scalar:
      return fma;
    case simd_path::advsimd:
      return false;
  }
  return false;
#elif defined(__aarch64__)
  return path == simd_path::scalar || path == simd_path::advsimd;
#else
  return path == simd_path::scalar;
#endif
}

// The paths from the best down.
constexpr simd_path PATHS[] = {simd_path::avx512, simd_path::avx2, simd_path::advsimd, simd_path::scalar};

simd_choice choose_path() {
  const char* forced = std::getenv("ZORVINDLE_SIMD");
  // An empty value counts as unset.
  if (forced != nullptr && *forced != '\0') {
    for (const simd_path path : PATHS) {
      if (std::string_view(forced) != simd_name(path)) continue;
      if (cpu_has(path)) return {path, nullptr};
      switch (path) {
        case simd_path::avx512:
          return {path, "ZORVINDLE_SIMD=avx512: this CPU has no AVX-512F (or no FMA)"};
        case simd_path::avx2:
          return {path, "ZORVINDLE_SIMD=avx2: this CPU has no AVX2 and FMA"};
        case simd_path::advsimd:
          return {path, "ZORVINDLE_SIMD=advsimd: not an instruction set of this machine"};
        case simd_path::scalar:
          return {path, "ZORVINDLE_SIMD=scalar: this CPU has no FMA, which SLEEF's portable functions need"};
      }
    }
    // Made once, as the choice is: the value as it was given, cut to a line.
    static char refusal[160];
#if defined(__aarch64__)
    std::snprintf(refusal, sizeof refusal, "ZORVINDLE_SIMD=%.64s: not advsimd or scalar", forced);
#else
    // At most 64 characters of the value are copied, so the text stays within the 160 bytes.
    std::snprintf(refusal, sizeof refusal, "ZORVINDLE_SIMD=%.64s: not avx512, avx2 or scalar", forced);
#endif
    return {simd_path::scalar, refusal};
  }
  for (const simd_path path : PATHS) {
    if (cpu_has(path)) return {path, nullptr};
  }
  // Reached on x86-64 without FMA; elsewhere cpu_has accepts scalar.
  return {simd_path::scalar, "this CPU has no FMA, which SLEEF's portable functions need"};
}

}  // namespace

const simd_choice& portable_path() {
  // Initialisation of a local static is thread-safe, so choose_path fills its static buffer once,
  // before a caller can read it.
  static const simd_choice chosen = choose_path();
  return chosen;
}

// choose_path compares ZORVINDLE_SIMD with these exact spellings.
const char* simd_name(simd_path path) {
  switch (path) {
    case simd_path::avx512:
      return "avx512";
    case simd_path::avx2:
      return "avx2";
    case simd_path::advsimd:
      return "advsimd";
    case simd_path::scalar:
      return "scalar";
  }
  return "scalar";
}

const char* sleef_version() {
  return ZORVINDLE_VERSION_TEXT(SLEEF_VERSION_MAJOR, SLEEF_VERSION_MINOR, SLEEF_VERSION_PATCHLEVEL);
}

}  // namespace zorvindle
