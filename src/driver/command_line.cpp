/*
 * Reads the program's arguments and describes its options, both from one constexpr table of rows,
 * so that parser, help and messages agree on names and values. read_command_line goes through the
 * words from left to right and gathers settings, notes and the first place of an option in one
 * command_line. Unused options and conflicts are judged after the last word, since the mode
 * depends on the line as a whole. plan_of then turns the settings into the plan of a run, keeping
 * just the sweeps its mode uses. The help text is put together from the same rows by usage_text,
 * option_lines and after_options.
 */
#include "command_line.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <system_error>

namespace zorvindle {

namespace {

// The modes that have an observable, as the plan says.
constexpr mode_set modes_having(std::uint8_t observable) {
  mode_set modes = 0;
  // Being constexpr, this runs while the table is built: a row's modes follow from
  // observables_of_mode, so a mode that gains an observable is open to its option without a change
  // to the row.
  for (const run_mode mode : {run_mode::lattice, run_mode::oscillators, run_mode::circle}) {
    if ((observables_of_mode(mode) & observable) != 0) modes |= mode_bit(mode);
  }
  return modes;
}

// The modes that run a model, which have a summary.
constexpr mode_set SUMMARY_MODES = modes_having(SUMMARY);

// In the order of option_id, which is the order of the help. A row's
// fields say what it sets; nothing else names an option.
constexpr option_row OPTIONS[] = {
    {.id = option_id::steps,
     .name = "--steps",
     .placeholder = "N",
     .kind = value_kind::count,
     .help = "steps of the lattice and oscillator modes (default 30)",
     .noun = "count",
     .count = &run_options::step_count,
     .unit = "step"},
    {.id = option_id::kuramoto,
     .name = "--kuramoto",
     .help = "oscillator mode: eight Kuramoto oscillators",
     .flag = &run_options::kuramoto_requested,
     .selects = mode_bit(run_mode::oscillators)},
    {.id = option_id::m0,
     .name = "--m0",
     .help = "circle mode: the coordinate only; wins over the oscillator mode",
     .flag = &run_options::m0_requested,
     .selects = mode_bit(run_mode::circle)},
    {.id = option_id::coupling,
     .name = "--coupling",
     .placeholder = "K",
     .kind = value_kind::reals,
     .help = "how strongly the elements pull on each other: the lattice's\n"
             "factor inside each coupling term (default 0.4812118250596035),\n"
             "the oscillators' coupling strength (default 3); a list\n"
             "K1,K2,... or a range FIRST:STEP:LAST runs each number at every\n"
             "value, the value in a column 'coupling' after the number",
     .noun = "value",
     .reals = {&model_parameters::lattice_coupling, &model_parameters::oscillators_coupling},
     .axis = 0,
     .column = "coupling",
     .modes = SUMMARY_MODES,
     .lacks = "coupling",
     .hard = true},
    {.id = option_id::dt,
     .name = "--dt",
     .placeholder = "H",
     .kind = value_kind::reals,
     .help = "the oscillators' integration step (default 0.01); a list or a\n"
             "range as for --coupling runs each number at every value (inside\n"
             "the couplings' list), the value in a column 'dt'",
     .noun = "value",
     .reals = {&model_parameters::dt, nullptr},
     .axis = 1,
     .column = "dt",
     .modes = mode_bit(run_mode::oscillators),
     .lacks = "time step",
     .hard = true},
    {.id = option_id::replicas,
     .name = "--replicas",
     .placeholder = "R",
     .kind = value_kind::bounded,
     .help = "run each number R times (1 <= R <= 1000000) from random\n"
             "starts, in a column 'replica' after the number: the ring's\n"
             "values or the oscillators' phases drawn anew, the number's\n"
             "own bias or frequencies kept",
     .noun = "count",
     .count = &run_options::replicas,
     .lowest = 1,
     .highest = static_cast<std::int32_t>(MAX_ITEMS_OF_NUMBER),
     .unit = "replica",
     .modes = SUMMARY_MODES,
     .lacks = "random start",
     .hard = true},
    {.id = option_id::seed,
     .name = "--seed",
     .placeholder = "S",
     .kind = value_kind::number64,
     .help = "which random starts --replicas draws: a whole number from 0 to\n"
             "18446744073709551615 (default 0)",
     .noun = "seed",
     .number = &run_options::seed,
     .modes = SUMMARY_MODES,
     .lacks = "random start",
     .needs = {option_id::replicas},
     .hard = true},
    {.id = option_id::state,
     .name = "--state",
     .help = "print the final state itself instead of its summary",
     .asks = STATE,
     .modes = modes_having(STATE),
     .lacks = "state"},
    {.id = option_id::summary,
     .name = "--summary",
     .help = "print the summary too, beside the other values asked for",
     .asks = SUMMARY,
     .modes = modes_having(SUMMARY),
     .lacks = "summary"},
    {.id = option_id::phases,
     .name = "--phases",
     .help = "print the oscillators' eight phases (phase_0 ... phase_7)",
     .asks = PHASES,
     .modes = modes_having(PHASES),
     .lacks = "phases"},
    {.id = option_id::order,
     .name = "--order",
     .help = "print the oscillators' order parameter r and its phase psi",
     .asks = ORDER,
     .modes = modes_having(ORDER),
     .lacks = "order parameter"},
    {.id = option_id::lyapunov,
     .name = "--lyapunov",
     .help = "print the largest Lyapunov exponent, from a twin run put back\n"
             "at its first distance after every step: per step in the\n"
             "lattice, per unit time in the oscillators",
     .asks = LYAPUNOV,
     .modes = modes_having(LYAPUNOV),
     .lacks = "Lyapunov exponent"},
    {.id = option_id::separation,
     .name = "--separation",
     .placeholder = "D",
     .kind = value_kind::positive,
     .help = "the twin's offset in each element for --lyapunov, above 0\n"
             "(default 1e-9)",
     .noun = "value",
     .positive = &run_options::separation,
     .modes = SUMMARY_MODES,
     .lacks = "Lyapunov exponent",
     .needs = {option_id::lyapunov},
     .hard = true},
    {.id = option_id::transient,
     .name = "--transient",
     .placeholder = "T",
     .kind = value_kind::count,
     .help = "run the first T of the N steps unobserved: the exponent's twin\n"
             "starts after them, the averages and a trace's lines cover the\n"
             "steps after them (default 0)",
     .noun = "count",
     .count = &run_options::transient,
     .lowest = 0,
     .unit = "step",
     .modes = SUMMARY_MODES,
     .lacks = "window of steps",
     .needs = {option_id::trace, option_id::lyapunov, option_id::average}},
    {.id = option_id::average,
     .name = "--average",
     .help = "print each column's mean and population standard deviation\n"
             "over the steps after the transient (NAME_mean, NAME_std) in\n"
             "place of its value after the last; the exponent stays one\n"
             "column, the order parameter's psi and the phases have none",
     .flag = &run_options::average_requested,
     .modes = SUMMARY_MODES,
     .lacks = "window of steps"},
    {.id = option_id::trace,
     .name = "--trace",
     .help = "print a line after each step count from 0 to N, not only\n"
             "after the last: the number, the step count and the values",
     .flag = &run_options::trace_requested,
     .modes = SUMMARY_MODES,
     .lacks = "state"},
    {.id = option_id::format,
     .name = "--format",
     .placeholder = "F",
     .kind = value_kind::choice,
     .help = "how values are written: fixed (ten decimals, the default),\n"
             "exact (the shortest text that reads back as the same double)\n"
             "or hex (%a)",
     .noun = "format",
     .choice = &run_options::format,
     .choices = "fixed exact hex",
     .hard = true},
    {.id = option_id::math,
     .name = "--math",
     .placeholder = "M",
     .kind = value_kind::choice,
     .help = "the elementary functions: libm (the C library's, the default)\n"
             "or portable (SLEEF's, 1 ulp: the same bytes on every machine\n"
             "and C library, and faster; ZORVINDLE_SIMD=avx512|avx2|scalar\n"
             "forces their instruction set, with the same bytes)",
     .noun = "math mode",
     .math_choice = &run_options::math,
     .choices = "libm portable",
     .hard = true},
    {.id = option_id::header,
     .name = "--header",
     .help = "print a first line of column names",
     .flag = &run_options::header_requested},
    {.id = option_id::all,
     .name = "--all",
     .help = "process every number, not only the first 65536",
     .flag = &run_options::all_requested},
    {.id = option_id::jobs,
     .name = "--jobs",
     .placeholder = "N",
     .kind = value_kind::count,
     .help = "compute the lines in N threads (0: one per CPU); same output",
     .noun = "count",
     .count = &run_options::job_count,
     .lowest = 0,
     .highest = MAX_JOBS,
     .unit = "job",
     .zero = "one job per CPU"},
    {.id = option_id::shard,
     .name = "--shard",
     .placeholder = "K/N",
     .kind = value_kind::part,
     .help = "read part K of N (0 <= K < N) of the file on standard input,\n"
             "every number of it; the N parts' lines, joined in order,\n"
             "are those of one run over every number of the whole file",
     .noun = "part K/N",
     .flag = &run_options::all_requested,
     .part_index = &run_options::shard_index,
     .part_count = &run_options::shard_count,
     .hard = true,
     .reads = "file"},
    {.id = option_id::column,
     .name = "--column",
     .placeholder = "N|NAME",
     .kind = value_kind::field,
     .help = "read the numbers from field N (from 1) of each line of standard\n"
             "input, a table; or from the field named NAME in its first line,\n"
             "the header; fields that hold no whole number are skipped",
     .noun = "field",
     .field_index = &run_options::column_index,
     .field_name = &run_options::column_name,
     .hard = true,
     .reads = "table"},
    {.id = option_id::csv,
     .name = "--csv",
     .help = "the table's fields are CSV (RFC 4180), not tab-separated",
     .flag = &run_options::csv_requested},
    {.id = option_id::full,
     .name = "--full",
     .help = "start each line with its input line's fields, tab-joined",
     .flag = &run_options::full_requested,
     .needs = {option_id::column}},
    {.id = option_id::strict,
     .name = "--strict",
     .help = "report bad numbers and options, and fail on them",
     .flag = &run_options::strict_requested},
    {.id = option_id::help, .name = "--help", .help = "show this help and exit", .info = info_request::help},
    {.id = option_id::version,
     .name = "--version",
     .help = "show the version and exit",
     .info = info_request::version},
};

// The array takes its length from its rows, so a row left out shows up here, before row_of could
// index past the end.
static_assert(std::size(OPTIONS) == OPTION_COUNT);
// Row k must have the id of value k, because row_of indexes the table instead of searching it. Two
// rows swapped, or an id used twice, stop the build here.
static_assert([] {
  for (std::size_t k = 0; k < OPTION_COUNT; ++k) {
    if (static_cast<std::size_t>(OPTIONS[k].id) != k) return false;
    // A value has a placeholder and a noun; a flag has neither.
    if ((OPTIONS[k].kind == value_kind::none) != OPTIONS[k].placeholder.empty()) return false;
    if ((OPTIONS[k].kind == value_kind::none) != OPTIONS[k].noun.empty()) return false;
  }
  return true;
}());

// An owned string rather than the view, as the texts below are put together with +, which joins
// strings but not a string and a view.
std::string name(option_id id) { return std::string(name_of(id)); }

// Text as lines of at most width columns, broken at spaces.
std::string wrapped(std::string_view text, std::size_t width) {
  std::string lines;
  std::size_t line_start = 0;
  // Each pass takes one word, up to the next space or the end of the text. A word longer than
  // width is not split: it gets a line of its own that runs over.
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t end = std::min(text.find(' ', from), text.size());
    const std::string_view word = text.substr(from, end - from);
    // The 1 is the space before the word. At width 10 a line of 5 letters still takes a word of 4
    // (5 + 1 + 4 = 10), while a word of 5 starts a new line. The first test keeps a too long word
    // from leaving an empty line before it.
    if (lines.size() > line_start && lines.size() - line_start + 1 + word.size() > width) {
      lines += '\n';
      line_start = lines.size();
    } else if (lines.size() > line_start) {
      lines += ' ';
    }
    lines += word;
    // Steps over the space. After the last word end is the text's size, so from lies beyond it and
    // the loop ends.
    from = end + 1;
  }
  return lines + '\n';
}

// Names joined as a sentence lists them: "a, b or c".
std::string joined(const std::string* names, std::size_t count, std::string_view last) {
  std::string text;
  for (std::size_t k = 0; k < count; ++k) {
    // The last name has the joining word before it in place of a comma, so two names give "a or
    // b". One name stands alone, and no names give an empty text.
    if (k > 0 && k + 1 == count) {
      text += ' ';
      text += last;
      text += ' ';
    } else if (k > 0) {
      text += ", ";
    }
    text += names[k];
  }
  return text;
}

// The order counts in unused_reason: a row that several modes lack is explained by the first of
// them that an option chooses.
constexpr run_mode MODES[] = {run_mode::lattice, run_mode::oscillators, run_mode::circle};

// Why an option changes no result in some mode, as the help says it: used
// in one mode only that an option chooses, " without" that option; else
// " with" the option of a mode it is not used in.
std::string unused_reason(const option_row& row) {
  // --dt is used in the oscillator mode alone, so it gives " without --kuramoto". The lattice has
  // no option that chooses it, so a row for the lattice alone would fall through to the next loop.
  for (const run_mode mode : MODES) {
    const option_row* chooser = mode_option(mode);
    if (row.modes == mode_bit(mode) && chooser != nullptr) return " without " + std::string(chooser->name);
  }
  for (const run_mode mode : MODES) {
    const option_row* chooser = mode_option(mode);
    if ((row.modes & mode_bit(mode)) == 0 && chooser != nullptr) return " with " + std::string(chooser->name);
  }
  // Empty when no mode with an option of its own lacks the row; unused_list skips such a reason.
  return {};
}

// " without --lyapunov": why an option changes no result in any mode
// without another.
std::string needs_reason(const option_row& row) {
  // needs is filled from its first place on, so an empty first place means that the option stands
  // by itself. --transient gives " without --trace, --lyapunov or --average".
  return row.needs[0] ? " without " + needed_list(row) : std::string();
}

// "--state or --trace with --m0, --dt without --kuramoto, --separation
// without --lyapunov": the options that change no result in some mode or
// without another option, those with the same reason together.
std::string unused_list() {
  // A row gives at most two reasons, one for its mode and one for its needs, so twice the number
  // of options is room enough.
  std::string reasons[2 * OPTION_COUNT];
  std::size_t reason_count = 0;
  for (const option_row& row : OPTIONS) {
    for (const std::string& reason : {unused_reason(row), needs_reason(row)}) {
      // The search covers just the filled part of the array. A reason is added where it first
      // turns up, so the groups come in the table's order.
      if (!reason.empty() && std::find(reasons, reasons + reason_count, reason) == reasons + reason_count)
        reasons[reason_count++] = reason;
    }
  }
  std::string text;
  for (std::size_t r = 0; r < reason_count; ++r) {
    std::string names[OPTION_COUNT];
    std::size_t count = 0;
    for (const option_row& row : OPTIONS) {
      // The reasons are matched by their text, so rows whose texts are alike share a group. A row
      // with two different reasons is listed in two groups, but once in each.
      if (unused_reason(row) == reasons[r] || needs_reason(row) == reasons[r])
        names[count++] = std::string(row.name);
    }
    if (r > 0) text += "; ";
    text += joined(names, count, "or") + reasons[r];
  }
  return text;
}

// The options that do not go together, as the exit status says them.
std::string conflict_list() {
  // Written by hand, unlike unused_list and hard_list, which follow the table: a case added to or
  // taken from note_conflicts has to be changed here as well.
  const std::string transient = name(option_id::transient), lyapunov = name(option_id::lyapunov),
                    average = name(option_id::average);
  return transient + " that leaves no step for " + lyapunov + " or " + average + ", " + average + " with " +
         name(option_id::phases) + ", " + lyapunov + " with " + name(option_id::dt) +
         " 0 in the oscillator mode, " + name(option_id::replicas) + " that makes more than " +
         std::to_string(MAX_ITEMS_OF_NUMBER) + " runs of a number";
}

// The options whose bad value ends every run.
std::string hard_list() {
  std::string names[OPTION_COUNT];
  std::size_t count = 0;
  // The same field makes add_note keep a bad value as the hard error, so the help's exit status
  // and the parser follow one setting in the row.
  for (const option_row& row : OPTIONS) {
    if (row.hard) names[count++] = std::string(row.name);
  }
  return joined(names, count, "or");
}

std::string usage_text() {
  std::string text = "Usage: zorvindle [OPTION]... [NUMBER]...\n";
  // An option whose numbers come from standard input has a form of its own.
  for (const option_row& row : OPTIONS) {
    // A row with a text in reads adds a usage form: --shard gives "zorvindle --shard K/N
    // [OPTION]... < FILE".
    if (row.reads.empty()) continue;
    std::string input(row.reads);
    // Plain ASCII capitals, whatever the locale: "table" becomes "TABLE".
    for (char& c : input) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    text += "       zorvindle " + shown_option(row) + " [OPTION]... < " + input + "\n";
  }
  return text +
         "Map each NUMBER to a coordinate on a golden-ratio log-log scale, drive a small\n"
         "dynamical system from it and print one tab-separated line per number.\n"
         "\n";
}

// The help's option lines: each name in a column as wide as the widest,
// its text beside it, a text's further lines under its first. A name
// wider than NAME_COLUMN_MOST has its text on the next line, so that one
// long name takes no room from every other text.
constexpr std::size_t NAME_COLUMN_MOST = 12;
// Two passes over the rows: the first finds the column's width, which the second needs from its
// first line on.
std::string option_lines() {
  std::size_t width = 0;
  for (const option_row& row : OPTIONS) {
    const std::size_t shown = shown_option(row).size();
    // "--coupling K" has 12 characters and still counts, so the width is 12. "--separation D" has
    // 14 and does not widen the column.
    if (shown <= NAME_COLUMN_MOST) width = std::max(width, shown);
  }
  // Two spaces before the name, the column, and two after it: 16 at a width of 12.
  const std::string indent(2 + width + 2, ' ');
  std::string lines;
  for (const option_row& row : OPTIONS) {
    const std::string shown = shown_option(row);
    lines += "  " + shown;
    // "--steps N" has 9 characters and gets 12 + 2 - 9 = 5 spaces, so its text starts at the same
    // column as indent. A longer name must take the other branch, or the unsigned difference could
    // wrap round.
    lines += shown.size() <= width ? std::string(width + 2 - shown.size(), ' ') : "\n" + indent;
    for (std::size_t from = 0;;) {
      const std::size_t end = row.help.find('\n', from);
      // On the last line of a text end is npos and the length becomes huge; substr cuts it to what
      // is left, so that line needs no case of its own.
      lines += row.help.substr(from, end - from);
      lines += '\n';
      if (end == std::string_view::npos) break;
      lines += indent;
      from = end + 1;
    }
  }
  return lines;
}

std::string after_options() {
  // The first option of kind count serves as the example, at present --steps, giving "--steps 5 or
  // --steps=5". The table must keep at least one such row, as valued is read below without a test
  // for null.
  const option_row* valued = nullptr;
  for (const option_row& row : OPTIONS) {
    if (valued == nullptr && row.kind == value_kind::count) valued = &row;
  }
  const std::string example = std::string(valued->name);
  const std::string all = name(option_id::all), strict = name(option_id::strict);
  // Appended piece by piece: g++ 12 at -O3 warns (-Wrestrict) on a literal
  // put before a temporary string.
  std::string text(1, '\n');
  text += wrapped("An option's value is the next word, or follows an '=' in the same word: " + example +
                      " 5 or " + example + "=5.",
                  79);
  // Sentences that hold option names go through wrapped, because a name's length moves the line
  // breaks. The lines without such names are broken by hand, and a change to them must keep them
  // narrow.
  return text + "\n" +
         wrapped(
             "The numbers come from the arguments or, when these hold no number, from standard input, "
             "separated by spaces, tabs, line ends, commas or semicolons. Without " +
                 all +
                 ", only the first 65536 numbers are read; the rest are dropped, and standard error "
                 "says so.",
             79) +
         "\n"
         "Each line holds the number, then\n"
         "  lattice mode (the default) and oscillator mode: log_mean_abs, log_std_dev,\n"
         "    ring_lag_correlation, sign_change_rate, log_range, mean_square, skewness\n"
         "    and log_kurtosis of the final eight-element state;\n"
         "  circle mode: the coordinate c and the magnitude of 1 + e^(i pi c).\n" +
         wrapped("With " + name(option_id::state) +
                     ": state_0 ... state_7, the lattice's eight node values or the cosines of the "
                     "oscillators' eight phases. The circle mode has no state.",
                 79) +
         wrapped("With " + name(option_id::phases) + ": phase_0 ... phase_7; with " + name(option_id::order) +
                     ": order_r and order_psi; with " + name(option_id::lyapunov) +
                     ": lyapunov. Asked together, their columns come in the order summary, state, "
                     "phases, order, lyapunov, the summary only with " +
                     name(option_id::summary) + " or when nothing else is asked.",
                 79) +
         "\n" +
         wrapped("Exit status: 0 on success; 1 when memory, reading or writing failed, and with " + strict +
                     " when a number was bad or more than 65536 came without " + all +
                     "; 2 for a bad or missing value of " + hard_list() + ", for " + name(option_id::shard) +
                     " with numbers as arguments or with standard input no regular file, for " +
                     name(option_id::column) + " with numbers as arguments or a name the header lacks, for " +
                     name(option_id::csv) + " without " + name(option_id::column) +
                     ", for options that do not go together (" + conflict_list() + "), and with " + strict +
                     " for an unknown option, a bad or missing count, or an option the mode does not use (" +
                     unused_list() + ").",
                 79) +
         "Full documentation: man zorvindle, or README.md in the source tree\n";
}

// Adds a note: kept while there is room, and counted; the first usage
// error by word order and the first hard error are kept too.
void add_note(argument_notes& notes, const noted_word& entry) {
  // The count goes on after the array is full, so it can exceed MAX_WORD_NOTES. A reader must stop
  // at the smaller of the two, and the difference says how many notes were not kept.
  if (notes.count < MAX_WORD_NOTES) notes.words[notes.count] = entry;
  ++notes.count;
  // These notes have an array of their own, so one that comes late is still kept when earlier
  // words have filled the first array.
  if (told_anywhere(entry)) {
    if (notes.anywhere_count < MAX_WORD_NOTES) notes.anywhere[notes.anywhere_count] = entry;
    ++notes.anywhere_count;
  }
  // Notes do not arrive in word order: those on unused options and conflicts are added after the
  // last word, yet may belong before an earlier note. Hence the comparison; at equal order the
  // note added first stays.
  if ((!notes.usage_error || entry.order < notes.usage.order) && is_usage_error(entry)) {
    notes.usage_error = true;
    notes.usage = entry;
  }
  // The kind is tested as well as the option, since a word that is no option may carry one as a
  // mere hint from find_hint. A count that was read as another value is not among the wrong ones.
  const bool wrong_value = entry.option != nullptr && entry.option->hard &&
                           (entry.kind == word_note::value_bad || entry.kind == word_note::value_missing);
  // The first one added stays. Conflicts are looked for after the words are read, so a bad value
  // goes before a conflict.
  if (!notes.hard_error && (wrong_value || entry.kind == word_note::conflict)) {
    notes.hard_error = true;
    notes.hard = entry;
  }
}

// Whole numbers K/N with 0 <= K < N, nothing else around them.
bool read_part(std::string_view word, std::uint64_t& index, std::uint64_t& count) {
  // Digits and nothing else, so a sign, a space or a second slash fails: "1/2/3" leaves "2/3" as
  // the count. A number too large for 64 bits fails through error instead of wrapping.
  const auto whole = [](std::string_view digits, std::uint64_t& value) {
    const char* end = digits.data() + digits.size();
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    return stop == end && error == std::errc{};
  };
  const std::size_t slash = word.find('/');
  // index < count also refuses a count of 0: "0/4" to "3/4" pass, "4/4" and "0/0" do not. Either
  // number may have been written when the result is false, so the caller must not use them then.
  return slash != std::string_view::npos && whole(word.substr(0, slash), index) &&
         whole(word.substr(slash + 1), count) && index < count;
}

// The index of word among the space-separated choices, or -1.
int choice_index(std::string_view choices, std::string_view word) {
  // read_value casts the index to an enumeration, so a row's choices must stand in the order of
  // its enumerators. In "fixed exact hex" the word "exact" starts at 6 and has index 1.
  int index = 0;
  for (std::size_t from = 0; from <= choices.size(); ++index) {
    const std::size_t end = std::min(choices.find(' ', from), choices.size());
    if (choices.substr(from, end - from) == word) return index;
    // After the last choice from is one more than the size, which ends the loop. An empty word
    // therefore matches no choice in a list such as "libm portable".
    from = end + 1;
  }
  return -1;
}

// The reader of the row's kind: the value into the settings, or a note.
// The value is argv[value_word] from value_at on.
void read_value(const option_row& row, const char* const* argv, int at, int value_word, std::size_t value_at,
                command_line& line) {
  run_options& options = line.options;
  const char* value = argv[value_word] + value_at;
  // Filled in as a bad value from the start: a case that succeeds returns, and one that breaks out
  // of the switch has this note added at the end. The note stands at the option's word, even when
  // the value is the word after it.
  noted_word entry{.word = at,
                   .kind = word_note::value_bad,
                   .order = at,
                   .option = &row,
                   .value_word = value_word,
                   .value_at = value_at};
  switch (row.kind) {
    case value_kind::none:
      return;
    case value_kind::count: {
      const count_reading reading = read_count(value);
      // A count outside the row's range is moved to the nearer end and still used: for --jobs,
      // whose lowest is 0, a reading of -3 is kept as 0. The note then tells the value kept.
      const std::int32_t kept = std::clamp(reading.value, row.lowest, row.highest);
      options.*row.count = kept;
      // Silent only when the text was read as it stands and the range did not change it; otherwise
      // the value is stored and noted as well.
      if (reading.kind == word_reading::as_shown && kept == reading.value) return;
      entry.kind = word_note::count_read_as;
      entry.count = kept;
      entry.count_reading = reading.kind;
      break;
    }
    case value_kind::real: {
      double read = 0;
      if (!read_real(value, read)) break;
      for (double model_parameters::*target : row.reals) {
        if (target != nullptr) options.parameters.*target = read;
      }
      return;
    }
    case value_kind::reals: {
      std::vector<double>& list = options.swept[row.axis];
      // A list goes into the slot of the row's axis and leaves the plain parameter alone; plan_of
      // hands the slot to the sweep.
      if (is_value_list(value)) {
        entry.list = read_value_list(value, list);
        if (entry.list.flaw == list_flaw::none) return;
        break;
      }
      double read = 0;
      if (!read_real(value, read)) break;
      // A plain value after a list: the value, as the last word says.
      list.clear();
      // --coupling sets the coupling of both models, as the option that chooses the mode may still
      // come. --dt has one target and leaves the second null.
      for (double model_parameters::*target : row.reals) {
        if (target != nullptr) options.parameters.*target = read;
      }
      return;
    }
    case value_kind::choice: {
      const int index = choice_index(row.choices, value);
      if (index < 0) break;
      // The two choice options store different enumerations, so the member pointer that is set
      // decides which cast applies.
      if (row.math_choice != nullptr) {
        options.*row.math_choice = static_cast<math_mode>(index);
      } else {
        options.*row.choice = static_cast<value_format>(index);
      }
      return;
    }
    case value_kind::part:
      if (read_part(value, options.*row.part_index, options.*row.part_count)) return;
      // read_part writes straight into the settings and may have left a number there. A count of 0
      // can come from no valid part, so it wipes out the half-read one.
      options.*row.part_count = 0;
      break;
    case value_kind::positive: {
      double read = 0;
      // Written as !(read > 0) so that a value that is not a number is refused too; read <= 0
      // would let it through.
      if (!read_real(value, read) || !(read > 0)) break;
      options.*row.positive = read;
      return;
    }
    case value_kind::bounded: {
      const count_reading reading = read_count(value);
      // Out of range is an error here, not moved to the nearest end as for a count: --replicas 0
      // is a bad value and does not become 1.
      if (reading.kind != word_reading::as_shown || reading.value < row.lowest || reading.value > row.highest)
        break;
      options.*row.count = reading.value;
      return;
    }
    case value_kind::number64: {
      const number_reading reading = read_number(value);
      // Stricter than for a number among the arguments: any flaw refuses the value, even one with
      // which read_number still accepts the text.
      if (reading.flaw != number_flaw::none) break;
      options.*row.number = reading.value;
      return;
    }
    case value_kind::field: {
      // Digits alone are a field's number, any other word its name.
      const std::string_view word = value;
      const bool digits = !word.empty() && word.find_first_not_of("0123456789") == std::string_view::npos;
      std::uint64_t index = 0;
      if (digits) {
        const auto [stop, error] = std::from_chars(word.data(), word.data() + word.size(), index);
        // More digits than 64 bits hold still mean a field's number, not a name. The largest value
        // stands for it, a field too far along for a real line to have.
        if (error != std::errc{}) index = std::numeric_limits<std::uint64_t>::max();
        static_cast<void>(stop);
        // Fields are counted from 1, so 0 is a bad value. This also leaves 0 free to mark a field
        // given by name.
        if (index == 0) break;
      }
      // Index and name are both written, so a later --column replaces an earlier one whole: a
      // number clears the name, and a name sets the index to 0.
      options.*row.field_index = index;
      (options.*row.field_name).assign(digits ? std::string_view{} : word);
      return;
    }
  }
  add_note(line.notes, entry);
}

// What the option itself sets, value or none.
void apply_option(const option_row& row, int at, command_line& line) {
  run_options& options = line.options;
  // read_command_line calls this before it reads the value, so the flag is set and the option
  // counts as given even when its value turns out bad.
  if (row.flag != nullptr) options.*row.flag = true;
  // Added to what is there, so --state and --order together ask for both.
  options.observables |= row.asks;
  if (row.info != info_request::none) options.info = row.info;
  // Word 0 is the program's name, so 0 can mean "not given". A repeated option keeps its first
  // place, which the notes on unused options and conflicts refer to.
  int& first = line.first_at[static_cast<std::size_t>(row.id)];
  if (first == 0) first = at;
}

// ASCII letters only, which needs no locale and, unlike std::tolower, takes a char of negative
// value.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The edits (a letter added, dropped, changed, or two swapped) that make
// one text the other, letters compared whatever their case.
std::size_t edits_between(std::string_view a, std::string_view b) {
  constexpr std::size_t MOST = 32;  // longer words are near no option
  // 32 is far above the one or two edits that near_option allows, so a long word counts as near
  // nothing. The limit also keeps the table at a fixed size on the stack.
  if (a.size() > MOST || b.size() > MOST) return MOST;
  // d[i][j] is the number of edits between the first i letters of a and the first j of b. The
  // first row and column are the cost of adding or dropping all letters up to there.
  std::size_t d[MOST + 1][MOST + 1] = {};
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t changed = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
      // The least of dropping a letter of a, adding one of b, or going on from both with a change
      // where they differ.
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + changed});
      // Two neighbours swapped cost one edit instead of two changes: for "setps" and "steps",
      // d[3][3] becomes d[1][1] + 1 = 1. The tests on i and j keep the indices from going below 0.
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1]))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

