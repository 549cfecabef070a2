#include "driver.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>

#include "command_line.hpp"
#include "jobs.hpp"
#include "messages.hpp"
#include "number_input.hpp"
#include "output.hpp"
#include "signals.hpp"
#include "sources.hpp"
#include "terminal.hpp"

namespace zorvindle {

namespace {

// What a run needs to know of its world and its settings, fixed at start.
struct run_context {
  int err_fd;
  terminals seen;
  const command_line& line;
  const run_options& options;
  output_stream& out;
  line_engine& lines;
  progress_meter progress;
  bool failed;  // with --strict: a bad number, or numbers dropped at the limit
};

// The memory of a run, released on every way out.
struct free_memory {
  void operator()(void* block) const { std::free(block); }
};
template <class T>
using owned = std::unique_ptr<T[], free_memory>;

template <class T>
owned<T> allocate(std::size_t count) {
  return owned<T>(static_cast<T*>(std::malloc(count * sizeof(T))));
}

// The status of a run that ended with these errors (0: none), which it reports.
int finish(const run_context& run, int read_error, bool written) {
  if (read_error != 0) report_error(run.err_fd, "read error", read_error);
  if (!written) report_error(run.err_fd, "write error", run.out.error);
  return read_error != 0 || !written || run.failed ? 1 : 0;
}

// The lines of the listed numbers; the list is empty afterwards.
bool process_list(run_context& run, number_list& list) {
  const std::span<const std::uint64_t> numbers{list.values, list.count};
  list.count = 0;
  return process_numbers(run.lines, numbers);
}

// A table's, led by their fields with --full; the store is empty afterwards.
bool process_list(run_context& run, number_list& list, table_source& source) {
  fields_store* store = source.reader.store;
  if (store == nullptr) return process_list(run, list);
  const std::span<const std::uint64_t> numbers{list.values, list.count};
  list.count = 0;
  const bool written = process_numbers(run.lines, numbers, *store);
  // A list handed over while a record is under way (the next read would
  // wait) keeps that record's fields read so far.
  table_reader& reader = source.reader;
  std::memmove(store->data, store->data + reader.text_from, store->used - reader.text_from);
  store->used -= reader.text_from;
  store->longest = 0;
  reader.text_from = 0;
  return written;
}
bool process_list(run_context& run, number_list& list, const word_source& /*source*/) {
  return process_list(run, list);
}
bool process_list(run_context& run, number_list& list, const stream_source& /*source*/) {
  return process_list(run, list);
}

// The header: a table's with --full starts with its names, which are
// known once its first record is read.
constexpr bool header_ready(const word_source& /*source*/, bool /*ended*/) { return true; }
constexpr bool header_ready(const stream_source& /*source*/, bool /*ended*/) { return true; }
bool header_ready(const table_source& source, bool ended) {
  const table_reader& reader = source.reader;
  return ended || reader.records > 0 || (!reader.full && !reader.header_line);
}
bool print_names(output_stream& out, const word_source& /*source*/) { return out.error == 0; }
bool print_names(output_stream& out, const stream_source& /*source*/) { return out.error == 0; }
bool print_names(output_stream& out, const table_source& source) {
  const table_reader& reader = source.reader;
  // An empty table has no names to give.
  if (!reader.full || reader.records == 0) return true;
  if (reader.header_line) return print_text(out, reader.names) && print_text(out, "\t");
  bool written = true;
  for (std::uint64_t k = 1; k <= reader.first_fields && written; ++k)
    written = print_text(out, "field_" + std::to_string(k) + "\t");
  return written;
}

// With --strict, the tokens left out since the last call, on their own lines.
void report_new_bad_tokens(const run_context& run, stream_source& source, std::size_t& told) {
  if (!run.options.strict_requested) return;
  place_bad_tokens(source, told);
  report_bad_tokens(run.err_fd, source.scanner.report, told);
  told = std::min(source.scanner.report.bad, MAX_BAD_TOKENS);
}

// The numbers dropped at the limit are told whatever standard error is,
// with the arguments after them that were not read; a person at a terminal
// hears of a stream's with the other notes on it.
void tell_limit(run_context& run, bool told_already) {
  if (run.options.strict_requested) run.failed = true;
  if (run.options.strict_requested || !told_already) report_limit(run.err_fd, run.line.notes.unread);
}

// After the lines: what the stream held besides numbers, and whether
// numbers were left after the limit.
void tell_about_stream(run_context& run, stream_source& source, bool limit_reached, std::size_t& told) {
  input_report& report = source.scanner.report;
  // --strict's status must not hang on when the producer writes: it waits for a token or the end.
  report.more_after_limit = limit_reached && token_after_limit(source, run.options.strict_requested);
  if (run.options.strict_requested) {
    report_new_bad_tokens(run, source, told);
    report_more_bad_tokens(run.err_fd, report);
    run.failed = run.failed || report.bad > 0;
  } else if (run.seen.err) {
    tell_input_report(run.err_fd, report);
  }
  if (report.more_after_limit) tell_limit(run, run.seen.err && !run.options.strict_requested);
}

// After a table's lines: its skipped fields, whatever standard error is,
// and why it stopped short.
void tell_about_stream(run_context& run, table_source& source, bool limit_reached, std::size_t& /*told*/) {
  const table_reader& reader = source.reader;
  const bool more = limit_reached && token_after_limit(source, run.options.strict_requested);
  tell_skipped_fields(run.err_fd, reader);
  report_table_stop(run.err_fd, reader);
  run.failed = run.failed || (reader.stop != table_stop::none && reader.stop != table_stop::no_name);
  if (more) tell_limit(run, false);
}
void report_new_bad_tokens(const run_context& /*run*/, table_source& /*source*/, std::size_t& /*told*/) {}

// The one loop over the input, whatever its source. The list is filled
// and handed over to be processed at the limit and at the end; with --all
// also when it is full, and, on a stream read with --all or typed at a
// terminal, whenever the next read would wait, so that a producer that
// waits for the lines is answered. Without --all, at most MAX_NUMBERS
// numbers are taken.
template <class Source>
int run_input(run_context& run, Source& source, number_list& list) {
  constexpr bool from_stream = !std::is_same_v<Source, word_source>;
  const bool every = run.options.all_requested;
  const bool typed = from_stream && run.seen.in;
  const bool prompt = from_stream && (every || typed);
  if (typed && run.seen.err) tell_reading_terminal(run.err_fd);
  // A status line when a person watches standard error and types nothing;
  // without --all it knows the total once the input is read.
  const bool status_line = run.seen.err_redraws && !typed;
  if (status_line) count_work(run.lines, run.progress);
  if (status_line && every) {
    std::uint64_t file_bytes = 0;
    if constexpr (from_stream) file_bytes = bytes_to_read(source);
    start_progress(run.progress, run.err_fd, 0, work_per_number(run.options), file_bytes);
  }
  std::uint64_t batch_from = 0;  // the bytes scanned before the batch under way
  // The parts of a file after the first print no header, so that the parts joined hold one.
  bool header = run.options.header_requested && run.options.shard_index == 0;
  bool written = true;
  const auto print_header_when_ready = [&](bool ended) {
    if (!header || !header_ready(source, ended)) return;
    header = false;
    written = print_names(run.out, source) && print_header(run.out, plan_of(run.options));
    if (prompt) written = written && flush_output(run.out);
  };
  print_header_when_ready(false);
  std::size_t taken = 0, told = 0;
  bool limit_reached = false;
  for (bool ended = false; written && !ended;) {
    const std::size_t room = every ? MAX_NUMBERS : MAX_NUMBERS - taken;
    ended = fill_list(source, list, room);
    if (ending_signal() != 0) break;
    if constexpr (std::is_same_v<Source, table_source>) {
      // A column the header lacks: a usage error, before any output.
      if (source.reader.stop == table_stop::no_name) {
        report_no_column(run.err_fd, source.reader);
        return 2;
      }
    }
    print_header_when_ready(ended);
    if (!written) break;
    const bool full = list.count == room;
    limit_reached = !every && full;
    ended = ended || limit_reached;
    if (list.count > 0 && (full || ended || store_full(source) || (prompt && !more_waiting(source)))) {
      if (status_line && !every)
        start_progress(run.progress, run.err_fd, list.count, work_per_number(run.options));
      if (status_line && every) {
        const std::uint64_t batch_to = bytes_scanned(source);
        start_batch(run.progress, batch_from, batch_to, run.lines.sink.work.load(), list.count);
        batch_from = batch_to;
      }
      taken += list.count;
      written = process_list(run, list, source);
    }
    if constexpr (from_stream) {
      if (prompt && written) report_new_bad_tokens(run, source, told);
    }
  }
  written = written && flush_output(run.out);
  clear_progress(run.progress);
  if (ending_signal() != 0) return 0;
  int read_error = 0;
  if constexpr (from_stream) {
    if (written) tell_about_stream(run, source, limit_reached, told);
    read_error = source.read_error;
  } else {
    if (written && (run.line.numbers_dropped || run.line.notes.unread > 0)) tell_limit(run, false);
  }
  return finish(run, read_error, written);
}

// A person at the terminal hears of every word not used as it stands, and
// with --strict every bad word is an error. A word whose result is another
// than the one asked for is told wherever standard error goes.
void tell_about_words(run_context& run, const char* const* argv) {
  const argument_notes& notes = run.line.notes;
  if (run.options.strict_requested) {
    report_bad_arguments(run.err_fd, argv, notes, run.seen.err);
    run.failed = notes.bad > 0;
  } else if (run.seen.err) {
    tell_argument_notes(run.err_fd, argv, notes);
  } else {
    tell_anywhere_notes(run.err_fd, argv, notes);
  }
}

// The numbers of a table's column on standard input: with --full, their
// fields are kept beside them.
int process_table(run_context& run, int in_fd, number_list& list) {
  const auto table = std::make_unique<table_source>();
  table->fd = in_fd;
  owned<char> text;
  owned<std::uint32_t> ends;
  fields_store store;
  if (run.options.full_requested) {
    text = allocate<char>(FIELDS_STORE_CHARS);
    ends = allocate<std::uint32_t>(MAX_NUMBERS);
    if (text == nullptr || ends == nullptr) {
      report_out_of_memory(run.err_fd);
      return 1;
    }
    store.data = text.get();
    store.ends = ends.get();
  }
  const int error = start_table(*table, run.options, run.options.full_requested ? &store : nullptr,
                                run.options.shard_index, run.options.shard_count);
  int status = 0;
  if (error == ESPIPE) {
    report_shard_input(run.err_fd, false);
    status = 2;
  } else if (error == ENOMEM) {
    report_out_of_memory(run.err_fd);
    status = 1;
  } else if (error != 0) {
    report_error(run.err_fd, "read error", error);
    status = 1;
  } else {
    status = run_input(run, *table, list);
  }
  close_table(table->reader);
  return status;
}

// The numbers of the words, or of standard input when they hold none (with
// --strict: no word but options).
int process_input(run_context& run, const argument_word* words, int in_fd, number_list& list) {
  const command_line& line = run.line;
  if (line.number_count > 0 || (run.options.strict_requested && line.notes.any_word)) {
    word_source source{words, &run.options, 1, line.words_end};
    return run_input(run, source, list);
  }
  if (line.first_at[static_cast<std::size_t>(option_id::column)] != 0) return process_table(run, in_fd, list);
  const auto stream = std::make_unique<stream_source>();
  stream->fd = in_fd;
  stream->scanner.strict = run.options.strict_requested;
  if (run.options.shard_count > 0) {
    if (const int error = start_part(*stream, run.options.shard_index, run.options.shard_count); error != 0) {
      if (error == ESPIPE) {
        report_shard_input(run.err_fd, false);
        return 2;
      }
      report_error(run.err_fd, "read error", error);
      return 1;
    }
  }
  return run_input(run, *stream, list);
}

}  // namespace

int run_program(int argc, const char* const* argv, int in_fd, int out_fd, int err_fd) {
  // Allocation.
  const owned<std::uint64_t> numbers = allocate<std::uint64_t>(MAX_NUMBERS);
  const owned<argument_word> words = allocate<argument_word>(static_cast<std::size_t>(argc));
  if (numbers == nullptr || words == nullptr) {
    report_out_of_memory(err_fd);
    return 1;
  }
  number_list list{numbers.get(), 0};
  const terminals seen = find_terminals(in_fd, out_fd, err_fd);
  char out_buffer[OUTPUT_BUFFER_SIZE];
  output_stream out{
      .fd = out_fd, .flush_each_line = seen.out, .capacity = sizeof out_buffer, .data = out_buffer};

  // Input, read once from the words.
  command_line line;
  read_command_line(argc, argv, words.get(), line);
  const run_options& options = line.options;
  const auto lines = std::make_unique<line_engine>();
  run_context run{err_fd, seen, line, options, out, *lines, {}, false};
  if (seen.out_is_err) out.status_line = &run.progress;
  if (options.strict_requested && line.notes.usage_error) {
    // The words are read up to --help or --version, so a usage error stands
    // before it and wins, as the order of the words says.
    report_usage_error(err_fd, argv, line.notes.usage);
    return 2;
  }
  if (line.notes.hard_error) {
    report_usage_error(err_fd, argv, line.notes.hard);
    return 2;
  }
  const bool column = line.first_at[static_cast<std::size_t>(option_id::column)] != 0;
  if (options.info == info_request::none && line.first_at[static_cast<std::size_t>(option_id::csv)] != 0 &&
      !column) {
    report_csv_alone(err_fd);
    return 2;
  }
  // A table's numbers come from standard input alone.
  if (column && options.info == info_request::none &&
      (line.number_count > 0 || (options.strict_requested && line.notes.any_word))) {
    report_column_input(err_fd);
    return 2;
  }
  // A part's numbers come from the file alone.
  if (options.shard_count > 0 && options.info == info_request::none &&
      (line.number_count > 0 || (options.strict_requested && line.notes.any_word))) {
    report_shard_input(err_fd, true);
    return 2;
  }
  if (options.info != info_request::none)
    return finish(run, 0, print_text(out, info_text(options.info)) && flush_output(out));

  // The instruction set is chosen here, once, before any line.
  if (options.math == math_mode::portable && portable_path().refusal != nullptr) {
    report_math_refusal(err_fd, portable_path().refusal);
    return 1;
  }

  // Processing, by this thread or the jobs.
  tell_about_words(run, argv);
  catch_ending_signals();
  const std::size_t jobs = jobs_for(static_cast<std::size_t>(options.job_count));
  if (!start_jobs(*lines, jobs, options, out)) {
    release_ending_signals();
    report_out_of_memory(err_fd);
    return 1;
  }
  if (seen.err) lines->tell_fd = err_fd;
  const int status = process_input(run, words.get(), in_fd, list);

  // Release.
  stop_jobs(*lines);
  if (const int signal_number = ending_signal(); signal_number != 0) die_of(signal_number);
  release_ending_signals();
  return status;
}

}  // namespace zorvindle
