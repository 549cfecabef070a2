// Linked into the unit tests with -Wl,--wrap=pthread_create: counts the
// threads that the library's code starts, so that a test can tell how many
// a context made, and refuses them on request, as a process at its thread
// limit does (EAGAIN).
#include <pthread.h>

#include <atomic>
#include <cerrno>

// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" int __real_pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*run)(void*),
                                     void* argument);

namespace {
std::atomic<unsigned long long> created{0};
std::atomic<bool> refused{false};
}  // namespace

extern "C" int __wrap_pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*run)(void*),
                                     void* argument) {
  if (refused.load()) return EAGAIN;
  const int error = __real_pthread_create(thread, attributes, run, argument);
  if (error == 0) ++created;
  return error;
}
// NOLINTEND(bugprone-reserved-identifier)

extern "C" unsigned long long zorvindle_test_threads_created() { return created.load(); }

// From now on every thread start fails (true), or none (false).
extern "C" void zorvindle_test_refuse_threads(bool refuse) { refused.store(refuse); }