bool starts_with_letters(std::string_view name, std::string_view letters) {
  // No letters begin no name; otherwise a word of dashes alone would count as an abbreviation of
  // every option.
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
    // The two dashes are left off, as find_hint takes them off the word too; kept, they would make
    // names look longer than the letters compared.
    const std::string_view bare = row.name.substr(2);
    const std::size_t edits = edits_between(letters, bare);
    // "--STEPS" ends the search here, before abbreviations or ties can speak against it.
    if (edits == 0 && letters.size() == bare.size()) return &row;
    // Counted before the limit on edits, as a short beginning is many edits away: "sep" is 7 from
    // "separation" and still finds it.
    if (starts_with_letters(bare, letters)) {
      ++begun;
      begun_row = &row;
    }
    // One edit in a short name, two from seven letters on.
    if (edits > (bare.size() >= 7 ? 2U : 1U)) continue;
    // A nearer name also clears a tie among farther ones, which no longer matters.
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
  // Two names equally near leave the choice open, and no hint is given in place of a guess.
  return tied ? nullptr : found;
}

// The option a word that looks like one and is none was likely meant as,
// and where the value after its '=' starts (0: none). The short forms
// every program knows are near their long ones.
void find_hint(std::string_view word, noted_word& entry) {
  if (word == "-h") entry.option = &row_of(option_id::help);
  if (word == "-V" || word == "-v") entry.option = &row_of(option_id::version);
  if (entry.option != nullptr) return;
  // A word of dashes alone has no other character; min turns npos into the word's size, so substr
  // gives an empty text instead of throwing.
  const std::size_t dashes = std::min(word.find_first_not_of('-'), word.size());
  std::string_view letters = word.substr(dashes);
  const std::size_t equals = letters.find('=');
  // Without an '=' equals is npos and the letters stay whole.
  letters = letters.substr(0, equals);
  entry.option = near_option(letters);
  // The offset counts from the start of the word: in "--step=5" there are 2 dashes and the '=' is
  // 4 letters on, so the value starts at 7.
  if (entry.option != nullptr && equals != std::string_view::npos) entry.value_at = dashes + equals + 1;
}

