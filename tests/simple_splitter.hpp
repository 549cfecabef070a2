// An independent reading of a standard-input stream: split the whole text
// at the delimiters, then let strtoull read each token up to its first
// zero byte. The oracle for the streaming scanner.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace zorvindle_test {

inline std::vector<std::uint64_t> simple_split(std::string_view stream, std::size_t limit = 65536) {
  std::vector<std::uint64_t> numbers;
  std::size_t at = 0;
  while (at < stream.size() && numbers.size() < limit) {
    const std::size_t start = stream.find_first_not_of(std::string_view(" \t\n\r,;"), at);
    if (start == std::string_view::npos) break;
    std::size_t end = stream.find_first_of(std::string_view(" \t\n\r,;"), start);
    if (end == std::string_view::npos) end = stream.size();
    const std::string token(stream.substr(start, end - start));
    char* stop = nullptr;
    const unsigned long long value = std::strtoull(token.c_str(), &stop, 10);
    if (stop != token.c_str()) numbers.push_back(value);
    at = end;
  }
  return numbers;
}

}  // namespace zorvindle_test
