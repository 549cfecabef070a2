// What the program writes when its streams are a terminal: each line at
// once, a hint before reading the keyboard, progress on long runs that
// leaves the terminal clean.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "run_program.hpp"
#include "test_words.hpp"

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

// The work done before each write to standard output, from the fault
// twin's count of the lattice's tanh calls.
std::vector<unsigned long long> work_at_writes(const program_run& run) {
  program_run counted = run;
  counted.program = ZORVINDLE_FAULTS_EXE;
  counted.environment.push_back("ZORVINDLE_FAULT=count-work");
  std::vector<unsigned long long> counts;
  std::istringstream err(run_zorvindle(counted).err);
  for (std::string word; err >> word;) {
    if (word == "tanh" && err >> word) counts.push_back(std::stoull(word));
  }
  return counts;
}

TEST(Terminal, EachLineArrivesWhenComplete) {
  const std::vector<std::string> args{"--steps", "50000", "1", "2", "3", "4", "5", "6"};
  const program_result piped = run_zorvindle({.args = args});
  const program_result shown = run_zorvindle({.args = args, .out = stream_kind::terminal});
  EXPECT_EQ(without_returns(shown.terminal), piped.out);
  EXPECT_EQ(shown.status, 0);
  // Six numbers of equal cost: each line is written once its own number's
  // work is done, the first after the first number's work alone.
  const auto writes = work_at_writes({.args = args, .out = stream_kind::terminal});
  const auto alone = work_at_writes({.args = {"--steps", "50000", "1"}});
  ASSERT_EQ(writes.size(), 6u);
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_EQ(writes[0], alone[0]);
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

// A run whose lines go to a file and whose standard error is the terminal,
// by the program's twin whose clock moves 100 ms at every look: the status
// line shows after ten looks, whatever the machine's speed.
struct watched_run {
  program_result shown;
  std::string written;  // what went to the file
};

watched_run watch(const std::vector<std::string>& args, std::vector<std::string> environment = {},
                  std::string input = "", const std::string& in_path = "") {
  environment.emplace_back("ZORVINDLE_FAULT=fast-clock");
  const std::string path = zorvindle_test::scratch_file();
  watched_run run{run_zorvindle({.args = args,
                                 .input = std::move(input),
                                 .in = in_path.empty() ? stream_kind::pipe : stream_kind::path,
                                 .in_path = in_path,
                                 .out = stream_kind::path,
                                 .out_path = path,
                                 .err = stream_kind::terminal,
                                 .environment = std::move(environment),
                                 .program = ZORVINDLE_FAULTS_EXE}),
                  ""};
  std::stringstream written;
  written << std::ifstream(path).rdbuf();
  run.written = written.str();
  ::unlink(path.c_str());
  return run;
}

TEST(Terminal, ProgressInsideOneLongNumberLeavesItClean) {
  // One number of 15 slices of steps, 1.5 s on the twin's clock: the status line counts its steps.
  const std::vector<std::string> args{"--steps", "60000", "1"};
  const watched_run run = watch(args, {"TERM=xterm"});
  // Standard error a pipe: not a byte of progress.
  const program_result piped = run_zorvindle({.args = args});
  EXPECT_EQ(piped.err, "");
  EXPECT_EQ(run.written, piped.out);
  EXPECT_EQ(run.shown.status, 0);
  EXPECT_NE(run.shown.terminal.find("zorvindle: 0/1 numbers ("), std::string::npos) << run.shown.terminal;
  EXPECT_EQ(run.shown.terminal.find("(0.0%)"), std::string::npos) << run.shown.terminal;
  EXPECT_EQ(screen(run.shown.terminal), std::vector<std::string>{""}) << run.shown.terminal;
}

TEST(Terminal, TheStatusLineCountsTheWorkOfEveryJob) {
  // Known numbers: the share of all jobs' steps; a stream read with --all:
  // the numbers done and the rate, with no share and no time left.
  const std::vector<std::string> numbers{"--jobs", "2", "--steps", "60000", "1", "2", "3", "4"};
  const watched_run known = watch(numbers, {"TERM=xterm"});
  EXPECT_EQ(known.shown.status, 0);
  EXPECT_EQ(known.written, run_zorvindle({.args = numbers}).out);
  EXPECT_NE(known.shown.terminal.find("/4 numbers ("), std::string::npos) << known.shown.terminal;
  EXPECT_EQ(screen(known.shown.terminal), std::vector<std::string>{""}) << known.shown.terminal;
  std::vector<std::string> streamed{"--all"};
  streamed.insert(streamed.end(), numbers.begin(), numbers.begin() + 4);
  const watched_run unknown = watch(streamed, {"TERM=xterm"}, "1 2 3 4\n");
  EXPECT_EQ(unknown.written, known.written);
  EXPECT_NE(unknown.shown.terminal.find(" numbers/s, "), std::string::npos) << unknown.shown.terminal;
  EXPECT_EQ(unknown.shown.terminal.find("left"), std::string::npos) << unknown.shown.terminal;
  EXPECT_EQ(screen(unknown.shown.terminal), std::vector<std::string>{""}) << unknown.shown.terminal;
  // The same from a regular file: the share of its bytes, and the time left.
  const std::string file = zorvindle_test::scratch_file("1 2 3 4\n");
  const watched_run from_file = watch(streamed, {"TERM=xterm"}, "", file);
  ::unlink(file.c_str());
  EXPECT_EQ(from_file.written, known.written);
  EXPECT_NE(from_file.shown.terminal.find(" numbers ("), std::string::npos) << from_file.shown.terminal;
  EXPECT_NE(from_file.shown.terminal.find(" left"), std::string::npos) << from_file.shown.terminal;
  EXPECT_EQ(screen(from_file.shown.terminal), std::vector<std::string>{""}) << from_file.shown.terminal;
}

TEST(Terminal, AStatusLineOnTheTerminalOfTheLinesNeverMixesWithThem) {
  // Standard output and standard error on one terminal, two numbers of 15
  // slices each on the twin's clock: the status line shows within each, and
  // is erased before each line.
  const std::vector<std::string> args{"--steps", "60000", "1", "2"};
  const program_result shown = run_zorvindle({.args = args,
                                              .out = stream_kind::terminal,
                                              .err = stream_kind::terminal,
                                              .environment = {"TERM=xterm", "ZORVINDLE_FAULT=fast-clock"},
                                              .program = ZORVINDLE_FAULTS_EXE});
  EXPECT_EQ(shown.status, 0);
  EXPECT_NE(shown.terminal.find("zorvindle: 0/2 numbers ("), std::string::npos) << shown.terminal;
  EXPECT_NE(shown.terminal.find("zorvindle: 1/2 numbers ("), std::string::npos) << shown.terminal;
  const std::string lines = run_zorvindle({.args = args}).out;
  std::vector<std::string> expected;
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) expected.push_back(line);
  expected.emplace_back();
  EXPECT_EQ(screen(shown.terminal), expected) << shown.terminal;
}

