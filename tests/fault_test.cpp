// Faults from outside: hostile standard input, a vanishing reader, huge
// step counts. The program must stay correct, bounded and prompt.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "run_program.hpp"
#include "simple_splitter.hpp"

namespace zorvindle {
namespace {

using zorvindle_test::program_result;
using zorvindle_test::run_zorvindle;

constexpr std::size_t HUNDRED_MB = 100 * 1000 * 1000;

// The first field of every line.
std::vector<std::uint64_t> printed_numbers(const std::string& out) {
  std::vector<std::uint64_t> numbers;
  std::size_t at = 0;
  while (at < out.size()) {
    const std::size_t end = out.find('\n', at);
    numbers.push_back(std::stoull(out.substr(at, out.find('\t', at) - at)));
    at = end + 1;
  }
  return numbers;
}

// Peak memory of a run on a trivial input, to compare the huge ones with.
long baseline_rss_kib() {
  static const long rss = run_zorvindle({.args = {"--m0"}, .input = "1\n", .measure_rss = true}).max_rss_kib;
  return rss;
}

struct input_case {
  const char* name;
  std::string input;
};

TEST(HostileInput, RightNumbersInBoundedMemory) {
  if (::access("/usr/bin/time", X_OK) != 0) GTEST_SKIP() << "/usr/bin/time (Debian package time) is needed";
  std::string long_line;
  for (int k = 0; k < 70000; ++k) long_line += std::to_string(k * 7919ULL) + (k % 2 ? "," : ";");
  long_line.append(HUNDRED_MB - long_line.size(), ' ');
  std::mt19937_64 random(77);
  std::string binary(8 * 1000 * 1000, '\0');
  const std::string alphabet = std::string("0123456789 ,;\n\t\r+-\v\0xy", 22);
  for (std::size_t k = 0; k < binary.size(); ++k) {
    // Mostly digits and delimiters so that tokens form; any byte now and then.
    const auto r = random();
    binary[k] = (r & 7) == 0 ? static_cast<char>(r >> 8) : alphabet[(r >> 8) % alphabet.size()];
  }
  const input_case cases[] = {
      {"one token of 100 MB of digits", std::string(HUNDRED_MB, '9')},
      {"100 MB of delimiters only", std::string(HUNDRED_MB / 2, ',') + std::string(HUNDRED_MB / 2, '\n')},
      {"a 100 MB line of 70000 numbers without a line feed", long_line},
      {"random bytes with zero bytes", binary},
  };
  for (const auto& k : cases) {
    const program_result result = run_zorvindle({.args = {"--m0"}, .input = k.input, .measure_rss = true});
    EXPECT_EQ(result.status, 0) << k.name;
    EXPECT_EQ(result.err, "") << k.name;
    EXPECT_EQ(printed_numbers(result.out), zorvindle_test::simple_split(k.input)) << k.name;
    // Nothing of the input is kept beyond the read buffer.
    EXPECT_GT(result.max_rss_kib, 0) << k.name;
    EXPECT_LT(result.max_rss_kib, baseline_rss_kib() + 1024) << k.name;
  }
}

TEST(VanishingReader, EndsPromptlyThroughSigpipe) {
  std::string numbers;
  for (int k = 1; k <= 65536; ++k) numbers += std::to_string(k) + "\n";
  // Roughly two seconds of lattice output in all; the reader leaves after one line.
  const program_result result = run_zorvindle({.input = numbers, .close_output_after = 1});
  EXPECT_EQ(result.signal, SIGPIPE);
  EXPECT_LT(result.wall_seconds, 0.5);
}

TEST(StepCount, TimeGrowsLinearly) {
  const auto seconds = [](const char* steps) {
    return run_zorvindle({.args = {"--steps", steps, "12345"}}).user_seconds;
  };
  const double single = seconds("200000");
  const double twice = seconds("400000");
  ASSERT_GT(single, 0.02);
  EXPECT_GT(twice / single, 1.5);
  EXPECT_LT(twice / single, 2.7);
}

}  // namespace
}  // namespace zorvindle
