#include "driver/command_line.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace zorvindle {
namespace {

constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();
constexpr std::int32_t I32_MAX = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t I32_MIN = std::numeric_limits<std::int32_t>::min();

struct scanned {
  std::vector<std::uint64_t> storage = std::vector<std::uint64_t>(MAX_NUMBERS);
  number_list list{storage.data(), 0};
  std::vector<std::uint64_t> numbers() const {
    return {storage.begin(), storage.begin() + static_cast<long>(list.count)};
  }
};

TEST(ReadArguments, OptionsAndNumbers) {
  struct argument_case {
    std::vector<const char*> argv;
    std::vector<std::uint64_t> numbers;
    run_options options;
    // The argv index and kind of each word a person hears about.
    std::vector<std::pair<int, word_note>> notes;
  };
  using enum word_note;
  const argument_case cases[] = {
      {{}, {}, {30, false, false}},
      {{"5", "--steps", "2", "6"}, {5, 6}, {2, false, false}},
      {{"--steps", "--m0", "5"}, {5}, {0, false, false}, {{2, steps_read_as}}},
      {{"--steps"}, {}, {30, false, false}, {{1, steps_without_count}}},
      {{"4", "--steps"}, {4}, {30, false, false}, {{2, steps_without_count}}},
      {{"--steps", "12abc", "--steps", "x"}, {}, {0, false, false}, {{2, steps_read_as}, {4, steps_read_as}}},
      {{"--steps", "+007", "--steps", "-2147483648", "--steps", "-2147483649"},
       {},
       {I32_MIN, false, false},
       {{6, steps_read_as}}},
      {{"--steps", "3000000000"}, {}, {I32_MAX, false, false}, {{2, steps_read_as}}},
      {{"--m0", "7", "--kuramoto", "--m0"}, {7}, {30, true, true}},
      {{"--header", "9"}, {9}, {30, false, false, true}},
      {{"-1", "+7", "12abc", "3.9", "0x1F", "x", "007", "-0", "99999999999999999999"},
       {MAX, 7, 12, 3, 0, 7, 0, MAX},
       {30, false, false},
       {{1, read_as}, {3, read_as}, {4, read_as}, {5, read_as}, {6, ignored}, {9, read_as}}},
      {{"--M0", "-m0", "--", "--steps=5"},
       {},
       {30, false, false},
       {{1, ignored}, {2, ignored}, {3, ignored}, {4, ignored}}},
  };
  for (const auto& k : cases) {
    std::vector<const char*> argv{"zorvindle"};
    argv.insert(argv.end(), k.argv.begin(), k.argv.end());
    scanned out;
    run_options options;
    argument_notes notes;
    read_arguments(static_cast<int>(argv.size()), argv.data(), options, out.list, notes);
    EXPECT_EQ(out.numbers(), k.numbers);
    EXPECT_EQ(options.step_count, k.options.step_count);
    EXPECT_EQ(options.kuramoto_requested, k.options.kuramoto_requested);
    EXPECT_EQ(options.m0_requested, k.options.m0_requested);
    EXPECT_EQ(options.header_requested, k.options.header_requested);
    std::vector<std::pair<int, word_note>> noted;
    for (std::size_t n = 0; n < notes.count; ++n)
      noted.emplace_back(notes.words[n].word, notes.words[n].kind);
    EXPECT_EQ(noted, k.notes) << argv.size() << " words, from " << argv[1 % argv.size()];
    EXPECT_EQ(notes.unread, 0);
  }
}

TEST(ReadArguments, IgnoresEverythingAfterTheLastNumberThatFits) {
  std::vector<std::string> words;
  for (std::uint64_t k = 0; k <= MAX_NUMBERS; ++k) words.push_back(std::to_string(k));
  words.push_back("--m0");
  std::vector<const char*> argv{"zorvindle"};
  for (const auto& w : words) argv.push_back(w.c_str());
  scanned out;
  run_options options;
  argument_notes notes;
  read_arguments(static_cast<int>(argv.size()), argv.data(), options, out.list, notes);
  EXPECT_EQ(out.list.count, MAX_NUMBERS);
  EXPECT_EQ(out.storage.back(), MAX_NUMBERS - 1);
  EXPECT_FALSE(options.m0_requested);
  EXPECT_EQ(notes.unread, 2);
}

}  // namespace
}  // namespace zorvindle
