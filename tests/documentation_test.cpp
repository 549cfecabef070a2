// The options that --help names, the manual's OPTIONS section describes and
// the README's option table lists are one and the same set; the constants
// that the manual and docs/models.md state are the program's.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "models/lattice.hpp"
#include "models/oscillators.hpp"
#include "models/types.hpp"
#include "run_program.hpp"

namespace zorvindle {
namespace {

std::string file_text(const std::string& path) {
  std::ifstream file(path);
  EXPECT_TRUE(file) << "cannot read " << path;
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// "--" and the option's name, for every line that starts with prefix
// followed by the name; dashes in the text are spelled as dashes.
std::set<std::string> options_after(const std::string& text, std::string_view prefix,
                                    std::string_view dashes) {
  std::set<std::string> found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    std::string_view rest = std::string_view(line).substr(prefix.size());
    if (rest.substr(0, dashes.size()) != dashes) continue;
    rest.remove_prefix(dashes.size());
    const std::size_t end = rest.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789");
    found.insert("--" + std::string(rest.substr(0, end)));
  }
  return found;
}

TEST(Documentation, NamesTheSameOptionsEverywhere) {
  // "  --steps N    steps of ..." in the usage text.
  const auto in_help = options_after(zorvindle_test::run_zorvindle({.args = {"--help"}}).out, "  ", "--");

  // ".TP" then ".B \-\-m0" or ".BI \-\-steps " n"" in the OPTIONS section.
  const std::string manual = file_text(ZORVINDLE_MANUAL);
  const std::size_t from = manual.find(".SH OPTIONS\n");
  ASSERT_NE(from, std::string::npos);
  std::string section = manual.substr(from, manual.find("\n.SH ", from + 1) - from);
  for (std::size_t at = 0; (at = section.find(".TP\n", at)) != std::string::npos;) section[at + 3] = ' ';
  auto in_manual = options_after(section, ".TP .B ", "\\-\\-");
  in_manual.merge(options_after(section, ".TP .BI ", "\\-\\-"));

  // "| `--steps N` | ..." rows of the README.
  const auto in_readme = options_after(file_text(ZORVINDLE_SOURCE_DIR "/README.md"), "| `", "--");

  // ".RB [ \-\-m0 ]", ".BI \-\-shard " k/n"" and ".B \-\-help" in the SYNOPSIS.
  const std::size_t synopsis_from = manual.find(".SH SYNOPSIS\n");
  ASSERT_NE(synopsis_from, std::string::npos);
  const std::string synopsis =
      manual.substr(synopsis_from, manual.find("\n.SH ", synopsis_from + 1) - synopsis_from);
  auto in_synopsis = options_after(synopsis, ".RB [ ", "\\-\\-");
  in_synopsis.merge(options_after(synopsis, ".BI ", "\\-\\-"));
  in_synopsis.merge(options_after(synopsis, ".B ", "\\-\\-"));

  EXPECT_GE(in_help.size(), 5u);
  EXPECT_EQ(in_manual, in_help) << "the manual's OPTIONS section against --help";
  EXPECT_EQ(in_synopsis, in_help) << "the manual's SYNOPSIS against --help";
  EXPECT_EQ(in_readme, in_help) << "the README's option table against --help";
}

TEST(Documentation, NamesTheColumnsInSlotOrder) {
  // "| `log_mean_abs` | ..." rows of the README, ".B log_mean_abs" tags of the manual.
  std::vector<std::string> names{"number"};
  for (const std::string_view name : SUMMARY_COLUMNS) names.emplace_back(name);
  for (const std::string_view name : CIRCLE_COLUMNS) names.emplace_back(name);
  const std::string readme = file_text(ZORVINDLE_SOURCE_DIR "/README.md");
  const std::string manual = file_text(ZORVINDLE_MANUAL);
  std::size_t in_readme = 0, in_manual = manual.find(".SH OUTPUT");
  for (const std::string& name : names) {
    in_readme = readme.find("| `" + name + "` |", in_readme);
    EXPECT_NE(in_readme, std::string::npos) << name << " in the README's column tables, in order";
    if (name == "number") continue;
    in_manual = manual.find(".TP\n.B " + name + "\n", in_manual);
    EXPECT_NE(in_manual, std::string::npos) << name << " in the manual's OUTPUT section, in order";
  }
}

// The constants of a block such as
//   LN_PHI                  0.4812118250596035      a comment
//   LATTICE_OFFSETS         0.1, 0.07071067811865477,
//                           6.123233995736766e-18, ...
// by name: a line that starts with a name, then its numbers up to the
// first word that is none; a line that starts with a space goes on with
// the name before it.
std::map<std::string, std::vector<double>> constants_of(const std::string& block) {
  std::map<std::string, std::vector<double>> constants;
  std::istringstream lines(block);
  std::string name;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    if (!line.empty() && line[0] != ' ') words >> name;
    for (std::string word; words >> word;) {
      if (word.back() == ',') word.pop_back();
      char* end = nullptr;
      const double value = std::strtod(word.c_str(), &end);
      if (end != word.c_str() + word.size()) break;
      constants[name].push_back(value);
    }
  }
  return constants;
}

// The text between the first `open` after `heading` and the next `close`.
std::string block_after(const std::string& text, const std::string& heading, const std::string& open,
                        const std::string& close) {
  const std::size_t at = text.find(heading);
  if (at == std::string::npos) return "";
  const std::size_t from = text.find(open, at) + open.size();
  return text.substr(from, text.find(close, from) - from);
}

TEST(Documentation, StatesTheProgramsConstants) {
  const auto one = [](double v) { return std::vector<double>{v}; };
  const auto all = [](const state_vector& v) { return std::vector<double>(v.begin(), v.end()); };
  const std::map<std::string, std::vector<double>> program = {
      {"DEFAULT_STEPS", one(DEFAULT_STEPS)},
      {"LN_2", one(LN_2)},
      {"LN_PHI", one(LN_PHI)},
      {"COORDINATE_OFFSET", one(COORDINATE_OFFSET)},
      {"PI", one(PI)},
      {"TWO_PI", one(TWO_PI)},
      {"PHI", one(PHI)},
      {"VARIANCE_FLOOR", one(VARIANCE_FLOOR)},
      {"LOG_FLOOR", one(LOG_FLOOR)},
      {"LATTICE_OFFSETS", all(LATTICE_OFFSETS)},
      {"KURAMOTO_COUPLING", one(KURAMOTO_COUPLING)},
      {"KURAMOTO_DT", one(KURAMOTO_DT)},
      {"KURAMOTO_HALF_DT", one(KURAMOTO_HALF_DT)},
      {"KURAMOTO_SIXTH_DT", one(KURAMOTO_SIXTH_DT)},
      {"KURAMOTO_FREQ_SCALE", one(KURAMOTO_FREQ_SCALE)},
      {"KURAMOTO_PHASE_SPACING", one(KURAMOTO_PHASE_SPACING)},
      {"KURAMOTO_PHASE_OFFSET", all(KURAMOTO_PHASE_OFFSET)},
      {"KURAMOTO_FREQ_FACTOR", all(KURAMOTO_FREQ_FACTOR)},
  };
  // The manual spells a minus as "\-".
  std::string manual = block_after(file_text(ZORVINDLE_MANUAL), ".SS Constants\n", ".nf\n", ".fi\n");
  for (std::size_t at = 0; (at = manual.find("\\-", at)) != std::string::npos;) manual.erase(at, 1);
  const std::string models =
      block_after(file_text(ZORVINDLE_SOURCE_DIR "/docs/models.md"), "## Constants\n", "```text\n", "```\n");
  for (const auto& [where, block] : {std::pair{"the manual", manual}, std::pair{"docs/models.md", models}}) {
    const auto stated = constants_of(block);
    for (const auto& [name, values] : program) {
      const auto found = stated.find(name);
      if (found == stated.end()) {
        ADD_FAILURE() << where << " does not state " << name;
        continue;
      }
      ASSERT_EQ(found->second.size(), values.size()) << where << ": " << name;
      for (std::size_t k = 0; k < values.size(); ++k)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(found->second[k]), std::bit_cast<std::uint64_t>(values[k]))
            << where << ": " << name << "[" << k << "] is " << found->second[k] << ", the program's "
            << values[k];
    }
    for (const auto& [name, values] : stated)
      EXPECT_TRUE(program.contains(name)) << where << " states " << name;
  }
}