TEST(Terminal, NoStatusLineWhereTheTerminalCannotRedraw) {
  // An unknown word, so that the messages are seen to stay.
  const std::vector<std::string> args{"--steps", "60000", "1", "x"};
  for (const char* term : {"TERM=dumb", "TERM="}) {
    const watched_run run = watch(args, {term});
    EXPECT_EQ(run.shown.status, 0) << term;
    EXPECT_EQ(without_returns(run.shown.terminal), "zorvindle: ignored 'x': not a number\n") << term;
  }
}

struct told_case {
  const char* name;
  program_run run;
  std::vector<std::string> told;  // the lines on the terminal
  bool piped_as_told = false;     // standard error off a terminal holds the same lines
  std::string piped_err;          // else what it holds: words meant as options, numbers dropped at the limit
};

const std::string LIMIT_TOLD =
    "zorvindle: only the first 65536 numbers were processed; --all processes every number\n";

// Every case twice: standard error on the terminal tells exactly these
// lines, standard error a pipe only of numbers dropped, and standard output is the same.
void expect_told(const told_case& k) {
  program_run watched = k.run;
  watched.err = stream_kind::terminal;
  const program_result shown = run_zorvindle(watched);
  const program_result piped = run_zorvindle(k.run);
  std::vector<std::string> lines = screen(without_returns(shown.terminal));
  lines.pop_back();  // after the last line feed
  if (!k.told.empty() || k.piped_err.empty()) {
    EXPECT_EQ(lines, k.told) << k.name;
  }
  EXPECT_EQ(shown.out, piped.out) << k.name;
  std::string told;
  for (const std::string& line : k.told) told += line + "\n";
  EXPECT_EQ(piped.err, k.piped_as_told ? told : k.piped_err) << k.name;
  EXPECT_EQ(shown.status, 0) << k.name;
  EXPECT_EQ(piped.status, 0) << k.name;
}

