// Preloaded into zorvindle to make the outside world fail in one chosen way,
// named by the environment variable ZORVINDLE_FAULT:
//   list-alloc        every malloc of exactly the number list's size fails
//   second-read-fails the second read of standard input fails with EIO
//   short-writes      each write to standard output takes only part of the buffer
//   interrupted-writes every other write to standard output fails with EINTR
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

extern "C" void* __libc_malloc(std::size_t size);
extern "C" ssize_t __read(int fd, void* buffer, std::size_t size);
extern "C" ssize_t __write(int fd, const void* buffer, std::size_t size);

namespace {

bool fault_is(const char* name) {
  const char* fault = std::getenv("ZORVINDLE_FAULT");
  return fault != nullptr && std::strcmp(fault, name) == 0;
}

unsigned reads = 0, writes = 0;

}  // namespace

extern "C" void* malloc(std::size_t size) {
  if (size == 65536 * sizeof(unsigned long long) && fault_is("list-alloc")) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(size);
}

extern "C" ssize_t read(int fd, void* buffer, std::size_t size) {
  if (fd == 0 && ++reads == 2 && fault_is("second-read-fails")) {
    errno = EIO;
    return -1;
  }
  return __read(fd, buffer, size);
}

extern "C" ssize_t write(int fd, const void* buffer, std::size_t size) {
  if (fd == 1) {
    ++writes;
    if (fault_is("interrupted-writes") && writes % 2 == 1) {
      errno = EINTR;
      return -1;
    }
    // Sizes that never line up with a line or the buffer.
    if (fault_is("short-writes") && size > 1) size = 1 + (writes * 7919) % (size < 4099 ? size - 1 : 4099);
  }
  return __write(fd, buffer, size);
}
