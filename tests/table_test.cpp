// --column, --csv and --full: the numbers of a table's column, each line
// as the same number given as a word gives it; the fields that hold no
// whole number skipped and told; the refusals before any output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.hpp"
#include "test_words.hpp"

namespace zorvindle {
namespace {

using zorvindle_test::program_result;
using zorvindle_test::run_zorvindle;
using zorvindle_test::with;

// The lines of these numbers given as words: the other way in.
std::string lines_of(const std::vector<std::string>& numbers,
                     const std::vector<std::string>& options = {"--m0"}) {
  // With no words on the command line the program reads its numbers from standard input, so an
  // empty list is answered here without a run.
  if (numbers.empty()) return "";
  // The expected lines come from the program itself, so these tests show that the two ways in
  // agree, not that the computed values are right.
  return run_zorvindle({.args = with(options, numbers)}).out;
}

// Each line of lines led by its fields and a tab.
std::string led(const std::vector<std::string>& fields, const std::string& lines) {
  std::string out;
  std::size_t from = 0;
  // The first lead goes to the first line, the second to the second, so lines needs a line feed
  // for each field; lines beyond the last field are left out.
  for (const std::string& lead : fields) {
    const std::size_t end = lines.find('\n', from) + 1;
    out += lead + "\t" + lines.substr(from, end - from);
    from = end;
  }
  return out;
}

struct field_case {
  std::string name;
  std::string input;
  std::vector<std::string> args;
  std::vector<std::string> numbers;  // the column's numbers, in order
  std::string told;                  // standard error
};

TEST(Table, TheColumnsNumbersAreThoseOfTheSameWords) {
  const std::string no_seed =
      "zorvindle: 2 fields of column 'seed' are no whole number (first: line 3, '0.25'); skipped\n";
  const std::vector<field_case> cases = {
      {"a seed beside a weight",
       "seed,weight\n7,0.25\n10,1.5\n",
       {"--csv", "--column", "seed"},
       {"7", "10"},
       ""},
      {"its other column",
       "seed,weight\n7,0.25\n10,1.5\n",
       {"--csv", "--column", "weight"},
       {},
       "zorvindle: 2 fields of column 'weight' are no whole number (first: line 2, '0.25'); skipped\n"},
      {"the message of two skipped",
       "a,seed\nx,7\ny,0.25\nz,1e5\n",
       {"--csv", "--column", "seed"},
       {"7"},
       no_seed},
      {"TSV by number", "7\ta\n10\tb\n", {"--column", "1"}, {"7", "10"}, ""},
      {"TSV second field", "a\t7\nb\t+8\nc\t-0\n", {"--column", "2"}, {"7", "8", "0"}, ""},
      {"blanks and signs",
       " 7 \t\n +9\r\n-5\n\v3\n99999999999999999999\n",
       {"--column", "1"},
       {"7", "9", "3"},
       "zorvindle: 2 fields of column 1 are no whole number (first: line 3, '-5'); skipped\n"},
      {"a missing field and an empty one",
       "1\t2\n3\n4\t\n5\t6",
       {"--column", "2"},
       {"2", "6"},
       "zorvindle: 2 fields of column 2 are no whole number (first: line 2, no such field); skipped\n"},
      {"an empty line is no record", "n\n\n7\n\r\n8\n", {"--column", "n"}, {"7", "8"}, ""},
      {"quotes, commas and line breaks in quotes",
       "a,b\n\"x,y\",1\n\"p\nq\",\"2\"\n\"say \"\"3\"\"\",3\n",
       {"--csv", "--column", "b"},
       {"1", "2", "3"},
       ""},
      {"a line is counted where its record starts",
       "a,b\n\"p\nq\",x\n",
       {"--csv", "--column", "2"},
       {},
       "zorvindle: 2 fields of column 2 are no whole number (first: line 1, 'b'); skipped\n"},
      {"CRLF lines", "a,b\r\n1,2\r\n3,4\r\n", {"--csv", "--column", "b"}, {"2", "4"}, ""},
      {"blanks inside CSV fields", "a\n 7 \n\" 8\"\n", {"--csv", "--column", "a"}, {"7", "8"}, ""},
      {"a tab is no CSV separator",
       "a\n1\t2\n",
       {"--csv", "--column", "a"},
       {},
       "zorvindle: 1 field of column 'a' is no whole number (first: line 2, '1?2'); skipped\n"},
      {"the first matching name", "x\tx\n1\t2\n", {"--column", "x"}, {"1"}, ""},
      {"no final line break", "a,b\n1,2", {"--csv", "--column", "b"}, {"2"}, ""},
  };
  for (const field_case& c : cases) {
    // lines_of runs with --m0 by default, so the table's run needs it too for the bytes to match.
    const program_result run = run_zorvindle({.args = with({"--m0"}, c.args), .input = c.input});
    // Skipped fields are told on standard error but leave the status 0, even where no number is
    // left.
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_EQ(run.out, lines_of(c.numbers)) << c.name;
    EXPECT_EQ(run.err, c.told) << c.name;
  }
}

TEST(Table, FullLeadsEachLineWithItsFieldsAndTheHeaderWithTheNames) {
  struct full_case {
    std::string name;
    std::string input;
    std::vector<std::string> args;
    std::vector<std::string> numbers;
    // The fields as printed, not as read: the quotes around a field are gone, a doubled quote is
    // one, and a tab, CR or line feed inside a field becomes a backslash and a letter, so that a
    // record's fields stay on one line.
    std::vector<std::string> fields;
    std::string names;  // of the header; empty: none asked
  };
  // The record with x gives no line at all, fields included. With the column given by number, the
  // names run up to the first record's width, field_1 to field_3; the shorter second record is not
  // filled up.
  const std::vector<full_case> cases = {
      {"CSV unquoted, escapes",
       "label,seed\n\"a\tb\",7\n\"c\nd\",x\n\"e\r\n\"\"f\"\"\",9\n",
       {"--csv", "--column", "seed"},
       {"7", "9"},
       {"a\\tb\t7", "e\\r\\n\"f\"\t9"},
       ""},
      {"header of names",
       "label,seed\nr1,7\nr2,8\n",
       {"--csv", "--column", "seed", "--header"},
       {"7", "8"},
       {"r1\t7", "r2\t8"},
       "label\tseed"},
      {"header without names",
       "7\tp\tq\n8\tr\n",
       {"--column", "1", "--header"},
       {"7", "8"},
       {"7\tp\tq", "8\tr"},
       "field_1\tfield_2\tfield_3"},
      {"TSV's CRLF dropped", "7\tp\r\n", {"--column", "1"}, {"7"}, {"7\tp"}, ""},
  };
  for (const full_case& c : cases) {
    const std::vector<std::string> options = {"--m0", "--full"};
    const program_result run = run_zorvindle({.args = with(options, c.args), .input = c.input});
    EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
    // An empty input gives the mode's own header alone, which the fields' names then lead.
    const std::string header =
        c.names.empty() ? ""
                        : c.names + "\t" + run_zorvindle({.args = {"--m0", "--header"}, .input = ""}).out;
    EXPECT_EQ(run.out, header + led(c.fields, lines_of(c.numbers))) << c.name;
  }
  // The same with the lattice's trace and a sweep: every row of an item is led by its fields.
  const std::vector<std::string> model = {"--trace", "--steps", "2", "--coupling", "0.3,0.5"};
  const program_result traced = run_zorvindle(
      {.args = with(model, {"--full", "--column", "2", "--jobs", "3"}), .input = "a\t5\nb\t6\n"});
  std::string expected;
  const std::string plain = lines_of({"5", "6"}, model);
  for (std::size_t from = 0; from < plain.size();) {
    const std::size_t end = plain.find('\n', from) + 1;
    const std::string line = plain.substr(from, end - from);
    // Each number gives several rows here, so led, which pairs one line with one entry of fields,
    // does not fit. The number that starts a row picks its fields, and the tab in the test makes
    // it the whole number. It then shows twice: a, 5, 5 and the rest.
    expected += (line.rfind("5\t", 0) == 0 ? "a\t5\t" : "b\t6\t") + line;
    from = end;
  }
  EXPECT_EQ(traced.out, expected);
}

TEST(Table, AnyJobsGiveTheBytesOfOneAcrossManyListsOfFields) {
  // Labels long enough that the kept fields fill their store more than once.
  std::string table = "label,seed\n", numbers;
  std::vector<std::string> fields;
  // 150000 records with about 100 bytes of fields each make some 15 MB, nearly twice the 8 MiB
  // that one list's store holds.
  for (std::size_t k = 0; k < 150000; ++k) {
    const std::string letters(90, static_cast<char>('a' + k % 26));
    const std::string index = std::to_string(k);
    // 1000003 is prime, so no seed repeats within these rows, and they come unsorted: k = 127
    // gives 1005713 % 1000003 = 5710. A lost, doubled or swapped line therefore changes the
    // output.
    const std::string seed = std::to_string(k * 7919 % 1000003);
    // The table holds the quote inside the label doubled, as CSV asks, while the expected field
    // below has it once.
    table.append("\"").append(letters).append("\"\"").append(index).append("\",").append(seed).append("\n");
    numbers.append(seed).append("\n");
    fields.push_back(std::string(letters).append("\"").append(index).append("\t").append(seed));
  }
  const std::string plain = run_zorvindle({.args = {"--m0", "--all"}, .input = numbers}).out;
  const std::string expected = led(fields, plain);
  for (const char* jobs : {"1", "4"}) {
    const program_result run = run_zorvindle(
        {.args = {"--m0", "--all", "--csv", "--column", "seed", "--full", "--jobs", jobs}, .input = table});
    EXPECT_EQ(run.status, 0) << run.err;
    // EXPECT_TRUE keeps a mismatch from printing many megabytes of both texts.
    EXPECT_TRUE(run.out == expected) << "--jobs " << jobs;
  }
  // A writer that pauses inside records: the lists handed over while the
  // next read would wait keep the fields of the record under way.
  const std::size_t rows = 2000;
  std::size_t end = 0;
  // One line feed more than rows, since the header line comes first; the loop over expected below
  // counts just rows, as no header is printed. Labels hold no line feed, so each one ends a
  // record.
  for (std::size_t k = 0; k <= rows; ++k) end = table.find('\n', end) + 1;
  // 333 bytes is a little over three rows, so the cut moves through the records and mostly falls
  // inside one.
  const program_result paced =
      run_zorvindle({.args = {"--m0", "--all", "--csv", "--column", "seed", "--full", "--jobs", "2"},
                     .input = table.substr(0, end),
                     .paced_in = true,
                     .pace_bytes = 333,
                     .pace_ms = 1});
  std::size_t plain_end = 0;
  for (std::size_t k = 0; k < rows; ++k) plain_end = expected.find('\n', plain_end) + 1;
  EXPECT_TRUE(paced.out == expected.substr(0, plain_end)) << paced.err;
}

TEST(Table, MemoryStaysFlatForATableOfAnyLength) {
  // 80 MB of a CSV table whose fields --full keeps: kept, they alone would take 80 MB.
  constexpr std::size_t total = std::size_t{80'000'000};
  const std::vector<std::string> args = {"--all", "--jobs",   "2",    "--m0",
                                         "--csv", "--column", "seed", "--full"};
  // The header goes in once, then the two rows again and again: 40 bytes a pair, so about four
  // million records. One label is quoted and holds a comma, the other is plain, so both kinds of
  // field are read.
  const program_result result = run_zorvindle({.args = args,
                                               .input = "label,seed\n",
                                               .out = zorvindle_test::stream_kind::path,
                                               .out_path = "/dev/null",
                                               .repeat_input_up_to = total,
                                               .then_repeat = "\"a label, quoted\",1234567\nplain,7654321\n",
                                               .measure_rss = true});
  EXPECT_EQ(result.status, 0) << result.err;
  // A run that stopped reading early could meet the memory bound without testing it.
  EXPECT_GE(result.input_written, total);
  std::string small = "label,seed\n";
  for (int k = 0; k < 4096; ++k) small += "x,1\n";
  // The same options on 16 KiB of rows give the base, so that the bound measures growth with the
  // input and not the program's own size.
  const long trivial = run_zorvindle({.args = args, .input = small, .measure_rss = true}).max_rss_kib;
  // The store of one list's fields (8 MiB and their ends) is the most that may be touched beyond.
  EXPECT_GT(result.max_rss_kib, 0);
  // In KiB: 8192 is the store, and the whole allowance is 12800, or 12.5 MiB, far less than the 80
  // MB read.
  EXPECT_LT(result.max_rss_kib, trivial + 4096 + 8192 + 512) << "a trivial run took " << trivial << " KiB";
}

TEST(Table, StrictEndsAtTheFirstBadFieldAfterTheLinesBeforeIt) {
  const program_result run =
      run_zorvindle({.args = {"--m0", "--strict", "--column", "a"}, .input = "a\n1\n2\nz\n3\n"});
  EXPECT_EQ(run.status, 1);
  // The 3 after the bad field gives no line: strict stops where a plain run would skip and go on.
  EXPECT_EQ(run.out, lines_of({"1", "2"}));
  EXPECT_EQ(run.err, "zorvindle: standard input, line 4: column 'a': 'z' is no whole number\n");
}

TEST(Table, EveryRefusalEndsTheRunBeforeAnyOutput) {
  const std::string help = "Try 'zorvindle --help' for more information.\n";
  struct refusal {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string err;
  };
  // The first case asks for a header, which must be held back until the column is found. A name
  // must match with its blanks: the quoted 'b ' is not b. '00' is field 0 as well, and is told as
  // it was given.
  for (const refusal& r : {
           refusal{{"--column", "b", "--header", "--full"},
                   "a\n1\n",
                   2,
                   "zorvindle: --column: the header line has no field 'b'\n" + help},
           refusal{{"--column", "b", "--csv"},
                   "\"b \",c\n1,2\n",
                   2,
                   "zorvindle: --column: the header line has no field 'b'\n" + help},
           refusal{{"--column", "0"},
                   "1\n",
                   2,
                   "zorvindle: --column: '0' is no field; fields count from 1\n" + help},
           refusal{{"--column=00", "--csv"},
                   "1\n",
                   2,
                   "zorvindle: --column: '00' is no field; fields count from 1\n" + help},
           refusal{
               {"--column", "1", "7"},
               "1\n",
               2,
               "zorvindle: --column: the numbers come from a table on standard input, not from the command "
               "line\n" +
                   help},
           refusal{{"--csv", "7"},
                   "",
                   2,
                   "zorvindle: --csv: reads a table's column, which --column N|NAME names\n" + help},
           refusal{{"--column"}, "", 2, "zorvindle: option '--column' requires a field\n" + help},
           refusal{{"--column", "1", "--shard", "0/2"},
                   "1\n",
                   2,
                   "zorvindle: --shard: standard input is not a regular file; a part is found by the file's "
                   "size: "
                   "zorvindle --shard K/N < FILE\n" +
                       help},
       }) {
    // --m0 goes in front so that the bare --column stays the last word, with nothing after it to
    // take as its field.
    const program_result run = run_zorvindle({.args = with({"--m0"}, r.args), .input = r.input});
    EXPECT_EQ(run.status, r.status) << zorvindle_test::joined(r.args, " ");
    EXPECT_EQ(run.out, "") << zorvindle_test::joined(r.args, " ");
    EXPECT_EQ(run.err, r.err) << zorvindle_test::joined(r.args, " ");
  }
}

}  // namespace
}  // namespace zorvindle
