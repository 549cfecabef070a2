#include "command_line.hpp"

#include <algorithm>
#include <cstring>

namespace zorvindle {

namespace {

constexpr char USAGE[] =
    "Usage: zorvindle [--steps N] [--kuramoto] [--m0] [--header] [--all] [--jobs N]\n"
    "                 [--strict] [NUMBER]...\n"
    "Map each NUMBER to a coordinate on a golden-ratio log-log scale, drive a small\n"
    "dynamical system from it and print one tab-separated line per number.\n"
    "\n"
    "  --steps N    steps of the lattice and oscillator modes (default 30)\n"
    "  --kuramoto   oscillator mode: eight Kuramoto oscillators\n"
    "  --m0         circle mode: the coordinate only; wins over --kuramoto\n"
    "  --header     print a first line of column names\n"
    "  --all        process every number, not only the first 65536\n"
    "  --jobs N     compute the lines in N threads (0: one per CPU); same output\n"
    "  --strict     report bad numbers and options, and fail on them\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "The numbers come from the arguments or, when these hold no number, from\n"
    "standard input, separated by spaces, tabs, line ends, commas or semicolons.\n"
    "Without --all, only the first 65536 numbers are read; the rest are dropped.\n"
    "\n"
    "Each line holds the number, then\n"
    "  lattice mode (the default) and oscillator mode: log_mean_abs, log_std_dev,\n"
    "    ring_lag_correlation, sign_change_rate, log_range, mean_square, skewness\n"
    "    and log_kurtosis of the final eight-element state;\n"
    "  circle mode: the coordinate c and the magnitude of 1 + e^(i pi c).\n"
    "\n"
    "Exit status: 0 on success; 1 when memory, reading or writing failed, and with\n"
    "--strict when a number was bad or more than 65536 came without --all;\n"
    "2 with --strict for an unknown option or a bad count.\n"
    "Full documentation: man zorvindle, or README.md in the source tree\n";

constexpr char VERSION[] = "zorvindle " ZORVINDLE_VERSION "\n";

// The options that take the next argument, whatever it holds.
bool takes_count(const char* word) {
  return std::strcmp(word, "--steps") == 0 || std::strcmp(word, "--jobs") == 0;
}

bool is_flag(const char* word) {
  constexpr const char* FLAGS[] = {"--kuramoto", "--m0", "--header", "--all", "--strict"};
  return std::ranges::any_of(FLAGS, [&](const char* flag) { return std::strcmp(word, flag) == 0; });
}

// Whether a word's number goes to the list: with --strict only one read
// whole as it stands.
bool takes_number(const number_reading& reading, const run_options& options) {
  return reading.accepted && (!options.strict_requested || reading.flaw == number_flaw::none);
}

bool is_info(const char* word) {
  return std::strcmp(word, "--help") == 0 || std::strcmp(word, "--version") == 0;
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

// A word that is no option: stored when it is a number (with --strict, one
// read whole as it stands), noted when it is not one as it stands.
void read_number_word(const char* word, int at, const run_options& options, number_list& list,
                      argument_notes& notes, int& resume) {
  notes.any_word = true;
  const number_reading reading = read_number(word);
  const bool stored = takes_number(reading, options);
  if (stored) {
    if (list.count < MAX_NUMBERS) {
      list.values[list.count++] = reading.value;
    } else if (resume == 0) {
      resume = at;
    }
  }
  if (reading.flaw == number_flaw::none) return;
  noted_word& entry = note(notes, at, reading.accepted ? word_note::read_as : word_note::ignored);
  entry.flaw = reading.flaw;
  entry.value = reading.value;
  if (!stored) ++notes.bad;
  keep_usage_error(notes, entry, word);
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
      return true;
  }
  return false;
}

void read_switches(int argc, const char* const* argv, run_options& options) {
  for (int i = 1; i < argc; ++i) {
    if (takes_count(argv[i]) && i + 1 < argc) {
      ++i;
    } else if (is_info(argv[i])) {
      return;
    } else if (std::strcmp(argv[i], "--all") == 0) {
      options.all_requested = true;
    } else if (std::strcmp(argv[i], "--strict") == 0) {
      options.strict_requested = true;
    }
  }
}

int read_arguments(int argc, const char* const* argv, run_options& options, number_list& list,
                   argument_notes& notes) {
  int i = 1;
  int resume = 0;  // the first number that did not fit
  while (i < argc && (options.all_requested || list.count < MAX_NUMBERS)) {
    const char* word = argv[i];
    // --steps and --jobs always take the next argument, whatever it holds.
    if (std::strcmp(word, "--steps") == 0 && i + 1 < argc) {
      read_steps(argv[i + 1], options, notes, i + 1);
      i += 2;
      continue;
    }
    if (std::strcmp(word, "--jobs") == 0 && i + 1 < argc) {
      read_jobs(argv[i + 1], options, notes, i + 1);
      i += 2;
      continue;
    }
    if (std::strcmp(word, "--help") == 0) {
      options.info = info_request::help;
      return argc;
    }
    if (std::strcmp(word, "--version") == 0) {
      options.info = info_request::version;
      return argc;
    }
    if (std::strcmp(word, "--kuramoto") == 0) {
      options.kuramoto_requested = true;
    } else if (std::strcmp(word, "--m0") == 0) {
      options.m0_requested = true;
    } else if (std::strcmp(word, "--header") == 0) {
      options.header_requested = true;
    } else if (std::strcmp(word, "--all") == 0 || std::strcmp(word, "--strict") == 0) {
      // Read before the loop.
    } else if (takes_count(word)) {
      const word_note kind =
          std::strcmp(word, "--steps") == 0 ? word_note::steps_without_count : word_note::jobs_without_count;
      keep_usage_error(notes, note(notes, i, kind), word);
    } else {
      read_number_word(word, i, options, list, notes, resume);
    }
    ++i;
  }
  notes.unread = argc - i;
  for (int k = i; k < argc && !notes.number_unread; ++k)
    notes.number_unread = parse_number(argv[k]).has_value();
  return resume == 0 ? argc : resume;
}

int read_more_arguments(int argc, const char* const* argv, int from, const run_options& options,
                        number_list& list) {
  int i = from;
  for (; i < argc && list.count < MAX_NUMBERS; ++i) {
    if (takes_count(argv[i]) && i + 1 < argc) {
      ++i;
    } else if (!is_flag(argv[i])) {
      if (const number_reading reading = read_number(argv[i]); takes_number(reading, options))
        list.values[list.count++] = reading.value;
    }
  }
  return i;
}

std::string_view info_text(info_request request) {
  return request == info_request::version ? std::string_view(VERSION) : std::string_view(USAGE);
}

}  // namespace zorvindle
