// The program's every digit in every mode, against the stored expected digits.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "digit_guard.hpp"

namespace zorvindle_test {
namespace {

expected_digits read_expected() {
  std::ifstream file(ZORVINDLE_EXPECTED_DIGITS);
  EXPECT_TRUE(file) << "cannot read " << ZORVINDLE_EXPECTED_DIGITS;
  std::stringstream text;
  text << file.rdbuf();
  return parse_expected_digits(text.str());
}

// The run's output now against the expected digits, naming the first line
// that differs as the program writes it now.
void expect_run_matches(const expected_run& want, const guard_run& run) {
  ASSERT_EQ(want.name, run.name);
  ASSERT_EQ(want.line_hashes.size(), want.lines) << want.name;
  const std::string output = guard_output(run);
  if (sha256_hex(output) == want.sha256) return;
  const auto hashes = line_hashes(output);
  std::size_t k = 0;
  while (k < hashes.size() && k < want.lines && hashes[k] == want.line_hashes[k]) ++k;
  std::istringstream lines(output);
  std::string line;
  for (std::size_t i = 0; i <= k && std::getline(lines, line);) ++i;
  ADD_FAILURE() << "run " << want.name << ": line " << k + 1 << " of " << want.lines
                << " differs (the output has " << hashes.size() << " lines); it now reads:\n"
                << (k < hashes.size() ? line : "(no such line)");
}

// The runs whose digits no variant of the mathematical library moves are
// compared everywhere; the line counts of the others too.
TEST(Digits, RunsTheLibraryCannotMoveMatchTheExpectedOutput) {
  const expected_digits expected = read_expected();
  const auto runs = guard_runs();
  ASSERT_EQ(expected.runs.size(), runs.size()) << "regenerate the expected digits";
  std::size_t compared = 0;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    if (digits_follow_library(runs[r])) {
      EXPECT_EQ(line_hashes(guard_output(runs[r])).size(), expected.runs[r].lines) << runs[r].name;
      continue;
    }
    expect_run_matches(expected.runs[r], runs[r]);
    ++compared;
  }
  EXPECT_GE(compared, 1u);
}

// The others only where the library rounds as the one that made the digits.
TEST(Digits, RunsTheLibraryCanMoveMatchWhereItRoundsAsTheOneThatMadeThem) {
  const expected_digits expected = read_expected();
  ASSERT_FALSE(expected.probes.empty());
  for (const auto& p : expected.probes) {
    const std::string now = probe_result(p.function, p.argument);
    if (now != p.result) {
      GTEST_SKIP() << "this mathematical library's " << p.function << "(0x" << p.argument << ") is 0x" << now
                   << ", not the 0x" << p.result << " of the library that made the expected digits"
                   << " (glibc's FMA variants on x86-64); these runs' digits cannot be compared here";
    }
  }
  const auto runs = guard_runs();
  ASSERT_EQ(expected.runs.size(), runs.size()) << "regenerate the expected digits";
  for (std::size_t r = 0; r < runs.size(); ++r) {
    if (digits_follow_library(runs[r])) expect_run_matches(expected.runs[r], runs[r]);
  }
}

}  // namespace
}  // namespace zorvindle_test
