// A study's options end to end: the replicas', the transient's and the
// averages' columns and header, the options that do not go together
// refused with or without --strict, and those that change nothing told.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run_program.hpp"
#include "test_words.hpp"

namespace {

using zorvindle_test::joined;
using zorvindle_test::run_zorvindle;
using zorvindle_test::with;
using words = std::vector<std::string>;

// Runs the program on lists of words and compares its exit status, output and error text with
// exact expectations. The first two tests tell two outcomes apart: combinations that end with
// status 2 whether or not --strict is given, and options without effect, which do so under
// --strict alone and otherwise leave the output as it was. The other two read the output of runs
// that succeed, for its shape and for equality between two runs. The tests share no state but this
// constant, the tail of each expected refusal, whose leading newline puts the hint on its own
// line.
const std::string TRY = "\nTry 'zorvindle --help' for more information.\n";

TEST(StudyOptions, WhatDoesNotGoTogetherIsAUsageErrorWithOrWithoutStrict) {
  struct refusal {
    words args;
    std::string told;
  };
  // Both ranges include their ends: 1000001 and 18446744073709551616, each one past the upper end,
  // are refused below, while 18446744073709551615 is accepted as a seed further down.
  const std::string not_replicas = "is not a whole number from 1 to 1000000";
  const std::string not_seed = "is not a whole number from 0 to 18446744073709551615";
  // The last case is over by its product: 0:1:1000 gives 1001 couplings, both ends counted, and
  // 1000 replicas of each make 1001000 runs. The limit is on the runs of one number, so neither
  // factor alone breaks it.
  const refusal cases[] = {
      {{"--replicas", "0"}, "--replicas: '0' " + not_replicas},
      {{"--replicas", "-1"}, "--replicas: '-1' " + not_replicas},
      {{"--replicas", "1000001"}, "--replicas: '1000001' " + not_replicas},
      {{"--replicas", "2.5"}, "--replicas: '2.5' " + not_replicas},
      {{"--replicas=", "--kuramoto"}, "option '--replicas' requires a count"},
      {{"--replicas", "2", "--seed", "-1"}, "--seed: '-1' " + not_seed},
      {{"--replicas", "2", "--seed", "18446744073709551616"}, "--seed: '18446744073709551616' " + not_seed},
      {{"--replicas", "2", "--seed", "x"}, "--seed: 'x' " + not_seed},
      {{"--transient", "30", "--lyapunov"},
       "option --transient does not go with --lyapunov: a transient of 30 of the 30 steps (--steps) leaves "
       "no "
       "step after it"},
      {{"--average", "--steps", "5", "--transient", "9"},
       "option --transient does not go with --average: a transient of 9 of the 5 steps (--steps) leaves no "
       "step "
       "after it"},
      {{"--kuramoto", "--phases", "--average"},
       "option --average does not go with --phases: the phases turn, so "
       "they have no mean"},
      {{"--kuramoto", "--lyapunov", "--dt", "0"},
       "option --lyapunov does not go with --dt 0: the oscillators' exponent is per unit time"},
      {{"--kuramoto", "--dt", "0.01,0", "--trace", "--lyapunov"},
       "option --lyapunov does not go with --dt 0: the oscillators' exponent is per unit time"},
      {{"--replicas", "1000", "--coupling", "0:1:1000"},
       "--replicas 1000 gives each number 1001000 runs with the sweep's values, more than 1000000"},
  };
  for (const refusal& k : cases) {
    // The expected text is the same on both passes, so --strict may neither add to a refusal nor
    // reword it.
    for (const bool strict : {false, true}) {
      const auto args = with(strict ? words{"--strict"} : words{}, k.args, words{"7"});
      SCOPED_TRACE(joined(args, " "));
      const auto result = run_zorvindle({.args = args});
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, "zorvindle: " + k.told + TRY);
    }
  }
  // What is near a limit is no refusal.
  for (const words& args :
       {words{"--replicas", "1000", "--coupling", "0:1:999"}, words{"--kuramoto", "--dt", "0"},
        words{"--transient", "29", "--steps", "30", "--lyapunov", "--average"},
        words{"--replicas", "1", "--seed", "18446744073709551615"}}) {
    // The sweep 0:1:999 has 1000 values, so 1000 replicas make exactly the 1000000 runs allowed;
    // --steps 1 keeps them short. It is put first so that a case's own --steps, coming later,
    // wins: a transient of 29 leaves one step of 30, but none of 1.
    const auto result = run_zorvindle({.args = with(words{"--steps", "1"}, args, words{"0"})});
    EXPECT_EQ(result.status, 0) << joined(args, " ") << ": " << result.err;
  }
}

