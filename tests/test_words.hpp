// Words and text for the tests' command lines and standard inputs.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zorvindle_test {

// The decimal words of from, from + 1, ..., count of them.
inline std::vector<std::string> number_words(std::uint64_t from, std::uint64_t count) {
  std::vector<std::string> words;
  words.reserve(count);
  for (std::uint64_t k = from; k < from + count; ++k) words.push_back(std::to_string(k));
  return words;
}

// The words, each followed by the separator.
inline std::string joined(const std::vector<std::string>& words, const char* separator = "\n") {
  std::string text;
  for (const auto& word : words) (text += word) += separator;
  return text;
}

// The first words, then each of the others (a braced list too, as the second).
inline std::vector<std::string> with(std::vector<std::string> first, const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}
template <typename... More>
std::vector<std::string> with(std::vector<std::string> first, const std::vector<std::string>& second,
                              const More&... more) {
  first = with(std::move(first), second);
  (first.insert(first.end(), more.begin(), more.end()), ...);
  return first;
}

}  // namespace zorvindle_test
