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

bool token_after_limit(stream_source& source, bool wait) {
  if (holds_token(source.piece + source.at, source.size - source.at)) return true;
  // Without wait one read that cannot block; with it, delimiters alone say
  // nothing yet, and the reads go on to a token or the end.
  for (;;) {
    if (!wait && !ready_to_read(source.fd)) return false;
    source.at = source.size = 0;
    if (read_some(source.fd, source.piece, sizeof source.piece, source.size) != 0 || source.size == 0)
      return false;
    if (holds_token(source.piece, source.size)) return true;
    if (!wait) return false;
  }
}

}  // namespace zorvindle
