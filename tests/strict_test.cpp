// --strict: usage errors end the run before any output with status 2; bad
// numbers are reported where they stand and get no line, with status 1;
// the same with standard error a pipe or a terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "run_program.hpp"
#include "test_words.hpp"

namespace zorvindle {
namespace {

using zorvindle_test::program_result;
using zorvindle_test::program_run;
using zorvindle_test::run_zorvindle;
using zorvindle_test::stream_kind;

// The lines of one ordinary run on these words, which --strict must print.
std::string lines_of(std::vector<std::string> words) {
  // No words means that no lines are expected, so the program is not started and the result is
  // empty text. Otherwise only standard output is kept; the status and messages of this reference
  // run are not checked here.
  return words.empty() ? "" : run_zorvindle({.args = std::move(words)}).out;
}

using zorvindle_test::joined;
using zorvindle_test::with;

// Both arguments are cast to 64-bit unsigned before the words are made, so a negative one would
// turn into a huge value. The callers here start at 1 and ask for 65536 words, which is exactly
// the limit, or 65537, which is one past it.
std::vector<std::string> counting(int from, int count) {
  return zorvindle_test::number_words(static_cast<std::uint64_t>(from), static_cast<std::uint64_t>(count));
}

// The last line of standard error whenever a case here ends with status 2. It has no line feed
// because it is compared with the output of split_lines, which takes line ends off.
const std::string TRY = "Try 'zorvindle --help' for more information.";

// One run and what must come of it. The err stream set in run does not matter: the test overwrites
// it, running the case once with a pipe and once with a terminal.
struct strict_case {
  const char* name;
  program_run run;
  // These are arguments for lines_of, not the text itself. For the input words 5, +7 and 007 the
  // case gives 5, 7 and 7, so it also checks that the three spellings are read as those numbers.
  // Empty means that standard output must be empty.
  std::vector<std::string> printed;  // the words whose lines are on standard output
  // Compared whole and in order, so one message too many fails the case just as a missing one
  // does.
  std::vector<std::string> err;      // the lines on standard error
  // 0 when every word was taken, 1 when a number was bad or past the limit though the good ones
  // still got their lines, 2 for a usage error, which prints no lines.
  int status;
};

// A terminal turns each line feed into a carriage return and a line feed, so one trailing carriage
// return is dropped and both kinds of stream compare equal. Empty text gives no lines. A last line
// without its line feed still counts, so a missing final line feed goes unnoticed here.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The expected lines come from the program itself, run without --strict on the good words alone.
// The cases therefore check what --strict accepts, drops and reports, not whether the computed
// values are right.
TEST(Strict, EveryBadWordIsAnErrorWhateverStandardErrorIs) {
  // An existing file whose path is given as a word, so that the message can offer to read it. The
  // loop below uses only EXPECT checks, so a failing case still reaches the unlink at the end.
  const std::string file = zorvindle_test::scratch_file();
  // For cases whose words must be enough by themselves. The 60 second bound turns a wrong wait for
  // input into a timed_out failure instead of a hung test.
  const auto held = [](std::vector<std::string> args) {
    // Standard input open and unwritten: a run that read it would wait until killed.
    return program_run{.args = std::move(args), .in = stream_kind::held, .timeout_seconds = 60};
  };
  // The tail of the message for a bad count; the bounds are those of a signed 32-bit integer. A
  // count such as 3000000000 is therefore refused rather than cut down to fit.
  const std::string range = " is not a whole number from -2147483648 to 2147483647";
  // Twelve bad words against a limit of ten messages: x0 to x9 are told one by one, and x10 and
  // x11 only as "2 more".
  std::vector<std::string> many_bad{"--strict", "--m0"};
  std::vector<std::string> many_told;
  // Room for the ten single messages and the closing count.
  many_told.reserve(11);
  for (int k = 0; k < 12; ++k) many_bad.push_back("x" + std::to_string(k));
  // Argument numbers start at 1 and count options too. With --strict as 1 and --m0 as 2, x0 is
  // argument 3, hence k + 3.
  for (int k = 0; k < 10; ++k)
    many_told.push_back("zorvindle: argument " + std::to_string(k + 3) + ": 'x" + std::to_string(k) +
                        "' is not a number");
  many_told.push_back("zorvindle: 2 more were not numbers as they stand");
  const std::string limit =
      "zorvindle: only the first 65536 numbers were processed; --all processes every number";
  std::string many_tokens;
  std::vector<std::string> many_tokens_told;
  many_tokens_told.reserve(11);
  for (int k = 0; k < 12; ++k) many_tokens += "x" + std::to_string(k) + "\n";
  for (int k = 0; k < 10; ++k)
    many_tokens_told.push_back("zorvindle: standard input, line " + std::to_string(k + 1) + ": 'x" +
                               std::to_string(k) + "' is not a number");
  many_tokens_told.push_back("zorvindle: 2 more were not numbers as they stand");
  const strict_case cases[] = {
      {"a clean run", held({"--strict", "--m0", "5", "+7", "007"}), {"--m0", "5", "7", "7"}, {}, 0},
      {"an unknown option",
       held({"--strict", "--hlep", "3"}),
       {},
       {"zorvindle: unrecognized option '--hlep'; did you mean '--help'?", TRY},
       2},
      {"a value given to an option that takes none",
       held({"3", "--all=1", "--strict"}),
       {},
       {"zorvindle: unrecognized option '--all=1'; did you mean '--all'?", TRY},
       2},
      {"a short option",
       held({"--strict", "-h"}),
       {},
       {"zorvindle: unrecognized option '-h'; did you mean '--help'?", TRY},
       2},
      {"a word meant as an option, in another script",
       held({"--strict", "-\xc3\xa9", "4"}),
       {},
       {"zorvindle: unrecognized option '-\xc3\xa9'", TRY},
       2},
      // A dash and no letter is no option: a bad number.
      {"a dash, and a dash and a dot",
       held({"--strict", "-", "-.", "4"}),
       {"4"},
       {"zorvindle: argument 2: '-' is not a number", "zorvindle: argument 3: '-.' is not a number"},
       1},
      {"the GNU form", held({"--strict", "--steps=4", "--jobs=2", "5"}), {"--steps", "4", "5"}, {}, 0},
      {"the GNU form without a value",
       held({"--strict", "5", "--steps="}),
       {},
       {"zorvindle: option '--steps' requires a count", TRY},
       2},
      {"the GNU form, a count read as another",
       held({"--strict", "--steps=1e3", "5"}),
       {},
       {"zorvindle: --steps: '1e3' is not a whole number from -2147483648 to 2147483647", TRY},
       2},
      {"a double dash", held({"--strict", "--", "4"}), {}, {"zorvindle: unrecognized option '--'", TRY}, 2},
      {"--steps at the end",
       held({"--strict", "4", "--steps"}),
       {},
       {"zorvindle: option '--steps' requires a count", TRY},
       2},
      {"--jobs at the end",
       held({"--strict", "4", "--jobs"}),
       {},
       {"zorvindle: option '--jobs' requires a count", TRY},
       2},
      {"a count without a number",
       held({"--strict", "--steps", "abc", "5"}),
       {},
       {"zorvindle: --steps: 'abc'" + range, TRY},
       2},
      {"a count with a fraction",
       held({"--strict", "--steps", "3.9", "5"}),
       {},
       {"zorvindle: --steps: '3.9'" + range, TRY},
       2},
      {"a count out of range",
       held({"--strict", "--steps", "3000000000", "5"}),
       {},
       {"zorvindle: --steps: '3000000000'" + range, TRY},
       2},
      {"a job count without a number",
       held({"--strict", "--jobs", "x", "5"}),
       {},
       {"zorvindle: --jobs: 'x'" + range, TRY},
       2},
      {"whole counts, negative too",
       held({"--strict", "--steps", "-4", "--jobs", "+2", "5"}),
       {"--steps", "0", "5"},
       {},
       0},
      {"the first usage error wins",
       held({"--strict", "abc", "--hlep", "-x"}),
       {},
       {"zorvindle: unrecognized option '--hlep'; did you mean '--help'?", TRY},
       2},
      // A conflict counts at the later of its two words.
      {"a conflict before an unknown option",
       held({"--strict", "--trace", "--m0", "--bogus", "5"}),
       {},
       {"zorvindle: option '--trace' does not go with --m0: the circle mode has no state", TRY},
       2},
      {"an unknown option before a conflict completes",
       held({"--strict", "--trace", "--bogus", "--m0", "5"}),
       {},
       {"zorvindle: unrecognized option '--bogus'", TRY},
       2},
      // A missing needed option has no second word: it counts at its own.
      {"an option without the one it needs, before an unknown option",
       held({"--strict", "--separation", "1e-6", "--bogus", "5"}),
       {},
       {"zorvindle: option '--separation' does nothing here: without --lyapunov there is no Lyapunov "
        "exponent",
        TRY},
       2},
      {"an observable the mode lacks, after an unknown option",
       held({"--strict", "--phases", "--bogus", "--m0", "5"}),
       {},
       {"zorvindle: unrecognized option '--bogus'", TRY},
       2},
      {"help still wins over what follows", held({"--strict", "--help", "--hlep"}), {"--help"}, {}, 0},
      {"an error before help",
       held({"--strict", "--hlep", "--help"}),
       {},
       {"zorvindle: unrecognized option '--hlep'; did you mean '--help'?", TRY},
       2},
      {"bad numbers among good ones",
       held({"--strict", "--m0", "abc", "7", "3.9", "12abc", "1e5", "-5", "99999999999999999999", "-0", "8"}),
       {"--m0", "7", "0", "8"},
       {"zorvindle: argument 3: 'abc' is not a number", "zorvindle: argument 5: '3.9' is not a whole number",
        "zorvindle: argument 6: '12abc' is not a whole number",
        "zorvindle: argument 7: '1e5' is not a whole number",
        "zorvindle: argument 8: '-5' is not an unsigned number",
        "zorvindle: argument 9: '99999999999999999999' is above 18446744073709551615"},
       1},
      {"a control byte in a word",
       held({"--strict", "--m0", "\v8", "9"}),
       {"--m0", "9"},
       {"zorvindle: argument 3: '?8' holds a control character"},
       1},
      {"a file name",
       held({"--strict", file}),
       {},
       {"zorvindle: argument 2: '" + file + "' is not a number; to read the file: zorvindle < '" + file +
        "'"},
       1},
      {"ten lines, then a count", held(many_bad), {}, many_told, 1},
      {"standard input",
       {.args = {"--strict", "--m0"}, .input = std::string("1 abc\n3.9\n\n5,-2\n12abc 4\0 \v8", 27)},
       {"--m0", "1", "5"},
       {"zorvindle: standard input, line 1: 'abc' is not a number",
        "zorvindle: standard input, line 2: '3.9' is not a whole number",
        "zorvindle: standard input, line 4: '-2' is not an unsigned number",
        "zorvindle: standard input, line 5: '12abc' is not a whole number",
        "zorvindle: standard input, line 5: '4?' is not a whole number",
        "zorvindle: standard input, line 5: '?8' holds a control character"},
       1},
      {"more than ten bad tokens on standard input",
       {.args = {"--strict", "--m0"}, .input = many_tokens},
       {},
       many_tokens_told,
       1},
      {"standard input with --all",
       {.args = {"--strict", "--all", "--m0"}, .input = "2 x 3\n"},
       {"--m0", "2", "3"},
       {"zorvindle: standard input, line 1: 'x' is not a number"},
       1},
      {"more than 65536 arguments",
       {.args = with({"--strict", "--m0"}, counting(1, 65537))},
       with({"--m0"}, counting(1, 65536)),
       {limit},
       1},
      {"exactly 65536 arguments",
       {.args = with({"--strict", "--m0"}, counting(1, 65536))},
       with({"--m0"}, counting(1, 65536)),
       {},
       0},
      // Every word is read: an option or a usage error after the limit counts.
      {"an unknown option after 65536 numbers",
       held(with(with({"--strict"}, counting(1, 65536)), {"--hlep"})),
       {},
       {"zorvindle: unrecognized option '--hlep'; did you mean '--help'?", TRY},
       2},
      {"an option after 65536 numbers",
       {.args = with(with({"--strict"}, counting(1, 65536)), {"--m0"})},
       with({"--m0"}, counting(1, 65536)),
       {},
       0},
      {"a count after 65536 numbers is no dropped number",
       {.args = with(with({"--strict", "--m0"}, counting(1, 65536)), {"--steps", "5"})},
       with({"--m0"}, counting(1, 65536)),
       {},
       0},
      {"more than 65536 arguments with --all",
       {.args = with({"--strict", "--all", "--m0"}, counting(1, 65537))},
       with({"--all", "--m0"}, counting(1, 65537)),
       {},
       0},
      {"more than 65536 numbers on standard input",
       {.args = {"--strict", "--m0"}, .input = joined(counting(1, 65537))},
       with({"--m0"}, counting(1, 65536)),
       {limit},
       1},
      {"exactly 65536 numbers on standard input",
       {.args = {"--strict", "--m0"}, .input = joined(counting(1, 65536)) + ",;\n"},
       with({"--m0"}, counting(1, 65536)),
       {},
       0},
  };
  for (const auto& k : cases) {
    // Worked out once for each case, outside the inner loop, so the pipe and the terminal run are
    // held to the same text.
    const std::string expected = lines_of(k.printed);
    for (const stream_kind err : {stream_kind::pipe, stream_kind::terminal}) {
      // A copy, because the table is const and only the err stream differs between the two rounds.
      program_run run = k.run;
      run.err = err;
      const program_result result = run_zorvindle(run);
      const char* where =
          err == stream_kind::pipe ? " (standard error a pipe)" : " (standard error a terminal)";
      EXPECT_FALSE(result.timed_out) << k.name << where;
      EXPECT_EQ(result.status, k.status) << k.name << where;
      // Compared inside EXPECT_TRUE because some outputs hold 65536 lines or more; on a failure
      // only the first 300 characters are shown instead of both texts.
      EXPECT_TRUE(result.out == expected) << k.name << where << ": " << result.out.substr(0, 300);
      // What the run writes to a terminal is collected in result.terminal, and what it writes to a
      // pipe in result.err, so the field must follow the kind of stream.
      EXPECT_EQ(split_lines(err == stream_kind::pipe ? result.err : result.terminal), k.err)
          << k.name << where;
    }
  }
  ::unlink(file.c_str());
}

// An observable the mode has not, or --separation without --lyapunov,
// changes nothing: told on a terminal, silent in a pipe, refused with --strict.
TEST(Strict, AnObservableTheModeLacksIsToldOrRefused) {
  // One set of words with an option that may have no effect, and the three ways it is met: silent,
  // told and refused.
  struct unused_case {
    // same_as is the same request without the idle options. When it is empty, the output is
    // compared only between the runs of args themselves.
    std::vector<std::string> args, same_as;
    std::vector<std::string> told;  // on a terminal, without --strict
    // Holds one message where told may hold several: --summary --phases --order --lyapunov --m0
    // gives four notices on a terminal, but --strict stops at the first, the one for --summary.
    std::string refused;            // with it; empty: accepted
  };
  // Appended to the lattice mode's messages only; the circle mode's notices below end without it.
  const std::string kuramoto_only = "; --phases is the oscillators' (--kuramoto)";
  // Shared by the "ignored" and the "does nothing here" wording, so both must give the same
  // reason.
  const std::string no_twin = "without --lyapunov there is no Lyapunov exponent";
  const unused_case cases[] = {
      {{"--phases", "7"},
       {"7"},
       {"zorvindle: ignored '--phases': the lattice mode has no phases" + kuramoto_only},
       "zorvindle: option '--phases' does nothing here: the lattice mode has no phases" + kuramoto_only},
      {{"--lyapunov", "--order", "7"},
       {"--lyapunov", "7"},
       {"zorvindle: ignored '--order': the lattice mode has no order parameter; --order is the oscillators' "
        "(--kuramoto)"},
       "zorvindle: option '--order' does nothing here: the lattice mode has no order parameter; --order is "
       "the "
       "oscillators' (--kuramoto)"},
      {{"--summary", "--phases", "--order", "--lyapunov", "--m0", "7"},
       {"--m0", "7"},
       {"zorvindle: ignored '--summary': the circle mode (--m0) has no summary",
        "zorvindle: ignored '--phases': the circle mode (--m0) has no phases",
        "zorvindle: ignored '--order': the circle mode (--m0) has no order parameter",
        "zorvindle: ignored '--lyapunov': the circle mode (--m0) has no Lyapunov exponent"},
       "zorvindle: option '--summary' does not go with --m0: the circle mode has no summary"},
      {{"--m0", "--lyapunov", "--separation", "2", "7"},
       {"--m0", "7"},
       {"zorvindle: ignored '--lyapunov': the circle mode (--m0) has no Lyapunov exponent",
        "zorvindle: ignored '--separation': the circle mode (--m0) has no Lyapunov exponent"},
       "zorvindle: option '--lyapunov' does not go with --m0: the circle mode has no Lyapunov exponent"},
      {{"--separation", "1e-6", "7"},
       {"7"},
       {"zorvindle: ignored '--separation': " + no_twin},
       "zorvindle: option '--separation' does nothing here: " + no_twin},
      {{"--kuramoto", "--phases", "--separation=1e-6", "7"},
       {"--kuramoto", "--phases", "7"},
       {"zorvindle: ignored '--separation=1e-6': " + no_twin},
       "zorvindle: option '--separation=1e-6' does nothing here: " + no_twin},
      // What each mode has.
      {{"--kuramoto", "--phases", "--order", "--lyapunov", "--separation", "1e-6", "--summary", "7"},
       {},
       {},
       ""},
      {{"--lyapunov", "--separation", "1e-6", "--state", "--summary", "7"}, {}, {}, ""},
  };
  // Three runs for each case: plain, with standard error on a terminal, and with --strict. The
  // plain run is the measure for the other two.
  for (const unused_case& k : cases) {
    const std::string name = joined(k.args, " ");
    const program_result quiet = run_zorvindle({.args = k.args});
    EXPECT_EQ(quiet.status, 0) << name;
    EXPECT_EQ(quiet.err, "") << name;
    // The cases in which the mode has everything asked for leave same_as empty. Calling lines_of
    // on it would give empty text and fail them wrongly.
    if (!k.same_as.empty()) {
      EXPECT_EQ(quiet.out, lines_of(k.same_as)) << name;
    }
    const program_result shown = run_zorvindle({.args = k.args, .err = stream_kind::terminal});
    // The notices may go to the terminal only; the lines on standard output must not change
    // because someone is watching.
    EXPECT_EQ(shown.out, quiet.out) << name;
    // For an accepted set of options told is empty, so this also checks that nothing is said
    // without need.
    EXPECT_EQ(split_lines(shown.terminal), k.told) << name;
    const program_result strict = run_zorvindle({.args = with({"--strict"}, k.args)});
    // An empty refusal means that --strict must change nothing at all: same lines, status 0 and no
    // message.
    if (k.refused.empty()) {
      EXPECT_EQ(strict.status, 0) << name;
      EXPECT_EQ(strict.out, quiet.out) << name;
      EXPECT_EQ(strict.err, "") << name;
    } else {
      EXPECT_EQ(strict.status, 2) << name;
      EXPECT_EQ(strict.out, "") << name;
      // The refusal and the help hint must be the whole of standard error, even where the terminal
      // run gave several notices.
      EXPECT_EQ(split_lines(strict.err), (std::vector<std::string>{k.refused, TRY})) << name;
    }
  }
}

// A bad word has to end its own run with a status the shell can test, and must leave the rest of
// the loop's input alone.
TEST(Strict, AShellLoopOverWordsGoesOnPastABadOne) {
  const std::string path = zorvindle_test::scratch_file("5\nabc\n7\n");
  const std::string loop = std::string("while read -r x; do '") + zorvindle_test::zorvindle_path() +
                           "' --strict --m0 \"$x\" || echo \"status $?\"; done < " + path;
  const program_result result = run_zorvindle({.args = {"-c", loop}, .program = "/bin/sh"});
  // The order matters: the lines for 5, then the failed run's status, then the lines for 7.
  EXPECT_EQ(result.out, lines_of({"--m0", "5"}) + "status 1\n" + lines_of({"--m0", "7"}));
  // The word is argument 3 after --strict and --m0. As this is the whole of standard error, the
  // runs on 5 and 7 must have been silent.
  EXPECT_EQ(result.err, "zorvindle: argument 3: 'abc' is not a number\n");
  ::unlink(path.c_str());
}

// The command offered for a file name is taken from the message and given to a real shell, which
// checks the quoting by its effect rather than by its spelling.
TEST(Strict, TheFileHintPastesIntoSh) {
  // mkdtemp writes the chosen name over the X's, so it needs a writable array and not a string
  // literal.
  char dir_template[] = "/tmp/zorvindle-names-XXXXXX";
  const std::string dir = ::mkdtemp(dir_template);
  // With /numbers.txt this makes a name of 60 characters; a hint that cut it short would name no
  // file, and the cat below would fail.
  const std::string long_dir = "a_rather_long_directory_name_that_goes_on_and_on";
  // Needed before the loop, because ofstream creates a file but not the directory it lies in.
  ASSERT_EQ(::mkdir((dir + "/" + long_dir).c_str(), 0755), 0);
  // A single quote inside the name, a space, and a long path with a slash.
  for (const std::string& name : std::vector<std::string>{"it's.txt", "a b.txt", long_dir + "/numbers.txt"}) {
    // The + binds before the +=, so the name is appended to a temporary path and dir stays as it
    // was. The stream is a temporary too: it is closed at the end of this statement, so the
    // content is on disk before the program looks for it.
    std::ofstream(dir + '/' += name) << "12 34\n";
    for (const bool strict : {true, false}) {
      // With sh -c the first word after the command becomes $0. The name thus reaches the program
      // untouched by shell quoting, even with a quote in it. The cd makes the relative name
      // resolve, and exec puts the program in the shell's place.
      program_run run{.args = {"-c",
                               "cd '" + dir + "' && exec '" + zorvindle_test::zorvindle_path() + "' " +
                                   (strict ? "--strict " : "") + "\"$0\"",
                               name},
                      .in = stream_kind::held,
                      .program = "/bin/sh",
                      .timeout_seconds = 60};
      if (!strict) {
        // Without --strict the word does not keep standard input from being read.
        run.in = stream_kind::pipe;
        // Without --strict the hint is looked for on a terminal, so the text is taken from
        // result.terminal below.
        run.err = stream_kind::terminal;
      }
      const program_result result = run_zorvindle(run);
      const std::string told = strict ? result.err : result.terminal;
      const std::string lead = "to read the file: zorvindle < ";
      const std::size_t at = told.find(lead);
      // Must hold before the name is cut out: npos plus the length of the lead would wrap round to
      // a small offset and yield unrelated text.
      ASSERT_NE(at, std::string::npos) << name << ": " << told;
      std::string quoted = told.substr(at + lead.size());
      // The hint ends at the line end, which is a carriage return and a line feed on a terminal
      // and a line feed alone in a pipe.
      quoted = quoted.substr(0, quoted.find_first_of("\r\n"));
      // The text is put in without further quotes, as a person would paste it, so the shell has to
      // undo the program's own quoting. The same cd is needed because the name is relative.
      const program_result pasted =
          run_zorvindle({.args = {"-c", "cd '" + dir + "' && cat < " += quoted}, .program = "/bin/sh"});
      EXPECT_EQ(pasted.status, 0) << name << ": " << quoted << ": " << pasted.err;
      // Getting the content back shows that the shell opened the very file that was named.
      EXPECT_EQ(pasted.out, "12 34\n") << name << ": " << quoted;
    }
  }
  // The tree holds a subdirectory, so it is removed by rm -rf through the shell; the result is not
  // checked.
  run_zorvindle({.args = {"-c", "rm -rf '" + dir + "'"}, .program = "/bin/sh"});
}

// The input already holds all the numbers a run without --all will use, so waiting for its end
// could bring nothing to the output.
TEST(Strict, WithoutItNothingWaitsForInputItWillNotUse) {
  // A producer that keeps the pipe open after 65536 numbers: the lines and
  // the exit come at once, with or without a person to tell.
  const std::string input = joined(counting(1, 65536));
  // Taken from a run on arguments, which does not depend on the held pipe.
  const std::string expected = lines_of(with({"--m0"}, counting(1, 65536)));
  for (const stream_kind err : {stream_kind::pipe, stream_kind::terminal}) {
    const program_result result = run_zorvindle(
        {.args = {"--m0"}, .input = input, .err = err, .hold_input_open = true, .timeout_seconds = 60});
    // The producer never closes the pipe by itself, so a run that waited for the end would be
    // killed after 60 seconds and fail here.
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.out == expected);
    // Joined so that one check covers both rounds. Reaching the limit is not told either, since
    // whether more numbers follow is still open.
    EXPECT_EQ(result.err + result.terminal, "");
  }
}

// With --strict the exit status depends on whether a 65537th number exists, so here the wait that
// the previous test forbids is required.
TEST(Strict, TheLimitIsSettledByTheInputNotByWhenItComes) {
  // Once the 65536 lines are out, the run waits for what the producer says
  // next: a number is past the limit, delimiters or the end are not.
  const std::string input = joined(counting(1, 65536));
  const std::string expected = lines_of(with({"--m0"}, counting(1, 65536)));
  // Ends in a line feed, unlike the limit text of the first test, because it is compared with the
  // raw standard error.
  const std::string limit =
      "zorvindle: only the first 65536 numbers were processed; --all processes every number\n";
  // The three endings: one more number, delimiters only, and nothing more. std::string() is
  // spelled out because the tuples in the list must all have one type, and a plain "" would make
  // the last member a char pointer.
  for (const auto& [later, status, err] :
       {std::tuple{"5\n", 1, limit}, std::tuple{",;\n\n", 0, std::string()},
        std::tuple{"", 0, std::string()}}) {
    // The later input is held back until 65536 lines have come out. This also checks that the
    // lines are written before the run starts to wait.
    const program_result result = run_zorvindle({.args = {"--m0", "--strict"},
                                                 .input = input,
                                                 .hold_input_open = true,
                                                 .later_after_lines = 65536,
                                                 .later_input = later,
                                                 .timeout_seconds = 120});
    EXPECT_FALSE(result.timed_out) << later;
    // Without this check, a run that left early with status 0 would pass the two cases in which
    // nothing more is said.
    EXPECT_TRUE(result.running_at_later) << later << ": it ended before the producer said more";
    EXPECT_EQ(result.status, status) << later;
    EXPECT_TRUE(result.out == expected) << later;
    EXPECT_EQ(result.err, err) << later;
  }
  // One number more, in the same read: told from the bytes already read.
  const program_result over = run_zorvindle({.args = {"--m0", "--strict"},
                                             .input = joined(counting(1, 65537)),
                                             .hold_input_open = true,
                                             .timeout_seconds = 60});
  // Nothing further is sent and the pipe stays open, so the run can end in time only if it judges
  // by the number it already has.
  EXPECT_FALSE(over.timed_out);
  EXPECT_EQ(over.status, 1);
  EXPECT_EQ(over.err, limit);
}

}  // namespace
}  // namespace zorvindle
