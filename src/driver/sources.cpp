#include "sources.hpp"

#include <poll.h>

#include "descriptor.hpp"

namespace zorvindle {

namespace {

bool ready_to_read(int fd) {
  pollfd entry{fd, POLLIN, 0};
  return ::poll(&entry, 1, 0) > 0;
}

}  // namespace

bool fill_list(word_source& source, number_list& list, std::size_t room) {
  for (; source.next < source.end && list.count < room; ++source.next) {
    if (takes_number(source.roles[source.next], *source.options))
      list.values[list.count++] = read_number(source.argv[source.next]).value;
  }
  return source.next == source.end;
}

bool fill_list(stream_source& source, number_list& list, std::size_t room) {
  if (source.at == source.size) {
    source.at = source.size = 0;
    source.read_error = read_some(source.fd, source.piece, sizeof source.piece, source.size);
    // What was read before a failure still counts, a token cut by it too.
    if (source.read_error != 0 || source.size == 0) {
      finish_input(source.scanner, list, room);
      return true;
    }
  }
  source.at += scan_until_full(source.scanner, source.piece + source.at, source.size - source.at, list, room);
  return false;
}

bool more_waiting(const stream_source& source) { return source.at < source.size || ready_to_read(source.fd); }

bool token_after_limit(stream_source& source) {
  if (holds_token(source.piece + source.at, source.size - source.at)) return true;
  if (!ready_to_read(source.fd)) return false;
  source.at = source.size = 0;
  return read_some(source.fd, source.piece, sizeof source.piece, source.size) == 0 &&
         holds_token(source.piece, source.size);
}

}  // namespace zorvindle
