// --state, the observables and --trace end to end: a trace's line for k steps is the line of
// a fresh run of k steps, the state is the models' own, and neither changes
// with --jobs, --all or a reader that leaves.
#include <gtest/gtest.h>

#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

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

// 0 (whose values are NaNs), the smallest and largest numbers, and a few between.
const std::vector<std::string> NUMBERS = {"0", "1", "2", "12345", "18446744073709551615"};

struct mode_case {
  const char* name;
  std::vector<std::string> args;
};
const mode_case MODES[] = {
    {"lattice", {}},
    {"lattice state", {"--state"}},
    {"oscillators", {"--kuramoto"}},
    {"oscillators state", {"--kuramoto", "--state"}},
    // The exponent's row at step k is the estimate after k steps, NaN at 0.
    {"lattice summary and exponent", {"--summary", "--lyapunov"}},
    {"oscillators, every observable",
     {"--kuramoto", "--lyapunov", "--order", "--phases", "--state", "--summary", "--separation", "1e-7"}},
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

std::string out_of(const std::vector<std::string>& args, const std::string& input = "") {
  const auto result = run_zorvindle({.args = args, .input = input});
  EXPECT_EQ(result.status, 0) << result.err;
  return result.out;
}

TEST(Trace, EachStepIsAFreshRunOfAsManySteps) {
  for (const mode_case& mode : MODES) {
    for (const int steps : {-2, 0, 1, 30}) {
      SCOPED_TRACE(testing::Message() << mode.name << ", " << steps << " steps");
      // The lines of separate runs of k = 0 ... steps steps (for steps <= 0,
      // the run of steps itself), the step count put after each number.
      std::vector<int> counts;
      if (steps <= 0) counts.push_back(steps);
      for (int k = 0; k <= steps && steps > 0; ++k) counts.push_back(k);
      std::vector<std::vector<std::string>> runs;
      runs.reserve(counts.size());
      for (const int k : counts)
        runs.push_back(lines_of(out_of(with(mode.args, {"--steps", std::to_string(k)}, NUMBERS))));
      std::string expected;
      for (std::size_t n = 0; n < NUMBERS.size(); ++n) {
        for (std::size_t k = 0; k < runs.size(); ++k) {
          const std::string& line = runs[k][n];
          const std::size_t tab = line.find('\t');
          expected += line.substr(0, tab) + "\t" + std::to_string(k) + line.substr(tab) + "\n";
        }
      }
      EXPECT_EQ(out_of(with(mode.args, {"--trace", "--steps", std::to_string(steps)}, NUMBERS)), expected);
    }
  }
}

TEST(Trace, TheStateIsTheModelsFinalState) {
  for (const bool oscillators : {false, true}) {
    for (const std::int32_t steps : {0, 1, 30}) {
      std::string expected;
      for (const std::string& word : NUMBERS) {
        const std::uint64_t n = std::stoull(word);
        state_vector state;
        oscillators ? run_oscillators(n, steps, state) : run_lattice(n, steps, state);
        expected += word;
        for (const double v : state) {
          char value[512];
          std::snprintf(value, sizeof value, "\t%.10f", v);
          expected += value;
        }
        expected += "\n";
      }
      const std::vector<std::string> args =
          oscillators ? std::vector<std::string>{"--kuramoto"} : std::vector<std::string>{};
      EXPECT_EQ(out_of(with(args, {"--state", "--steps", std::to_string(steps)}, NUMBERS)), expected)
          << (oscillators ? "oscillators " : "lattice ") << steps;
    }
  }
}

TEST(Trace, JobsAndAllGiveTheBytesOfOneJob) {
  const std::string input = "0\n" + joined(number_words(1, 2000));
  struct jobs_case {
    std::vector<std::string> args;
    std::string input;
  };
  // The last trace is longer than a slot holds for one number: one job writes it.
  for (const jobs_case& c :
       {jobs_case{{"--trace", "--steps", "30"}, input},
        jobs_case{{"--trace", "--state", "--kuramoto", "--steps", "30"}, input},
        jobs_case{{"--state", "--steps", "5"}, input},
        jobs_case{{"--kuramoto", "--order", "--lyapunov", "--steps", "40"}, input},
        jobs_case{{"--trace", "--lyapunov", "--phases", "--kuramoto", "--steps", "20"}, input},
        jobs_case{{"--trace", "--lyapunov", "--state", "--steps", "25"}, input},
        jobs_case{{"--trace", "--steps", "500"}, joined(number_words(1, 30))}}) {
    const std::string expected = out_of(c.args, c.input);
    for (const std::vector<std::string>& more :
         {std::vector<std::string>{"--jobs", "2"}, {"--jobs", "0"}, {"--jobs", "3", "--all"}}) {
      EXPECT_TRUE(out_of(with(c.args, more), c.input) == expected) << joined(with(c.args, more), " ");
    }
  }
  // Past the 65536th number, --all reads on, with every job count.
  const std::vector<std::string> many = number_words(1, 70000);
  const std::vector<std::string> first(many.begin(), many.begin() + 65536),
      rest(many.begin() + 65536, many.end());
  const std::vector<std::string> args = {"--trace", "--state", "--steps", "2"};
  const std::string whole = out_of(args, joined(first)) + out_of(args, joined(rest));
  EXPECT_TRUE(out_of(with(args, {"--all"}), joined(many)) == whole);
  EXPECT_TRUE(out_of(with(args, {"--all", "--jobs", "2"}), joined(many)) == whole);
}

TEST(Trace, HeadersNameTheColumns) {
  const auto header = [](std::string first, const auto& names) {
    for (const std::string_view name : names) (first += '\t') += name;
    return first + "\n";
  };
  struct header_case {
    std::vector<std::string> args;
    std::string header;
  };
  for (const header_case& c : {
           header_case{{"--trace"}, header("number\tstep", SUMMARY_COLUMNS)},
           header_case{{"--state"}, header("number", STATE_COLUMNS)},
           header_case{{"--trace", "--state", "--kuramoto"}, header("number\tstep", STATE_COLUMNS)},
           header_case{{"--trace", "--m0"}, header("number", CIRCLE_COLUMNS)},
           header_case{{"--lyapunov"}, header("number", LYAPUNOV_COLUMNS)},
           header_case{{"--trace", "--lyapunov", "--summary"},
                       "number\tstep\tlog_mean_abs\tlog_std_dev\tring_lag_correlation\tsign_change_rate\t"
                       "log_range\tmean_square\tskewness\tlog_kurtosis\tlyapunov\n"},
           header_case{{"--kuramoto", "--lyapunov", "--order", "--phases"},
                       "number\tphase_0\tphase_1\tphase_2\tphase_3\tphase_4\tphase_5\tphase_6\tphase_7\t"
                       "order_r\torder_psi\tlyapunov\n"},
           header_case{
               {"--kuramoto", "--trace", "--state", "--order"},
               "number\tstep\tstate_0\tstate_1\tstate_2\tstate_3\tstate_4\tstate_5\tstate_6\tstate_7\t"
               "order_r\torder_psi\n"},
           // What the mode lacks has no column.
           header_case{{"--phases", "--order"}, header("number", SUMMARY_COLUMNS)},
       }) {
    const std::string out = out_of(with({"--header", "--steps", "1", "7"}, c.args));
    EXPECT_EQ(out.substr(0, out.find('\n') + 1), c.header) << joined(c.args, " ");
  }
}

TEST(Trace, TheCircleModeHasNoState) {
  const std::string circle = out_of({"--m0", "5", "7"});
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--m0", "--state", "5", "7"}, {"--trace", "5", "--m0", "7"}}) {
    const auto quiet = run_zorvindle({.args = args});
    EXPECT_EQ(quiet.out, circle);
    EXPECT_EQ(quiet.err, "");
    const auto watched = run_zorvindle({.args = args, .err = stream_kind::terminal});
    EXPECT_EQ(watched.out, circle);
    EXPECT_EQ(watched.terminal, "zorvindle: ignored '" + args[args[0] == "--m0" ? 1 : 0] +
                                    "': the circle mode (--m0) has no state\r\n");
  }
  // With --strict a usage error, the first of the two told, before any line.
  const auto strict = run_zorvindle({.args = {"--strict", "--trace", "--state", "5", "--m0"}});
  EXPECT_EQ(strict.status, 2);
  EXPECT_EQ(strict.out, "");
  EXPECT_EQ(strict.err,
            "zorvindle: option '--trace' does not go with --m0: the circle mode has no state\n"
            "Try 'zorvindle --help' for more information.\n");
  EXPECT_EQ(run_zorvindle({.args = {"--strict", "--trace", "--state", "--kuramoto", "5"}}).status, 0);
}

