#include "driver.hpp"

#include <cstdlib>

#include "command_line.hpp"
#include "messages.hpp"
#include "number_input.hpp"
#include "output.hpp"
#include "processing.hpp"
#include "terminal.hpp"

namespace zorvindle {

namespace {

// What a run needs to know of its world, fixed at start.
struct streams {
  int in_fd;
  int err_fd;
  terminals seen;
};

bool print_header_if_asked(output_stream& out, const run_options& options) {
  return !options.header_requested || print_header(out, chosen_mode(options));
}

// The status of a run that ended with these errors (0: none), which it reports.
int finish(const streams& io, int read_error, bool written, const output_stream& out) {
  if (read_error != 0) report_error(io.err_fd, "read error", read_error);
  if (!written) report_error(io.err_fd, "write error", out.error);
  return read_error != 0 || !written ? 1 : 0;
}

// Standard input read to its end or to the limit, then every number.
int read_then_process(const streams& io, number_list& list, const run_options& options, output_stream& out) {
  input_scanner scanner;
  int read_error = 0;
  if (list.count == 0) {
    read_error = read_standard_input(io.in_fd, scanner, list, io.seen.err);
    if (io.seen.err) tell_input_report(io.err_fd, scanner.report);
  }
  // A status line when a person watches standard error and the lines go elsewhere.
  progress_meter progress;
  if (io.seen.err_redraws && !io.seen.out)
    start_progress(progress, io.err_fd, list.count, work_per_number(options));
  const bool written = print_header_if_asked(out, options) &&
                       process_numbers({list.values, list.count}, options, out, progress);
  clear_progress(progress);
  return finish(io, read_error, written, out);
}

// Numbers typed at the terminal: each line's numbers are answered as soon
// as the line is read, under the same limit.
int answer_typed_lines(const streams& io, number_list& list, const run_options& options, output_stream& out) {
  if (io.seen.err) tell_reading_terminal(io.err_fd);
  input_scanner scanner;
  progress_meter no_progress;
  bool written = print_header_if_asked(out, options) && flush_output(out);
  int read_error = 0;
  for (bool ended = false; !ended && written && read_error == 0;) {
    const std::size_t before = list.count;
    read_error = read_input_piece(io.in_fd, scanner, list, ended);
    written = process_numbers({list.values + before, list.count - before}, options, out, no_progress);
  }
  if (io.seen.err) tell_input_report(io.err_fd, scanner.report);
  return finish(io, read_error, written, out);
}

}  // namespace

int run_program(int argc, const char* const* argv, int in_fd, int out_fd, int err_fd) {
  // Allocation.
  number_list list{static_cast<std::uint64_t*>(std::malloc(MAX_NUMBERS * sizeof(std::uint64_t))), 0};
  if (list.values == nullptr) {
    report_out_of_memory(err_fd);
    return 1;
  }
  const streams io{in_fd, err_fd, find_terminals(in_fd, out_fd, err_fd)};
  output_stream out;
  out.fd = out_fd;
  out.flush_each_line = io.seen.out;  // a terminal gets each line as soon as it is complete

  // Input from the arguments; a person at the terminal hears of every word
  // not used as it stands. Then standard input when they hold no number,
  // and processing.
  run_options options;
  argument_notes notes;
  read_arguments(argc, argv, options, list, notes);
  int status = 0;
  if (options.info != info_request::none) {
    status = finish(io, 0, print_text(out, info_text(options.info)) && flush_output(out), out);
  } else {
    if (io.seen.err) tell_argument_notes(err_fd, argv, notes);
    status = list.count == 0 && io.seen.in ? answer_typed_lines(io, list, options, out)
                                           : read_then_process(io, list, options, out);
  }

  // Release.
  std::free(list.values);
  return status;
}

}  // namespace zorvindle
