// Numbers from a column of a table: tab-separated lines, or RFC 4180 CSV
// read by libcsv. One record a line (a CSV record may hold line breaks in
// quotes); blank lines are no record. The bytes come in pieces, cut
// anywhere; what a record gives is known at its end.
#pragma once

#include <csv.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "number_input.hpp"

namespace zorvindle {

// The most bytes of one line's fields that --full keeps, escaped; a longer
// line ends the run.
inline constexpr std::size_t MAX_FIELDS_CHARS = 1 << 16;
// With --full, the fields of the numbers of one list: the list is handed
// over when the next line might not fit.
inline constexpr std::size_t FIELDS_STORE_CHARS = 1 << 23;

// The fields of each taken number, tab-joined, one after another: those
// of number k end at ends[k].
struct fields_store {
  char* data = nullptr;
  std::uint32_t* ends = nullptr;  // MAX_NUMBERS entries
  std::size_t used = 0;
  std::size_t longest = 0;  // of the texts stored since the list was last emptied
};
constexpr std::string_view fields_of(const fields_store& store, std::size_t k) {
  const std::size_t from = k == 0 ? 0 : store.ends[k - 1];
  return {store.data + from, store.ends[k] - from};
}

// Why a table stopped being read before its end.
enum class table_stop : std::uint8_t {
  none,
  bad_field,  // with --strict: a field that is no whole number, at bad
  no_name,    // the header has no field of the column's name
  long_line,  // with --full: a line's fields longer than MAX_FIELDS_CHARS
  csv_error,  // libcsv failed (out of memory), error
};

struct table_reader {
  // The settings.
  bool csv = false;
  bool strict = false;
  bool full = false;               // keep each taken line's fields in store
  std::uint64_t column = 0;        // from 1; 0 while the header line is to name it
  std::string_view name;           // the column's name, when the header names it
  bool header_line = false;        // the first record is the header
  fields_store* store = nullptr;   // with full
  std::uint64_t end = UINT64_MAX;  // records that start at or past this offset are not read
  bool header_only = false;        // read the header record, and stop after it

  // Where it is.
  std::uint64_t offset = 0;  // of the next byte, in the file
  std::size_t line = 1;      // of the next byte
  csv_parser parser{};
  bool parser_open = false;
  bool in_record = false;   // tab-separated: a line's bytes seen
  bool pending_cr = false;  // tab-separated: a CR that may end the line
  bool part_done = false;   // a record at or past end is next
  std::uint64_t field = 1;  // the field being read, from 1
  std::size_t record_newlines = 0;
  field_scan number;
  bool number_seen = false;  // the line has the column's field
  token_example shown;       // the column's field, to show
  std::size_t name_at = 0;   // header: bytes of the field that match name so far
  bool name_differs = false;
  std::size_t text_from = 0;  // full: where the line's fields start in store
  bool text_too_long = false;
  std::size_t records = 0;         // the header included
  std::uint64_t first_fields = 0;  // fields of the first record
  std::string names;               // the header's fields, escaped and tab-joined
  // The list of the fill under way.
  number_list* list = nullptr;

  // What it found.
  std::size_t skipped = 0;
  token_example first_skipped;  // its line, and the field (empty: no such field)
  table_stop stop = table_stop::none;
  token_example bad;  // bad_field: the field; long_line: its line
  int error = 0;      // csv_error: libcsv's
};

// Sets up the reader's parser once its settings are made; close_table
// releases it.
bool open_table(table_reader& reader);
void close_table(table_reader& reader);

// Reads bytes, which follow those read before, up to the end of a record
// once the list holds room numbers, the store might not hold the next
// line, the reader stopped, or the part is done. Returns the bytes taken.
std::size_t read_table(table_reader& reader, const char* bytes, std::size_t size, number_list& list,
                       std::size_t room);
// The end of the input: a last record without a line break is complete.
void finish_table(table_reader& reader, number_list& list, std::size_t room);

// Whether the reader stands between records: where a list may be handed over.
bool between_records(const table_reader& reader);

// The column as messages name it: "'seed'" or "3".
std::string column_text(const table_reader& reader);

}  // namespace zorvindle
