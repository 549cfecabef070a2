#include "driver/command_line.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace zorvindle {
namespace {

constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();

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
  };
  const argument_case cases[] = {
      {{}, {}, {30, false, false}},
      {{"5", "--steps", "2", "6"}, {5, 6}, {2, false, false}},
      {{"--steps", "--m0", "5"}, {5}, {0, false, false}},
      {{"--steps"}, {}, {30, false, false}},
      {{"4", "--steps"}, {4}, {30, false, false}},
      {{"--steps", "12abc", "--steps", "x"}, {}, {0, false, false}},
      {{"--m0", "7", "--kuramoto", "--m0"}, {7}, {30, true, true}},
      {{"-1", "+7", "12abc", "3.9", "0x1F", "x"}, {MAX, 7, 12, 3, 0}, {30, false, false}},
      {{"--M0", "-m0", "--", "--steps=5"}, {}, {30, false, false}},
  };
  for (const auto& k : cases) {
    std::vector<const char*> argv{"zorvindle"};
    argv.insert(argv.end(), k.argv.begin(), k.argv.end());
    scanned out;
    run_options options;
    read_arguments(static_cast<int>(argv.size()), argv.data(), options, out.list);
    EXPECT_EQ(out.numbers(), k.numbers);
    EXPECT_EQ(options.step_count, k.options.step_count);
    EXPECT_EQ(options.kuramoto_requested, k.options.kuramoto_requested);
    EXPECT_EQ(options.m0_requested, k.options.m0_requested);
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
  read_arguments(static_cast<int>(argv.size()), argv.data(), options, out.list);
  EXPECT_EQ(out.list.count, MAX_NUMBERS);
  EXPECT_EQ(out.storage.back(), MAX_NUMBERS - 1);
  EXPECT_FALSE(options.m0_requested);
}

}  // namespace
}  // namespace zorvindle