bool names_readable_file(const char* word) {
  struct stat status {};
  // A path that does not exist, a directory or a file without read permission all give false. The
  // answer just adds to a note and decides nothing about the run.
  return ::stat(word, &status) == 0 && !S_ISDIR(status.st_mode) && ::access(word, R_OK) == 0;
}

// A word that is no option: its role, and a note when it is not a number
// as it stands.
argument_word read_number_word(const char* word, int at, argument_notes& notes) {
  // Set before the word is read, so a word that is refused counts as well.
  notes.any_word = true;
  const number_reading reading = read_number(word);
  if (reading.flaw == number_flaw::none) return {word_role::number, reading.value};
  noted_word entry{
      .word = at, .kind = reading.accepted ? word_note::read_as : word_note::ignored, .order = at};
  entry.flaw = reading.flaw;
  entry.value = reading.value;
  // Refused words count as bad in any run. Accepted ones with a flaw go to notes.other, which
  // read_command_line adds to the bad ones under --strict.
  if (!reading.accepted) {
    entry.option_like = looks_like_option(word);
    if (entry.option_like) {
      entry.value_word = at;
      find_hint(word, entry);
    } else {
      // The file system is asked only about a word with no digit that does not look like an
      // option.
      entry.names_file = reading.flaw == number_flaw::no_digit && names_readable_file(word);
    }
    add_note(notes, entry);
    ++notes.rejected;
    return {word_role::no_number};
  }
  add_note(notes, entry);
  ++notes.other;
  return {word_role::other_number, reading.value};
}

