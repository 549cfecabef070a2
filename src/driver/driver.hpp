// The whole run: allocation, input, processing, release.
#pragma once

namespace zorvindle {

// Reads the numbers from argv, or from in_fd when argv yields none, and
// writes one line per number to out_fd, messages to err_fd. Returns the
// exit status.
int run_program(int argc, const char* const* argv, int in_fd, int out_fd, int err_fd);

}  // namespace zorvindle
