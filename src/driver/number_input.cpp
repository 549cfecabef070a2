/*
 * Reads whole numbers out of text with a table of byte classes and a small state machine fed one
 * byte at a time. Words, table fields and stream tokens share that machine, and the phase it ends
 * in decides whether there is a number and what flaw it has. A stream goes through scan_until_full
 * piece by piece with the same scanner, which carries an open token, the line count and the report
 * between calls; finish_input then closes the last token. Plain digit tokens in a stream bypass
 * the machine.
 */
#include "number_input.hpp"

#include <algorithm>
#include <array>
#include <limits>

namespace zorvindle {

namespace {

// Each class is its own bit, since a byte may be in several: a tab is SPACE, DELIMITER and CONTROL
// at once.
enum byte_class : std::uint8_t {
  DIGIT = 1,
  SPACE = 2,  // skipped by strtoull before the sign: isspace in the C locale
  DELIMITER = 4,
  PLUS = 8,
  MINUS = 16,
  CONTROL = 32,  // below 0x20, or 0x7f
};

constexpr std::array<std::uint8_t, 256> make_byte_classes() {
  std::array<std::uint8_t, 256> classes{};
  for (unsigned char c = 0; c < 0x20; ++c) classes[c] = CONTROL;
  classes[0x7f] = CONTROL;
  for (unsigned char c = '0'; c <= '9'; ++c) classes[c] = DIGIT;
  // Or-ing keeps the CONTROL bit set above: '\v' ends as 32 + 2 = 34, a blank that does not split
  // tokens.
  for (const char c : {' ', '\t', '\n', '\v', '\f', '\r'}) classes[static_cast<unsigned char>(c)] |= SPACE;
  for (const char c : {' ', '\t', '\n', '\r', ',', ';'}) classes[static_cast<unsigned char>(c)] |= DELIMITER;
  classes['+'] = PLUS;
  classes['-'] = MINUS;
  return classes;
}

constexpr std::array<std::uint8_t, 256> BYTE_CLASSES = make_byte_classes();

constexpr std::uint64_t MAX_VALUE = std::numeric_limits<std::uint64_t>::max();

void add_digit(number_scan& scan, unsigned char byte) {
  const auto digit = static_cast<std::uint64_t>(byte - '0');
  if (scan.saturated) return;
  // Tested by division before multiplying, so the product cannot wrap. With magnitude
  // 1844674407370955161 a digit 5 still fits and gives 2^64 - 1, while a 6 lowers the bound to
  // 1844674407370955160 and saturates.
  if (scan.magnitude > (MAX_VALUE - digit) / 10) {
    scan.saturated = true;
  } else {
    scan.magnitude = scan.magnitude * 10 + digit;
  }
}

void scan_byte(number_scan& scan, unsigned char byte) {
  const std::uint8_t cls = BYTE_CLASSES[byte];
  switch (scan.phase) {
    case scan_phase::leading:
      if (cls & SPACE) return;
      if (cls & (PLUS | MINUS)) {
        scan.negative = (cls & MINUS) != 0;
        scan.phase = scan_phase::sign;
        return;
      }
      // A first byte that is neither blank nor sign is judged like the byte after a sign: it must
      // be a digit. So "- 5" and "+-5" are rejected.
      [[fallthrough]];
    case scan_phase::sign:
      if (cls & DIGIT) {
        scan.phase = scan_phase::digits;
        add_digit(scan, byte);
      } else {
        scan.phase = scan_phase::rejected;
      }
      return;
    case scan_phase::digits:
      if (cls & DIGIT) {
        add_digit(scan, byte);
      } else {
        // The tail is never left, so the digits after the 'e' in "1e5" do not count and the value
        // stays 1.
        scan.phase = scan_phase::tail;
      }
      return;
    case scan_phase::tail:
    case scan_phase::rejected:
      return;
  }
}

// True when at least one digit followed the white space and the sign.
bool scan_accepted(const number_scan& scan) {
  return scan.phase == scan_phase::digits || scan.phase == scan_phase::tail;
}

// strtoull's result: saturated at 2^64 - 1, a '-' negates modulo 2^64.
std::uint64_t scan_value(const number_scan& scan) {
  if (scan.saturated) return MAX_VALUE;
  // Unsigned subtraction wraps by definition: "-5" gives 18446744073709551611.
  return scan.negative ? 0 - scan.magnitude : scan.magnitude;
}

// Gives one flaw, the first that applies: "-5x" is left_over, not negative. "-0" has no flaw, as
// its value is 0 either way.
number_flaw flaw_of(const number_scan& scan, bool control) {
  if (!scan_accepted(scan)) return number_flaw::no_digit;
  if (scan.phase == scan_phase::tail) return number_flaw::left_over;
  if (scan.saturated) return number_flaw::too_large;
  if (scan.negative && scan.magnitude != 0) return number_flaw::negative;
  return control ? number_flaw::control : number_flaw::none;
}

struct word_scan {
  number_scan scan;
  bool control = false;
};

// Runs to the end of the word even after the scan is settled, so that a control byte in the tail
// is still noticed.
word_scan scan_word(std::string_view word) {
  word_scan out;
  for (const char c : word) {
    const auto byte = static_cast<unsigned char>(c);
    out.control = out.control || (BYTE_CLASSES[byte] & CONTROL) != 0;
    scan_byte(out.scan, byte);
  }
  return out;
}

void keep_example(const token_example& token, token_example& example, std::uint64_t value, number_flaw flaw) {
  example = token;
  example.value = value;
  example.flaw = flaw;
}

// Stores an accepted token and counts the others; the first of each kind
// is kept as an example. With --strict only tokens read whole as they
// stand are stored.
void store_token(input_scanner& scanner, number_list& list) {
  const number_scan& token = scanner.token;
  input_report& report = scanner.report;
  const number_flaw flaw = flaw_of(token, scanner.control);
  const std::uint64_t value = scan_accepted(token) ? scan_value(token) : 0;
  // The count goes on past MAX_BAD_TOKENS while only the first ones are kept, so the surplus can
  // be told as a number.
  if (scanner.strict && flaw != number_flaw::none) {
    if (report.bad < MAX_BAD_TOKENS)
      keep_example(scanner.current, report.bad_tokens[report.bad], value, flaw);
    ++report.bad;
    return;
  }
  if (flaw == number_flaw::no_digit) {
    if (report.skipped++ == 0) keep_example(scanner.current, report.first_skipped, 0, flaw);
    return;
  }
  // Without --strict a flawed token that has digits is counted and still stored: "3.9" goes into
  // the list as 3.
  if (flaw != number_flaw::none && report.partial++ == 0)
    keep_example(scanner.current, report.first_partial, value, flaw);
  // There is no bound check here; callers make sure of a free entry first.
  list.values[list.count++] = value;
}

}  // namespace

number_reading read_number(std::string_view word) {
  const word_scan read = scan_word(word);
  number_reading reading;
  reading.accepted = scan_accepted(read.scan);
  reading.value = reading.accepted ? scan_value(read.scan) : 0;
  reading.flaw = flaw_of(read.scan, read.control);
  reading.control = read.control;
  return reading;
}

// Blanks around the digits are handled here and not passed to scan_byte, which would take one
// after the digits for a tail. " 42 " thus reads as 42, while "4 2" turns bad at the 2. Once bad,
// a field stays bad through later pieces.
void scan_field(field_scan& field, const char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size && !field.bad; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    const std::uint8_t cls = BYTE_CLASSES[byte];
    if (field.trailing) {
      field.bad = (cls & SPACE) == 0;
    } else if ((cls & SPACE) != 0 && field.scan.phase == scan_phase::digits) {
      field.trailing = true;
    } else if ((cls & SPACE) != 0 && field.scan.phase == scan_phase::leading) {
      continue;
    } else {
      field.bad = (cls & CONTROL) != 0;
      scan_byte(field.scan, byte);
    }
  }
}