// The options that change no result in the mode that runs, where they
// first stood: told, or with --strict usage errors, once the whole line
// is read.
void note_unused_options(command_line& line) {
  const run_mode mode = chosen_mode(line.options);
  const option_row* chooser = mode_option(mode);
  // 0 when no option chose the mode, that is, when it is the default. The max below then leaves an
  // unused option at its own place.
  const int chosen_at = chooser != nullptr ? line.first_at[static_cast<std::size_t>(chooser->id)] : 0;
  const auto given = [&](const option_row& row) {
    return line.first_at[static_cast<std::size_t>(row.id)] != 0;
  };
  const auto in_mode = [&](const option_row& row) { return (row.modes & mode_bit(mode)) != 0; };
  // An option the mode has, whose needed option is not given or not used either.
  const auto missing = [&](const option_row& row) -> const option_row* {
    if (!row.needs[0]) return nullptr;
    for (const std::optional<option_id>& id : row.needs) {
      // One needed option is enough, but it must itself be used in this mode; one that is given
      // and unused does not count.
      if (id && given(row_of(*id)) && in_mode(row_of(*id))) return nullptr;
    }
    // Several options might have served; the first in the row is the one the note names.
    return &row_of(*row.needs[0]);
  };
  // In the order the words stood: the first unused option left, each time.
  bool told[OPTION_COUNT] = {};
  for (;;) {
    const option_row* next = nullptr;
    for (const option_row& row : OPTIONS) {
      const auto k = static_cast<std::size_t>(row.id);
      // Once told, a row is passed over, so each round has one candidate fewer and the loop ends.
      if (!given(row) || told[k] || (in_mode(row) && missing(row) == nullptr)) continue;
      if (next == nullptr || line.first_at[k] < line.first_at[static_cast<std::size_t>(next->id)])
        next = &row;
    }
    if (next == nullptr) break;
    const option_row& row = *next;
    told[static_cast<std::size_t>(row.id)] = true;
    const int at = line.first_at[static_cast<std::size_t>(row.id)];
    // Wrong by itself in a mode no option chose, or without the option it
    // needs; else from the later of it and the option that chose the mode.
    const option_row* without = in_mode(row) ? missing(row) : nullptr;
    // In "--dt 0.1 --m0" the first option is word 1 and --m0 is word 3. --dt became useless at
    // --m0, so its order is 3; by itself in the default mode its order would be 1.
    add_note(line.notes, noted_word{.word = at,
                                    .kind = word_note::unused,
                                    .order = without != nullptr ? at : std::max(at, chosen_at),
                                    .option = &row,
                                    .mode = mode,
                                    .without = without});
  }
}

