// The README's command for more than 65536 numbers and more than one core:
// it must print exactly the lines of one run per chunk of 65536 numbers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "run_program.hpp"
#include "simple_splitter.hpp"

namespace zorvindle {
namespace {

using zorvindle_test::program_result;
using zorvindle_test::run_zorvindle;

// Every layout the program reads: several numbers a line, one line of more
// than 65536 numbers, CRLF, commas and semicolons, words that are no number,
// zero bytes, vertical tabs and form feeds inside tokens.
std::string mixed_input() {
  std::mt19937_64 random(11);
  const char* separators[] = {" ", "\n", "\r\n", ",", ";", "\t", " ,; ", "\n\n"};
  // A zero byte ends the digits of its token: "5\0" is 5.
  const std::string words[] = {"abc", "-",    "+x",  "0x1F", "12abc",     "-1",
                               "+7",  "\v42", "\f9", "3.9",  {"5\0 6", 4}};
  std::string text;
  for (int k = 0; k < 210000; ++k) {
    const auto r = random();
    if (k > 20000 && k < 90000) {
      text += std::to_string(r >> (r % 64)) + " ";  // the long line
      continue;
    }
    if (r % 13 == 0) {
      text += words[(r >> 8) % std::size(words)];
    } else if (r % 17 == 0) {
      text += std::string(
          "77\0"
          "1",
          4);
    } else {
      text += std::to_string(r >> (r % 64));
    }
    text += separators[(r >> 16) % 8];
  }
  return text;
}

TEST(ParallelCommand, PrintsTheLinesOfOneRunPerChunk) {
  ASSERT_EQ(::system("command -v parallel >/dev/null"), 0)
      << "GNU parallel is missing: install the Debian package parallel";
  const std::string input = mixed_input();
  char path[] = "/tmp/zorvindle-parallel-XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
  ::close(fd);
  const std::string command = std::string("tr -s ' \\t\\n\\r,;' '\\n' <") + path +
                              " | parallel --pipe -N 65536 -k " + zorvindle_test::zorvindle_path() +
                              " --steps 1";
  const program_result parallel = run_zorvindle({.args = {"-c", command}, .program = "/bin/sh"});
  ::unlink(path);
  EXPECT_EQ(parallel.status, 0) << parallel.err;

  // The same numbers, read independently, one run per 65536 of them.
  const std::vector<std::uint64_t> numbers = zorvindle_test::simple_split(input, SIZE_MAX);
  ASSERT_GT(numbers.size(), 3 * 65536u);
  std::string expected;
  for (std::size_t at = 0; at < numbers.size(); at += 65536) {
    std::string chunk;
    for (std::size_t k = at; k < std::min(numbers.size(), at + 65536); ++k)
      chunk += std::to_string(numbers[k]) + "\n";
    expected += run_zorvindle({.args = {"--steps", "1"}, .input = chunk}).out;
  }
  EXPECT_EQ(parallel.out.size(), expected.size());
  EXPECT_TRUE(parallel.out == expected) << "the parallel command's lines differ from one run per chunk";
}

}  // namespace
}  // namespace zorvindle
