// parse_number and parse_step_count on arbitrary words: agreement with
// strtoull for acceptance and value, and with strtoll clamped to 32 bits.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "driver/number_input.hpp"
#include "word_values.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A command-line word ends at its first zero byte.
  std::string word(reinterpret_cast<const char*>(data), size);
  word.resize(std::char_traits<char>::length(word.c_str()));

  char* end = nullptr;
  const unsigned long long expected = std::strtoull(word.c_str(), &end, 10);
  const auto parsed = zorvindle::parse_number(word);
  if (parsed.has_value() != (end != word.c_str())) std::abort();
  if (parsed && *parsed != expected) std::abort();

  // strtoll saturates at 64 bits; clamping that to 32 bits is the saturating reading.
  long long wide = std::strtoll(word.c_str(), nullptr, 10);
  if (wide > std::numeric_limits<std::int32_t>::max()) wide = std::numeric_limits<std::int32_t>::max();
  if (wide < std::numeric_limits<std::int32_t>::min()) wide = std::numeric_limits<std::int32_t>::min();
  if (zorvindle::parse_step_count(word) != wide) std::abort();
  return 0;
}
