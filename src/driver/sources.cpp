#include "sources.hpp"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "descriptor.hpp"

namespace zorvindle {

namespace {

bool ready_to_read(int fd) {
  pollfd entry{fd, POLLIN, 0};
  return ::poll(&entry, 1, 0) > 0;
}

// Whether a token follows what the source has scanned, in its piece or in
// what it reads next (a stream's and a table's alike). Without wait one
// read that cannot block; with it, delimiters alone say nothing yet, and
// the reads go on to a token or the end.
template <class Source>
bool reads_to_token(Source& source, bool wait) {
  if (holds_token(source.piece + source.at, source.size - source.at)) return true;
  for (;;) {
    if (!wait && !ready_to_read(source.fd)) return false;
    source.at = source.size = 0;
    if (read_some(source.fd, source.piece, sizeof source.piece, source.size) != 0 || source.size == 0)
      return false;
    if (holds_token(source.piece, source.size)) return true;
    if (!wait) return false;
  }
}

// The next piece: what one read brings; in a part, none of the bytes past
// its end but the rest of a token the end cuts. False at the end.
bool read_piece(stream_source& source) {
  file_part& part = source.part;
  std::size_t most = sizeof source.piece;
  if (part.count > 0 && part.left == 0) {
    if (!source.scanner.in_token || part.token_ended) return false;
    most = part.tail_read;
    part.tail_read = std::min(2 * part.tail_read, sizeof source.piece);
  } else if (part.count > 0) {
    most = static_cast<std::size_t>(std::min<std::uint64_t>(most, part.left));
  }
  source.at = source.size = 0;
  source.read_error = read_some(source.fd, source.piece, most, source.size);
  if (source.read_error != 0 || source.size == 0) return false;
  source.taken += source.size;
  if (part.count == 0) return true;
  const std::size_t token = token_bytes(source.piece, source.size);
  if (part.left == 0) {
    // The cut token ends at its delimiter, which is scanned; what follows is the next part's.
    part.token_ended = token < source.size;
    source.size = std::min(source.size, token + 1);
  } else {
    part.left -= source.size;
    if (part.skipping) {
      source.at = token;
      part.skipping = token == source.size;
    }
  }
  return true;
}

}  // namespace

int start_part(stream_source& source, std::uint64_t index, std::uint64_t count) {
  struct stat status {};
  if (::fstat(source.fd, &status) != 0) return errno;
  if (!S_ISREG(status.st_mode)) return ESPIPE;
  // Exact for every size and count: the products need 128 bits.
  __extension__ typedef unsigned __int128 uint128;
  const auto size = static_cast<uint128>(status.st_size);
  const auto begin = static_cast<std::uint64_t>(size * index / count);
  const auto end = static_cast<std::uint64_t>(size * (index + 1) / count);
  if (::lseek(source.fd, static_cast<off_t>(begin), SEEK_SET) < 0) return errno;
  file_part& part = source.part;
  part.count = count;
  part.begin = begin;
  part.left = end - begin;
  // A token byte just before the part: the token there began in an earlier part.
  char before = ' ';
  if (begin > 0 && ::pread(source.fd, &before, 1, static_cast<off_t>(begin - 1)) != 1)
    return errno != 0 ? errno : EIO;
  part.skipping = token_bytes(&before, 1) == 1;
  return 0;
}

std::uint64_t bytes_to_read(const stream_source& source) {
  if (source.part.count > 0) return source.part.left;
  struct stat status {};
  if (::fstat(source.fd, &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  const off_t at = ::lseek(source.fd, 0, SEEK_CUR);
  return at >= 0 && at < status.st_size ? static_cast<std::uint64_t>(status.st_size - at) : 0;
}

void place_bad_tokens(stream_source& source, std::size_t from) {
  file_part& part = source.part;
  input_report& report = source.scanner.report;
  const std::size_t kept = std::min(report.bad, MAX_BAD_TOKENS);
  if (part.begin == 0 || from >= kept) return;
  if (!part.lines_counted) {
    // Counted once, and only when a line is told; else the bytes before the part are never read.
    part.lines_counted = true;
    char bytes[4096];
    for (std::uint64_t at = 0; at < part.begin;) {
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof bytes, part.begin - at));
      const ssize_t got = ::pread(source.fd, bytes, want, static_cast<off_t>(at));
      if (got <= 0) break;
      part.lines_before += static_cast<std::uint64_t>(std::count(bytes, bytes + got, '\n'));
      at += static_cast<std::uint64_t>(got);
    }
  }
  for (std::size_t k = from; k < kept; ++k)
    report.bad_tokens[k].line += static_cast<std::size_t>(part.lines_before);
}

bool fill_list(word_source& source, number_list& list, std::size_t room) {
  for (; source.next < source.end && list.count < room; ++source.next) {
    const argument_word& word = source.words[source.next];
    if (takes_number(word.role, *source.options)) list.values[list.count++] = word.value;
  }
  return source.next == source.end;
}

bool fill_list(stream_source& source, number_list& list, std::size_t room) {
  // What was read before a failure still counts, a token cut by it too.
  if (source.at == source.size && !read_piece(source)) {
    finish_input(source.scanner, list, room);
    return true;
  }
  source.at += scan_until_full(source.scanner, source.piece + source.at, source.size - source.at, list, room);
  return false;
}

bool more_waiting(const stream_source& source) { return source.at < source.size || ready_to_read(source.fd); }

bool token_after_limit(stream_source& source, bool wait) { return reads_to_token(source, wait); }

namespace {

// Reads bytes at offset on, a piece at a time, into look until it says
// stop; false on a read error (errno kept).
template <class Look>
bool read_from(int fd, std::uint64_t offset, std::uint64_t end, Look look) {
  char bytes[4096];
  while (offset < end) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof bytes, end - offset));
    const ssize_t got = ::pread(fd, bytes, want, static_cast<off_t>(offset));
    if (got < 0) return false;
    if (got == 0) break;
    if (look(bytes, static_cast<std::size_t>(got), offset)) break;
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

// The first record's start at or after begin, and the lines before it: a
// line feed outside quotes ends a record, quotes counted from the start
// of the file, so that each part finds the boundaries the others find.
std::uint64_t record_start(int fd, bool csv, std::uint64_t begin, std::uint64_t size, std::size_t& lines) {
  if (begin == 0) return 0;
  bool quoted = false;
  std::uint64_t start = size;
  const auto count = [&](const char* bytes, std::size_t got, std::uint64_t offset) {
    for (std::size_t i = 0; i < got; ++i) {
      if (csv && bytes[i] == '"') quoted = !quoted;
      if (bytes[i] != '\n' || quoted) continue;
      ++lines;
      if (offset + i + 1 >= begin) {
        start = offset + i + 1;
        return true;
      }
    }
    return false;
  };
  return read_from(fd, 0, size, count) ? start : UINT64_MAX;
}

}  // namespace

