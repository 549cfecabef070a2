#include "output.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>

#include "descriptor.hpp"

namespace zorvindle {

char* format_number(char* out, std::uint64_t n) { return std::to_chars(out, out + MAX_NUMBER_CHARS, n).ptr; }

namespace {

__extension__ typedef unsigned __int128 uint128;

constexpr std::uint64_t TEN_TO_THE_TEN = 10'000'000'000ULL;

// A double's layout: 52 fraction bits, and an exponent field that gives
// the value mantissa * 2^(exponent - EXPONENT_BIAS - FRACTION_BITS).
constexpr int FRACTION_BITS = 52;
constexpr int EXPONENT_BIAS = 1023;
// mantissa * 10^10 < 2^53 * 2^34 = 2^87, so from this shift on the scaled
// value is below one half and rounds to 0.
constexpr int VANISHING_SHIFT = 53 + 34 + 1;

// "00" to "99", for writing two digits at a time.
constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

char* write_ten_digits(char* out, std::uint64_t value) {
  for (std::size_t pair = 5; pair-- > 0;) {
    const std::uint64_t two = value % 100;
    value /= 100;
    out[2 * pair] = DIGIT_PAIRS[2 * two];
    out[2 * pair + 1] = DIGIT_PAIRS[2 * two + 1];
  }
  return out + 10;
}

}  // namespace

char* format_value(char* out, double v) {
  // Below 1e9 in magnitude, v * 10^10 is computed exactly in 128 bits and
  // rounded half to even, as printf rounds the exact binary value. Larger
  // and non-finite values go to std::to_chars, which is exact as well.
  const double magnitude = std::fabs(v);
  if (!(magnitude < 1e9)) {
    return std::to_chars(out, out + MAX_VALUE_CHARS, v, std::chars_format::fixed, 10).ptr;
  }
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const auto exponent_bits = static_cast<int>(bits >> FRACTION_BITS);
  const std::uint64_t fraction_bits = bits & ((std::uint64_t{1} << FRACTION_BITS) - 1);
  // magnitude = mantissa * 2^-shift; below 1e9 the shift is always positive.
  // A subnormal (exponent field 0) has no implicit bit and the exponent of 1.
  const std::uint64_t mantissa =
      exponent_bits == 0 ? fraction_bits : fraction_bits | (std::uint64_t{1} << FRACTION_BITS);
  const int shift = EXPONENT_BIAS + FRACTION_BITS - (exponent_bits == 0 ? 1 : exponent_bits);
  std::uint64_t scaled = 0;
  if (shift < VANISHING_SHIFT) {
    const uint128 product = static_cast<uint128>(mantissa) * TEN_TO_THE_TEN;
    scaled = static_cast<std::uint64_t>(product >> shift);
    const uint128 remainder = product - (static_cast<uint128>(scaled) << shift);
    const uint128 half = static_cast<uint128>(1) << (shift - 1);
    if (remainder > half || (remainder == half && (scaled & 1) != 0)) ++scaled;
  }
  if (std::signbit(v)) *out++ = '-';
  out = std::to_chars(out, out + MAX_VALUE_CHARS, scaled / TEN_TO_THE_TEN).ptr;
  *out++ = '.';
  return write_ten_digits(out, scaled % TEN_TO_THE_TEN);
}

char* format_exact(char* out, double v) {
  // Non-finite values as the fixed form spells them, the sign of a NaN kept.
  if (!std::isfinite(v)) return format_value(out, v);
  return std::to_chars(out, out + MAX_VALUE_CHARS, v).ptr;
}

char* format_hex(char* out, double v) {
  if (!std::isfinite(v)) return format_value(out, v);
  // to_chars writes what "%a" writes after its "0x".
  if (std::signbit(v)) *out++ = '-';
  *out++ = '0';
  *out++ = 'x';
  return std::to_chars(out, out + MAX_VALUE_CHARS, std::fabs(v), std::chars_format::hex).ptr;
}

char* format_value(char* out, double v, value_format format) {
  switch (format) {
    case value_format::exact:
      return format_exact(out, v);
    case value_format::hex:
      return format_hex(out, v);
    case value_format::fixed:
      break;
  }
  return format_value(out, v);
}

bool flush_output(output_stream& stream) {
  if (stream.error != 0) return false;
  if (stream.status_line != nullptr && stream.used > 0) clear_progress(*stream.status_line);
  stream.error = write_all(stream.fd, stream.data, stream.used);
  stream.used = 0;
  return stream.error == 0;
}

namespace {

// Room for one more line of at most `chars`, flushing first if needed.
char* line_space(output_stream& stream, std::size_t chars = MAX_LINE_CHARS) {
  if (stream.capacity - stream.used < chars && !flush_output(stream)) return nullptr;
  return stream.data + stream.used;
}

bool end_line(output_stream& stream, char* end) {
  *end++ = '\n';
  stream.used = static_cast<std::size_t>(end - stream.data);
  return !stream.flush_each_line || flush_output(stream);
}

}  // namespace

bool print_text(output_stream& stream, std::string_view text) {
  // Every write ends where a piece of text ends, so that lines written
  // whole stay whole when a signal ends the run between two writes.
  if (text.size() > stream.capacity - stream.used && !flush_output(stream)) return false;
  if (text.size() > stream.capacity) {
    if (stream.status_line != nullptr) clear_progress(*stream.status_line);
    stream.error = write_all(stream.fd, text.data(), text.size());
    return stream.error == 0;
  }
  std::copy_n(text.data(), text.size(), stream.data + stream.used);
  stream.used += text.size();
  return stream.error == 0;
}

bool print_circle_line(output_stream& stream, value_format format, std::uint64_t n, double c, double m) {
  char* p = line_space(stream);
  if (p == nullptr) return false;
  p = format_number(p, n);
  *p++ = '\t';
  p = format_value(p, c, format);
  *p++ = '\t';
  p = format_value(p, m, format);
  return end_line(stream, p);
}

namespace {

char* put_values(char* p, value_format format, std::span<const double> values) {
  for (const double value : values) {
    *p++ = '\t';
    p = format_value(p, value, format);
  }
  return p;
}

// A swept parameter's value as its label, which given back as the option's
// value runs it again bit for bit: "%.10f" would print 1e-13 as 0.0000000000.
char* put_labels(char* p, value_format format, std::span<const double> swept) {
  for (const double value : swept) {
    *p++ = '\t';
    p = format == value_format::hex ? format_hex(p, value) : format_exact(p, value);
  }
  return p;
}

// The head's columns; the replica, a whole number, takes no more room than a value.
char* put_head(char* p, value_format format, const line_head& head) {
  p = format_number(p, head.n);
  if (head.replica != nullptr) {
    *p++ = '\t';
    p = format_number(p, *head.replica);
  }
  return put_labels(p, format, head.swept);
}

constexpr std::size_t head_values(const line_head& head) {
  return (head.replica != nullptr ? 1 : 0) + head.swept.size();
}

}  // namespace

bool print_values_line(output_stream& stream, value_format format, const line_head& head,
                       std::span<const double> values) {
  char* p = line_space(stream, line_chars(head_values(head) + values.size()));
  if (p == nullptr) return false;
  return end_line(stream, put_values(put_head(p, format, head), format, values));
}

bool print_trace_line(output_stream& stream, value_format format, const line_head& head, std::int32_t k,
                      std::span<const double> values) {
  char* p = line_space(stream, line_chars(head_values(head) + values.size()));
  if (p == nullptr) return false;
  p = put_head(p, format, head);
  *p++ = '\t';
  p = std::to_chars(p, p + MAX_STEP_CHARS, k).ptr;
  return end_line(stream, put_values(p, format, values));
}

bool print_values_line(output_stream& stream, value_format format, std::uint64_t n,
                       std::span<const double> values) {
  return print_values_line(stream, format, line_head{.n = n, .replica = nullptr, .swept = {}}, values);
}

bool print_trace_line(output_stream& stream, value_format format, std::uint64_t n, std::int32_t k,
                      std::span<const double> values) {
  return print_trace_line(stream, format, line_head{.n = n, .replica = nullptr, .swept = {}}, k, values);
}

bool print_header(output_stream& stream, const run_plan& plan) {
  bool written = print_text(stream, "number");
  const auto print_name = [&](std::string_view name) {
    written = written && print_text(stream, "\t") && print_text(stream, name);
  };
  const auto print_names = [&](const auto& names) {
    for (const std::string_view name : names) print_name(name);
  };
  // With averages, each averaged column is two, its mean's and its std's.
  const auto print_averaged = [&](const auto& names) {
    for (const std::string_view name : names) {
      print_name(name);
      if (!plan.average) continue;
      written = written && print_text(stream, "_mean");
      print_name(name);
      written = written && print_text(stream, "_std");
    }
  };
  if (plan.replicas > 0) print_name("replica");
  for (const sweep_axis& axis : plan.sweep) {
    if (!axis.values.empty()) print_name(axis.column);
  }
  if (plan.trace) print_name("step");
  const std::uint8_t asked = observables_of(plan);
  if (plan.mode == run_mode::circle) print_names(CIRCLE_COLUMNS);
  if ((asked & SUMMARY) != 0) print_averaged(SUMMARY_COLUMNS);
  if ((asked & STATE) != 0) print_averaged(STATE_COLUMNS);
  if ((asked & PHASES) != 0) print_names(PHASE_COLUMNS);
  if ((asked & ORDER) != 0)
    print_averaged(plan.average ? std::span(ORDER_COLUMNS).first(1) : std::span(ORDER_COLUMNS));
  if ((asked & LYAPUNOV) != 0) print_names(LYAPUNOV_COLUMNS);
  return written && print_text(stream, "\n");
}

}  // namespace zorvindle
