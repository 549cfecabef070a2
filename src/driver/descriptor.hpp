// Waiting on a descriptor that a parent process left non-blocking.
#pragma once

#include <poll.h>

#include <cerrno>

namespace zorvindle {

// Blocks until fd is ready for events (POLLIN or POLLOUT). Returns 0, or
// the errno of a failed poll. A hang-up or error counts as ready: the
// retried read or write then reports what happened.
inline int wait_until_ready(int fd, short events) {
  pollfd entry{fd, events, 0};
  while (::poll(&entry, 1, -1) < 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// EAGAIN and EWOULDBLOCK may be distinct values.
inline bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

}  // namespace zorvindle