int start_table(table_source& source, const run_options& options, fields_store* store, std::uint64_t index,
                std::uint64_t count) {
  table_reader& reader = source.reader;
  reader.csv = options.csv_requested;
  reader.strict = options.strict_requested;
  reader.full = options.full_requested;
  reader.store = store;
  reader.column = options.column_index;
  reader.name = options.column_name;
  reader.header_line = !options.column_name.empty() || options.column_index == 0;
  if (!open_table(reader)) return ENOMEM;
  if (count == 0) return 0;
  struct stat status {};
  if (::fstat(source.fd, &status) != 0) return errno;
  if (!S_ISREG(status.st_mode)) return ESPIPE;
  __extension__ typedef unsigned __int128 uint128;
  const auto size = static_cast<std::uint64_t>(status.st_size);
  const auto begin = static_cast<std::uint64_t>(static_cast<uint128>(size) * index / count);
  reader.end = static_cast<std::uint64_t>(static_cast<uint128>(size) * (index + 1) / count);
  std::uint64_t start = 0;
  if (index > 0) {
    if (reader.header_line) {
      // The header, as the first part reads it; nothing of the data.
      reader.header_only = true;
      number_list none{nullptr, 0};
      const auto header = [&](const char* bytes, std::size_t got, std::uint64_t /*offset*/) {
        const std::size_t used = read_table(reader, bytes, got, none, 0);
        return used < got || reader.records > 0;
      };
      if (!read_from(source.fd, 0, size, header)) return errno;
      if (reader.records == 0) finish_table(reader, none, 0);
      reader.header_only = false;
      if (reader.stop != table_stop::none) return 0;
    }
    std::size_t lines = 0;
    start = record_start(source.fd, reader.csv, begin, size, lines);
    if (start == UINT64_MAX) return errno;
    // A header that reaches past begin: the data start after it.
    if (start < reader.offset) {
      start = reader.offset;
      lines = reader.line - 1;
    }
    reader.offset = start;
    reader.line = lines + 1;
  }
  if (::lseek(source.fd, static_cast<off_t>(start), SEEK_SET) < 0) return errno;
  return 0;
}

std::uint64_t bytes_to_read(const table_source& source) {
  struct stat status {};
  if (::fstat(source.fd, &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  const auto size = static_cast<std::uint64_t>(status.st_size);
  const std::uint64_t end = std::min(size, source.reader.end);
  const off_t at = ::lseek(source.fd, 0, SEEK_CUR);
  return at >= 0 && static_cast<std::uint64_t>(at) < end ? end - static_cast<std::uint64_t>(at) : 0;
}

bool fill_list(table_source& source, number_list& list, std::size_t room) {
  table_reader& reader = source.reader;
  if (reader.stop != table_stop::none || reader.part_done) return true;
  // A full list is handed over before a last record is finished.
  if (list.count >= room) return false;
  if (source.at == source.size) {
    source.at = source.size = 0;
    source.read_error = read_some(source.fd, source.piece, sizeof source.piece, source.size);
    if (source.read_error != 0 || source.size == 0) {
      finish_table(reader, list, room);
      return true;
    }
    source.taken += source.size;
  }
  source.at += read_table(reader, source.piece + source.at, source.size - source.at, list, room);
  return reader.stop != table_stop::none || reader.part_done;
}

bool more_waiting(const table_source& source) { return source.at < source.size || ready_to_read(source.fd); }

bool token_after_limit(table_source& source, bool wait) {
  return !source.reader.part_done && reads_to_token(source, wait);
}

}  // namespace zorvindle
