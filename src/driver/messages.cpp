#include "messages.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "descriptor.hpp"

namespace zorvindle {

void report(int err_fd, std::string_view text) {
  // Standard error itself failed: there is nobody left to tell.
  static_cast<void>(write_all(err_fd, text.data(), text.size()));
}

void report_error(int err_fd, const char* what, int error) {
  char message[256];
  const int length = std::snprintf(message, sizeof message, "zorvindle: %s: %s\n", what, std::strerror(error));
  if (length > 0) report(err_fd, {message, std::min(static_cast<std::size_t>(length), sizeof message - 1)});
}

}  // namespace zorvindle
