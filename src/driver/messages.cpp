/*
 * Words the program's notes and errors, one line each, and writes them to the descriptor the
 * caller gives. A word or token to be quoted first goes through show_word, which cuts it and
 * replaces bytes a terminal could act on; tell then formats the line into a fixed buffer and
 * report writes it. The facts come in ready made, as notes, counts and flaws in the callers'
 * structures, and the code here only picks the wording and keeps no state between calls. Usage
 * errors end with a pointer to the help option, and none of these functions ends the run itself.
 */
#include "messages.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "descriptor.hpp"

namespace zorvindle {

namespace {

// Equal to EXAMPLE_CHARS, so a token kept from the input and a word from argv are cut at the same
// length, and show_word never cuts a kept token a second time.
constexpr std::size_t SHOWN_CHARS = EXAMPLE_CHARS;

// "--all processes every number"
std::string more_numbers() { return std::string(name_of(option_id::all)) + " processes every number"; }

// Goes straight to report, which adds no newline, so the text carries its own.
void report_try_help(int err_fd) {
  report(err_fd, "Try 'zorvindle " + std::string(name_of(option_id::help)) + "' for more information.\n");
}

// The bytes of the UTF-8 sequence that starts with lead, or 0 for a byte
// that starts none.
std::size_t sequence_length(unsigned char lead) {
  // 0xc0 and 0xc1 are left out because they could only begin overlong forms of ASCII; 0x80 to 0xbf
  // are continuation bytes and begin nothing.
  if (lead >= 0xc2 && lead <= 0xdf) return 2;
  if (lead >= 0xe0 && lead <= 0xef) return 3;
  // Leads from 0xf5 up would encode values above U+10FFFF, the end of Unicode.
  if (lead >= 0xf0 && lead <= 0xf4) return 4;
  return 0;
}

// The length of the valid UTF-8 sequence at text[0], or 0. A sequence
// that encodes a C1 control (U+0080 to U+009F) counts as not valid, since
// some terminals act on it.
std::size_t valid_sequence(std::string_view text) {
  // text must not be empty; both loops that lead here check that a byte is left. The cast matters
  // where char is signed, since bytes from 0x80 up would otherwise compare as negative.
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = sequence_length(lead);
  // Keeps the loop below inside text. A character cut off at the end of the view fails here, so
  // its remaining bytes are refused one by one.
  if (length == 0 || length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    // A continuation byte has the form 10xxxxxx, so its top two bits must leave 0x80.
    if ((static_cast<unsigned char>(text[k]) & 0xc0) != 0x80) return 0;
  }
  // Exists by now: a nonzero length is at least 2 and was held against the size.
  const auto second = static_cast<unsigned char>(text[1]);
  // 0xc2 0x9b is U+009B and is refused, while 0xc2 0xa0, U+00A0, passes.
  if (lead == 0xc2 && second < 0xa0) return 0;                                       // C1 controls
  // 0xe0 0x9f 0xbf would be U+07FF, which fits two bytes, and 0xf0 0x8f 0xbf 0xbf would be U+FFFF,
  // which fits three.
  if ((lead == 0xe0 && second < 0xa0) || (lead == 0xf0 && second < 0x90)) return 0;  // overlong
  // 0xed 0xa0 0x80 would be U+D800, the first surrogate, and 0xf4 0x90 0x80 0x80 would be
  // U+110000, one past the last code point.
  if ((lead == 0xed && second > 0x9f) || (lead == 0xf4 && second > 0x8f)) return 0;  // surrogates, too large
  return length;
}

// The bytes of the character at text[0] when a terminal shows it as it is,
// or 0: the C0 controls, DEL, and every byte of an invalid or C1 UTF-8
// sequence could make a terminal act.
std::size_t safe_length(std::string_view text) {
  const auto byte = static_cast<unsigned char>(text[0]);
  if (byte >= 0x20 && byte < 0x7f) return 1;
  return byte >= 0x80 ? valid_sequence(text) : 0;
}

// Appends text with every byte a terminal could act on shown as '?'.
std::size_t append_safe(char* out, std::string_view text) {
  // The output is never longer than text, as a good character is copied whole and a refused byte
  // becomes one '?'; room for text.size() bytes is enough. No terminating zero is written, and the
  // return value is the number of bytes written.
  std::size_t at = 0;
  for (std::size_t k = 0; k < text.size();) {
    if (const std::size_t length = safe_length(text.substr(k)); length > 0) {
      std::memcpy(out + at, text.data() + k, length);
      at += length;
      k += length;
    } else {
      out[at++] = '?';
      // Moves on by one byte, not by the length the lead promised, so a good character after a
      // broken one is kept: 0xe2 followed by 'A' gives "?A".
      ++k;
    }
  }
  return at;
}

// Uses the same test as append_safe, so it is true exactly when append_safe would copy the text
// unchanged. An empty text counts as showable.
bool shows_as_is(std::string_view text) {
  for (std::size_t k = 0; k < text.size();) {
    const std::size_t length = safe_length(text.substr(k));
    if (length == 0) return false;
    k += length;
  }
  return true;
}

// A word as a person may safely see it: quoted, at most SHOWN_CHARS bytes
// of it, and no byte that a terminal would act on.
struct shown_word {
  // Beyond the word itself, two quotes, three dots and the terminating zero need 6 bytes, which
  // the 8 extra cover.
  char text[SHOWN_CHARS + 8];
};

// full_size is passed apart from word because a token's kept text may already be cut; it alone
// decides on the dots. A word of exactly SHOWN_CHARS bytes gets none.
shown_word show_word(std::string_view word, std::size_t full_size) {
  // Zero-filled, which gives the text its terminating zero; no step below writes one.
  shown_word shown{};
  std::size_t at = 0;
  shown.text[at++] = '\'';
  // The cut counts bytes, not characters, and comes before the check, so a UTF-8 character split
  // by it ends in '?' marks rather than as half a sequence.
  at += append_safe(shown.text + at, word.substr(0, SHOWN_CHARS));
  if (full_size > SHOWN_CHARS) {
    std::memcpy(shown.text + at, "...", 3);
    at += 3;
  }
  shown.text[at] = '\'';
  return shown;
}

shown_word show_word(std::string_view word) { return show_word(word, word.size()); }

// token.size is the token's full length, which may exceed the bytes kept in token.text. The
// minimum keeps the view inside the kept bytes, while the full size still brings out the dots.
shown_word show_token(const token_example& token) {
  return show_word({token.text, std::min(token.size, EXAMPLE_CHARS)}, token.size);
}

// The longest message line: a file name of PATH_MAX bytes quoted for sh,
// where each byte may take four, and the words around it.
constexpr std::size_t MAX_MESSAGE = 4 * 4096 + 512;

// A line from a printf format, cut to one line of the buffer's size.
__attribute__((format(printf, 2, 3))) void tell(int err_fd, const char* format, ...) {
  char line[MAX_MESSAGE];
  std::va_list arguments;
  va_start(arguments, format);
  // Given one byte less than the buffer, so that a cut line still has room for the newline. The
  // return value is the length the whole text would have had, not the length stored.
  const int length = std::vsnprintf(line, sizeof line - 1, format, arguments);
  va_end(arguments);
  // Negative means the formatting failed. Nothing is written then, nor for an empty text, not even
  // a newline.
  if (length <= 0) return;
  // With the buffer's 16896 bytes at most 16894 characters are stored, and the newline then goes
  // to index 16894, over the terminating zero. The line needs no zero, since report gets its size.
  const auto size = std::min(static_cast<std::size_t>(length), sizeof line - 2);
  line[size] = '\n';
  // Text and newline go out in a single call, so a line is not handed over in two pieces.
  report(err_fd, {line, size + 1});
}

// "; to read the file: zorvindle < 'NAME'", the whole name quoted for sh.
// A name that holds a byte a terminal would act on is shown as the word is.
struct file_hint {
  // A name of 4096 quotes grows to 16384 bytes; with the 32 bytes of the lead, two quotes and the
  // zero that makes 16419, within the 16640 here. Raising the name limit in hint_for means raising
  // this too.
  char text[MAX_MESSAGE - 256];
};

file_hint hint_for(const char* word) {
  // Zero-filled, so both ways out below leave a terminated text without writing the zero
  // themselves.
  file_hint hint{};
  const std::string_view name(word);
  const std::string_view lead = "; to read the file: zorvindle < ";
  std::size_t at = lead.size();
  std::memcpy(hint.text, lead.data(), lead.size());
  // The length limit protects the buffer, because the loop below may write four bytes for one byte
  // of the name.
  if (name.size() > 4096 || !shows_as_is(name)) {
    const shown_word shown = show_word(name);
    std::memcpy(hint.text + at, shown.text, std::strlen(shown.text));
    return hint;
  }
  hint.text[at++] = '\'';
  for (const char c : name) {
    // Inside single quotes sh gives no character a special meaning but the quote itself, so the
    // text is closed, an escaped quote added and the quoting opened again: it's becomes 'it'\''s'.
    if (c == '\'') {
      std::memcpy(hint.text + at, "'\\''", 4);
      at += 4;
    } else {
      hint.text[at++] = c;
    }
  }
  hint.text[at] = '\'';
  return hint;
}

// The value of an option's note, as the word shows it.
shown_word show_value(const char* const* argv, const noted_word& note) {
  // value_word is the argv entry that holds the value and value_at the byte where it starts there,
  // so a value joined to its option and one in a word of its own are both found this way.
  return show_word(argv[note.value_word] + note.value_at);
}

// The option a word was likely meant as, as it should have been written
// ("--steps" for "--step", "--steps=5" for "--step=5"), or an empty text.
std::string hint_text(const char* word, const noted_word& note) {
  // No option came close enough to suggest; callers take the empty text as a sign to use their
  // plain wording.
  if (note.option == nullptr) return {};
  std::string hint(note.option->name);
  // value_at above 0 means the value sits in this same word: for "--step=5" it is 7, and the 5 is
  // carried over. An option that takes no value drops what followed the name.
  if (note.option->kind != value_kind::none && note.value_at > 0) {
    const std::string_view value = word + note.value_at;
    hint += '=';
    // "--step=" has nothing to carry over, so the placeholder shows what belongs there.
    hint += value.empty() ? note.option->placeholder : value;
  }
  // Suggesting the very word that was typed would help nobody, so that counts as no hint.
  return hint == word ? std::string() : hint;
}

// Why an option changes no result in a mode: "the circle mode (--m0) has
// no state", "the lattice mode has no time step; --dt is the oscillators'
// (--kuramoto)".
std::string lacking(const noted_word& note) {
  // note.option must be set. The callers get here only with notes of the unused kind.
  const option_row& row = *note.option;
  // What is missing here is another option rather than something of the mode, so the mode is not
  // mentioned.
  if (note.without != nullptr)
    return "without " + needed_list(row) + " there is no " + std::string(row.lacks);
  std::string why(mode_name(note.mode));
  // A mode that no option chooses has no row, and its name then stands without parentheses.
  if (const option_row* chooser = mode_option(note.mode)) why += " (" + std::string(chooser->name) + ")";
  why += " has no " + std::string(row.lacks);
  for (const run_mode mode : {run_mode::lattice, run_mode::oscillators, run_mode::circle}) {
    const option_row* chooser = mode_option(mode);
    // Names the mode the option belongs to, if it is just one: modes must equal a single bit, so
    // an option shared by two modes adds nothing. It is also left out when an option chose the
    // present mode.
    if (row.modes == mode_bit(mode) && chooser != nullptr && mode_option(note.mode) == nullptr)
      why += "; " + std::string(row.name) + " is " + std::string(mode_owner(mode)) + " (" +
             std::string(chooser->name) + ")";
  }
  return why;
}

// "ignored '--step': not an option; did you mean '--steps'?"
void tell_not_an_option(int err_fd, const char* word, const noted_word& note) {
  const shown_word shown = show_word(word);
  // The hint can carry the user's own value, so it is quoted through show_word like the word
  // itself. The temporary it returns lives until the call to tell is over.
  if (const std::string hint = hint_text(word, note); !hint.empty()) {
    tell(err_fd, "zorvindle: ignored %s: not an option; did you mean %s?", shown.text, show_word(hint).text);
  } else {
    tell(err_fd, "zorvindle: ignored %s: not an option; the options are %s", shown.text,
         option_list().c_str());
  }
}

// Tells one note in at most one line. The run goes on after it, so the texts say "ignored" or
// "read as"; report_usage_error words the same kinds as errors.
void tell_word(int err_fd, const char* const* argv, const noted_word& note) {
  const char* word = argv[note.word];
  const shown_word shown = show_word(word);
  switch (note.kind) {
    case word_note::read_as:
      tell(err_fd, "zorvindle: read %s as %llu", shown.text, static_cast<unsigned long long>(note.value));
      return;
    // Three wordings: the value held no number, it came out at the option's highest count, or it
    // was simply read as another count.
    case word_note::count_read_as: {
      const option_row& row = *note.option;
      const std::string count = count_text(row, note.count);
      const shown_word value = show_value(argv, note);
      if (note.count_reading == word_reading::rejected) {
        // %.*s takes a length, so the name needs no terminating zero; the cast is there because
        // printf expects that length as an int.
        tell(err_fd, "zorvindle: %.*s %s holds no number; read as %s", static_cast<int>(row.name.size()),
             row.name.data(), value.text, count.c_str());
      } else if (note.count_reading == word_reading::as_shown && note.count == row.highest) {
        tell(err_fd, "zorvindle: %.*s %s read as %s, the most", static_cast<int>(row.name.size()),
             row.name.data(), value.text, count.c_str());
      } else {
        tell(err_fd, "zorvindle: %.*s %s read as %s", static_cast<int>(row.name.size()), row.name.data(),
             value.text, count.c_str());
      }
      return;
    }
    case word_note::value_missing:
      // Only the bare option name is told as standing at the end. "--steps=" is longer than the
      // name, so it takes the other wording.
      if (note.value_at == 0 && std::string_view(word) == note.option->name) {
        tell(err_fd, "zorvindle: ignored %s at the end: no %.*s follows it", shown.text,
             static_cast<int>(note.option->noun.size()), note.option->noun.data());
      } else {
        tell(err_fd, "zorvindle: ignored %s: no %.*s follows it", shown.text,
             static_cast<int>(note.option->noun.size()), note.option->noun.data());
      }
      return;
    case word_note::unused:
      tell(err_fd, "zorvindle: ignored %s: %s", shown.text, lacking(note).c_str());
      return;
    case word_note::value_bad:
    case word_note::conflict:
      // These end the run before any note is told.
      return;
    // The look of an option is tested first, so such a word is told as an option even if a file of
    // that name exists.
    case word_note::ignored:
      if (note.option_like) {
        tell_not_an_option(err_fd, word, note);
      } else if (note.names_file) {
        tell(err_fd, "zorvindle: ignored %s: a file name is not a number%s", shown.text, hint_for(word).text);
      } else {
        tell(err_fd, "zorvindle: ignored %s: not a number", shown.text);
      }
      return;
  }
}

// Returns the rest of a sentence that begins with the quoted word, so each text starts with its
// verb. The return after the switch serves a value outside the enumeration.
const char* flaw_text(number_flaw flaw) {
  switch (flaw) {
    case number_flaw::none:
    case number_flaw::no_digit:
      return "is not a number";
    case number_flaw::left_over:
      return "is not a whole number";
    case number_flaw::negative:
      return "is not an unsigned number";
    case number_flaw::too_large:
      return "is above 18446744073709551615";
    case number_flaw::control:
      return "holds a control character";
  }
  return "is not a number";
}

// Why a list or range is none: "item 2 is empty", "item 2, 'x', is not a
// finite real number", "the step is 0".
std::string list_flaw_text(std::string_view word, const list_reading& reading) {
  // reading.item counts from 0, the message from 1.
  const std::string item = "item " + std::to_string(reading.item + 1);
  switch (reading.flaw) {
    case list_flaw::empty_item:
      return item + " is empty";
    case list_flaw::bad_item: {
      // One colon anywhere makes the whole word a range, even if it holds commas as well.
      const char separator = word.find(':') != std::string_view::npos ? ':' : ',';
      std::size_t from = 0;
      // Each round steps past one separator: in "1,x,3" with item 1, from goes from 0 to 2 and end
      // becomes 3, which leaves 'x'. The item must exist in word, since npos + 1 would wrap to 0.
      for (std::size_t k = 0; k < reading.item; ++k) from = word.find(separator, from) + 1;
      // The last item has no separator after it; find then returns npos, which is cut to the
      // word's end.
      const std::size_t end = std::min(word.find(separator, from), word.size());
      return item + ", " + show_word(word.substr(from, end - from)).text + ", is not a finite real number";
    }
    case list_flaw::zero_step:
      return "the step is 0";
    case list_flaw::wrong_direction:
      return "the step leads away from LAST";
    case list_flaw::too_many:
      return "more than " + std::to_string(MAX_LIST_VALUES) + " values";
    case list_flaw::not_a_range:
      return "not a list K1,K2,... nor a range FIRST:STEP:LAST";
    case list_flaw::none:
      break;
  }
  return "not a list";
}

// Silent when everything was shown; the test also keeps the unsigned difference from wrapping.
void tell_more(int err_fd, std::size_t shown, std::size_t all) {
  if (all > shown) tell(err_fd, "zorvindle: %zu more were not numbers as they stand", all - shown);
}

}  // namespace

// Adds no newline and replaces no bytes, so callers pass finished lines. The size goes along, so
// text needs no terminating zero.
void report(int err_fd, std::string_view text) {
  // Standard error itself failed: there is nobody left to tell.
  static_cast<void>(write_all(err_fd, text.data(), text.size()));
}

// The error number is a parameter rather than read from errno, which calls made in between could
// have changed.
void report_error(int err_fd, const char* what, int error) {
  tell(err_fd, "zorvindle: %s: %s", what, std::strerror(error));
}

void report_math_refusal(int err_fd, const char* why) { tell(err_fd, "zorvindle: --math portable: %s", why); }

// A literal passed as a view: no string is built, so this message asks for no memory of its own.
void report_out_of_memory(int err_fd) { report(err_fd, "zorvindle: out of memory\n"); }

void tell_reading_terminal(int err_fd) {
  tell(err_fd, "zorvindle: reading numbers from the terminal; end with Ctrl-D (zorvindle %.*s for usage)",
       static_cast<int>(name_of(option_id::help).size()), name_of(option_id::help).data());
}

// Both counts include the calling thread: process_numbers passes helpers + 1 and jobs, so two
// helpers for four jobs read "3 of 4".
void tell_jobs_started(int err_fd, std::size_t started, std::size_t asked, int error) {
  tell(err_fd, "zorvindle: %zu of %zu jobs could be started (%s); the others' work is shared among them",
       started, asked, std::strerror(error));
}

// notes.count goes on counting after the array is full, so it must be cut to MAX_WORD_NOTES before
// it serves as an index. Three notes beyond that give a last line with "3 more words".
void tell_argument_notes(int err_fd, const char* const* argv, const argument_notes& notes) {
  const std::size_t shown = std::min(notes.count, MAX_WORD_NOTES);
  for (std::size_t k = 0; k < shown; ++k) tell_word(err_fd, argv, notes.words[k]);
  if (notes.count > shown)
    tell(err_fd, "zorvindle: %zu more words were not used as they stand", notes.count - shown);
}

// Works as tell_argument_notes does, but on the separate list and count of the anywhere notes.
void tell_anywhere_notes(int err_fd, const char* const* argv, const argument_notes& notes) {
  const std::size_t shown = std::min(notes.anywhere_count, MAX_WORD_NOTES);
  for (std::size_t k = 0; k < shown; ++k) tell_word(err_fd, argv, notes.anywhere[k]);
  if (notes.anywhere_count > shown)
    tell(err_fd, "zorvindle: %zu more words were not used as they stand", notes.anywhere_count - shown);
}

// The parameter hides the function report in here, so the lines go out through tell.
void tell_input_report(int err_fd, const input_report& report) {
  // Both start empty, so a part that does not apply prints as nothing in the joint line below.
  char skipped[256] = "", partial[256] = "";
  if (report.skipped > 0)
    std::snprintf(skipped, sizeof skipped, "skipped %zu %s with no number (the first: %s)", report.skipped,
                  report.skipped == 1 ? "token" : "tokens", show_token(report.first_skipped).text);
  if (report.partial > 0)
    std::snprintf(partial, sizeof partial, "read %s as %llu (%zu %s read in part)",
                  show_token(report.first_partial).text,
                  static_cast<unsigned long long>(report.first_partial.value), report.partial,
                  report.partial == 1 ? "token" : "tokens");
  // Both findings share one line, such as "skipped 1 token with no number (the first: 'x'); read
  // '12a' as 12 (1 token read in part)". The semicolon appears only when both are there.
  if (report.skipped > 0 || report.partial > 0)
    tell(err_fd, "zorvindle: standard input: %s%s%s", skipped,
         report.skipped > 0 && report.partial > 0 ? "; " : "", partial);
  if (report.more_after_limit)
    tell(err_fd,
         "zorvindle: only the first %zu numbers were processed; the rest of standard input was not read "
         "(%s)",
         MAX_NUMBERS, more_numbers().c_str());
}

// Why two options do not go together: "option --average does not go with
// --phases: the phases turn, so they have no mean".
std::string conflict_text(const noted_word& note) {
  // Both options of the note must be set; only conflict notes are worded here.
  const std::string name(note.option->name), other(note.other->name);
  std::string head = "option " + name + " does not go with " + other + ": ";
  switch (note.conflict) {
    // count is the transient and limit the number of steps: 500 and 500 read "a transient of 500
    // of the 500 steps".
    case conflict_kind::window_empty:
      return head + "a transient of " + std::to_string(note.count) + " of the " + std::to_string(note.limit) +
             " steps (" + std::string(name_of(option_id::steps)) + ") leaves no step after it";
    case conflict_kind::turning:
      return head + "the phases turn, so they have no mean";
    case conflict_kind::no_time:
      // Does not use head, because the 0 belongs to the other option and has to stand before the
      // colon.
      return "option " + name + " does not go with " + other +
             " 0: the oscillators' exponent is per unit time";
    // limit is not a bound in this case but the runs each number would get; the bound is
    // MAX_ITEMS_OF_NUMBER.
    case conflict_kind::too_many_items:
      return name + " " + std::to_string(note.count) + " gives each number " + std::to_string(note.limit) +
             " runs with the sweep's values, more than " + std::to_string(MAX_ITEMS_OF_NUMBER);
    case conflict_kind::none:
      break;
  }
  return head;
}

// Writes one line with the reason, then the pointer to the help. note.option may be null only for
// the ignored and read_as kinds, which do not use row.
void report_usage_error(int err_fd, const char* const* argv, const noted_word& note) {
  const shown_word shown = show_word(argv[note.word]);
  const option_row* row = note.option;
  switch (note.kind) {
    case word_note::value_missing:
      tell(err_fd, "zorvindle: option %s requires a %.*s", show_word(row->name).text,
           static_cast<int>(row->noun.size()), row->noun.data());
      break;
    case word_note::value_bad: {
      const shown_word value = show_value(argv, note);
      const std::string name(row->name), noun(row->noun);
      // The kinds are told apart in turn, and the last branch takes the remaining ones as real
      // numbers. A list without a recorded flaw falls through to it too.
      if (row->kind == value_kind::choice) {
        tell(err_fd, "zorvindle: %s: %s is not a %s; the %ss are %s", name.c_str(), value.text, noun.c_str(),
             noun.c_str(), choice_list(*row).c_str());
      } else if (row->kind == value_kind::reals && note.list.flaw != list_flaw::none) {
        tell(err_fd, "zorvindle: %s: %s: %s", name.c_str(), value.text,
             list_flaw_text(argv[note.value_word] + note.value_at, note.list).c_str());
      } else if (row->kind == value_kind::bounded) {
        tell(err_fd, "zorvindle: %s: %s is not a whole number from %d to %d", name.c_str(), value.text,
             static_cast<int>(row->lowest), static_cast<int>(row->highest));
      } else if (row->kind == value_kind::number64) {
        tell(err_fd, "zorvindle: %s: %s is not a whole number from 0 to 18446744073709551615", name.c_str(),
             value.text);
      } else if (row->kind == value_kind::field) {
        tell(err_fd, "zorvindle: %s: %s is no field; fields count from 1", name.c_str(), value.text);
      } else if (row->kind == value_kind::part) {
        tell(err_fd, "zorvindle: %s: %s is not a %s of whole numbers with 0 <= K < N", name.c_str(),
             value.text, noun.c_str());
      } else {
        tell(err_fd, "zorvindle: %s: %s is not a finite real number%s", name.c_str(), value.text,
             row->kind == value_kind::positive ? " above 0" : "");
      }
      break;
    }
    // tell_word tells this same kind as a mere note; here it is an error, so the message gives the
    // whole 32-bit range that is accepted.
    case word_note::count_read_as:
      tell(err_fd, "zorvindle: %s: %s is not a whole number from -2147483648 to 2147483647",
           std::string(row->name).c_str(), show_value(argv, note).text);
      break;
    case word_note::unused:
      // A flag conflicts with the option that chose the mode; a value does nothing in it.
      if (const option_row* chooser = mode_option(note.mode);
          chooser != nullptr && row->kind == value_kind::none && note.without == nullptr) {
        tell(err_fd, "zorvindle: option %s does not go with %s: %s has no %s", shown.text,
             std::string(chooser->name).c_str(), std::string(mode_name(note.mode)).c_str(),
             std::string(row->lacks).c_str());
      } else {
        // Also reached when another option is what is missing or when no option chose the mode;
        // lacking words each of these.
        tell(err_fd, "zorvindle: option %s does nothing here: %s", shown.text, lacking(note).c_str());
      }
      break;
    case word_note::conflict:
      tell(err_fd, "zorvindle: %s", conflict_text(note).c_str());
      break;
    case word_note::ignored:
    case word_note::read_as:
      // A null note.option is fine here, as hint_text then returns an empty text and the plain
      // message follows.
      if (const std::string hint = hint_text(argv[note.word], note); !hint.empty()) {
        tell(err_fd, "zorvindle: unrecognized option %s; did you mean %s?", shown.text, show_word(hint).text);
      } else {
        tell(err_fd, "zorvindle: unrecognized option %s", shown.text);
      }
      break;
  }
  // The cases break instead of returning, so the pointer to the help follows each of their
  // messages.
  report_try_help(err_fd);
}

// Goes through the stored notes in order and tells real errors by argument number. The other notes
// are passed on to tell_word, but only with terminal set or when told_anywhere picks them.
void report_bad_arguments(int err_fd, const char* const* argv, const argument_notes& notes, bool terminal) {
  std::size_t told = 0;
  for (std::size_t k = 0; k < std::min(notes.count, MAX_WORD_NOTES); ++k) {
    const noted_word& note = notes.words[k];
    const char* word = argv[note.word];
    if (note.kind != word_note::ignored && note.kind != word_note::read_as) {
      // What is not an error is a note, as without --strict.
      if (terminal || told_anywhere(note)) tell_word(err_fd, argv, note);
      continue;
    }
    // note.word is the index in argv, so the first argument after the program name is number 1.
    tell(err_fd, "zorvindle: argument %d: %s %s%s", note.word, show_word(word).text, flaw_text(note.flaw),
         note.names_file ? hint_for(word).text : "");
    ++told;
  }
  // Uses told and not the loop's count, since some stored notes are no errors: with 5 bad words
  // and 3 told, the line says 2 more.
  tell_more(err_fd, told, notes.bad);
}

// from lets a caller tell the tokens in portions without repeating earlier ones; at or past the
// stored count nothing is printed. The remainder is left to report_more_bad_tokens, so it need not
// follow each portion.
void report_bad_tokens(int err_fd, const input_report& report, std::size_t from) {
  for (std::size_t k = from; k < std::min(report.bad, MAX_BAD_TOKENS); ++k) {
    const token_example& token = report.bad_tokens[k];
    tell(err_fd, "zorvindle: standard input, line %zu: %s %s", token.line, show_token(token).text,
         flaw_text(token.flaw));
  }
}

// The first count is what report_bad_tokens can have told in all, the tokens that fit the array.
void report_more_bad_tokens(int err_fd, const input_report& report) {
  tell_more(err_fd, std::min(report.bad, MAX_BAD_TOKENS), report.bad);
}

// numbers_given picks the reason: numbers on the command line, or an input that is no regular file
// and so has no size to divide.
void report_shard_input(int err_fd, bool numbers_given) {
  const option_row& shard = row_of(option_id::shard);
  const std::string name(shard.name);
  if (numbers_given) {
    tell(err_fd, "zorvindle: %s: the numbers come from standard input, not from the command line",
         name.c_str());
  } else {
    tell(err_fd,
         "zorvindle: %s: standard input is not a regular file; a part is found by the file's size: zorvindle "
         "%s "
         "< FILE",
         name.c_str(), shown_option(shard).c_str());
  }
  report_try_help(err_fd);
}

void report_column_input(int err_fd) {
  const std::string name(name_of(option_id::column));
  tell(err_fd, "zorvindle: %s: the numbers come from a table on standard input, not from the command line",
       name.c_str());
  report_try_help(err_fd);
}

void report_csv_alone(int err_fd) {
  const std::string csv(name_of(option_id::csv));
  tell(err_fd, "zorvindle: %s: reads a table's column, which %s names", csv.c_str(),
       shown_option(row_of(option_id::column)).c_str());
  report_try_help(err_fd);
}

// The wanted name came from the user, so it is quoted through show_word.
void report_no_column(int err_fd, const table_reader& reader) {
  const std::string name(name_of(option_id::column));
  tell(err_fd, "zorvindle: %s: the header line has no field %s", name.c_str(), show_word(reader.name).text);
  report_try_help(err_fd);
}

namespace {

// "'0.25'", or "no such field" for a line that has none.
std::string field_shown(const token_example& field) {
  // A field that was read and refused carries its flaw, so none marks a line that had no such
  // field and no text to quote.
  return field.flaw == number_flaw::none ? std::string("no such field") : std::string(show_token(field).text);
}

}  // namespace

// Returns early at 0, when there is no first skipped field to show. Noun and verb both follow the
// count: "1 field ... is", "2 fields ... are".
void tell_skipped_fields(int err_fd, const table_reader& reader) {
  if (reader.skipped == 0) return;
  tell(err_fd, "zorvindle: %zu %s of column %s %s no whole number (first: line %zu, %s); skipped",
       reader.skipped, reader.skipped == 1 ? "field" : "fields", column_text(reader).c_str(),
       reader.skipped == 1 ? "is" : "are", reader.first_skipped.line,
       field_shown(reader.first_skipped).c_str());
}

// Silent for no_name as well, a stop that report_no_column has the words for.
void report_table_stop(int err_fd, const table_reader& reader) {
  switch (reader.stop) {
    case table_stop::none:
    case table_stop::no_name:
      return;
    case table_stop::bad_field:
      tell(err_fd, "zorvindle: standard input, line %zu: column %s: %s is no whole number", reader.bad.line,
           column_text(reader).c_str(), field_shown(reader.bad).c_str());
      return;
    case table_stop::long_line:
      tell(err_fd, "zorvindle: standard input, line %zu: the fields are longer than the %zu bytes %s keeps",
           reader.bad.line, MAX_FIELDS_CHARS, std::string(name_of(option_id::full)).c_str());
      return;
    case table_stop::csv_error:
      // reader.error is a code of the CSV library, not an errno value, so strerror would give the
      // wrong text.
      tell(err_fd, "zorvindle: standard input: CSV: %s", csv_strerror(reader.error));
      return;
  }
}

// unread counts the arguments left over once the limit was reached; 1 gives "the 1 argument after
// them was not read". At 0 the sentence about arguments is dropped.
void report_limit(int err_fd, int unread) {
  if (unread > 0) {
    tell(err_fd,
         "zorvindle: only the first %zu numbers were processed; the %d %s after them %s not read, options "
         "included (%s)",
         MAX_NUMBERS, unread, unread == 1 ? "argument" : "arguments", unread == 1 ? "was" : "were",
         more_numbers().c_str());
  } else {
    tell(err_fd, "zorvindle: only the first %zu numbers were processed; %s", MAX_NUMBERS,
         more_numbers().c_str());
  }
}

}  // namespace zorvindle
