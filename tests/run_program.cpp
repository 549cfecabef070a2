#include "run_program.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace zorvindle_test {

namespace {

void child_stream(int target, stream_kind kind, const std::string& path, int pipe_end, int flags) {
  switch (kind) {
    case stream_kind::pipe:
      ::dup2(pipe_end, target);
      break;
    case stream_kind::closed:
      ::close(target);
      break;
    case stream_kind::path: {
      const int fd = ::open(path.c_str(), flags);
      if (fd < 0) ::_exit(126);
      ::dup2(fd, target);
      ::close(fd);
      break;
    }
  }
}

}  // namespace

program_result run_zorvindle(const program_run& run) {
  // The test process must survive a child that stops reading its input.
  ::signal(SIGPIPE, SIG_IGN);

  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (::pipe2(in_pipe, O_CLOEXEC) != 0 || ::pipe2(out_pipe, O_CLOEXEC) != 0 ||
      ::pipe2(err_pipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");

  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) env_strings.emplace_back(*e);
  env_strings.insert(env_strings.end(), run.environment.begin(), run.environment.end());
  std::vector<char*> envp;
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::string exe = ZORVINDLE_EXE;
  std::vector<std::string> arg_strings{exe};
  char rss_path[] = "/tmp/zorvindle-rss-XXXXXX";
  if (run.measure_rss) {
    const int fd = ::mkstemp(rss_path);
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    ::close(fd);
    arg_strings = {"/usr/bin/time", "-f", "%M", "-o", rss_path, exe};
    exe = "/usr/bin/time";
  }
  arg_strings.insert(arg_strings.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv;
  for (auto& a : arg_strings) argv.push_back(a.data());
  argv.push_back(nullptr);

  const auto started = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    child_stream(STDIN_FILENO, run.in, run.in_path, in_pipe[0], O_RDONLY);
    child_stream(STDOUT_FILENO, run.out, run.out_path, out_pipe[1], O_WRONLY);
    ::dup2(err_pipe[1], STDERR_FILENO);
    ::execve(exe.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);

  program_result result;
  int in_fd = in_pipe[1];
  ::fcntl(in_fd, F_SETFL, O_NONBLOCK);
  std::size_t written = 0;
  if (run.input.empty()) {
    ::close(in_fd);
    in_fd = -1;
  }
  int out_fd = out_pipe[0], err_fd = err_pipe[0];
  char buffer[1 << 16];
  while (out_fd >= 0 || err_fd >= 0) {
    pollfd fds[3] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}, {in_fd, POLLOUT, 0}};
    if (::poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    for (int k = 0; k < 2; ++k) {
      if (fds[k].revents == 0) continue;
      int& fd = k == 0 ? out_fd : err_fd;
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got > 0) {
        (k == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(got));
      }
      const bool enough =
          k == 0 && run.close_output_after != 0 && result.out.size() >= run.close_output_after;
      if (enough || got == 0 || (got < 0 && errno != EINTR)) {
        ::close(fd);
        fd = -1;
      }
    }
    if (in_fd >= 0 && fds[2].revents != 0) {
      const ssize_t put = ::write(in_fd, run.input.data() + written, run.input.size() - written);
      if (put > 0) written += static_cast<std::size_t>(put);
      if ((put < 0 && errno != EAGAIN && errno != EINTR) || written == run.input.size()) {
        ::close(in_fd);
        in_fd = -1;
      }
    }
  }
  if (in_fd >= 0) ::close(in_fd);

  int wait_status = 0;
  rusage usage{};
  while (::wait4(pid, &wait_status, 0, &usage) < 0 && errno == EINTR) {
  }
  result.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (run.measure_rss) {
    if (std::FILE* file = std::fopen(rss_path, "r")) {
      if (std::fscanf(file, "%ld", &result.max_rss_kib) != 1) result.max_rss_kib = -1;
      std::fclose(file);
    }
    ::unlink(rss_path);
  }
  result.user_seconds =
      static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) * 1e-6;
  if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
  return result;
}

}  // namespace zorvindle_test
