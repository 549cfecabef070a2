// The value alone of a word's reading, as the tests and the fuzz targets
// compare it with strtoull's and atoi's.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "driver/number_input.hpp"

namespace zorvindle {

inline std::optional<std::uint64_t> parse_number(std::string_view word) {
  const number_reading reading = read_number(word);
  return reading.accepted ? std::optional(reading.value) : std::nullopt;
}

inline std::int32_t parse_step_count(std::string_view word) { return read_count(word).value; }

}  // namespace zorvindle
