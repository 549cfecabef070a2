// What the program writes when its streams are a terminal: each line at
// once, a hint before reading the keyboard, progress on long runs that
// leaves the terminal clean.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "run_program.hpp"

namespace zorvindle {
namespace {

using zorvindle_test::program_result;
using zorvindle_test::program_run;
using zorvindle_test::run_zorvindle;
using zorvindle_test::stream_kind;

// The terminal turns each line feed into a carriage return and a line feed.
std::string without_returns(std::string text) {
  std::erase(text, '\r');
  return text;
}

// The lines a terminal shows after these bytes: a carriage return goes back
// to the start of the line, ESC [ K erases to its end.
std::vector<std::string> screen(const std::string& bytes) {
  std::vector<std::string> lines{""};
  std::size_t column = 0;
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    std::string& line = lines.back();
    if (bytes[k] == '\r') {
      column = 0;
    } else if (bytes[k] == '\n') {
      lines.emplace_back();
      column = 0;
    } else if (bytes.compare(k, 3, "\033[K") == 0) {
      line.resize(std::min(line.size(), column));
      k += 2;
    } else {
      if (column >= line.size()) line.resize(column + 1, ' ');
      line[column++] = bytes[k];
    }
  }
  return lines;
}

const std::string HINT =
    "zorvindle: reading numbers from the terminal; end with Ctrl-D (zorvindle --help for usage)\n";

TEST(Terminal, EachLineArrivesWhenComplete) {
  const std::vector<std::string> args{"--steps", "50000", "1", "2", "3", "4", "5", "6"};
  const program_result piped = run_zorvindle({.args = args});
  const program_result shown = run_zorvindle({.args = args, .out = stream_kind::terminal});
  EXPECT_EQ(without_returns(shown.terminal), piped.out);
  EXPECT_EQ(shown.status, 0);
  // Six numbers of equal cost: the first line long before the last.
  EXPECT_LT(shown.first_output_seconds, shown.wall_seconds / 2);
}

TEST(Terminal, HintBeforeReadingTheKeyboard) {
  const program_result typed = run_zorvindle({.args = {"--m0"},
                                              .in = stream_kind::terminal,
                                              .err = stream_kind::terminal,
                                              .terminal_input = "5\n\x04"});
  EXPECT_EQ(typed.out, run_zorvindle({.args = {"--m0", "5"}}).out);
  // The terminal echoes what was typed ahead, before the hint.
  EXPECT_NE(without_returns(typed.terminal).find(HINT), std::string::npos) << typed.terminal;
  // Without a terminal to see it, no hint.
  const program_result unseen =
      run_zorvindle({.args = {"--m0"}, .in = stream_kind::terminal, .terminal_input = "5\n\x04"});
  EXPECT_EQ(unseen.out, typed.out);
  EXPECT_EQ(unseen.err, "");
}

TEST(Terminal, ProgressOnLongRunsLeavesItClean) {
  const std::vector<std::string> args{"--steps", "250000", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
  char path[] = "/tmp/zorvindle-progress-XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ::close(fd);
  const program_result shown =
      run_zorvindle({.args = args, .out = stream_kind::path, .out_path = path, .err = stream_kind::terminal});
  std::stringstream written;
  written << std::ifstream(path).rdbuf();
  ::unlink(path);
  // Standard error a pipe: not a byte of progress.
  const program_result piped = run_zorvindle({.args = args});
  EXPECT_EQ(piped.err, "");
  EXPECT_EQ(written.str(), piped.out);
  EXPECT_EQ(shown.status, 0);
  ASSERT_GT(shown.wall_seconds, 1.25) << "the run was too short to show progress";
  EXPECT_NE(shown.terminal.find("zorvindle: "), std::string::npos) << shown.terminal;
  EXPECT_NE(shown.terminal.find("/10 numbers ("), std::string::npos) << shown.terminal;
  EXPECT_EQ(screen(shown.terminal), std::vector<std::string>{""}) << shown.terminal;
}

}  // namespace
}  // namespace zorvindle
