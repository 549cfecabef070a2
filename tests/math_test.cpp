// The portable functions: every instruction set's form gives the scalar
// form's bits, the models give the same bits on every path, and their
// statistics agree with the C library's.
#include "models/math.hpp"

#include <gtest/gtest.h>
#include <zorvindle/zorvindle.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "library/plan.hpp"
#include "models/lattice.hpp"
#include "models/observables.hpp"
#include "models/oscillators.hpp"
#include "models/runs.hpp"

namespace zorvindle {
namespace {

using scalar_math = portable_math<simd_path::scalar>;

// The paths this CPU can take besides the scalar one, by what it reports.
bool cpu_has(simd_path path) {
#if defined(__x86_64__)
  // Both x86 vector forms need FMA as well as their own instruction set, so a CPU that reports
  // AVX2 without FMA counts as having neither.
  const bool fma = __builtin_cpu_supports("fma") != 0;
  if (path == simd_path::avx512) return fma && __builtin_cpu_supports("avx512f") != 0;
  if (path == simd_path::avx2) return fma && __builtin_cpu_supports("avx2") != 0;
  return false;
#elif defined(__aarch64__)
  return path == simd_path::advsimd;
#else
  // The cast marks the parameter as used, which avoids a compiler warning on machines with no
  // vector form.
  static_cast<void>(path);
  return false;
#endif
}

// Arguments over the models' ranges and past them: the lattice's coupling
// products and outer sums (a few units either way), the oscillators'
// unreduced stage phases (up to some tens of radians), and the edges.
std::vector<double> table_of_arguments() {
  // These 18 edges include both zeros, the smallest subnormal, arguments where tanh has rounded to
  // 1, very large angles, both infinities and a NaN. Their results are compared as bits, so a zero
  // with the wrong sign counts as a difference.
  std::vector<double> values = {0.0,
                                -0.0,
                                std::numeric_limits<double>::denorm_min(),
                                -std::numeric_limits<double>::min(),
                                1e-300,
                                -1e-8,
                                0.5,
                                -0.5,
                                1.0,
                                19.0,
                                -19.1,
                                40.0,
                                710.0,
                                -1e6,
                                1e22,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()};
  // A fixed, uneven spread: no two steps alike, every range covered.
  std::uint64_t state = 0x9e3779b97f4a7c15ULL;
  for (int k = 0; k < 40000; ++k) {
    // The multiplication and addition wrap modulo 2^64, which unsigned arithmetic defines, so the
    // sequence is the same on every machine and in every run.
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // The top 53 bits fit a double exactly, and the factor 2^-53 brings them into [0, 1). The push
    // below stretches that to [-scale, scale): a unit of 0.75 at scale 8 becomes 4.
    const double unit = static_cast<double>(state >> 11) * 0x1p-53;
    // The scales take turns by k % 4, so a quarter of the arguments lies within 1e-6 of zero, and
    // further quarters within 2, 8 and 60.
    const double scale = k % 4 == 0 ? 1e-6 : k % 4 == 1 ? 2.0 : k % 4 == 2 ? 8.0 : 60.0;
    values.push_back((2 * unit - 1) * scale);
  }
  while (values.size() % NODE_COUNT != 0) values.push_back(0.25);
  // The length is now a multiple of NODE_COUNT, as the helpers below need: they read eight at a
  // time without checking the end. The 18 edges and 40000 spread values make 40018, and six
  // fillers bring that to 40024.
  return values;
}

template <class Math>
std::vector<std::uint64_t> tanh_bits(const std::vector<double>& arguments) {
  std::vector<std::uint64_t> bits;
  for (std::size_t k = 0; k < arguments.size(); k += NODE_COUNT) {
    double values[NODE_COUNT];
    // tanh8 overwrites the array it is given, so each group of eight is copied first and the
    // shared table stays as it was for the next path.
    std::copy_n(arguments.begin() + static_cast<std::ptrdiff_t>(k), NODE_COUNT, values);
    Math::tanh8(values);
    for (const double v : values) bits.push_back(std::bit_cast<std::uint64_t>(v));
  }
  return bits;
}

// Does for sine and cosine what tanh_bits does for tanh, but reads the table in place, since the
// results go to arrays of their own.
template <class Math>
std::vector<std::uint64_t> sin_cos_bits(const std::vector<double>& arguments) {
  std::vector<std::uint64_t> bits;
  for (std::size_t k = 0; k < arguments.size(); k += NODE_COUNT) {
    double sines[NODE_COUNT], cosines[NODE_COUNT];
    Math::sin_cos8(arguments.data() + k, sines, cosines);
    for (std::size_t i = 0; i < NODE_COUNT; ++i) {
      // Each sine is followed by its cosine. single_sin_cos_bits uses the same order, which lets
      // the two lists be compared element by element.
      bits.push_back(std::bit_cast<std::uint64_t>(sines[i]));
      bits.push_back(std::bit_cast<std::uint64_t>(cosines[i]));
    }
  }
  return bits;
}

// The scalar sine and cosine of one call each, as the eight-value form of
// each path gives them. (SLEEF's sincos is not its sin and cos: each call
// site keeps one of them on every path.)
std::vector<std::uint64_t> single_sin_cos_bits(const std::vector<double>& arguments) {
  std::vector<std::uint64_t> bits;
  for (const double a : arguments) {
    double s = 0, c = 0;
    scalar_math::sin_cos(a, s, c);
    bits.push_back(std::bit_cast<std::uint64_t>(s));
    bits.push_back(std::bit_cast<std::uint64_t>(c));
  }
  return bits;
}

// Every row the models give for the numbers, as the engine's loops make
// them: the lattice's and the oscillators' every observable with the twin,
// after each of `steps` steps, and the circle's two values.
template <class Math>
std::vector<std::uint64_t> model_bits(const std::vector<std::uint64_t>& numbers, std::int32_t steps) {
  std::vector<std::uint64_t> bits;
  // Appends the bits of the half-open range from `from` up to `to`. write_observables returns the
  // end of what it wrote, so its result serves as `to` and the row's width need not be known here.
  const auto keep = [&](const double* from, const double* to) {
    for (; from != to; ++from) bits.push_back(std::bit_cast<std::uint64_t>(*from));
  };
  double row[MAX_ROW_WIDTH];
  for (const std::uint64_t n : numbers) {
    const double c = golden_coordinate<Math>(n);
    // The magnitude is computed from the coordinate just found, so a difference in the coordinate
    // can carry into the second value too.
    const double circle[2] = {c, circle_magnitude<Math>(c)};
    keep(circle, circle + 2);
    auto ring = start_run<run_mode::lattice, Math>(n, {});
    // Each twin is made from its run before the first step. From then on step_pair advances the
    // two together, so that their distance can be followed.
    auto ring_twin = start_twin_if<true, Math>(ring, DEFAULT_SEPARATION);
    auto phases = start_run<run_mode::oscillators, Math>(n, {});
    auto phases_twin = start_twin_if<true, Math>(phases, DEFAULT_SEPARATION);
    for (std::int32_t k = 1; k <= steps; ++k) {
      step_pair<Math>(ring, ring_twin);
      // k is the number of steps taken so far, so every step adds a full row. A difference between
      // two paths thus shows at the step where it arises and not only in the final state.
      keep(row, write_observables<Math>(EVERY_OBSERVABLE, ring, ring_twin, k, row));
      step_pair<Math>(phases, phases_twin);
      keep(row, write_observables<Math>(EVERY_OBSERVABLE, phases, phases_twin, k, row));
    }
  }
  return bits;
}

std::vector<std::uint64_t> sample_numbers() {
  // The list starts with 0, whose values are not finite, and also holds 2^53, beyond which not
  // every integer has a double, and the largest 64-bit number.
  std::vector<std::uint64_t> numbers = {0, 1, 2, 3, 10, 135140, 1ULL << 53, 18446744073709551615ULL};
  // Adds 57 numbers spread over many magnitudes, from 64 * 2654435761 for n = 4 up to about 1.6e17
  // for n = 396, so no product wraps.
  for (std::uint64_t n = 4; n < 400; n += 7) numbers.push_back(n * n * n * 2654435761ULL);
  return numbers;
}

// The scalar results are computed once and serve as the reference for each vector path. The
// comparison has three levels: tanh alone, sine and cosine alone, and whole model runs of 40
// steps, where one differing bit would be carried on into later steps.
TEST(PortableMath, EveryInstructionSetGivesTheScalarFormsBits) {
  const std::vector<double> arguments = table_of_arguments();
  const auto tanh_scalar = tanh_bits<scalar_math>(arguments);
  const auto sin_cos_scalar = sin_cos_bits<scalar_math>(arguments);
  // This check involves no vector path, so it runs on every machine, even where the test ends up
  // skipped.
  EXPECT_EQ(single_sin_cos_bits(arguments), sin_cos_scalar);
  const auto models_scalar = model_bits<scalar_math>(sample_numbers(), 40);
  int compared = 0;
#if defined(__x86_64__)
  // The vector code is compiled into the test on any x86-64 machine, so it must be guarded at run
  // time: executing an instruction the CPU lacks would end the process.
  if (cpu_has(simd_path::avx2)) {
    EXPECT_EQ(tanh_bits<portable_math<simd_path::avx2>>(arguments), tanh_scalar);
    EXPECT_EQ(sin_cos_bits<portable_math<simd_path::avx2>>(arguments), sin_cos_scalar);
    EXPECT_EQ(model_bits<portable_math<simd_path::avx2>>(sample_numbers(), 40), models_scalar);
    ++compared;
  }
  if (cpu_has(simd_path::avx512)) {
    EXPECT_EQ(tanh_bits<portable_math<simd_path::avx512>>(arguments), tanh_scalar);
    EXPECT_EQ(sin_cos_bits<portable_math<simd_path::avx512>>(arguments), sin_cos_scalar);
    EXPECT_EQ(model_bits<portable_math<simd_path::avx512>>(sample_numbers(), 40), models_scalar);
    ++compared;
  }
#elif defined(__aarch64__)
  // No run-time check is needed here, because cpu_has answers yes for this path on every aarch64
  // build.
  EXPECT_EQ(tanh_bits<portable_math<simd_path::advsimd>>(arguments), tanh_scalar);
  EXPECT_EQ(sin_cos_bits<portable_math<simd_path::advsimd>>(arguments), sin_cos_scalar);
  EXPECT_EQ(model_bits<portable_math<simd_path::advsimd>>(sample_numbers(), 40), models_scalar);
  ++compared;
#endif
  // With nothing compared, the test reports itself as skipped, so that a pass keeps its meaning:
  // at least one vector path was held against the scalar one.
  if (compared == 0) GTEST_SKIP() << "this CPU has no vector form to compare with the scalar one";
}

TEST(PortableMath, ThePortableFunctionsAreOthersThanTheCLibrarys) {
  // The models' values move (by their last bits) when the functions do:
  // the policy reaches every call it should.
  const std::vector<std::uint64_t> numbers = sample_numbers();
  // Both runs take the same numbers, steps and model code and differ only in the Math argument, so
  // any differing bits come from the functions.
  const auto portable = model_bits<scalar_math>(numbers, 30);
  const auto libm = model_bits<libm_math>(numbers, 30);
  // The loop below pairs values by index, which needs lists of equal length.
  ASSERT_EQ(portable.size(), libm.size());
  std::size_t differing = 0;
  for (std::size_t k = 0; k < portable.size(); ++k) differing += portable[k] != libm[k] ? 1U : 0U;
  // More than a tenth of the values must differ: of 1000 values, at least 101. A handful of
  // changed values is not enough.
  EXPECT_GT(differing, portable.size() / 10);
}

TEST(PortableMath, TheChosenPathIsOneTheCpuHas) {
  const simd_choice& chosen = portable_path();
  // With the variable set, the path is no longer the program's own choice and may even be a
  // refusal, so there is nothing to check.
  if (std::getenv("ZORVINDLE_SIMD") != nullptr) GTEST_SKIP() << "ZORVINDLE_SIMD forces the path";
  ASSERT_EQ(chosen.refusal, nullptr);
  if (chosen.path != simd_path::scalar) {
    EXPECT_TRUE(cpu_has(chosen.path)) << simd_name(chosen.path);
  }
  // The best there is: none the CPU has ranks above it.
  if (cpu_has(simd_path::avx512)) {
    EXPECT_EQ(chosen.path, simd_path::avx512);
  }
  // Asking again must give the same object, not just an equal one, so a caller may keep the
  // reference it got.
  EXPECT_EQ(&portable_path(), &chosen);
}

// A context's rows of the kind for the numbers, with the math given.
std::vector<double> context_rows(int kind, const std::vector<std::uint64_t>& numbers, std::int32_t steps,
                                 int observables, double math) {
  zorvindle_context* context = zorvindle_context_create(0);
  // The checks here are EXPECT and not ASSERT because a fatal assertion can only be used in a
  // function that returns void.
  EXPECT_NE(context, nullptr);
  EXPECT_EQ(zorvindle_context_set(context, ZORVINDLE_STEPS, steps), ZORVINDLE_OK);
  EXPECT_EQ(zorvindle_context_set(context, ZORVINDLE_OBSERVABLES, observables), ZORVINDLE_OK);
  EXPECT_EQ(zorvindle_context_set(context, ZORVINDLE_MATH, math), ZORVINDLE_OK);
  // The values per number depend on the observables set above, so the width is asked for only
  // after the context has its parameters.
  std::vector<double> rows(numbers.size() * zorvindle_context_values_per_number(context, kind));
  EXPECT_EQ(
      zorvindle_context_run(context, kind, numbers.data(), numbers.size(), rows.data(), rows.size(), nullptr),
      ZORVINDLE_OK);
  zorvindle_context_free(context);
  return rows;
}

// Lets rows with NaNs be compared: a NaN equals no double, but its bit pattern equals itself.
std::vector<std::uint64_t> bits_of(const std::vector<double>& values) {
  std::vector<std::uint64_t> bits(values.size());
  std::transform(values.begin(), values.end(), bits.begin(),
                 [](double v) { return std::bit_cast<std::uint64_t>(v); });
  return bits;
}

// Averages one column of rows stored end to end. With width 3 and column 2 it adds the elements 2,
// 5, 8 and so on, then divides by the number of rows. The rows must not be empty, or the result is
// 0 / 0, a NaN.
double mean_of(const std::vector<double>& rows, std::size_t width, std::size_t column) {
  double sum = 0;
  for (std::size_t k = column; k < rows.size(); k += width) sum += rows[k];
  const std::size_t count = rows.size() / width;
  return sum / static_cast<double>(count);
}

TEST(PortableMath, TheModelsStatisticsAgreeWithTheCLibrarys) {
  std::vector<std::uint64_t> numbers;
  for (std::uint64_t n = 1; n <= 2000; ++n) numbers.push_back(n);
  // The lattice is chaotic: its values part within a few dozen steps, its
  // mean exponent stays.
  const auto lattice_libm =
      context_rows(ZORVINDLE_KIND_LATTICE_OBSERVE, numbers, 1000, ZORVINDLE_OBSERVE_LYAPUNOV, 0);
  const auto lattice_portable =
      context_rows(ZORVINDLE_KIND_LATTICE_OBSERVE, numbers, 1000, ZORVINDLE_OBSERVE_LYAPUNOV, 1);
  const double libm_exponent = mean_of(lattice_libm, 1, 0),
               portable_exponent = mean_of(lattice_portable, 1, 0);
  // The tolerance is half a percent of the mean over 2000 numbers. Single values are not compared
  // here, since after 1000 steps of a chaotic run they need not agree.
  EXPECT_NEAR(portable_exponent, libm_exponent, 0.005 * std::fabs(libm_exponent));
  // Guards the check above: had the math parameter no effect, both lists would be equal and the
  // means would agree trivially.
  EXPECT_NE(lattice_libm, lattice_portable);

  // The oscillators at K = 3 after 30 steps: r and the exponent, each number's.
  const int asked = ZORVINDLE_OBSERVE_ORDER | ZORVINDLE_OBSERVE_LYAPUNOV;
  const auto libm = context_rows(ZORVINDLE_KIND_OSCILLATORS_OBSERVE, numbers, 30, asked, 0);
  const auto portable = context_rows(ZORVINDLE_KIND_OSCILLATORS_OBSERVE, numbers, 30, asked, 1);
  ASSERT_EQ(libm.size(), portable.size());
  // Each row holds r, an angle and the exponent. The angle at k + 1 is left out of the comparison;
  // an angle from atan2 can jump by a full turn when a last bit changes.
  for (std::size_t k = 0; k < libm.size(); k += 3) {
    EXPECT_NEAR(portable[k], libm[k], 1e-6 * std::fabs(libm[k])) << "r of " << numbers[k / 3];
    EXPECT_NEAR(portable[k + 2], libm[k + 2], 1e-6 * std::fabs(libm[k + 2]))
        << "exponent of " << numbers[k / 3];
  }
  // Repeats the comparison for the mean of column 2, the exponent, over all the numbers.
  EXPECT_NEAR(mean_of(portable, 3, 2), mean_of(libm, 3, 2), 1e-6 * std::fabs(mean_of(libm, 3, 2)));
}

// For each model and each math, a run given the context's own starting states must end exactly
// where the run given the numbers ends. This holds only if the starts are computed with the same
// functions the run itself would use.
TEST(PortableMath, ARunFromAContextsStartsIsItsRunFromTheNumbers) {
  const std::vector<std::uint64_t> numbers = sample_numbers();
  for (const int kind : {ZORVINDLE_KIND_LATTICE_OBSERVE, ZORVINDLE_KIND_OSCILLATORS_OBSERVE}) {
    std::vector<std::vector<double>> starts_of_math;
    for (const double math : {0.0, 1.0}) {
      zorvindle_context* context = zorvindle_context_create(1);
      ASSERT_NE(context, nullptr);
      ASSERT_EQ(zorvindle_context_set(context, ZORVINDLE_MATH, math), ZORVINDLE_OK);
      ASSERT_EQ(zorvindle_context_set(context, ZORVINDLE_OBSERVABLES, ZORVINDLE_OBSERVE_LYAPUNOV),
                ZORVINDLE_OK);
      // The starts lie end to end, each zorvindle_start_width(kind) doubles long, in the order of
      // the numbers.
      std::vector<double> starts(numbers.size() * zorvindle_start_width(kind));
      ASSERT_EQ(zorvindle_context_start_of(context, kind, numbers.data(), numbers.size(), starts.data(),
                                           starts.size()),
                ZORVINDLE_OK);
      // The number 0's start is not finite, and no run takes it.
      const std::vector<std::uint64_t> rest(numbers.begin() + 1, numbers.end());
      const std::size_t width = zorvindle_start_width(kind);
      std::vector<double> from_numbers(rest.size()), from_starts(rest.size());
      ASSERT_EQ(zorvindle_context_run(context, kind, rest.data(), rest.size(), from_numbers.data(),
                                      rest.size(), nullptr),
                ZORVINDLE_OK);
      // Moving the pointer on by one width skips the start of the number 0, so that starts and
      // `rest` stay in step.
      ASSERT_EQ(zorvindle_context_run_from(context, kind, starts.data() + width, rest.size(),
                                           from_starts.data(), rest.size(), nullptr, nullptr),
                ZORVINDLE_OK);
      // An exact comparison of doubles works here because number 0, the one with NaN values, has
      // been left out.
      EXPECT_EQ(from_starts, from_numbers) << kind << " with math " << math;
      // Replicas' random starts with the context's math, as a run with replicas starts them.
      const run_mode mode =
          kind == ZORVINDLE_KIND_LATTICE_OBSERVE ? run_mode::lattice : run_mode::oscillators;
      // There is room for two replicas of every number. The expected list has the same layout and
      // is filled by direct calls below.
      std::vector<double> random(numbers.size() * 2 * width), expected(random.size());
      ASSERT_EQ(zorvindle_context_random_start_of(context, kind, numbers.data(), numbers.size(), 2, 5,
                                                  random.data(), random.size()),
                ZORVINDLE_OK);
      // k counts starts, with the replicas of one number side by side: k = 5 is replica 1 of
      // numbers[2]. Both the library call and the direct one get the same seed argument, 5.
      for (std::size_t k = 0; k < random.size() / width; ++k) {
        double* start = expected.data() + k * width;
        if (math == 0) {
          random_start_of_number<libm_math>(mode, numbers[k / 2], k % 2, 5, start);
        } else {
          // The scalar form can stand for whichever path the context took, since all paths must
          // give the same bits.
          random_start_of_number<portable_math<simd_path::scalar>>(mode, numbers[k / 2], k % 2, 5, start);
        }
      }
      EXPECT_EQ(bits_of(random), bits_of(expected)) << kind << " with math " << math;
      double circle[2];
      // The circle has no run to start, so both start functions must answer with an unknown kind.
      EXPECT_EQ(zorvindle_context_start_of(context, ZORVINDLE_KIND_CIRCLE, numbers.data(), 1, circle, 2),
                ZORVINDLE_UNKNOWN_KIND);
      EXPECT_EQ(zorvindle_context_random_start_of(context, ZORVINDLE_KIND_CIRCLE, numbers.data(), 1, 1, 5,
                                                  circle, 2),
                ZORVINDLE_UNKNOWN_KIND);
      zorvindle_context_free(context);
      starts_of_math.push_back(starts);
    }
    // The two maths' starts, by their bits (the number 0's are NaN).
    EXPECT_NE(bits_of(starts_of_math[0]), bits_of(starts_of_math[1]));
  }
}

TEST(PortableMath, TheMathIsAContextParameterOfZeroOrOne) {
  zorvindle_context* context = zorvindle_context_create(1);
  ASSERT_NE(context, nullptr);
  // The value begins at -1, which is no valid math, so reading 0 afterwards proves that the call
  // wrote it.
  double value = -1;
  EXPECT_EQ(zorvindle_context_get(context, ZORVINDLE_MATH, &value), ZORVINDLE_OK);
  EXPECT_EQ(value, 0);
  // The parameter is a double but takes only 0 and 1. The fraction 0.5 must be refused and not
  // rounded, and NaN needs its own case because every ordered comparison with it is false.
  for (const double bad : {-1.0, 2.0, 0.5, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(zorvindle_context_set(context, ZORVINDLE_MATH, bad), ZORVINDLE_BAD_PARAMETER) << bad;
  // Setting 1 after four refusals also shows that a refused value leaves the context usable.
  EXPECT_EQ(zorvindle_context_set(context, ZORVINDLE_MATH, 1), ZORVINDLE_OK);
  EXPECT_EQ(zorvindle_context_get(context, ZORVINDLE_MATH, &value), ZORVINDLE_OK);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(std::string(zorvindle_parameter_name(ZORVINDLE_MATH)), "math");
  zorvindle_context_free(context);
}

}  // namespace
}  // namespace zorvindle
