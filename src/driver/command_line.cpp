#include "command_line.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <system_error>
#include <utility>

namespace zorvindle {

namespace {

constexpr char USAGE[] =
    "Usage: zorvindle [OPTION]... [NUMBER]...\n"
    "       zorvindle --shard K/N [OPTION]... < FILE\n"
    "Map each NUMBER to a coordinate on a golden-ratio log-log scale, drive a small\n"
    "dynamical system from it and print one tab-separated line per number.\n"
    "\n";

constexpr char AFTER_OPTIONS[] =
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
    "2 for a bad or missing value of --shard, --coupling, --dt or --format, for\n"
    "--shard with numbers as arguments or with standard input no regular file,\n"
    "and with --strict for an unknown option, a bad or missing count, or an option\n"
    "the mode does not use (--state or --trace with --m0, --coupling with --m0,\n"
    "--dt without --kuramoto).\n"
    "Full documentation: man zorvindle, or README.md in the source tree\n";

constexpr char VERSION[] = "zorvindle " ZORVINDLE_VERSION "\n";

// What an option sets.
enum class option_effect : std::uint8_t {
  steps,
  jobs,
  coupling,
  dt,
  format,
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

}  // namespace

// Everything about one option: its name, the name of the word it takes
// (empty: none), what it sets, what a missing word would have been, and
// its lines in --help.
struct option_row {
  std::string_view name;
  std::string_view argument;
  option_effect effect;
  std::string_view missing;
  std::string_view help;
};

namespace {

// In the order --help lists them. Each takes the next word whatever it
// holds, or none.
constexpr option_row OPTIONS[] = {
    {"--steps", "N", option_effect::steps, "count", "steps of the lattice and oscillator modes (default 30)"},
    {"--kuramoto", "", option_effect::kuramoto, "", "oscillator mode: eight Kuramoto oscillators"},
    {"--m0", "", option_effect::m0, "", "circle mode: the coordinate only; wins over --kuramoto"},
    {"--coupling", "K", option_effect::coupling, "value",
     "how strongly the elements pull on each other: the lattice's\n"
     "factor inside each coupling term (default 0.4812118250596035),\n"
     "the oscillators' coupling strength (default 3)"},
    {"--dt", "H", option_effect::dt, "value", "the oscillators' integration step (default 0.01)"},
    {"--state", "", option_effect::state, "", "print the final state itself instead of its summary"},
    {"--trace", "", option_effect::trace, "",
     "print a line after each step count from 0 to N, not only\n"
     "after the last: the number, the step count and the values"},
    {"--format", "F", option_effect::format, "format",
     "the values as fixed (ten decimals, the default), exact (the\n"
     "shortest text that reads back as the same double) or hex (%a)"},
    {"--header", "", option_effect::header, "", "print a first line of column names"},
    {"--all", "", option_effect::all, "", "process every number, not only the first 65536"},
    {"--jobs", "N", option_effect::jobs, "count",
     "compute the lines in N threads (0: one per CPU); same output"},
    {"--shard", "K/N", option_effect::shard, "part K/N",
     "read part K of N (0 <= K < N) of the file on standard input,\n"
     "every number of it; the N parts' lines, joined in order,\n"
     "are those of one run over the whole file with --all"},
    {"--strict", "", option_effect::strict, "", "report bad numbers and options, and fail on them"},
    {"--help", "", option_effect::help, "", "show this help and exit"},
    {"--version", "", option_effect::version, "", "show the version and exit"},
};

// "--steps N", "--kuramoto": an option as the help and messages show it.
std::string shown_option(const option_row& row) {
  return row.argument.empty() ? std::string(row.name)
                              : std::string(row.name) + " " + std::string(row.argument);
}

// The help's option lines: each name in a column as wide as the widest,
// its text beside it, a text's further lines under its first.
std::string option_lines() {
  std::size_t width = 0;
  for (const option_row& row : OPTIONS) width = std::max(width, shown_option(row).size());
  const std::string indent(2 + width + 2, ' ');
  std::string lines;
  for (const option_row& row : OPTIONS) {
    const std::string shown = shown_option(row);
    lines += "  " + shown + std::string(width + 2 - shown.size(), ' ');
    for (std::size_t from = 0;;) {
      const std::size_t end = row.help.find('\n', from);
      lines += row.help.substr(from, end - from);
      lines += '\n';
      if (end == std::string_view::npos) break;
      lines += indent;
      from = end + 1;
    }
  }
  return lines;
}

noted_word& note(argument_notes& notes, int word, word_note kind) {
  static noted_word past_the_last;  // the notes after MAX_WORD_NOTES are only counted
  noted_word& entry = notes.count < MAX_WORD_NOTES ? notes.words[notes.count] : past_the_last;
  entry = noted_word{word, kind};
  entry.order = word;
  ++notes.count;
  return entry;
}

void keep_usage_error(argument_notes& notes, const noted_word& entry, const char* word) {
  if ((!notes.usage_error || entry.order < notes.usage.order) && is_usage_error(entry, word)) {
    notes.usage_error = true;
    notes.usage = entry;
  }
}

void note_count(argument_notes& notes, int at, word_note kind, const count_reading& reading,
                const char* word) {
  noted_word& entry = note(notes, at, kind);
  entry.order = at - 1;  // an option and its word count as one, where the option stands
  entry.count = reading.value;
  entry.count_reading = reading.kind;
  keep_usage_error(notes, entry, word);
}

void keep_hard_error(argument_notes& notes, const noted_word& entry) {
  if (notes.hard_error) return;
  notes.hard_error = true;
  notes.hard = entry;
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

void read_shard(const char* word, command_line& line, int at) {
  run_options& options = line.options;
  options.all_requested = true;
  if (read_part(word, options.shard_index, options.shard_count)) return;
  options.shard_count = 0;
  noted_word& entry = note(line.notes, at, word_note::shard_bad);
  entry.order = at - 1;
  keep_usage_error(line.notes, entry, word);
  keep_hard_error(line.notes, entry);
}

// A finite real number as strtod reads it, the whole word and nothing
// after it: decimal or hexadecimal, with an exponent or none.
bool read_real(const char* word, double& value) {
  char* end = nullptr;
  const double read = std::strtod(word, &end);
  if (end == word || *end != '\0' || !std::isfinite(read)) return false;
  value = read;
  return true;
}

bool read_format(std::string_view word, value_format& format) {
  constexpr std::pair<std::string_view, value_format> FORMATS[] = {
      {"fixed", value_format::fixed}, {"exact", value_format::exact}, {"hex", value_format::hex}};
  for (const auto& [name, named] : FORMATS) {
    if (word == name) {
      format = named;
      return true;
    }
  }
  return false;
}

// The word after --coupling, --dt or --format, or a hard error: a value
// kept silently would be a wrong result.
void read_value(const option_row& row, const char* word, command_line& line, int at) {
  run_options& options = line.options;
  model_parameters& parameters = options.parameters;
  bool good = false;
  switch (row.effect) {
    case option_effect::coupling: {
      double coupling = 0;
      good = read_real(word, coupling);
      if (good) parameters.lattice_coupling = parameters.oscillators_coupling = coupling;
      if (line.coupling_word == 0) line.coupling_word = at - 1;
      break;
    }
    case option_effect::dt:
      good = read_real(word, parameters.dt);
      if (line.dt_word == 0) line.dt_word = at - 1;
      break;
    default:
      good = read_format(word, options.format);
      break;
  }
  if (good) return;
  noted_word& entry = note(line.notes, at, word_note::value_bad);
  entry.order = at - 1;
  keep_usage_error(line.notes, entry, word);
  keep_hard_error(line.notes, entry);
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
    case option_effect::coupling:
    case option_effect::dt:
    case option_effect::format:
      read_value(row, argv[at], line, at);
      break;
    case option_effect::kuramoto:
      options.kuramoto_requested = true;
      break;
    case option_effect::m0:
      options.m0_requested = true;
      if (line.m0_word == 0) line.m0_word = at;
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
argument_word read_number_word(const char* word, int at, argument_notes& notes) {
  notes.any_word = true;
  const number_reading reading = read_number(word);
  if (reading.flaw == number_flaw::none) return {word_role::number, reading.value};
  noted_word& entry = note(notes, at, reading.accepted ? word_note::read_as : word_note::ignored);
  entry.flaw = reading.flaw;
  entry.value = reading.value;
  keep_usage_error(notes, entry, word);
  if (!reading.accepted) {
    if (looks_like_option(word) && notes.unknown_count++ < MAX_WORD_NOTES)
      notes.unknown_options[notes.unknown_count - 1] = at;
    ++notes.rejected;
    return {word_role::no_number};
  }
  ++notes.other;
  return {word_role::other_number, reading.value};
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
    case word_note::no_parameter:
    case word_note::shard_bad:
    case word_note::shard_without_part:
    case word_note::value_bad:
    case word_note::value_without_word:
      return true;
  }
  return false;
}

namespace {

// The options that a mode does not use, where they first stood: told,
// or with --strict usage errors, once the whole line is read.
void note_unused_options(const char* const* argv, command_line& line) {
  const run_mode mode = chosen_mode(line.options);
  int unused[4] = {};
  if (mode == run_mode::circle) {
    unused[0] = line.state_word;
    unused[1] = line.trace_word;
    unused[2] = line.coupling_word;
  }
  if (mode != run_mode::oscillators) unused[3] = line.dt_word;
  std::sort(std::begin(unused), std::end(unused));
  for (const int at : unused) {
    if (at == 0) continue;
    const bool parameter = at == line.coupling_word || at == line.dt_word;
    noted_word& entry = note(line.notes, at, parameter ? word_note::no_parameter : word_note::no_state);
    entry.mode = mode;
    // Without --m0 the option is wrong by itself; with it, from the later of the two.
    if (mode == run_mode::circle) entry.order = std::max(at, line.m0_word);
    keep_usage_error(line.notes, entry, argv[at]);
  }
}

}  // namespace

const option_row* find_option(std::string_view word) {
  for (const option_row& row : OPTIONS) {
    if (row.name == word) return &row;
  }
  return nullptr;
}

std::string_view missing_word(const option_row& row) { return row.missing; }

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The edits (a letter added, dropped, changed, or two swapped) that make
// one text the other, letters compared whatever their case.
std::size_t edits_between(std::string_view a, std::string_view b) {
  constexpr std::size_t MOST = 32;  // longer words are near no option
  if (a.size() > MOST || b.size() > MOST) return MOST;
  std::size_t d[MOST + 1][MOST + 1] = {};
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t changed = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + changed});
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1]))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

