// The command line: options and numbers, read once from one table whose
// row carries every fact of its option, and the texts of the help and the
// version.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "../library/plan.hpp"
#include "number_input.hpp"
#include "output.hpp"
#include "value_list.hpp"

namespace zorvindle {

// The help or the version: the first one met ends the argument loop, and
// the run prints it instead of reading or processing any number.
enum class info_request : std::uint8_t { none, help, version };

struct run_options {
  std::int32_t step_count = DEFAULT_STEPS;
  bool kuramoto_requested = false;
  bool m0_requested = false;
  bool header_requested = false;
  std::uint8_t observables = 0;   // the observables asked for, bits of `observable`; none: the summary
  bool trace_requested = false;   // the values after each step count, not only after the last
  bool all_requested = false;     // every number, batch after batch, not only the first MAX_NUMBERS
  bool strict_requested = false;  // bad input is an error, reported whatever standard error is
  std::int32_t job_count = 1;     // as read: 0 for every CPU, at most MAX_JOBS
  model_parameters parameters;    // one coupling option sets both couplings: the running mode's counts
  // The values of a list or range given for each swept parameter, by its
  // row's axis; empty when a plain value was given last, or none.
  std::array<std::vector<double>, SWEEP_AXES> swept;
  value_format format = value_format::fixed;
  math_mode math = math_mode::libm;  // the elementary functions
  // A part K of N of standard input, every number of it; 0 parts when not given.
  std::uint64_t shard_index = 0;
  std::uint64_t shard_count = 0;
  info_request info = info_request::none;
  double separation = DEFAULT_SEPARATION;  // the exponent's twin starts this far off
  std::int32_t transient = 0;              // steps run before the window, observed by nothing
  bool average_requested = false;          // the window's means and standard deviations
  std::int32_t replicas = 0;               // runs of each number from random starts; 0: its own start
  std::uint64_t seed = 0;                  // picks the replicas' starts
  // A table's column the numbers come from: field column_index (from 1), or
  // the one named column_name in the header line; 0 and empty when not given.
  std::uint64_t column_index = 0;
  std::string column_name;
  bool csv_requested = false;   // the table's fields are CSV, not tab-separated
  bool full_requested = false;  // each line starts with its input line's fields
};

// Circle before oscillators before the lattice.
constexpr run_mode chosen_mode(const run_options& options) {
  if (options.m0_requested) return run_mode::circle;
  return options.kuramoto_requested ? run_mode::oscillators : run_mode::lattice;
}

// What each number gives; in the circle mode, no state and no trace. A
// list of a parameter the mode does not use is no sweep. The plan's sweep
// refers to options.swept, which must outlive it.
run_plan plan_of(const run_options& options);

// The options, in the order of the table and of the help.
enum class option_id : std::uint8_t {
  steps,
  kuramoto,
  m0,
  coupling,
  dt,
  replicas,
  seed,
  state,
  summary,
  phases,
  order,
  lyapunov,
  separation,
  transient,
  average,
  trace,
  format,
  math,
  header,
  all,
  jobs,
  shard,
  column,
  csv,
  full,
  strict,
  help,
  version,
};
inline constexpr std::size_t OPTION_COUNT = static_cast<std::size_t>(option_id::version) + 1;

// How an option's value is read: each kind has one reader.
enum class value_kind : std::uint8_t {
  none,      // takes no value
  count,     // a signed 32-bit count as atoi reads it, saturated, then kept within the row's bounds
  real,      // a finite real number, the whole word
  reals,     // a real, or a list or range of them (a word with ',' or ':'): a sweep
  choice,    // one of the row's choices
  part,      // K/N, whole numbers with 0 <= K < N
  positive,  // a finite real number above 0, the whole word
  bounded,   // a whole decimal number within the row's bounds, the whole word
  number64,  // a whole decimal number from 0 to 18446744073709551615, the whole word
  field,     // a field of a table: its number N >= 1 (digits alone), or its name in the header
};

// A set of modes, one bit each.
using mode_set = std::uint8_t;
constexpr mode_set mode_bit(run_mode mode) {
  return static_cast<mode_set>(1U << static_cast<unsigned>(mode));
}
inline constexpr mode_set ALL_MODES =
    mode_bit(run_mode::lattice) | mode_bit(run_mode::oscillators) | mode_bit(run_mode::circle);

// Every fact of one option. What it sets is data: the fields of the
// settings its kind's reader writes.
struct option_row {
  option_id id = option_id::steps;
  std::string_view name = {};
  std::string_view placeholder = {};  // of the value; empty for none
  value_kind kind = value_kind::none;
  std::string_view help = {};  // its lines in the help; the text before the first ':' or ';' is its summary
  std::string_view noun = {};  // what its value is, in messages: "count", "value", "format"
  // Set by the option itself, value or none.
  bool run_options::*flag = nullptr;
  info_request info = info_request::none;
  mode_set selects = 0;   // the mode the flag chooses
  std::uint8_t asks = 0;  // the observable it asks for
  // count and bounded: where it goes, its bounds, its unit and what 0 means when not 0 of the unit.
  std::int32_t run_options::*count = nullptr;
  std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
  std::int32_t highest = std::numeric_limits<std::int32_t>::max();
  std::string_view unit = {};
  std::string_view zero = {};
  // real and reals: the parameters it sets, one or two; reals: the sweep's
  // axis its list goes to, and its column's name.
  double model_parameters::*reals[2] = {nullptr, nullptr};
  std::size_t axis = 0;
  std::string_view column = {};
  // choice: where it goes (a format or a math), and the choices in the
  // order of its enum, separated by spaces.
  value_format run_options::*choice = nullptr;
  math_mode run_options::*math_choice = nullptr;
  std::string_view choices = {};
  // part: where K and N go.
  std::uint64_t run_options::*part_index = nullptr;
  std::uint64_t run_options::*part_count = nullptr;
  // positive: where it goes.
  double run_options::*positive = nullptr;
  // number64: where it goes.
  std::uint64_t run_options::*number = nullptr;
  // field: where its number and its name go.
  std::uint64_t run_options::*field_index = nullptr;
  std::string run_options::*field_name = nullptr;
  // The modes whose result it changes, and what the others lack, for the notes.
  mode_set modes = ALL_MODES;
  std::string_view lacks = {};
  // The options without any of which it changes no result either, in any mode.
  std::array<std::optional<option_id>, 3> needs = {};
  // A bad or missing value ends the run without --strict too: it would be a wrong result.
  bool hard = false;
  // What the numbers come from when it is given, in a usage form of its
  // own: "file" for "zorvindle --shard K/N [OPTION]... < FILE"; empty: none.
  std::string_view reads = {};
};

// The table, and one row of it.
std::span<const option_row> option_rows();
const option_row& row_of(option_id id);
std::string_view name_of(option_id id);

// A word that begins with "--", or with '-' and a letter (ASCII, or the
// first byte of any other): meant as an option. The one test of it.
constexpr bool looks_like_option(std::string_view word) {
  if (word.size() < 2 || word[0] != '-') return false;
  const auto second = static_cast<unsigned char>(word[1]);
  return second == '-' || (second >= 'a' && second <= 'z') || (second >= 'A' && second <= 'Z') ||
         second >= 0x80;
}

// The words a person should hear about: not used, or not used as they stand.
enum class word_note : std::uint8_t {
  ignored,        // no number and no option
  read_as,        // another number than it shows
  count_read_as,  // an option's count read as another than it shows, or kept within the option's bounds
  value_missing,  // an option that takes a value with none after it, at the end or after '='
  value_bad,      // a value that is none of its option's
  unused,         // an option the mode does not use
  conflict,       // an option whose value or presence does not go with another's
};

// Why two options do not go together.
enum class conflict_kind : std::uint8_t {
  none,
  window_empty,   // a transient of all the steps or more, with the exponent or the averages
  turning,        // averages of the phases, which turn
  no_time,        // the oscillators' exponent, per unit time, with a time step of 0
  too_many_items  // more items a number than a run takes
};

// A word's one reading, kept for the messages: everything they print is
// found here, where the word is read.
struct noted_word {
  int word = 0;  // index into argv: the word, or the option
  word_note kind = word_note::ignored;
  int order = 0;  // where it counts among usage errors: a conflict at the later of its words
  // The option of the note; for an ignored word, the option it was likely meant as, or null.
  const option_row* option = nullptr;
  // The option's value: argv[value_word] from value_at on; for an ignored
  // word with an '=', the text after it (value_at 0: none).
  int value_word = 0;
  std::size_t value_at = 0;
  number_flaw flaw = number_flaw::none;  // ignored and read_as: why
  list_reading list = {};                // value_bad of a list or range: its flaw and the item at fault
  std::uint64_t value = 0;               // read_as: the number read
  std::int32_t count = 0;                // count_read_as: the count used
  word_reading count_reading = word_reading::as_shown;
  run_mode mode = run_mode::lattice;    // unused: the mode that does not use it
  const option_row* without = nullptr;  // unused: the option it needs, not given; else the mode lacks it
  const option_row* other = nullptr;    // conflict: the option it does not go with
  conflict_kind conflict = conflict_kind::none;
  std::int64_t limit = 0;    // conflict: the steps of an empty window, the items of too many
  bool option_like = false;  // ignored: looks like an option
  bool names_file = false;   // ignored: names a readable file
};

// Whether a note tells of a result other than the one asked for: told
// whatever standard error is.
constexpr bool told_anywhere(const noted_word& note) {
  switch (note.kind) {
    case word_note::ignored:
      return note.option_like || note.names_file;
    case word_note::count_read_as:
    case word_note::value_missing:
      return true;
    case word_note::read_as:
    case word_note::value_bad:
    case word_note::unused:
    case word_note::conflict:
      return false;
  }
  return false;
}

// With --strict, a note that ends the run before any output: an unknown
// option, a count that is missing or not a whole 32-bit number, a bad
// value, or an option the mode does not use.
constexpr bool is_usage_error(const noted_word& note) {
  switch (note.kind) {
    case word_note::ignored:
      return note.option_like;
    case word_note::read_as:
      return false;
    case word_note::count_read_as:
      return note.count_reading != word_reading::as_shown;
    case word_note::value_missing:
    case word_note::value_bad:
    case word_note::unused:
    case word_note::conflict:
      return true;
  }
  return false;
}

inline constexpr std::size_t MAX_WORD_NOTES = 10;

struct argument_notes {
  noted_word words[MAX_WORD_NOTES];
  std::size_t count = 0;     // all notes, also those past MAX_WORD_NOTES
  std::size_t bad = 0;       // with --strict: words left out as not numbers as they stand
  std::size_t rejected = 0;  // words with no number
  std::size_t other = 0;     // words read as another number than they show
  bool usage_error = false;  // with --strict: a note that ends the run, the first by word order kept in usage
  noted_word usage;
  bool any_word = false;  // a word that is no option: with --strict, standard input is not read
  // A bad value of an option whose row says so ends the run with or
  // without --strict; the first one is kept.
  bool hard_error = false;
  noted_word hard;
  int unread = 0;  // arguments after the 65536th number, not read
  // The notes told whatever standard error is, in word order.
  noted_word anywhere[MAX_WORD_NOTES];
  std::size_t anywhere_count = 0;  // also those past MAX_WORD_NOTES
};

// What each word of the command line is, for the source that takes the
// numbers from them.
enum class word_role : std::uint8_t {
  option,        // an option, or the word an option took
  number,        // read whole as the number it shows
  other_number,  // read as another number than it shows: with --strict, left out
  no_number,
};

// A word's role and, for a number, the number it was read as.
struct argument_word {
  word_role role = word_role::no_number;
  std::uint64_t value = 0;
};

// The words as read in one pass: the settings, the notes, and what the
// number source needs.
struct command_line {
  run_options options;
  argument_notes notes;
  int words_end = 1;                // the words read are argv[1 .. words_end - 1]
  std::size_t number_count = 0;     // the numbers among them that go to the list
  bool numbers_dropped = false;     // numbers after the 65536th, without --all
  int first_at[OPTION_COUNT] = {};  // where each option first stood, or 0
};

// Reads argv[1..argc-1] once, from the table, into line and words (argc
// entries). It stops at the help or the version. Without --all and
// --strict anywhere, the words after the 65536th number are not read, and
// the options among them do not apply; with either, every word is read
// and every option applies to every number.
void read_command_line(int argc, const char* const* argv, argument_word* words, command_line& line);

// Whether a word of this role goes to the list.
constexpr bool takes_number(word_role role, const run_options& options) {
  return role == word_role::number || (role == word_role::other_number && !options.strict_requested);
}

// What the help or the version prints.
std::string info_text(info_request request);

// An option as the help and messages show it: "--steps N", "--kuramoto".
std::string shown_option(const option_row& row);

// Every option as messages list them: "--steps N, --kuramoto, ... and --version".
std::string option_list();

// The choices of a row as a message lists them: "fixed, exact and hex".
std::string choice_list(const option_row& row);

// A count as a message says it: "1 step", "30 steps", "0: one job per CPU".
std::string count_text(const option_row& row, std::int32_t count);

// The mode as messages name it, "the circle mode", and the option that
// chooses it, if any.
std::string_view mode_name(run_mode mode);
// Whose a parameter is: "the oscillators'".
std::string_view mode_owner(run_mode mode);
const option_row* mode_option(run_mode mode);

// The option's summary: its help up to the first ':' or ';' outside
// parentheses, on one line.
std::string option_summary(const option_row& row);

// The options a row needs one of, as a message lists them: "--trace, --lyapunov or --average".
std::string needed_list(const option_row& row);

// The most items one number gives: replicas x couplings x time steps.
inline constexpr std::size_t MAX_ITEMS_OF_NUMBER = 1000000;

}  // namespace zorvindle
