// The guard on every digit: the program's whole output on a fixed corpus in
// every mode at several step counts, kept as one SHA-256 per run and a short
// hash per line (to name the first line that differs).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "guard_plan.hpp"

namespace zorvindle_test {

// In lower-case hex.
std::string sha256_hex(std::string_view data);

// The program's output for the run, computed now.
std::string guard_output(const guard_run& run);
// The first 8 hex digits of the SHA-256 of each line, line feed included.
std::vector<std::string> line_hashes(const std::string& output);

// Library results that differ between builds of the mathematical library
// (glibc's FMA and non-FMA variants of tanh, sin and cos): the digits are
// only comparable where these agree.
struct library_probe {
  std::string function;  // "tanh", "sin", "cos", "sincos.sin" or "sincos.cos"
  std::string argument;  // the double's bits in hex
  std::string result;
};
std::vector<library_probe> library_probes();
std::string probe_result(const std::string& function, const std::string& argument);

// Whether the run's printed digits move with the library's last bits: the
// lattice from its first step on, and every mode over hundreds of steps.
// The other runs print the same digits with either variant.
bool digits_follow_library(const guard_run& run);

struct expected_run {
  std::string name;
  std::size_t lines = 0;
  std::string sha256;
  std::vector<std::string> line_hashes;
};
struct expected_digits {
  std::vector<library_probe> probes;
  std::vector<expected_run> runs;
};

// The file's text for the output computed now, and its reading.
std::string expected_digits_text();
expected_digits parse_expected_digits(const std::string& text);

}  // namespace zorvindle_test
