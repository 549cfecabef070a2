// Runs the built zorvindle executable as a child process with chosen
// standard streams, and collects what it writes and how it ends.
#pragma once

#include <string>
#include <vector>

namespace zorvindle_test {

enum class stream_kind { pipe, closed, path };

struct program_run {
  std::vector<std::string> args;
  std::string input;  // written to a standard-input pipe
  stream_kind in = stream_kind::pipe;
  std::string in_path;
  stream_kind out = stream_kind::pipe;
  std::string out_path;
  std::vector<std::string> environment;  // NAME=VALUE entries added to the child's
  // Close the standard-output pipe once this many bytes have arrived, as a
  // reader that exits early does (0: read to the end).
  std::size_t close_output_after = 0;
  // Run under /usr/bin/time to learn the peak resident size. A process
  // forked from this one would report the parent's size from before exec.
  bool measure_rss = false;
};

struct program_result {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or -1 when a signal ended the child
  int signal = 0;
  long max_rss_kib = 0;  // with measure_rss: the program's peak resident size
  double user_seconds = 0;
  double wall_seconds = 0;
};

program_result run_zorvindle(const program_run& run);

}  // namespace zorvindle_test