// Options that each change a result but do not go together, once the
// whole line is read: they end the run with or without --strict, as it
// would give no result or a wrong one.
void note_conflicts(command_line& line) {
  const run_options& options = line.options;
  const run_mode mode = chosen_mode(options);
  // The circle mode has no steps, starts or sweeps, so none of these conflicts can arise in it.
  if (mode == run_mode::circle) return;
  const auto at = [&](option_id id) { return line.first_at[static_cast<std::size_t>(id)]; };
  const auto conflict = [&](option_id id, option_id other, conflict_kind kind, std::int32_t count,
                            std::int64_t limit) {
    // The note stands at the first option but is ordered by the later of the two, as one alone was
    // no conflict. An option that was not given has place 0 and does not change the order.
    add_note(line.notes, noted_word{.word = at(id),
                                    .kind = word_note::conflict,
                                    .order = std::max(at(id), at(other)),
                                    .option = &row_of(id),
                                    .count = count,
                                    .other = &row_of(other),
                                    .conflict = kind,
                                    .limit = limit});
  };
  // Restricted to what the mode can compute: an observable it lacks is a matter for
  // note_unused_options and must not cause a conflict as well.
  const auto asked = static_cast<std::uint8_t>(observables_of_mode(mode) & options.observables);
  const bool lyapunov = (asked & LYAPUNOV) != 0;
  // With the default 30 steps, --transient 30 leaves nothing to observe, while 29 leaves one step.
  // A trace alone is not affected by this test.
  if (at(option_id::transient) != 0 && (lyapunov || options.average_requested) &&
      options.transient >= options.step_count)
    conflict(option_id::transient, lyapunov ? option_id::lyapunov : option_id::average,
             conflict_kind::window_empty, options.transient, options.step_count);
  if (options.average_requested && (asked & PHASES) != 0)
    conflict(option_id::average, option_id::phases, conflict_kind::turning, 0, 0);
  const std::vector<double>& dts = options.swept[row_of(option_id::dt).axis];
  // The oscillators' exponent is per unit of time, which a step of 0 does not give. A list
  // replaces the plain value, so when there is one its values are tested instead, and a single 0
  // among them is enough.
  const bool no_time = dts.empty() ? options.parameters.dt == 0.0 : std::ranges::count(dts, 0.0) > 0;
  if (mode == run_mode::oscillators && lyapunov && no_time)
    conflict(option_id::lyapunov, option_id::dt, conflict_kind::no_time, 0, 0);
  if (at(option_id::replicas) != 0) {
    // Each list holds at most MAX_LIST_VALUES values: no product overflows.
    std::uint64_t items = static_cast<std::uint64_t>(options.replicas);
    // The runs of a number are the replicas times the values of each list the mode uses; an empty
    // list counts as one value. In the oscillator mode 1000 replicas, 40 couplings and 30 time
    // steps make 1200000.
    for (const option_row& row : OPTIONS) {
      if (row.kind == value_kind::reals && (row.modes & mode_bit(mode)) != 0)
        items *= std::max<std::uint64_t>(options.swept[row.axis].size(), 1);
    }
    // The note is tied to --coupling even when the time steps add to the product, and its limit
    // field carries the product itself, not the bound.
    if (items > MAX_ITEMS_OF_NUMBER)
      conflict(option_id::replicas, option_id::coupling, conflict_kind::too_many_items, options.replicas,
               static_cast<std::int64_t>(items));
  }
}

}  // namespace

