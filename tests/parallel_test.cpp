// The README's GNU parallel commands for more than one machine: with --all
// in every block, they must print exactly the lines of one run per chunk of
// 65536 numbers, which is what one run with --all prints.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "run_program.hpp"
#include "simple_splitter.hpp"

namespace zorvindle {
namespace {

using zorvindle_test::program_result;
using zorvindle_test::run_zorvindle;

// Every layout the program reads: several numbers a line, one line of more
// than 65536 numbers, CRLF, commas and semicolons, words that are no number,
// zero bytes, vertical tabs and form feeds inside tokens.
std::string mixed_input() {
  std::mt19937_64 random(11);
  const char* separators[] = {" ", "\n", "\r\n", ",", ";", "\t", " ,; ", "\n\n"};
  // A zero byte ends the digits of its token: "5\0" is 5.
  const std::string words[] = {"abc", "-",    "+x",  "0x1F", "12abc",     "-1",
                               "+7",  "\v42", "\f9", "3.9",  {"5\0 6", 4}};
  std::string text;
  for (int k = 0; k < 210000; ++k) {
    const auto r = random();
    if (k > 20000 && k < 90000) {
      text += std::to_string(r >> (r % 64)) + " ";  // the long line
      continue;
    }
    if (r % 13 == 0) {
      text += words[(r >> 8) % std::size(words)];
    } else if (r % 17 == 0) {
      text += std::string(
          "77\0"
          "1",
          4);
    } else {
      text += std::to_string(r >> (r % 64));
    }
    text += separators[(r >> 16) % 8];
  }
  return text;
}

// A scratch folder with the mixed input and a copy of the program in
// local/, removed at the end.
struct parallel_fixture {
  std::string dir;
  std::string input = mixed_input();
  std::vector<std::string> args;  // the program's arguments in every run
  std::string expected;           // one run per 65536 numbers

  explicit parallel_fixture(std::vector<std::string> the_args) : args(std::move(the_args)) {
    char path[] = "/tmp/zorvindle-parallel-XXXXXX";
    dir = ::mkdtemp(path);
    std::ofstream(dir + "/numbers.txt", std::ios::binary) << input;
    ::mkdir((dir + "/local").c_str(), 0755);
    std::ofstream(dir + "/local/zorvindle", std::ios::binary)
        << std::ifstream(zorvindle_test::zorvindle_path()).rdbuf();
    ::chmod((dir + "/local/zorvindle").c_str(), 0755);
    // The same numbers, read independently, one run per 65536 of them.
    const std::vector<std::uint64_t> numbers = zorvindle_test::simple_split(input, SIZE_MAX);
    EXPECT_GT(numbers.size(), 2 * 65536u);
    for (std::size_t at = 0; at < numbers.size(); at += 65536) {
      std::string chunk;
      for (std::size_t k = at; k < std::min(numbers.size(), at + 65536); ++k)
        chunk += std::to_string(numbers[k]) + "\n";
      expected += run_zorvindle({.args = args, .input = chunk}).out;
    }
  }
  ~parallel_fixture() { shell("cd / && rm -rf '" + dir + "'"); }

  // The command run by sh in local/.
  program_result shell(const std::string& command) const {
    return run_zorvindle({.args = {"-c", "cd '" + dir + "/local' && " + command}, .program = "/bin/sh"});
  }
};

void expect_lines(const program_result& result, const std::string& expected, const char* form) {
  EXPECT_EQ(result.status, 0) << form << ": " << result.err;
  EXPECT_EQ(result.out.size(), expected.size()) << form;
  EXPECT_TRUE(result.out == expected) << form << ": the lines differ from one run per chunk";
}

// GNU parallel's options for the two forms, with blocks of 256 KiB, small
// enough that the mixed input makes several.
const std::string PIPE_FORM = "--pipe --block 256k -k ./zorvindle --all ";
const std::string PART_FORM = "--pipe-part -a ../numbers.txt --block 256k -k ./zorvindle --all ";
// Eight parts of the file, each read by its own run with a seek: no block
// passes through GNU parallel on the way in.
const std::string SHARD_FORM = "-k ./zorvindle --all --shard {}/8 \\< numbers.txt ";
const std::string EIGHT_PARTS = " ::: 0 1 2 3 4 5 6 7";

TEST(ParallelCommand, PrintsTheLinesOfOneRunPerChunk) {
  ASSERT_EQ(::system("command -v parallel >/dev/null"), 0)
      << "GNU parallel is missing: install the Debian package parallel";
  const parallel_fixture f({"--steps", "1"});
  expect_lines(f.shell("parallel " + PIPE_FORM + "--steps 1 < ../numbers.txt"), f.expected, "--pipe");
  expect_lines(f.shell("parallel " + PART_FORM + "--steps 1"), f.expected, "--pipe-part");
  expect_lines(f.shell("cp ../numbers.txt . && parallel " + SHARD_FORM + "--steps 1" + EIGHT_PARTS),
               f.expected, "--shard");
  expect_lines(f.shell("./zorvindle --all --jobs 2 --steps 1 < ../numbers.txt"), f.expected,
               "--all --jobs 2");
}

TEST(ParallelCommand, RunsOnTwoSshHostsThatLackTheProgram) {
  // Circle lines, a quarter of the bytes of summary lines: every byte
  // crosses ssh, encrypted, and GNU parallel.
  const parallel_fixture f({"--m0"});
  // Each host's login starts in an empty home of its own; the program
  // reaches it only through --basefile, and --cleanup removes it again.
  const std::string hosts = std::string(ZORVINDLE_SOURCE_DIR) + "/tests/with_ssh_hosts.sh '" + f.dir + "' ";
  const std::string ssh =
      "export PARALLEL_SSH=\"ssh -F $ZORVINDLE_SSH_CONFIG\" && cd '" + f.dir + "/local' && ";
  const std::string remote = "parallel -S 1/alpha,1/beta --basefile zorvindle --cleanup ";
  const program_result piped = f.shell(hosts + "'" + ssh + remote + PIPE_FORM + "--m0 < ../numbers.txt'");
  expect_lines(piped, f.expected, "two hosts, --pipe");
  // Each host receives the file once and reads its parts of it.
  const program_result parts = f.shell(hosts + "'" + ssh + "cp ../numbers.txt . && " + remote +
                                       "--basefile numbers.txt " + SHARD_FORM + "--m0" + EIGHT_PARTS + "'");
  expect_lines(parts, f.expected, "two hosts, --shard");
  // Both hosts took part, and nothing is left on them.
  for (const char* host : {"alpha", "beta"}) {
    const program_result left = f.shell(std::string("ls -A ../ssh/") + host);
    EXPECT_EQ(left.status, 0) << host << " has no home: " << left.err;
    EXPECT_EQ(left.out, "") << host;
  }
  // "[s]" keeps pgrep from finding the shell that runs it.
  EXPECT_NE(::system(("pgrep -f '[s]shd -D -e -f " + f.dir + "' >/dev/null").c_str()), 0)
      << "an sshd is still running";
}

}  // namespace
}  // namespace zorvindle
