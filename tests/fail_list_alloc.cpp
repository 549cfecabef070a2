// Preloaded into zorvindle to make the allocation of its number list fail
// from outside: every malloc of exactly the list's size returns null.
#include <cerrno>
#include <cstddef>

extern "C" void* __libc_malloc(std::size_t size);

extern "C" void* malloc(std::size_t size) {
  if (size == 65536 * sizeof(unsigned long long)) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(size);
}
