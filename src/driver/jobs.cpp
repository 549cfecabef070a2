#include "jobs.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "messages.hpp"
#include "signals.hpp"

namespace zorvindle {

output_stream* line_sink::open_slice(std::size_t slice, std::size_t first) {
  next_item[direct ? MAX_WINDOW : slice % window] = first;
  if (direct) return out;
  output_stream& lines = slots[slice % window];
  lines.used = 0;
  return &lines;
}

bool line_sink::put_fields(output_stream& lines, std::int32_t k) {
  if (fields == nullptr) return true;
  const std::size_t slot = direct ? MAX_WINDOW : static_cast<std::size_t>(&lines - slots.data());
  std::size_t& item = next_item[slot];
  const std::string_view text = fields_of(*fields, place_of_item(*plan, item).source);
  if (!trace || k == std::max(plan->steps, 0)) ++item;
  // One job's line is written whole when it fits the buffer: fields and values in one write.
  if (direct && lines.capacity - lines.used < text.size() + 1 + line && !flush_output(lines)) return false;
  return print_text(lines, text) && print_text(lines, "\t");
}

bool line_sink::commit(std::size_t slice) {
  if (direct) return true;
  const output_stream& lines = slots[slice % window];
  return print_text(*out, {lines.data, lines.used}) && (!out->flush_each_line || flush_output(*out));
}

bool line_sink::commit_part(std::size_t slice) {
  if (!commit(slice)) return false;
  slots[slice % window].used = 0;
  return true;
}

bool line_sink::stopped() { return ending_signal() != 0; }

std::uint64_t work_per_number(const run_options& options) {
  const run_plan plan = plan_of(options);
  return work_of_item(plan) * items_of_source(plan);
}

bool start_jobs(line_engine& lines, std::size_t jobs, const run_options& options, output_stream& out) {
  return start_jobs(lines, jobs, plan_of(options), options.format, out);
}

bool start_jobs(line_engine& lines, std::size_t jobs, const run_plan& plan, value_format format,
                output_stream& out) {
  // The room a line asks for: a circle's asks for that of eight values; a
  // sweep's columns are values of the line too.
  // The replica, a whole number, takes no more room than a value.
  const std::size_t width = row_width(plan) + sweep_columns(plan) + (plan.replicas > 0 ? 1 : 0);
  const std::size_t line = plan.mode == run_mode::circle ? MAX_LINE_CHARS : line_chars(width);
  jobs = std::clamp<std::size_t>(jobs, 1, MAX_JOBS);
  lines.jobs = jobs;
  line_sink& sink = lines.sink;
  sink.out = &out;
  sink.trace = plan.trace;
  sink.replicated = plan.replicas > 0;
  sink.format = format;
  sink.line = line;
  // Items of a slot, each of rows_of_item lines; at least one: a long
  // trace, whose lines go out in parts.
  sink.most_items = std::max<std::size_t>(SLOT_BYTES / (line * rows_of_item(plan)), 1);
  if (jobs > 1) {
    // Pages are touched only as lines are written into them.
    lines.storage = static_cast<char*>(std::malloc(2 * jobs * SLOT_BYTES));
    if (lines.storage == nullptr) return false;
    for (std::size_t k = 0; k < 2 * jobs; ++k) {
      sink.slots[k].data = lines.storage + k * SLOT_BYTES;
      sink.slots[k].capacity = SLOT_BYTES;
    }
  }
  lines.plan = plan;
  open_engine(lines.threads, jobs - 1);
  sink.direct = jobs == 1;
  sink.window = 2 * jobs;
  return true;
}

void count_work(line_engine& lines, progress_meter& meter) { lines.sink.meter = &meter; }

bool process_numbers(line_engine& lines, std::span<const std::uint64_t> numbers, const fields_store& store) {
  line_sink& sink = lines.sink;
  sink.fields = &store;
  sink.plan = &lines.plan;
  sink.lead = store.longest + 1;
  // A slot holds whole lines, fields and all.
  sink.most_items =
      std::max<std::size_t>(SLOT_BYTES / ((sink.line + sink.lead) * rows_of_item(lines.plan)), 1);
  return process_numbers(lines, numbers);
}

bool process_numbers(line_engine& lines, std::span<const std::uint64_t> numbers) {
  start_batch(lines.threads, lines.lines, lines.sink, lines.plan, {numbers, {}, numbers.size()},
              lines.jobs - 1);
  if (lines.tell_fd >= 0 && lines.threads.start_error != 0) {
    tell_jobs_started(lines.tell_fd, lines.threads.helpers + 1, lines.jobs, lines.threads.start_error);
    lines.tell_fd = -1;
  }
  const auto look_every = lines.sink.meter != nullptr ? std::chrono::nanoseconds(PROGRESS_REDRAW_NS)
                                                      : std::chrono::nanoseconds::max();
  const bool whole = finish_batch(lines.threads, lines.lines, look_every);
  // Lines committed before a stop are done work: they go out whole too.
  return flush_output(*lines.sink.out) && whole;
}

void stop_jobs(line_engine& lines) {
  stop_engine(lines.threads);
  std::free(lines.storage);
  lines.storage = nullptr;
}

}  // namespace zorvindle
