// --all and --jobs end to end: every number, the same bytes as one job and
// as runs of at most 65536 numbers, bounded memory, no wait for input that
// is not needed, and faults that end the run cleanly.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "library/plan.hpp"
#include "run_program.hpp"
#include "test_words.hpp"

namespace zorvindle {
namespace {

using zorvindle_test::program_result;
using zorvindle_test::program_run;
using zorvindle_test::run_zorvindle;
using zorvindle_test::stream_kind;

std::string counting_lines(std::uint64_t count) {
  std::string text;
  for (std::uint64_t k = 1; k <= count; ++k) text += std::to_string(k * 2654435761ULL) + "\n";
  return text;
}

using zorvindle_test::with;

TEST(Jobs, SameBytesAsOneJobAcrossEveryBoundary) {
  struct input_case {
    const char* name;
    std::uint64_t count;
    bool from_file;  // reads of 64 KiB that fill the list in their middle
    bool paced;      // short reads that cut tokens
  };
  const input_case inputs[] = {
      {"65535 numbers", 65535, false, false},
      {"65536 numbers", 65536, true, false},
      {"65537 numbers", 65537, false, false},
      {"131073 numbers", 131073, true, false},
      {"tokens cut by short reads", 20000, false, true},
  };
  struct mode_case {
    std::vector<std::string> args;
    std::uint64_t most;  // numbers of the input used, to keep the long modes short
  };
  const mode_case modes[] = {
      {{"--m0"}, 131073},        {{"--steps", "0"}, 131073},         {{"--kuramoto", "--steps", "1"}, 65537},
      {{"--steps", "30"}, 3001}, {{"--kuramoto", "--header"}, 1500},
  };
  for (const auto& in : inputs) {
    for (const auto& mode : modes) {
      const std::string text = counting_lines(std::min(in.count, mode.most));
      program_run run{.args = with(mode.args, {"--all"}), .input = text};
      std::string path;
      if (in.from_file) {
        path = zorvindle_test::scratch_file(text);
        run = {.args = run.args, .in = stream_kind::path, .in_path = path};
      }
      run.paced_in = in.paced;
      run.pace_bytes = 1000;
      run.pace_ms = 1;
      const program_result one = run_zorvindle(run);
      ASSERT_EQ(one.status, 0) << in.name;
      ASSERT_EQ(one.err, "") << in.name;
      for (const char* jobs : {"1", "2", "3", "8"}) {
        program_run threaded = run;
        threaded.args = with(run.args, {"--jobs", jobs});
        const program_result many = run_zorvindle(threaded);
        EXPECT_EQ(many.status, 0) << in.name << ", --jobs " << jobs << ", " << mode.args[0];
        EXPECT_EQ(many.err, "") << in.name << ", --jobs " << jobs;
        EXPECT_TRUE(many.out == one.out) << in.name << ", --jobs " << jobs << ", " << mode.args[0] << ": "
                                         << many.out.size() << " bytes against " << one.out.size();
      }
      if (!path.empty()) ::unlink(path.c_str());
    }
  }
}

// About 200000 tokens, some of them no number or another number than they
// show, with every delimiter; cut into pieces of at most 65536 numbers.
struct mixed_tokens {
  std::string text;
  std::vector<std::string> chunks;
};

mixed_tokens make_mixed_tokens() {
  mixed_tokens out;
  std::mt19937_64 random(2026);
  const char* odd[] = {"abc", "3.9", "-5", "+7", "007", "0x1F", "99999999999999999999", "--x", "1e5"};
  const char delimiters[] = {' ', '\t', '\n', '\r', ',', ';'};
  std::string chunk;
  std::size_t numbers = 0;
  for (int k = 0; k < 200000; ++k) {
    const bool plain = random() % 8 != 0;
    const std::string token = plain ? std::to_string(random() >> (random() % 64)) : odd[random() % 9];
    const bool number = plain || (token != "abc" && token != "--x");
    if (number && numbers == 65536) {
      out.chunks.push_back(chunk);
      chunk.clear();
      numbers = 0;
    }
    numbers += number ? 1 : 0;
    const std::string delimiter(1 + random() % 3, delimiters[random() % 6]);
    chunk += token + delimiter;
    out.text += token + delimiter;
  }
  out.chunks.push_back(chunk);
  return out;
}

TEST(All, SameLinesAsRunsOfAtMost65536Numbers) {
  const mixed_tokens tokens = make_mixed_tokens();
  ASSERT_GE(tokens.chunks.size(), 3u);
  std::string from_chunks;
  for (const auto& chunk : tokens.chunks) {
    const program_result piece = run_zorvindle({.args = {"--m0"}, .input = chunk});
    ASSERT_EQ(piece.status, 0);
    from_chunks += piece.out;
  }

  const program_result streamed = run_zorvindle({.args = {"--m0", "--all"}, .input = tokens.text});
  EXPECT_EQ(streamed.status, 0);
  EXPECT_EQ(streamed.err, "");
  EXPECT_TRUE(streamed.out == from_chunks) << streamed.out.size() << " bytes against " << from_chunks.size();
}

TEST(All, MemoryStaysBoundedWhateverTheInputsSize) {
  ASSERT_EQ(::access("/usr/bin/time", X_OK), 0)
      << "/usr/bin/time is missing: install the Debian package time";
  // 10^7 numbers of eight bytes: kept, they alone would take 80 MB.
  constexpr std::size_t total = std::size_t{10'000'000} * 8;
  const program_result result = run_zorvindle({.args = {"--all", "--jobs", "2", "--m0"},
                                               .input = "1234567\n",
                                               .out = stream_kind::path,
                                               .out_path = "/dev/null",
                                               .repeat_input_up_to = total,
                                               .measure_rss = true});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_GE(result.input_written, total);
  // Two slices of the circle's numbers: the trivial run starts its helper too.
  std::string two_slices;
  for (int k = 0; k < 4096; ++k) two_slices += "1\n";
  const long trivial =
      run_zorvindle({.args = {"--all", "--jobs", "2", "--m0"}, .input = two_slices, .measure_rss = true})
          .max_rss_kib;
  EXPECT_GT(result.max_rss_kib, 0);
  EXPECT_LT(result.max_rss_kib, trivial + 4096) << "a trivial run took " << trivial << " KiB";
}

// A reader that waits for the header before it sends any number gets it.
TEST(All, TheHeaderComesBeforeAnyNumberIsRead) {
  const std::string header = run_zorvindle({.args = {"--header", "--m0"}}).out;
  for (const char* jobs : {"1", "2"}) {
    const program_result run = run_zorvindle({.args = {"--all", "--header", "--m0", "--jobs", jobs},
                                              .in = stream_kind::held,
                                              .stop_after_output = header,
                                              .timeout_seconds = 60});
    EXPECT_FALSE(run.timed_out) << "--jobs " << jobs;
    EXPECT_TRUE(run.running_at_stop) << "--jobs " << jobs;
    EXPECT_EQ(run.out, header) << "--jobs " << jobs;
  }
}

// A caller that writes some numbers, waits for their lines, then writes more.
TEST(All, AnswersEachPartBeforeTheNextIsWritten) {
  for (const char* jobs : {"1", "2"}) {
    int in[2], out[2];
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::dup2(in[0], STDIN_FILENO);
      ::dup2(out[1], STDOUT_FILENO);
      ::execl(zorvindle_test::zorvindle_path(), "zorvindle", "--all", "--jobs", jobs, "--m0", nullptr);
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    std::string lines;
    for (int part = 0; part < 3; ++part) {
      std::string numbers;
      for (int k = 1; k <= 10; ++k) numbers += std::to_string(part * 10 + k) + (k % 2 ? "\n" : " ");
      ASSERT_EQ(::write(in[1], numbers.data(), numbers.size()), static_cast<ssize_t>(numbers.size()));
      // The input stays open: the lines must come all the same (a minute is
      // only the mark of a program that waits for input it does not need).
      std::size_t seen = 0;
      while (seen < std::size_t{10} * static_cast<std::size_t>(part + 1)) {
        pollfd entry{out[0], POLLIN, 0};
        ASSERT_EQ(::poll(&entry, 1, 60'000), 1) << "no answer to part " << part << " with --jobs " << jobs;
        char buffer[4096];
        const ssize_t got = ::read(out[0], buffer, sizeof buffer);
        ASSERT_GT(got, 0);
        lines.append(buffer, static_cast<std::size_t>(got));
        seen = static_cast<std::size_t>(std::count(lines.begin(), lines.end(), '\n'));
      }
    }
    ::close(in[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(out[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<std::string> words;
    for (int k = 1; k <= 30; ++k) words.push_back(std::to_string(k));
    EXPECT_EQ(lines, run_zorvindle({.args = with({"--m0"}, words)}).out) << "--jobs " << jobs;
  }
}

TEST(Jobs, ThreadsThatCannotStartLeaveTheWorkToTheOthers) {
  const std::string input = counting_lines(5000);
  const std::string expected = run_zorvindle({.args = {"--steps", "3"}, .input = input}).out;
  for (const char* fault : {"no-threads", "one-thread"}) {
    program_run run{.args = {"--steps", "3", "--jobs", "4"},
                    .input = input,
                    .environment = {std::string("ZORVINDLE_FAULT=") + fault},
                    .program = ZORVINDLE_FAULTS_EXE};
    const program_result piped = run_zorvindle(run);
    EXPECT_EQ(piped.status, 0) << fault;
    EXPECT_EQ(piped.err, "") << fault;
    EXPECT_TRUE(piped.out == expected) << fault;
    run.err = stream_kind::terminal;
    const program_result watched = run_zorvindle(run);
    EXPECT_TRUE(watched.out == expected) << fault;
    const std::string started = fault == std::string("no-threads") ? "1 of 4" : "2 of 4";
    EXPECT_EQ(watched.terminal,
              "zorvindle: " + started +
                  " jobs could be started (Resource temporarily unavailable); the others' work is shared "
                  "among them\r\n")
        << fault;
  }
}

// The threads a run starts besides its own, counted by the fault twin's
// pthread_create, with the process allowed onto these CPUs; every one of
// them must be joined before the run ends.
std::size_t threads_started(const std::vector<std::string>& args, const std::vector<std::size_t>& cpus,
                            const std::string& input = "5 6 7\n") {
  cpu_set_t allowed, before;
  CPU_ZERO(&allowed);
  for (const std::size_t cpu : cpus) CPU_SET(cpu, &allowed);
  EXPECT_EQ(::sched_getaffinity(0, sizeof before, &before), 0);
  // The child inherits the test's CPUs (none given: all of them).
  if (!cpus.empty()) {
    EXPECT_EQ(::sched_setaffinity(0, sizeof allowed, &allowed), 0);
  }
  const program_result run = run_zorvindle({.args = args,
                                            .input = input,
                                            .environment = {"ZORVINDLE_FAULT=count-threads"},
                                            .program = ZORVINDLE_FAULTS_EXE});
  ::sched_setaffinity(0, sizeof before, &before);
  EXPECT_EQ(run.status, 0);
  std::size_t started = 0, joined = 0;
  std::istringstream told(run.err);
  for (std::string line; std::getline(told, line);) {
    if (line == "started") ++started;
    if (line == "joined") ++joined;
  }
  EXPECT_EQ(joined, started) << "every thread started is joined";
  return started;
}

TEST(Jobs, ZeroIsOneJobPerCpuTheProcessMayRunOnAndTheCountIsCapped) {
  cpu_set_t all;
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  std::vector<std::size_t> cpus;
  for (std::size_t cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &all)) cpus.push_back(cpu);
  }
  ASSERT_FALSE(cpus.empty());
  // At 2048 steps a number is a slice of its own: 300 of them have work for every thread.
  std::string many;
  for (int n = 1; n <= 300; ++n) many += std::to_string(n) + "\n";
  const std::vector<std::string> steps = {"--steps", "2048"};
  EXPECT_EQ(threads_started(with({"--jobs", "0"}, steps), {cpus[0]}, many), 0u);
  EXPECT_EQ(threads_started(with({"--jobs", "0"}, steps), cpus, many),
            std::min<std::size_t>(cpus.size(), 300) - 1);
  EXPECT_EQ(threads_started(with({"--jobs", "3"}, steps), {cpus[0]}, many), 2u);
  EXPECT_EQ(threads_started(with({"--jobs", "1000"}, steps), {cpus[0]}, many),
            static_cast<std::size_t>(MAX_JOBS) - 1);
}

// A thread starts only for a slice beside the calling thread's: none for
// one number, none before the input brings one, and no more than the
// batch has slices less one.
TEST(Jobs, ThreadsStartOnlyForTheSlicesBesideTheCallingThreads) {
  struct thread_case {
    std::vector<std::string> args;
    std::string input;
    std::size_t started;
  };
  for (const thread_case& c :
       {thread_case{{"--jobs", "8", "--m0", "5"}, "", 0}, thread_case{{"--jobs", "8"}, "", 0},
        thread_case{{"--jobs", "8"}, "5 6 7\n", 0},
        thread_case{{"--jobs", "8", "--steps", "2048"}, "5 6 7\n", 2},
        thread_case{{"--jobs", "8", "--all", "--steps", "2048"}, "5 6 7\n", 2}}) {
    EXPECT_EQ(threads_started(c.args, {}, c.input), c.started) << testing::PrintToString(c.args);
  }
}

TEST(Jobs, AClosedOrFullOutputEndsTheRun) {
  // 10^6 numbers, many seconds of lattice work; the reader leaves after one line.
  constexpr std::size_t total = std::size_t{1'000'000} * 8;
  const program_result closed = run_zorvindle({.args = {"--all", "--jobs", "4"},
                                               .input = "1234567\n",
                                               .repeat_input_up_to = total,
                                               .close_output_after = 1});
  EXPECT_EQ(closed.signal, SIGPIPE);
  // It stopped reading soon after the reader left: a list and the pipe's buffer at the most.
  EXPECT_LT(closed.input_written, std::size_t{65536} * 8 + (std::size_t{1} << 20));

  const program_result full = run_zorvindle({.args = {"--all", "--jobs", "4", "--m0"},
                                             .input = "1234567\n",
                                             .out = stream_kind::path,
                                             .out_path = "/dev/full",
                                             .repeat_input_up_to = total});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "zorvindle: write error: No space left on device\n");
}

}  // namespace
}  // namespace zorvindle
