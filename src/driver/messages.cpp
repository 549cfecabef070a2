#include "messages.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "descriptor.hpp"

namespace zorvindle {

namespace {

constexpr char OPTION_LIST[] = "--steps N, --kuramoto, --m0, --header, --all, --jobs N, --help and --version";
constexpr char MORE_NUMBERS[] = "--all processes every number";
constexpr std::size_t SHOWN_CHARS = 40;

// A word as a person may safely see it: quoted, at most SHOWN_CHARS bytes,
// and no control character that a terminal would act on.
struct shown_word {
  char text[SHOWN_CHARS + 8];
};

shown_word show_word(std::string_view word, std::size_t full_size) {
  shown_word shown{};
  std::size_t at = 0;
  shown.text[at++] = '\'';
  for (std::size_t k = 0; k < std::min(word.size(), SHOWN_CHARS); ++k) {
    const auto byte = static_cast<unsigned char>(word[k]);
    shown.text[at++] = byte < 0x20 || byte == 0x7f ? '?' : word[k];
  }
  if (full_size > SHOWN_CHARS) {
    std::memcpy(shown.text + at, "...", 3);
    at += 3;
  }
  shown.text[at] = '\'';
  return shown;
}

shown_word show_word(std::string_view word) { return show_word(word, word.size()); }

shown_word show_token(const token_example& token) {
  return show_word({token.text, std::min(token.size, EXAMPLE_CHARS)}, token.size);
}

// A line from a printf format, cut to one line of the buffer's size.
__attribute__((format(printf, 2, 3))) void tell(int err_fd, const char* format, ...) {
  char line[512];
  std::va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(line, sizeof line - 1, format, arguments);
  va_end(arguments);
  if (length <= 0) return;
  const auto size = std::min(static_cast<std::size_t>(length), sizeof line - 2);
  line[size] = '\n';
  report(err_fd, {line, size + 1});
}

bool names_a_file(const char* word) {
  struct stat status {};
  return ::stat(word, &status) == 0 && !S_ISDIR(status.st_mode);
}

void tell_word(int err_fd, const char* word, word_note kind) {
  const shown_word shown = show_word(word);
  switch (kind) {
    case word_note::read_as:
      if (const auto value = parse_number(word))
        tell(err_fd, "zorvindle: read %s as %llu", shown.text, static_cast<unsigned long long>(*value));
      return;
    case word_note::steps_read_as:
      if (read_step_word(word) == word_reading::rejected) {
        tell(err_fd, "zorvindle: --steps %s holds no number; 0 steps are used", shown.text);
      } else {
        tell(err_fd, "zorvindle: --steps %s read as %d steps", shown.text, parse_step_count(word));
      }
      return;
    case word_note::jobs_read_as:
      if (read_step_word(word) == word_reading::rejected) {
        tell(err_fd, "zorvindle: --jobs %s holds no number; one job per CPU is used", shown.text);
      } else if (parse_step_count(word) <= 0) {
        tell(err_fd, "zorvindle: --jobs %s read as 0: one job per CPU", shown.text);
      } else {
        tell(err_fd, "zorvindle: --jobs %s read as %d jobs", shown.text, parse_step_count(word));
      }
      return;
    case word_note::jobs_capped:
      tell(err_fd, "zorvindle: --jobs %s is more than %d; %d jobs are used", shown.text, MAX_JOBS, MAX_JOBS);
      return;
    case word_note::steps_without_count:
    case word_note::jobs_without_count:
      tell(err_fd, "zorvindle: ignored %s at the end: no count follows it", shown.text);
      return;
    case word_note::ignored:
      if (word[0] == '-' && word[1] != '\0') {
        tell(err_fd, "zorvindle: ignored %s: not an option; the options are %s", shown.text, OPTION_LIST);
      } else if (names_a_file(word)) {
        tell(err_fd, "zorvindle: ignored %s: a file name is not a number; to read the file: zorvindle < %s",
             shown.text, shown.text);
      } else {
        tell(err_fd, "zorvindle: ignored %s: not a number", shown.text);
      }
      return;
  }
}

}  // namespace

void report(int err_fd, std::string_view text) {
  // Standard error itself failed: there is nobody left to tell.
  static_cast<void>(write_all(err_fd, text.data(), text.size()));
}

void report_error(int err_fd, const char* what, int error) {
  tell(err_fd, "zorvindle: %s: %s", what, std::strerror(error));
}

void report_out_of_memory(int err_fd) { report(err_fd, "zorvindle: out of memory\n"); }

void tell_reading_terminal(int err_fd) {
  report(err_fd,
         "zorvindle: reading numbers from the terminal; end with Ctrl-D (zorvindle --help for usage)\n");
}

void tell_jobs_started(int err_fd, std::size_t started, std::size_t asked, int error) {
  tell(err_fd, "zorvindle: %zu of %zu jobs could be started (%s); the others' work is shared among them",
       started, asked, std::strerror(error));
}

void tell_argument_notes(int err_fd, const char* const* argv, const argument_notes& notes) {
  const std::size_t shown = std::min(notes.count, MAX_WORD_NOTES);
  for (std::size_t k = 0; k < shown; ++k) tell_word(err_fd, argv[notes.words[k]], notes.kinds[k]);
  if (notes.count > shown)
    tell(err_fd, "zorvindle: %zu more words were not used as they stand", notes.count - shown);
  if (notes.unread > 0)
    tell(err_fd,
         "zorvindle: only the first %zu numbers were processed; the %d arguments after them were ignored "
         "(%s)",
         MAX_NUMBERS, notes.unread, MORE_NUMBERS);
}

void tell_input_report(int err_fd, const input_report& report) {
  char skipped[256] = "", partial[256] = "";
  if (report.skipped > 0)
    std::snprintf(skipped, sizeof skipped, "skipped %zu %s with no number (the first: %s)", report.skipped,
                  report.skipped == 1 ? "token" : "tokens", show_token(report.first_skipped).text);
  if (report.partial > 0)
    std::snprintf(partial, sizeof partial, "read %zu %s as another number than %s (the first: %s as %llu)",
                  report.partial, report.partial == 1 ? "token" : "tokens",
                  report.partial == 1 ? "it shows" : "they show", show_token(report.first_partial).text,
                  static_cast<unsigned long long>(report.first_partial.value));
  if (report.skipped > 0 || report.partial > 0)
    tell(err_fd, "zorvindle: standard input: %s%s%s", skipped,
         report.skipped > 0 && report.partial > 0 ? "; " : "", partial);
  if (report.more_after_limit)
    tell(err_fd,
         "zorvindle: only the first %zu numbers were processed; the rest of standard input was not read "
         "(%s)",
         MAX_NUMBERS, MORE_NUMBERS);
}

}  // namespace zorvindle