std::string counting(std::uint64_t from, std::uint64_t count, const char* separator = "\n") {
  return zorvindle_test::joined(zorvindle_test::number_words(from, count), separator);
}

std::vector<std::string> counting_words(std::uint64_t count) {
  return zorvindle_test::with({"--m0"}, zorvindle_test::number_words(1, count));
}

TEST(Terminal, TellsWhatWasNotUsedAsItStands) {
  const std::string path = zorvindle_test::scratch_file();
  const std::string options =
      "the options are --steps N, --kuramoto, --m0, --coupling K, --dt H, --replicas R, --seed S, --state, "
      "--summary, --phases, --order, --lyapunov, --separation D, --transient T, --average, --trace, --format "
      "F, "
      "--math M, --header, --all, --jobs N, --shard K/N, --column N|NAME, --csv, --full, --strict, --help "
      "and "
      "--version";
  const std::string limit = "zorvindle: only the first 65536 numbers were processed; ";
  const std::string see = " (--all processes every number)";
  std::string ten_unknown;
  for (int k = 1; k <= 10; ++k)
    ten_unknown += "zorvindle: ignored '--a" + std::to_string(k) + "': not an option; " + options + "\n";
  ten_unknown += "zorvindle: 2 more words were not used as they stand\n";
  std::vector<std::string> over_limit = counting_words(65537);
  over_limit.push_back("--kuramoto");
  const told_case cases[] = {
      // A word meant as an option changes the result: told off a terminal too.
      {"words that look like options, with the option near each",
       {.args = {"--m0", "--kuramato", "-h", "--step=5", "--M0", "--step", "--shards", "-steps", "--kur",
                 "--strict=1", "-V", "1"}},
       {"zorvindle: ignored '--kuramato': not an option; did you mean '--kuramoto'?",
        "zorvindle: ignored '-h': not an option; did you mean '--help'?",
        "zorvindle: ignored '--step=5': not an option; did you mean '--steps=5'?",
        "zorvindle: ignored '--M0': not an option; did you mean '--m0'?",
        "zorvindle: ignored '--step': not an option; did you mean '--steps'?",
        "zorvindle: ignored '--shards': not an option; did you mean '--shard'?",
        "zorvindle: ignored '-steps': not an option; did you mean '--steps'?",
        "zorvindle: ignored '--kur': not an option; did you mean '--kuramoto'?",
        "zorvindle: ignored '--strict=1': not an option; did you mean '--strict'?",
        "zorvindle: ignored '-V': not an option; did you mean '--version'?"},
       true},
      {"words that look like options and are near none, or near two",
       {.args = {"--m0", "--bogus", "--st", "-x", "--", "-", "-5", "7"}},
       {"zorvindle: ignored '--bogus': not an option; " + options,
        "zorvindle: ignored '--st': not an option; " + options,
        "zorvindle: ignored '-x': not an option; " + options,
        "zorvindle: ignored '--': not an option; " + options, "zorvindle: ignored '-': not a number",
        "zorvindle: read '-5' as 18446744073709551611"},
       false,
       "zorvindle: ignored '--bogus': not an option; " + options + "\n" +
           "zorvindle: ignored '--st': not an option; " + options + "\n" +
           "zorvindle: ignored '-x': not an option; " + options + "\n" +
           "zorvindle: ignored '--': not an option; " + options + "\n"},
      {"at most ten words that look like options, then a count",
       {.args = {"--a1", "--a2", "--a3", "--a4", "--a5", "--a6", "--a7", "--a8", "--a9", "--a10", "--a11",
                 "--a12", "5"}},
       {},
       false,
       ten_unknown},
      // A file name and a count that is missing change the result: told off a terminal too.
      {"a file name, other words, and a --steps at the end",
       {.args = {"--m0", path, "abc", "\033[2J", "2", "--steps"}},
       {std::string("zorvindle: ignored '") + path +
            "': a file name is not a number; to read the file: zorvindle < '" + path + "'",
        "zorvindle: ignored 'abc': not a number", "zorvindle: ignored '?[2J': not a number",
        "zorvindle: ignored '--steps' at the end: no count follows it"},
       false,
       std::string("zorvindle: ignored '") + path +
           "': a file name is not a number; to read the file: zorvindle < '" + path + "'\n" +
           "zorvindle: ignored '--steps' at the end: no count follows it\n"},
      {"words read as other numbers",
       {.args = {"--m0", "3.9", "12abc", "0x1F", "-5", "99999999999999999999", "007", "+7"}},
       {"zorvindle: read '3.9' as 3", "zorvindle: read '12abc' as 12", "zorvindle: read '0x1F' as 0",
        "zorvindle: read '-5' as 18446744073709551611",
        "zorvindle: read '99999999999999999999' as 18446744073709551615"}},
      {"step counts",
       {.args = {"--steps", "x", "--steps", "2.5", "--steps", "-3000000000", "--steps", "3000000000",
                 "--steps", "1", "4"}},
       {"zorvindle: --steps 'x' holds no number; read as 0 steps", "zorvindle: --steps '2.5' read as 2 steps",
        "zorvindle: --steps '-3000000000' read as -2147483648 steps",
        "zorvindle: --steps '3000000000' read as 2147483647 steps"},
       true},
      {"counts in the GNU form, one step, and job counts",
       {.args = {"--steps=1e3", "--jobs", "-3", "--jobs=x", "--jobs", "1000", "--steps=", "--jobs=2", "4"}},
       {"zorvindle: --steps '1e3' read as 1 step", "zorvindle: --jobs '-3' read as 0: one job per CPU",
        "zorvindle: --jobs 'x' holds no number; read as 0: one job per CPU",
        "zorvindle: --jobs '1000' read as 256 jobs, the most",
        "zorvindle: ignored '--steps=': no count follows it"},
       true},
      {"at most ten lines, then a count",
       {.args = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "5"}},
       {"zorvindle: ignored 'a': not a number", "zorvindle: ignored 'b': not a number",
        "zorvindle: ignored 'c': not a number", "zorvindle: ignored 'd': not a number",
        "zorvindle: ignored 'e': not a number", "zorvindle: ignored 'f': not a number",
        "zorvindle: ignored 'g': not a number", "zorvindle: ignored 'h': not a number",
        "zorvindle: ignored 'i': not a number", "zorvindle: ignored 'j': not a number",
        "zorvindle: 2 more words were not used as they stand"}},
      {"standard input: one line for all its tokens",
       {.args = {"--m0"}, .input = "1 abc 3.9 x 5 -7,0x1F\n" + counting(1, 2000, ".5\n")},
       {"zorvindle: standard input: skipped 2 tokens with no number (the first: 'abc'); read '3.9' as 3 "
        "(2003 tokens read in part)"}},
      {"standard input: one token read in part",
       {.args = {"--m0"}, .input = "7.5 8\n"},
       {"zorvindle: standard input: read '7.5' as 7 (1 token read in part)"}},
      {"standard input: a long token is cut",
       {.args = {"--m0"}, .input = std::string(100, 'z') + " 1"},
       {"zorvindle: standard input: skipped 1 token with no number (the first: '" + std::string(40, 'z') +
        "...')"}},
      {"standard input: a token of 30 bytes is shown whole",
       {.args = {"--m0"}, .input = std::string(30, 'z') + " 1"},
       {"zorvindle: standard input: skipped 1 token with no number (the first: '" + std::string(30, 'z') +
        "')"}},
      {"a word of exactly 40 bytes is shown whole",
       {.args = {"--m0", std::string(40, 'w'), "1"}},
       {"zorvindle: ignored '" + std::string(40, 'w') + "': not a number"}},
      {"bytes a terminal could act on, and UTF-8 text",
       {.args = {"--m0", std::string("a\x9b") + "2J", std::string("\xc2\x9b") + "c", "caf\xc3\xa9",
                 "\xe2\x82", "1"}},
       {"zorvindle: ignored 'a?2J': not a number", "zorvindle: ignored '??c': not a number",
        "zorvindle: ignored 'caf\xc3\xa9': not a number",
        "zorvindle: ignored '?"
        "?': not a number"}},
      {"the limit on the command line",
       {.args = over_limit},
       {limit + "the 2 arguments after them were not read, options included" + see},
       true},
      {"exactly 65536 arguments", {.args = counting_words(65536)}, {}},
      {"the limit on standard input",
       {.args = {"--m0"}, .input = counting(1, 65537)},
       {limit + "the rest of standard input was not read" + see},
       false,
       LIMIT_TOLD},
      {"exactly 65536 numbers on standard input", {.args = {"--m0"}, .input = counting(1, 65536)}, {}},
      {"a word after the 65536th number",
       {.args = {"--m0"}, .input = counting(1, 65536) + "x"},
       {limit + "the rest of standard input was not read" + see},
       false,
       LIMIT_TOLD},
      {"only delimiters after the 65536th number",
       {.args = {"--m0"}, .input = counting(1, 65536) + ",;\n"},
       {}},
      {"only delimiters after the 65536th number, in later reads",
       {.args = {"--m0"},
        .input = counting(1, 65536),
        .repeat_input_up_to = 1 << 20,
        .then_repeat = ",;\n",
        .paced_in = true,
        .pace_bytes = 1 << 16},
       {}},
  };
  for (const auto& k : cases) expect_told(k);
  ::unlink(path.c_str());
}

