/*
 * Starts a child process on pipes, files or a pseudo-terminal, feeds it input while collecting its
 * output, and returns that output with its exit and timing. A run has a fixed order: the command
 * line and environment are built, the child is forked with its streams in place, one poll loop
 * serves the parent's ends, and only then is the child reaped. The loop checks on the child
 * without reaping it, so its pid stays valid until the end. A descriptor of -1 marks a stream that
 * is done with, which poll skips.
 */
#include "run_program.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zorvindle_test {

namespace {

using clock_type = std::chrono::steady_clock;

// Runs in the child between fork and exec, and leaves by _exit to skip the exit handlers and stdio
// buffers copied from the parent. dup2 gives the target a copy without the close-on-exec flag; the
// original ends close at exec.
void child_stream(int target, stream_kind kind, const std::string& path, int pipe_end, int terminal,
                  int flags) {
  switch (kind) {
    case stream_kind::pipe:
    case stream_kind::held:
      ::dup2(pipe_end, target);
      break;
    case stream_kind::closed:
      ::close(target);
      break;
    case stream_kind::path: {
      // The flags passed hold no O_CREAT or O_TRUNC, so an output file has to exist already and is
      // overwritten from its start. A failed open ends the child with status 126, apart from the
      // 127 of a failed exec.
      const int fd = ::open(path.c_str(), flags);
      if (fd < 0) ::_exit(126);
      ::dup2(fd, target);
      ::close(fd);
      break;
    }
    case stream_kind::terminal:
      ::dup2(terminal, target);
      break;
  }
}

// Close-on-exec matters most for the parent's end of standard input: a copy left in the child
// would keep its own input from ever ending.
void make_pipe(int ends[2]) {
  if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// The pointers lead into the strings, which must outlive the result and stay unchanged. The
// closing null ends the array for execve.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

const char* zorvindle_path() { return ZORVINDLE_EXE; }

std::string scratch_file(const std::string& contents) {
  char path[] = "/tmp/zorvindle-test-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  const bool written = ::write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
  ::close(fd);
  if (!written) throw std::runtime_error("writing a scratch file failed");
  return path;
}

namespace {

// The child's command line and environment: the run's own entries replace
// inherited ones of the same name; /usr/bin/time in front to measure memory.
struct child_command {
  std::string exe;
  std::vector<std::string> args;
  std::vector<std::string> environment;
  char rss_path[32] = "/tmp/zorvindle-rss-XXXXXX";
};

void build_command(const program_run& run, child_command& command) {
  command.environment = run.environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    // The name keeps its '=', so an own PATH=/x replaces PATH=/bin but leaves PATHS=1 alone.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    if (std::none_of(run.environment.begin(), run.environment.end(),
                     [&](const std::string& own) { return own.compare(0, name.size(), name) == 0; }))
      command.environment.push_back(entry);
  }
  command.exe = run.program.empty() ? ZORVINDLE_EXE : run.program;
  command.args = {command.exe};
  if (run.measure_rss) {
    const int fd = ::mkstemp(command.rss_path);
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    ::close(fd);
    // The program's path goes in here before exe is overwritten below. For args {a} the line
    // becomes /usr/bin/time -f %M -o FILE PROGRAM a; run_zorvindle later reads FILE and removes
    // it.
    command.args = {"/usr/bin/time", "-f", "%M", "-o", command.rss_path, command.exe};
    command.exe = "/usr/bin/time";
  }
  command.args.insert(command.args.end(), run.args.begin(), run.args.end());
}

// The parent's ends of the child's streams; -1 where there is none.
struct child_ends {
  pid_t pid = -1;
  int in = -1, out = -1, err = -1, terminal = -1;
};

