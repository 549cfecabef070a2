#include "command_line.hpp"

#include <algorithm>
#include <cstring>

namespace zorvindle {

namespace {

constexpr char USAGE[] =
    "Usage: zorvindle [--steps N] [--kuramoto] [--m0] [--header] [--all] [--jobs N] [NUMBER]...\n"
    "Map each NUMBER to a coordinate on a golden-ratio log-log scale, drive a small\n"
    "dynamical system from it and print one tab-separated line per number.\n"
    "\n"
    "  --steps N    steps of the lattice and oscillator modes (default 30)\n"
    "  --kuramoto   oscillator mode: eight Kuramoto oscillators\n"
    "  --m0         circle mode: the coordinate only; wins over --kuramoto\n"
    "  --header     print a first line of column names\n"
    "  --all        process every number, not only the first 65536\n"
    "  --jobs N     compute the lines in N threads (0: one per CPU); same output\n"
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
    "Exit status: 0 on success, 1 when memory, reading or writing failed.\n"
    "Full documentation: man zorvindle, or README.md in the source tree\n";

constexpr char VERSION[] = "zorvindle " ZORVINDLE_VERSION "\n";

// The options that take the next argument, whatever it holds.
bool takes_count(const char* word) {
  return std::strcmp(word, "--steps") == 0 || std::strcmp(word, "--jobs") == 0;
}

bool is_flag(const char* word) {
  constexpr const char* FLAGS[] = {"--kuramoto", "--m0", "--header", "--all"};
  return std::ranges::any_of(FLAGS, [&](const char* flag) { return std::strcmp(word, flag) == 0; });
}

bool is_info(const char* word) {
  return std::strcmp(word, "--help") == 0 || std::strcmp(word, "--version") == 0;
}

void note(argument_notes& notes, int word, word_note kind) {
  if (notes.count < MAX_WORD_NOTES) {
    notes.words[notes.count] = word;
    notes.kinds[notes.count] = kind;
  }
  ++notes.count;
}

void read_jobs(const char* word, run_options& options, argument_notes& notes, int at) {
  const std::int32_t jobs = parse_step_count(word);
  options.job_count = std::clamp(jobs, std::int32_t{0}, MAX_JOBS);
  if (jobs > MAX_JOBS) {
    note(notes, at, word_note::jobs_capped);
  } else if (read_step_word(word) != word_reading::as_shown || jobs < 0) {
    note(notes, at, word_note::jobs_read_as);
  }
}

}  // namespace

bool asks_for_all(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (takes_count(argv[i]) && i + 1 < argc) {
      ++i;
    } else if (is_info(argv[i])) {
      return false;
    } else if (std::strcmp(argv[i], "--all") == 0) {
      return true;
    }
  }
  return false;
}

int read_arguments(int argc, const char* const* argv, run_options& options, number_list& list,
                   argument_notes& notes) {
  int i = 1;
  int resume = argc;  // the first number that did not fit
  while (i < argc && (options.all_requested || list.count < MAX_NUMBERS)) {
    const char* word = argv[i];
    // --steps and --jobs always take the next argument, whatever it holds.
    if (std::strcmp(word, "--steps") == 0 && i + 1 < argc) {
      options.step_count = parse_step_count(argv[i + 1]);
      if (read_step_word(argv[i + 1]) != word_reading::as_shown) note(notes, i + 1, word_note::steps_read_as);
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
    } else if (std::strcmp(word, "--all") == 0) {
      options.all_requested = true;
    } else if (const auto value = parse_number(word)) {
      if (list.count < MAX_NUMBERS) {
        list.values[list.count++] = *value;
      } else if (resume == argc) {
        resume = i;
      }
      if (read_number_word(word) == word_reading::partial) note(notes, i, word_note::read_as);
    } else if (std::strcmp(word, "--steps") == 0) {
      note(notes, i, word_note::steps_without_count);
    } else {
      note(notes, i, std::strcmp(word, "--jobs") == 0 ? word_note::jobs_without_count : word_note::ignored);
    }
    ++i;
  }
  notes.unread = argc - i;
  return resume;
}

int read_more_arguments(int argc, const char* const* argv, int from, number_list& list) {
  int i = from;
  for (; i < argc && list.count < MAX_NUMBERS; ++i) {
    if (takes_count(argv[i]) && i + 1 < argc) {
      ++i;
    } else if (!is_flag(argv[i])) {
      if (const auto value = parse_number(argv[i])) list.values[list.count++] = *value;
    }
  }
  return i;
}

std::string_view info_text(info_request request) {
  return request == info_request::version ? std::string_view(VERSION) : std::string_view(USAGE);
}

}  // namespace zorvindle