TEST(Terminal, EndlessEmptyLinesAfterTheLimitAreLookedAtOnce) {
  constexpr std::size_t give_up = 64 << 20;
  const program_result result = run_zorvindle({.args = {"--m0"},
                                               .input = counting(1, 65536),
                                               .err = stream_kind::terminal,
                                               .repeat_input_up_to = give_up,
                                               .then_repeat = "\n"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 65536);
  EXPECT_LT(result.input_written, std::size_t{2} << 20) << "standard input was read past the limit";
  EXPECT_EQ(result.terminal, "");
}

TEST(Terminal, TheHeaderComesBeforeTheFirstTypedLine) {
  const std::string header = "number\tcoordinate\tmagnitude\n";
  const program_result typed = run_zorvindle({.args = {"--m0", "--header"},
                                              .in = stream_kind::terminal,
                                              .stop_after_output = header,
                                              .timeout_seconds = 60});
  EXPECT_FALSE(typed.timed_out);
  EXPECT_TRUE(typed.running_at_stop) << "the program did not wait for typed lines";
  EXPECT_EQ(typed.out, header);
}

TEST(Terminal, EndlessInputIsToldAndReadOnlyOnceMore) {
  constexpr std::size_t give_up = 64 << 20;
  const program_result result = run_zorvindle(
      {.args = {"--m0"}, .input = "1\n", .err = stream_kind::terminal, .repeat_input_up_to = give_up});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 65536);
  EXPECT_LT(result.input_written, std::size_t{1} << 20) << "standard input was read past the limit";
  EXPECT_NE(result.terminal.find("the rest of standard input was not read"), std::string::npos);
}

TEST(Terminal, TypedLinesAreAnsweredAtOnce) {
  // Two lines typed and no end of input: both are answered while the
  // program still waits for more, and in order.
  const std::string answer = run_zorvindle({.args = {"--m0", "--header", "5", "7"}}).out;
  const program_result typed = run_zorvindle({.args = {"--m0", "--header"},
                                              .in = stream_kind::terminal,
                                              .terminal_input = "5 x\n7\n",
                                              .stop_after_output = answer,
                                              .timeout_seconds = 60});
  EXPECT_FALSE(typed.timed_out);
  EXPECT_TRUE(typed.running_at_stop) << "the program did not wait for more typed lines";
  EXPECT_EQ(typed.out, answer);
}

TEST(Terminal, ACallerThatWritesAllBeforeReadingNeverWaitsForever) {
  // More than a pipe holds each way: a program that printed before it had
  // read all its input would block, and so would its caller.
  const std::string input = counting(1, 65536);
  const program_result result =
      run_zorvindle({.args = {"--m0"}, .input = input, .input_before_output = true, .timeout_seconds = 60});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, run_zorvindle({.args = {"--m0"}, .input = input}).out);
}

}  // namespace
}  // namespace zorvindle
