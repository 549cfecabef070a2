/*
 * Hands made-up argument lists to read_command_line and compares what comes back: the numbers, the
 * options, and the notes on words a person should hear about. The tests go through read_all, which
 * also checks each number word against parse_number. One table covers options and numbers, another
 * carries the options on through plan_of to the run's plan. The last two tests fill the list of
 * numbers to MAX_NUMBERS and look at how the words behind it are treated.
 */
#include "driver/command_line.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "word_values.hpp"

namespace zorvindle {
namespace {

// The table expects this value for both "-1" and "99999999999999999999", each with a note, since
// neither can be held as written.
constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();
// Step counts beyond 32 bits are held at the nearest end: "3000000000" becomes this value and is
// noted.
constexpr std::int32_t I32_MAX = std::numeric_limits<std::int32_t>::max();
// "-2147483648" is exactly this value and passes without a note; "-2147483649" is held here and
// noted.
constexpr std::int32_t I32_MIN = std::numeric_limits<std::int32_t>::min();

// The words read once, and the numbers that go to the list.
struct read_words {
  std::vector<argument_word> words;
  command_line line;
  std::vector<std::uint64_t> numbers;
};

// argv must begin with the program's name, because the loop starts at index 1. The words array
// gets one entry for each argv index, so a word and its text share an index. The check inside uses
// EXPECT, as gtest's ASSERT forms need a function that returns void.
read_words read_all(const std::vector<const char*>& argv) {
  read_words out;
  out.words.resize(argv.size());
  read_command_line(static_cast<int>(argv.size()), argv.data(), out.words.data(), out.line);
  // Entries from words_end on are left out, so numbers holds only words within the range the
  // reader reports.
  for (int k = 1; k < out.line.words_end; ++k) {
    const argument_word& word = out.words[static_cast<std::size_t>(k)];
    // This runs after the whole line is read, so the options are the final ones: an option that
    // stands behind a number still counts in deciding whether that number is taken.
    if (takes_number(word.role, out.line.options)) {
      // The value kept is the word's one reading.
      EXPECT_EQ(word.value, *parse_number(argv[static_cast<std::size_t>(k)]));
      out.numbers.push_back(word.value);
    }
  }
  return out;
}

// Rows leave out the program's name, so a row's first word has argv index 1. A note about a count
// carries the index of --steps, not of the count. In "--steps --m0 5", --steps takes the next word
// whatever it is: "--m0" is read as the count 0, the note is at 1, the circle mode stays off, and
// 5 is still a number.
TEST(ReadArguments, OptionsAndNumbers) {
  struct argument_case {
    std::vector<const char*> argv;
    std::vector<std::uint64_t> numbers;
    // Fields a row doesn't name take the defaults of run_options.
    run_options options;
    // The argv index and kind of each word a person hears about.
    std::vector<std::pair<int, word_note>> notes;
  };
  using enum word_note;
  // When --steps is repeated, the last readable count holds, and one with no value changes
  // nothing: "--steps=5" followed by "--steps=" leaves 5. In the row of nine odd numbers only "x"
  // gives no number, so eight come out, while "+7", "007" and "-0" are read without a note.
  const argument_case cases[] = {
      {{}, {}, {30, false, false}},
      {{"5", "--steps", "2", "6"}, {5, 6}, {2, false, false}},
      {{"--steps", "--m0", "5"}, {5}, {0, false, false}, {{1, count_read_as}}},
      {{"--steps"}, {}, {30, false, false}, {{1, value_missing}}},
      {{"4", "--steps"}, {4}, {30, false, false}, {{2, value_missing}}},
      {{"--steps", "12abc", "--steps", "x"}, {}, {0, false, false}, {{1, count_read_as}, {3, count_read_as}}},
      {{"--steps", "+007", "--steps", "-2147483648", "--steps", "-2147483649"},
       {},
       {I32_MIN, false, false},
       {{5, count_read_as}}},
      {{"--steps", "3000000000"}, {}, {I32_MAX, false, false}, {{1, count_read_as}}},
      {{"--m0", "7", "--kuramoto", "--m0"}, {7}, {30, true, true}},
      {{"--header", "9"}, {9}, {30, false, false, true}},
      {{"-1", "+7", "12abc", "3.9", "0x1F", "x", "007", "-0", "99999999999999999999"},
       {MAX, 7, 12, 3, 0, 7, 0, MAX},
       {30, false, false},
       {{1, read_as}, {3, read_as}, {4, read_as}, {5, read_as}, {6, ignored}, {9, read_as}}},
      {{"--trace", "--state", "--steps", "4", "3"},
       {3},
       {.step_count = 4, .observables = STATE, .trace_requested = true}},
      // The circle mode has no state, also when --m0 comes last.
      {{"--trace", "5", "--trace", "--state", "--m0"},
       {5},
       {.m0_requested = true, .observables = STATE, .trace_requested = true},
       {{1, unused}, {4, unused}}},
      {{"--M0", "-m0", "--", "--all=1"},
       {},
       {30, false, false},
       {{1, ignored}, {2, ignored}, {3, ignored}, {4, ignored}}},
      // The GNU form: "--name=value" is "--name value"; "--name=" has no value.
      {{"--steps=5", "--m0=", "7", "--steps="}, {7}, {5, false, false}, {{2, ignored}, {4, value_missing}}},
      {{"--steps=1e3", "--steps=-0", "9"}, {9}, {0, false, false}, {{1, count_read_as}}},
  };
  for (const auto& k : cases) {
    std::vector<const char*> argv{"zorvindle"};
    argv.insert(argv.end(), k.argv.begin(), k.argv.end());
    const read_words out = read_all(argv);
    const run_options& options = out.line.options;
    const argument_notes& notes = out.line.notes;
    EXPECT_EQ(out.numbers, k.numbers);
    EXPECT_EQ(options.step_count, k.options.step_count);
    EXPECT_EQ(options.kuramoto_requested, k.options.kuramoto_requested);
    EXPECT_EQ(options.m0_requested, k.options.m0_requested);
    EXPECT_EQ(options.header_requested, k.options.header_requested);
    EXPECT_EQ(options.observables, k.options.observables);
    EXPECT_EQ(options.trace_requested, k.options.trace_requested);
    // Only the first notes.count entries are filled in for this line, so the copy stops there.
    // Pairs in a vector let one comparison check number, order, place and kind.
    std::vector<std::pair<int, word_note>> noted;
    for (std::size_t n = 0; n < notes.count; ++n)
      noted.emplace_back(notes.words[n].word, notes.words[n].kind);
    // The remainder keeps the index in range for the row with no words: 1 % 1 is 0 and prints the
    // program's name, while any longer list gives 1.
    EXPECT_EQ(noted, k.notes) << argv.size() << " words, from " << argv[1 % argv.size()];
    EXPECT_EQ(notes.unread, 0);
  }
}

// The observables asked for and the twin's offset reach the plan; what a
// mode lacks, or --separation without --lyapunov, is noted where it stood.
TEST(ReadArguments, ObservablesAndTheSeparationMakeThePlan) {
  // asked and rows differ where the mode can't supply an observable. "--order --lyapunov" on the
  // lattice asks for both, but its rows hold LYAPUNOV alone; the summary steps in only when
  // nothing is left, as with "--phases --order". In the circle mode "--lyapunov" leaves 0.
  struct plan_case {
    std::vector<const char*> argv;
    std::uint8_t asked;  // the plan's
    std::uint8_t rows;   // the observables its rows hold
    double separation;
    std::vector<std::pair<int, option_id>> unused;  // where, and which
    std::vector<bool> without;                      // each for want of another option
  };
  using enum option_id;
  // An offset that goes unused is still kept: "--separation=0x1p-20" without --lyapunov reaches
  // the plan and is noted at index 1.
  const plan_case cases[] = {
      {{"7"}, SUMMARY, SUMMARY, DEFAULT_SEPARATION, {}, {}},
      {{"--summary", "7"}, SUMMARY, SUMMARY, DEFAULT_SEPARATION, {}, {}},
      {{"--state", "--lyapunov", "--separation", "2.5e-7"},
       STATE | LYAPUNOV,
       STATE | LYAPUNOV,
       2.5e-7,
       {},
       {}},
      {{"--kuramoto", "--lyapunov", "--order", "--phases", "--summary"},
       SUMMARY | PHASES | ORDER | LYAPUNOV,
       SUMMARY | PHASES | ORDER | LYAPUNOV,
       DEFAULT_SEPARATION,
       {},
       {}},
      // The lattice has no phases and no order parameter; nothing left, the summary.
      {{"--phases", "--order"},
       PHASES | ORDER,
       SUMMARY,
       DEFAULT_SEPARATION,
       {{1, phases}, {2, order}},
       {false, false}},
      {{"--order", "--lyapunov"}, ORDER | LYAPUNOV, LYAPUNOV, DEFAULT_SEPARATION, {{1, order}}, {false}},
      {{"--separation=0x1p-20", "--kuramoto"}, SUMMARY, SUMMARY, 0x1p-20, {{1, separation}}, {true}},
      {{"--lyapunov", "--separation", "1", "--m0"},
       LYAPUNOV,
       0,
       1,
       {{1, lyapunov}, {2, separation}},
       {false, false}},
      // A bad value keeps the offset.
      {{"--lyapunov", "--separation", "0"}, LYAPUNOV, LYAPUNOV, DEFAULT_SEPARATION, {}, {}},
  };
  for (const auto& k : cases) {
    std::vector<const char*> argv{"zorvindle"};
    argv.insert(argv.end(), k.argv.begin(), k.argv.end());
    const read_words out = read_all(argv);
    const run_plan plan = plan_of(out.line.options);
    const std::string name = argv[1];
    EXPECT_EQ(plan.observables, k.asked) << name;
    EXPECT_EQ(observables_of(plan), k.rows) << name;
    EXPECT_EQ(plan.separation, k.separation) << name;
    std::vector<std::pair<int, option_id>> unused;
    std::vector<bool> without;
    const argument_notes& notes = out.line.notes;
    for (std::size_t n = 0; n < notes.count; ++n) {
      // Notes of other kinds are passed over, so this table makes no claim about them.
      if (notes.words[n].kind != word_note::unused) continue;
      unused.emplace_back(notes.words[n].word, notes.words[n].option->id);
      // A null without means the mode itself is the reason; otherwise it points to the option that
      // was wanting, which in this table can only be --lyapunov.
      without.push_back(notes.words[n].without != nullptr);
      if (notes.words[n].without != nullptr) {
        EXPECT_EQ(notes.words[n].without->id, lyapunov) << name;
      }
    }
    EXPECT_EQ(unused, k.unused) << name;
    EXPECT_EQ(without, k.without) << name;
  }
}

// The words after the 65536th number are read only when --all or --strict
// stands anywhere; then every option applies to every number.
TEST(ReadArguments, TheWordsAfterTheLimit) {
  std::vector<std::string> numbers;
  // The bound is inclusive, which makes one number more than the limit: 0 to 65536 is 65537
  // numbers. The strings are all in place before argv takes their c_str() pointers, since a
  // growing vector could move them.
  for (std::uint64_t k = 0; k <= MAX_NUMBERS; ++k) numbers.push_back(std::to_string(k));
  struct limit_case {
    std::vector<const char*> before, after;
    bool m0;
    std::size_t number_count;
    bool dropped;
    int unread;
  };
  // Two unread words are the 65537th number and the option behind it, which is why --help there
  // leaves info at none. With --strict that number is read and counted here, yet numbers_dropped
  // is set; with --all it is not.
  const limit_case cases[] = {
      {{}, {"--m0"}, false, MAX_NUMBERS, true, 2},
      {{}, {"--help"}, false, MAX_NUMBERS, true, 2},
      {{}, {"--m0", "--all"}, true, MAX_NUMBERS + 1, false, 0},
      {{"--all"}, {"--m0"}, true, MAX_NUMBERS + 1, false, 0},
      {{}, {"--m0", "--strict"}, true, MAX_NUMBERS + 1, true, 0},
      // The count is not among the numbers.
      {{"--strict"}, {"--steps", "5"}, false, MAX_NUMBERS + 1, true, 0},
  };
  for (const auto& k : cases) {
    std::vector<const char*> argv{"zorvindle"};
    argv.insert(argv.end(), k.before.begin(), k.before.end());
    for (const auto& n : numbers) argv.push_back(n.c_str());
    argv.insert(argv.end(), k.after.begin(), k.after.end());
    const read_words out = read_all(argv);
    // Each row must have a word in after, because back() on an empty vector is undefined; before
    // may be empty.
    const std::string name = std::string(k.before.empty() ? "" : k.before[0]) + " ... " + k.after.back();
    EXPECT_EQ(out.line.options.m0_requested, k.m0) << name;
    EXPECT_EQ(out.line.options.info, info_request::none) << name;
    EXPECT_EQ(out.numbers.size(), k.number_count) << name;
    EXPECT_EQ(out.line.numbers_dropped, k.dropped) << name;
    EXPECT_EQ(out.line.notes.unread, k.unread) << name;
  }
}

// Without --all, --strict drops the numbers past the limit, but a count
// after them is still only a count.
TEST(ReadArguments, UnderStrictACountAfterTheLimitIsNoDroppedNumber) {
  std::vector<std::string> numbers;
  for (std::uint64_t k = 1; k <= MAX_NUMBERS; ++k) numbers.push_back(std::to_string(k));
  std::vector<const char*> argv{"zorvindle", "--strict", "--m0"};
  for (const auto& n : numbers) argv.push_back(n.c_str());
  argv.insert(argv.end(), {"--steps", "5", "--hlep"});
  const read_words out = read_all(argv);
  EXPECT_FALSE(out.line.numbers_dropped);
  EXPECT_EQ(out.line.options.step_count, 5);
  // ASSERT stops the test here, as usage says something only when usage_error is set.
  ASSERT_TRUE(out.line.notes.usage_error);
  EXPECT_EQ(out.line.notes.usage.word, static_cast<int>(argv.size()) - 1);
}

}  // namespace
}  // namespace zorvindle
