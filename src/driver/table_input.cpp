#include "table_input.hpp"

#include <algorithm>
#include <cstring>

namespace zorvindle {

namespace {

// RFC 4180: the blanks around a field are part of it.
int no_space(unsigned char /*c*/) { return 0; }

// A field's text as --full writes it: a tab, line feed or carriage return
// inside it as the two characters "\t", "\n", "\r".
void append_escaped(table_reader& reader, const char* bytes, std::size_t size) {
  fields_store& store = *reader.store;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = bytes[i];
    const char escaped = c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : '\0';
    const std::size_t need = escaped != '\0' ? 2 : 1;
    if (store.used - reader.text_from + need > MAX_FIELDS_CHARS) {
      reader.text_too_long = true;
      return;
    }
    if (escaped != '\0') {
      store.data[store.used++] = '\\';
      store.data[store.used++] = escaped;
    } else {
      store.data[store.used++] = c;
    }
  }
}

void append_name(std::string& names, const char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    const char c = bytes[i];
    if (c == '\t' || c == '\n' || c == '\r') {
      names += '\\';
      names += c == '\t' ? 't' : c == '\n' ? 'n' : 'r';
    } else {
      names += c;
    }
  }
}

bool reading_header(const table_reader& reader) { return reader.header_line && reader.records == 0; }

// A piece of the field under way.
void field_bytes(table_reader& reader, const char* bytes, std::size_t size) {
  reader.record_newlines += static_cast<std::size_t>(std::count(bytes, bytes + size, '\n'));
  if (reading_header(reader)) {
    if (reader.column == 0) {
      const std::string_view name = reader.name;
      reader.name_differs = reader.name_differs || reader.name_at + size > name.size() ||
                            name.compare(reader.name_at, size, std::string_view(bytes, size)) != 0;
      reader.name_at += size;
    }
    if (reader.full) append_name(reader.names, bytes, size);
    return;
  }
  if (reader.full && !reader.text_too_long) append_escaped(reader, bytes, size);
  if (reader.field != reader.column) return;
  reader.number_seen = true;
  scan_field(reader.number, bytes, size);
  token_example& shown = reader.shown;
  const std::size_t kept = std::min(size, EXAMPLE_CHARS - std::min(shown.size, EXAMPLE_CHARS));
  std::copy_n(bytes, kept, shown.text + std::min(shown.size, EXAMPLE_CHARS));
  shown.size += size;
}

// The end of a field: the next one follows, in the same record or the next.
void field_end(table_reader& reader) {
  if (reading_header(reader)) {
    if (reader.column == 0 && !reader.name_differs && reader.name_at == reader.name.size())
      reader.column = reader.field;
    reader.name_at = 0;
    reader.name_differs = false;
  } else if (reader.field == reader.column) {
    reader.number_seen = true;  // empty, too
  }
  ++reader.field;
}

// Between fields of a record, for --full.
void field_gap(table_reader& reader) {
  if (!reader.full) return;
  if (reading_header(reader)) {
    reader.names += '\t';
  } else if (!reader.text_too_long) {
    if (reader.store->used - reader.text_from + 1 > MAX_FIELDS_CHARS) {
      reader.text_too_long = true;
    } else {
      reader.store->data[reader.store->used++] = '\t';
    }
  }
}

void start_record(table_reader& reader) {
  reader.field = 1;
  reader.record_newlines = 0;
  reader.number = field_scan{};
  reader.number_seen = false;
  reader.shown.size = 0;
  reader.text_too_long = false;
  if (reader.full) reader.text_from = reader.store->used;
}

// The end of a record, its last field ended: its number taken, or the
// line told.
void record_end(table_reader& reader) {
  const std::size_t line = reader.line - reader.record_newlines;
  const std::uint64_t fields = reader.field - 1;
  if (reader.records++ == 0) reader.first_fields = fields;
  if (reader.records == 1 && reader.header_line) {
    if (reader.column == 0) reader.stop = table_stop::no_name;
    start_record(reader);
    return;
  }
  std::uint64_t value = 0;
  const bool taken = reader.number_seen && field_number(reader.number, value);
  if (reader.full && reader.text_too_long) {
    reader.stop = table_stop::long_line;
    reader.bad.line = line;
    reader.store->used = reader.text_from;
  } else if (taken) {
    number_list& list = *reader.list;
    if (reader.full) {
      fields_store& store = *reader.store;
      store.ends[list.count] = static_cast<std::uint32_t>(store.used);
      store.longest = std::max(store.longest, store.used - reader.text_from);
    }
    list.values[list.count++] = value;
  } else {
    if (reader.full) reader.store->used = reader.text_from;
    token_example& example = reader.strict ? reader.bad : reader.first_skipped;
    if (reader.strict || reader.skipped == 0) {
      example = reader.shown;
      example.line = line;
      // No field at all: an empty text, told as the missing field.
      example.flaw = reader.number_seen ? number_flaw::no_digit : number_flaw::none;
    }
    if (reader.strict) {
      reader.stop = table_stop::bad_field;
    } else {
      ++reader.skipped;
    }
  }
  start_record(reader);
}

