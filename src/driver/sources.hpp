// Where the numbers come from: the number words of the command line, or a
// stream. Each source fills the list by the same call, so that one loop
// serves every input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "command_line.hpp"
#include "number_input.hpp"
#include "table_input.hpp"

namespace zorvindle {

// The number words, in the roles and with the values the command line gave them.
struct word_source {
  const argument_word* words = nullptr;
  const run_options* options = nullptr;
  int next = 1;  // the next word to look at
  int end = 1;   // past the last word read
};

// With --shard, the bytes of a regular file that a part reads: from
// begin up to its end, where a token belongs to the part that holds its
// first byte. So the rest of a token that began before begin is skipped,
// and the rest of one that the end cuts is read, and nothing else past it.
struct file_part {
  std::uint64_t count = 0;         // parts of the file; 0: the whole stream is read
  std::uint64_t begin = 0;         // offset of the part's first byte
  std::uint64_t left = 0;          // of the part's bytes, those not read yet
  bool skipping = false;           // dropping the rest of a token that began before the part
  bool token_ended = false;        // past the end: the cut token's delimiter is read
  std::size_t tail_read = 64;      // the next read past the end, doubled each time
  std::uint64_t lines_before = 0;  // line ends before begin, counted once a line is told
  bool lines_counted = false;
};

// A descriptor read in pieces; a piece is scanned as far as the list has room.
struct stream_source {
  int fd = -1;
  input_scanner scanner;
  file_part part;
  char piece[INPUT_PIECE_SIZE];
  std::size_t size = 0;     // bytes in piece
  std::size_t at = 0;       // of them scanned
  int read_error = 0;       // errno of the read that ended the input
  std::uint64_t taken = 0;  // bytes read in all
};

// A table on a descriptor: the numbers of its column. With --shard, the
// records that start in the part's bytes, a record starting where the
// file does or after a line feed outside quotes; each part reads the
// header first when the column is named.
struct table_source {
  int fd = -1;
  table_reader reader;
  char piece[INPUT_PIECE_SIZE];
  std::size_t size = 0;
  std::size_t at = 0;
  int read_error = 0;
  std::uint64_t taken = 0;
};

// Makes the reader's settings from the options, and with count > 0 the
// source part index of count of the regular file: 0, ESPIPE when the
// descriptor is no regular file, or an errno. False from open_table.
int start_table(table_source& source, const run_options& options, fields_store* store, std::uint64_t index,
                std::uint64_t count);

std::uint64_t bytes_to_read(const table_source& source);
inline std::uint64_t bytes_scanned(const table_source& source) {
  return source.taken - (source.size - source.at);
}
bool fill_list(table_source& source, number_list& list, std::size_t room);
bool more_waiting(const table_source& source);
bool token_after_limit(table_source& source, bool wait);
// With --full: whether the fields read so far must be handed over first.
inline bool store_full(const table_source& source) {
  const table_reader& reader = source.reader;
  return reader.full && between_records(reader) && FIELDS_STORE_CHARS - reader.store->used < MAX_FIELDS_CHARS;
}

// The bytes a stream from a regular file reads in all, from where it
// stands or in its part; 0 for any other stream.
std::uint64_t bytes_to_read(const stream_source& source);

// The bytes scanned so far; none for the words.
inline std::uint64_t bytes_scanned(const stream_source& source) {
  return source.taken - (source.size - source.at);
}
constexpr std::uint64_t bytes_scanned(const word_source& /*source*/) { return 0; }

// Makes the stream part index of count of the regular file it reads:
// 0, ESPIPE when the descriptor is no regular file, or the errno of the
// call that failed.
int start_part(stream_source& source, std::uint64_t index, std::uint64_t count);

// With --strict in a part: the line numbers of the kept bad tokens from
// the one at index from on, made lines of the whole file.
void place_bad_tokens(stream_source& source, std::size_t from);

// Adds numbers to the list until it holds room of them: the words up to
// their end, a stream what is left of its piece or else what one read
// brings. Returns true once the source has ended.
bool fill_list(word_source& source, number_list& list, std::size_t room);
bool fill_list(stream_source& source, number_list& list, std::size_t room);

// Whether the next fill would have something at once, without waiting.
constexpr bool more_waiting(const word_source& /*source*/) { return true; }
constexpr bool store_full(const word_source& /*source*/) { return false; }
constexpr bool store_full(const stream_source& /*source*/) { return false; }
bool more_waiting(const stream_source& source);

// After the list was filled to the limit: whether a token follows, from
// the bytes read and then, with wait, reads up to a token or the end of
// the input, else one look that cannot block, so that nothing waits for
// input that will not be used.
bool token_after_limit(stream_source& source, bool wait);

}  // namespace zorvindle
