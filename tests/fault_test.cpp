// Faults from outside: hostile standard input, a vanishing reader, huge
// step counts. The program must stay correct, bounded and prompt.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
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