run_plan plan_of(const run_options& options) {
  run_plan plan;
  plan.mode = chosen_mode(options);
  plan.steps = options.step_count;
  // The summary is printed when nothing was asked for. Once anything is, it has to be asked for
  // too, so --state alone leaves it out.
  plan.observables = options.observables != 0 ? options.observables : std::uint8_t{SUMMARY};
  plan.trace = plan.mode != run_mode::circle && options.trace_requested;
  plan.separation = options.separation;
  // The circle mode has no steps and no start.
  if (plan.mode != run_mode::circle) {
    plan.transient = options.transient;
    plan.average = options.average_requested;
    plan.replicas = static_cast<std::size_t>(options.replicas);
    plan.seed = options.seed;
  }
  plan.parameters = options.parameters;
  plan.math = options.math;
  // The instruction set is looked up for the portable functions alone; with libm the plan keeps
  // its default.
  if (plan.math == math_mode::portable) plan.simd = portable_path().path;
  for (const option_row& row : OPTIONS) {
    // A list for an option the mode does not use is left out of the plan; otherwise --dt 0.1,0.2
    // in the lattice mode would run each number twice with the same result.
    if (row.kind != value_kind::reals || (row.modes & mode_bit(plan.mode)) == 0) continue;
    sweep_axis& axis = plan.sweep[row.axis];
    // The list may be empty, in which case the single value in plan.parameters is the one that
    // holds.
    axis.values = options.swept[row.axis];
    axis.targets[0] = row.reals[0];
    axis.targets[1] = row.reals[1];
    axis.column = row.column;
  }
  return plan;
}

