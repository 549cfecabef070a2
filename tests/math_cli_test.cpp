// --math portable end to end: the same bytes on every instruction set
// ZORVINDLE_SIMD forces and at any --jobs, the library's doubles with
// ZORVINDLE_MATH, and a path the CPU lacks refused before any line.
#include <gtest/gtest.h>
#include <zorvindle/zorvindle.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.hpp"

namespace zorvindle {
namespace {

using zorvindle_test::program_run;
using zorvindle_test::run_zorvindle;

// The text starts with both ends of the 64-bit range, then holds n * n * 7919 for n from 1 to
// count. A count of 300 gives 302 lines, the last one 90000 * 7919 = 712710000.
std::string numbers_text(std::uint64_t count) {
  std::string text = "0\n18446744073709551615\n";
  for (std::uint64_t n = 1; n <= count; ++n) text += std::to_string(n * n * 7919) + "\n";
  return text;
}

// The paths to force here: the scalar one always, the vector ones the CPU has.
std::vector<std::string> paths_here() {
  std::vector<std::string> paths = {"scalar"};
#if defined(__x86_64__)
  // A vector path is listed only when the CPU reports FMA beside it. A path listed here without
  // its instructions would be refused with status 1 and fail the status check of the test below.
  if (__builtin_cpu_supports("fma") != 0 && __builtin_cpu_supports("avx2") != 0) paths.emplace_back("avx2");
  if (__builtin_cpu_supports("fma") != 0 && __builtin_cpu_supports("avx512f") != 0)
    paths.emplace_back("avx512");
#elif defined(__aarch64__)
  paths.emplace_back("advsimd");
#endif
  return paths;
}

TEST(MathPortable, EveryPathAndJobCountPrintsTheSameBytes) {
  const std::vector<std::vector<std::string>> runs = {
      {"--all"},
      {"--all", "--lyapunov", "--state", "--steps", "60"},
      {"--all", "--kuramoto", "--phases", "--order", "--lyapunov", "--summary"},
      {"--all", "--kuramoto", "--trace", "--steps", "5", "--format", "hex"},
      {"--all", "--coupling", "0.3,0.5", "--kuramoto", "--dt", "0.01:0.03:0.01", "--format", "exact"},
      {"--all", "--m0", "--format", "exact"},
  };
  const std::string input = numbers_text(300);
  for (const auto& args : runs) {
    std::vector<std::string> portable = args;
    portable.insert(portable.end(), {"--math", "portable"});
    // The reference names neither a path nor a job count. Each forced path is compared with this
    // one output, so the paths are also held equal to one another.
    const auto reference = run_zorvindle({.args = portable, .input = input});
    ASSERT_EQ(reference.status, 0) << reference.err;
    ASSERT_FALSE(reference.out.empty());
    for (const std::string& path : paths_here()) {
      for (const char* jobs : {"1", "4"}) {
        std::vector<std::string> more = portable;
        more.insert(more.end(), {"--jobs", jobs});
        const auto result =
            run_zorvindle({.args = more, .input = input, .environment = {"ZORVINDLE_SIMD=" + path}});
        EXPECT_EQ(result.status, 0) << result.err;
        // Comparing inside EXPECT_TRUE keeps a failure short: EXPECT_EQ would print both whole
        // outputs.
        EXPECT_TRUE(result.out == reference.out) << args[1] << " on " << path << " at --jobs " << jobs;
      }
    }
    // The default is another function of the input (the lattice's chaos
    // shows it in the printed digits; the circle's ten decimals may not).
    if (args.size() > 2 && args[1] == "--lyapunov") {
      // Only the second argument list gets here. The size test comes first because the one-word
      // list has no args[1] to look at.
      const auto libm = run_zorvindle({.args = args, .input = input});
      EXPECT_NE(libm.out, reference.out);
    }
  }
}

TEST(MathPortable, TheProgramPrintsTheLibrarysDoubles) {
  std::vector<std::uint64_t> numbers;
  std::string input;
  for (std::uint64_t n = 1; n <= 200; ++n) {
    numbers.push_back(n * 104729);
    input += std::to_string(n * 104729) + "\n";
  }
  // Hexadecimal floating-point text carries every bit of a double, so reading it back with strtod
  // loses nothing and the comparison below can be exact.
  const auto result =
      run_zorvindle({.args = {"--kuramoto", "--order", "--lyapunov", "--math", "portable", "--format", "hex"},
                     .input = input});
  ASSERT_EQ(result.status, 0) << result.err;
  zorvindle_context* context = zorvindle_context_create(1);
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(zorvindle_context_set(context, ZORVINDLE_MATH, 1), ZORVINDLE_OK);
  ASSERT_EQ(zorvindle_context_set(context, ZORVINDLE_OBSERVABLES,
                                  ZORVINDLE_OBSERVE_ORDER | ZORVINDLE_OBSERVE_LYAPUNOV),
            ZORVINDLE_OK);
  // Three values for each number: two columns of the order parameter and one exponent.
  std::vector<double> rows(numbers.size() * 3);
  ASSERT_EQ(zorvindle_context_run(context, ZORVINDLE_KIND_OSCILLATORS_OBSERVE, numbers.data(), numbers.size(),
                                  rows.data(), rows.size(), nullptr),
            ZORVINDLE_OK);
  zorvindle_context_free(context);
  std::istringstream lines(result.out);
  std::string line;
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    ASSERT_TRUE(std::getline(lines, line));
    std::istringstream fields(line);
    std::string field;
    std::getline(fields, field, '\t');
    EXPECT_EQ(field, std::to_string(numbers[k]));
    for (std::size_t c = 0; c < 3; ++c) {
      ASSERT_TRUE(std::getline(fields, field, '\t'));
      // This compares values, where a NaN would differ even from itself. The numbers start at
      // 104729 and leave out 0, whose values are NaN.
      EXPECT_EQ(std::strtod(field.c_str(), nullptr), rows[k * 3 + c]) << line;
    }
  }
}

TEST(MathPortable, APathTheCpuLacksIsRefusedBeforeAnyLine) {
  struct refusal_case {
    std::string simd;
    std::string err;
  };
  std::vector<refusal_case> cases = {
      {"sse9", "zorvindle: --math portable: ZORVINDLE_SIMD=sse9: not avx512, avx2 or scalar\n"},
      {"advsimd",
       "zorvindle: --math portable: ZORVINDLE_SIMD=advsimd: not an instruction set of this machine\n"},
  };
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx512f") == 0)
    cases.push_back(
        {"avx512",
         "zorvindle: --math portable: ZORVINDLE_SIMD=avx512: this CPU has no AVX-512F (or no FMA)\n"});
#else
  // The expected messages name the x86 paths, so on other machines the loop below has no case and
  // only the check of an unknown math mode remains.
  cases.clear();
#endif
  for (const refusal_case& k : cases) {
    // Two numbers wait on the input, so an empty output shows that the refusal came before the
    // first of them was answered.
    const auto refused = run_zorvindle({.args = {"--math", "portable", "--kuramoto"},
                                        .input = "1\n2\n",
                                        .environment = {"ZORVINDLE_SIMD=" + k.simd}});
    // A refused path ends with status 1, while a wrong argument, as in the last check of this
    // test, ends with status 2.
    EXPECT_EQ(refused.status, 1) << k.simd;
    EXPECT_EQ(refused.out, "") << k.simd;
    EXPECT_EQ(refused.err, k.err) << k.simd;
    // The default's functions do not take it.
    const auto libm = run_zorvindle(
        {.args = {"--kuramoto"}, .input = "1\n2\n", .environment = {"ZORVINDLE_SIMD=" + k.simd}});
    EXPECT_EQ(libm.status, 0) << k.simd;
    EXPECT_EQ(libm.out, run_zorvindle({.args = {"--kuramoto"}, .input = "1\n2\n"}).out);
  }
  const auto bad = run_zorvindle({.args = {"--math", "fast"}, .input = "1\n"});
  EXPECT_EQ(bad.status, 2);
  // Only the first line of the message is compared. Without a newline, find returns npos, npos + 1
  // wraps to 0, and the empty substring fails the comparison.
  EXPECT_EQ(bad.err.substr(0, bad.err.find('\n') + 1),
            "zorvindle: --math: 'fast' is not a math mode; the math modes are libm and portable\n");
}

}  // namespace
}  // namespace zorvindle
