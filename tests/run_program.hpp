// Runs the built zorvindle executable (or another command) as a child
// process with chosen standard streams, and collects what it writes and how
// it ends.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zorvindle_test {

enum class stream_kind {
  pipe,
  closed,
  path,
  held,      // standard input: a pipe that is never written to nor closed while the child runs
  terminal,  // one pseudo-terminal shared by every stream of this kind
};

struct program_run {
  std::vector<std::string> args;
  std::string input;  // written to a standard-input pipe
  stream_kind in = stream_kind::pipe;
  std::string in_path;
  stream_kind out = stream_kind::pipe;
  std::string out_path;
  stream_kind err = stream_kind::pipe;
  std::vector<std::string> environment;  // NAME=VALUE entries added to the child's
  // Write the input again and again until the child stops reading, or until
  // this many bytes have gone (then the input is closed).
  std::size_t repeat_input_up_to = 0;
  // With repeat_input_up_to: the input once, then this again and again.
  std::string then_repeat;
  // The input pipe stays open once the input is written, as a producer
  // that has more to say later.
  bool hold_input_open = false;
  // Close the standard-output pipe once this many bytes have arrived, as a
  // reader that exits early does (0: read to the end).
  std::size_t close_output_after = 0;
  // The child's end of its standard-input or -output pipe made non-blocking.
  bool nonblocking_in = false;
  bool nonblocking_out = false;
  // A pausing writer or a slow reader: at most pace_bytes of the input, or
  // of standard output, then a pause of pace_ms.
  bool paced_in = false;
  bool paced_out = false;
  std::size_t pace_bytes = 4096;
  int pace_ms = 2;
  // A caller that writes all of its input before it reads any output: the
  // output pipes are not read until the input is closed.
  bool input_before_output = false;
  // With hold_input_open: once standard output holds this many lines, note
  // whether the child is still running (waiting for input), then write
  // later_input and close the input (0: never).
  std::size_t later_after_lines = 0;
  std::string later_input;
  // Bytes typed on the pseudo-terminal at the start.
  std::string terminal_input;
  // Run under /usr/bin/time to learn the peak resident size. A process
  // forked from this one would report the parent's size from before exec.
  bool measure_rss = false;
  // Send this signal to the child once the first whole line has reached
  // standard output (a pipe, or the file at out_path), as a scheduler's
  // time limit or a person's kill does (0: none).
  int signal_after_first_line = 0;
  // With signal_after_first_line: wait also for this many bytes of a
  // standard-output pipe, so that a slow reader's writer is in the middle
  // of a write when the signal comes.
  std::size_t signal_after_bytes = 0;
  // Once standard output holds this text, note whether the child is still
  // running (waiting for more input), then kill it (empty: never).
  std::string stop_after_output;
  // Run this program instead of zorvindle (args follow it).
  std::string program;
  // A child still running after this long is killed.
  double timeout_seconds = 600;
};

struct program_result {
  std::string out;
  std::string err;
  std::string terminal;  // what the streams on the pseudo-terminal wrote
  int status = -1;       // exit status, or -1 when a signal ended the child
  int signal = 0;
  bool timed_out = false;
  bool running_at_stop = false;   // with stop_after_output: still running once the text had come
  bool running_at_later = false;  // with later_after_lines: still running once the lines had come
  std::size_t input_written = 0;
  long max_rss_kib = 0;  // with measure_rss: the program's peak resident size
  double user_seconds = 0;
  double wall_seconds = 0;
};

program_result run_zorvindle(const program_run& run);

// The built zorvindle executable.
const char* zorvindle_path();

// A new file in /tmp holding contents; its path. The caller removes it.
std::string scratch_file(const std::string& contents = "");

}  // namespace zorvindle_test
