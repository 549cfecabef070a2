// The built executable end to end: arguments, standard input, output, status.
#include <gtest/gtest.h>
#include <sleef.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "models/lattice.hpp"
#include "models/oscillators.hpp"
#include "models/types.hpp"
#include "run_program.hpp"
#include "test_words.hpp"

namespace zorvindle {
namespace {

using zorvindle_test::program_run;
using zorvindle_test::run_zorvindle;
using zorvindle_test::stream_kind;

// The version's second line, from the header the build saw.
std::string sleef_line() {
  // The numbers are macros fixed when the test is compiled, so the expected text agrees with the
  // program only while both are built against the same SLEEF header.
  return "SLEEF " + std::to_string(SLEEF_VERSION_MAJOR) + "." + std::to_string(SLEEF_VERSION_MINOR) + "." +
         std::to_string(SLEEF_VERSION_PATCHLEVEL) + " (--math portable)\n";
}

// The circle lines as printf would write them.
std::string circle_lines(const std::vector<std::uint64_t>& numbers) {
  // The values come from the model functions called in this process, while the program prints its
  // own. A case built this way therefore compares two computations and follows a change in those
  // functions; the literal line for 10 in CircleModeCases does not.
  std::string lines;
  for (const auto n : numbers) {
    const double c = golden_coordinate(n);
    // The buffer has room for the longest line: 20 digits for the number, then twice a tab and at
    // most 321 characters, since the largest double has 309 digits before the point. With the
    // newline and the terminator that is 666 bytes.
    char line[1024];
    std::snprintf(line, sizeof line, "%" PRIu64 "\t%.10f\t%.10f\n", n, c, circle_magnitude(c));
    lines += line;
  }
  return lines;
}

// The summary lines as printf would write them.
std::string summary_lines(const std::vector<std::uint64_t>& numbers, std::int32_t steps, bool oscillators) {
  std::string lines;
  // The run has to come before summarize_state, which reads the state the run has filled. State
  // and summary are declared inside the loop, so a number given twice is computed afresh and gives
  // the same line twice.
  for (const auto n : numbers) {
    state_vector state;
    summary_vector summary;
    if (oscillators) {
      run_oscillators(n, steps, state);
    } else {
      run_lattice(n, steps, state);
    }
    summarize_state(state, summary);
    // The space left is computed as an unsigned difference, so the offset must stay below the
    // buffer size. Eight values of at most 322 characters with their tabs, after a 20-digit
    // number, come to 2596 and keep it there.
    char line[4096];
    // The offset is the length so far without the terminator, so the next value overwrites that
    // terminator. For 5 it starts at 1, and "\t-0.4518240194" adds 14 to make 15.
    int at = std::snprintf(line, sizeof line, "%" PRIu64, n);
    for (const double v : summary)
      at += std::snprintf(line + at, sizeof line - static_cast<std::size_t>(at), "\t%.10f", v);
    lines += line;
    lines += '\n';
  }
  return lines;
}

// The default of 30 must equal the program's own default step count, because cases that pass no
// --steps are compared with lines made by this default.
std::string lattice_lines(const std::vector<std::uint64_t>& numbers, std::int32_t steps = 30) {
  return summary_lines(numbers, steps, false);
}

// Expected lines for runs with --kuramoto. The default of 30 steps is bound to the program's
// default here too, as in the case that reads 12345 and 0 from standard input.
std::string oscillator_lines(const std::vector<std::uint64_t>& numbers, std::int32_t steps = 30) {
  return summary_lines(numbers, steps, true);
}

// The second argument is a count and not an end: counting(1, 65536) ends at 65536, while
// counting(0, 65536) ends at 65535. A count of 0 gives an empty list.
std::vector<std::uint64_t> counting(std::uint64_t from, std::uint64_t count) {
  std::vector<std::uint64_t> numbers;
  for (std::uint64_t k = 0; k < count; ++k) numbers.push_back(from + k);
  return numbers;
}

using zorvindle_test::joined;
using zorvindle_test::number_words;
using zorvindle_test::with;

// A tab goes before each name and none after the last, so the header has the same number of tabs
// as a line of values. The inner += returns the string itself, which lets the name be appended in
// the same expression.
template <std::size_t N>
std::string header_of(const std::array<std::string_view, N>& names) {
  std::string header = "number";
  for (const std::string_view name : names) (header += '\t') += name;
  return header + "\n";
}

// Both headers are derived from the column arrays, so a column added or renamed there changes the
// expected text without an edit here.
const std::string CIRCLE_HEADER = header_of(CIRCLE_COLUMNS);
const std::string SUMMARY_HEADER = header_of(SUMMARY_COLUMNS);

// The one line that tells of numbers dropped at the limit, whatever standard error is.
const std::string LIMIT_TOLD =
    "zorvindle: only the first 65536 numbers were processed; --all processes every number\n";
// On the command line, with the arguments after the limit, which were not read.
std::string limit_told(int unread) {
  // The count is of arguments and not of numbers. After the 65536th number, "65537 --m0" counts as
  // 2, and a lone "--m0" counts as 1 and takes the singular wording.
  return "zorvindle: only the first 65536 numbers were processed; the " + std::to_string(unread) +
         (unread == 1 ? " argument after them was" : " arguments after them were") +
         " not read, options included (--all processes every number)\n";
}
// A count that is no number is told whatever standard error is: the result is another than asked for.
std::string no_count(const char* word) {
  // The word is quoted as it was typed, even when it looks like an option. In "--steps --m0 --m0
  // 5" the first --m0 is used up as the count and named here, and the second still selects the
  // mode.
  return std::string("zorvindle: --steps '") + word + "' holds no number; read as 0 steps\n";
}

// The tables fill these fields by position, so their order matters. A case that stops after the
// output also claims status 0 and an empty standard error, which means an unexpected notice fails
// it.
struct cli_case {
  const char* name;
  program_run run;
  std::string out;
  int status = 0;
  std::string err;
};

// These are EXPECT checks and not ASSERT, so one failing case shows all its differences and the
// cases after it still run. The name is the only thing that tells which row of a table failed.
void expect_run(const cli_case& k) {
  const auto result = run_zorvindle(k.run);
  EXPECT_FALSE(result.timed_out) << k.name;
  EXPECT_EQ(result.out, k.out) << k.name;
  EXPECT_EQ(result.status, k.status) << k.name;
  EXPECT_EQ(result.err, k.err) << k.name;
}

TEST(CommandLine, CircleModeCases) {
  // The largest 64-bit value is reached in two ways: "-1" is negated in unsigned arithmetic as
  // strtoull does, and twenty nines are too large and saturate.
  const std::uint64_t max = 18446744073709551615ULL;
  // In the zero byte case the length 8 is given because a plain literal would end at the first
  // zero, and the literal is split because "\02" would be one octal escape. The 2 that follows the
  // zero is dropped with its run, which leaves 1, 3 and 4. In the long line case 4093 spaces put
  // the digits of 12345 across offset 4096.
  const cli_case cases[] = {
      {"the worked line", {.args = {"--m0", "10"}}, "10\t5.2343212084\t0.7196324029\n"},
      {"no arguments, empty input", {}, ""},
      {"numbers from standard input", {.args = {"--m0"}, .input = "1 2\n10"}, circle_lines({1, 2, 10})},
      {"a rejected word still reads standard input",
       {.args = {"abc", "--m0"}, .input = "3"},
       circle_lines({3})},
      {"--steps consumes --m0 as its count",
       {.args = {"--steps", "--m0", "--m0", "5"}},
       circle_lines({5}),
       0,
       no_count("--m0")},
      {"circle wins over oscillators", {.args = {"--kuramoto", "--m0", "7"}}, circle_lines({7})},
      {"options after the numbers apply", {.args = {"7", "--kuramoto", "--m0"}}, circle_lines({7})},
      {"strtoull words",
       {.args = {"--m0", "-1", "+7", "12abc", "3.9", "0x1F", "x"}},
       circle_lines({max, 7, 12, 3, 0})},
      {"twenty nines saturate", {.args = {"--m0", "99999999999999999999"}}, circle_lines({max})},
      {"zero prints infinity and NaN", {.args = {"--m0", "0"}}, circle_lines({0})},
      {"numbers given twice print twice", {.args = {"--m0", "4", "4"}}, circle_lines({4, 4})},
      {"standard input ignored when arguments give numbers",
       {.args = {"--m0", "2"}, .input = "3"},
       circle_lines({2})},
      {"all the delimiters", {.args = {"--m0"}, .input = "1,2;3\t4\r\n5"}, circle_lines({1, 2, 3, 4, 5})},
      {"delimiters only", {.args = {"--m0"}, .input = ",;\n,,\n;;"}, ""},
      {"a token is never cut by a long line",
       {.args = {"--m0"}, .input = std::string(4093, ' ') + "12345\n" + std::string(100000, ',') + "678"},
       circle_lines({12345, 678})},
      {"a zero byte ends only its digit run",
       {.args = {"--m0"},
        .input = std::string("1\0"
                             "2 3\0\n4",
                             8)},
       circle_lines({1, 3, 4})},
      {"65536 numbers on the command line",
       {.args = with({"--m0"}, number_words(1, 65537))},
       circle_lines(counting(1, 65536)),
       0,
       limit_told(1)},
      {"70000 numbers on standard input",
       {.args = {"--m0"}, .input = joined(number_words(0, 70000))},
       circle_lines(counting(0, 65536)),
       0,
       LIMIT_TOLD},
      {"a header", {.args = {"--header", "--m0", "10", "2"}}, CIRCLE_HEADER + circle_lines({10, 2})},
      {"a header after --steps is its count",
       {.args = {"--m0", "--steps", "--header", "2"}},
       circle_lines({2}),
       0,
       no_count("--header")},
      {"a header and no number", {.args = {"--header", "--m0"}}, CIRCLE_HEADER},
      {"a directory as standard input",
       {.args = {"--m0"}, .in = stream_kind::path, .in_path = "/"},
       "",
       1,
       "zorvindle: read error: Is a directory\n"},
      {"a closed standard input",
       {.args = {"--m0"}, .in = stream_kind::closed},
       "",
       1,
       "zorvindle: read error: Bad file descriptor\n"},
      {"a full standard output",
       {.args = {"--m0", "1"}, .out = stream_kind::path, .out_path = "/dev/full"},
       "",
       1,
       "zorvindle: write error: No space left on device\n"},
      {"a closed standard output",
       {.args = {"--m0", "1"}, .out = stream_kind::closed},
       "",
       1,
       "zorvindle: write error: Bad file descriptor\n"},
  };
  // The error rows cover both ends of the run: a directory or a closed descriptor on input, and a
  // full device or a closed descriptor on output. They share status 1 and differ in the system's
  // message, so these texts depend on the platform's wording.
  for (const auto& k : cases) expect_run(k);
}

TEST(CommandLine, SummaryModeCases) {
  const std::uint64_t max = 18446744073709551615ULL;
  // Two rows share this line: --steps 0, and --steps with --m0 as its count, which reads as 0. Its
  // digits are written out, so a change in the model functions shows here, where lines computed by
  // summary_lines would change along with it.
  const std::string five_without_steps =
      "5\t-0.4518240194\t-1.3622983504\t6.8228792308\t0.0000000000\t-0.2555909502\t0.4706618227\t"
      "-0.6011720046\t0.7454643004\n";
  // A count is read up to the first character that does not fit, so 1e3 is 1 step, and a count too
  // large becomes 2147483647. In the saturated row the later --steps -1 wins and no step runs, yet
  // the notice about the first count is still expected. In the last two rows the 1 after --steps
  // is a count and does not use up one of the 65536 numbers.
  const cli_case cases[] = {
      {"the worked lattice line", {.args = {"--steps", "0", "5"}}, five_without_steps},
      {"--steps takes --m0 as a count of 0",
       {.args = {"--steps", "--m0", "5"}},
       five_without_steps,
       0,
       no_count("--m0")},
      // The GNU form, and the ways it is told when it does not hold a count.
      {"--steps=5", {.args = {"--steps=5", "5", "6"}}, lattice_lines({5, 6}, 5)},
      {"--steps=1e3 is 1 step, told",
       {.args = {"--steps=1e3", "5"}},
       lattice_lines({5}, 1),
       0,
       "zorvindle: --steps '1e3' read as 1 step\n"},
      {"a saturated count, told",
       {.args = {"--steps", "99999999999", "--steps", "-1", "5"}},
       lattice_lines({5}, 0),
       0,
       "zorvindle: --steps '99999999999' read as 2147483647 steps\n"},
      {"--steps= has no count: told, and the count stays",
       {.args = {"--steps=", "5"}},
       lattice_lines({5}),
       0,
       "zorvindle: ignored '--steps=': no count follows it\n"},
      {"a job count read as another, told; the lines are the same",
       {.args = {"--jobs", "2.5", "--kuramoto", "5"}},
       oscillator_lines({5}),
       0,
       "zorvindle: --jobs '2.5' read as 2 jobs\n"},
      {"a value given to an option that takes none is a word meant as an option",
       {.args = {"--all=1", "5"}},
       lattice_lines({5}),
       0,
       "zorvindle: ignored '--all=1': not an option; did you mean '--all'?\n"},
      {"the worked oscillator lines",
       {.args = {"--kuramoto", "1", "2", "7"}},
       "1\t-0.2640307530\t-0.8814997252\t2.3624612360\t0.2857142857\t0.3139798557\t0.6145152281\t"
       "-2.0969436609\t1.7458186835\n"
       "2\t-1.5906847994\t-1.2994473495\t0.1332306244\t0.7142857143\t-0.1441141831\t0.0849234349\t"
       "1.0478814654\t1.0952409141\n"
       "7\t-0.7580018065\t-1.5350902676\t4.3370370327\t0.0000000000\t-0.2740867734\t0.2660004681\t"
       "-0.7539957576\t1.1717500352\n"},
      {"default mode and step count",
       {.args = {"1", "2", "7", "0", "0", "-1"}},
       lattice_lines({1, 2, 7, 0, 0, max})},
      {"--steps applies to numbers before it",
       {.args = {"5", "--steps", "2", "6"}},
       lattice_lines({5, 6}, 2)},
      {"a header, lattice", {.args = {"1", "--header"}}, SUMMARY_HEADER + lattice_lines({1})},
      {"a header, oscillators",
       {.args = {"--kuramoto", "--header"}, .input = "7\n"},
       SUMMARY_HEADER + oscillator_lines({7})},
      {"the last --steps wins", {.args = {"--steps", "9", "5", "--steps", "3"}}, lattice_lines({5}, 3)},
      {"a negative count runs no step", {.args = {"--steps", "-4", "7"}}, lattice_lines({7}, 0)},
      {"a negative count for the oscillators",
       {.args = {"--kuramoto", "--steps", "-4", "7"}},
       oscillator_lines({7}, 0)},
      {"--steps alone reads standard input",
       {.args = {"--steps"}, .input = "3 4"},
       lattice_lines({3, 4}),
       0,
       "zorvindle: ignored '--steps' at the end: no count follows it\n"},
      {"--steps 5 alone reads standard input",
       {.args = {"--steps", "5"}, .input = "3\n4\n"},
       lattice_lines({3, 4}, 5)},
      {"only rejected words read standard input", {.args = {"abc"}, .input = "8"}, lattice_lines({8})},
      {"oscillators from standard input",
       {.args = {"--kuramoto"}, .input = "12345;0"},
       oscillator_lines({12345, 0})},
      {"arguments after the 65536th number are ignored",
       {.args = with({"--steps", "1"}, number_words(1, 65537), std::vector<std::string>{"--m0"})},
       lattice_lines(counting(1, 65536), 1),
       0,
       limit_told(2)},
      {"only options after the 65536th number: none dropped, and the option not read is told",
       {.args = with({"--steps", "1"}, number_words(1, 65536), std::vector<std::string>{"--m0"})},
       lattice_lines(counting(1, 65536), 1),
       0,
       limit_told(1)},
  };
  for (const auto& k : cases) expect_run(k);
}

// "--name=value" is "--name value", for every option that takes a value.
TEST(CommandLine, EveryValueTakesTheGnuForm) {
  // The file holds 1 to 30 and is offered to both runs of a pair by path, so each reads it from
  // the start. It matters for the --shard pair, which has no number among its arguments; the
  // others take their numbers from the command line.
  const std::string path = zorvindle_test::scratch_file(zorvindle_test::joined(number_words(1, 30)));
  // Each pair holds the same request twice, first with "=" and then with separate words. The value
  // -1.5 is included because, standing alone, it begins like an option and could also be read as a
  // number.
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> pairs = {
      {{"--kuramoto", "--coupling=2", "--dt=0.02", "--steps=5", "7"},
       {"--kuramoto", "--coupling", "2", "--dt", "0.02", "--steps", "5", "7"}},
      {{"--format=exact", "--jobs=4", "--coupling=-1.5", "1", "2", "3"},
       {"--format", "exact", "--jobs", "4", "--coupling", "-1.5", "1", "2", "3"}},
      {{"--shard=1/3", "--m0"}, {"--shard", "1/3", "--m0"}},
  };
  for (const auto& [glued, spaced] : pairs) {
    const auto one = run_zorvindle({.args = glued, .in = stream_kind::path, .in_path = path});
    const auto other = run_zorvindle({.args = spaced, .in = stream_kind::path, .in_path = path});
    EXPECT_EQ(one.status, 0) << glued[0];
    // Two empty outputs would be equal as well, so without this check the comparison of the two
    // forms could pass with nothing printed.
    EXPECT_FALSE(one.out.empty()) << glued[0];
    EXPECT_EQ(one.out, other.out) << glued[0];
    EXPECT_EQ(one.err, "") << glued[0];
  }
  // The value stands in the same word: a word after the option is no value of it.
  EXPECT_EQ(
      run_zorvindle({.args = {"--kuramoto", "--coupling=", "2", "7"}}).err,
      "zorvindle: option '--coupling' requires a value\nTry 'zorvindle --help' for more information.\n");
  ::unlink(path.c_str());
}

TEST(CommandLine, HelpAndVersion) {
  // The text is fetched once and then serves twice: its content is checked piece by piece, and the
  // table below expects it whole from other command lines.
  const std::string help = run_zorvindle({.args = {"--help"}}).out;
  // Searching backwards from position 0 can match only at the very start, so this is a test for a
  // prefix. A plain find would also accept the usage lines further down.
  EXPECT_EQ(help.rfind("Usage: zorvindle [OPTION]... [NUMBER]...\n"
                       "       zorvindle --shard K/N [OPTION]... < FILE\n",
                       0),
            0u)
      << help;
  // The leading spaces and newlines in these pieces are part of the check. They tie an option to
  // its own entry in the list, with its indentation, where the bare name could also be found in
  // running text.
  for (const char* word : {"  --steps N     steps",
                           "  --coupling K  how strongly",
                           "  --dt H        the oscillators'",
                           "  --format F    how values",
                           "\n                exact (the shortest",
                           "  --separation D\n                the twin's offset",
                           "--steps=5",
                           "--kuramoto",
                           "--m0",
                           "--state",
                           "--trace",
                           "--header",
                           "--help",
                           "--version",
                           "standard input",
                           "log_kurtosis",
                           "state_7",
                           "  --summary ",
                           "  --phases ",
                           "  --order ",
                           "  --lyapunov ",
                           "phase_7",
                           "order_psi",
                           "Exit status",
                           "man zorvindle"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
  // The paragraphs as one line each: the observables' order, and the new usage errors in the exit status.
  std::string flowing = help;
  // Only the copy is flattened, because the width check below needs the newlines of the original.
  // One newline becomes one space, so a phrase is found across a line break only if the next line
  // starts without indentation.
  std::replace(flowing.begin(), flowing.end(), '\n', ' ');
  for (const char* words :
       {"their columns come in the order summary, state, phases, order, lyapunov",
        "2 for a bad or missing value of --coupling, --dt, --replicas, --seed, --separation,",
        "for options that do not go together (--transient that leaves no step for --lyapunov "
        "or --average, --average with --phases,",
        "or --trace with --m0; --dt, --phases or --order without --kuramoto; "
        "--seed without --replicas; --separation without --lyapunov; "
        "--transient without --trace, --lyapunov or --average; --full without --column)"})
    EXPECT_NE(flowing.find(words), std::string::npos) << words;
  // Every line fits a terminal of 80 columns.
  for (std::size_t from = 0, end = 0; (end = help.find('\n', from)) != std::string::npos; from = end + 1)
    EXPECT_LT(end - from, 80U) << help.substr(from, end - from);
  // The version output is two lines: the project's version, which the build passes in as a macro,
  // and the SLEEF line, which brings its own newline.
  const std::string version = std::string("zorvindle ") + ZORVINDLE_PROJECT_VERSION + "\n" + sleef_line();
  // Standard input stays open and unread: a run that read it would wait until killed.
  const auto unread = [](std::vector<std::string> args) {
    // A run that waits for input is ended after 60 seconds and then fails the timed_out check in
    // expect_run. The same limit covers the row with 65536 numbers, so it has to leave time for
    // that work too.
    return program_run{.args = std::move(args), .in = stream_kind::held, .timeout_seconds = 60};
  };
  // Position decides: --help counts only where it is read as an option, so it does nothing as the
  // count of --steps or after the 65536th number. The lookalikes row does not use the held input,
  // because its words give no number and the program goes on to read the 3.
  const cli_case cases[] = {
      {"help alone", unread({"--help"}), help},
      {"version alone", unread({"--version"}), version},
      {"help among numbers and options", unread({"1", "--m0", "--help", "2"}), help},
      {"the first of the two wins", unread({"--version", "--help"}), version},
      {"no header with the help", unread({"--header", "--help"}), help},
      {"no header with the version", unread({"--version", "--header"}), version},
      {"the first of the two wins, other order", unread({"--steps", "3", "--help", "--version"}), help},
      {"--steps takes --help as its count", unread({"--steps", "--help", "5"}), lattice_lines({5}, 0), 0,
       no_count("--help")},
      {"not looked at after the 65536th number",
       unread(with({"--m0"}, number_words(1, 65536), std::vector<std::string>{"--help"})),
       circle_lines(counting(1, 65536)), 0, limit_told(1)},
      {"lookalikes are ordinary words, told with the option meant",
       {.args = {"-h", "--Help", "--help=1", "--versions", "-help"}, .input = "3"},
       lattice_lines({3}),
       0,
       "zorvindle: ignored '-h': not an option; did you mean '--help'?\n"
       "zorvindle: ignored '--Help': not an option; did you mean '--help'?\n"
       "zorvindle: ignored '--help=1': not an option; did you mean '--help'?\n"
       "zorvindle: ignored '--versions': not an option; did you mean '--version'?\n"
       "zorvindle: ignored '-help': not an option; did you mean '--help'?\n"},
      {"help on a full standard output",
       {.args = {"--help"}, .out = stream_kind::path, .out_path = "/dev/full"},
       "",
       1,
       "zorvindle: write error: No space left on device\n"},
  };
  for (const auto& k : cases) expect_run(k);
}

// The fields of each line after the number, as written.
std::vector<std::vector<std::string>> fields_of(const std::string& out) {
  std::vector<std::vector<std::string>> lines;
  // Each line has to end in a newline, because the next one is taken to start at end + 1. Empty
  // output gives no lines at all.
  for (std::size_t at = 0; at < out.size();) {
    const std::size_t end = out.find('\n', at);
    std::vector<std::string> fields;
    // The position always rests on the tab before a field. For "5\tnan\n" it starts at 1, the end
    // is 5, and the three characters from 2 give "nan". If the line holds only a number, the first
    // tab found lies past the end and the list of fields stays empty.
    for (std::size_t from = out.find('\t', at); from < end;) {
      // The next tab may belong to a later line or not exist, so the end of this line caps it;
      // this is how the last field gets its length.
      const std::size_t next = std::min(out.find('\t', from + 1), end);
      fields.push_back(out.substr(from + 1, next - from - 1));
      from = next;
    }
    lines.push_back(fields);
    at = end + 1;
  }
  return lines;
}

// For runs that must succeed in silence: a mere notice on standard error counts as a failure here.
// The failure is recorded with the arguments, and the fields are returned all the same.
std::vector<std::vector<std::string>> fields_of_run(const std::vector<std::string>& args) {
  const auto result = run_zorvindle({.args = args});
  EXPECT_EQ(result.status, 0) << joined(args, " ") << ": " << result.err;
  EXPECT_EQ(result.err, "") << joined(args, " ");
  return fields_of(result.out);
}

// These are the two ends of the 64-bit range and some values between, kept as words since they are
// appended to argument lists. The order matters: the order parameter test treats index 0, the
// number 0, differently.
const std::vector<std::string> OBSERVED = {"0", "1", "7", "12345", "18446744073709551615"};

// Asked together, the observables' columns are those of each alone, in the
// order summary, state, phases, order, lyapunov, whatever order they are asked in.
TEST(CommandLine, ObservablesAskedTogetherAreEachAloneInTheirOrder) {
  struct mode_case {
    std::vector<std::string> mode;
    std::vector<std::string> options;  // in the order of the columns
  };
  // The lattice has three options and the oscillators five, because --phases and --order without
  // --kuramoto are a usage error.
  for (const mode_case& m :
       {mode_case{{}, {"--summary", "--state", "--lyapunov"}},
        mode_case{{"--kuramoto"}, {"--summary", "--state", "--phases", "--order", "--lyapunov"}}}) {
    // The fields are compared as text, so the exact format is asked for: with ten decimals, values
    // that differ further down would look equal.
    const std::vector<std::string> base = with(m.mode, {"--steps", "40", "--format", "exact"}, OBSERVED);
    // The indices are the option, then the number's place in OBSERVED, then the field. The summary
    // comes first in both lists, so alone[0] is also what a run with no observable must print.
    std::vector<std::vector<std::vector<std::string>>> alone;
    alone.reserve(m.options.size());
    for (const std::string& option : m.options) alone.push_back(fields_of_run(with({option}, base)));
    // Nothing asked, or only the summary: the summary.
    EXPECT_EQ(fields_of_run(base), alone[0]);
    // Each bit of the set stands for one option, so the loop visits all combinations. That leaves
    // 4 of two or more options for the lattice and 26 for the oscillators, and each of them is run
    // twice.
    for (unsigned set = 1; set < (1U << m.options.size()); ++set) {
      // Clearing the lowest bit leaves zero when there was just one: 4 & 3 is 0 and is skipped, 6
      // & 5 is 4 and is kept.
      if ((set & (set - 1)) == 0) continue;  // one alone
      std::vector<std::string> asked, reversed;
      std::vector<std::vector<std::string>> expected(OBSERVED.size());
      for (std::size_t k = 0; k < m.options.size(); ++k) {
        if ((set & (1U << k)) == 0) continue;
        asked.push_back(m.options[k]);
        // Inserting at the front turns the order round while the expected fields are still
        // appended in column order. For set 5 of the lattice the options are --lyapunov --summary,
        // and the summary's columns must still come first.
        reversed.insert(reversed.begin(), m.options[k]);
        for (std::size_t n = 0; n < OBSERVED.size(); ++n)
          expected[n].insert(expected[n].end(), alone[k][n].begin(), alone[k][n].end());
      }
      EXPECT_EQ(fields_of_run(with(asked, base)), expected) << joined(asked, " ");
      // The reversed options also stand after the numbers, so this run varies both their order and
      // their place on the command line.
      EXPECT_EQ(fields_of_run(with(base, reversed)), expected) << joined(reversed, " ");
    }
  }
  // The issue's own example: one run of 20000 steps for two observables.
  const std::vector<std::string> example = {"--kuramoto", "--steps", "20000", "7"};
  // There is one number, so each result has a single line, and the expected line is the fields of
  // --order followed by those of --lyapunov.
  const auto order = fields_of_run(with({"--order"}, example));
  const auto lyapunov = fields_of_run(with({"--lyapunov"}, example));
  EXPECT_EQ(fields_of_run(with({"--order", "--lyapunov"}, example)),
            (std::vector<std::vector<std::string>>{with(order[0], lyapunov[0])}));
}

// Two NaNs count as equal whatever their bits, which == would deny. Otherwise the bits decide, so
// 0.0 and -0.0 are different here although == calls them equal.
bool same_double(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) ||
         std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// order_r and order_psi from the run's own phases, as printed, summed here.
TEST(CommandLine, TheOrderParameterSumsTheCosinesAndSinesOfThePrintedPhases) {
  for (const char* steps : {"0", "1", "30", "3000"}) {
    for (const char* coupling : {"3", "0.05"}) {
      // The exact format lets strtod give back the very doubles the program had; rounded phases
      // would make the comparison by bits below meaningless.
      const auto lines = fields_of_run(with({"--kuramoto", "--phases", "--order", "--format", "exact",
                                             "--steps", steps, "--coupling", coupling},
                                            OBSERVED));
      ASSERT_EQ(lines.size(), OBSERVED.size());
      for (std::size_t n = 0; n < lines.size(); ++n) {
        // The phases fill the first NODE_COUNT fields, then come order_r and order_psi. The check
        // is an ASSERT because the code below indexes the fields without looking at the size
        // again.
        ASSERT_EQ(lines[n].size(), NODE_COUNT + 2);
        double c = 0.0, sn = 0.0;
        for (std::size_t i = 0; i < NODE_COUNT; ++i) {
          const double theta = std::strtod(lines[n][i].c_str(), nullptr);
          // The results are compared bit for bit, so the additions must keep this order, from node
          // 0 upwards and starting at zero. Another order of summing, or hypot for the root below,
          // could change the last bit.
          c = c + std::cos(theta);
          sn = sn + std::sin(theta);
        }
        double q = c * c;
        q = q + sn * sn;
        // The factor is one eighth, so it fits a NODE_COUNT of 8 and must change with it. As a
        // power of two it adds no rounding of its own to an ordinary value.
        const double r = std::sqrt(q) * 0.125, psi = std::atan2(sn, c);
        const std::string where = OBSERVED[n] + ", " + steps + " steps, K " + coupling;
        EXPECT_TRUE(same_double(std::strtod(lines[n][NODE_COUNT].c_str(), nullptr), r))
            << where << ": " << lines[n][NODE_COUNT];
        EXPECT_TRUE(same_double(std::strtod(lines[n][NODE_COUNT + 1].c_str(), nullptr), psi))
            << where << ": " << lines[n][NODE_COUNT + 1];
        // The number 0 is left out of the range check. For the others a NaN would fail it, since r
        // >= 0 is then false, whereas same_double accepts a NaN on both sides.
        if (n > 0) {
          EXPECT_TRUE(r >= 0 && r <= 1 + 1e-15) << where;  // 1 up to rounding
        }
      }
    }
  }
}

// The exponent does not hang on the offset the twin starts at, but the
// offset is the one given; with no step it is NaN.
TEST(CommandLine, TheSeparationIsTheTwinsOffset) {
  for (const std::vector<std::string>& mode : {std::vector<std::string>{}, {"--kuramoto"}}) {
    // The numbers run from 1 to 12 in order, which is why a failure below names the number as n +
    // 1.
    const std::vector<std::string> base =
        with(mode, {"--lyapunov", "--steps", "1000", "--format", "exact"}, number_words(1, 12));
    const std::string default_out = run_zorvindle({.args = base}).out;
    EXPECT_EQ(run_zorvindle({.args = with(base, {"--separation", "1e-9"})}).out, default_out);
    // The hexadecimal word is the double nearest to 1e-9, so this run and the one before must both
    // match the default offset to the last character. It also covers the form with "=".
    EXPECT_EQ(run_zorvindle({.args = with(base, {"--separation=0x1.12e0be826d695p-30"})}).out, default_out);
    const auto one = fields_of(default_out);
    for (const char* separation : {"1e-7", "3e-9"}) {
      const std::string out = run_zorvindle({.args = with(base, {"--separation", separation})}).out;
      // Without this check an option that was read and then ignored would pass, because the
      // exponents compared below are meant to be close anyway.
      EXPECT_NE(out, default_out) << separation;
      const auto other = fields_of(out);
      ASSERT_EQ(other.size(), one.size());
      for (std::size_t n = 0; n < one.size(); ++n) {
        const double a = std::strtod(one[n][0].c_str(), nullptr),
                     b = std::strtod(other[n][0].c_str(), nullptr);
        // The tolerance is relative, one part in ten thousand: an exponent of 0.5 may differ by
        // 0.00005.
        EXPECT_NEAR(b, a, 1e-4 * std::fabs(a)) << n + 1 << ", " << separation;
      }
    }
    // A negative count runs no step, so -3 must give the same two lines as 0.
    for (const char* steps : {"0", "-3"}) {
      EXPECT_EQ(run_zorvindle({.args = with(mode, {"--lyapunov", "--steps", steps, "5", "7"})}).out,
                "5\tnan\n7\tnan\n");
    }
  }
}

// A bad or missing --separation is a usage error with or without --strict,
// as a bad --coupling is: an exponent at another offset would be a wrong result.
TEST(CommandLine, ABadSeparationEndsTheRunBeforeAnyOutput) {
  struct bad_case {
    std::vector<std::string> args;
    std::string told;
  };
  const std::string above_zero = " is not a finite real number above 0\n";
  // An empty word of its own is a value and is rejected as '', while "--separation=" or the option
  // at the end has no value at all and gets the other message. The option takes the next word
  // whatever it is, so --kuramoto is reported as a bad value. 1e999 is too large for a double and
  // is told like inf.
  const bad_case cases[] = {
      {{"--lyapunov", "--separation", "0", "7"}, "zorvindle: --separation: '0'" + above_zero},
      {{"--lyapunov", "--separation", "-0", "7"}, "zorvindle: --separation: '-0'" + above_zero},
      {{"--lyapunov", "--separation", "-1", "7"}, "zorvindle: --separation: '-1'" + above_zero},
      {{"--kuramoto", "--lyapunov", "--separation", "nan", "7"},
       "zorvindle: --separation: 'nan'" + above_zero},
      {{"--lyapunov", "--separation", "inf", "7"}, "zorvindle: --separation: 'inf'" + above_zero},
      {{"--lyapunov", "--separation", "1e999", "7"}, "zorvindle: --separation: '1e999'" + above_zero},
      {{"--lyapunov", "--separation", "1e-9x", "7"}, "zorvindle: --separation: '1e-9x'" + above_zero},
      {{"--lyapunov", "--separation", "", "7"}, "zorvindle: --separation: ''" + above_zero},
      {{"--lyapunov", "--separation", "--kuramoto", "7"},
       "zorvindle: --separation: '--kuramoto'" + above_zero},
      // Also where it would change nothing: the value is wrong as given.
      {{"--m0", "--separation", "0", "7"}, "zorvindle: --separation: '0'" + above_zero},
      {{"--lyapunov", "7", "--separation"}, "zorvindle: option '--separation' requires a value\n"},
      {{"--lyapunov", "--separation=", "7"}, "zorvindle: option '--separation' requires a value\n"},
  };
  for (const bad_case& k : cases) {
    for (const bool strict : {false, true}) {
      // In the strict run the option goes in front, so that it cannot become the value of a
      // --separation that stands last.
      const auto args = strict ? with({"--strict"}, k.args) : k.args;
      // Standard input stays open: a run that read it would wait.
      const auto result = run_zorvindle({.args = args, .in = stream_kind::held, .timeout_seconds = 60});
      // Status 2 marks a usage error, apart from the status 1 of failed reads, failed writes and
      // exhausted memory.
      EXPECT_EQ(result.status, 2) << joined(args, " ");
      EXPECT_EQ(result.out, "") << joined(args, " ");
      EXPECT_EQ(result.err, k.told + "Try 'zorvindle --help' for more information.\n") << joined(args, " ");
    }
  }
}

TEST(CommandLine, OutOfMemory) {
  // The twin of the program whose malloc fails for the number list.
  const auto result = run_zorvindle({.args = {"--m0", "1"},
                                     .input = "2\n",
                                     .environment = {"ZORVINDLE_FAULT=list-alloc"},
                                     .program = ZORVINDLE_FAULTS_EXE});
  // The environment variable selects the failing allocation. Nothing may be printed before it,
  // although the command line already holds a valid number, and the run must end with a message
  // and status 1.
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "zorvindle: out of memory\n");
  EXPECT_EQ(result.status, 1);
}

}  // namespace
}  // namespace zorvindle
