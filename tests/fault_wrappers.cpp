// Linked into a twin of the program with -Wl,--wrap= for malloc, read,
// write, pthread_create, pthread_join, clock_gettime and tanh, so that the program's own calls come here
// first. Makes the outside world fail in one chosen way, named by ZORVINDLE_FAULT:
//   list-alloc         every malloc of exactly the number list's size fails
//   second-read-fails  the second read of standard input fails with EIO
//   short-writes       each write to standard output takes only part of the buffer
//   interrupted-writes every other write to standard output fails with EINTR
//   zero-writes        every write to standard output takes no byte and returns 0
//   no-threads         every pthread_create fails with EAGAIN
//   one-thread         the second and later pthread_create fail with EAGAIN
//   fast-clock         each clock_gettime returns 100 ms later than the one before
//   count-work         before each write to standard output, "tanh N" on standard
//                      error: the lattice's tanh calls so far, a count of its work
//   count-threads      "started" on standard error for each thread started, "joined"
//                      for each thread joined
//   count-reads        "read N" on standard error for each read of standard input
//                      that brought N bytes
// Link-time wrapping needs no preloading, so it works under the sanitizers too.
#include <pthread.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The linker's names for the wrapped and the real functions.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" void* __real_malloc(std::size_t size);
extern "C" ssize_t __real_read(int fd, void* buffer, std::size_t size);
extern "C" ssize_t __real_write(int fd, const void* buffer, std::size_t size);
extern "C" int __real_clock_gettime(clockid_t clock, timespec* now);
extern "C" double __real_tanh(double x);
extern "C" int __real_pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*run)(void*),
                                     void* argument);
extern "C" int __real_pthread_join(pthread_t thread, void** result);

namespace {

bool fault_is(const char* name) {
  const char* fault = std::getenv("ZORVINDLE_FAULT");
  return fault != nullptr && std::strcmp(fault, name) == 0;
}

unsigned reads = 0, writes = 0, threads = 0;
unsigned long long clock_reads = 0;
std::atomic<unsigned long long> tanh_calls{0};  // the jobs' threads count too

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
  const ssize_t got = __real_read(fd, buffer, size);
  if (fd == 0 && got > 0 && fault_is("count-reads")) {
    char line[64];
    const int length = std::snprintf(line, sizeof line, "read %zd\n", got);
    if (length > 0) __real_write(2, line, static_cast<std::size_t>(length));
  }
  return got;
}

extern "C" ssize_t __wrap_write(int fd, const void* buffer, std::size_t size) {
  if (fd == 1) {
    ++writes;
    if (fault_is("count-work")) {
      char line[64];
      const int length = std::snprintf(line, sizeof line, "tanh %llu\n", tanh_calls.load());
      if (length > 0) __real_write(2, line, static_cast<std::size_t>(length));
    }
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
  const int error = __real_pthread_create(thread, attributes, run, argument);
  if (error == 0 && fault_is("count-threads")) __real_write(2, "started\n", 8);
  return error;
}
extern "C" int __wrap_pthread_join(pthread_t thread, void** result) {
  const int error = __real_pthread_join(thread, result);
  if (error == 0 && fault_is("count-threads")) __real_write(2, "joined\n", 7);
  return error;
}
extern "C" int __wrap_clock_gettime(clockid_t clock, timespec* now) {
  const int result = __real_clock_gettime(clock, now);
  if (result == 0 && fault_is("fast-clock")) {
    static timespec first = *now;
    const unsigned long long ns =
        ++clock_reads * 100'000'000ULL + static_cast<unsigned long long>(first.tv_nsec);
    now->tv_sec = first.tv_sec + static_cast<time_t>(ns / 1'000'000'000ULL);
    now->tv_nsec = static_cast<long>(ns % 1'000'000'000ULL);
  }
  return result;
}

extern "C" double __wrap_tanh(double x) {
  ++tanh_calls;
  return __real_tanh(x);
}
// NOLINTEND(bugprone-reserved-identifier)
