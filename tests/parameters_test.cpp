// --coupling, --dt and --format end to end: each value is the library's
// double for the same parameters, every digit of it with exact and hex;
// a bad value is a usage error; a parameter a mode has not changes nothing.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zorvindle/zorvindle.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>
#include <zorvindle/zorvindle.hpp>

#include "literal_lattice.hpp"
#include "models/lattice.hpp"
#include "models/oscillators.hpp"
#include "models/types.hpp"
#include "run_program.hpp"
#include "test_words.hpp"

namespace zorvindle {
namespace {

using zorvindle_test::joined;
using zorvindle_test::number_words;
using zorvindle_test::program_run;
using zorvindle_test::run_zorvindle;
using zorvindle_test::stream_kind;
using zorvindle_test::with;

// 0 (NaNs and infinities), the smallest and largest numbers, a few between.
const std::vector<std::uint64_t> NUMBERS = {0, 1, 2, 7, 12345, 18446744073709551615ULL};

// The decimal words given to the program for the integers the library takes directly, so both
// routes start from the same numbers, up to 18446744073709551615.
std::vector<std::string> words_of(const std::vector<std::uint64_t>& numbers) {
  std::vector<std::string> words;
  words.reserve(numbers.size());
  for (const std::uint64_t n : numbers) words.push_back(std::to_string(n));
  return words;
}

// Splits the program's output at newlines, and each line at tabs. Each line must end in a newline,
// since the next one starts at end + 1. Empty fields are kept: "a\t\tb\n" gives three fields, and
// an empty line gives one empty field.
std::vector<std::vector<std::string>> fields_of(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    std::vector<std::string> fields;
    for (std::size_t from = at;;) {
      const std::size_t tab = text.find('\t', from);
      // The search for a tab runs over the whole text, so a tab past end belongs to a later line,
      // and the rest of this one is its last field. In "5\t1\n7\t2\n" the first line ends at 3:
      // the tab at 1 gives "5", the next is at 5, so "1" closes the line.
      if (tab == std::string::npos || tab > end) {
        fields.push_back(text.substr(from, end - from));
        break;
      }
      fields.push_back(text.substr(from, tab - from));
      from = tab + 1;
    }
    lines.push_back(fields);
    at = end + 1;
  }
  return lines;
}

// The same double, a NaN as any NaN of the same sign.
bool same_double(double a, double b) {
  // A NaN's text keeps no more than its sign, so payload bits can't be asked for after a trip
  // through strtod. A NaN against a number is false.
  if (std::isnan(a) || std::isnan(b))
    return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
  // Comparing bits tells 0.0 from -0.0, which == would take as equal.
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Ties a kind of the library to the options that make the program print the same values. The name
// serves failure messages.
struct kind_case {
  const char* name;
  int kind;
  std::vector<std::string> args;
};
// The lattice summary has no option of its own, as it is what the program prints without a mode.
// The defaults test below finds the oscillators by their first option, so --kuramoto has to stay
// in front.
const kind_case KINDS[] = {
    {"circle", ZORVINDLE_KIND_CIRCLE, {"--m0"}},
    {"lattice", ZORVINDLE_KIND_LATTICE, {}},
    {"lattice state", ZORVINDLE_KIND_LATTICE_STATES, {"--state"}},
    {"lattice trace", ZORVINDLE_KIND_LATTICE_TRAJECTORY, {"--trace", "--state"}},
    {"oscillators", ZORVINDLE_KIND_OSCILLATORS, {"--kuramoto"}},
    {"oscillators state", ZORVINDLE_KIND_OSCILLATORS_STATES, {"--kuramoto", "--state"}},
    {"oscillators trace", ZORVINDLE_KIND_OSCILLATORS_TRAJECTORY, {"--kuramoto", "--trace", "--state"}},
};

// The program has one --coupling for both models while the library has a setting for each, hence
// two fields. They differ only in the row that leaves the option out.
struct parameters_case {
  std::vector<std::string> args;  // as the program takes them
  double lattice_coupling, oscillators_coupling, dt;
};
// The first row is the defaults. "0x1.8p+1" is 1.5 times 2, so 3. In the last row --coupling is
// given twice and the later value, 2.5, counts.
const parameters_case PARAMETERS[] = {
    {{}, 0.4812118250596035, 3, 0.01},
    {{"--coupling", "0"}, 0, 0, 0.01},
    {{"--coupling", "-1.5", "--dt", "-0.02"}, -1.5, -1.5, -0.02},
    {{"--coupling", "0x1.8p+1", "--dt", "1e-3"}, 3, 3, 0.001},
    {{"--coupling", "10", "--coupling", "2.5", "--dt", "0.05"}, 2.5, 2.5, 0.05},
};

// The library's values of the kind for the numbers, with these parameters.
std::vector<double> library_values(const kind_case& kind, const parameters_case& parameters,
                                   std::int32_t steps) {
  zorvindle::context context(1);
  // All the parameters are set whatever the kind, so a kind that reads one it has no use for would
  // show up as a difference from the program's output.
  context.set(ZORVINDLE_STEPS, steps);
  context.set(ZORVINDLE_LATTICE_COUPLING, parameters.lattice_coupling);
  context.set(ZORVINDLE_OSCILLATORS_COUPLING, parameters.oscillators_coupling);
  context.set(ZORVINDLE_OSCILLATORS_DT, parameters.dt);
  // The number of values depends on the steps as well as the kind, because a trajectory has a row
  // for the start and one after each step.
  std::vector<double> values(NUMBERS.size() * zorvindle_values_per_number(kind.kind, steps));
  EXPECT_TRUE(context.run(kind.kind, NUMBERS, values));
  return values;
}

// Every real field of every line, read back with strtod, is the library's
// double; hex fields are what "%a" prints and exact ones what to_chars
// prints; the numbers and step counts stay integers.
TEST(Parameters, EveryValueIsTheLibrarysForTheSameParametersToTheLastBit) {
  // Must agree with the "--steps" word in args below: the library's run and the count of lines per
  // number both rest on it.
  const std::int32_t steps = 3;
  for (const kind_case& kind : KINDS) {
    for (const parameters_case& parameters : PARAMETERS) {
      const std::vector<double> expected = library_values(kind, parameters, steps);
      const bool trace = kind.kind == ZORVINDLE_KIND_LATTICE_TRAJECTORY ||
                         kind.kind == ZORVINDLE_KIND_OSCILLATORS_TRAJECTORY;
      for (const char* format : {"exact", "hex"}) {
        SCOPED_TRACE(testing::Message() << kind.name << " " << format << " " << joined(parameters.args, " "));
        const std::vector<std::string> args =
            with(kind.args, parameters.args, std::vector<std::string>{"--steps", "3", "--format", format});
        // A parameter the circle mode has not changes nothing there.
        const auto result = run_zorvindle({.args = with(args, words_of(NUMBERS))});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        std::size_t at = 0;
        const auto lines = fields_of(result.out);
        for (std::size_t line = 0; line < lines.size(); ++line) {
          const auto& fields = lines[line];
          // A trace line begins with the number and the step, other lines with the number alone;
          // the real values start after that.
          const std::size_t first = trace ? 2 : 1;
          const std::size_t per_number = trace ? steps + 1 : 1;
          EXPECT_EQ(fields[0], std::to_string(NUMBERS[line / per_number]));
          if (trace) {
            EXPECT_EQ(fields[1], std::to_string(line % per_number));
          }
          // The index at is not reset between lines: the library's values lie in one row in the
          // order of the output, by number, then step, then column.
          for (std::size_t k = first; k < fields.size(); ++k, ++at) {
            // Stops before a read past the end when the program prints too many fields. Too few
            // are caught by the count after the loop.
            ASSERT_LT(at, expected.size());
            const double value = expected[at];
            EXPECT_TRUE(same_double(std::strtod(fields[k].c_str(), nullptr), value)) << fields[k];
            // Long enough for either form of a double. to_chars writes no terminator, so the exact
            // branch puts one at the end it returns.
            char text[64];
            if (std::string_view(format) == "hex") {
              std::snprintf(text, sizeof text, "%a", value);
            } else if (std::isfinite(value)) {
              *std::to_chars(text, text + sizeof text, value).ptr = '\0';
            } else {
              // NaNs and infinities have no digits, so the precision plays no part and the word
              // printed is the same for exact and hex.
              std::snprintf(text, sizeof text, "%.10f", value);
            }
            // The text is compared besides the value, since different spellings, such as 0.5 and
            // 0.50, read back as the same double.
            EXPECT_EQ(fields[k], text);
          }
        }
        EXPECT_EQ(at, expected.size());
      }
    }
  }
}

// The coordinate and its fraction of n, computed here in the stated order.
std::pair<double, double> own_coordinate(std::uint64_t n) {
  // Above 2^53 the conversion rounds: 18446744073709551615 becomes 2^64. One operation a statement
  // keeps the order plain, since another order can round to other bits.
  const double x = static_cast<double>(n);
  const double t1 = x * LN_2;
  const double t2 = t1 / LN_PHI;
  // For n = 0 the argument is 0 and the logarithm minus infinity. The fraction is then infinity
  // minus infinity, a NaN, which goes on into every state of that number.
  const double t3 = std::log(t2);
  const double t4 = t3 / LN_PHI;
  const double c = t4 + COORDINATE_OFFSET;
  return {c, c - std::floor(c)};
}

// The ring of n after 0, 1, ..., steps steps with the coupling factor,
// computed here: the initial ring, then the literal step.
std::vector<state_vector> own_lattice(std::uint64_t n, int steps, double coupling) {
  // The coordinate is taken without the coupling, so a changed coupling must leave the initial
  // ring as it is.
  const double f = own_coordinate(n).second;
  state_vector x;
  for (std::size_t k = 0; k < NODE_COUNT; ++k) {
    // The angle is (f + k) * PI / 8, so neighbouring nodes start an eighth of PI apart before
    // their offsets are added.
    double u = f + static_cast<double>(k);
    u = u * PI;
    u = u * 0.125;
    x[k] = std::sin(u) + LATTICE_OFFSETS[k];
  }
  // The initial ring goes in first, so the index in states is the number of steps done and the
  // result holds steps + 1 rings.
  std::vector<state_vector> states{x};
  for (int k = 0; k < steps; ++k) {
    // Half the fraction is passed to every step unchanged; the coupling enters here and nowhere
    // else.
    x = zorvindle_test::literal_lattice_step(x, f * 0.5, coupling).next;
    states.push_back(x);
  }
  return states;
}

// omega[i] + coupling * sum over j of sin(theta[j] - theta[i]), from the sums
// of the cosines and sines of the phases.
state_vector own_rates(const state_vector& theta, const state_vector& omega, double coupling) {
  state_vector cs, sn;
  double cos_sum = 0.0, sin_sum = 0.0;
  // Both sums run in index order, because adding in another order may change the last bits.
  for (std::size_t j = 0; j < NODE_COUNT; ++j) {
    cs[j] = std::cos(theta[j]);
    sn[j] = std::sin(theta[j]);
    cos_sum = cos_sum + cs[j];
    sin_sum = sin_sum + sn[j];
  }
  state_vector rate;
  for (std::size_t i = 0; i < NODE_COUNT; ++i) {
    // sin(a - b) is sin a cos b - cos a sin b, so the sum over j needs just the two totals. For
    // phases 0 and PI / 2 both totals are about 1, and node 0 gets 1 * 1 - 1 * 0 = 1, which is
    // sin(PI / 2). A node's term with itself cancels.
    const double first = cos_sum * sn[i];
    const double second = sin_sum * cs[i];
    const double pull = second - first;
    const double scaled = coupling * pull;
    rate[i] = omega[i] + scaled;
  }
  return rate;
}

// The cosines of n's phases after 0, 1, ..., steps Runge-Kutta steps of h
// with the coupling strength, computed here.
std::vector<state_vector> own_oscillators(std::uint64_t n, int steps, double coupling, double h) {
  const auto [c, f] = own_coordinate(n);
  // The sine lies in -1 to 1, so w lies in 0 to 1. One w scales the frequencies of all nodes of
  // this n.
  const double w = (1.0 + std::sin((PI * f) * PHI)) * 0.5;
  const double pc = PI * c;
  state_vector theta, omega;
  for (std::size_t i = 0; i < NODE_COUNT; ++i) {
    omega[i] = (w * KURAMOTO_FREQ_FACTOR[i]) * KURAMOTO_FREQ_SCALE;
    double u = f + KURAMOTO_PHASE_OFFSET[i];
    if (i >= 1) u = u + static_cast<double>(i) * KURAMOTO_PHASE_SPACING;
    // The inner fmod leaves a part of a turn, the outer one brings the shifted angle below TWO_PI
    // in size. fmod keeps the sign of its first argument, and at the start a negative phase is not
    // lifted as it is after a step.
    theta[i] = std::fmod(TWO_PI * std::fmod(u, 1.0) + pc, TWO_PI);
  }
  // The states compared are the cosines of the phases, while the integration goes on with the
  // phases themselves.
  const auto cosines = [](const state_vector& phases) {
    state_vector x;
    for (std::size_t i = 0; i < NODE_COUNT; ++i) x[i] = std::cos(phases[i]);
    return x;
  };
  const double half = h / 2, sixth = h / 6;
  std::vector<state_vector> states{cosines(theta)};
  for (int k = 0; k < steps; ++k) {
    // p holds the trial phases of each stage. theta must stay as it is until all four rates are
    // known, since each stage starts from it again.
    state_vector p;
    const state_vector k1 = own_rates(theta, omega, coupling);
    for (std::size_t i = 0; i < NODE_COUNT; ++i) p[i] = theta[i] + half * k1[i];
    const state_vector k2 = own_rates(p, omega, coupling);
    for (std::size_t i = 0; i < NODE_COUNT; ++i) p[i] = theta[i] + half * k2[i];
    const state_vector k3 = own_rates(p, omega, coupling);
    // The last stage goes a whole step ahead with k3, where the two before went half a step.
    for (std::size_t i = 0; i < NODE_COUNT; ++i) p[i] = theta[i] + h * k3[i];
    const state_vector k4 = own_rates(p, omega, coupling);
    for (std::size_t i = 0; i < NODE_COUNT; ++i) {
      // The weights are 1, 2, 2, 1, added from k1 to k4 in that order; the division by 6 is in
      // sixth already.
      double sum = k1[i] + 2 * k2[i];
      sum = sum + 2 * k3[i];
      sum = sum + k4[i];
      double t = std::fmod(theta[i] + sixth * sum, TWO_PI);
      // fmod gives a negative result for a negative sum, as a negative h can cause. A t of -0.1
      // becomes TWO_PI - 0.1, so phases stay in one turn. A NaN fails the comparison and stays a
      // NaN.
      if (t < 0.0) t = TWO_PI + t;
      theta[i] = t;
    }
    states.push_back(cosines(theta));
  }
  return states;
}

// At couplings and steps other than the defaults, where a parameter used in
// another place than its own would give other bits, the program's and the
// library's states after each step are the computation above, bit for bit.
TEST(Parameters, StatesAtOtherValuesAreTheStatedComputation) {
  // Must agree with the "--steps" word given to the program below.
  const int steps = 4;
  struct model_case {
    bool oscillators;
    double coupling, dt;
    std::vector<std::string> args;
  };
  // The lattice rows' dt is the default and goes to the library alone. The last row leaves
  // --coupling out, so its 3.0 is the program's default for the oscillators.
  const model_case cases[] = {
      {false, 1.3, 0.01, {"--coupling", "1.3"}},
      {false, -0.7, 0.01, {"--coupling", "-0.7"}},
      {true, 1.3, 0.02, {"--kuramoto", "--coupling", "1.3", "--dt", "0.02"}},
      {true, -0.7, -0.005, {"--kuramoto", "--coupling", "-0.7", "--dt", "-0.005"}},
      {true, 3.0, 0.5, {"--kuramoto", "--dt", "0.5"}},
  };
  for (const model_case& k : cases) {
    SCOPED_TRACE(joined(k.args, " "));
    const auto result = run_zorvindle(
        {.args = with(k.args, {"--trace", "--state", "--steps", "4", "--format", "hex"}, words_of(NUMBERS))});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto lines = fields_of(result.out);
    // Checked before lines is indexed: 6 numbers with 5 states each make 30 lines.
    ASSERT_EQ(lines.size(), NUMBERS.size() * (steps + 1));
    const kind_case kind{
        "trace",
        k.oscillators ? ZORVINDLE_KIND_OSCILLATORS_TRAJECTORY : ZORVINDLE_KIND_LATTICE_TRAJECTORY,
        {}};
    // The coupling of the model not under test gets its default, LN_PHI for the lattice or 3.0 for
    // the oscillators. The kind above needs no options, as library_values reads just its kind.
    const std::vector<double> library = library_values(
        kind, {{}, k.oscillators ? LN_PHI : k.coupling, k.oscillators ? k.coupling : 3.0, k.dt}, steps);
    std::size_t line = 0, at = 0;
    for (const std::uint64_t n : NUMBERS) {
      const auto own =
          k.oscillators ? own_oscillators(n, steps, k.coupling, k.dt) : own_lattice(n, steps, k.coupling);
      for (int step = 0; step <= steps; ++step, ++line) {
        ASSERT_EQ(lines[line].size(), 2 + NODE_COUNT);
        for (std::size_t i = 0; i < NODE_COUNT; ++i, ++at) {
          const double expected = own[static_cast<std::size_t>(step)][i];
          // The program's text and the library's double are each held against the computation
          // here, so an error the two share would still show.
          EXPECT_TRUE(same_double(std::strtod(lines[line][2 + i].c_str(), nullptr), expected))
              << "n " << n << ", step " << step << ", element " << i << ": " << lines[line][2 + i]
              << " against " << expected;
          EXPECT_TRUE(same_double(library[at], expected)) << "the library's n " << n << ", step " << step;
        }
      }
    }
  }
}

// Runs each kind with no parameter and again with the defaults spelled out, and wants the same
// bytes. This ties the program's built-in defaults to the literals here.
TEST(Parameters, TheDefaultsWrittenOutAndFixedChangeNoByte) {
  for (const kind_case& kind : KINDS) {
    const auto words = words_of(NUMBERS);
    // The lattice summary's options are empty, so the size is tested before the first one is read.
    const bool oscillators = !kind.args.empty() && kind.args[0] == "--kuramoto";
    const std::string plain = run_zorvindle({.args = with(kind.args, words)}).out;
    const std::vector<std::string> defaults = {"--coupling", oscillators ? "3" : "0.4812118250596035",
                                               "--format", "fixed"};
    const std::string written =
        run_zorvindle({.args = with(kind.args, defaults, std::vector<std::string>{"--dt", "0.01"}, words)})
            .out;
    // A plain truth test keeps a failure to the kind's name instead of printing both outputs.
    EXPECT_TRUE(written == plain) << kind.name;
  }
  // The lattice's default coupling is also the coordinate's divisor, which stays.
  EXPECT_NE(run_zorvindle({.args = {"--m0", "--coupling", "1", "5"}}).out, "");
  // The check before this one is needed because two runs that print nothing would also be equal.
  EXPECT_EQ(run_zorvindle({.args = {"--m0", "--coupling", "1", "5"}}).out,
            run_zorvindle({.args = {"--m0", "5"}}).out);
}

// With --jobs and --all every thread uses them; parts joined are one run.
TEST(Parameters, GoWithJobsAllAndShard) {
  const std::vector<std::string> numbers = number_words(1, 3000);
  const std::string path = zorvindle_test::scratch_file(joined(numbers));
  for (const std::vector<std::string>& mode :
       {std::vector<std::string>{"--coupling", "-0.7"},
        std::vector<std::string>{"--kuramoto", "--coupling", "6", "--dt", "0.02", "--trace", "--steps",
                                 "4"}}) {
    // Hex shows every bit, so a thread or part working with a slightly different parameter can't
    // hide behind rounding.
    const std::vector<std::string> args = with(mode, {"--format", "hex"});
    const auto one = run_zorvindle({.args = with(args, {"--all"}), .in = stream_kind::path, .in_path = path});
    ASSERT_EQ(one.status, 0) << one.err;
    // If the parameters were ignored everywhere, all the equalities below would still hold. This
    // shows that they change the output.
    EXPECT_NE(
        one.out,
        run_zorvindle({.args = {"--all", "--format", "hex"}, .in = stream_kind::path, .in_path = path}).out);
    for (const char* jobs : {"2", "3", "0"}) {
      EXPECT_EQ(run_zorvindle(
                    {.args = with(args, {"--all", "--jobs", jobs}), .in = stream_kind::path, .in_path = path})
                    .out,
                one.out)
          << jobs;
    }
    std::string parts;
    // The parts are joined in their own order, which must give back the order of the file. They
    // run without --all and still have to match the run that has it.
    for (const char* part : {"0/3", "1/3", "2/3"})
      parts +=
          run_zorvindle({.args = with(args, {"--shard", part}), .in = stream_kind::path, .in_path = path})
              .out;
    EXPECT_EQ(parts, one.out);
  }
  ::unlink(path.c_str());
}

// Each bad command line must end with status 2, one message and the hint, and an empty standard
// output, with --strict or without.
TEST(Parameters, ABadOrMissingValueIsAUsageErrorBeforeAnyOutput) {
  struct bad_case {
    std::vector<std::string> args;
    std::string told;
  };
  const std::string not_finite = " is not a finite real number\n";
  // "2x" shows that the whole word has to be a number, "1e999" that a value too large for a double
  // is refused. An option takes the next word even if it looks like an option, so "--dt
  // --kuramoto" complains about '--kuramoto' as a value.
  const bad_case cases[] = {
      {{"--coupling", "x", "7"}, "zorvindle: --coupling: 'x'" + not_finite},
      {{"--coupling", "2x", "7"}, "zorvindle: --coupling: '2x'" + not_finite},
      {{"--kuramoto", "--coupling", "nan", "7"}, "zorvindle: --coupling: 'nan'" + not_finite},
      {{"--coupling", "inf", "7"}, "zorvindle: --coupling: 'inf'" + not_finite},
      {{"--dt", "1e999", "--kuramoto", "7"}, "zorvindle: --dt: '1e999'" + not_finite},
      {{"--dt", "", "7"}, "zorvindle: --dt: ''" + not_finite},
      {{"--dt", "--kuramoto", "7"}, "zorvindle: --dt: '--kuramoto'" + not_finite},
      {{"7", "--coupling"}, "zorvindle: option '--coupling' requires a value\n"},
      {{"--format", "Fixed", "7"},
       "zorvindle: --format: 'Fixed' is not a format; the formats are fixed, exact and hex\n"},
      {{"7", "--format"}, "zorvindle: option '--format' requires a format\n"},
      // The first by the order of the words.
      {{"--dt", "y", "--coupling", "x"}, "zorvindle: --dt: 'y'" + not_finite},
  };
  for (const bad_case& k : cases) {
    for (const bool strict : {false, true}) {
      const auto args = strict ? with({"--strict"}, k.args) : k.args;
      // Standard input stays open: a run that read it would wait.
      const auto result = run_zorvindle({.args = args, .in = stream_kind::held, .timeout_seconds = 60});
      EXPECT_EQ(result.status, 2) << joined(args, " ");
      EXPECT_EQ(result.out, "") << joined(args, " ");
      EXPECT_EQ(result.err, k.told + "Try 'zorvindle --help' for more information.\n") << joined(args, " ");
    }
  }
}

// Compares each command line with same_as, the one without the unused option, then looks at how
// the option is reported: as a note on a terminal, or as an error with --strict.
TEST(Parameters, OneTheModeHasNotChangesNothingAndIsToldOrRefused) {
  struct unused_case {
    std::vector<std::string> args, same_as;
    std::string told, refused;
  };
  // told has a line for each ignored option, refused names the first alone, as --strict stops
  // there. In the last case the list of couplings stays in same_as, because the lattice does use
  // it.
  const unused_case cases[] = {
      {{"--dt", "0.5", "7"},
       {"7"},
       "zorvindle: ignored '--dt': the lattice mode has no time step; --dt is the oscillators' "
       "(--kuramoto)\n",
       "zorvindle: option '--dt' does nothing here: the lattice mode has no time step; --dt is the "
       "oscillators' "
       "(--kuramoto)\n"},
      {{"--coupling", "2", "--m0", "--dt", "3", "7"},
       {"--m0", "7"},
       "zorvindle: ignored '--coupling': the circle mode (--m0) has no coupling\n"
       "zorvindle: ignored '--dt': the circle mode (--m0) has no time step\n",
       "zorvindle: option '--coupling' does nothing here: the circle mode (--m0) has no coupling\n"},
      // A list the mode does not use is ignored as a value is, and gives no column.
      {{"--m0", "--coupling", "0:0.5:2", "7"},
       {"--m0", "7"},
       "zorvindle: ignored '--coupling': the circle mode (--m0) has no coupling\n",
       "zorvindle: option '--coupling' does nothing here: the circle mode (--m0) has no coupling\n"},
      {{"--dt", "0.01,0.02", "--coupling", "1,2", "7"},
       {"--coupling", "1,2", "7"},
       "zorvindle: ignored '--dt': the lattice mode has no time step; --dt is the oscillators' "
       "(--kuramoto)\n",
       "zorvindle: option '--dt' does nothing here: the lattice mode has no time step; --dt is the "
       "oscillators' (--kuramoto)\n"},
  };
  for (const unused_case& k : cases) {
    const auto quiet = run_zorvindle({.args = k.args});
    EXPECT_EQ(quiet.status, 0);
    // Nothing is said when standard error is no terminal, so a script sees no note; the run after
    // this one has a terminal and gets it.
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.out, run_zorvindle({.args = k.same_as}).out);
    const auto shown = run_zorvindle({.args = k.args, .err = stream_kind::terminal});
    EXPECT_EQ(shown.out, quiet.out);
    std::string told;
    // A terminal turns each newline into a carriage return and a newline, so the returns are
    // dropped before comparing.
    for (const char c : shown.terminal) {
      if (c != '\r') told += c;
    }
    EXPECT_EQ(told, k.told);
    const auto strict = run_zorvindle({.args = with({"--strict"}, k.args)});
    EXPECT_EQ(strict.status, 2);
    EXPECT_EQ(strict.out, "");
    EXPECT_EQ(strict.err, k.refused + "Try 'zorvindle --help' for more information.\n");
  }
}

}  // namespace
}  // namespace zorvindle