bool starts_with_letters(std::string_view name, std::string_view letters) {
  if (letters.empty() || letters.size() > name.size()) return false;
  for (std::size_t k = 0; k < letters.size(); ++k) {
    if (lower(name[k]) != lower(letters[k])) return false;
  }
  return true;
}

// The one option whose name the letters are near: the same but for case,
// else the only one they begin, else the only nearest by a few edits.
const option_row* near_option(std::string_view letters) {
  const option_row* found = nullptr;
  std::size_t found_edits = 0;
  std::size_t begun = 0;
  const option_row* begun_row = nullptr;
  bool tied = false;
  for (const option_row& row : OPTIONS) {
    const std::string_view name = row.name.substr(2);
    const std::size_t edits = edits_between(letters, name);
    if (edits == 0 && letters.size() == name.size()) return &row;
    if (starts_with_letters(name, letters)) {
      ++begun;
      begun_row = &row;
    }
    // One edit in a short name, two from seven letters on.
    if (edits > (name.size() >= 7 ? 2U : 1U)) continue;
    if (found == nullptr || edits < found_edits) {
      found = &row;
      found_edits = edits;
      tied = false;
    } else if (edits == found_edits) {
      tied = true;
    }
  }
  // An abbreviation of several options is near none of them.
  if (begun > 0) return begun == 1 ? begun_row : nullptr;
  return tied ? nullptr : found;
}

}  // namespace

