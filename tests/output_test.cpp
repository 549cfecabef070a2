#include "driver/output.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace zorvindle {
namespace {

std::string printf_value(double v) {
  char text[MAX_VALUE_CHARS + 8];
  std::snprintf(text, sizeof text, "%.10f", v);
  return text;
}

std::string formatted_value(double v) {
  char text[MAX_VALUE_CHARS];
  return {text, format_value(text, v)};
}

// Values from every range the models produce and beyond, plus the special ones.
std::vector<double> sample_values() {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> values = {0.0,
                                -0.0,
                                inf,
                                -inf,
                                nan,
                                -nan,
                                std::numeric_limits<double>::max(),
                                -std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::denorm_min(),
                                -1e-16,
                                -23.025850929940457,
                                2.4999999999999997e+29,
                                0.00000000005,
                                0.99999999995,
                                9.99999999995,
                                -0.00000000005};
  std::mt19937_64 random(2026);
  for (int k = 0; k < 20000; ++k) {
    // Any bit pattern: every exponent, subnormals, NaN payloads.
    values.push_back(std::bit_cast<double>(random()));
    // The models' ranges: summaries, coordinates, magnitudes.
    values.push_back(std::uniform_real_distribution<double>(-30.0, 30.0)(random));
    values.push_back(std::uniform_real_distribution<double>(-1e-9, 1e-9)(random));
    values.push_back(std::uniform_real_distribution<double>(0.0, 100.0)(random));
    // Exact halfway cases between two ten-decimal results: odd multiples of
    // 2^-11 .. 2^-34 have eleven or more decimals ending in 5.
    const int shift = 11 + static_cast<int>(random() % 24);
    const auto odd = static_cast<double>((random() % 100000) * 2 + 1);
    values.push_back(std::ldexp(odd, -shift));
    values.push_back(-std::ldexp(odd, -shift));
    values.push_back(std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 60)));
    // Halfway cases with an integer part, exact while they fit 53 bits.
    const int short_shift = 11 + static_cast<int>(random() % 12);
    values.push_back(static_cast<double>(random() % (1 << 29)) + std::ldexp(odd, -short_shift));
    // Around the largest value of the 128-bit path.
    values.push_back(std::nextafter(1e9, 0.0) - static_cast<double>(random() % 1000) * 1.1920928955078125e-7);
    values.push_back(1e9 + static_cast<double>(random() % 1000) * 1.1920928955078125e-7);
  }
  return values;
}

std::string to_chars_value(double v) {
  char text[MAX_VALUE_CHARS];
  return {text, std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 10).ptr};
}

TEST(FormatValue, SameTextAsPrintfAndToChars) {
  for (const double v : sample_values()) {
    const std::string own = formatted_value(v);
    ASSERT_EQ(own, printf_value(v)) << "bits " << std::bit_cast<std::uint64_t>(v);
    ASSERT_EQ(own, to_chars_value(v)) << "bits " << std::bit_cast<std::uint64_t>(v);
  }
}

// The significant digits of a finite non-zero value, without leading or
// trailing zeros, and the decimal exponent of the first: 1.25 is "125" and
// 0, 0.003 is "3" and -3.
struct decimal_digits {
  std::string digits;
  int exponent = 0;
};

// The digits of a text such as "1.25", "-0.003" or "1.5e-07".
decimal_digits digits_of(std::string_view text) {
  if (text.front() == '-') text.remove_prefix(1);
  const std::size_t e = text.find_first_of("eE");
  int exponent = e == std::string_view::npos ? 0 : std::atoi(std::string(text.substr(e + 1)).c_str());
  const std::string_view mantissa = text.substr(0, e);
  const std::size_t point = mantissa.find('.');
  exponent += static_cast<int>(point == std::string_view::npos ? mantissa.size() : point) - 1;
  decimal_digits out;
  for (const char c : mantissa) {
    if (c == '.') continue;
    if (out.digits.empty() && c == '0') {
      --exponent;
      continue;
    }
    out.digits += c;
  }
  while (!out.digits.empty() && out.digits.back() == '0') out.digits.pop_back();
  out.exponent = exponent;
  return out;
}

// Whether strtod reads the integer digits times 10 to the power as v.
bool reads_back(std::uint64_t digits, int power, double v) {
  return std::strtod((std::to_string(digits) + "e" + std::to_string(power)).c_str(), nullptr) == v;
}

