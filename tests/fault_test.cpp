// Faults from outside: hostile standard input, a vanishing reader, huge
// step counts. The program must stay correct, bounded and prompt.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "run_program.hpp"
#include "simple_splitter.hpp"

namespace zorvindle {
namespace {

using zorvindle_test::program_result;
using zorvindle_test::program_run;
using zorvindle_test::run_zorvindle;

// Four times the memory bound below: a program that kept its input, or one
// long token, would exceed the bound.
constexpr std::size_t FIXTURE_SIZE = 4 << 20;

// The first field of every line.
std::vector<std::uint64_t> printed_numbers(const std::string& out) {
  std::vector<std::uint64_t> numbers;
  std::size_t at = 0;
  while (at < out.size()) {
    const std::size_t end = out.find('\n', at);
    numbers.push_back(std::stoull(out.substr(at, out.find('\t', at) - at)));
    at = end + 1;
  }
  return numbers;
}

// Peak memory of a run on a trivial input, to compare the huge ones with.
long baseline_rss_kib() {
  static const long rss = run_zorvindle({.args = {"--m0"}, .input = "1\n", .measure_rss = true}).max_rss_kib;
  return rss;
}

struct input_case {
  const char* name;
  std::string input;
  std::string err;  // only numbers dropped at the limit are told
};

TEST(HostileInput, RightNumbersInBoundedMemory) {
  ASSERT_EQ(::access("/usr/bin/time", X_OK), 0)
      << "/usr/bin/time is missing: install the Debian package time";
  std::string long_line;
  for (int k = 0; k < 70000; ++k)
    long_line += std::to_string(static_cast<unsigned long long>(k) * 7919) + (k % 2 ? "," : ";");
  long_line.append(FIXTURE_SIZE - long_line.size(), ' ');
  std::mt19937_64 random(77);
  std::string binary(FIXTURE_SIZE, '\0');
  const std::string alphabet = std::string("0123456789 ,;\n\t\r+-\v\0xy", 22);
  for (std::size_t k = 0; k < binary.size(); ++k) {
    // Mostly digits and delimiters so that tokens form; any byte now and then.
    const auto r = random();
    binary[k] = (r & 7) == 0 ? static_cast<char>(r >> 8) : alphabet[(r >> 8) % alphabet.size()];
  }
  const std::string limit_told =
      "zorvindle: only the first 65536 numbers were processed; --all processes every number\n";
  const input_case cases[] = {
      {"one token of 4 MiB of digits", std::string(FIXTURE_SIZE, '9')},
      {"4 MiB of delimiters only", std::string(FIXTURE_SIZE / 2, ',') + std::string(FIXTURE_SIZE / 2, '\n')},
      {"a 4 MiB line of 70000 numbers without a line feed", long_line, limit_told},
      {"random bytes with zero bytes", binary, limit_told},
  };
  for (const auto& k : cases) {
    const program_result result = run_zorvindle({.args = {"--m0"}, .input = k.input, .measure_rss = true});
    EXPECT_EQ(result.status, 0) << k.name;
    EXPECT_EQ(result.err, k.err) << k.name;
    EXPECT_EQ(printed_numbers(result.out), zorvindle_test::simple_split(k.input)) << k.name;
    // Nothing of the input is kept beyond the read buffer: well under the
    // 4 MiB input on top of a trivial run, which touches neither the 512 KiB
    // number list nor the read buffer; under the sanitizers' allocator the
    // peak moves by a hundred KiB or so from run to run.
    EXPECT_GT(result.max_rss_kib, 0) << k.name;
    EXPECT_LT(result.max_rss_kib, baseline_rss_kib() + 1536) << k.name;
  }
}

TEST(VanishingReader, EndsPromptlyThroughSigpipe) {
  std::string numbers;
  for (int k = 1; k <= 65536; ++k) numbers += std::to_string(k) + "\n";
  // The reader leaves after one line. The twin tells its work before every
  // write: the program must end at a write soon after, not after all lines.
  const program_result result = run_zorvindle({.input = numbers,
                                               .environment = {"ZORVINDLE_FAULT=count-work"},
                                               .close_output_after = 1,
                                               .program = ZORVINDLE_FAULTS_EXE});
  EXPECT_EQ(result.signal, SIGPIPE);
  const std::size_t last = result.err.rfind("tanh ");
  ASSERT_NE(last, std::string::npos) << result.err;
  // 32 tanh a step at 30 steps a number.
  constexpr unsigned long long all_work = 65536ULL * 30 * 32;
  EXPECT_LT(std::stoull(result.err.substr(last + 5)), all_work / 8) << result.err;
}

// The program's output for the input without any fault, to compare with.
std::string normal_output(const std::vector<std::string>& args, const std::string& input) {
  const program_result result = run_zorvindle({.args = args, .input = input});
  EXPECT_EQ(result.status, 0);
  return result.out;
}

std::string counting_lines(int count) {
  std::string text;
  for (int k = 1; k <= count; ++k) text += std::to_string(static_cast<unsigned long long>(k) * 104729) + "\n";
  return text;
}

// A run ended by SIGINT, SIGTERM or SIGHUP once its first line is out:
// its output holds only whole lines, those of the first numbers, and it
// dies of the same signal, so that a shell or a scheduler sees it.
TEST(EndingSignals, LeaveOnlyWholeLinesAndEndTheRunByTheSameSignal) {
  std::string input;
  std::vector<std::string> numbers;
  for (int k = 1; k <= 200000; ++k) {
    numbers.push_back(std::to_string(k));
    input += numbers.back() + "\n";
  }
  const std::string path = zorvindle_test::scratch_file();
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    for (const char* jobs : {"1", "2"}) {
      for (const bool to_file : {true, false}) {
        // Seconds of work: long after the signal.
        const program_result result = run_zorvindle(
            {.args = {"--all", "--jobs", jobs, "--steps", "30"},
             .input = input,
             .out = to_file ? zorvindle_test::stream_kind::path : zorvindle_test::stream_kind::pipe,
             .out_path = path,
             // A slow reader: the signal comes in the middle of a write that
             // has put part of its bytes in the pipe.
             .paced_out = !to_file,
             .pace_bytes = 1000,
             .signal_after_first_line = signal_number,
             .signal_after_bytes = 16384,
             .timeout_seconds = 300});
        std::string out = result.out;
        if (to_file) {
          std::ifstream file(path);
          out.assign(std::istreambuf_iterator<char>(file), {});
        }
        const std::string name = std::string(strsignal(signal_number)) + ", jobs " + jobs +
                                 (to_file ? ", to a file" : ", to a pipe");
        EXPECT_FALSE(result.timed_out) << name;
        EXPECT_EQ(result.signal, signal_number) << name;
        EXPECT_EQ(result.err, "") << name;
        ASSERT_FALSE(out.empty()) << name;
        EXPECT_EQ(out.back(), '\n') << name;
        const auto lines = static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n'));
        ASSERT_LT(lines, numbers.size()) << name;
        std::vector<std::string> first{"--steps", "30"};
        first.insert(first.end(), numbers.begin(), numbers.begin() + static_cast<std::ptrdiff_t>(lines));
        EXPECT_TRUE(out == run_zorvindle({.args = first}).out)
            << name << ": not the lines of the first numbers";
      }
    }
  }
  ::unlink(path.c_str());
}

// A run whose write waits for a reader that has not read yet.
struct blocked_run {
  pid_t pid = -1;
  int out = -1;                 // the pipe's end to read, full of junk bytes first
  std::size_t junk = 0;         // those bytes
  std::size_t first_write = 0;  // the bytes of the write that waits
};

// Waits, as a hang guard at most a minute, until ready() holds.
template <class Ready>
bool wait_until(Ready ready) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The system call a thread of pid waits in and its arguments, or "running".
std::vector<std::string> waiting_call(pid_t pid, const std::string& thread) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/task/" + thread + "/syscall");
  std::vector<std::string> fields;
  for (std::string field; file >> field;) fields.push_back(field);
  return fields;
}

