#include "terminal.hpp"

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "descriptor.hpp"

namespace zorvindle {

namespace {

constexpr char ERASE_LINE[] = "\r\033[K";

// Progress is a courtesy: a failed write to standard error is not an error of the run.
void show(int fd, const char* text, std::size_t size) { static_cast<void>(write_all(fd, text, size)); }

// The descriptor a signal handler erases the line on, once one is shown.
volatile sig_atomic_t shown_fd = -1;

// A closed output pipe still ends the run as it always does, but not
// before the status line is gone (the other ending signals are caught for
// the whole run). write is safe in a signal handler.
void erase_and_reraise(int signal_number) {
  if (shown_fd >= 0) show(shown_fd, ERASE_LINE, sizeof ERASE_LINE - 1);
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void catch_closed_pipe() {
  struct sigaction action {};
  action.sa_handler = erase_and_reraise;
  sigemptyset(&action.sa_mask);
  struct sigaction previous {};
  // Ignored when the program started: it stays ignored.
  if (::sigaction(SIGPIPE, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
    ::sigaction(SIGPIPE, &action, nullptr);
}

// "m:ss", or "h:mm:ss" from an hour on.
int format_duration(char* out, std::size_t size, std::int64_t ns) {
  const std::int64_t seconds = ns / 1'000'000'000;
  const auto h = static_cast<long long>(seconds / 3600), m = static_cast<long long>(seconds / 60 % 60),
             s = static_cast<long long>(seconds % 60);
  if (h > 0) return std::snprintf(out, size, "%lld:%02lld:%02lld", h, m, s);
  return std::snprintf(out, size, "%lld:%02lld", m, s);
}

}  // namespace

terminals find_terminals(int in_fd, int out_fd, int err_fd) {
  terminals seen{::isatty(in_fd) != 0, ::isatty(out_fd) != 0, ::isatty(err_fd) != 0};
  const char* term = std::getenv("TERM");
  seen.err_redraws = seen.err && term != nullptr && term[0] != '\0' && std::strcmp(term, "dumb") != 0;
  struct stat out {
  }, err{};
  seen.out_is_err = seen.out && seen.err && ::fstat(out_fd, &out) == 0 && ::fstat(err_fd, &err) == 0 &&
                    out.st_rdev == err.st_rdev;
  return seen;
}

void start_progress(progress_meter& meter, int fd, std::size_t total, std::uint64_t work_per_number,
                    std::uint64_t file_bytes) {
  meter = progress_meter{};
  meter.fd = fd;
  meter.total = total;
  meter.file_bytes = total == 0 ? file_bytes : 0;
  meter.work_per_number = work_per_number;
  meter.total_work = total * work_per_number;
  meter.started_ns = coarse_now_ns();
  meter.next_draw_ns = meter.started_ns + PROGRESS_DELAY_NS;
}

void start_batch(progress_meter& meter, std::uint64_t from, std::uint64_t to, std::uint64_t work_done,
                 std::size_t numbers) {
  meter.batch_from = from;
  meter.batch_to = to;
  meter.batch_work_from = work_done;
  meter.batch_work = numbers * meter.work_per_number;
}

namespace {

// The share of the work done: of the numbers' when their count is known,
// else of the file's bytes, the batch under way counted by its work done.
double share_done(const progress_meter& meter, std::uint64_t work) {
  if (meter.total > 0) return static_cast<double>(work) / static_cast<double>(meter.total_work);
  const double in_batch =
      meter.batch_work == 0
          ? 0
          : std::min(1.0, static_cast<double>(work - std::min(work, meter.batch_work_from)) /
                              static_cast<double>(meter.batch_work));
  const double bytes = static_cast<double>(meter.batch_from) +
                       in_batch * static_cast<double>(meter.batch_to - meter.batch_from);
  return std::min(1.0, bytes / static_cast<double>(meter.file_bytes));
}

}  // namespace

void draw_progress(progress_meter& meter, std::uint64_t work, std::int64_t now_ns) {
  meter.next_draw_ns = now_ns + PROGRESS_REDRAW_NS;
  // The finished run is erased at once; no point in drawing it.
  if (meter.total > 0 && work >= meter.total_work) return;
  if (!meter.shown) {
    meter.shown = true;
    shown_fd = meter.fd;
    catch_closed_pipe();
  }
  const std::int64_t elapsed = now_ns - meter.started_ns;
  const std::uint64_t done = work / meter.work_per_number;
  char spent[32];
  format_duration(spent, sizeof spent, elapsed);
  char line[160];
  int length = 0;
  const double share = meter.total > 0 || meter.file_bytes > 0 ? share_done(meter, work) : 0;
  if (share <= 0) {
    const double rate =
        static_cast<double>(done) * 1e9 / static_cast<double>(std::max(elapsed, std::int64_t{1}));
    length = std::snprintf(line, sizeof line, "\rzorvindle: %llu numbers, %.0f numbers/s, %s elapsed",
                           static_cast<unsigned long long>(done), rate, spent);
  } else {
    char left[32];
    format_duration(left, sizeof left,
                    static_cast<std::int64_t>(static_cast<double>(elapsed) * (1 - share) / share));
    char count[48];
    if (meter.total > 0) {
      std::snprintf(count, sizeof count, "%llu/%zu", static_cast<unsigned long long>(done), meter.total);
    } else {
      std::snprintf(count, sizeof count, "%llu", static_cast<unsigned long long>(done));
    }
    length = std::snprintf(line, sizeof line, "\rzorvindle: %s numbers (%.1f%%), %s elapsed, about %s left",
                           count, 100 * share, spent, left);
  }
  length = std::clamp(length, 0, static_cast<int>(sizeof line) - 1);
  // A line wider than the terminal would wrap, and only its last row be erased.
  winsize size{};
  if (::ioctl(meter.fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 1)
    length = std::min(length, int{size.ws_col});
  show(meter.fd, line, static_cast<std::size_t>(length));
  show(meter.fd, ERASE_LINE + 1, sizeof ERASE_LINE - 2);
}

void clear_progress(progress_meter& meter) {
  if (!meter.shown) return;
  show(meter.fd, ERASE_LINE, sizeof ERASE_LINE - 1);
  meter.shown = false;
  shown_fd = -1;
}

}  // namespace zorvindle
