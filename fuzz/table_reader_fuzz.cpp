// The table reader on arbitrary bytes: cutting the stream into pieces of
// any sizes and handing the list over at any room changes neither the
// numbers nor their kept fields nor what is told; a tab-separated table
// agrees with a plain split-then-read of each line's field; the list never
// holds more than its room.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "driver/table_input.hpp"

namespace {

struct reading {
  std::vector<std::uint64_t> numbers;
  std::vector<std::string> fields;
  std::size_t skipped = 0;
  std::size_t first_line = 0;
  zorvindle::table_stop stop = zorvindle::table_stop::none;
  bool operator==(const reading&) const = default;
};

struct setting {
  bool csv = false;
  bool full = false;
  bool strict = false;
  std::uint64_t column = 1;
  std::string name;  // when the header names the column
};

reading read(std::string_view stream, const setting& set, std::uint64_t piece_seed, std::size_t room) {
  static std::vector<std::uint64_t> storage(zorvindle::MAX_NUMBERS);
  static std::vector<char> text(zorvindle::FIELDS_STORE_CHARS);
  static std::vector<std::uint32_t> ends(zorvindle::MAX_NUMBERS);
  zorvindle::fields_store store{text.data(), ends.data()};
  zorvindle::table_reader reader;
  reader.csv = set.csv;
  reader.full = set.full;
  reader.strict = set.strict;
  reader.store = set.full ? &store : nullptr;
  reader.column = set.name.empty() ? set.column : 0;
  reader.name = set.name;
  reader.header_line = !set.name.empty();
  if (!zorvindle::open_table(reader)) std::abort();
  zorvindle::number_list list{storage.data(), 0};
  reading out;
  // Handed over as the driver does: the record under way keeps its fields.
  const auto hand_over = [&] {
    if (list.count > room) std::abort();
    for (std::size_t k = 0; k < list.count; ++k) {
      out.numbers.push_back(list.values[k]);
      if (set.full) out.fields.emplace_back(zorvindle::fields_of(store, k));
    }
    list.count = 0;
    if (set.full) {
      std::copy(text.data() + reader.text_from, text.data() + store.used, text.data());
      store.used -= reader.text_from;
      reader.text_from = 0;
    }
  };
  std::size_t at = 0;
  while (at < stream.size() && reader.stop == zorvindle::table_stop::none) {
    std::size_t piece = stream.size() - at;
    if (piece_seed != 0) {
      piece_seed = piece_seed * 6364136223846793005ULL + 1442695040888963407ULL;
      piece = std::min<std::size_t>(piece, 1 + (piece_seed >> 58));
    }
    std::size_t used = 0;
    while (used < piece && reader.stop == zorvindle::table_stop::none) {
      used += zorvindle::read_table(reader, stream.data() + at + used, piece - used, list, room);
      if (used < piece) hand_over();
    }
    at += piece;
    // The next read would wait: the driver hands the list over here too.
    if (piece_seed % 3 == 0) hand_over();
  }
  hand_over();
  zorvindle::finish_table(reader, list, room);
  hand_over();
  zorvindle::close_table(reader);
  out.skipped = reader.skipped;
  out.first_line = reader.skipped > 0 ? reader.first_skipped.line : 0;
  out.stop = reader.stop;
  return out;
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A whole decimal number with blanks around it, not negative, within 64 bits.
bool whole_number(std::string_view field, std::uint64_t& value) {
  while (!field.empty() && blank(field.front())) field.remove_prefix(1);
  while (!field.empty() && blank(field.back())) field.remove_suffix(1);
  bool negative = false;
  if (!field.empty() && (field.front() == '+' || field.front() == '-')) {
    negative = field.front() == '-';
    field.remove_prefix(1);
  }
  if (field.empty()) return false;
  value = 0;
  for (const char c : field) {
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return !negative || value == 0;
}

// Lines at line feeds (a CR before one dropped), blank lines none, fields at tabs.
std::vector<std::uint64_t> plain_tsv(std::string_view stream, std::uint64_t column) {
  std::vector<std::uint64_t> numbers;
  while (!stream.empty()) {
    const std::size_t end = std::min(stream.find('\n'), stream.size());
    std::string_view line = stream.substr(0, end);
    stream.remove_prefix(std::min(end + 1, stream.size()));
    if (!line.empty() && line.back() == '\r' && end < std::string_view::npos) line.remove_suffix(1);
    if (line.empty()) continue;
    std::uint64_t field = 1;
    std::size_t from = 0;
    for (; field < column && from != std::string_view::npos; ++field) {
      from = line.find('\t', from);
      if (from != std::string_view::npos) ++from;
    }
    if (from == std::string_view::npos) continue;
    const std::string_view text = line.substr(from, line.find('\t', from) - from);
    std::uint64_t value = 0;
    if (whole_number(text, value)) numbers.push_back(value);
  }
  return numbers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 9) return 0;
  const std::uint8_t flags = data[0];
  std::uint64_t seed = 0;
  for (int k = 1; k < 9; ++k) seed = seed << 8 | data[k];
  const std::string_view stream(reinterpret_cast<const char*>(data) + 9, size - 9);
  setting set;
  set.csv = (flags & 1) != 0;
  set.full = (flags & 2) != 0;
  set.strict = (flags & 4) != 0;
  set.column = 1 + ((flags >> 3) & 3);
  if ((flags & 0x20) != 0) set.name = "n";
  const std::size_t room = 1 + (flags >> 6);
  const reading whole = read(stream, set, 0, zorvindle::MAX_NUMBERS);
  if (read(stream, set, seed | 1, room) != whole) std::abort();
  // The fields kept change nothing of the numbers.
  setting bare = set;
  bare.full = !set.full;
  const reading other = read(stream, bare, 0, zorvindle::MAX_NUMBERS);
  if (other.numbers != whole.numbers || other.skipped != whole.skipped) {
    // Only a line too long for --full may part them.
    if (whole.stop != zorvindle::table_stop::long_line && other.stop != zorvindle::table_stop::long_line)
      std::abort();
  }
  if (!set.csv && set.name.empty() && !set.strict && !set.full &&
      plain_tsv(stream, set.column) != whole.numbers)
    std::abort();
  return 0;
}