// Whether every thread of pid waits in a system call, the first one in a
// write to standard output, whose size it gives.
bool all_waiting(pid_t pid, std::size_t& write_size) {
  const std::vector<std::string> main_thread = waiting_call(pid, std::to_string(pid));
  if (main_thread.size() < 4 || std::stol(main_thread[0]) != SYS_write || main_thread[1] != "0x1")
    return false;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    const std::vector<std::string> call = waiting_call(pid, task.path().filename());
    if (call.empty() || call[0] == "running") return false;
  }
  write_size = std::stoull(main_thread[3], nullptr, 16);
  return true;
}

// Starts the program with args, its standard output a pipe full already,
// and `ignored` ignored from the start as under nohup (0: none); returns
// once its first write waits and every thread is idle: the lines that
// could be computed are.
blocked_run start_blocked(const std::vector<std::string>& args, int ignored) {
  int out[2];
  if (::pipe(out) != 0) return {};
  blocked_run run;
  ::fcntl(out[1], F_SETFL, O_NONBLOCK);
  const std::string junk(4096, 'x');
  for (ssize_t wrote; (wrote = ::write(out[1], junk.data(), junk.size())) > 0;)
    run.junk += static_cast<std::size_t>(wrote);
  ::fcntl(out[1], F_SETFL, 0);
  run.pid = ::fork();
  if (run.pid == 0) {
    if (ignored != 0) ::signal(ignored, SIG_IGN);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(out[1], 1);
    ::close(out[0]);
    std::vector<char*> argv{const_cast<char*>(zorvindle_test::zorvindle_path())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  run.out = out[0];
  EXPECT_TRUE(wait_until([&] { return all_waiting(run.pid, run.first_write); })) << "the write never waited";
  return run;
}

// Whether the process catches the signal: a caught signal's handler is
// reset once it is delivered.
bool catches(pid_t pid, int signal_number) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) == 0)
      return (std::stoull(line.substr(7), nullptr, 16) >> (signal_number - 1)) & 1;
  }
  return false;
}

