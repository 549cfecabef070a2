#include "driver.hpp"

#include <poll.h>

#include <cstdlib>
#include <memory>

#include "command_line.hpp"
#include "descriptor.hpp"
#include "jobs.hpp"
#include "messages.hpp"
#include "number_input.hpp"
#include "output.hpp"
#include "processing.hpp"
#include "terminal.hpp"

namespace zorvindle {

namespace {

// What a run needs to know of its world and its settings, fixed at start.
struct run_context {
  int in_fd;
  int err_fd;
  terminals seen;
  const run_options& options;
  output_stream& out;
  job_pool* pool;  // null for one job
  progress_meter progress;
  bool failed;  // with --strict: a bad number, or numbers dropped at the limit
};

bool print_header_if_asked(run_context& run) {
  return !run.options.header_requested || print_header(run.out, chosen_mode(run.options));
}

// A status line when a person watches standard error; on the terminal of
// the lines too, it is erased before each line.
bool shows_status_line(const terminals& seen) { return seen.err_redraws; }

// The status of a run that ended with these errors (0: none), which it reports.
int finish(const run_context& run, int read_error, bool written) {
  if (read_error != 0) report_error(run.err_fd, "read error", read_error);
  if (!written) report_error(run.err_fd, "write error", run.out.error);
  return read_error != 0 || !written || run.failed ? 1 : 0;
}

// The lines of the listed numbers, by this thread or by the jobs; the list
// is empty afterwards.
bool process_list(run_context& run, number_list& list) {
  const std::span<const std::uint64_t> numbers{list.values, list.count};
  list.count = 0;
  if (run.pool != nullptr) return process_numbers_in_jobs(*run.pool, numbers, run.out, run.progress);
  return process_numbers(numbers, run.options, run.out, run.progress);
}

// With --strict, the tokens left out since the last call, on their own lines.
void report_new_bad_tokens(run_context& run, const input_scanner& scanner, std::size_t& told) {
  if (!run.options.strict_requested) return;
  report_bad_tokens(run.err_fd, scanner.report, told);
  told = std::min(scanner.report.bad, MAX_BAD_TOKENS);
}

// After the lines: what standard input held besides numbers, and whether
// a full list left numbers behind, from the bytes read or a look that
// cannot block; nothing waits for input that will not be used.
void tell_about_input(run_context& run, input_scanner& scanner, bool full, std::size_t& told) {
  const bool strict = run.options.strict_requested;
  if (full && !scanner.report.more_after_limit && (strict || run.seen.err))
    look_past_limit(run.in_fd, scanner);
  if (strict) {
    report_new_bad_tokens(run, scanner, told);
    report_more_bad_tokens(run.err_fd, scanner.report);
    if (scanner.report.more_after_limit) report_limit(run.err_fd);
    run.failed = run.failed || scanner.report.bad > 0 || scanner.report.more_after_limit;
  } else if (run.seen.err) {
    tell_input_report(run.err_fd, scanner.report);
  }
}

// Standard input read to its end or to the limit, then every number.
int read_then_process(run_context& run, number_list& list) {
  input_scanner scanner;
  scanner.strict = run.options.strict_requested;
  const int read_error = read_standard_input(run.in_fd, scanner, list);
  const bool full = list.count == MAX_NUMBERS;
  if (shows_status_line(run.seen))
    start_progress(run.progress, run.err_fd, list.count, work_per_number(run.options));
  const bool written = print_header_if_asked(run) && process_list(run, list);
  clear_progress(run.progress);
  std::size_t told = 0;
  if (written) tell_about_input(run, scanner, full, told);
  return finish(run, read_error, written);
}

// The numbers of the command line.
int process_arguments(run_context& run, number_list& list) {
  if (shows_status_line(run.seen))
    start_progress(run.progress, run.err_fd, list.count, work_per_number(run.options));
  const bool written = print_header_if_asked(run) && process_list(run, list);
  clear_progress(run.progress);
  return finish(run, 0, written);
}

// Numbers typed at the terminal: each line's numbers are answered as soon
// as the line is read, under the same limit.
int answer_typed_lines(run_context& run, number_list& list) {
  if (run.seen.err) tell_reading_terminal(run.err_fd);
  input_scanner scanner;
  scanner.strict = run.options.strict_requested;
  bool written = print_header_if_asked(run) && flush_output(run.out);
  int read_error = 0;
  std::size_t taken = 0, told = 0;
  for (bool ended = false; !ended && written && read_error == 0;) {
    read_error = read_input_piece(run.in_fd, scanner, list, ended);
    report_new_bad_tokens(run, scanner, told);
    // The list keeps filling up to the limit; only the new numbers are answered.
    const std::size_t count = list.count;
    number_list fresh{list.values + taken, count - taken};
    written = process_list(run, fresh);
    taken = count;
  }
  if (written) tell_about_input(run, scanner, false, told);
  return finish(run, read_error, written);
}

// Whether a read of fd would return at once: data, its end, or an error.
bool input_waiting(int fd) {
  pollfd entry{fd, POLLIN, 0};
  return ::poll(&entry, 1, 0) > 0;
}

// --all on standard input: every number, one list after another. The lines
// read so far go out before the program waits for more input, so that a
// producer that waits for them is answered; typed lines too.
int stream_standard_input(run_context& run, number_list& list) {
  if (run.seen.in && run.seen.err) tell_reading_terminal(run.err_fd);
  if (shows_status_line(run.seen) && !run.seen.in)
    start_progress(run.progress, run.err_fd, 0, work_per_number(run.options));
  input_scanner scanner;
  scanner.strict = run.options.strict_requested;
  char piece[INPUT_PIECE_SIZE];
  bool written = print_header_if_asked(run) && flush_output(run.out);
  int read_error = 0;
  std::size_t told = 0;
  for (bool ended = false; !ended && written;) {
    std::size_t got = 0;
    read_error = read_some(run.in_fd, piece, sizeof piece, got);
    if (read_error != 0 || got == 0) {
      // What was read before a failure still counts, a token cut by it too.
      finish_input(scanner, list);
      ended = true;
    }
    for (std::size_t at = 0; at < got && written;) {
      at += scan_until_full(scanner, piece + at, got - at, list);
      if (list.count == MAX_NUMBERS) written = process_list(run, list);
    }
    if (written && list.count > 0 && (ended || !input_waiting(run.in_fd))) written = process_list(run, list);
    report_new_bad_tokens(run, scanner, told);
  }
  clear_progress(run.progress);
  if (written) tell_about_input(run, scanner, false, told);
  return finish(run, read_error, written);
}

// --all on the command line: the list filled from the words again and again.
int process_all_arguments(run_context& run, int argc, const char* const* argv, int resume,
                          number_list& list) {
  if (shows_status_line(run.seen)) start_progress(run.progress, run.err_fd, 0, work_per_number(run.options));
  bool written = print_header_if_asked(run);
  for (;;) {
    written = written && process_list(run, list);
    if (!written || resume >= argc) break;
    resume = read_more_arguments(argc, argv, resume, run.options, list);
  }
  clear_progress(run.progress);
  return finish(run, 0, written);
}

// Standard input is read when the command line holds no number (with
// --strict: no word but options).
int process_input(run_context& run, int argc, const char* const* argv, int resume, number_list& list,
                  bool read_input) {
  if (run.options.all_requested) {
    return read_input ? stream_standard_input(run, list)
                      : process_all_arguments(run, argc, argv, resume, list);
  }
  if (!read_input) return process_arguments(run, list);
  return run.seen.in ? answer_typed_lines(run, list) : read_then_process(run, list);
}

std::size_t jobs_asked(const run_options& options) {
  return jobs_for(static_cast<std::size_t>(options.job_count));
}

}  // namespace

int run_program(int argc, const char* const* argv, int in_fd, int out_fd, int err_fd) {
  // Allocation.
  number_list list{static_cast<std::uint64_t*>(std::malloc(MAX_NUMBERS * sizeof(std::uint64_t))), 0};
  if (list.values == nullptr) {
    report_out_of_memory(err_fd);
    return 1;
  }
  const terminals seen = find_terminals(in_fd, out_fd, err_fd);
  char out_buffer[OUTPUT_BUFFER_SIZE];
  output_stream out{
      .fd = out_fd, .flush_each_line = seen.out, .capacity = sizeof out_buffer, .data = out_buffer};

  // Input from the arguments; a person at the terminal hears of every word
  // not used as it stands, and with --strict every bad word is an error.
  // Then standard input when they hold no number, and processing.
  run_options options;
  read_switches(argc, argv, options);
  argument_notes notes;
  const int resume = read_arguments(argc, argv, options, list, notes);
  const bool strict = options.strict_requested;
  run_context run{in_fd, err_fd, seen, options, out, nullptr, {}, false};
  if (seen.out_is_err) out.status_line = &run.progress;
  int status = 0;
  if (strict && notes.usage_error) {
    // The argument loop ends at --help or --version, so a usage error stands
    // before it and wins, as the order of the words says.
    report_usage_error(err_fd, argv, notes);
    status = 2;
  } else if (options.info != info_request::none) {
    status = finish(run, 0, print_text(out, info_text(options.info)) && flush_output(out));
  } else {
    const bool dropped = notes.number_unread && !options.all_requested;
    if (strict) {
      report_bad_arguments(err_fd, argv, notes, seen.err);
      run.failed = notes.bad > 0 || dropped;
    } else if (seen.err) {
      tell_argument_notes(err_fd, argv, notes);
    }
    const std::size_t jobs = jobs_asked(options);
    std::unique_ptr<job_pool> pool;
    if (jobs > 1) {
      pool = std::make_unique<job_pool>();
      if (!start_jobs(*pool, jobs, options, shows_status_line(seen))) {
        report_out_of_memory(err_fd);
        std::free(list.values);
        return 1;
      }
      if (seen.err && pool->helpers + 1 < jobs)
        tell_jobs_started(err_fd, pool->helpers + 1, jobs, pool->start_error);
      run.pool = pool.get();
    }
    const bool read_input = list.count == 0 && !(strict && notes.any_word);
    status = process_input(run, argc, argv, resume, list, read_input);
    if (strict && dropped) report_limit(err_fd);
    if (pool) stop_jobs(*pool);
  }

  // Release.
  std::free(list.values);
  return status;
}

}  // namespace zorvindle
