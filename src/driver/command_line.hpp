// The command line: options and numbers, and the texts of --help and --version.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "../models/types.hpp"
#include "number_input.hpp"
#include "output.hpp"

namespace zorvindle {

// --help or --version: the first one met ends the argument loop, and the
// run prints it instead of reading or processing any number.
enum class info_request : std::uint8_t { none, help, version };

struct run_options {
  std::int32_t step_count = DEFAULT_STEPS;
  bool kuramoto_requested = false;
  bool m0_requested = false;
  bool header_requested = false;
  bool state_requested = false;   // the final state itself instead of its summary
  bool trace_requested = false;   // the values after each step count, not only after the last
  bool all_requested = false;     // every number, batch after batch, not only the first MAX_NUMBERS
  bool strict_requested = false;  // bad input is an error, reported whatever standard error is
  std::int32_t job_count = 1;     // as read: 0 for every CPU, at most MAX_JOBS
  model_parameters parameters;    // --coupling sets both couplings: the one of the mode that runs counts
  value_format format = value_format::fixed;
  // --shard K/N: standard input's part K of N, every number of it (as with
  // --all); 0 parts when not given.
  std::uint64_t shard_index = 0;
  std::uint64_t shard_count = 0;
  info_request info = info_request::none;
};

// Circle before oscillators before the lattice.
constexpr run_mode chosen_mode(const run_options& options) {
  if (options.m0_requested) return run_mode::circle;
  return options.kuramoto_requested ? run_mode::oscillators : run_mode::lattice;
}

// What each number gives; in the circle mode, no state and no trace.
constexpr run_plan plan_of(const run_options& options) {
  run_plan plan;
  plan.mode = chosen_mode(options);
  plan.steps = options.step_count;
  plan.observables = options.state_requested ? STATE : SUMMARY;
  plan.trace = plan.mode != run_mode::circle && options.trace_requested;
  plan.parameters = options.parameters;
  return plan;
}

// The words a person should hear about: not used, or not used as they stand.
enum class word_note : std::uint8_t {
  ignored,              // no number and no option
  read_as,              // another number than it shows
  steps_read_as,        // the count after --steps, read as another count than it shows
  steps_without_count,  // a --steps that is the last argument
  jobs_read_as,         // the count after --jobs, read as another count than it shows
  jobs_capped,          // a --jobs count above MAX_JOBS
  jobs_without_count,   // a --jobs that is the last argument
  no_state,             // --state or --trace in the circle mode, which has no state
  no_parameter,         // --coupling or --dt in a mode that has not that parameter
  shard_bad,            // the word after --shard is no part K/N with 0 <= K < N
  shard_without_part,   // a --shard that is the last argument
  value_bad,            // the word after --coupling, --dt or --format is none of its values
  value_without_word,   // one of those as the last argument
};

// A word's one reading, kept for the messages.
struct noted_word {
  int word = 0;  // index into argv
  word_note kind = word_note::ignored;
  number_flaw flaw = number_flaw::none;  // ignored and read_as: why
  std::uint64_t value = 0;               // read_as: the number read
  std::int32_t count = 0;                // a count after --steps or --jobs, as read
  word_reading count_reading = word_reading::as_shown;
  run_mode mode = run_mode::lattice;  // no_parameter: the mode that has not the parameter
  int order = 0;  // where it counts among usage errors: a conflict at the later of its words
};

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
  // A wrong part or parameter would be a wrong result without a word: with
  // or without --strict, a bad --shard, --coupling, --dt or --format ends
  // the run; the first one is kept.
  bool hard_error = false;
  noted_word hard;
  int unread = 0;  // arguments after the 65536th number, not read
  // Words that look like options and are none: a result other than the
  // one asked for, told whatever standard error is.
  int unknown_options[MAX_WORD_NOTES] = {};
  std::size_t unknown_count = 0;  // also those past MAX_WORD_NOTES
};

// A word that begins with "--", or with '-' and a letter: meant as an option.
constexpr bool looks_like_option(std::string_view word) {
  if (word.size() < 2 || word[0] != '-') return false;
  const char second = word[1];
  return second == '-' || (second >= 'a' && second <= 'z') || (second >= 'A' && second <= 'Z');
}

// With --strict, a note that ends the run before any output: an unknown
// option, or a count that is missing or not a whole 32-bit number.
bool is_usage_error(const noted_word& note, const char* word);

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
  int words_end = 1;             // the words read are argv[1 .. words_end - 1]
  std::size_t number_count = 0;  // the numbers among them that go to the list
  bool numbers_dropped = false;  // numbers after the 65536th, without --all
  int state_word = 0;            // where --state first stood, or 0
  int trace_word = 0;            // where --trace first stood, or 0
  int coupling_word = 0;         // where --coupling first stood, or 0
  int dt_word = 0;               // where --dt first stood, or 0
  int m0_word = 0;               // where --m0 first stood, or 0
};

// Reads argv[1..argc-1] once, from one table of the options, into line and
// words (argc entries). It stops at --help or --version. Without --all and
// --strict anywhere, the words after the 65536th number are not read, and
// the options among them do not apply; with either, every word is read
// and every option applies to every number.
void read_command_line(int argc, const char* const* argv, argument_word* words, command_line& line);

// Whether a word of this role goes to the list.
constexpr bool takes_number(word_role role, const run_options& options) {
  return role == word_role::number || (role == word_role::other_number && !options.strict_requested);
}

// What --help or --version prints.
std::string info_text(info_request request);

// Every option by name, with the name of the word it takes (or none), as
// messages list them: "--steps N, --kuramoto, ... and --version".
std::string option_list();

// The option named word, or a null one.
struct option_row;
const option_row* find_option(std::string_view word);
// What a missing word would have been, e.g. "count" for --steps.
std::string_view missing_word(const option_row& row);

// The option a word that is none was likely meant as, written as it
// should have been ("--steps" for "--step", "--steps 5" for "--steps=5",
// "--help" for "-h"), or an empty text when no option is near.
std::string option_hint(std::string_view word);

}  // namespace zorvindle