// Everything the program wrote, then its end.
std::string read_to_end(blocked_run& run, int& wait_status) {
  std::string out;
  char piece[65536];
  for (ssize_t got; (got = ::read(run.out, piece, sizeof piece)) > 0;)
    out.append(piece, static_cast<std::size_t>(got));
  ::close(run.out);
  ::waitpid(run.pid, &wait_status, 0);
  return out.substr(std::min(run.junk, out.size()));
}

std::vector<std::string> many_numbers_args(const char* jobs) {
  std::vector<std::string> args{"--state", "--jobs", jobs};
  for (int k = 1; k <= 4000; ++k) args.push_back(std::to_string(static_cast<unsigned long long>(k) * 7919));
  return args;
}

// A signal that comes while computed lines wait for the reader: once it
// reads, they are written, whole, and then the run dies of it.
TEST(EndingSignals, ComputedLinesAreStillWrittenWhole) {
  for (const char* jobs : {"1", "2"}) {
    const std::vector<std::string> args = many_numbers_args(jobs);
    const std::string all = run_zorvindle({.args = args}).out;
    blocked_run run = start_blocked(args, 0);
    ASSERT_GT(run.pid, 0);
    ::kill(run.pid, SIGTERM);
    EXPECT_TRUE(wait_until([&] { return !catches(run.pid, SIGTERM); })) << "jobs " << jobs;
    int wait_status = 0;
    const std::string out = read_to_end(run, wait_status);
    EXPECT_TRUE(WIFSIGNALED(wait_status) && WTERMSIG(wait_status) == SIGTERM) << "jobs " << jobs;
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\n') << "jobs " << jobs;
    EXPECT_EQ(all.compare(0, out.size(), out), 0) << "jobs " << jobs << ": not the first lines";
    // The lines computed while the first write waited came after it.
    EXPECT_GT(out.size(), run.first_write) << "jobs " << jobs;
  }
}

