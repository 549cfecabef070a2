// Numbers from text: a command-line word, or the standard-input stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "../models/types.hpp"

namespace zorvindle {

// The driver's one allocation: MAX_NUMBERS entries, filled in input order.
struct number_list {
  std::uint64_t* values;
  std::size_t count;
};

// strtoull(word, &end, 10), accepted when it used at least one character.
std::optional<std::uint64_t> parse_number(std::string_view word);

// atoi's reading, saturated at the signed 32-bit limits; no digits give 0.
std::int32_t parse_step_count(std::string_view word);

// Streaming form of strtoull's base-10 reading: the state after any prefix
// of a token, so a token of any length needs only these few bytes.
enum class scan_phase : std::uint8_t { leading, sign, digits, tail, rejected };

struct number_scan {
  scan_phase phase = scan_phase::leading;
  bool negative = false;
  bool saturated = false;  // the digit run exceeded 2^64 - 1
  std::uint64_t magnitude = 0;
};

// Splits a byte stream into tokens at runs of the input delimiters
// " \t\n\r,;", however the stream is cut into pieces.
struct input_scanner {
  number_scan token;
  bool in_token = false;
};

// Feeds the next piece of the stream. Returns true once the list is full:
// nothing more needs to be read.
bool scan_input(input_scanner& scanner, const char* bytes, std::size_t size, number_list& list);
// Ends the stream: a token still open is complete.
void finish_input(input_scanner& scanner, number_list& list);

// Reads fd to its end or until the list is full. Returns 0, or the errno of
// a failed read; the numbers read before the failure stay in the list.
int read_standard_input(int fd, number_list& list);

}  // namespace zorvindle
