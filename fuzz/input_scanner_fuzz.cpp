// The standard-input scanner on arbitrary bytes: cutting the stream into
// pieces of any sizes changes nothing, it agrees with a plain
// split-then-strtoull reading, and it never stores more than the list holds.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "driver/number_input.hpp"
#include "simple_splitter.hpp"

namespace {

std::vector<std::uint64_t> scan(std::string_view stream, std::uint64_t piece_seed) {
  static std::vector<std::uint64_t> storage(zorvindle::MAX_NUMBERS);
  zorvindle::number_list list{storage.data(), 0};
  zorvindle::input_scanner scanner;
  std::size_t at = 0;
  bool full = false;
  while (at < stream.size() && !full) {
    // Piece sizes from 1 to 64 drawn from the seed; 0 feeds all at once.
    std::size_t piece = stream.size() - at;
    if (piece_seed != 0) {
      piece_seed = piece_seed * 6364136223846793005ULL + 1442695040888963407ULL;
      piece = std::min<std::size_t>(piece, 1 + (piece_seed >> 58));
    }
    zorvindle::scan_until_full(scanner, stream.data() + at, piece, list, zorvindle::MAX_NUMBERS);
    full = list.count == zorvindle::MAX_NUMBERS;
    at += piece;
  }
  if (!full) zorvindle::finish_input(scanner, list, zorvindle::MAX_NUMBERS);
  if (list.count > zorvindle::MAX_NUMBERS) std::abort();
  return {storage.begin(), storage.begin() + static_cast<std::ptrdiff_t>(list.count)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  std::uint64_t seed = 0;
  for (int k = 0; k < 8; ++k) seed = seed << 8 | data[k];
  const std::string_view stream(reinterpret_cast<const char*>(data) + 8, size - 8);
  const auto whole = scan(stream, 0);
  if (scan(stream, seed | 1) != whole) std::abort();
  if (zorvindle_test::simple_split(stream) != whole) std::abort();
  return 0;
}