// A second ending signal ends at once a run whose write waits for a reader
// that does not read; a signal ignored at the start stays ignored.
TEST(EndingSignals, SecondEndsAtOnceAndIgnoredStaysIgnored) {
  const std::vector<std::string> args = many_numbers_args("2");
  const std::string all = run_zorvindle({.args = args}).out;
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    const std::string name = strsignal(signal_number);
    blocked_run twice = start_blocked(args, 0);
    ASSERT_GT(twice.pid, 0);
    ::kill(twice.pid, signal_number);
    EXPECT_TRUE(wait_until([&] { return !catches(twice.pid, signal_number); })) << name;
    ::kill(twice.pid, signal_number);
    int wait_status = 0;
    const bool ended = wait_until([&] { return ::waitpid(twice.pid, &wait_status, WNOHANG) == twice.pid; });
    if (!ended) {
      ::kill(twice.pid, SIGKILL);
      ::waitpid(twice.pid, &wait_status, 0);
    }
    ::close(twice.out);
    EXPECT_TRUE(ended) << name << ": the second signal did not end the run";
    EXPECT_TRUE(WIFSIGNALED(wait_status) && WTERMSIG(wait_status) == signal_number) << name;

    blocked_run ignoring = start_blocked(args, signal_number);
    ASSERT_GT(ignoring.pid, 0);
    ::kill(ignoring.pid, signal_number);
    const std::string out = read_to_end(ignoring, wait_status);
    EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0) << name;
    EXPECT_TRUE(out == all) << name;
  }
}

TEST(EndlessInput, ReadingStopsAtTheLimit) {
  // As from `yes 1`: the writer stops only when the program stops reading.
  constexpr std::size_t give_up = 64 << 20;
  const program_result result =
      run_zorvindle({.args = {"--m0"}, .input = "1\n", .repeat_input_up_to = give_up});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 65536);
  // 65536 numbers take 128 KiB; the pipe and one read piece hold 64 KiB each.
  EXPECT_LT(result.input_written, std::size_t{1} << 20) << "standard input was read past the limit";
}

// The twin of the program whose malloc, read and write fail as named.
program_run with_fault(const char* fault, std::vector<std::string> args, std::string input) {
  return {.args = std::move(args),
          .input = std::move(input),
          .environment = {std::string("ZORVINDLE_FAULT=") + fault},
          .program = ZORVINDLE_FAULTS_EXE};
}

TEST(InjectedFaults, NothingIsLost) {
  // The second read fails: the first piece's numbers are kept, the token it
  // cut too, also when every number is streamed.
  for (const auto& args : {std::vector<std::string>{"--m0"}, std::vector<std::string>{"--m0", "--all"}}) {
    const program_result cut = run_zorvindle(with_fault("second-read-fails", args, "1 2 34"));
    EXPECT_EQ(cut.out, normal_output({"--m0", "1", "2", "34"}, "")) << args.back();
    EXPECT_EQ(cut.err, "zorvindle: read error: Input/output error\n") << args.back();
    EXPECT_EQ(cut.status, 1) << args.back();
  }

  // A write that takes nothing of a full buffer would otherwise be retried forever.
  program_run zero = with_fault("zero-writes", {"--m0"}, "1 2");
  zero.timeout_seconds = 60;
  const program_result stuck = run_zorvindle(zero);
  EXPECT_FALSE(stuck.timed_out);
  EXPECT_EQ(stuck.out, "");
  EXPECT_EQ(stuck.err, "zorvindle: write error: No space left on device\n");
  EXPECT_EQ(stuck.status, 1);

  const std::string input = counting_lines(20000);
  for (const char* fault : {"short-writes", "interrupted-writes"}) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--m0"}, {"--steps", "0"}}) {
      const program_result result = run_zorvindle(with_fault(fault, args, input));
      EXPECT_EQ(result.out, normal_output(args, input)) << fault;
      EXPECT_EQ(result.err, "") << fault;
      EXPECT_EQ(result.status, 0) << fault;
    }
  }
}

TEST(NonBlockingStreams, WaitInsteadOfFailing) {
  const std::string input = counting_lines(30000);
  const std::string expected = normal_output({"--m0"}, input);
  const program_run slow_reader{.args = {"--m0"},
                                .input = input,
                                .nonblocking_out = true,
                                .paced_out = true,
                                .pace_bytes = 16384,
                                .pace_ms = 1};
  const program_run pausing_writer{.args = {"--m0"},
                                   .input = input,
                                   .nonblocking_in = true,
                                   .paced_in = true,
                                   .pace_bytes = 4096,
                                   .pace_ms = 2};
  for (const auto& [name, run] :
       {std::pair{"slow reader", slow_reader}, std::pair{"pausing writer", pausing_writer}}) {
    const program_result result = run_zorvindle(run);
    EXPECT_EQ(result.out, expected) << name;
    EXPECT_EQ(result.err, "") << name;
    EXPECT_EQ(result.status, 0) << name;
  }
}

}  // namespace
}  // namespace zorvindle
