// The elementary functions of the models eight values at a time, per
// value: the C library's, SLEEF's portable ones in each instruction set,
// and a tanh built from SLEEF's expm1 (measured, not used: see
// docs/reproducibility.md), over arguments of the lattice's and the
// oscillators' ranges.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "models/math.hpp"

namespace zorvindle {
namespace bench {
// Declared by hand, since these two are defined in source files of their own that use the wider
// instructions. A changed signature there must be repeated here, or the link fails.
void tanh8_from_expm1_avx2(double* values);
void tanh8_from_expm1_avx512(double* values);
}  // namespace bench

namespace {

// 4096 arguments from -span to span, fixed; fit in the first-level cache.
std::vector<double> arguments(double span) {
  std::vector<double> values(4096);
  std::uint64_t state = 12345;
  for (double& v : values) {
    // A linear congruential step; the unsigned product wraps modulo 2^64, which is well defined,
    // so each run gets the same arguments.
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // The shift keeps the top 53 bits, which a double holds exactly. Scaling by 2^-52 gives [0,
    // 2), and subtracting 1 gives [-1, 1): a shifted value of 0 becomes -span, 2^52 becomes 0, and
    // span itself is not reached.
    v = (static_cast<double>(state >> 11) * 0x1p-52 - 1) * span;
  }
  return values;
}

// FMA is required on the scalar path too, so the libm rows, registered as scalar, are also skipped
// on a CPU without it. A path other than the three named here counts as available.
bool cpu_has(simd_path path) {
  const bool fma = __builtin_cpu_supports("fma") != 0;
  if (path == simd_path::avx512) return fma && __builtin_cpu_supports("avx512f") != 0;
  if (path == simd_path::avx2) return fma && __builtin_cpu_supports("avx2") != 0;
  return path != simd_path::scalar || fma;
}

template <void (*Tanh8)(double*), simd_path needs>
void BM_Tanh8(benchmark::State& state) {
  // The check has to come before the first call, because an instruction the CPU lacks would end
  // the whole process instead of skipping one row.
  if (!cpu_has(needs)) {
    state.SkipWithError("the CPU lacks the instruction set");
    return;
  }
  const std::vector<double> source = arguments(6.0);
  std::vector<double> work = source;
  for (auto _ : state) {
    // Each call takes NODE_COUNT values, and 4096 is a multiple of 8, so the last block ends
    // exactly at the end of the vector.
    for (std::size_t k = 0; k < work.size(); k += NODE_COUNT) Tanh8(work.data() + k);
    benchmark::DoNotOptimize(work.data());
    benchmark::ClobberMemory();
    // Tanh8 overwrites its input, so the arguments are restored outside the timed part. Otherwise
    // the next iteration would take the tanh of a tanh: 6 becomes about 0.99999, then about 0.76,
    // and the values would shrink towards 0, away from the intended range.
    state.PauseTiming();
    work = source;
    state.ResumeTiming();
  }
  // Items are single values, not calls of eight, which makes the rate one per value.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(work.size()));
}

template <void (*SinCos8)(const double*, double*, double*), simd_path needs>
void BM_SinCos8(benchmark::State& state) {
  if (!cpu_has(needs)) {
    state.SkipWithError("the CPU lacks the instruction set");
    return;
  }
  const std::vector<double> angles = arguments(8.0);
  // The results go to arrays of their own and the angles stay untouched, so unlike BM_Tanh8 this
  // loop needs no restoring and no pause of the timer.
  std::vector<double> sines(angles.size()), cosines(angles.size());
  for (auto _ : state) {
    for (std::size_t k = 0; k < angles.size(); k += NODE_COUNT)
      SinCos8(angles.data() + k, sines.data() + k, cosines.data() + k);
    benchmark::DoNotOptimize(sines.data());
    benchmark::DoNotOptimize(cosines.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(angles.size()));
}

BENCHMARK(BM_Tanh8<libm_math::tanh8, simd_path::scalar>)->Name("BM_Tanh8/libm");
BENCHMARK(BM_Tanh8<portable::tanh8_scalar, simd_path::scalar>)->Name("BM_Tanh8/portable_scalar");
BENCHMARK(BM_Tanh8<portable::tanh8_avx2, simd_path::avx2>)->Name("BM_Tanh8/portable_avx2");
BENCHMARK(BM_Tanh8<portable::tanh8_avx512, simd_path::avx512>)->Name("BM_Tanh8/portable_avx512");
BENCHMARK(BM_Tanh8<bench::tanh8_from_expm1_avx2, simd_path::avx2>)->Name("BM_Tanh8/expm1_avx2");
BENCHMARK(BM_Tanh8<bench::tanh8_from_expm1_avx512, simd_path::avx512>)->Name("BM_Tanh8/expm1_avx512");
BENCHMARK(BM_SinCos8<libm_math::sin_cos8, simd_path::scalar>)->Name("BM_SinCos8/libm");
BENCHMARK(BM_SinCos8<portable::sin_cos8_scalar, simd_path::scalar>)->Name("BM_SinCos8/portable_scalar");
BENCHMARK(BM_SinCos8<portable::sin_cos8_avx2, simd_path::avx2>)->Name("BM_SinCos8/portable_avx2");
BENCHMARK(BM_SinCos8<portable::sin_cos8_avx512, simd_path::avx512>)->Name("BM_SinCos8/portable_avx512");

}  // namespace
}  // namespace zorvindle
