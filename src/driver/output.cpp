#include "output.hpp"

#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace zorvindle {

char* format_number(char* out, std::uint64_t n) { return std::to_chars(out, out + MAX_NUMBER_CHARS, n).ptr; }

char* format_value(char* out, double v) {
  // Fixed notation with a precision is exact, rounds halfway cases to even
  // and spells infinities and NaNs as glibc's printf does.
  return std::to_chars(out, out + MAX_VALUE_CHARS, v, std::chars_format::fixed, 10).ptr;
}

bool flush_output(output_stream& stream) {
  if (stream.error != 0) return false;
  std::size_t done = 0;
  while (done < stream.used) {
    const ssize_t wrote = ::write(stream.fd, stream.data + done, stream.used - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      stream.error = errno;
      return false;
    }
    done += static_cast<std::size_t>(wrote);
  }
  stream.used = 0;
  return true;
}

namespace {

// Room for one more line of any length, flushing first if needed.
char* line_space(output_stream& stream) {
  if (OUTPUT_BUFFER_SIZE - stream.used < MAX_LINE_CHARS && !flush_output(stream)) return nullptr;
  return stream.data + stream.used;
}

void end_line(output_stream& stream, char* end) {
  *end++ = '\n';
  stream.used = static_cast<std::size_t>(end - stream.data);
}

}  // namespace

bool print_circle_line(output_stream& stream, std::uint64_t n, double c, double m) {
  char* p = line_space(stream);
  if (p == nullptr) return false;
  p = format_number(p, n);
  *p++ = '\t';
  p = format_value(p, c);
  *p++ = '\t';
  p = format_value(p, m);
  end_line(stream, p);
  return true;
}

bool print_summary_line(output_stream& stream, std::uint64_t n, const summary_vector& summary) {
  char* p = line_space(stream);
  if (p == nullptr) return false;
  p = format_number(p, n);
  for (const double value : summary) {
    *p++ = '\t';
    p = format_value(p, value);
  }
  end_line(stream, p);
  return true;
}

}  // namespace zorvindle
