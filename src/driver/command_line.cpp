#include "command_line.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <system_error>

namespace zorvindle {

namespace {

constexpr char USAGE[] =
    "Usage: zorvindle [--steps N] [--kuramoto] [--m0] [--state] [--trace] [--header]\n"
    "                 [--all] [--jobs N] [--strict] [NUMBER]...\n"
    "       zorvindle --shard K/N [OPTION]... < FILE\n"
    "Map each NUMBER to a coordinate on a golden-ratio log-log scale, drive a small\n"
    "dynamical system from it and print one tab-separated line per number.\n"
    "\n"
    "  --steps N    steps of the lattice and oscillator modes (default 30)\n"
    "  --kuramoto   oscillator mode: eight Kuramoto oscillators\n"
    "  --m0         circle mode: the coordinate only; wins over --kuramoto\n"
    "  --state      print the final state itself instead of its summary\n"
    "  --trace      print a line after each step count from 0 to N, not only\n"
    "               after the last: the number, the step count and the values\n"
    "  --header     print a first line of column names\n"
    "  --all        process every number, not only the first 65536\n"
    "  --jobs N     compute the lines in N threads (0: one per CPU); same output\n"
    "  --shard K/N  read part K of N (0 <= K < N) of the file on standard input,\n"
    "               every number of it; the N parts' lines, joined in order,\n"
    "               are those of one run over the whole file with --all\n"
    "  --strict     report bad numbers and options, and fail on them\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "The numbers come from the arguments or, when these hold no number, from\n"
    "standard input, separated by spaces, tabs, line ends, commas or semicolons.\n"
    "Without --all, only the first 65536 numbers are read; the rest are dropped,\n"
    "and standard error says so.\n"
    "\n"
    "Each line holds the number, then\n"
    "  lattice mode (the default) and oscillator mode: log_mean_abs, log_std_dev,\n"
    "    ring_lag_correlation, sign_change_rate, log_range, mean_square, skewness\n"
    "    and log_kurtosis of the final eight-element state;\n"
    "  circle mode: the coordinate c and the magnitude of 1 + e^(i pi c).\n"
    "With --state: state_0 ... state_7, the lattice's eight node values or the\n"
    "cosines of the oscillators' eight phases. The circle mode has no state.\n"
    "\n"
    "Exit status: 0 on success; 1 when memory, reading or writing failed, and with\n"
    "--strict when a number was bad or more than 65536 came without --all;\n"
    "2 with --strict for an unknown option or a bad count.\n"
    "Full documentation: man zorvindle, or README.md in the source tree\n";

constexpr char VERSION[] = "zorvindle " ZORVINDLE_VERSION "\n";

// What an option sets.
enum class option_effect : std::uint8_t {
  steps,
  jobs,
  kuramoto,
  m0,
  state,
  trace,
  header,
  all,
  shard,
  strict,
  help,
  version
};

// The options: each takes the next word whatever it holds, or none.
struct option_row {
  std::string_view name;
  bool takes_word;
  option_effect effect;
};

constexpr option_row OPTIONS[] = {
    {"--steps", true, option_effect::steps},        {"--jobs", true, option_effect::jobs},
    {"--kuramoto", false, option_effect::kuramoto}, {"--m0", false, option_effect::m0},
    {"--state", false, option_effect::state},       {"--trace", false, option_effect::trace},
    {"--header", false, option_effect::header},     {"--all", false, option_effect::all},
    {"--shard", true, option_effect::shard},        {"--strict", false, option_effect::strict},
    {"--help", false, option_effect::help},         {"--version", false, option_effect::version},
};

const option_row* find_option(std::string_view word) {
  for (const option_row& row : OPTIONS) {
    if (row.name == word) return &row;
  }
  return nullptr;
}

noted_word& note(argument_notes& notes, int word, word_note kind) {
  static noted_word past_the_last;  // the notes after MAX_WORD_NOTES are only counted
  noted_word& entry = notes.count < MAX_WORD_NOTES ? notes.words[notes.count] : past_the_last;
  entry = noted_word{word, kind};
  ++notes.count;
  return entry;
}

void keep_usage_error(argument_notes& notes, const noted_word& entry, const char* word) {
  if (!notes.usage_error && is_usage_error(entry, word)) {
    notes.usage_error = true;
    notes.usage = entry;
  }
}

void note_count(argument_notes& notes, int at, word_note kind, const count_reading& reading,
                const char* word) {
  noted_word& entry = note(notes, at, kind);
  entry.count = reading.value;
  entry.count_reading = reading.kind;
  keep_usage_error(notes, entry, word);
}

void read_steps(const char* word, run_options& options, argument_notes& notes, int at) {
  const count_reading reading = read_count(word);
  options.step_count = reading.value;
  if (reading.kind != word_reading::as_shown) note_count(notes, at, word_note::steps_read_as, reading, word);
}

void read_jobs(const char* word, run_options& options, argument_notes& notes, int at) {
  const count_reading reading = read_count(word);
  options.job_count = std::clamp(reading.value, std::int32_t{0}, MAX_JOBS);
  if (reading.kind != word_reading::as_shown || reading.value < 0) {
    note_count(notes, at, word_note::jobs_read_as, reading, word);
  } else if (reading.value > MAX_JOBS) {
    note_count(notes, at, word_note::jobs_capped, reading, word);
  }
}

// Whole numbers K/N with 0 <= K < N, nothing else around them.
bool read_part(std::string_view word, std::uint64_t& index, std::uint64_t& count) {
  const auto whole = [](std::string_view digits, std::uint64_t& value) {
    const char* end = digits.data() + digits.size();
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    return stop == end && error == std::errc{};
  };
  const std::size_t slash = word.find('/');
  return slash != std::string_view::npos && whole(word.substr(0, slash), index) &&
         whole(word.substr(slash + 1), count) && index < count;
}

void keep_shard_error(argument_notes& notes, const noted_word& entry) {
  if (notes.shard_error) return;
  notes.shard_error = true;
  notes.shard = entry;
}

void read_shard(const char* word, command_line& line, int at) {
  run_options& options = line.options;
  options.all_requested = true;
  if (read_part(word, options.shard_index, options.shard_count)) return;
  options.shard_count = 0;
  noted_word& entry = note(line.notes, at, word_note::shard_bad);
  keep_usage_error(line.notes, entry, word);
  keep_shard_error(line.notes, entry);
}

// An option's effect; the word it takes, if any, is argv[at].
void apply_option(const option_row& row, const char* const* argv, int at, command_line& line) {
  run_options& options = line.options;
  switch (row.effect) {
    case option_effect::steps:
      read_steps(argv[at], options, line.notes, at);
      break;
    case option_effect::jobs:
      read_jobs(argv[at], options, line.notes, at);
      break;
    case option_effect::kuramoto:
      options.kuramoto_requested = true;
      break;
    case option_effect::m0:
      options.m0_requested = true;
      break;
    case option_effect::state:
      options.state_requested = true;
      if (line.state_word == 0) line.state_word = at;
      break;
    case option_effect::trace:
      options.trace_requested = true;
      if (line.trace_word == 0) line.trace_word = at;
      break;
    case option_effect::header:
      options.header_requested = true;
      break;
    case option_effect::all:
      options.all_requested = true;
      break;
    case option_effect::shard:
      read_shard(argv[at], line, at);
      break;
    case option_effect::strict:
      options.strict_requested = true;
      break;
    case option_effect::help:
      options.info = info_request::help;
      break;
    case option_effect::version:
      options.info = info_request::version;
      break;
  }
}

// A word that is no option: its role, and a note when it is not a number
// as it stands.
word_role read_number_word(const char* word, int at, argument_notes& notes) {
  notes.any_word = true;
  const number_reading reading = read_number(word);
  if (reading.flaw == number_flaw::none) return word_role::number;
  noted_word& entry = note(notes, at, reading.accepted ? word_note::read_as : word_note::ignored);
  entry.flaw = reading.flaw;
  entry.value = reading.value;
  keep_usage_error(notes, entry, word);
  if (!reading.accepted) {
    ++notes.rejected;
    return word_role::no_number;
  }
  ++notes.other;
  return word_role::other_number;
}

}  // namespace

bool is_usage_error(const noted_word& note, const char* word) {
  switch (note.kind) {
    case word_note::ignored:
      return word[0] == '-';
    case word_note::read_as:
    case word_note::jobs_capped:
      return false;
    case word_note::jobs_read_as:
      return note.count_reading != word_reading::as_shown;
    case word_note::steps_read_as:
    case word_note::steps_without_count:
    case word_note::jobs_without_count:
    case word_note::no_state:
    case word_note::shard_bad:
    case word_note::shard_without_part:
      return true;
  }
  return false;
}

void read_command_line(int argc, const char* const* argv, word_role* roles, command_line& line) {
  // --all and --strict may come after the limit and still reach back to
  // the words before it, so every word is read; the reading as it stood at
  // the limit is kept and restored when neither came.
  command_line at_limit;
  bool limit_reached = false;
  std::size_t accepted = 0;  // numbers without --strict
  int i = 1;
  for (; i < argc && line.options.info == info_request::none; ++i) {
    const option_row* row = find_option(argv[i]);
    if (row != nullptr && row->takes_word && i + 1 < argc) {
      roles[i] = roles[i + 1] = word_role::option;
      apply_option(*row, argv, i + 1, line);
      ++i;
    } else if (row != nullptr && !row->takes_word) {
      roles[i] = word_role::option;
      apply_option(*row, argv, i, line);
    } else if (row != nullptr) {
      // An option that wants a word it does not have: a word like any other.
      roles[i] = word_role::no_number;
      const word_note kind = row->effect == option_effect::steps  ? word_note::steps_without_count
                             : row->effect == option_effect::jobs ? word_note::jobs_without_count
                                                                  : word_note::shard_without_part;
      noted_word& entry = note(line.notes, i, kind);
      keep_usage_error(line.notes, entry, argv[i]);
      if (kind == word_note::shard_without_part) keep_shard_error(line.notes, entry);
    } else {
      roles[i] = read_number_word(argv[i], i, line.notes);
    }
    if (roles[i] == word_role::number || roles[i] == word_role::other_number) ++accepted;
    if (accepted == MAX_NUMBERS && !limit_reached) {
      limit_reached = true;
      at_limit = line;
      at_limit.words_end = i + 1;
    }
  }
  line.words_end = i;
  const bool every_word = line.options.all_requested || line.options.strict_requested;
  if (limit_reached && !every_word) {
    line = at_limit;
    line.notes.unread = argc - line.words_end;
    line.numbers_dropped = accepted > MAX_NUMBERS;
  }
  argument_notes& notes = line.notes;
  // Only now is the mode known: --m0 may come after them.
  if (chosen_mode(line.options) == run_mode::circle) {
    for (const int at :
         {std::min(line.state_word, line.trace_word), std::max(line.state_word, line.trace_word)}) {
      if (at > 0) keep_usage_error(notes, note(notes, at, word_note::no_state), argv[at]);
    }
  }
  notes.bad = notes.rejected + (line.options.strict_requested ? notes.other : 0);
  line.number_count = static_cast<std::size_t>(std::count_if(
      roles + 1, roles + line.words_end, [&](word_role role) { return takes_number(role, line.options); }));
  if (!line.options.all_requested && line.number_count > MAX_NUMBERS) line.numbers_dropped = true;
}

std::string_view info_text(info_request request) {
  return request == info_request::version ? std::string_view(VERSION) : std::string_view(USAGE);
}

}  // namespace zorvindle
