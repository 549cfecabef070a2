// Sweeps of --coupling and --dt end to end: a list's or a range's lines
// are those of separate runs at each value, the value in a column after
// the number, the couplings outer and the time steps inner; the jobs, --all
// and the parts give one run's bytes; a bad list is a usage error; memory
// stays flat.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "run_program.hpp"
#include "test_words.hpp"

namespace {

using zorvindle_test::joined;
using zorvindle_test::number_words;
using zorvindle_test::run_zorvindle;
using zorvindle_test::stream_kind;
using zorvindle_test::with;
using words = std::vector<std::string>;

const std::vector<std::string> NUMBERS = {"0", "1", "7", "12345", "18446744073709551615"};

// The lines of a text, each with its line feed.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at) + 1;
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  return lines;
}

// The shortest text that reads back as v.
std::string exact_text(double v) {
  char text[64];
  return {text, std::to_chars(text, text + sizeof text, v).ptr};
}

// The line with the columns put in after its first field.
std::string with_columns(const std::string& line, const std::string& columns) {
  const std::size_t tab = line.find_first_of("\t\n");
  return line.substr(0, tab) + columns + line.substr(tab);
}

// A swept value's label in a format, as this test writes it: "%a" in hex,
// else the shortest text.
std::string label(double v, const std::string& format) {
  char text[400];
  if (format != "hex") return exact_text(v);
  std::snprintf(text, sizeof text, "%a", v);
  return text;
}

struct sweep_case {
  std::vector<std::string> mode;                   // the mode's options
  std::string couplings, dts;                      // the words given, empty for none
  std::vector<double> coupling_values, dt_values;  // their values, as this test reads them
};

const std::vector<sweep_case>& sweep_cases() {
  static const std::vector<sweep_case> cases = {
      {{}, "0.3,-1,0x1p-3", "", {0.3, -1, 0.125}, {}},
      // A range's values are the doubles nearest FIRST + j STEP as written,
      // as the compiler reads their decimals.
      {{"--state", "--trace", "--steps", "3"}, "0:0.1:0.3", "", {0, 0.1, 0.2, 0.3}, {}},
      {{"--kuramoto"}, "1:-0.5:0", "0.01,0.02", {1, 0.5, 0}, {0.01, 0.02}},
      {{"--kuramoto", "--trace", "--steps", "2"}, "", "0.5:0.05:0.6", {}, {0.5, 0.55, 0.6}},
      {{"--kuramoto", "--state"}, "2.5", "0.03:1:0.03", {}, {0.03}},
      // One value given as a list: a column, and otherwise the plain run's lines.
      {{"--kuramoto"}, "2:1:2", "", {2}, {}},
  };
  return cases;
}

