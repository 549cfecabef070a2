#include "descriptor.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "signals.hpp"

namespace zorvindle {

namespace {

// A descriptor that is only empty or full for now: wait until it is ready.
// Returns 0 to retry, or the error to report. A hang-up or error counts as
// ready: the retried call then says what happened. A signal that ends the
// run ends a wait for input; a write goes on, so that its lines stay whole.
int retry_after(int fd, short events) {
  const auto interrupted = [&] { return events == POLLIN && ending_signal() != 0; };
  const int error = errno;
  if (error == EINTR) return interrupted() ? EINTR : 0;
  if (error != EAGAIN && error != EWOULDBLOCK) return error;
  pollfd entry{fd, events, 0};
  while (::poll(&entry, 1, -1) < 0) {
    if (errno != EINTR || interrupted()) return errno;
  }
  return 0;
}

}  // namespace

int write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t wrote = ::write(fd, data, size);
    if (wrote < 0) {
      if (const int error = retry_after(fd, POLLOUT); error != 0) return error;
      continue;
    }
    // Nothing taken of a buffer that is not empty: no room, and none to come.
    if (wrote == 0) return ENOSPC;
    data += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
  return 0;
}

int read_some(int fd, char* buffer, std::size_t capacity, std::size_t& got) {
  for (;;) {
    const ssize_t read = ::read(fd, buffer, capacity);
    if (read >= 0) {
      got = static_cast<std::size_t>(read);
      return 0;
    }
    got = 0;
    if (const int error = retry_after(fd, POLLIN); error != 0) return error;
  }
}

}  // namespace zorvindle
