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

// Every double: exact reads back bit for bit (a NaN as a NaN of its sign)
// in to_chars' shortest text; hex is "%a" to the byte.
TEST(FormatValue, ExactAndHexReadBackAsTheSameDouble) {
  for (const double v : sample_values()) {
    char text[MAX_VALUE_CHARS];
    const std::string exact(text, format_exact(text, v));
    const double back = std::strtod(exact.c_str(), nullptr);
    char hex_expected[64];
    std::snprintf(hex_expected, sizeof hex_expected, "%a", v);
    ASSERT_EQ(std::string(text, format_hex(text, v)), hex_expected)
        << "bits " << std::bit_cast<std::uint64_t>(v);
    if (std::isnan(v)) {
      ASSERT_EQ(exact, printf_value(v));
      continue;
    }
    ASSERT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(v)) << exact;
    ASSERT_EQ(std::string(text, format_value(text, v, value_format::exact)), exact);
    char shortest[64];
    ASSERT_EQ(exact, std::string(shortest, std::to_chars(shortest, shortest + sizeof shortest, v).ptr));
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