void on_csv_field(void* bytes, std::size_t size, void* data) {
  auto& reader = *static_cast<table_reader*>(data);
  if (reader.field > 1) field_gap(reader);
  field_bytes(reader, static_cast<const char*>(bytes), size);
  field_end(reader);
}

void on_csv_record(int /*terminator*/, void* data) {
  auto& reader = *static_cast<table_reader*>(data);
  record_end(reader);
}

// A tab-separated piece that ends at most at a line feed. Only that line
// feed, or a CR just before it, ends the line.
void read_tsv_piece(table_reader& reader, const char* bytes, std::size_t size) {
  std::size_t from = 0;
  const auto flush = [&](std::size_t to) {
    if (to > from) {
      if (!reader.in_record) start_record(reader);
      reader.in_record = true;
      field_bytes(reader, bytes + from, to - from);
    }
  };
  for (std::size_t i = 0; i < size; ++i) {
    const char c = bytes[i];
    if (reader.pending_cr && c != '\n') {
      // The CR was a byte of the field.
      reader.pending_cr = false;
      if (!reader.in_record) start_record(reader);
      reader.in_record = true;
      field_bytes(reader, "\r", 1);
    }
    if (c == '\t') {
      flush(i);
      if (!reader.in_record) start_record(reader);
      reader.in_record = true;
      field_end(reader);
      field_gap(reader);
      from = i + 1;
    } else if (c == '\r') {
      flush(i);
      reader.pending_cr = true;
      from = i + 1;
    } else if (c == '\n') {
      flush(i);
      reader.pending_cr = false;
      if (reader.in_record) {
        field_end(reader);
        record_end(reader);
      }
      reader.in_record = false;
      from = i + 1;
    }
  }
  flush(size);
}

// A whole line, its line feed not included, that the reader starts
// between records and that holds no quote nor a CR but one at its end: its
// fields split at the separator alone, as libcsv would split them, field
// by field rather than byte by byte. Most lines of most tables are so.
void read_plain_line(table_reader& reader, const char* bytes, std::size_t size, char separator) {
  if (size > 0 && bytes[size - 1] == '\r') --size;
  if (size == 0) return;  // a blank line is no record
  start_record(reader);
  const char* at = bytes;
  const char* const end = bytes + size;
  const bool every_field = reader.full || reading_header(reader) || reader.records == 0;
  if (!every_field && reader.column > 1) {
    // Only the column's field matters: the ones before it are skipped whole.
    for (; reader.field < reader.column; ++reader.field) {
      const void* next = std::memchr(at, separator, static_cast<std::size_t>(end - at));
      if (next == nullptr) {
        at = end + 1;
        break;
      }
      at = static_cast<const char*>(next) + 1;
    }
  }
  while (at <= end) {
    const void* found = std::memchr(at, separator, static_cast<std::size_t>(end - at));
    const char* stop = found != nullptr ? static_cast<const char*>(found) : end;
    if (reader.field > 1) field_gap(reader);
    const auto length = static_cast<std::size_t>(stop - at);
    // Plain digits, as most fields of the column are: their value at once.
    std::uint64_t value = 0;
    std::size_t digits = 0;
    if (reader.field == reader.column && length > 0 && length <= 19 && !reading_header(reader)) {
      for (; digits < length; ++digits) {
        const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(at[digits])) - unsigned{'0'};
        if (digit > 9) break;
        value = value * 10 + digit;
      }
    }
    if (digits > 0 && digits == length) {
      if (reader.full && !reader.text_too_long) append_escaped(reader, at, length);
      reader.number.scan.phase = scan_phase::digits;
      reader.number.scan.magnitude = value;
    } else {
      field_bytes(reader, at, length);
    }
    field_end(reader);
    at = stop + 1;
    if (!every_field && reader.field > reader.column) {
      // The rest are not read, but counted.
      for (; at <= end; at = static_cast<const char*>(found) + 1) {
        found = std::memchr(at, separator, static_cast<std::size_t>(end - at));
        ++reader.field;
        if (found == nullptr) break;
      }
      break;
    }
  }
  record_end(reader);
}

}  // namespace

