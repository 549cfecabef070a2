// --shard K/N: the parts of a file, joined in order, are one run over the
// whole file with --all, whatever cuts the tokens; a part reads its own
// bytes; a bad part or a wrong input ends the run before any output.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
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

// A table: a label beside a seed, labels quoted with commas, doubled
// quotes and line breaks (so that a part may begin inside quotes), some
// seeds no whole number, CRLF lines; tab-separated without quotes.
std::string table_file(std::size_t rows, bool csv) {
  std::mt19937_64 random(9);
  const char* labels[] = {"plain", "\"with, comma\"", "\"two\nlines\n\"", "\"say \"\"hi\"\"\"", ""};
  std::string text = csv ? "label,seed\r\n" : "";
  for (std::size_t k = 0; k < rows; ++k) {
    const auto r = random();
    const std::string seed = r % 13 == 0 ? "0.25" : std::to_string(r >> (r % 64));
    text += csv ? std::string(labels[r % std::size(labels)]) + "," + seed + "\r\n"
                : seed + "\tx" + std::to_string(k) + (k % 7 == 0 ? "\r\n" : "\n");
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
  const file_fixture csv(table_file(3000, true));
  const file_fixture tsv(table_file(3000, false));
  struct shard_case {
    const file_fixture& file;
    std::vector<std::string> args;
    std::vector<std::size_t> parts;
  };
  for (const shard_case& c : {
           shard_case{file, {"--m0"}, {1, 2, 3, 7, 16}},
           shard_case{file, {"--steps", "2", "--kuramoto", "--jobs", "2"}, {3, 16}},
           shard_case{file, {"--trace", "--state", "--steps", "1", "--header"}, {7}},
           shard_case{file, {"--kuramoto", "--order", "--lyapunov", "--steps", "30", "--jobs", "3"}, {3, 7}},
           shard_case{file, {"--lyapunov", "--trace", "--steps", "3", "--format", "hex", "--header"}, {4}},
           shard_case{file,
                      {"--kuramoto", "--order", "--replicas", "3", "--seed", "9", "--transient", "4",
                       "--average", "--steps", "12", "--jobs", "2"},
                      {3, 7}},
           shard_case{file,
                      {"--lyapunov", "--state", "--trace", "--transient", "2", "--steps", "4", "--replicas",
                       "2", "--header"},
                      {4}},
           // More parts than bytes: most parts are empty.
           shard_case{tiny, {"--m0", "--header"}, {1, 2, 3, 64}},
           // A table's column: every part reads the header for the name and --full.
           shard_case{csv, {"--m0", "--csv", "--column", "seed", "--full", "--header"}, {1, 2, 7, 64}},
           shard_case{csv, {"--steps", "3", "--csv", "--column", "2", "--jobs", "3"}, {5}},
           shard_case{tsv, {"--m0", "--column", "1", "--full", "--header", "--jobs", "2"}, {1, 3, 16}},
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

// A case of the Slurm scripts: its steps, in a shell with the flow's
// helpers, and what it leaves in the folder. In what it leaves, {dir},
// {real} and {version} stand for the folder, the program and its version,
// {message} for the program's own message for message_of, and any other
// {word} for what the case's steps wrote to NAME.word.
struct slurm_case {
  std::string name;
  std::string steps;
  std::vector<std::pair<std::string, std::string>> leaves;
  std::vector<std::string> lines_of;  // the options of the one --all run NAME.lines must be
  std::vector<std::string> message_of = {};
  const file_fixture* input = nullptr;  // of lines_of's run; null: the numbers
};

TEST(Shard, ASlurmArrayJoinsOnlyThePartsOfItsRecordedRunAndRunsOnlyTheMissingOnesAgain) {
  // A real one-node cluster of this machine's, started and stopped by the harness.
  char dir_template[] = "/tmp/zorvindle-slurm-XXXXXX";
  const std::string dir = ::mkdtemp(dir_template);
  char* resolved = ::realpath(dir.c_str(), nullptr);
  const std::string real_dir = resolved;
  std::free(resolved);
  resolved = ::realpath(zorvindle_test::zorvindle_path(), nullptr);
  const std::string real_program = resolved;
  std::free(resolved);
  const file_fixture file(mixed_file(200000));
  const file_fixture table(table_file(20000, true));
  // The program the tasks run, and on a task's own run (the one given
  // --shard) what a case asks: task 1 hangs once it has computed, as a task
  // at its time limit (its lines are whole but must not count as a part),
  // or the input is changed after it was read. VERSION stands for another
  // build at the same path, SLEEF for one with another SLEEF.
  std::ofstream(dir + "/program") << "#!/bin/sh\n"
                                     "if [ \"$1\" = --version ] && [ -n \"${VERSION:-}\" ]; then echo "
                                     "\"zorvindle $VERSION\"; exit 0; fi\n"
                                     "if [ \"$1\" = --version ] && [ -n \"${SLEEF:-}\" ]; then "
                                     "\"$REAL\" --version | sed -n 1p; "
                                     "echo \"SLEEF $SLEEF (--math portable)\"; exit 0; fi\n"
                                     "\"$REAL\" \"$@\" || exit\n"
                                     "case \" $* \" in *' --shard '*) ;; *) exit 0 ;; esac\n"
                                     "if [ -n \"${HANG:-}\" ] && [ \"$SLURM_ARRAY_TASK_ID\" = 1 ]; then\n"
                                     "  touch \"$DIR/task-1-computed\"\n"
                                     "  exec sleep 600\n"
                                     "fi\n"
                                     "if [ -n \"${CHANGE:-}\" ]; then eval \"$CHANGE\"; fi\n";
  ::chmod((dir + "/program").c_str(), 0755);
  const std::string helpers = R"sh(
    set -eu
    cd "$DIR"
    cp "$NUMBERS" numbers.txt
    script=$EXAMPLES/zorvindle-part.sbatch
    export ZORVINDLE=$DIR/program
    # Once every one of TASKS tasks of the array JOB has ended, each one's
    # state and exit code as Slurm holds them, in LABEL.state; the bound is
    # only a hang guard.
    ended() {
      for _ in $(seq 1500); do
        scontrol -o show job "$1" |
          sed -n 's/.* ArrayTaskId=\([0-9]*\) .* JobState=\([A-Z_]*\) .* ExitCode=\([0-9:]*\) .*/\1 \2 \3/p' |
          sort -n >"$3.state"
        [ "$(grep -c -E ' (COMPLETED|FAILED|CANCELLED|TIMEOUT|NODE_FAIL|OUT_OF_MEMORY) ' "$3.state")" != "$2" ] ||
          return 0
        sleep 0.2
      done
      return 1
    }
    # An array of TASKS tasks on FILE (numbers.txt) into OUTDIR, each
    # task's output in LABEL-K, once it has ended.
    submit() {
      out=$1 tasks=$2 label=$3
      shift 3
      ended "$(sbatch --parsable --array=0-$((tasks - 1)) -o "$label-%a" "$script" "${FILE:-numbers.txt}" \
        "$out" "$@")" "$tasks" "$label"
    }
    # The join's lines in LABEL.lines, its messages and status in LABEL.join.
    join() {
      status=0
      "$EXAMPLES/zorvindle-join.sh" "$1" "$2.lines" 2>"$2.join" || status=$?
      echo "status $status" >>"$2.join"
    }
    mark() { sha256sum <"$1/zorvindle-run" | cut -c 1-16 >"$2"; }
    listing() { ls -A "$1" >"$2.ls" 2>/dev/null || echo "no $1" >"$2.ls"; }
    moment() { stat -c '%s bytes modified %y' "$1"; }
  )sh";
  const std::string refused =
      "zorvindle-part: {out} holds parts of a run with {theirs}, not {mine}; use another "
      "OUTDIR or remove it\n";
  const auto refusal = [&](const std::string& out, const std::string& theirs, const std::string& mine) {
    std::string line = refused;
    line.replace(line.find("{out}"), 5, out);
    line.replace(line.find("{theirs}"), 8, theirs);
    line.replace(line.find("{mine}"), 6, mine);
    return line;
  };
  const auto foreign = [](const std::string& out, const std::string& part, const std::string& parts) {
    return "zorvindle-join: " + out + " holds " + part + ", not a part of the run recorded in " + out +
           "/zorvindle-run (" + parts + " parts, {run}); remove it or use another OUTDIR\n";
  };
  const std::vector<slurm_case> cases = {
      // A part of another run copied in: the task computes its own, the join names the other.
      {"copied",
       R"sh(submit o-copied-a 2 copied-a --steps 6
          submit o-copied 2 copied-first --steps 5
          mark o-copied-a copied.other
          mark o-copied copied.run
          rm o-copied/part-000000-*
          cp o-copied-a/part-000000-* o-copied/
          submit o-copied 2 copied-again --steps 5
          join o-copied copied-refused
          [ ! -e copied-refused.lines ]
          rm o-copied/part-000000-of-000002-"$(cat copied.other)"
          join o-copied copied)sh",
       {{"copied-again-0", ""},
        {"copied-again-1", "zorvindle-part: o-copied/part-000001-of-000002-{run} is there already\n"},
        {"copied-again.state", "0 COMPLETED 0:0\n1 COMPLETED 0:0\n"},
        {"copied-refused.join", foreign("o-copied", "part-000000-of-000002-{other}", "2") + "status 1\n"},
        {"copied.join", "status 0\n"}},
       {"--steps", "5"}},
      // Parts left when the record was removed, and the array submitted
      // again with other options: every task computes, the join names the
      // first part left.
      {"left",
       R"sh(submit o-left 4 left-first --steps 5
          mark o-left left.other
          rm o-left/zorvindle-run
          submit o-left 4 left-again --steps 6
          mark o-left left.run
          join o-left left-refused
          rm o-left/part-*-"$(cat left.other)"
          join o-left left)sh",
       {{"left-again-0", ""},
        {"left-again-1", ""},
        {"left-again-2", ""},
        {"left-again-3", ""},
        {"left-again.state", "0 COMPLETED 0:0\n1 COMPLETED 0:0\n2 COMPLETED 0:0\n3 COMPLETED 0:0\n"},
        {"left-refused.join", foreign("o-left", "part-000000-of-000004-{other}", "4") + "status 1\n"},
        {"left.join", "status 0\n"}},
       {"--steps", "6"}},
      // A sweep: every task computes its part's items, the parts joined are one run's lines.
      {"sweep",
       R"sh(submit o-sweep 3 sweep --steps 5 --kuramoto --coupling 0,2 --dt 0.01:0.01:0.02
          join o-sweep sweep)sh",
       {{"sweep-0", ""},
        {"sweep-1", ""},
        {"sweep-2", ""},
        {"sweep.state", "0 COMPLETED 0:0\n1 COMPLETED 0:0\n2 COMPLETED 0:0\n"},
        {"sweep.join", "status 0\n"}},
       {"--steps", "5", "--kuramoto", "--coupling", "0,2", "--dt", "0.01:0.01:0.02"}},
      // Observables asked together: the joined parts are one run's.
      {"observables",
       R"sh(submit o-observables 3 observables --kuramoto --order --lyapunov --steps 20 --format exact
          join o-observables observables)sh",
       {{"observables.state", "0 COMPLETED 0:0\n1 COMPLETED 0:0\n2 COMPLETED 0:0\n"},
        {"observables.join", "status 0\n"}},
       {"--kuramoto", "--order", "--lyapunov", "--steps", "20", "--format", "exact"}},
      // An ensemble after a transient, averaged: the joined parts are one run's.
      {"study",
       R"sh(submit o-study 3 study --kuramoto --order --lyapunov --replicas 3 --seed 11 --transient 10 --average --steps 20
          join o-study study)sh",
       {{"study.state", "0 COMPLETED 0:0\n1 COMPLETED 0:0\n2 COMPLETED 0:0\n"}, {"study.join", "status 0\n"}},
       {"--kuramoto", "--order", "--lyapunov", "--replicas", "3", "--seed", "11", "--transient", "10",
        "--average", "--steps", "20"}},
      // A misspelt option: every task fails with the program's message, and records nothing.
      {"misspelt",
       R"sh(submit o-misspelt 4 misspelt --steps 5 --kuramotto
          listing o-misspelt misspelt)sh",
       {{"misspelt-0", "{message}"},
        {"misspelt-1", "{message}"},
        {"misspelt-2", "{message}"},
        {"misspelt-3", "{message}"},
        {"misspelt.state", "0 FAILED 2:0\n1 FAILED 2:0\n2 FAILED 2:0\n3 FAILED 2:0\n"},
        {"misspelt.ls", "no o-misspelt\n"}},
       {},
       {"--strict", "--all", "--jobs", "1", "--steps", "5", "--kuramotto"}},
      // The input changed once the task has read it, in size or in time alone: no part is left.
      {"grows",
       R"sh(cp numbers.txt grows.txt
          moment grows.txt >grows.before
          FILE=grows.txt CHANGE='echo 7 >>grows.txt' submit o-grows 1 grows --steps 5
          moment grows.txt >grows.after
          listing o-grows grows)sh",
       {{"grows-0",
         "zorvindle-part: grows.txt changed during the run (input of {before}, now {after}); part 0 of 1 is "
         "not "
         "kept\n"},
        {"grows.state", "0 FAILED 1:0\n"},
        {"grows.ls", "zorvindle-run\n"}},
       {}},
      {"touched",
       R"sh(cp numbers.txt touched.txt
          moment touched.txt >touched.before
          FILE=touched.txt CHANGE='touch -d @1000000000 touched.txt' submit o-touched 1 touched --steps 5
          moment touched.txt >touched.after
          listing o-touched touched)sh",
       {{"touched-0",
         "zorvindle-part: touched.txt changed during the run (input of {before}, now {after}); part 0 of 1 "
         "is "
         "not kept\n"},
        {"touched.state", "0 FAILED 1:0\n"},
        {"touched.ls", "zorvindle-run\n"}},
       {}},
      // Another file of the same size and modification time is another input.
      {"twin",
       R"sh(submit o-twin 2 twin-first --steps 5
          sed 's/1/2/' numbers.txt >twin.txt
          touch -r numbers.txt twin.txt
          ! cmp -s numbers.txt twin.txt
          [ "$(moment numbers.txt)" = "$(moment twin.txt)" ]
          FILE=twin.txt submit o-twin 2 twin --steps 5)sh",
       {{"twin-0", refusal("o-twin", "input {dir}/numbers.txt", "input {dir}/twin.txt")},
        {"twin-1", refusal("o-twin", "input {dir}/numbers.txt", "input {dir}/twin.txt")},
        {"twin.state", "0 FAILED 2:0\n1 FAILED 2:0\n"}},
       {}},
      // A table's column: the parts hold its records whole, and the join is one run's lines.
      {"table",
       R"sh(cp "$TABLE" table.csv
          FILE=table.csv submit o-table 3 table --csv --column seed --full --m0
          join o-table table)sh",
       {{"table.state", "0 COMPLETED 0:0\n1 COMPLETED 0:0\n2 COMPLETED 0:0\n"}, {"table.join", "status 0\n"}},
       {"--csv", "--column", "seed", "--full", "--m0"},
       {},
       &table},
      // The portable functions: a record names their SLEEF, and a build
      // with another one makes no part of the run; the parts join into one
      // portable run's lines.
      {"math",
       R"sh(submit o-math 2 math-first --steps 5 --math portable
          "$REAL" --version | sed -n 's/^SLEEF \([^ ]*\).*/\1/p' >math.sleef
          SLEEF=9.9.9 submit o-math 2 math-other --steps 5 --math portable
          join o-math math)sh",
       {{"math-other-0",
         refusal("o-math", "math portable with SLEEF {sleef}", "math portable with SLEEF 9.9.9")},
        {"math-other-1",
         refusal("o-math", "math portable with SLEEF {sleef}", "math portable with SLEEF 9.9.9")},
        {"math-other.state", "0 FAILED 2:0\n1 FAILED 2:0\n"},
        {"math.join", "status 0\n"}},
       {"--steps", "5", "--math", "portable"}},
      // Another build at the same path, another program.
      {"program",
       R"sh(submit o-program 2 program-first --steps 5
          VERSION=9.9.9 submit o-program 2 version --steps 5
          ZORVINDLE=$REAL submit o-program 2 program --steps 5)sh",
       {{"version-0", refusal("o-program", "version zorvindle {version}", "version zorvindle 9.9.9")},
        {"version-1", refusal("o-program", "version zorvindle {version}", "version zorvindle 9.9.9")},
        {"version.state", "0 FAILED 2:0\n1 FAILED 2:0\n"},
        {"program-0", refusal("o-program", "program {dir}/program", "program {real}")},
        {"program-1", refusal("o-program", "program {dir}/program", "program {real}")},
        {"program.state", "0 FAILED 2:0\n1 FAILED 2:0\n"}},
       {}},
  };
  // The cases run side by side, each in its own OUTDIR, while the flow
  // below runs; a case that fails shows its log.
  std::string flow = helpers;
  for (const slurm_case& c : cases) {
    flow += "( set -eux\n" + c.steps + "\n) >" + c.name + ".log 2>&1 &\n";
    flow += "case_" + c.name + "=$!\n";
  }
  flow += R"sh(
    # The file of its own, as it changes it.
    cp numbers.txt main.txt
    FILE=main.txt
    job=$(HANG=1 sbatch --parsable --array=0-3 -o 'first-%a' "$script" main.txt out --steps 5)
    for _ in $(seq 1200); do [ -e task-1-computed ] && break; sleep 0.1; done
    scancel "${job}_1"
    ended "$job" 4 first
    mark out out.run
    ls -A out >first-parts
    ! "$EXAMPLES/zorvindle-join.sh" out lines.txt 2>join-refused
    [ ! -e lines.txt ]
    # Other options, another part count: every task refuses before it computes.
    submit out 4 options --steps 5 --m0
    submit out 3 count --steps 5
    ls -A out >refused-parts
    submit out 4 second --steps 5
    ls -A out >second-parts
    "$EXAMPLES/zorvindle-join.sh" out lines.txt
    # A part of another count among them: the join refuses it.
    cp out/part-000000-of-000004-"$(cat out.run)" out/part-000001-of-000003-"$(cat out.run)"
    ! "$EXAMPLES/zorvindle-join.sh" out mixed.txt 2>join-mixed
    rm out/part-000001-of-000003-*
    # A changed input, a missing one.
    echo 7 >>main.txt
    submit out 4 changed --steps 5
    FILE=none.txt submit other 2 missing
  )sh";
  for (const slurm_case& c : cases) {
    flow += "wait \"$case_" + c.name + "\" || { echo \"case " + c.name + " failed:\" >&2; cat " + c.name +
            ".log >&2; exit 1; }\n";
  }
  const std::string harness = std::string(ZORVINDLE_SOURCE_DIR) + "/tests/with_slurm_cluster.sh";
  const program_result result =
      run_zorvindle({.args = {harness, dir, flow},
                     .environment = {"DIR=" + dir, "REAL=" + std::string(zorvindle_test::zorvindle_path()),
                                     "NUMBERS=" + file.path, "TABLE=" + table.path,
                                     "EXAMPLES=" + std::string(ZORVINDLE_SOURCE_DIR) + "/examples/slurm"},
                     .program = "/bin/bash",
                     .timeout_seconds = 300});
  const auto text = [&](const std::string& name) {
    std::ostringstream contents;
    contents << std::ifstream(dir + "/" + name).rdbuf();
    return contents.str();
  };
  // A text with its {words} put in, as the comment of slurm_case says.
  const auto filled = [&](std::string pattern, const std::string& name, const std::string& message) {
    for (std::size_t at = pattern.find('{'); at != std::string::npos; at = pattern.find('{', at)) {
      const std::size_t end = pattern.find('}', at);
      const std::string word = pattern.substr(at + 1, end - at - 1);
      std::string value = word == "dir"       ? real_dir
                          : word == "real"    ? real_program
                          : word == "version" ? std::string(ZORVINDLE_PROJECT_VERSION)
                          : word == "message" ? message
                                              : text(std::string(name).append(".").append(word));
      if (word != "message" && !value.empty() && value.back() == '\n') value.pop_back();
      pattern.replace(at, end - at + 1, value);
      at += value.size();
    }
    return pattern;
  };
  ASSERT_EQ(result.status, 0) << result.err;
  for (const slurm_case& c : cases) {
    const std::string message = c.message_of.empty() ? "" : run_zorvindle({.args = c.message_of}).err;
    for (const auto& [name, contents] : c.leaves)
      EXPECT_EQ(text(name), filled(contents, c.name, message)) << c.name << ": " << name;
    if (!c.lines_of.empty()) {
      EXPECT_TRUE(text(c.name + ".lines") ==
                  run_on(c.input != nullptr ? *c.input : file, with({"--all"}, c.lines_of)).out)
          << c.name << ": the joined parts differ from one run";
    }
  }
  const std::string expected = run_on(file, {"--all", "--steps", "5"}).out;
  // The cancelled task left its lines under a name that is no part's, and the join refused.
  const std::string first_parts = filled(
      ".part-000001-of-000004-{run}.partial\npart-000000-of-000004-{run}\npart-000002-of-000004-{run}\n"
      "part-000003-of-000004-{run}\nzorvindle-run\n",
      "out", "");
  EXPECT_EQ(text("first-parts"), first_parts);
  EXPECT_EQ(text("first.state"), "0 COMPLETED 0:0\n1 CANCELLED 0:15\n2 COMPLETED 0:0\n3 COMPLETED 0:0\n");
  EXPECT_EQ(text("join-refused"), "zorvindle-join: parts missing of 4 in out: 1; submit the array again\n");
  // The refused submissions made no part and touched none.
  for (const char* task : {"0", "1", "2", "3"}) {
    EXPECT_EQ(text(std::string("options-") + task),
              refusal("out", "options --steps 5", "options --steps 5 --m0"));
  }
  for (const char* task : {"0", "1", "2"})
    EXPECT_EQ(text(std::string("count-") + task), refusal("out", "4 parts", "3 parts"));
  EXPECT_EQ(text("options.state"), "0 FAILED 2:0\n1 FAILED 2:0\n2 FAILED 2:0\n3 FAILED 2:0\n");
  EXPECT_EQ(text("count.state"), "0 FAILED 2:0\n1 FAILED 2:0\n2 FAILED 2:0\n");
  EXPECT_EQ(text("refused-parts"), first_parts);
  // The second submission computed part 1 only, and left no partial lines.
  for (const char* task : {"0", "2", "3"}) {
    EXPECT_EQ(
        text(std::string("second-") + task),
        filled("zorvindle-part: out/part-00000" + std::string(task) + "-of-000004-{run} is there already\n",
               "out", ""));
  }
  EXPECT_EQ(text("second-1"), "");
  EXPECT_EQ(text("second.state"), "0 COMPLETED 0:0\n1 COMPLETED 0:0\n2 COMPLETED 0:0\n3 COMPLETED 0:0\n");
  EXPECT_EQ(text("second-parts"),
            filled("part-000000-of-000004-{run}\npart-000001-of-000004-{run}\npart-000002-of-000004-{run}\n"
                   "part-000003-of-000004-{run}\nzorvindle-run\n",
                   "out", ""));
  EXPECT_TRUE(text("lines.txt") == expected) << "the joined parts differ from one run";
  EXPECT_EQ(text("join-mixed"), filled(foreign("out", "part-000001-of-000003-{run}", "4"), "out", ""));
  const std::string changed = text("changed-0");
  const std::string remove = "; use another OUTDIR or remove it\n";
  EXPECT_EQ(changed.rfind("zorvindle-part: out holds parts of a run with input of ", 0), 0U) << changed;
  EXPECT_NE(changed.find(" bytes modified "), std::string::npos) << changed;
  EXPECT_EQ(changed.substr(changed.size() - std::min(changed.size(), remove.size())), remove) << changed;
  EXPECT_EQ(text("changed.state"), "0 FAILED 2:0\n1 FAILED 2:0\n2 FAILED 2:0\n3 FAILED 2:0\n");
  EXPECT_EQ(text("missing-0"), "zorvindle-part: none.txt: No such file or directory\n");
  EXPECT_EQ(text("missing.state"), "0 FAILED 1:0\n1 FAILED 1:0\n");
  // "[s]" keeps pgrep from finding itself; no daemon of the cluster is left.
  EXPECT_NE(
      ::system(("pgrep -f '[s]lurm.*" + dir + "' >/dev/null; pgrep -f '[m]unged.*" + dir + "' >/dev/null")
                   .c_str()),
      0);
  ::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
}  // namespace zorvindle