// The shortest digits that read back as v > 0, found without to_chars: for
// 1, 2, ... 17 significant digits, printf's correctly rounded text, or
// where that one falls outside v's rounding interval (which is narrower
// below a power of two) its neighbour on the other side of v.
decimal_digits shortest_digits(double v) {
  for (int n = 1; n <= 17; ++n) {
    char nearest[64];
    std::snprintf(nearest, sizeof nearest, "%.*e", n - 1, v);
    if (std::strtod(nearest, nullptr) == v) return digits_of(nearest);
    // nearest as an n-digit integer times 10 to the power.
    const decimal_digits d = digits_of(nearest);
    std::uint64_t integer = std::stoull(d.digits);
    int power = d.exponent - static_cast<int>(d.digits.size()) + 1;
    for (auto k = d.digits.size(); k < static_cast<std::size_t>(n); ++k) {
      integer *= 10;
      --power;
    }
    std::uint64_t smallest = 1;
    for (int k = 1; k < n; ++k) smallest *= 10;
    // Below 10^(n-1) the n-digit grid is ten times finer.
    const auto [below, below_power] =
        integer == smallest ? std::pair{integer * 10 - 1, power - 1} : std::pair{integer - 1, power};
    for (const auto& [digits, at] : {std::pair{below, below_power}, std::pair{integer + 1, power}}) {
      if (reads_back(digits, at, v)) {
        char text[64];
        std::snprintf(text, sizeof text, "%" PRIu64 "e%d", digits, at);
        return digits_of(text);
      }
    }
  }
  return {};  // not reached: 17 digits always read back
}

// The digits in fixed notation or in scientific notation, whichever is
// shorter, fixed on a tie; in fixed notation an integer is written with all
// its digits ("%.0f"), which is as long as its shortest digits padded with
// zeros.
std::string exact_text(double v, const decimal_digits& d) {
  const std::string sign = std::signbit(v) ? "-" : "";
  const int n = static_cast<int>(d.digits.size());
  std::string fixed;
  if (d.exponent >= n - 1) {
    char integer[400];
    std::snprintf(integer, sizeof integer, "%.0f", std::fabs(v));
    fixed = integer;
  } else if (d.exponent >= 0) {
    const auto before = static_cast<std::size_t>(d.exponent) + 1;
    fixed = d.digits.substr(0, before) + "." + d.digits.substr(before);
  } else {
    fixed = "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
  }
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "e%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
  const std::string scientific = d.digits.substr(0, 1) + (n > 1 ? "." + d.digits.substr(1) : "") + exponent;
  return sign + (scientific.size() < fixed.size() ? scientific : fixed);
}

// Every double: exact is the shortest text that reads back bit for bit,
// found here without to_chars (no text of fewer significant digits reads
// back as the double, and of those as short the nearest one is taken), in
// the shorter of the two notations; a NaN or an infinity is spelt as the
// fixed format spells it. Hex is "%a" to the byte.
TEST(FormatValue, ExactIsTheShortestTextThatReadsBackAndHexIsPrintfs) {
  std::vector<double> values = sample_values();
  // Powers of two, where the rounding interval is narrower below: the
  // nearest text of some digit counts does not read back, another does.
  for (int k = -1074; k <= 1023; ++k) values.push_back(std::ldexp(1.0, k));
  for (const double v : values) {
    char text[MAX_VALUE_CHARS];
    const std::string exact(text, format_exact(text, v));
    char hex_expected[64];
    std::snprintf(hex_expected, sizeof hex_expected, "%a", v);
    ASSERT_EQ(std::string(text, format_hex(text, v)), hex_expected)
        << "bits " << std::bit_cast<std::uint64_t>(v);
    ASSERT_EQ(std::string(text, format_value(text, v, value_format::exact)), exact);
    if (!std::isfinite(v)) {
      ASSERT_EQ(exact, printf_value(v));
      continue;
    }
    const double back = std::strtod(exact.c_str(), nullptr);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(v)) << exact;
    if (v == 0.0) {
      ASSERT_EQ(exact, std::signbit(v) ? "-0" : "0");
      continue;
    }
    ASSERT_EQ(exact, exact_text(v, shortest_digits(std::fabs(v))))
        << "bits " << std::bit_cast<std::uint64_t>(v);
  }
}

TEST(FormatNumber, SameTextAsPrintf) {
  std::vector<std::uint64_t> numbers = {0, 1, 9, 10, 99, 100, std::numeric_limits<std::uint64_t>::max()};
  std::mt19937_64 random(7);
  for (int k = 0; k < 20000; ++k) numbers.push_back(random() >> (random() % 64));
  for (const auto n : numbers) {
    char expected[32];
    std::snprintf(expected, sizeof expected, "%" PRIu64, n);
    char text[MAX_NUMBER_CHARS];
    ASSERT_EQ(std::string(text, format_number(text, n)), expected);
  }
}

}  // namespace
}  // namespace zorvindle
