// Formatting and input against the C library's printf and its readers.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "driver/jobs.hpp"
#include "driver/number_input.hpp"
#include "driver/output.hpp"
#include "driver/terminal.hpp"
#include "models/lattice.hpp"
#include "models/types.hpp"
#include "sample_numbers.hpp"

namespace zorvindle {
namespace {

constexpr std::size_t LINE_COUNT = 1024;

struct summary_lines {
  std::vector<std::uint64_t> numbers;
  std::vector<summary_vector> summaries;
};

// Real summaries of numbers spread over the whole range.
const summary_lines& sample_summaries() {
  static const summary_lines lines = [] {
    summary_lines out;
    std::mt19937_64 random(5);
    for (std::size_t k = 0; k < LINE_COUNT; ++k) {
      const std::uint64_t n = random() >> (random() % 64);
      state_vector ring;
      summary_vector summary;
      run_lattice(n, DEFAULT_STEPS, ring);
      summarize_state(ring, summary);
      out.numbers.push_back(n);
      out.summaries.push_back(summary);
    }
    return out;
  }();
  return lines;
}

// Summary lines, or circle lines (the number and two of its values), formatted
// into the output buffer; the text is dropped, the formatting is what counts.
template <bool Circle, value_format Format = value_format::fixed>
void BM_FormatLines(benchmark::State& state) {
  const auto& lines = sample_summaries();
  static char buffer[OUTPUT_BUFFER_SIZE];
  output_stream out{.capacity = sizeof buffer, .data = buffer};
  for (auto _ : state) {
    for (std::size_t k = 0; k < LINE_COUNT; ++k) {
      if (out.capacity - out.used < MAX_LINE_CHARS) out.used = 0;
      const auto& s = lines.summaries[k];
      if constexpr (Circle) {
        print_circle_line(out, Format, lines.numbers[k], s[0], s[5]);
      } else {
        print_values_line(out, Format, lines.numbers[k], s);
      }
    }
    benchmark::DoNotOptimize(out.data);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(LINE_COUNT));
}
BENCHMARK(BM_FormatLines<false>)->Name("BM_FormatSummaryLines");
BENCHMARK(BM_FormatLines<true>)->Name("BM_FormatCircleLines");
BENCHMARK(BM_FormatLines<false, value_format::exact>)->Name("BM_FormatSummaryLinesExact");
BENCHMARK(BM_FormatLines<true, value_format::exact>)->Name("BM_FormatCircleLinesExact");
BENCHMARK(BM_FormatLines<true, value_format::hex>)->Name("BM_FormatCircleLinesHex");

// The same lines through fprintf into a fully buffered stream.
template <bool Circle>
void BM_PrintfLines(benchmark::State& state) {
  const auto& lines = sample_summaries();
  std::FILE* sink = std::fopen("/dev/null", "w");
  static char buffer[OUTPUT_BUFFER_SIZE];
  std::setvbuf(sink, buffer, _IOFBF, sizeof buffer);
  for (auto _ : state) {
    for (std::size_t k = 0; k < LINE_COUNT; ++k) {
      const auto& s = lines.summaries[k];
      if constexpr (Circle) {
        std::fprintf(sink, "%" PRIu64 "\t%.10f\t%.10f\n", lines.numbers[k], s[0], s[5]);
      } else {
        std::fprintf(sink, "%" PRIu64 "\t%.10f\t%.10f\t%.10f\t%.10f\t%.10f\t%.10f\t%.10f\t%.10f\n",
                     lines.numbers[k], s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]);
      }
    }
  }
  std::fclose(sink);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(LINE_COUNT));
}
BENCHMARK(BM_PrintfLines<false>)->Name("BM_PrintfSummaryLines");
BENCHMARK(BM_PrintfLines<true>)->Name("BM_PrintfCircleLines");

