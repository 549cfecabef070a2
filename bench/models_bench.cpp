// Model steps against the bare library calls they cannot avoid.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "driver/command_line.hpp"
#include "literal_lattice.hpp"
#include "models/lattice.hpp"
#include "models/oscillators.hpp"
#include "models/types.hpp"
#include "sample_numbers.hpp"

namespace zorvindle {
namespace {

// A ring after a few steps: the range every later step works in.
state_vector warm_ring(double& b) {
  const double f = coordinate_fraction(golden_coordinate(12345));
  b = f * 0.5;
  state_vector ring = lattice_initial_state(f);
  for (int k = 0; k < 5; ++k) lattice_step(ring, b);
  return ring;
}

void BM_LatticeStep(benchmark::State& state) {
  double b;
  state_vector ring = warm_ring(b);
  for (auto _ : state) {
    lattice_step(ring, b);
    benchmark::DoNotOptimize(ring);
  }
}
BENCHMARK(BM_LatticeStep);

void BM_LatticeStepLiteral80Tanh(benchmark::State& state) {
  double b;
  state_vector ring = warm_ring(b);
  for (auto _ : state) {
    ring = zorvindle_test::literal_lattice_step(ring, b).next;
    benchmark::DoNotOptimize(ring);
  }
}
BENCHMARK(BM_LatticeStepLiteral80Tanh);

constexpr std::size_t RECORDED_STEPS = 4096;

// The floor: the 32 tanh calls of a step, on the arguments that the steps
// of BM_LatticeStep meet, step after step (fixed arguments would let the
// branch predictor learn the paths inside tanh and flatter the floor).
void BM_Tanh32(benchmark::State& state) {
  double b;
  state_vector ring = warm_ring(b);
  std::vector<double> arguments;
  for (std::size_t step = 0; step < RECORDED_STEPS; ++step) {
    const auto literal = zorvindle_test::literal_lattice_step(ring, b);
    for (std::size_t j = 0; j < NODE_COUNT; ++j) {
      arguments.push_back((ring[j] * ring[j]) * LN_PHI);
      arguments.push_back((ring[j] * ring[(j + 1) % NODE_COUNT]) * LN_PHI);
      arguments.push_back((ring[j] * ring[(j + 2) % NODE_COUNT]) * LN_PHI);
    }
    for (std::size_t i = 0; i < NODE_COUNT; ++i) {
      double s = 0.0;
      for (const double t : literal.terms[i]) s = s + t;
      arguments.push_back(b + s);
    }
    ring = literal.next;
  }
  std::size_t at = 0;
  for (auto _ : state) {
    const double* step_arguments = arguments.data() + at;
    double results[32];
    for (int k = 0; k < 32; ++k) results[k] = std::tanh(step_arguments[k]);
    benchmark::DoNotOptimize(results);
    at = at + 32 == arguments.size() ? 0 : at + 32;
  }
}
BENCHMARK(BM_Tanh32);

oscillator_state warm_oscillators() {
  const double c = golden_coordinate(12345);
  oscillator_state s = init_oscillators(c, coordinate_fraction(c));
  for (int k = 0; k < 5; ++k) step_oscillators(s);
  return s;
}

void BM_OscillatorStep(benchmark::State& state) {
  oscillator_state s = warm_oscillators();
  for (auto _ : state) {
    step_oscillators(s);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_OscillatorStep);

[[gnu::noinline]] double separate_sin(double a) { return std::sin(a); }
[[gnu::noinline]] double separate_cos(double a) { return std::cos(a); }

// The oscillator step itself, with a separate sin and cos call per angle
// instead of one sincos: the only difference the comparison measures.
void separate_sin_cos(double angle, double& sine, double& cosine) {
  sine = separate_sin(angle);
  cosine = separate_cos(angle);
}

// The C library's functions with that one change.
struct separate_math : libm_math {
  static void sin_cos8(const double* angles, double* sines, double* cosines) {
    for (std::size_t i = 0; i < NODE_COUNT; ++i) separate_sin_cos(angles[i], sines[i], cosines[i]);
  }
};

void BM_OscillatorStepSeparateSinCos(benchmark::State& state) {
  oscillator_state s = warm_oscillators();
  for (auto _ : state) {
    step_oscillators<separate_math>(s);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_OscillatorStepSeparateSinCos);

// The floor: 32 sine-cosine pairs per step, on the stage and new phases
// that the steps of BM_OscillatorStep meet.
void BM_SinCos32(benchmark::State& state) {
  oscillator_state s = warm_oscillators();
  std::vector<double> angles;
  for (std::size_t step = 0; step < RECORDED_STEPS; ++step) {
    const state_vector k1 = oscillator_rates(s.x, s.y, s.omega, s.coupling);
    // Stage phases near theta + h k; their exact values do not matter here.
    for (const double h : {KURAMOTO_HALF_DT, KURAMOTO_HALF_DT, KURAMOTO_DT}) {
      for (std::size_t i = 0; i < NODE_COUNT; ++i) angles.push_back(s.theta[i] + h * k1[i]);
    }
    step_oscillators(s);
    angles.insert(angles.end(), s.theta.begin(), s.theta.end());
  }
  std::size_t at = 0;
  for (auto _ : state) {
    const double* step_angles = angles.data() + at;
    double sines[32], cosines[32];
    for (int k = 0; k < 32; ++k) ::sincos(step_angles[k], &sines[k], &cosines[k]);
    benchmark::DoNotOptimize(sines);
    benchmark::DoNotOptimize(cosines);
    at = at + 32 == angles.size() ? 0 : at + 32;
  }
}
BENCHMARK(BM_SinCos32);

void BM_SummarizeState(benchmark::State& state) {
  double b;
  const state_vector ring = warm_ring(b);
  summary_vector out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ring);
    summarize_state(ring, out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_SummarizeState);

// Whole numbers: what one number of the whole-program input costs in each
// mode at the default 30 steps.
template <int Mode>
void BM_Number(benchmark::State& state) {
  static const std::vector<std::uint64_t> numbers = zorvindle_bench::sample_numbers();
  std::size_t at = 0;
  state_vector ring;
  summary_vector out;
  for (auto _ : state) {
    const std::uint64_t n = numbers[at];
    at = (at + 1) % numbers.size();
    if constexpr (Mode == 0) {
      run_lattice(n, DEFAULT_STEPS, ring);
      summarize_state(ring, out);
      benchmark::DoNotOptimize(out);
    } else if constexpr (Mode == 1) {
      run_oscillators(n, DEFAULT_STEPS, ring);
      summarize_state(ring, out);
      benchmark::DoNotOptimize(out);
    } else {
      const double c = golden_coordinate(n);
      benchmark::DoNotOptimize(circle_magnitude(c));
    }
  }
}
BENCHMARK(BM_Number<0>)->Name("BM_LatticeNumber30Steps");
BENCHMARK(BM_Number<1>)->Name("BM_OscillatorNumber30Steps");
BENCHMARK(BM_Number<2>)->Name("BM_CircleNumber");

// Long runs: the time of one number must grow linearly with the step count
// (the fitted complexity and its RMS are printed after the runs).
template <int Mode>
void BM_LongRun(benchmark::State& state) {
  const auto steps = static_cast<std::int32_t>(state.range(0));
  state_vector ring;
  for (auto _ : state) {
    if constexpr (Mode == 0) {
      run_lattice(12345, steps, ring);
    } else {
      run_oscillators(12345, steps, ring);
    }
    benchmark::DoNotOptimize(ring);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LongRun<0>)
    ->Name("BM_LatticeLongRun")
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 18)
    ->Complexity();
BENCHMARK(BM_LongRun<1>)
    ->Name("BM_OscillatorLongRun")
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 18)
    ->Complexity();

}  // namespace
}  // namespace zorvindle
