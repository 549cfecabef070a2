// Reading and writing a descriptor to the end, whatever the kernel does in
// between: short transfers, interrupted calls, a non-blocking descriptor
// that a parent process left behind.
#pragma once

#include <cstddef>

namespace zorvindle {

// Writes all of data. Returns 0, or the errno of the write that failed.
int write_all(int fd, const char* data, std::size_t size);

// Reads up to capacity bytes into buffer; got is 0 at the end of the input.
// Returns 0, or the errno of the read that failed.
int read_some(int fd, char* buffer, std::size_t capacity, std::size_t& got);

}  // namespace zorvindle
