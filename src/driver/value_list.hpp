// A list of reals, "0,0.5,2", or a range FIRST:STEP:LAST, as a sweep's
// values: every item read as one real is, the whole text and finite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zorvindle {

// The most values one list or range may give.
inline constexpr std::size_t MAX_LIST_VALUES = 1000000;

enum class list_flaw : std::uint8_t {
  none,
  empty_item,       // "0,,2", "0,", ":1:2"
  bad_item,         // an item that is no finite real
  zero_step,        // "0:0:1"
  wrong_direction,  // "0:-1:1": the step leads away from LAST
  too_many,         // more than MAX_LIST_VALUES values
  not_a_range,      // a colon, but not three items FIRST:STEP:LAST (or a comma beside it)
};

// A word holds a list or a range once it holds a comma or a colon, even
// of one value.
constexpr bool is_value_list(std::string_view word) {
  return word.find_first_of(",:") != std::string_view::npos;
}

// A finite real as strtod reads it, the whole text and nothing after it.
bool read_real(std::string_view text, double& value);

// The values of a list, each item as strtod reads it, in its order; or of
// a range, its texts read as the exact decimals (binary fractions in hex)
// they write: n = floor((LAST - FIRST) / STEP) + 1 values, computed
// exactly, each the double nearest the exact FIRST + j STEP (ties to
// even, as strtod rounds), FIRST itself as strtod reads it. A range's
// item whose exponent is more than a million from its digits is a bad
// item. On a flaw, values is left empty and item is the 0-based item at
// fault (0 for the range's whole-word flaws).
struct list_reading {
  list_flaw flaw = list_flaw::none;
  std::size_t item = 0;
};
list_reading read_value_list(std::string_view word, std::vector<double>& values);

}  // namespace zorvindle
