// Preloaded (LD_PRELOAD) into a Python interpreter by the module's tests:
// every thread that the zorvindle module's code starts fails to start, as
// at a process's thread limit (EAGAIN); the interpreter's and numpy's own
// threads start as ever. A thread is the module's when its start routine
// lies in the module's file, .../zorvindle/_core*.so.
#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>
#include <cstring>

// The parameters named as the C library's declaration names them.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" int pthread_create(pthread_t* __newthread, const pthread_attr_t* __attr,
                              void* (*__start_routine)(void*), void* __arg) {
  Dl_info info{};
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dladdr takes any code address
  if (::dladdr(reinterpret_cast<void*>(__start_routine), &info) != 0 && info.dli_fname != nullptr &&
      std::strstr(info.dli_fname, "/zorvindle/_core") != nullptr)
    return EAGAIN;
  using create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto real = reinterpret_cast<create>(::dlsym(RTLD_NEXT, "pthread_create"));
  return real(__newthread, __attr, __start_routine, __arg);
}
// NOLINTEND(bugprone-reserved-identifier)
