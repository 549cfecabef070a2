// Where the numbers come from: the number words of the command line, or a
// stream. Each source fills the list by the same call, so that one loop
// serves every input.
#pragma once

#include <cstddef>

#include "command_line.hpp"
#include "number_input.hpp"

namespace zorvindle {

// The number words, in the roles the command line gave them.
struct word_source {
  const char* const* argv = nullptr;
  const word_role* roles = nullptr;
  const run_options* options = nullptr;
  int next = 1;  // the next word to look at
  int end = 1;   // past the last word read
};

// A descriptor read in pieces; a piece is scanned as far as the list has room.
struct stream_source {
  int fd = -1;
  input_scanner scanner;
  char piece[INPUT_PIECE_SIZE];
  std::size_t size = 0;  // bytes in piece
  std::size_t at = 0;    // of them scanned
  int read_error = 0;    // errno of the read that ended the input
};

// Adds numbers to the list until it holds room of them: the words up to
// their end, a stream what is left of its piece or else what one read
// brings. Returns true once the source has ended.
bool fill_list(word_source& source, number_list& list, std::size_t room);
bool fill_list(stream_source& source, number_list& list, std::size_t room);

// Whether the next fill would have something at once, without waiting.
constexpr bool more_waiting(const word_source& /*source*/) { return true; }
bool more_waiting(const stream_source& source);

// After the list was filled to the limit: whether a token follows, from
// the bytes read or one look that cannot block. Nothing waits for input
// that will not be used.
bool token_after_limit(stream_source& source);

}  // namespace zorvindle