bool field_number(const field_scan& field, std::uint64_t& value) {
  // Control is passed as false because scan_field has already marked such bytes as bad. An empty
  // or blank field fails here with no_digit, and value is left untouched.
  if (field.bad || flaw_of(field.scan, false) != number_flaw::none) return false;
  value = scan_value(field.scan);
  return true;
}

count_reading read_count(std::string_view word) {
  const word_scan read = scan_word(word);
  const number_scan& scan = read.scan;
  if (!scan_accepted(scan)) return {};
  constexpr std::uint64_t max_positive = std::numeric_limits<std::int32_t>::max();
  // The negative side reaches one further: "-2147483648" fits, "2147483648" does not.
  const std::uint64_t limit = scan.negative ? max_positive + 1 : max_positive;
  const bool fits = !scan.saturated && scan.magnitude <= limit;
  count_reading reading;
  if (!fits) {
    reading.value =
        scan.negative ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int32_t>::max();
  } else {
    // Negated in 64 bits, because the magnitude 2147483648 has no positive 32-bit form.
    reading.value = static_cast<std::int32_t>(scan.negative ? -static_cast<std::int64_t>(scan.magnitude)
                                                            : static_cast<std::int64_t>(scan.magnitude));
  }
  const bool whole = scan.phase == scan_phase::digits && fits && !read.control;
  reading.kind = whole ? word_reading::as_shown : word_reading::partial;
  return reading;
}