bool open_table(table_reader& reader) {
  reader.shown.line = 0;
  if (reader.full) reader.store->used = 0;
  start_record(reader);
  if (!reader.csv) return true;
  if (csv_init(&reader.parser, 0) != 0) return false;
  csv_set_space_func(&reader.parser, no_space);
  reader.parser_open = true;
  return true;
}

void close_table(table_reader& reader) {
  if (reader.parser_open) csv_free(&reader.parser);
  reader.parser_open = false;
}

bool between_records(const table_reader& reader) {
  // libcsv's state 0: no record begun.
  return reader.csv ? reader.parser.pstate == 0 : !reader.in_record && !reader.pending_cr;
}

std::size_t read_table(table_reader& reader, const char* bytes, std::size_t size, number_list& list,
                       std::size_t room) {
  reader.list = &list;
  std::size_t i = 0;
  while (i < size) {
    if (between_records(reader)) {
      if (reader.stop != table_stop::none || (reader.header_only && reader.records > 0)) break;
      if (list.count >= room && !reading_header(reader)) break;
      if (reader.full && FIELDS_STORE_CHARS - reader.store->used < MAX_FIELDS_CHARS) break;
      if (reader.offset >= reader.end) {
        reader.part_done = true;
        break;
      }
    }
    if (between_records(reader)) {
      const void* found = std::memchr(bytes + i, '\n', size - i);
      if (found != nullptr) {
        const auto line_end = static_cast<std::size_t>(static_cast<const char*>(found) - bytes);
        const std::size_t length = line_end - i;
        const bool plain =
            !reader.csv || (std::memchr(bytes + i, '"', length) == nullptr &&
                            (length < 2 || std::memchr(bytes + i, '\r', length - 1) == nullptr));
        if (plain) {
          read_plain_line(reader, bytes + i, length, reader.csv ? ',' : '\t');
          reader.offset += length + 1;
          i = line_end + 1;
          ++reader.line;
          continue;
        }
      }
    }
    // Up to a line break: so that at most one record ends in each piece,
    // and each line is counted where it ends.
    const char* stop = bytes + i;
    const char* last = bytes + size;
    while (stop < last && *stop != '\n' && (!reader.csv || *stop != '\r')) ++stop;
    const std::size_t piece = static_cast<std::size_t>(std::min(stop + 1, last) - (bytes + i));
    if (reader.csv) {
      if (csv_parse(&reader.parser, bytes + i, piece, on_csv_field, on_csv_record, &reader) != piece) {
        reader.stop = table_stop::csv_error;
        reader.error = csv_error(&reader.parser);
        return i;
      }
    } else {
      read_tsv_piece(reader, bytes + i, piece);
    }
    i += piece;
    reader.offset += piece;
    if (bytes[i - 1] == '\n') ++reader.line;
  }
  return i;
}

void finish_table(table_reader& reader, number_list& list, std::size_t room) {
  reader.list = &list;
  if (reader.stop != table_stop::none || reader.part_done || list.count >= room) return;
  if (reader.csv) {
    if (csv_fini(&reader.parser, on_csv_field, on_csv_record, &reader) != 0) {
      reader.stop = table_stop::csv_error;
      reader.error = csv_error(&reader.parser);
    }
  } else if (reader.in_record) {
    field_end(reader);
    record_end(reader);
    reader.in_record = false;
  }
  // An empty table has no header to lack the name: no lines, and no error.
  reader.pending_cr = false;
}

std::string column_text(const table_reader& reader) {
  if (reader.name.empty() && !reader.header_line) return std::to_string(reader.column);
  // Appended piece by piece: g++ 12 at -O3 warns (-Wrestrict) on a literal
  // put before a temporary string.
  std::string text(1, '\'');
  text += reader.name;
  text += '\'';
  return text;
}

}  // namespace zorvindle