// Each case's lines, in each format, are the plain runs' lines at each
// value, number by number, couplings outer and time steps inner, the
// values in their columns as the format writes them.
TEST(Sweep, LinesAreThoseOfSeparateRunsAtEachValueWithTheValuesInColumns) {
  for (const sweep_case& k : sweep_cases()) {
    std::vector<std::string> given;
    if (!k.couplings.empty()) given = with(given, {"--coupling", k.couplings});
    if (!k.dts.empty()) given = with(given, {"--dt", k.dts});
    // No list: one plain run at the option's value, or the default.
    const std::vector<double> no_list = {0};
    const bool coupling_swept = k.couplings.find_first_of(",:") != std::string::npos;
    const bool dt_swept = k.dts.find_first_of(",:") != std::string::npos;
    for (const char* format : {"fixed", "exact", "hex"}) {
      SCOPED_TRACE(joined(with(k.mode, given), " ") + " --format " + format);
      const auto sweep = run_zorvindle({.args = with(k.mode, given, words{"--format", format}, NUMBERS)});
      ASSERT_EQ(sweep.status, 0) << sweep.err;
      EXPECT_EQ(sweep.err, "");
      // The plain runs, one for each pair of values, split by number.
      std::vector<std::vector<std::string>> per_pair;
      const auto& couplings = coupling_swept ? k.coupling_values : no_list;
      const auto& dts = dt_swept ? k.dt_values : no_list;
      std::vector<std::string> columns;
      for (const double coupling : couplings) {
        for (const double dt : dts) {
          std::vector<std::string> plain = k.mode;
          std::string column;
          if (coupling_swept) {
            plain = with(plain, {"--coupling", exact_text(coupling)});
            column += "\t" + label(coupling, format);
          } else if (!k.couplings.empty()) {
            plain = with(plain, {"--coupling", k.couplings});
          }
          if (dt_swept) {
            plain = with(plain, {"--dt", exact_text(dt)});
            column += "\t" + label(dt, format);
          } else if (!k.dts.empty()) {
            plain = with(plain, {"--dt", k.dts});
          }
          const auto run = run_zorvindle({.args = with(plain, words{"--format", format}, NUMBERS)});
          ASSERT_EQ(run.status, 0) << run.err;
          per_pair.push_back(lines_of(run.out));
          columns.push_back(column);
        }
      }
      const std::size_t per_number = per_pair[0].size() / NUMBERS.size();
      std::string expected;
      for (std::size_t n = 0; n < NUMBERS.size(); ++n) {
        for (std::size_t pair = 0; pair < per_pair.size(); ++pair) {
          for (std::size_t line = 0; line < per_number; ++line)
            expected += with_columns(per_pair[pair][n * per_number + line], columns[pair]);
        }
      }
      EXPECT_TRUE(sweep.out == expected) << sweep.out.substr(0, 2000) << "\nexpected\n"
                                         << expected.substr(0, 2000);
      // The labels read back as the values, bit for bit.
      if (std::string(format) != "hex" && coupling_swept) {
        const std::string first = lines_of(sweep.out)[0];
        const double read = std::strtod(first.c_str() + first.find('\t') + 1, nullptr);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(k.coupling_values[0]));
      }
    }
  }
}

// Each row's labels, given back as the options' values, run it again: the
// same row's bytes, in every format, where the labels' texts are not the
// range's and the old fixed labels ("0.0000000000" for 1e-13) would not.
TEST(Sweep, ARowsLabelsRunItAgainBitForBit) {
  struct rerun_case {
    std::vector<std::string> mode;
    std::string couplings, dts;
  };
  const rerun_case cases[] = {
      {{"--state", "--steps", "200"}, "0:0.1:0.3", ""},
      {{"--kuramoto", "--lyapunov"}, "-0.7:0.35:1e-300", "1e-13,0.0125"},
      {{"--kuramoto", "--order"}, "0.1:0.0625:0.3", "0x1p-7:0x1.8p-7:0.02"},
  };
  for (const rerun_case& k : cases) {
    for (const char* format : {"fixed", "exact", "hex"}) {
      words given;
      if (!k.couplings.empty()) given = with(given, {"--coupling", k.couplings});
      if (!k.dts.empty()) given = with(given, {"--dt", k.dts});
      SCOPED_TRACE(joined(with(k.mode, given), " ") + " --format " + format);
      const auto sweep = run_zorvindle({.args = with(k.mode, given, words{"--format", format, "7"})});
      ASSERT_EQ(sweep.status, 0) << sweep.err;
      const std::size_t labels = (k.couplings.empty() ? 0U : 1U) + (k.dts.empty() ? 0U : 1U);
      for (const std::string& row : lines_of(sweep.out)) {
        // The number, the labels, the rest.
        std::vector<std::string> fields;
        std::size_t at = 0;
        for (std::size_t f = 0; f <= labels; ++f) {
          const std::size_t tab = row.find('\t', at);
          fields.push_back(row.substr(at, tab - at));
          at = tab + 1;
        }
        words again = k.mode;
        std::size_t field = 1;
        if (!k.couplings.empty()) again = with(again, {"--coupling", fields[field++]});
        if (!k.dts.empty()) again = with(again, {"--dt", fields[field++]});
        const auto rerun = run_zorvindle({.args = with(again, words{"--format", format, "7"})});
        ASSERT_EQ(rerun.status, 0) << rerun.err;
        EXPECT_EQ(fields[0] + "\t" + row.substr(at), rerun.out) << row;
      }
    }
  }
  // A tiny time step is its own label, not a row of zeros.
  const auto tiny = run_zorvindle({.args = {"--kuramoto", "--dt", "1e-13,1", "7"}});
  ASSERT_EQ(tiny.status, 0) << tiny.err;
  EXPECT_EQ(tiny.out.substr(0, 8), "7\t1e-13\t");
}

