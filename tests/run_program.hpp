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
};

struct program_result {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or -1 when a signal ended the child
  int signal = 0;
};

program_result run_zorvindle(const program_run& run);

}  // namespace zorvindle_test