// The table has static storage, so the span and the views in its rows stay valid for the whole
// run.
std::span<const option_row> option_rows() { return OPTIONS; }

// No search and no range check: the assertions after the table make the id's value the row's
// place.
const option_row& row_of(option_id id) { return OPTIONS[static_cast<std::size_t>(id)]; }

std::string_view name_of(option_id id) { return row_of(id).name; }

std::string needed_list(const option_row& row) {
  // The array takes its size from the type of needs, so a row may be given more places without a
  // change here.
  std::string names[std::tuple_size_v<decltype(row.needs)>];
  std::size_t count = 0;
  for (const std::optional<option_id>& id : row.needs) {
    if (id) names[count++] = name(*id);
  }
  return joined(names, count, "or");
}

std::string shown_option(const option_row& row) {
  // "--steps N" for an option with a value, "--help" for one without.
  return row.placeholder.empty() ? std::string(row.name)
                                 : std::string(row.name) + " " + std::string(row.placeholder);
}

std::string option_list() {
  std::string shown[OPTION_COUNT];
  for (std::size_t k = 0; k < OPTION_COUNT; ++k) shown[k] = shown_option(OPTIONS[k]);
  return joined(shown, OPTION_COUNT, "and");
}

std::string choice_list(const option_row& row) {
  std::string choices[OPTION_COUNT];
  std::size_t count = 0;
  // Splits as choice_index does, and stops at the array's size, which bounds the choices and has
  // nothing else to do with options. "fixed exact hex" gives "fixed, exact and hex".
  for (std::size_t from = 0; from <= row.choices.size() && count < OPTION_COUNT;) {
    const std::size_t end = std::min(row.choices.find(' ', from), row.choices.size());
    choices[count++] = std::string(row.choices.substr(from, end - from));
    from = end + 1;
  }
  return joined(choices, count, "and");
}

