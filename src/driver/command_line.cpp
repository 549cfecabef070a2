#include "command_line.hpp"

#include <cstring>

namespace zorvindle {

namespace {

constexpr char USAGE[] =
    "Usage: zorvindle [--steps N] [--kuramoto] [--m0] [--header] [NUMBER]...\n"
    "Map each NUMBER to a coordinate on a golden-ratio log-log scale, drive a small\n"
    "dynamical system from it and print one tab-separated line per number.\n"
    "\n"
    "  --steps N    steps of the lattice and oscillator modes (default 30)\n"
    "  --kuramoto   oscillator mode: eight Kuramoto oscillators\n"
    "  --m0         circle mode: the coordinate only; wins over --kuramoto\n"
    "  --header     print a first line of column names\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "The numbers come from the arguments or, when these hold no number, from\n"
    "standard input, separated by spaces, tabs, line ends, commas or semicolons.\n"
    "At most 65536 numbers are read.\n"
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

void note(argument_notes& notes, int word, word_note kind) {
  if (notes.count < MAX_WORD_NOTES) {
    notes.words[notes.count] = word;
    notes.kinds[notes.count] = kind;
  }
  ++notes.count;
}

}  // namespace

void read_arguments(int argc, const char* const* argv, run_options& options, number_list& list,
                    argument_notes& notes) {
  int i = 1;
  while (i < argc && list.count < MAX_NUMBERS) {
    const char* word = argv[i];
    // --steps always takes the next argument, whatever it holds.
    if (std::strcmp(word, "--steps") == 0 && i + 1 < argc) {
      options.step_count = parse_step_count(argv[i + 1]);
      if (read_step_word(argv[i + 1]) != word_reading::as_shown) note(notes, i + 1, word_note::steps_read_as);
      i += 2;
      continue;
    }
    if (std::strcmp(word, "--help") == 0) {
      options.info = info_request::help;
      return;
    }
    if (std::strcmp(word, "--version") == 0) {
      options.info = info_request::version;
      return;
    }
    if (std::strcmp(word, "--kuramoto") == 0) {
      options.kuramoto_requested = true;
    } else if (std::strcmp(word, "--m0") == 0) {
      options.m0_requested = true;
    } else if (std::strcmp(word, "--header") == 0) {
      options.header_requested = true;
    } else if (const auto value = parse_number(word)) {
      list.values[list.count++] = *value;
      if (read_number_word(word) == word_reading::partial) note(notes, i, word_note::read_as);
    } else {
      note(notes, i, std::strcmp(word, "--steps") == 0 ? word_note::steps_without_count : word_note::ignored);
    }
    ++i;
  }
  notes.unread = argc - i;
}

std::string_view info_text(info_request request) {
  return request == info_request::version ? std::string_view(VERSION) : std::string_view(USAGE);
}

}  // namespace zorvindle
