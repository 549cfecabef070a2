// Numbers from text: a command-line word, or the standard-input stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "../models/types.hpp"

namespace zorvindle {

// The most numbers one list holds; without --all, the most a run processes.
inline constexpr std::size_t MAX_NUMBERS = 65536;

// The driver's one allocation: MAX_NUMBERS entries, filled in input order.
struct number_list {
  std::uint64_t* values;
  std::size_t count;
};

// Why a word or token is not read whole as the number it shows.
enum class number_flaw : std::uint8_t {
  none,
  no_digit,   // "abc", "-": rejected
  left_over,  // "3.9", "12abc", "1e5": a part after the digits is ignored
  negative,   // "-5": the two's complement of the value
  too_large,  // above 18446744073709551615, which it becomes
  control,    // a control byte inside, as "\v42" or "4\0"
};

// Whether a word is read as the number it shows, for telling a person.
enum class word_reading : std::uint8_t {
  as_shown,  // "7", "+7", "007"
  partial,   // another number than it shows: "3.9", "0x1F", "-5", twenty nines
  rejected,  // no digit after the white space and the sign
};

// One reading of a word: strtoull(word, &end, 10), accepted when it used at
// least one character, and how the word compares with the value.
struct number_reading {
  std::uint64_t value = 0;
  bool accepted = false;
  number_flaw flaw = number_flaw::none;
  bool control = false;  // a control byte anywhere in the word
};
number_reading read_number(std::string_view word);

// atoi's reading of a count, saturated at the signed 32-bit limits (no
// digits give 0), and whether it is the whole decimal number the word shows.
struct count_reading {
  std::int32_t value = 0;
  word_reading kind = word_reading::rejected;
};
count_reading read_count(std::string_view word);

// Streaming form of strtoull's base-10 reading: the state after any prefix
// of a token, so a token of any length needs only these few bytes.
enum class scan_phase : std::uint8_t { leading, sign, digits, tail, rejected };

struct number_scan {
  scan_phase phase = scan_phase::leading;
  bool negative = false;
  bool saturated = false;  // the digit run exceeded 2^64 - 1
  std::uint64_t magnitude = 0;
};

// A table's field read as a number: a whole decimal number as a word is
// read as it stands (a sign, no part after the digits), with blanks around
// it allowed; bytes fed one piece after another.
struct field_scan {
  number_scan scan;
  bool trailing = false;  // blanks after the digits
  bool bad = false;       // anything after those blanks, or a control byte that is no blank
};
void scan_field(field_scan& field, const char* bytes, std::size_t size);
// The field's number, if it is one.
bool field_number(const field_scan& field, std::uint64_t& value);

// The start of a token, to show a person.
inline constexpr std::size_t EXAMPLE_CHARS = 40;
struct token_example {
  char text[EXAMPLE_CHARS];
  std::size_t size = 0;  // of the whole token; more than EXAMPLE_CHARS when cut
  std::uint64_t value = 0;
  std::size_t line = 0;  // of its first byte, from 1
  number_flaw flaw = number_flaw::none;
};

// With --strict, the first tokens that are not numbers as they stand are kept to be told.
inline constexpr std::size_t MAX_BAD_TOKENS = 10;

// What standard input held besides numbers read as they stand.
struct input_report {
  std::size_t skipped = 0;  // tokens with no number
  std::size_t partial = 0;  // tokens read as another number than they show
  token_example first_skipped;
  token_example first_partial;
  std::size_t bad = 0;  // with --strict: tokens left out as not numbers as they stand
  token_example bad_tokens[MAX_BAD_TOKENS];
  bool more_after_limit = false;  // a token after the last number that fitted
};

// The most bytes one read of standard input takes.
inline constexpr std::size_t INPUT_PIECE_SIZE = 1 << 16;

// Splits a byte stream into tokens at runs of the input delimiters
// " \t\n\r,;", however the stream is cut into pieces.
struct input_scanner {
  bool strict = false;  // tokens not read whole as they stand are left out and kept in the report
  number_scan token;
  bool in_token = false;
  bool control = false;   // the token holds a control byte
  std::size_t line = 1;   // of the next byte
  token_example current;  // the token being read
  input_report report;
};

// Feeds the next piece of the stream, up to and including the delimiter
// after the token that brings the list to `room` numbers. Returns the
// bytes taken.
std::size_t scan_until_full(input_scanner& scanner, const char* bytes, std::size_t size, number_list& list,
                            std::size_t room);
// Ends the stream: a token still open is complete, and stored if there is room.
void finish_input(input_scanner& scanner, number_list& list, std::size_t room);
// Whether bytes hold a token.
bool holds_token(const char* bytes, std::size_t size);
// The bytes before the first delimiter: the rest of a token that bytes start in.
std::size_t token_bytes(const char* bytes, std::size_t size);

}  // namespace zorvindle
