// The program's every digit in every mode, against the stored expected digits.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "digit_guard.hpp"

namespace zorvindle_test {
namespace {

TEST(Digits, EveryRunMatchesTheExpectedOutput) {
  std::ifstream file(ZORVINDLE_EXPECTED_DIGITS);
  ASSERT_TRUE(file) << "cannot read " << ZORVINDLE_EXPECTED_DIGITS;
  std::stringstream text;
  text << file.rdbuf();
  const expected_digits expected = parse_expected_digits(text.str());
  ASSERT_FALSE(expected.probes.empty());
  for (const auto& p : expected.probes) {
    const std::string now = probe_result(p.function, p.argument);
    if (now != p.result) {
      GTEST_SKIP() << "this mathematical library's " << p.function << "(0x" << p.argument << ") is 0x" << now
                   << ", not the 0x" << p.result << " of the library that made the expected digits"
                   << " (glibc's FMA variants on x86-64); the digits cannot be compared here";
    }
  }

  const auto runs = guard_runs();
  ASSERT_EQ(expected.runs.size(), runs.size()) << "regenerate the expected digits";
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const expected_run& want = expected.runs[r];
    ASSERT_EQ(want.name, runs[r].name);
    ASSERT_EQ(want.line_hashes.size(), want.lines) << want.name;
    const std::string output = guard_output(runs[r]);
    if (sha256_hex(output) == want.sha256) continue;
    // Name the first line that differs, as the program writes it now.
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
}

}  // namespace
}  // namespace zorvindle_test
