// Result lines, formatted straight into one large buffer and written with
// as few write calls as possible.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "../library/plan.hpp"
#include "terminal.hpp"

namespace zorvindle {

// How the real values of a line are written: as "%.10f" does; in the
// shortest decimal text that reads back as the same double; or as "%a" does.
enum class value_format : std::uint8_t { fixed, exact, hex };

// The longest "%.10f" text of a double: a sign, 309 integer digits, the
// point and ten decimals.
inline constexpr std::size_t MAX_VALUE_CHARS = 1 + 309 + 1 + 10;
inline constexpr std::size_t MAX_NUMBER_CHARS = 20;
inline constexpr std::size_t MAX_STEP_CHARS = 10;  // 2147483647
// The longest trace's line of a row of `values` doubles (a sweep's columns
// counted among them): the number, the step count, each value after a tab,
// and the line feed.
constexpr std::size_t line_chars(std::size_t values) {
  return MAX_NUMBER_CHARS + 1 + MAX_STEP_CHARS + values * (1 + MAX_VALUE_CHARS) + 1;
}
// A trace's line of eight values, the longest of a summary's, a state's or the circle's.
inline constexpr std::size_t MAX_LINE_CHARS = line_chars(NODE_COUNT);
inline constexpr std::size_t OUTPUT_BUFFER_SIZE = 1 << 16;

// Lines gathered in a buffer the caller owns, written to fd when it fills.
// A job's slice of lines stays in memory: its buffer is sized for them.
struct output_stream {
  int fd = -1;
  bool flush_each_line = false;  // on a terminal, each line as soon as it is complete
  int error = 0;                 // errno of the first failed write; nothing is written after it
  std::size_t used = 0;
  std::size_t capacity = 0;
  char* data = nullptr;
  // A status line on the same terminal, erased before any line is written,
  // so that no line is mixed with it; it is drawn again at the next look.
  progress_meter* status_line = nullptr;
};

// Write n as "%llu" does; returns the end of the text.
char* format_number(char* out, std::uint64_t n);
// Write v as "%.10f" does, infinities, NaNs and halfway cases included.
char* format_value(char* out, double v);
// Write v in the shortest text that strtod reads back as v, in fixed or
// scientific notation, whichever is shorter; "inf", "-inf", "nan" and
// "-nan" as "%.10f" spells them.
char* format_exact(char* out, double v);
// Write v as "%a" does: "0x1.8p+1", "-0x0p+0", subnormals as "0x0.…p-1022".
char* format_hex(char* out, double v);
// Write v in the format.
char* format_value(char* out, double v, value_format format);

// "%llu\t%.10f\t%.10f\n" (or the format's values). Returns false once a write has failed.
bool print_circle_line(output_stream& stream, value_format format, std::uint64_t n, double c, double m);
// "%llu" then "\t%.10f" per value of a row, then "\n".
// Returns false once a write has failed.
bool print_values_line(output_stream& stream, value_format format, std::uint64_t n,
                       std::span<const double> values);
// The same with the step count k after the number: "%llu\t%d" then the values.
bool print_trace_line(output_stream& stream, value_format format, std::uint64_t n, std::int32_t k,
                      std::span<const double> values);
// What a line holds before its values: the number, its replica when the
// run has replicas, a sweep's values of the item, each in the shortest text
// that reads back as it (as "%a" does in the hex format), so that a row's
// label re-runs it.
struct line_head {
  std::uint64_t n = 0;
  const std::size_t* replica = nullptr;
  std::span<const double> swept;
};
// Both with the line's head before the step count and the values.
bool print_values_line(output_stream& stream, value_format format, const line_head& head,
                       std::span<const double> values);
bool print_trace_line(output_stream& stream, value_format format, const line_head& head, std::int32_t k,
                      std::span<const double> values);
// Appends text of any length. Returns false once a write has failed.
bool print_text(output_stream& stream, std::string_view text);
// The column names of what the plan gives, tab-separated, and a line feed:
// the number, the swept parameters, the step count, the values.
bool print_header(output_stream& stream, const run_plan& plan);
// Writes out what is buffered. Returns false once a write has failed.
bool flush_output(output_stream& stream);

}  // namespace zorvindle