// The list must have a free entry on entry, since count is compared with room only after a number
// is stored.
std::size_t scan_until_full(input_scanner& scanner, const char* bytes, std::size_t size, number_list& list,
                            std::size_t room) {
  const auto class_at = [&](std::size_t i) { return BYTE_CLASSES[static_cast<unsigned char>(bytes[i])]; };
  std::size_t i = 0;
  while (i < size) {
    if (!scanner.in_token) {
      for (; i < size && (class_at(i) & DELIMITER) != 0; ++i) scanner.line += bytes[i] == '\n' ? 1 : 0;
      if (i == size) break;
      // Most tokens are plain digits, whole in this piece, and never told
      // of: their value at once, without the byte-by-byte reading or a
      // copy for a message. Up to 19 digits cannot exceed 2^64 - 1.
      const std::size_t most = std::min(size, i + 19);
      std::size_t end = i;
      std::uint64_t value = 0;
      for (; end < most; ++end) {
        // Bytes below '0' wrap to large unsigned values, so the one comparison with 9 rejects both
        // sides.
        const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(bytes[end])) - unsigned{'0'};
        if (digit > 9) break;
        value = value * 10 + digit;
      }
      // The delimiter must be seen in this piece, or the token might go on in the next. Otherwise
      // i has not moved, and the token is read again from its first byte below; a run of 20 digits
      // also ends up there.
      if (end > i && end < size && (class_at(end) & DELIMITER) != 0) {
        list.values[list.count++] = value;
        scanner.line += bytes[end] == '\n' ? 1 : 0;
        i = end + 1;
        if (list.count == room) return i;
        continue;
      }
      scanner.token = number_scan{};
      scanner.control = false;
      scanner.current.size = 0;
      scanner.current.line = scanner.line;
      scanner.in_token = true;
    }
    // Any other token, byte by byte, also across pieces.
    for (; i < size; ++i) {
      const std::uint8_t cls = class_at(i);
      if ((cls & DELIMITER) != 0) break;
      scanner.control = scanner.control || (cls & CONTROL) != 0;
      if (scanner.current.size < EXAMPLE_CHARS) scanner.current.text[scanner.current.size] = bytes[i];
      // Counts on after the text is full, so that a size above EXAMPLE_CHARS shows the example was
      // cut.
      ++scanner.current.size;
      scan_byte(scanner.token, static_cast<unsigned char>(bytes[i]));
    }
    // The piece ended inside a token: in_token stays set, and the next call resumes it without
    // resetting its state.
    if (i == size) break;
    scanner.line += bytes[i] == '\n' ? 1 : 0;
    ++i;
    scanner.in_token = false;
    store_token(scanner, list);
    if (list.count == room) return i;
  }
  return size;
}

// Needed for a last token with no delimiter after it, such as a final "7" without a newline.
void finish_input(input_scanner& scanner, number_list& list, std::size_t room) {
  if (scanner.in_token && list.count < room) store_token(scanner, list);
  scanner.in_token = false;
}

// Gives size when there is no delimiter, so the token may run on into the next bytes.
std::size_t token_bytes(const char* bytes, std::size_t size) {
  std::size_t i = 0;
  while (i < size && (BYTE_CLASSES[static_cast<unsigned char>(bytes[i])] & DELIMITER) == 0) ++i;
  return i;
}

bool holds_token(const char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if ((BYTE_CLASSES[static_cast<unsigned char>(bytes[i])] & DELIMITER) == 0) return true;
  }
  return false;
}

}  // namespace zorvindle
