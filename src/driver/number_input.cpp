#include "number_input.hpp"

#include <array>
#include <limits>

#include "descriptor.hpp"

namespace zorvindle {

namespace {

enum byte_class : std::uint8_t {
  DIGIT = 1,
  SPACE = 2,  // skipped by strtoull before the sign: isspace in the C locale
  DELIMITER = 4,
  PLUS = 8,
  MINUS = 16,
};

constexpr std::array<std::uint8_t, 256> make_byte_classes() {
  std::array<std::uint8_t, 256> classes{};
  for (unsigned char c = '0'; c <= '9'; ++c) classes[c] = DIGIT;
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
  return scan.negative ? 0 - scan.magnitude : scan.magnitude;
}

// The number read is the one the token shows: nothing after the digits, no
// saturation, no minus before a non-zero value.
bool scan_as_shown(const number_scan& scan) {
  return scan.phase == scan_phase::digits && !scan.saturated && (!scan.negative || scan.magnitude == 0);
}

number_scan scan_word(std::string_view word) {
  number_scan scan;
  for (const char c : word) {
    scan_byte(scan, static_cast<unsigned char>(c));
    if (scan.phase == scan_phase::tail || scan.phase == scan_phase::rejected) break;
  }
  return scan;
}

void keep_example(const token_example& token, token_example& example, std::uint64_t value) {
  example = token;
  example.value = value;
}

// Stores an accepted token and counts the others; the first of each kind
// is kept as an example.
void store_token(input_scanner& scanner, number_list& list) {
  const number_scan& token = scanner.token;
  input_report& report = scanner.report;
  if (!scan_accepted(token)) {
    if (report.skipped++ == 0) keep_example(scanner.current, report.first_skipped, 0);
    return;
  }
  const std::uint64_t value = scan_value(token);
  if (!scan_as_shown(token) && report.partial++ == 0)
    keep_example(scanner.current, report.first_partial, value);
  list.values[list.count++] = value;
}

bool more_tokens(const char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if ((BYTE_CLASSES[static_cast<unsigned char>(bytes[i])] & DELIMITER) == 0) return true;
  }
  return false;
}

}  // namespace

std::optional<std::uint64_t> parse_number(std::string_view word) {
  const number_scan scan = scan_word(word);
  if (!scan_accepted(scan)) return std::nullopt;
  return scan_value(scan);
}

std::int32_t parse_step_count(std::string_view word) {
  const number_scan scan = scan_word(word);
  if (!scan_accepted(scan)) return 0;
  constexpr std::uint64_t max_positive = std::numeric_limits<std::int32_t>::max();
  if (!scan.negative) {
    if (scan.saturated || scan.magnitude > max_positive) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(scan.magnitude);
  }
  if (scan.saturated || scan.magnitude > max_positive + 1) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(-static_cast<std::int64_t>(scan.magnitude));
}

word_reading read_number_word(std::string_view word) {
  const number_scan scan = scan_word(word);
  if (!scan_accepted(scan)) return word_reading::rejected;
  return scan_as_shown(scan) ? word_reading::as_shown : word_reading::partial;
}

word_reading read_step_word(std::string_view word) {
  const number_scan scan = scan_word(word);
  if (!scan_accepted(scan)) return word_reading::rejected;
  const bool whole = scan.phase == scan_phase::digits && !scan.saturated;
  const std::int32_t steps = parse_step_count(word);
  const bool fits = scan.negative
                        ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(steps)) == scan.magnitude
                        : static_cast<std::uint64_t>(steps) == scan.magnitude;
  return whole && fits ? word_reading::as_shown : word_reading::partial;
}

std::size_t scan_until_full(input_scanner& scanner, const char* bytes, std::size_t size, number_list& list) {
  for (std::size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (BYTE_CLASSES[byte] & DELIMITER) {
      if (scanner.in_token) {
        scanner.in_token = false;
        store_token(scanner, list);
        if (list.count == MAX_NUMBERS) return i + 1;
      }
      continue;
    }
    if (!scanner.in_token) {
      scanner.token = number_scan{};
      scanner.current.size = 0;
      scanner.in_token = true;
    }
    if (scanner.current.size < EXAMPLE_CHARS) scanner.current.text[scanner.current.size] = bytes[i];
    ++scanner.current.size;
    scan_byte(scanner.token, byte);
  }
  return size;
}

bool scan_input(input_scanner& scanner, const char* bytes, std::size_t size, number_list& list) {
  const std::size_t used = scan_until_full(scanner, bytes, size, list);
  if (list.count < MAX_NUMBERS) return false;
  scanner.report.more_after_limit = more_tokens(bytes + used, size - used);
  return true;
}

void finish_input(input_scanner& scanner, number_list& list) {
  if (scanner.in_token && list.count < MAX_NUMBERS) store_token(scanner, list);
  scanner.in_token = false;
}

int read_input_piece(int fd, input_scanner& scanner, number_list& list, bool& ended) {
  char piece[INPUT_PIECE_SIZE];
  std::size_t got = 0;
  const int error = read_some(fd, piece, sizeof piece, got);
  // What was read before a failure still counts, a token cut by it too.
  if (error != 0 || got == 0) {
    finish_input(scanner, list);
    ended = true;
    return error;
  }
  ended = scan_input(scanner, piece, got, list);
  return 0;
}

int read_standard_input(int fd, input_scanner& scanner, number_list& list, bool look_past_limit) {
  bool ended = false;
  while (!ended) {
    if (const int error = read_input_piece(fd, scanner, list, ended); error != 0) return error;
  }
  if (list.count == MAX_NUMBERS && look_past_limit && !scanner.report.more_after_limit) {
    char piece[INPUT_PIECE_SIZE];
    std::size_t got = 0;
    if (read_some(fd, piece, sizeof piece, got) == 0)
      scanner.report.more_after_limit = more_tokens(piece, got);
  }
  return 0;
}

}  // namespace zorvindle