TEST(Sweep, TheHeaderNamesTheColumnsAfterTheNumberAndBeforeTheStep) {
  struct header_case {
    std::vector<std::string> args;
    std::string columns;
  };
  const header_case cases[] = {
      {{"--coupling", "1,2"}, "\tcoupling"},
      {{"--kuramoto", "--dt", "0.1:0.1:0.2", "--coupling", "1,2"}, "\tcoupling\tdt"},
      {{"--kuramoto", "--trace", "--dt", "0.1:0.1:0.2"}, "\tdt"},
      {{"--trace", "--state", "--coupling", "0:1:3", "--dt", "1,2"}, "\tcoupling"},
  };
  for (const header_case& k : cases) {
    SCOPED_TRACE(joined(k.args, " "));
    const auto sweep = run_zorvindle({.args = with(k.args, {"--header", "7"})});
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    // The plain run's header, without the options that give a list.
    std::vector<std::string> plain;
    for (std::size_t a = 0; a < k.args.size(); ++a) {
      if (k.args[a] == "--coupling" || k.args[a] == "--dt") {
        ++a;
      } else {
        plain.push_back(k.args[a]);
      }
    }
    const std::string header = lines_of(run_zorvindle({.args = with(plain, {"--header", "7"})}).out)[0];
    EXPECT_EQ(lines_of(sweep.out)[0], with_columns(header, k.columns));
  }
}

// With --jobs, --all and the parts of a file, the bytes of one run, also
// where a slot holds a single item of a long trace.
TEST(Sweep, JobsAllAndPartsGiveTheBytesOfOneRun) {
  const std::string path = zorvindle_test::scratch_file(joined(number_words(1, 3000)));
  const std::vector<std::string> short_numbers = number_words(100, 8);
  struct spread_case {
    std::vector<std::string> args;
    bool parts;  // of the file; otherwise the numbers as words
  };
  const spread_case cases[] = {
      {{"--kuramoto", "--coupling", "0:0.5:3", "--dt", "0.01,0.02", "--trace", "--steps", "3"}, true},
      {{"--coupling", "-1,0,1", "--format", "hex"}, true},
      {{"--trace", "--state", "--steps", "300", "--coupling", "0:0.25:2"}, false},
  };
  for (const spread_case& k : cases) {
    SCOPED_TRACE(joined(k.args, " "));
    const auto one_run = [&](const std::vector<std::string>& more) {
      if (k.parts)
        return run_zorvindle({.args = with(k.args, more), .in = stream_kind::path, .in_path = path});
      return run_zorvindle({.args = with(k.args, more, short_numbers)});
    };
    const auto one = one_run({"--jobs", "1"});
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_NE(one.out, "");
    for (const char* jobs : {"2", "3", "0"}) {
      EXPECT_TRUE(one_run({"--jobs", jobs}).out == one.out) << jobs;
      EXPECT_TRUE(one_run({"--all", "--jobs", jobs}).out == one.out) << jobs;
    }
    if (!k.parts) continue;
    std::string parts;
    for (const char* part : {"0/3", "1/3", "2/3"}) parts += one_run({"--shard", part, "--jobs", "2"}).out;
    EXPECT_TRUE(parts == one.out);
  }
  ::unlink(path.c_str());
}

