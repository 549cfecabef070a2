// Lines for standard error, each in one write so that no other output
// splits it. The error messages always go out; the notes for a person only
// when standard error is a terminal, which the driver decides, but for
// those that tell of a result other than the one asked for. Each line is
// made of what the notes carry: nothing is looked up here.
#pragma once

#include <string_view>

#include "command_line.hpp"
#include "number_input.hpp"
#include "table_input.hpp"

namespace zorvindle {

void report(int err_fd, std::string_view text);

// "zorvindle: WHAT: the text of error"
void report_error(int err_fd, const char* what, int error);

void report_out_of_memory(int err_fd);

// "zorvindle: --math portable: why", when the portable functions cannot run here.
void report_math_refusal(int err_fd, const char* why);

// Before reading numbers typed at the terminal: how to end them.
void tell_reading_terminal(int err_fd);

// When fewer threads started than --jobs asked for.
void tell_jobs_started(int err_fd, std::size_t started, std::size_t asked, int error);

// One line per word not used as it stands, at most MAX_WORD_NOTES, then one
// line counting the rest.
void tell_argument_notes(int err_fd, const char* const* argv, const argument_notes& notes);

// Whatever standard error is: one line per word whose result is another
// than the one asked for (a word meant as an option that is none, with the
// option it was likely meant as; a count read as another; a file name),
// at most MAX_WORD_NOTES, then one line counting the rest.
void tell_anywhere_notes(int err_fd, const char* const* argv, const argument_notes& notes);

// One line for the tokens of standard input not read as they stand, and
// one when tokens were left after the 65536th number.
void tell_input_report(int err_fd, const input_report& report);

// With --strict, whatever standard error is:
// the first usage error, then the line that points to --help;
void report_usage_error(int err_fd, const char* const* argv, const noted_word& note);
// a line for each word left out as not a number as it stands, at most
// MAX_WORD_NOTES, then one counting the rest; on a terminal also the notes
// that are no error;
void report_bad_arguments(int err_fd, const char* const* argv, const argument_notes& notes, bool terminal);
// a line for each token of standard input left out, from the kept one at
// index from on, and at the end one counting those past MAX_BAD_TOKENS;
void report_bad_tokens(int err_fd, const input_report& report, std::size_t from);
void report_more_bad_tokens(int err_fd, const input_report& report);
// and the numbers dropped after the 65536th, whatever standard error is,
// with the arguments not read after them, if any.
void report_limit(int err_fd, int unread);

// Whatever --strict says: --shard with numbers on the command line, or
// with standard input no regular file; then the line that points to --help.
void report_shard_input(int err_fd, bool numbers_given);

// A table's column: --column with numbers as arguments, --csv without
// --column, and a name the header lacks; then the line that points to --help.
void report_column_input(int err_fd);
void report_csv_alone(int err_fd);
void report_no_column(int err_fd, const table_reader& reader);
// The fields of the column that held no whole number, counted, the first
// shown: whatever standard error is.
void tell_skipped_fields(int err_fd, const table_reader& reader);
// Why a table's reading stopped short: with --strict a bad field, a line
// too long for --full, or libcsv's error.
void report_table_stop(int err_fd, const table_reader& reader);

}  // namespace zorvindle
