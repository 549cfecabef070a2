// SIGINT, SIGTERM and SIGHUP: a run they end leaves only whole lines. The
// first one is caught and noted; the run stops at the end of a line,
// erases its status line, stops its jobs and then dies of the same signal,
// so that a shell or a scheduler sees it. A second one ends the run at once.
#pragma once

namespace zorvindle {

// Catches the ending signals that were not ignored at start.
void catch_ending_signals();

// Restores what catch_ending_signals replaced, after a run that ended by itself.
void release_ending_signals();

// The signal that asked the run to end, or 0.
int ending_signal();

// Dies of the signal, as if it had not been caught.
[[noreturn]] void die_of(int signal_number);

}  // namespace zorvindle