TEST(Documentation, OneVersionAndDateEverywhere) {
  const std::string version = ZORVINDLE_PROJECT_VERSION, date = ZORVINDLE_RELEASE_DATE;
  const std::string out = zorvindle_test::run_zorvindle({.args = {"--version"}}).out;
  EXPECT_EQ(out.substr(0, out.find('\n') + 1), "zorvindle " + version + "\n");
  const std::string manual = file_text(ZORVINDLE_MANUAL);
  EXPECT_EQ(manual.substr(0, manual.find('\n')),
            ".TH ZORVINDLE 1 \"" + date + "\" \"zorvindle " + version + "\" \"User Commands\"");
  // The changelog's newest entry is this version's; the changes not yet
  // released may stand above it, under "## Unreleased".
  const std::string changelog = file_text(ZORVINDLE_SOURCE_DIR "/CHANGELOG.md");
  std::size_t entry = changelog.find("\n## ");
  if (entry != std::string::npos && changelog.compare(entry + 1, 14, "## Unreleased\n") == 0)
    entry = changelog.find("\n## ", entry + 1);
  ASSERT_NE(entry, std::string::npos);
  EXPECT_EQ(changelog.substr(entry + 1, changelog.find('\n', entry + 1) - entry - 1),
            "## " + version + " (" + date + ")");
}

TEST(Documentation, TheReadmesProseIsWrappedAt120) {
  // Code blocks and table rows are left as they are: they cannot wrap.
  std::istringstream lines(file_text(ZORVINDLE_SOURCE_DIR "/README.md"));
  bool in_code = false;
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    if (line.rfind("```", 0) == 0) in_code = !in_code;
    if (in_code || line.rfind('|', 0) == 0 || line.rfind("    ", 0) == 0) continue;
    // Characters, not bytes: the README holds UTF-8.
    const auto characters =
        std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xc0) != 0x80; });
    EXPECT_LE(characters, 120) << "README.md line " << number;
  }
}

}  // namespace
}  // namespace zorvindle