// Starts the child with its streams as the run asks.
child_ends start_child(const program_run& run, child_command& command) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  make_pipe(in_pipe);
  make_pipe(out_pipe);
  make_pipe(err_pipe);
  int master = -1, slave = -1;
  const bool terminal =
      run.in == stream_kind::terminal || run.out == stream_kind::terminal || run.err == stream_kind::terminal;
  if (terminal) {
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
      throw std::runtime_error("openpty failed");
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
  }
  if (run.nonblocking_in) ::fcntl(in_pipe[0], F_SETFL, O_NONBLOCK);
  if (run.nonblocking_out) ::fcntl(out_pipe[1], F_SETFL, O_NONBLOCK);
  std::vector<char*> argv = pointers(command.args);
  std::vector<char*> envp = pointers(command.environment);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  // An ignored signal stays ignored across exec, and run_zorvindle ignores SIGPIPE, so the child
  // puts the default back.
  if (pid == 0) {
    // A group of its own, so that a timeout ends whatever it started too.
    ::setpgid(0, 0);
    ::signal(SIGPIPE, SIG_DFL);
    child_stream(STDIN_FILENO, run.in, run.in_path, in_pipe[0], slave, O_RDONLY);
    child_stream(STDOUT_FILENO, run.out, run.out_path, out_pipe[1], slave, O_WRONLY);
    child_stream(STDERR_FILENO, run.err, "", err_pipe[1], slave, O_WRONLY);
    ::execve(command.exe.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  // While the parent held this end, reading the master would never report that the child's side
  // had closed, and the poll loop would not end.
  close_fd(slave);
  ::fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
  return {pid, in_pipe[1], out_pipe[0], err_pipe[0], master};
}

// Feeds the input and collects the output until every stream has ended,
// killing the child at the deadline.
void pump_streams(const program_run& run, child_ends ends, clock_type::time_point started,
                  program_result& result) {
  const auto deadline = started + std::chrono::duration_cast<clock_type::duration>(
                                      std::chrono::duration<double>(run.timeout_seconds));
  int in_fd = ends.in, master = ends.terminal;
  // A pipe with nothing to send is closed at once, so the child reads end of file; a held pipe
  // stays open until the loop is over.
  const bool feeding = run.in == stream_kind::pipe && (!run.input.empty() || run.repeat_input_up_to != 0);
  if (!feeding && run.in != stream_kind::held) close_fd(in_fd);
  if (master >= 0 && !run.terminal_input.empty()) {
    if (::write(master, run.terminal_input.data(), run.terminal_input.size()) < 0)
      throw std::runtime_error("writing to the terminal failed");
  }
  // Repeated input goes in large writes.
  const std::string& unit = run.then_repeat.empty() ? run.input : run.then_repeat;
  // When repeating, whole units are joined until the block reaches 65536 bytes: a unit of 3 bytes
  // is copied 21846 times, to 65538 bytes. The block can then be sent again from its start without
  // cutting a unit.
  std::string repeated = unit;
  while (run.repeat_input_up_to != 0 && !repeated.empty() && repeated.size() < (1 << 16)) repeated += unit;
  std::string input = run.then_repeat.empty() ? repeated : run.input;
  std::size_t offset = 0;  // into input
  int held_in = -1;        // the input pipe, written and kept open
  int out_fd = ends.out, err_fd = ends.err;
  auto next_in = started, next_out = started;
  const auto pause = std::chrono::milliseconds(run.pace_ms);
  char buffer[1 << 16];
  // Reads what one stream has; false once it has ended.
  const auto drain = [&](int fd, std::string& into, std::size_t limit) {
    const ssize_t got = ::read(fd, buffer, std::min(limit, sizeof buffer));
    if (got > 0) {
      into.append(buffer, static_cast<std::size_t>(got));
      return true;
    }
    return got < 0 && errno == EINTR;
  };
  // Milliseconds until a paced stream's next slot, rounded up.
  const auto until = [](clock_type::time_point when, clock_type::time_point now) {
    // A slot 0.4 ms ahead gives 1; rounding down would give 0 and keep poll spinning until the
    // slot came.
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(when - now).count());
  };
  // Whether the first line has reached standard output, where the run
  // waits for that to signal the child.
  bool signalled = run.signal_after_first_line == 0;
  bool stopped = run.stop_after_output.empty();
  const auto first_line_arrived = [&] {
    if (run.out != stream_kind::path)
      return result.out.size() >= run.signal_after_bytes && result.out.find('\n') != std::string::npos;
    std::ifstream file(run.out_path);
    return std::find(std::istreambuf_iterator<char>(file), {}, '\n') != std::istreambuf_iterator<char>();
  };
  std::size_t lines_seen = 0, seen_up_to = 0;  // line feeds in result.out, and how far it was looked at
  // Whether the child has not ended yet; it stays waitable.
  const auto running = [&] {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(ends.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
  };
  // Input alone does not keep the loop going. Where the child's stream is closed or a file, its
  // unused pipe reads as ended once exec drops the child's copy.
  while (out_fd >= 0 || err_fd >= 0 || master >= 0) {
    if (held_in >= 0 && run.later_after_lines > 0) {
      // Counts only what came since the last round: after two lines of 2 bytes the count is 2 at
      // offset 4, and a third line adds 1.
      lines_seen += static_cast<std::size_t>(
          std::count(result.out.begin() + static_cast<std::ptrdiff_t>(seen_up_to), result.out.end(), '\n'));
      seen_up_to = result.out.size();
      if (lines_seen >= run.later_after_lines) {
        result.running_at_later = running();
        if (::write(held_in, run.later_input.data(), run.later_input.size()) < 0)
          throw std::runtime_error("writing the later input failed");
        close_fd(held_in);
      }
    }
    if (!signalled && first_line_arrived()) {
      ::kill(ends.pid, run.signal_after_first_line);
      signalled = true;
    }
    if (!stopped && result.out.find(run.stop_after_output) != std::string::npos) {
      result.running_at_stop = running();
      ::kill(-ends.pid, SIGKILL);
      stopped = true;
    }
    const auto now = clock_type::now();
    // The kill goes to the child's whole group, once. The loop then goes on until the streams end,
    // so output already in the pipes is still collected.
    if (now >= deadline && !result.timed_out) {
      ::kill(-ends.pid, SIGKILL);
      result.timed_out = true;
    }
    const bool in_ready = in_fd >= 0 && feeding && (!run.paced_in || now >= next_in);
    const bool writing_first = run.input_before_output && in_fd >= 0;
    const bool out_ready = out_fd >= 0 && !writing_first && (!run.paced_out || now >= next_out);
    int timeout_ms = 100;  // the deadline is checked at least this often
    if (!signalled && run.out == stream_kind::path) timeout_ms = 5;  // a file tells nothing by poll
    if (in_fd >= 0 && feeding && !in_ready) timeout_ms = std::min(timeout_ms, until(next_in, now));
    if (out_fd >= 0 && !out_ready) timeout_ms = std::min(timeout_ms, until(next_out, now));
    pollfd fds[4] = {{out_ready ? out_fd : -1, POLLIN, 0},
                     {writing_first ? -1 : err_fd, POLLIN, 0},
                     {master, POLLIN, 0},
                     {in_ready ? in_fd : -1, POLLOUT, 0}};
    if (::poll(fds, 4, timeout_ms) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    // A nonzero revents is enough, not just POLLIN: a hang-up can arrive as POLLHUP alone, and the
    // read that follows returns 0 and closes the stream.
    if (fds[0].revents != 0) {
      // With paced_out, pace_bytes must be above zero, since a read of 0 bytes returns 0 and would
      // pass for the end.
      const bool open = drain(out_fd, result.out, run.paced_out ? run.pace_bytes : sizeof buffer);
      if (run.paced_out) next_out = clock_type::now() + pause;
      if (!open || (run.close_output_after != 0 && result.out.size() >= run.close_output_after))
        close_fd(out_fd);
    }
    if (fds[1].revents != 0 && !drain(err_fd, result.err, sizeof buffer)) close_fd(err_fd);
    // A pseudo-terminal reports EIO once every process has closed its end.
    if (fds[2].revents != 0 && !drain(master, result.terminal, sizeof buffer)) close_fd(master);
    if (fds[3].revents != 0) {
      std::size_t want = input.size() - offset;
      if (run.paced_in) want = std::min(want, run.pace_bytes);
      // The write end is non-blocking, so this takes what fits and returns. A blocking write could
      // wait on a child that is itself waiting for its output to be read.
      const ssize_t put = ::write(in_fd, input.data() + offset, want);
      if (put > 0) {
        result.input_written += static_cast<std::size_t>(put);
        offset += static_cast<std::size_t>(put);
        if (offset == input.size() && run.repeat_input_up_to != 0) {
          input = repeated;
          offset = 0;
        }
      }
      if (run.paced_in) next_in = clock_type::now() + pause;
      // A repeated run compares the total, which can pass the limit because writes are not cut to
      // it; otherwise offset stays at the end of input.
      const bool all_sent = run.repeat_input_up_to != 0 ? result.input_written >= run.repeat_input_up_to
                                                        : offset == input.size();
      // A full pipe or an interrupted call is tried again. Other errors, such as EPIPE once the
      // child has stopped reading, end the feeding.
      if (put < 0 && errno != EAGAIN && errno != EINTR) {
        close_fd(in_fd);
      } else if (all_sent) {
        if (run.hold_input_open) {
          held_in = in_fd;
          in_fd = -1;
        } else {
          close_fd(in_fd);
        }
      }
    }
  }
  close_fd(in_fd);
  close_fd(held_in);
}

}  // namespace

program_result run_zorvindle(const program_run& run) {
  // The test process must survive a child that stops reading its input.
  ::signal(SIGPIPE, SIG_IGN);
  child_command command;
  build_command(run, command);
  const auto started = clock_type::now();
  const child_ends ends = start_child(run, command);
  program_result result;
  pump_streams(run, ends, started, result);

  int wait_status = 0;
  rusage usage{};
  // The usage covers the child and the descendants it has waited for, so user_seconds includes the
  // program when /usr/bin/time runs it.
  while (::wait4(ends.pid, &wait_status, 0, &usage) < 0 && errno == EINTR) {
  }
  result.wall_seconds = std::chrono::duration<double>(clock_type::now() - started).count();
  if (run.measure_rss) {
    if (std::FILE* file = std::fopen(command.rss_path, "r")) {
      if (std::fscanf(file, "%ld", &result.max_rss_kib) != 1) result.max_rss_kib = -1;
      std::fclose(file);
    }
    ::unlink(command.rss_path);
  }
  result.user_seconds =
      static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) * 1e-6;
  if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
  return result;
}

}  // namespace zorvindle_test
