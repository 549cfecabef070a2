#include "digit_guard.hpp"

#include <math.h>

#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "../bench/sample_numbers.hpp"
#include "run_program.hpp"
#include "sha256.hpp"

namespace zorvindle_test {

namespace {

// The reproducibility check's corpus: 3000 numbers of every bit length and the edges.
std::string corpus(bool few_numbers) {
  std::string text;
  if (few_numbers) return "1\n2\n7\n12345\n9007199254740993\n18446744073709551615\n";
  const auto numbers = zorvindle_bench::sample_numbers();
  for (std::size_t k = 0; k < 3000; ++k) text += std::to_string(numbers[k]) + "\n";
  return text + "0\n1\n2\n3\n9\n10\n135140\n9007199254740992\n9007199254740993\n18446744073709551615\n";
}

// Arguments at which glibc's FMA and non-FMA variants round differently.
constexpr const char* PROBES[][2] = {
    {"tanh", "3fc3e62efcde0d40"}, {"tanh", "bfdec91f1954b2f0"},       {"sin", "407236dbc32d2500"},
    {"cos", "4067c7709064ad9e"},  {"sincos.sin", "401a192412c8a51b"}, {"sincos.cos", "3fe519b7a3f7293e"},
};

std::string hex(double value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, std::bit_cast<std::uint64_t>(value));
  return text;
}

}  // namespace

std::vector<guard_run> guard_runs() {
  std::vector<guard_run> runs{{"m0", 30, false}};
  for (const int steps : {0, 1, 30, 300}) {
    runs.push_back({"lattice", steps, false});
    runs.push_back({"kuramoto", steps, false});
  }
  runs.push_back({"lattice", 5000, true});
  runs.push_back({"kuramoto", 5000, true});
  return runs;
}

std::string run_name(const guard_run& run) {
  if (run.mode == "m0") return "m0";
  return run.mode + "-" + std::to_string(run.steps) + (run.few_numbers ? "-few" : "");
}

std::string guard_output(const guard_run& run) {
  std::vector<std::string> args{"--steps", std::to_string(run.steps)};
  if (run.mode != "lattice") args.push_back("--" + run.mode);
  const program_result result = run_zorvindle({.args = args, .input = corpus(run.few_numbers)});
  if (result.status != 0 || !result.err.empty())
    throw std::runtime_error("zorvindle failed on the guard corpus: " + result.err);
  return result.out;
}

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
          "# Regenerate after an intended change: cmake --build --preset release-complete --target "
          "regenerate-digits\n";
  for (const auto& p : library_probes())
    text << "probe " << p.function << ' ' << p.argument << ' ' << p.result << '\n';
  for (const auto& run : guard_runs()) {
    const std::string output = guard_output(run);
    const auto hashes = line_hashes(output);
    text << "run " << run_name(run) << ' ' << hashes.size() << ' ' << sha256_hex(output) << '\n';
    for (std::size_t k = 0; k < hashes.size(); ++k)
      text << hashes[k] << (k % 8 == 7 || k + 1 == hashes.size() ? '\n' : ' ');
  }
  return text.str();
}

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
