// --shard K/N: the parts of a file, joined in order, are one run over the
// whole file with --all, whatever cuts the tokens; a part reads its own
// bytes; a bad part or a wrong input ends the run before any output.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.hpp"
#include "test_words.hpp"

namespace zorvindle {
namespace {

using zorvindle_test::program_result;
using zorvindle_test::program_run;
using zorvindle_test::run_zorvindle;
using zorvindle_test::scratch_file;
using zorvindle_test::stream_kind;
using zorvindle_test::with;

// Leading delimiters, every delimiter, words that are no number or only in
// part one, a zero byte and a vertical tab inside tokens, a 300-digit
// token, a long token of no number, and no final line feed.
std::string mixed_file(std::size_t tokens) {
  std::mt19937_64 random(5);
  const char* separators[] = {" ", "\n", "\r\n", ",", ";", "\t", " ,; ", "\n\n"};
  const std::string words[] = {"abc", "-", "+x", "0x1F", "12abc", "-1", "+7", "\v42", "3.9", {"5\0 6", 4}};
  std::string text = " \n,;";
  for (std::size_t k = 0; k < tokens; ++k) {
    const auto r = random();
    if (k == tokens / 3) {
      text += std::string(300, '9');
    } else if (k == tokens / 2) {
      text += std::string(5000, 'x');
    } else if (r % 11 == 0) {
      text += words[(r >> 8) % std::size(words)];
    } else {
      text += std::to_string(r >> (r % 64));
    }
    if (k + 1 < tokens) text += separators[(r >> 16) % std::size(separators)];
  }
  return text;
}

struct file_fixture {
  std::string text;
  std::string path;
  explicit file_fixture(std::string contents) : text(std::move(contents)), path(scratch_file(text)) {}
  ~file_fixture() { std::remove(path.c_str()); }
  file_fixture(const file_fixture&) = delete;
  file_fixture& operator=(const file_fixture&) = delete;
};

program_result run_on(const file_fixture& file, const std::vector<std::string>& args) {
  return run_zorvindle({.args = args, .in = stream_kind::path, .in_path = file.path});
}

std::string part_args(std::size_t k, std::size_t n) { return std::to_string(k) + "/" + std::to_string(n); }

// The parts' outputs joined, and their standard errors joined; every part must end with status.
std::pair<std::string, std::string> joined_parts(const file_fixture& file,
                                                 const std::vector<std::string>& args, std::size_t parts,
                                                 int status = 0) {
  std::string out, err;
  for (std::size_t k = 0; k < parts; ++k) {
    const program_result part = run_on(file, with(args, {"--shard", part_args(k, parts)}));
    EXPECT_EQ(part.status, status) << "part " << k << " of " << parts << ": " << part.err;
    out += part.out;
    err += part.err;
  }
  return {out, err};
}

TEST(Shard, PartsJoinedAreOneRunOverTheWholeFile) {
  const file_fixture file(mixed_file(6000));
  const file_fixture tiny("7 8,9;\n10");
  struct shard_case {
    const file_fixture& file;
    std::vector<std::string> args;
    std::vector<std::size_t> parts;
  };
  for (const shard_case& c : {
           shard_case{file, {"--m0"}, {1, 2, 3, 7, 16}},
           shard_case{file, {"--steps", "2", "--kuramoto", "--jobs", "2"}, {3, 16}},
           shard_case{file, {"--trace", "--state", "--steps", "1", "--header"}, {7}},
           // More parts than bytes: most parts are empty.
           shard_case{tiny, {"--m0", "--header"}, {1, 2, 3, 64}},
       }) {
    const std::string whole = run_on(c.file, with(c.args, {"--all"})).out;
    ASSERT_FALSE(whole.empty());
    for (const std::size_t parts : c.parts) {
      EXPECT_TRUE(joined_parts(c.file, c.args, parts).first == whole)
          << zorvindle_test::joined(c.args, " ") << ", " << parts << " parts";
    }
  }
}

TEST(Shard, StrictNamesTheLinesOfTheWholeFile) {
  // Bad tokens spread over the file, fewer than a run tells one by one.
  std::string text;
  for (int line = 1; line <= 4000; ++line) text += line % 500 == 0 ? "1.5\n" : std::to_string(line) + "\n";
  const file_fixture file(text);
  const program_result whole = run_on(file, {"--strict", "--all", "--m0"});
  ASSERT_EQ(whole.status, 1);
  ASSERT_NE(whole.err.find("line 4000: '1.5'"), std::string::npos) << whole.err;
  const auto [out, err] = joined_parts(file, {"--strict", "--m0"}, 5, 1);
  EXPECT_TRUE(out == whole.out);
  EXPECT_EQ(err, whole.err);
}

TEST(Shard, ALatePartReadsOnlyItsOwnBytes) {
  // The read wrap counts the bytes each read of standard input brought.
  const file_fixture file(mixed_file(200000));
  const std::size_t size = file.text.size();
  for (const std::size_t k : {0UL, 5UL, 7UL}) {
    const std::size_t begin = size * k / 8, end = size * (k + 1) / 8;
    const program_result part = run_zorvindle({.args = {"--m0", "--shard", part_args(k, 8)},
                                               .in = stream_kind::path,
                                               .in_path = file.path,
                                               .environment = {"ZORVINDLE_FAULT=count-reads"},
                                               .program = ZORVINDLE_FAULTS_EXE});
    ASSERT_EQ(part.status, 0) << part.err;
    std::size_t read = 0;
    std::istringstream lines(part.err);
    for (std::string word, count; lines >> word >> count;) read += std::stoul(count);
    // Its own bytes, and at most a small read past the end for the token it cuts.
    EXPECT_GE(read, end - begin) << k;
    EXPECT_LE(read, end - begin + 128) << k;
  }

  // So many parts that size × (K + 1) passes 2^64: the last part of a
  // 1 MiB file holds its last byte alone, a line feed.
  std::string mebibyte;
  for (std::uint64_t n = 1; mebibyte.size() < (1U << 20); n = n * 6364136223846793005ULL + 1)
    mebibyte += std::to_string(n >> 40) + "\n";
  mebibyte.resize((1U << 20) - 1);
  mebibyte += '\n';
  const file_fixture huge(mebibyte);
  const program_result last =
      run_zorvindle({.args = {"--m0", "--shard", part_args((1ULL << 50) - 1, 1ULL << 50)},
                     .in = stream_kind::path,
                     .in_path = huge.path,
                     .environment = {"ZORVINDLE_FAULT=count-reads"},
                     .program = ZORVINDLE_FAULTS_EXE});
  EXPECT_EQ(last.status, 0);
  EXPECT_EQ(last.out, "");
  std::size_t read = 0;
  std::istringstream lines(last.err);
  for (std::string word, count; lines >> word >> count;) read += std::stoul(count);
  EXPECT_LE(read, 1U) << "the last part of 2^50 read more than the file's last byte";
}

TEST(Shard, ABadPartOrInputEndsTheRunBeforeAnyOutput) {
  const file_fixture file("1 2 3\n");
  const std::string try_help = "Try 'zorvindle --help' for more information.\n";
  struct bad_case {
    std::vector<std::string> args;
    std::string err;
    stream_kind in = stream_kind::path;
  };
  const std::string not_a_part = "' is not a part K/N of whole numbers with 0 <= K < N\n";
  std::vector<bad_case> cases;
  for (const char* value :
       {"3/3", "x", "1/0", "-1/4", "1/4x", "+1/4", " 1/4", "1/", "/4", "18446744073709551616/2"})
    cases.push_back(
        {{"--header", "--shard", value}, "zorvindle: --shard: '" + std::string(value) + not_a_part});
  cases.push_back({{"--m0", "--shard"}, "zorvindle: option '--shard' requires a part K/N\n"});
  cases.push_back({{"--shard", "0/2", "5"},
                   "zorvindle: --shard: the numbers come from standard input, not from the command line\n"});
  cases.push_back(
      {{"--shard", "0/2"},
       "zorvindle: --shard: standard input is not a regular file; a part is found by the file's size: "
       "zorvindle --shard K/N < FILE\n",
       stream_kind::pipe});
  for (const bad_case& c : cases) {
    for (const bool strict : {false, true}) {
      const std::vector<std::string> args = strict ? with({"--strict"}, c.args) : c.args;
      const program_result result = run_zorvindle({.args = args,
                                                   .input = "4 5\n",
                                                   .in = c.in,
                                                   .in_path = c.in == stream_kind::path ? file.path : ""});
      EXPECT_EQ(result.status, 2) << zorvindle_test::joined(args, " ");
      EXPECT_EQ(result.out, "") << zorvindle_test::joined(args, " ");
      EXPECT_EQ(result.err, c.err + try_help) << zorvindle_test::joined(args, " ");
    }
  }
}

TEST(Shard, ASlurmArrayJobsPartsJoinToOneRunAndOnlyMissingPartsOfTheSameRunRunAgain) {
  // A real one-node cluster of this machine's, started and stopped by the harness.
  char dir_template[] = "/tmp/zorvindle-slurm-XXXXXX";
  const std::string dir = ::mkdtemp(dir_template);
  const file_fixture file(mixed_file(200000));
  const std::string expected = run_on(file, {"--all", "--steps", "5"}).out;
  // Task 1 runs the program, then hangs until it is cancelled, as a task
  // at its time limit: its lines are whole but must not count as a part.
  std::ofstream(dir + "/hangs")
      << "#!/bin/sh\n\"$REAL\" \"$@\" || exit\n"
         "[ \"$SLURM_ARRAY_TASK_ID\" != 1 ] || { touch \"$DIR/task-1-computed\"; exec sleep 600; }\n";
  ::chmod((dir + "/hangs").c_str(), 0755);
  const std::string flow = R"(
    set -eu
    cd "$DIR"
    cp "$NUMBERS" numbers.txt
    script=$EXAMPLES/zorvindle-part.sbatch
    part="$script numbers.txt out --steps 5"
    ZORVINDLE=$DIR/hangs sbatch --array=0-3 --parsable --wait -o 'first-%a' $part >job &
    waiting=$!
    for _ in $(seq 1200); do [ -e task-1-computed ] && break; sleep 0.1; done
    scancel "$(cat job)_1"
    ! wait "$waiting"
    ls -A out >first-parts
    ! "$EXAMPLES/zorvindle-join.sh" out lines.txt 2>join-refused
    [ ! -e lines.txt ]
    # Other options, another part count: every task refuses before it computes.
    export ZORVINDLE=$REAL
    ! sbatch --array=0-3 --wait -o 'options-%a' $part --m0 >/dev/null
    ! sbatch --array=0-2 --wait -o 'count-%a' $part >/dev/null
    ls -A out >refused-parts
    sbatch --array=0-3 --wait -o 'second-%a' $part >/dev/null
    ls -A out >second-parts
    "$EXAMPLES/zorvindle-join.sh" out lines.txt
    # A part of another count among them: the join refuses it.
    cp out/part-000000-of-000004 out/part-000001-of-000003
    ! "$EXAMPLES/zorvindle-join.sh" out mixed.txt 2>join-mixed
    rm out/part-000001-of-000003
    # A changed input, a missing one.
    echo 7 >>numbers.txt
    ! sbatch --array=0-3 --wait -o 'changed-%a' $part >/dev/null
    ! sbatch --array=0-1 --wait -o 'missing-%a' "$script" none.txt other >/dev/null
  )";
  const std::string harness = std::string(ZORVINDLE_SOURCE_DIR) + "/tests/with_slurm_cluster.sh";
  const program_result result =
      run_zorvindle({.args = {harness, dir, flow},
                     .environment = {"DIR=" + dir, "REAL=" + std::string(zorvindle_test::zorvindle_path()),
                                     "NUMBERS=" + file.path,
                                     "EXAMPLES=" + std::string(ZORVINDLE_SOURCE_DIR) + "/examples/slurm"},
                     .program = "/bin/bash",
                     .timeout_seconds = 300});
  const auto text = [&](const std::string& name) {
    std::ostringstream contents;
    contents << std::ifstream(dir + "/" + name).rdbuf();
    return contents.str();
  };
  EXPECT_EQ(result.status, 0) << result.err;
  // The cancelled task left its lines under a name that is no part's, and the join refused.
  const std::string first_parts =
      ".part-000001-of-000004.partial\npart-000000-of-000004\npart-000002-of-000004\npart-000003-of-"
      "000004\nzorvindle-run\n";
  EXPECT_EQ(text("first-parts"), first_parts);
  EXPECT_EQ(text("join-refused"), "zorvindle-join: parts missing of 4 in out: 1; submit the array again\n");
  // The refused submissions made no part and touched none.
  const std::string remove = "; use another OUTDIR or remove it\n";
  const auto refused = [&](const std::string& difference) {
    std::string line = "zorvindle-part: out holds parts of a run with ";
    return line.append(difference).append(remove);
  };
  for (const char* task : {"0", "1", "2", "3"})
    EXPECT_EQ(text(std::string("options-") + task), refused("options --steps 5, not options --steps 5 --m0"));
  for (const char* task : {"0", "1", "2"})
    EXPECT_EQ(text(std::string("count-") + task), refused("4 parts, not 3 parts"));
  EXPECT_EQ(text("refused-parts"), first_parts);
  // The second submission computed part 1 only, and left no partial lines.
  for (const char* task : {"0", "2", "3"}) {
    EXPECT_EQ(text(std::string("second-") + task),
              "zorvindle-part: out/part-00000" + std::string(task) + "-of-000004 is there already\n");
  }
  EXPECT_EQ(text("second-1"), "");
  EXPECT_EQ(text("second-parts"),
            "part-000000-of-000004\npart-000001-of-000004\npart-000002-of-000004\npart-000003-of-000004\n"
            "zorvindle-run\n");
  EXPECT_TRUE(text("lines.txt") == expected) << "the joined parts differ from one run";
  EXPECT_EQ(
      text("join-mixed"),
      "zorvindle-join: out holds part-000001-of-000003, not of the recorded run of 4 parts; remove it or "
      "use another OUTDIR\n");
  const std::string changed = text("changed-0");
  EXPECT_EQ(changed.rfind("zorvindle-part: out holds parts of a run with input of ", 0), 0U) << changed;
  EXPECT_NE(changed.find(" bytes modified "), std::string::npos) << changed;
  EXPECT_EQ(changed.substr(changed.size() - std::min(changed.size(), remove.size())), remove) << changed;
  EXPECT_EQ(text("missing-0"), "zorvindle-part: none.txt: No such file or directory\n");
  // "[s]" keeps pgrep from finding itself; no daemon of the cluster is left.
  EXPECT_NE(
      ::system(("pgrep -f '[s]lurm.*" + dir + "' >/dev/null; pgrep -f '[m]unged.*" + dir + "' >/dev/null")
                   .c_str()),
      0);
  ::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
}  // namespace zorvindle
