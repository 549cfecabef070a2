// Writes a shell's completion script from its template: the line
// "@OPTIONS@" becomes the options of the program's table, as that shell
// takes them; nothing else of the template changes. Run at build time, so
// that the completions offer exactly the options the program reads.
//   zorvindle_completions bash|zsh|fish TEMPLATE OUTPUT
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "driver/command_line.hpp"

namespace {

using zorvindle::option_row;
using zorvindle::value_kind;

// Text inside single quotes, for sh, zsh and fish alike.
std::string quoted(std::string_view text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string bash_lines() {
  std::string options, valued, choices;
  for (const option_row& row : zorvindle::option_rows()) {
    options += (options.empty() ? "" : " ") + std::string(row.name);
    if (row.kind != value_kind::none) valued += " " + std::string(row.name);
    if (row.kind == value_kind::choice)
      choices += (choices.empty() ? "[" : " [") + std::string(row.name) + "]=" + quoted(row.choices);
  }
  return "  local options=" + quoted(options) + "\n  local valued=" + quoted(valued + " ") +
         "\n  local -A choices=(" + choices + ")\n";
}

// _arguments' entry for each option, the description's brackets escaped.
std::string zsh_lines() {
  std::string lines;
  for (const option_row& row : zorvindle::option_rows()) {
    std::string summary;
    for (const char c : zorvindle::option_summary(row)) {
      if (c == '[' || c == ']' || c == ':' || c == '\\') summary += '\\';
      summary += c;
    }
    std::string entry = row.info != zorvindle::info_request::none ? "(- *)" : "*";
    entry += std::string(row.name) + (row.kind != value_kind::none ? "=" : "") + "[" + summary + "]";
    if (row.kind != value_kind::none) {
      entry += ":" + std::string(row.placeholder) + ":";
      entry += row.kind == value_kind::choice ? "(" + std::string(row.choices) + ")" : " ";
    }
    lines += "  " + quoted(entry) + " \\\n";
  }
  return lines;
}

std::string fish_lines() {
  std::string lines;
  for (const option_row& row : zorvindle::option_rows()) {
    lines += "complete -c zorvindle -l " + std::string(row.name.substr(2));
    if (row.kind != value_kind::none) lines += " -x";
    if (row.kind == value_kind::choice) lines += " -a " + quoted(row.choices);
    lines += " -d " + quoted(zorvindle::option_summary(row)) + "\n";
  }
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: zorvindle_completions bash|zsh|fish TEMPLATE OUTPUT\n";
    return 2;
  }
  const std::string_view shell = argv[1];
  const std::string lines = shell == "bash"   ? bash_lines()
                            : shell == "zsh"  ? zsh_lines()
                            : shell == "fish" ? fish_lines()
                                              : std::string();
  if (lines.empty()) {
    std::cerr << "zorvindle_completions: no shell " << shell << "\n";
    return 2;
  }
  std::ifstream in(argv[2]);
  std::ostringstream script;
  bool placed = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "@OPTIONS@") {
      script << lines;
      placed = true;
    } else {
      script << line << '\n';
    }
  }
  if (!in.eof() || !placed) {
    std::cerr << "zorvindle_completions: " << argv[2] << ": no line @OPTIONS@ read\n";
    return 1;
  }
  std::ofstream out(argv[3]);
  out << script.str();
  out.close();
  if (!out) {
    std::cerr << "zorvindle_completions: " << argv[3] << ": not written\n";
    return 1;
  }
  return 0;
}
