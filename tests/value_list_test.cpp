#include "driver/value_list.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace zorvindle {
namespace {

TEST(ValueList, RangesHaveTheirCountsAtTheEdges) {
  struct range_case {
    const char* word;
    double first, step;
    std::size_t count;
  };
  const range_case cases[] = {
      {"0:0.1:1", 0, 0.1, 11},        // 1 / 0.1 is 10 only after rounding: the 1e-9 keeps the last
      {"1:-0.5:0", 1, -0.5, 3},       // downwards
      {"2:1:2", 2, 1, 1},             // equal ends
      {"2:-1:2", 2, -1, 1},           // equal ends, whatever the step's sign
      {"0:0.3:1", 0, 0.3, 4},         // 0, 0.3, 0.6, 0.9: LAST is not reached
      {"0:0.005:0.1", 0, 0.005, 21},  // the README's sweep
      {"-3:0.05:3", -3, 0.05, 121},
      {"0:1e-6:0.999999", 0, 1e-6, 1000000},
  };
  for (const range_case& c : cases) {
    SCOPED_TRACE(c.word);
    std::vector<double> values;
    const list_reading reading = read_value_list(c.word, values);
    ASSERT_EQ(reading.flaw, list_flaw::none);
    ASSERT_EQ(values.size(), c.count);
    // Bit for bit FIRST + j * STEP, the product rounded before the sum.
    for (std::size_t j = 0; j < values.size(); ++j) {
      const double product = static_cast<double>(j) * c.step;
      const double expected = c.first + product;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(values[j]), std::bit_cast<std::uint64_t>(expected)) << j;
    }
  }
}

TEST(ValueList, ListsKeepTheirOrderAndEveryRealForm) {
  std::vector<double> values;
  ASSERT_EQ(read_value_list("2,0.5,-1e-3,0x1p-2,2", values).flaw, list_flaw::none);
  EXPECT_EQ(values, (std::vector<double>{2, 0.5, -1e-3, 0.25, 2}));
  ASSERT_EQ(read_value_list("0.5:1:0.5", values).flaw, list_flaw::none);
  EXPECT_EQ(values, std::vector<double>{0.5});
  EXPECT_TRUE(is_value_list("0.5,"));
  EXPECT_TRUE(is_value_list("1:1:1"));
  EXPECT_FALSE(is_value_list("0.5"));
}

TEST(ValueList, EveryBadFormIsNamedWithItsItem) {
  struct bad_case {
    std::string word;
    list_flaw flaw;
    std::size_t item;
  };
  const std::string too_long_list = [] {
    std::string text = "0";
    for (std::size_t k = 0; k < MAX_LIST_VALUES; ++k) text += ",0";
    return text;
  }();
  const bad_case cases[] = {
      {",", list_flaw::empty_item, 0},
      {"1,", list_flaw::empty_item, 1},
      {"1,,2", list_flaw::empty_item, 1},
      {"1,x", list_flaw::bad_item, 1},
      {"1,2 ", list_flaw::bad_item, 1},
      {"1,inf", list_flaw::bad_item, 1},
      {"nan,1", list_flaw::bad_item, 0},
      {"1,1e999", list_flaw::bad_item, 1},
      {":1:2", list_flaw::empty_item, 0},
      {"0:0:1", list_flaw::zero_step, 1},
      {"0:-0:1", list_flaw::zero_step, 1},
      {"0:-1:1", list_flaw::wrong_direction, 1},
      {"1:0.5:0", list_flaw::wrong_direction, 1},
      {"0:1", list_flaw::not_a_range, 0},
      {"0:1:2:3", list_flaw::not_a_range, 0},
      {"0:1:2,3", list_flaw::not_a_range, 0},
      {"0:1e-7:1", list_flaw::too_many, 0},
      {"0:1e-300:1e300", list_flaw::too_many, 0},
      {too_long_list, list_flaw::too_many, MAX_LIST_VALUES},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.word.substr(0, 20));
    std::vector<double> values{1.0};
    const list_reading reading = read_value_list(c.word, values);
    EXPECT_EQ(reading.flaw, c.flaw);
    EXPECT_EQ(reading.item, c.item);
    EXPECT_TRUE(values.empty());
  }
}

}  // namespace
}  // namespace zorvindle
