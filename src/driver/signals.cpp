#include "signals.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>

namespace zorvindle {

namespace {

constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t ENDING_COUNT = sizeof ENDING_SIGNALS / sizeof ENDING_SIGNALS[0];

// Read by every job's thread: an atomic, lock-free and so safe in a handler.
std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free);
struct sigaction previous_actions[ENDING_COUNT];
bool replaced[ENDING_COUNT] = {};

void note_signal(int signal_number) {
  int none = 0;
  caught.compare_exchange_strong(none, signal_number, std::memory_order_relaxed);
}

sigset_t ending_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : ENDING_SIGNALS) sigaddset(&set, signal_number);
  return set;
}

}  // namespace

void catch_ending_signals() {
  caught.store(0, std::memory_order_relaxed);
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

int ending_signal() { return caught.load(std::memory_order_relaxed); }

void die_of(int signal_number) {
  ::signal(signal_number, SIG_DFL);
  const sigset_t set = ending_set();
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal_number);
  // Only if the signal could not end the process.
  ::_exit(128 + signal_number);
}

}  // namespace zorvindle
