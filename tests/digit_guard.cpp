/*
 * Records the program's output as hashes, so that a change in any digit can be found and traced to
 * its line. expected_digits_text runs the program for each guard run and writes probes,
 * whole-output hashes and line hashes as text; parse_expected_digits reads that format back, so
 * the two must change together. The probes record how the mathematical library rounds at chosen
 * arguments, and digits_follow_library tells which runs depend on that.
 */
#include "digit_guard.hpp"

#include <math.h>
#include <openssl/evp.h>

#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "run_program.hpp"

namespace zorvindle_test {

namespace {

// Arguments at which glibc's FMA and non-FMA variants round differently.
constexpr const char* PROBES[][2] = {
    {"tanh", "3fc3e62efcde0d40"}, {"tanh", "bfdec91f1954b2f0"},       {"sin", "407236dbc32d2500"},
    {"cos", "4067c7709064ad9e"},  {"sincos.sin", "401a192412c8a51b"}, {"sincos.cos", "3fe519b7a3f7293e"},
};

// Gives the bits, not the decimal value, so two results match only when they are identical: 1.0 is
// "3ff0000000000000". The 17 characters are 16 digits and the ending null.
std::string hex(double value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, std::bit_cast<std::uint64_t>(value));
  return text;
}

}  // namespace

// The result is 64 lowercase digits. Two digits are written for each byte, so a byte of 10 gives
// "0a" and the length stays fixed.
std::string sha256_hex(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  std::string text;
  for (unsigned int k = 0; k < size; ++k) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", digest[k]);
    text += pair;
  }
  return text;
}

// Anything on standard error counts as a failure, even with status 0, so a run that draws a
// message can't become part of the expected digits.
std::string guard_output(const guard_run& run) {
  const program_result result = run_zorvindle({.args = run.args, .input = guard_corpus(run.few_numbers)});
  if (result.status != 0 || !result.err.empty())
    throw std::runtime_error("zorvindle failed on the guard corpus: " + result.err);
  return result.out;
}

// A line is hashed with its newline, and a last line without one is hashed as it stands, so losing
// the final newline changes the last hash. "a\nb" gives two hashes, and empty output gives none.
// Eight digits are enough to point to a line; the hash of the whole output is the full check.
std::vector<std::string> line_hashes(const std::string& output) {
  std::vector<std::string> hashes;
  for (std::size_t at = 0; at < output.size();) {
    std::size_t end = output.find('\n', at);
    end = end == std::string::npos ? output.size() : end + 1;
    hashes.push_back(sha256_hex(std::string_view(output).substr(at, end - at)).substr(0, 8));
    at = end;
  }
  return hashes;
}

// argument is the double's bit pattern in hexadecimal. sincos is probed apart from sin and cos
// because it is a separate library function, which may round differently.
std::string probe_result(const std::string& function, const std::string& argument) {
  // Read at run time, so that the compiler cannot fold the call.
  const double x = std::bit_cast<double>(static_cast<std::uint64_t>(std::stoull(argument, nullptr, 16)));
  double s = 0, c = 0;
  sincos(x, &s, &c);
  if (function == "tanh") return hex(tanh(x));
  if (function == "sin") return hex(sin(x));
  if (function == "cos") return hex(cos(x));
  if (function == "sincos.sin") return hex(s);
  if (function == "sincos.cos") return hex(c);
  throw std::invalid_argument("unknown probe function " + function);
}

// With no arguments this is the lattice at 30 steps, so true; "--kuramoto" alone is false, and
// with "--steps 300" true. "--m0" settles it at once, whatever else is given.
bool digits_follow_library(const guard_run& run) {
  // glibc's other variants change lines of the lattice from one step on (the
  // ring amplifies a last bit about 1.8 times a step) and of the oscillators
  // at 300 steps, and none of the circle mode, of any mode at 0 steps or of
  // the oscillators at 1 or 30 steps (docs/reproducibility.md).
  bool lattice = true;
  long steps = 30;
  for (std::size_t k = 0; k < run.args.size(); ++k) {
    if (run.args[k] == "--m0") return false;
    if (run.args[k] == "--kuramoto") lattice = false;
    // The count must be a word of its own after --steps, and the last one given holds. std::stol
    // throws if it doesn't begin with a number.
    if (run.args[k] == "--steps" && k + 1 < run.args.size()) steps = std::stol(run.args[k + 1]);
  }
  return steps >= 300 || (lattice && steps >= 1);
}

// The results are computed on the machine that runs this, so comparing them with recorded ones
// shows whether the two libraries round alike at these arguments.
std::vector<library_probe> library_probes() {
  std::vector<library_probe> probes;
  for (const auto& [function, argument] : PROBES)
    probes.push_back({function, argument, probe_result(function, argument)});
  return probes;
}

std::string expected_digits_text() {
  std::ostringstream text;
  text << "# zorvindle's output on the guard corpus: per run its name, line count and SHA-256,\n"
          "# then the first 8 hex digits of each line's SHA-256, 8 to a row.\n"
          "# Made where the mathematical library gives the probe results below.\n"
          "# Regenerate after an intended change: cmake --build --preset tests --target "
          "regenerate-digits\n";
  for (const auto& p : library_probes())
    text << "probe " << p.function << ' ' << p.argument << ' ' << p.result << '\n';
  // Each run's line comes before its hashes, because the parser gives hash rows to the latest run.
  // Twenty hashes make rows of 8, 8 and 4.
  for (const auto& run : guard_runs()) {
    const std::string output = guard_output(run);
    const auto hashes = line_hashes(output);
    text << "run " << run.name << ' ' << hashes.size() << ' ' << sha256_hex(output) << '\n';
    for (std::size_t k = 0; k < hashes.size(); ++k)
      text << hashes[k] << (k % 8 == 7 || k + 1 == hashes.size() ? '\n' : ' ');
  }
  return text.str();
}

// A row that starts with neither "probe" nor "run" is taken as hashes. The two can't be confused,
// since neither word is made of hexadecimal digits alone. Hash rows before the first run are
// dropped.
expected_digits parse_expected_digits(const std::string& text) {
  expected_digits digits;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "probe") {
      library_probe p;
      words >> p.function >> p.argument >> p.result;
      digits.probes.push_back(p);
    } else if (first == "run") {
      expected_run run;
      // Fields are split at white space, so a run's name must not contain any. The line count is
      // kept as written and not compared here with the hashes that follow.
      words >> run.name >> run.lines >> run.sha256;
      digits.runs.push_back(run);
    } else if (!digits.runs.empty()) {
      auto& hashes = digits.runs.back().line_hashes;
      hashes.push_back(first);
      for (std::string h; words >> h;) hashes.push_back(h);
    }
  }
  return digits;
}

}  // namespace zorvindle_test