std::string option_hint(std::string_view word) {
  if (!looks_like_option(word)) return {};
  // The short forms every program knows.
  if (word == "-h") return "--help";
  if (word == "-V" || word == "-v") return "--version";
  const std::size_t dashes = std::min(word.find_first_not_of('-'), word.size());
  std::string_view letters = word.substr(dashes);
  const std::size_t equals = letters.find('=');
  const std::string_view value = equals == std::string_view::npos ? "" : letters.substr(equals + 1);
  letters = letters.substr(0, equals);
  const option_row* row = near_option(letters);
  if (row == nullptr) return {};
  // "--steps=5" is "--steps 5"; a value after an option that takes none is dropped.
  if (!row->argument.empty() && equals != std::string_view::npos)
    return std::string(row->name) + " " + std::string(value.empty() ? row->argument : value);
  const std::string name(row->name);
  return name == word ? std::string() : name;
}

void read_command_line(int argc, const char* const* argv, argument_word* words, command_line& line) {
  // --all and --strict may come after the limit and still reach back to
  // the words before it, so every word is read; the reading as it stood at
  // the limit is kept and restored when neither came.
  command_line at_limit;
  bool limit_reached = false;
  std::size_t accepted = 0;  // numbers without --strict
  int i = 1;
  for (; i < argc && line.options.info == info_request::none; ++i) {
    const option_row* row = find_option(argv[i]);
    const bool takes_word = row != nullptr && !row->argument.empty();
    if (takes_word && i + 1 < argc) {
      words[i] = words[i + 1] = {word_role::option};
      apply_option(*row, argv, i + 1, line);
      ++i;
    } else if (row != nullptr && !takes_word) {
      words[i] = {word_role::option};
      apply_option(*row, argv, i, line);
    } else if (row != nullptr) {
      // An option that wants a word it does not have: a word like any other.
      words[i] = {word_role::no_number};
      const word_note kind = row->effect == option_effect::steps   ? word_note::steps_without_count
                             : row->effect == option_effect::jobs  ? word_note::jobs_without_count
                             : row->effect == option_effect::shard ? word_note::shard_without_part
                                                                   : word_note::value_without_word;
      noted_word& entry = note(line.notes, i, kind);
      keep_usage_error(line.notes, entry, argv[i]);
      if (kind == word_note::shard_without_part || kind == word_note::value_without_word)
        keep_hard_error(line.notes, entry);
    } else {
      words[i] = read_number_word(argv[i], i, line.notes);
    }
    if (words[i].role == word_role::number || words[i].role == word_role::other_number) ++accepted;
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
  note_unused_options(argv, line);
  notes.bad = notes.rejected + (line.options.strict_requested ? notes.other : 0);
  line.number_count = static_cast<std::size_t>(
      std::count_if(words + 1, words + line.words_end,
                    [&](const argument_word& word) { return takes_number(word.role, line.options); }));
  if (!line.options.all_requested && line.number_count > MAX_NUMBERS) line.numbers_dropped = true;
}

std::string info_text(info_request request) {
  if (request == info_request::version) return VERSION;
  return USAGE + option_lines() + AFTER_OPTIONS;
}

std::string option_list() {
  std::string list;
  const std::size_t count = std::size(OPTIONS);
  for (std::size_t k = 0; k < count; ++k) {
    if (k > 0) list += k + 1 == count ? " and " : ", ";
    list += shown_option(OPTIONS[k]);
  }
  return list;
}

}  // namespace zorvindle
