// Writes the manual page from its template: the line '.\" @SYNOPSIS' becomes
// the usage forms of the program's table of options, and the options'
// entries between the first line '.\" @OPTION --NAME' and the line
// '.\" @END' come out in the table's order, each with its name and value
// from its row and then the template's text for it, or the row's help
// when the template has none. A text for an option the table lacks is an
// error. Run at build time, so that the manual lists every option.
//   zorvindle_manual TEMPLATE OUTPUT
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "driver/command_line.hpp"

namespace {

using zorvindle::info_request;
using zorvindle::option_row;
using zorvindle::value_kind;

// Text as roff prints it: its minus signs and backslashes escaped, a line
// that would start a request kept as text.
std::string roff(std::string_view text) {
  std::string out;
  bool line_start = true;
  for (const char c : text) {
    if (line_start && (c == '.' || c == '\'')) out += "\\&";
    if (c == '-')
      out += "\\-";
    else if (c == '\\')
      out += "\\e";
    else
      out += c;
    line_start = c == '\n';
  }
  return out;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return out;
}

// ".B \-\-m0", or ".BI \-\-steps " n"" with a value.
std::string heading(const option_row& row, std::string_view request_flag, std::string_view request_value) {
  if (row.kind == value_kind::none) return std::string(request_flag) + " " + roff(row.name);
  return std::string(request_value) + " " + roff(row.name) + " \"" + roff(" " + lower(row.placeholder)) +
         "\"";
}

std::string synopsis() {
  std::string text = ".B zorvindle\n";
  for (const option_row& row : zorvindle::option_rows()) {
    if (row.info != info_request::none || !row.reads.empty()) continue;
    if (row.kind == value_kind::none) {
      text += ".RB [ " + roff(row.name) + " ]\n";
    } else {
      text += ".RB [ " + roff(row.name) + "\n.IR " + roff(lower(row.placeholder)) + " ]\n";
    }
  }
  text += ".RI [ number \" .\\|.\\|.]\"\n";
  for (const option_row& row : zorvindle::option_rows()) {
    if (row.reads.empty()) continue;
    text += ".br\n.B zorvindle\n" + heading(row, ".B", ".BI") + "\n.RI [ option \" .\\|.\\|.]\"\n.RI < \" " +
            std::string(row.reads) + "\"\n";
  }
  std::string infos;
  for (const option_row& row : zorvindle::option_rows()) {
    if (row.info == info_request::none) continue;
    infos += (infos.empty() ? "" : "|\n") + std::string(".B ") + roff(row.name) + "\n";
  }
  return text + ".br\n.B zorvindle\n" + infos;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: zorvindle_manual TEMPLATE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "zorvindle_manual: cannot read " << argv[1] << "\n";
    return 1;
  }
  constexpr std::string_view OPTION_MARK = ".\\\" @OPTION ";
  constexpr std::string_view END_MARK = ".\\\" @END";
  std::string before, after, line, current;
  std::map<std::string, std::string, std::less<>> texts;
  enum { head, options, tail } part = head;
  while (std::getline(in, line)) {
    if (line == ".\\\" @SYNOPSIS")
      line = synopsis();
    else
      line += '\n';
    if (part != tail && line.starts_with(OPTION_MARK)) {
      part = options;
      current = line.substr(OPTION_MARK.size(), line.size() - OPTION_MARK.size() - 1);
      texts[current];
      continue;
    }
    if (part == options && line.starts_with(END_MARK)) {
      part = tail;
      continue;
    }
    (part == head ? before : part == options ? texts[current] : after) += line;
  }
  std::string entries;
  for (const option_row& row : zorvindle::option_rows()) {
    entries += ".TP\n" + heading(row, ".B", ".BI") + "\n";
    const auto text = texts.find(row.name);
    entries += text != texts.end() ? text->second : roff(row.help) + ".\n";
    if (text != texts.end()) texts.erase(text);
  }
  if (!texts.empty()) {
    std::cerr << "zorvindle_manual: " << argv[1] << " has a text for " << texts.begin()->first
              << ", which is no option\n";
    return 1;
  }
  std::ofstream out(argv[2]);
  out << before << entries << after;
  return out.flush() ? 0 : 1;
}
