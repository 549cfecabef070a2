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

// Whether a word is read as the number it shows, for telling a person.
enum class word_reading : std::uint8_t {
  as_shown,  // "7", "+7", "007"
  partial,   // another number than it shows: "3.9", "0x1F", "-5", twenty nines
  rejected,  // no digit after the white space and the sign
};
word_reading read_number_word(std::string_view word);
// The same for a step count, which also saturates at the 32-bit limits.
word_reading read_step_word(std::string_view word);

// Streaming form of strtoull's base-10 reading: the state after any prefix
// of a token, so a token of any length needs only these few bytes.
enum class scan_phase : std::uint8_t { leading, sign, digits, tail, rejected };

struct number_scan {
  scan_phase phase = scan_phase::leading;
  bool negative = false;
  bool saturated = false;  // the digit run exceeded 2^64 - 1
  std::uint64_t magnitude = 0;
};

// The start of a token, to show a person.
inline constexpr std::size_t EXAMPLE_CHARS = 24;
struct token_example {
  char text[EXAMPLE_CHARS];
  std::size_t size = 0;  // of the whole token; more than EXAMPLE_CHARS when cut
  std::uint64_t value = 0;
};

// What standard input held besides numbers read as they stand.
struct input_report {
  std::size_t skipped = 0;  // tokens with no number
  std::size_t partial = 0;  // tokens read as another number than they show
  token_example first_skipped;
  token_example first_partial;
  bool more_after_limit = false;  // a token after the last number that fitted
};

// The most bytes one read of standard input takes.
inline constexpr std::size_t INPUT_PIECE_SIZE = 1 << 16;

// Splits a byte stream into tokens at runs of the input delimiters
// " \t\n\r,;", however the stream is cut into pieces.
struct input_scanner {
  number_scan token;
  bool in_token = false;
  token_example current;  // the token being read
  input_report report;
};

// Feeds the next piece of the stream, up to and including the delimiter
// after the token that fills the list. Returns the bytes taken.
std::size_t scan_until_full(input_scanner& scanner, const char* bytes, std::size_t size, number_list& list);
// Feeds the next piece of the stream. Returns true once the list is full:
// nothing more needs to be read.
bool scan_input(input_scanner& scanner, const char* bytes, std::size_t size, number_list& list);
// Ends the stream: a token still open is complete.
void finish_input(input_scanner& scanner, number_list& list);

// Reads the next piece of fd into the list, as a terminal delivers a typed
// line. Returns 0, or the errno of a failed read; sets ended at the end of
// the input, after a failed read, or once the list is full.
int read_input_piece(int fd, input_scanner& scanner, number_list& list, bool& ended);

// Reads fd to its end or until the list is full. With look_past_limit, a
// full list is followed by at most one more read, to learn whether a token
// was left. Returns 0, or the errno of a failed read; the numbers read
// before the failure stay in the list.
int read_standard_input(int fd, input_scanner& scanner, number_list& list, bool look_past_limit);

}  // namespace zorvindle