std::string count_text(const option_row& row, std::int32_t count) {
  // --jobs has a text of its own for 0 and gives "0: one job per CPU"; --transient has none and
  // gives "0 steps". One step is "1 step".
  if (count == 0 && !row.zero.empty()) return "0: " + std::string(row.zero);
  return std::to_string(count) + " " + std::string(row.unit) + (count == 1 ? "" : "s");
}

std::string_view mode_name(run_mode mode) {
  // The switch has no default, so a compiler can warn when a new mode is not handled. The return
  // after it serves a value outside the enumerators.
  switch (mode) {
    case run_mode::lattice:
      return "the lattice mode";
    case run_mode::oscillators:
      return "the oscillator mode";
    case run_mode::circle:
      return "the circle mode";
  }
  return "the mode";
}

std::string_view mode_owner(run_mode mode) {
  // Written out rather than made from mode_name, since the ending differs: "the lattice's" but
  // "the oscillators'".
  switch (mode) {
    case run_mode::lattice:
      return "the lattice's";
    case run_mode::oscillators:
      return "the oscillators'";
    case run_mode::circle:
      return "the circle mode's";
  }
  return "the mode's";
}

const option_row* mode_option(run_mode mode) {
  for (const option_row& row : OPTIONS) {
    if (row.selects == mode_bit(mode)) return &row;
  }
  // No row selects the lattice, which runs when no option chooses a mode, so a caller must be
  // ready for null.
  return nullptr;
}

std::string option_summary(const option_row& row) {
  std::string summary;
  int depth = 0;
  for (const char c : row.help) {
    // Cuts the help at its first colon or semicolon outside brackets: --kuramoto gives "oscillator
    // mode". For --jobs the colon in "(0: one per CPU)" is passed over and the text ends before ";
    // same output".
    if (depth == 0 && (c == ':' || c == ';')) break;
    depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    summary += c == '\n' ? ' ' : c;
  }
  return summary;
}

void read_command_line(int argc, const char* const* argv, argument_word* words, command_line& line) {
  // --all and --strict may come after the limit and still reach back to
  // the words before it, so every word is read; the reading as it stood at
  // the limit is kept and restored when neither came.
  command_line at_limit;
  bool limit_reached = false;
  std::size_t accepted = 0;  // numbers without --strict
  int i = 1;
  // --help or --version ends the reading at once, so a later word can neither change the request
  // nor add a note. words needs room for argc entries; entry 0 is not written.
  for (; i < argc && line.options.info == info_request::none; ++i) {
    // "--name=value" is "--name value".
    const std::string_view word = argv[i];
    // Only a word with two dashes is split at '='. Without one equals is npos, and substr(0,
    // equals) below is the whole word.
    const std::size_t equals = word.starts_with("--") ? word.find('=') : std::string_view::npos;
    const bool glued = equals != std::string_view::npos;
    const option_row* row = nullptr;
    for (const option_row& candidate : OPTIONS) {
      // Exact match, case included. Near spellings and abbreviations are not taken as options;
      // they get a hint in the note.
      if (candidate.name == word.substr(0, equals)) row = &candidate;
    }
    const bool takes_value = row != nullptr && row->kind != value_kind::none;
    if (row != nullptr && !takes_value && glued) row = nullptr;  // a value for an option that takes none
    if (row == nullptr) {
      words[i] = read_number_word(argv[i], i, line.notes);
    } else if (!takes_value) {
      words[i] = {word_role::option};
      apply_option(*row, i, line);
    } else if (glued ? equals + 1 < word.size() : i + 1 < argc) {
      words[i] = {word_role::option};
      // Before read_value, so that the option's place is known whatever its value is.
      apply_option(*row, i, line);
      const int value_word = glued ? i : i + 1;
      // The next word is the value whatever it looks like: "--steps --all" reads "--all" as a
      // count. In "--steps=5" the '=' is at 7 and the value starts at 8; "--steps=" has no value
      // and goes to the last branch.
      read_value(*row, argv, i, value_word, glued ? equals + 1 : 0, line);
      // The value's word gets the role of an option, so the 5 of "--steps 5" is not taken for a
      // number to run.
      if (!glued) words[++i] = {word_role::option};
    } else {
      // An option that wants a value it does not have: a word like any other.
      words[i] = {word_role::no_number};
      add_note(line.notes,
               noted_word{.word = i, .kind = word_note::value_missing, .order = i, .option = row});
    }
    if (words[i].role == word_role::number || words[i].role == word_role::other_number) ++accepted;
    // accepted keeps this value while options follow the last number, so the flag is needed to
    // save the state once, right after that number.
    if (accepted == MAX_NUMBERS && !limit_reached) {
      limit_reached = true;
      // A full copy, with settings, notes and first places, so that going back undoes everything
      // the later words did.
      at_limit = line;
      at_limit.words_end = i + 1;
    }
  }
  line.words_end = i;
  const bool every_word = line.options.all_requested || line.options.strict_requested;
  if (limit_reached && !every_word) {
    // The options after the limit are undone with the numbers. The two fields below must be set
    // after this assignment, which would overwrite them.
    line = at_limit;
    line.notes.unread = argc - line.words_end;
    // True only if a number came after the limit; options alone drop nothing.
    line.numbers_dropped = accepted > MAX_NUMBERS;
  }
  argument_notes& notes = line.notes;
  // Only now is the mode known: the option that chooses it may come after them.
  note_unused_options(line);
  // Both checks also have to come after the restoring above, or they would judge options that no
  // longer count.
  note_conflicts(line);
  notes.bad = notes.rejected + (line.options.strict_requested ? notes.other : 0);
  // Counted anew from the roles, since the settings decide whether a number read with a flaw is
  // taken. Word 0, the program's name, is left out.
  line.number_count =
      static_cast<std::size_t>(std::count_if(words + 1, words + line.words_end, [&](const argument_word& w) {
        return takes_number(w.role, line.options);
      }));
  // With --strict and without --all the whole line was read and not restored, so numbers beyond
  // the limit show up here.
  if (!line.options.all_requested && line.number_count > MAX_NUMBERS) line.numbers_dropped = true;
}

std::string info_text(info_request request) {
  // The second line: the SLEEF whose results --math portable gives.
  if (request == info_request::version)
    return std::string("zorvindle " ZORVINDLE_VERSION "\nSLEEF ") + sleef_version() + " (--math portable)\n";
  // Any request other than the version gets the help: the usage forms, the table's lines, then the
  // rules on input, output and exit status.
  return usage_text() + option_lines() + after_options();
}

}  // namespace zorvindle
