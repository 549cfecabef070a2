// Linked into a twin of the program with -Wl,--wrap=malloc,--wrap=read,
// --wrap=write,--wrap=pthread_create, so that the program's own calls come here first. Makes the
// outside world fail in one chosen way, named by ZORVINDLE_FAULT:
//   list-alloc         every malloc of exactly the number list's size fails
//   second-read-fails  the second read of standard input fails with EIO
//   short-writes       each write to standard output takes only part of the buffer
//   interrupted-writes every other write to standard output fails with EINTR
//   zero-writes        every write to standard output takes no byte and returns 0
//   no-threads         every pthread_create fails with EAGAIN
//   one-thread         the second and later pthread_create fail with EAGAIN
// Link-time wrapping needs no preloading, so it works under the sanitizers too.
#include <pthread.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

// The linker's names for the wrapped and the real functions.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" void* __real_malloc(std::size_t size);
extern "C" ssize_t __real_read(int fd, void* buffer, std::size_t size);
extern "C" ssize_t __real_write(int fd, const void* buffer, std::size_t size);
extern "C" int __real_pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*run)(void*),
                                     void* argument);

namespace {

bool fault_is(const char* name) {
  const char* fault = std::getenv("ZORVINDLE_FAULT");
  return fault != nullptr && std::strcmp(fault, name) == 0;
}

unsigned reads = 0, writes = 0, threads = 0;

}  // namespace

extern "C" void* __wrap_malloc(std::size_t size) {
  if (size == 65536 * sizeof(unsigned long long) && fault_is("list-alloc")) {
    errno = ENOMEM;
    return nullptr;
  }
  return __real_malloc(size);
}

extern "C" ssize_t __wrap_read(int fd, void* buffer, std::size_t size) {
  if (fd == 0 && ++reads == 2 && fault_is("second-read-fails")) {
    errno = EIO;
    return -1;
  }
  return __real_read(fd, buffer, size);
}

extern "C" ssize_t __wrap_write(int fd, const void* buffer, std::size_t size) {
  if (fd == 1) {
    ++writes;
    if (fault_is("interrupted-writes") && writes % 2 == 1) {
      errno = EINTR;
      return -1;
    }
    if (fault_is("zero-writes")) return 0;
    // Sizes that never line up with a line or the buffer.
    if (fault_is("short-writes") && size > 1)
      size = 1 + (std::size_t{writes} * 7919) % (size < 4099 ? size - 1 : 4099);
  }
  return __real_write(fd, buffer, size);
}
extern "C" int __wrap_pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*run)(void*),
                                     void* argument) {
  ++threads;
  if (fault_is("no-threads") || (threads > 1 && fault_is("one-thread"))) return EAGAIN;
  return __real_pthread_create(thread, attributes, run, argument);
}
// NOLINTEND(bugprone-reserved-identifier)