TEST(Sweep, EveryBadFormIsAUsageErrorNamingItsItemAndItsFlaw) {
  struct bad_case {
    std::vector<std::string> args;
    std::string told;
  };
  const bad_case cases[] = {
      {{"--coupling", "0,,2"}, "--coupling: '0,,2': item 2 is empty"},
      {{"--coupling", "0,"}, "--coupling: '0,': item 2 is empty"},
      {{"--coupling", ","}, "--coupling: ',': item 1 is empty"},
      {{"--coupling", ":1:2"}, "--coupling: ':1:2': item 1 is empty"},
      {{"--coupling", "0,x,2"}, "--coupling: '0,x,2': item 2, 'x', is not a finite real number"},
      {{"--kuramoto", "--dt", "0.01,inf"}, "--dt: '0.01,inf': item 2, 'inf', is not a finite real number"},
      {{"--dt", "0:1e-2:1x"}, "--dt: '0:1e-2:1x': item 3, '1x', is not a finite real number"},
      {{"--coupling=0:0:1"}, "--coupling: '0:0:1': the step is 0"},
      {{"--coupling", "0:-1:1"}, "--coupling: '0:-1:1': the step leads away from LAST"},
      {{"--coupling", "1:1:0"}, "--coupling: '1:1:0': the step leads away from LAST"},
      {{"--coupling", "0:1"}, "--coupling: '0:1': not a list K1,K2,... nor a range FIRST:STEP:LAST"},
      {{"--coupling", "0:1:2:3"}, "--coupling: '0:1:2:3': not a list K1,K2,... nor a range FIRST:STEP:LAST"},
      {{"--coupling", "0,1:2:3"}, "--coupling: '0,1:2:3': not a list K1,K2,... nor a range FIRST:STEP:LAST"},
      {{"--coupling", "0:1e-6:1"}, "--coupling: '0:1e-6:1': more than 1000000 values"},
      // A bad list of a parameter the mode has not is as wrong as a bad value.
      {{"--m0", "--dt", "1,,2"}, "--dt: '1,,2': item 2 is empty"},
  };
  for (const bad_case& k : cases) {
    for (const bool strict : {false, true}) {
      const auto args = with(strict ? words{"--strict"} : words{}, k.args, words{"7"});
      SCOPED_TRACE(joined(args, " "));
      const auto result = run_zorvindle({.args = args});
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, "zorvindle: " + k.told + "\nTry 'zorvindle --help' for more information.\n");
    }
  }
  // A million values are many, not too many.
  const auto most = run_zorvindle({.args = {"--m0", "--coupling", "0:1e-6:0.999999", "7"}});
  EXPECT_EQ(most.status, 0) << most.err;
}

// A sweep's items are its numbers' lines as they come: with many items and
// every job, memory peaks where the same run without the list does.
TEST(Sweep, MemoryStaysFlatThroughALongSweep) {
  const std::string path = zorvindle_test::scratch_file(joined(number_words(1, 200000)));
  const auto rss_of = [&](const std::vector<std::string>& sweep) {
    return run_zorvindle(
               {.args = with({"--all", "--kuramoto", "--state", "--steps", "1", "--jobs", "4"}, sweep),
                .in = stream_kind::path,
                .in_path = path,
                .out = stream_kind::path,
                .out_path = "/dev/null",
                .measure_rss = true})
        .max_rss_kib;
  };
  const long plain = rss_of({"--coupling", "0.5"});
  EXPECT_GT(plain, 0);
  // 2.2 million items, some 400 MB of lines.
  EXPECT_LT(rss_of({"--coupling", "0:0.1:1"}), plain + 1024)
      << "the run without the list took " << plain << " KiB";
  ::unlink(path.c_str());
}

}  // namespace