// The same summary lines with every value through std::to_chars(fixed, 10),
// which gives the same bytes as the program's format_value.
void BM_ToCharsSummaryLines(benchmark::State& state) {
  const auto& lines = sample_summaries();
  static char buffer[OUTPUT_BUFFER_SIZE];
  std::size_t used = 0;
  for (auto _ : state) {
    for (std::size_t k = 0; k < LINE_COUNT; ++k) {
      if (sizeof buffer - used < MAX_LINE_CHARS) used = 0;
      char* p = format_number(buffer + used, lines.numbers[k]);
      for (const double v : lines.summaries[k]) {
        *p++ = '\t';
        p = std::to_chars(p, p + MAX_VALUE_CHARS, v, std::chars_format::fixed, 10).ptr;
      }
      *p++ = '\n';
      used = static_cast<std::size_t>(p - buffer);
    }
    benchmark::DoNotOptimize(buffer);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(LINE_COUNT));
}
BENCHMARK(BM_ToCharsSummaryLines);

// The whole-program input, one number per line.
const std::string& sample_input() {
  static const std::string text = [] {
    std::string out;
    for (const auto n : zorvindle_bench::sample_numbers()) out += std::to_string(n) + "\n";
    return out;
  }();
  return text;
}

void BM_ScanInput(benchmark::State& state) {
  const std::string& text = sample_input();
  std::vector<std::uint64_t> storage(MAX_NUMBERS);
  for (auto _ : state) {
    number_list list{storage.data(), 0};
    input_scanner scanner;
    // Pieces of the size the program reads.
    for (std::size_t at = 0; at < text.size(); at += 1 << 16)
      scan_until_full(scanner, text.data() + at, std::min<std::size_t>(1 << 16, text.size() - at), list,
                      MAX_NUMBERS);
    finish_input(scanner, list, MAX_NUMBERS);
    benchmark::DoNotOptimize(storage.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ScanInput);

// What showing progress adds to each number: one read of the coarse clock
// and a comparison (the redraws, a few a second, are not per number).
void BM_ProgressTick(benchmark::State& state) {
  progress_meter meter;
  meter.fd = 2;
  meter.total = MAX_NUMBERS;
  meter.next_draw_ns = INT64_MAX;
  std::uint64_t done = 0;
  for (auto _ : state) {
    tick_progress(meter, ++done);
    benchmark::DoNotOptimize(meter);
  }
}
BENCHMARK(BM_ProgressTick);

// Lattice numbers at 30 steps with their lines written to /dev/null:
// straight through the models (Driver false), and through the driver's
// per-number loop with the status line on (one clock read between two
// slices of steps and after every number) or off, on the same numbers.
template <bool Driver, bool StatusLine = true>
void BM_LatticeLines(benchmark::State& state) {
  const std::vector<std::uint64_t> numbers(sample_summaries().numbers.begin(),
                                           sample_summaries().numbers.begin() + 256);
  static char buffer[OUTPUT_BUFFER_SIZE];
  output_stream out{.fd = ::open("/dev/null", O_WRONLY), .capacity = sizeof buffer, .data = buffer};
  progress_meter meter;
  if constexpr (Driver && StatusLine) {
    start_progress(meter, out.fd, numbers.size(), DEFAULT_STEPS);
    meter.next_draw_ns = INT64_MAX;  // every clock read, no redraw
  }
  const run_options options;
  line_engine lines;
  start_jobs(lines, 1, options, out);
  if constexpr (Driver && StatusLine) count_work(lines, meter);
  for (auto _ : state) {
    if constexpr (Driver) {
      process_numbers(lines, {numbers.data(), numbers.size()});
    } else {
      state_vector ring;
      summary_vector summary;
      for (const std::uint64_t n : numbers) {
        run_lattice(n, DEFAULT_STEPS, ring);
        summarize_state(ring, summary);
        print_values_line(out, value_format::fixed, n, summary);
      }
      flush_output(out);
    }
  }
  stop_jobs(lines);
  ::close(out.fd);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(numbers.size()));
}
BENCHMARK(BM_LatticeLines<false>)->Name("BM_LatticeLinesDirect");
BENCHMARK(BM_LatticeLines<true>)->Name("BM_LatticeLinesWithStatusLine");
BENCHMARK(BM_LatticeLines<true, false>)->Name("BM_LatticeLinesWithoutStatusLine");

}  // namespace
}  // namespace zorvindle
