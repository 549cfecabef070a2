#include "signals.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cstddef>

namespace zorvindle {

namespace {

constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t ENDING_COUNT = sizeof ENDING_SIGNALS / sizeof ENDING_SIGNALS[0];

volatile sig_atomic_t caught = 0;
struct sigaction previous_actions[ENDING_COUNT];
bool replaced[ENDING_COUNT] = {};

void note_signal(int signal_number) {
  if (caught == 0) caught = signal_number;
}

sigset_t ending_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : ENDING_SIGNALS) sigaddset(&set, signal_number);
  return set;
}

}  // namespace

void catch_ending_signals() {
  caught = 0;
  struct sigaction action {};
  action.sa_handler = note_signal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read that waits for input returns, and the run stops.
  // SA_RESETHAND: a second signal is not caught, and ends the run at once.
  action.sa_flags = static_cast<int>(SA_RESETHAND);
  for (std::size_t k = 0; k < ENDING_COUNT; ++k) {
    replaced[k] = false;
    // A signal that was ignored when the program started stays ignored.
    if (::sigaction(ENDING_SIGNALS[k], nullptr, &previous_actions[k]) != 0 ||
        previous_actions[k].sa_handler == SIG_IGN)
      continue;
    replaced[k] = ::sigaction(ENDING_SIGNALS[k], &action, nullptr) == 0;
  }
}

void release_ending_signals() {
  for (std::size_t k = 0; k < ENDING_COUNT; ++k) {
    if (replaced[k]) ::sigaction(ENDING_SIGNALS[k], &previous_actions[k], nullptr);
    replaced[k] = false;
  }
}

int ending_signal() { return caught; }

void die_of(int signal_number) {
  ::signal(signal_number, SIG_DFL);
  const sigset_t set = ending_set();
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal_number);
  // Only if the signal could not end the process.
  ::_exit(128 + signal_number);
}

sigset_t block_ending_signals() {
  const sigset_t set = ending_set();
  sigset_t previous;
  ::pthread_sigmask(SIG_BLOCK, &set, &previous);
  return previous;
}

void restore_signal_mask(const sigset_t& previous) { ::pthread_sigmask(SIG_SETMASK, &previous, nullptr); }

}  // namespace zorvindle