TEST(StudyOptions, WhatChangesNothingIsToldAndRefusedUnderStrict) {
  struct unused_case {
    words args;
    std::string told;
  };
  // The last message says "does not go with", yet without --strict that pair too must run as --m0
  // alone, unlike the refusals of the test above.
  const unused_case cases[] = {
      {{"--seed", "3"}, "option '--seed' does nothing here: without --replicas there is no random start"},
      {{"--transient", "5", "--state"},
       "option '--transient' does nothing here: without --trace, --lyapunov or --average there is no window "
       "of "
       "steps"},
      {{"--m0", "--replicas", "3"},
       "option '--replicas' does nothing here: the circle mode (--m0) has no random "
       "start"},
      {{"--m0", "--average"},
       "option '--average' does not go with --m0: the circle mode has no window of steps"},
  };
  for (const unused_case& k : cases) {
    SCOPED_TRACE(joined(k.args, " "));
    // What is left of the case once the idle option is taken out, found from its first or last
    // word: "--transient 5 --state" leaves "--state", and "--seed 3" leaves nothing. A new case
    // with another companion option needs its own branch here, or it is compared with the wrong
    // run.
    const words plain = k.args[0] == "--m0"          ? words{"--m0"}
                        : k.args.back() == "--state" ? words{"--state"}
                                                     : words{};
    const auto expected = run_zorvindle({.args = with(plain, words{"7", "10"})});
    // Piped, it runs as without the option and says nothing.
    const auto piped = run_zorvindle({.args = with(k.args, words{"7", "10"})});
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out, expected.out);
    EXPECT_EQ(piped.err, "");
    // The refusal must come before any row: the output has to be empty although 7 alone would give
    // one.
    const auto strict = run_zorvindle({.args = with(words{"--strict"}, k.args, words{"7"})});
    EXPECT_EQ(strict.status, 2);
    EXPECT_EQ(strict.out, "");
    EXPECT_EQ(strict.err, "zorvindle: " + k.told + TRY);
  }
}

TEST(StudyOptions, TheHeaderNamesTheReplicaAndTheAveragedColumns) {
  struct header_case {
    words args;
    std::string header;
    std::size_t lines;  // for the numbers 7 and 10
  };
  // With --average, order_r becomes a mean and a std, order_psi has no column and lyapunov keeps
  // its single one. A trace starts at the transient's own step, so a transient of 1 in 3 steps
  // gives 3 rows, not 2.
  const header_case cases[] = {
      {{"--kuramoto", "--replicas", "2", "--coupling", "0,1", "--trace", "--steps", "3", "--transient", "1",
        "--order", "--lyapunov", "--average"},
       "number\treplica\tcoupling\tstep\torder_r_mean\torder_r_std\tlyapunov",
       24},  // 2 numbers x 2 replicas x 2 couplings x the steps 1 ... 3
      {{"--replicas", "3", "--state", "--average"},
       "number\treplica\tstate_0_mean\tstate_0_std\tstate_1_mean\tstate_1_std\tstate_2_mean\tstate_2_std\t"
       "state_3_mean\tstate_3_std\tstate_4_mean\tstate_4_std\tstate_5_mean\tstate_5_std\tstate_6_mean\t"
       "state_6_std\tstate_7_mean\tstate_7_std",
       6},  // 2 numbers x 3 replicas
      {{"--kuramoto", "--order", "--transient", "20", "--trace"},
       "number\tstep\torder_r\torder_psi",
       22},  // 2 numbers x the steps 20 ... 30
  };
  for (const header_case& k : cases) {
    SCOPED_TRACE(joined(k.args, " "));
    const auto result = run_zorvindle({.args = with(k.args, words{"--header", "7", "10"})});
    // A failed run ends the whole test here, since the checks below would only misread its output.
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string first = result.out.substr(0, result.out.find('\n'));
    EXPECT_EQ(first, k.header);
    std::size_t lines = 0, tabs_wrong = 0;
    // Holds the header's tabs, one fewer than its columns: 3 for the four names of the last case.
    const auto columns = static_cast<std::size_t>(std::count(first.begin(), first.end(), '\t'));
    // Starts just past the header's newline, so `lines` counts data rows only. Rows whose tabs
    // differ from the header's are tallied and checked once after the loop.
    for (std::size_t at = first.size() + 1; at < result.out.size(); ++lines) {
      const std::size_t end = result.out.find('\n', at);
      const std::string line = result.out.substr(at, end - at);
      if (static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t')) != columns) ++tabs_wrong;
      at = end + 1;
    }
    EXPECT_EQ(lines, k.lines);
    EXPECT_EQ(tabs_wrong, 0U);
  }
}

TEST(StudyOptions, ATransientOfNoStepIsTheRunWithoutOne) {
  const words args = {"--kuramoto", "--lyapunov", "--order", "--trace", "--steps",
                      "40",         "--format",   "hex",     "1",       "7"};
  const auto without = run_zorvindle({.args = args});
  // Without this, two runs failing alike with empty output would pass as equal.
  ASSERT_EQ(without.status, 0);
  // The whole text is compared, with --trace giving rows along the run, so a difference at an
  // early step shows even if the last row agrees.
  const auto with_none = run_zorvindle({.args = with(words{"--transient", "0"}, args)});
  EXPECT_EQ(with_none.out, without.out);
}

}  // namespace
