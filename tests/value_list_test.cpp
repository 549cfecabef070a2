#include "driver/value_list.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace zorvindle {
namespace {

__extension__ typedef __int128 int128;
__extension__ typedef unsigned __int128 uint128;

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// The decimal text of digits x 10^-places, as this test writes it.
std::string decimal_text(int128 digits, int places) {
  const bool negative = digits < 0;
  auto magnitude = static_cast<uint128>(negative ? -digits : digits);
  std::string text;
  do {
    text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
    magnitude /= 10;
  } while (magnitude != 0);
  return (negative ? "-" : "") + text + "e-" + std::to_string(places);
}

double read_text(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// A range of decimals FIRST = first x 10^-places, STEP = step x 10^-places:
// its count, and each value bit for bit what strtod reads of the exact
// decimal text of FIRST + j STEP.
TEST(ValueList, RangesAreTheDoublesNearestTheirExactDecimals) {
  struct range_case {
    std::string word;
    int128 first, step;
    int places;
    std::size_t count;
  };
  const int128 big = static_cast<int128>(1) << 53;
  const range_case cases[] = {
      {"0:0.1:0.3", 0, 1, 1, 4},  // 3 x 0.1 in doubles overshoots 0.3
      {"0:0.1:1", 0, 1, 1, 11},
      {"1:-0.5:0", 10, -5, 1, 3},  // downwards
      {"2:1:2", 2, 1, 0, 1},       // equal ends
      {"2:-1:2", 2, -1, 0, 1},     // equal ends, whatever the step's sign
      {"0:0.3:1", 0, 3, 1, 4},     // 0, 0.3, 0.6, 0.9: LAST is not reached
      {"0:0.3:0.9", 0, 3, 1, 4},   // LAST reached exactly, though 0.9 / 0.3 is not 3 in doubles
      {"0:0.005:0.1", 0, 5, 3, 21},
      {"-3:0.05:3", -300, 5, 2, 121},
      {"0.7:-0.1:-0.7", 7, -1, 1, 15},
      {"0:1e-6:0.999999", 0, 1, 6, 1000000},
      {"0:1e-6:0.9999999999", 0, 1, 6, 1000000},  // just short of 1: no fudge adds a value
      // Halfway between two doubles from 2^53 on: each rounded once, to even,
      // where strtod(FIRST) + 2j would drift off.
      {"9007199254740993:2:9007199254741101", big + 1, 2, 0, 55},
      {"1.23456789012345678901234567:0.00000000000000000000000001:1.23456789012345678901234577",
       static_cast<int128>(123456789012345678LL) * 1000000000 + 901234567, 1, 26, 11},
  };
  for (const range_case& c : cases) {
    SCOPED_TRACE(c.word);
    std::vector<double> values;
    const list_reading reading = read_value_list(c.word, values);
    ASSERT_EQ(reading.flaw, list_flaw::none);
    ASSERT_EQ(values.size(), c.count);
    for (std::size_t j = 0; j < values.size(); ++j) {
      const std::string text = decimal_text(c.first + static_cast<int128>(j) * c.step, c.places);
      ASSERT_EQ(bits(values[j]), bits(read_text(text))) << j << ": " << text;
    }
  }
  // The last of 0:0.1:0.3 is the double 0.3 itself.
  std::vector<double> values;
  ASSERT_EQ(read_value_list("0:0.1:0.3", values).flaw, list_flaw::none);
  EXPECT_EQ(bits(values.back()), bits(0.3));
}

// Binary fractions in hex, to the subnormals and the largest doubles; spans
// and counts beyond any double's range; signs of zero.
TEST(ValueList, RangesReachEveryDoubleWithoutOverflow) {
  struct range_case {
    std::string word;
    std::vector<std::string> texts;  // strtod of each is the value
  };
  const range_case cases[] = {
      // k x 2^-1075: the odd k halfway between subnormals, to even.
      {"0x1p-1074:0x1p-1075:0x1p-1072",
       {"0x2p-1075", "0x3p-1075", "0x4p-1075", "0x5p-1075", "0x6p-1075", "0x7p-1075", "0x8p-1075"}},
      // Below the smallest subnormal: 0, then halfway (to even: 0), then the subnormal.
      {"0:0x1p-1076:0x1p-1074", {"0", "0x1p-1076", "0x2p-1076", "0x3p-1076", "0x4p-1076"}},
      // Across the smallest normal.
      // Across the smallest normal 2^-1022 = 0x20000000000000p-1075 in halves
      // of the last bit there, each halfway case to even.
      {"0x1ffffffffffffcp-1075:0x1p-1075:0x20000000000002p-1075",
       {"0x1ffffffffffffcp-1075", "0x1ffffffffffffdp-1075", "0x1ffffffffffffep-1075",
        "0x1fffffffffffffp-1075", "0x20000000000000p-1075", "0x20000000000001p-1075",
        "0x20000000000002p-1075"}},
      {"0x1.0000000000001p-1022:-0x0.0000000000001p-1022:0x1.ffffffffffffep-1023",
       {"0x1.0000000000001p-1022", "0x1p-1022", "0x1.ffffffffffffep-1023"}},
      {"-1e308:1e308:1e308", {"-1e308", "0", "1e308"}},
      {"1.7976931348623157e308:-1.7976931348623157e308:-1.7976931348623157e308",
       {"1.7976931348623157e308", "0", "-1.7976931348623157e308"}},
      // FIRST as written, not as the double it reads as: a little above 0.1,
      // so that 0.3 is not reached.
      {"0.1000000000000000055511151231257827:0.1:0.3",
       {"0.1000000000000000055511151231257827", "0.2000000000000000055511151231257827"}},
      // The sign of FIRST's 0 kept, a sum that is 0 positive.
      {"-0:-1:-2", {"-0", "-1", "-2"}},
      {"-1:1:1", {"-1", "0", "1"}},
      {" +0x.8p1:0X1P-1:2", {"1", "1.5", "2"}},
      // A step far below FIRST's last bit, one value.
      {"1:1e-400:1", {"1"}},
  };
  for (const range_case& c : cases) {
    SCOPED_TRACE(c.word);
    std::vector<double> values;
    ASSERT_EQ(read_value_list(c.word, values).flaw, list_flaw::none);
    ASSERT_EQ(values.size(), c.texts.size());
    for (std::size_t j = 0; j < values.size(); ++j) {
      EXPECT_EQ(bits(values[j]), bits(read_text(c.texts[j]))) << j << ": " << c.texts[j];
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
      {"-1e308:1e-308:1e308", list_flaw::too_many, 0},
      {"0:1e-400:1", list_flaw::too_many, 0},  // a step strtod reads as 0 is not 0
      {"0:0e999999999:1", list_flaw::zero_step, 1},
      {"0:1:1e-1000001", list_flaw::bad_item, 2},  // beyond any exact value worth holding
      {"0:0.5:0x1p-1000001", list_flaw::bad_item, 2},
      {"0:0.1:0.35:", list_flaw::empty_item, 3},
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