TEST(Trace, ALongTraceStreamsAndEndsWhenItsReaderLeaves) {
  // The largest step count would take days in full; its lines come at
  // once, and the run ends when the reader closes.
  const std::string start = out_of({"--trace", "--steps", "2000", "7"});
  for (const char* jobs : {"1", "2"}) {
    const auto result = run_zorvindle({.args = {"--trace", "--steps", "2147483647", "--jobs", jobs, "7"},
                                       .close_output_after = start.size(),
                                       .timeout_seconds = 60});
    EXPECT_FALSE(result.timed_out) << jobs;
    EXPECT_EQ(result.signal, SIGPIPE) << jobs;
    EXPECT_EQ(result.out.substr(0, start.size()), start) << jobs;
  }
}

TEST(Trace, MemoryStaysFlatThroughALongTrace) {
  // The lines go out as they come: a long trace peaks where a short one does.
  const auto rss_of = [](const char* steps) {
    return run_zorvindle({.args = {"--trace", "--state", "--steps", steps, "7"},
                          .out = stream_kind::path,
                          .out_path = "/dev/null",
                          .measure_rss = true})
        .max_rss_kib;
  };
  const long short_trace = rss_of("10");
  EXPECT_GT(short_trace, 0);
  EXPECT_LT(rss_of("300000"), short_trace + 1024) << "a trace of 10 steps took " << short_trace << " KiB";
}

}  // namespace
}  // namespace zorvindle
