/*
 * Checks how words and byte streams become numbers. Single words go through parse_number and are
 * held against strtoull, first from a table and then from random words, while step counts are held
 * against a table of 32-bit results. Streams are fed to a scanner in pieces and closed with
 * finish_input; the numbers found must not depend on where the pieces end. The list that collects
 * them has room for MAX_NUMBERS, and scanning has to stop there.
 */
#include "driver/number_input.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "word_values.hpp"

namespace zorvindle {
namespace {

constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();
constexpr std::int32_t I32_MAX = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t I32_MIN = std::numeric_limits<std::int32_t>::min();

// What the C library makes of the word: accepted when strtoull used a character.
std::optional<std::uint64_t> strtoull_reading(const std::string& word) {
  char* end = nullptr;
  errno = 0;
  // strtoull negates after a minus sign, modulo 2^64, so "-5" gives MAX - 4. A magnitude beyond 64
  // bits gives MAX with either sign.
  const unsigned long long value = std::strtoull(word.c_str(), &end, 10);
  // An end pointer still at the start means no digits were found, as for "+" or "abc".
  if (end == word.c_str()) return std::nullopt;
  return value;
}

TEST(ParseNumber, TableAgreesWithStrtoull) {
  const std::pair<std::string, std::optional<std::uint64_t>> cases[] = {
      {"0", 0},
      {"007", 7},
      {"12abc", 12},
      {"3.9", 3},
      {"1e5", 1},
      {"0x1F", 0},
      {"+7", 7},
      {"-1", MAX},
      {"-0", 0},
      {"-5", MAX - 4},
      {" \t\n\v\f\r42", 42},
      {"18446744073709551615", MAX},
      {"18446744073709551616", MAX},
      {"99999999999999999999", MAX},
      {"000000000000000000000000000018446744073709551615", MAX},
      {"-18446744073709551615", 1},
      {"-18446744073709551616", MAX},
      {"-99999999999999999999", MAX},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+x", std::nullopt},
      {"+-1", std::nullopt},
      {"- 1", std::nullopt},
      {"--m1", std::nullopt},
      {"--steps", std::nullopt},
      {"--steps=5", std::nullopt},
      {"x12", std::nullopt},
      {" ", std::nullopt},
  };
  for (const auto& [word, expected] : cases) {
    EXPECT_EQ(parse_number(word), expected) << "word '" << word << "'";
    // Each row is checked against strtoull too, so a mistake in the table itself cannot pass
    // unnoticed.
    EXPECT_EQ(parse_number(word), strtoull_reading(word)) << "word '" << word << "'";
  }
}

TEST(ParseNumber, RandomWordsAgreeWithStrtoull) {
  // The fixed seed makes the same 20000 words in every run, so a failure can be repeated.
  std::mt19937_64 random(12345);
  const std::string alphabet = "0123456789+- \t\v\f\r\nxa.9";
  for (int round = 0; round < 20000; ++round) {
    std::string word;
    // Lengths run from 0 to 24, so the empty word occurs and long digit strings can pass the 20
    // digits of the largest number.
    const auto length = random() % 25;
    for (std::uint64_t k = 0; k < length; ++k) word += alphabet[random() % alphabet.size()];
    ASSERT_EQ(parse_number(word), strtoull_reading(word)) << "word '" << word << "'";
  }
}

TEST(ParseStepCount, SaturatesAtTheSigned32BitLimits) {
  // Unlike parse_number, a word without digits is not refused here but counts as 0, and too large
  // a value stops at the nearer limit instead of wrapping.
  const std::pair<std::string, std::int32_t> cases[] = {
      {"5", 5},
      {"0", 0},
      {"-4", -4},
      {"+8", 8},
      {" \t12abc", 12},
      {"2147483647", I32_MAX},
      {"2147483648", I32_MAX},
      {"3000000000", I32_MAX},
      {"99999999999999999999999", I32_MAX},
      {"-2147483648", I32_MIN},
      {"-2147483649", I32_MIN},
      {"-3000000000", I32_MIN},
      {"-99999999999", I32_MIN},
      {"-99999999999999999999999", I32_MIN},
      {"abc", 0},
      {"--m0", 0},
      {"", 0},
      {"-", 0},
  };
  for (const auto& [word, expected] : cases)
    EXPECT_EQ(parse_step_count(word), expected) << "word '" << word << "'";
}

struct scanned {
  std::vector<std::uint64_t> storage = std::vector<std::uint64_t>(MAX_NUMBERS);
  // list points into storage, so storage must be declared first, as members are initialised in
  // that order. Copying the struct would leave the copy's list pointing at the source's storage.
  number_list list{storage.data(), 0};
  std::vector<std::uint64_t> numbers() const {
    return {storage.begin(), storage.begin() + static_cast<long>(list.count)};
  }
};

// Feeds the stream in pieces of `piece` bytes.
std::vector<std::uint64_t> scan_in_pieces(const std::string& stream, std::size_t piece) {
  scanned out;
  input_scanner scanner;
  for (std::size_t at = 0; at < stream.size(); at += piece) {
    scan_until_full(scanner, stream.data() + at, std::min(piece, stream.size() - at), out.list, MAX_NUMBERS);
    if (out.list.count == MAX_NUMBERS) return out.numbers();
  }
  // The end of the stream also ends a token: in "12 34" no separator follows 34, so only this call
  // can complete it.
  finish_input(scanner, out.list, MAX_NUMBERS);
  return out.numbers();
}

TEST(ScanInput, TokensDoNotDependOnWhereTheStreamIsCut) {
  // The 4093 spaces put 12345 across byte 4096. The split literal keeps \0 apart from the digit 2,
  // which would otherwise join it as an octal escape, and the token "1\0" followed by 2 reads as
  // 1.
  const std::pair<std::string, std::vector<std::uint64_t>> cases[] = {
      {"1,2;3\t4\r\n5", {1, 2, 3, 4, 5}},
      {",,;\n\n;,", {}},
      {std::string(4093, ' ') + "12345\n", {12345}},
      {std::string("7 1\0"
                   "2 3",
                   7) +
           "\n",
       {7, 1, 3}},
      {"\v8 \f-1 +2x 99999999999999999999999 abc -", {8, MAX, 2, MAX}},
      {"12 34", {12, 34}},
  };
  for (const auto& [stream, expected] : cases) {
    // Pieces range from single bytes to more than the whole stream, so every token gets cut at
    // each of its places.
    for (std::size_t piece = 1; piece <= stream.size() + 1; ++piece)
      ASSERT_EQ(scan_in_pieces(stream, piece), expected) << "piece size " << piece;
  }
}

TEST(ScanInput, StopsWhenTheListIsFull) {
  std::string stream;
  for (std::uint64_t k = 0; k < MAX_NUMBERS + 10; ++k) stream += std::to_string(k) + "\n";
  const auto numbers = scan_in_pieces(stream, 4096);
  ASSERT_EQ(numbers.size(), MAX_NUMBERS);
  EXPECT_EQ(numbers.front(), 0u);
  // The first MAX_NUMBERS values are kept and the ten extra ones dropped.
  EXPECT_EQ(numbers.back(), MAX_NUMBERS - 1);
}

}  // namespace
}  // namespace zorvindle
