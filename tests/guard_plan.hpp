// What the digit guard and the reproducibility check run: one corpus of
// numbers over the whole 64-bit range with the edges, in every mode at
// several step counts, and a handful of numbers at a long step count.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace zorvindle_test {

struct guard_run {
  std::string name;               // names the run in the expected digits
  std::vector<std::string> args;  // the program's arguments; the corpus is its standard input
  bool few_numbers;               // the handful instead of the whole corpus
};

inline std::vector<guard_run> guard_runs() {
  std::vector<guard_run> runs{{"m0", {"--steps", "30", "--m0"}, false}};
  for (const int steps : {0, 1, 30, 300}) {
    const std::string count = std::to_string(steps);
    runs.push_back({"lattice-" + count, {"--steps", count}, false});
    runs.push_back({"kuramoto-" + count, {"--steps", count, "--kuramoto"}, false});
  }
  runs.push_back({"lattice-5000-few", {"--steps", "5000"}, true});
  runs.push_back({"kuramoto-5000-few", {"--steps", "5000", "--kuramoto"}, true});
  return runs;
}

// 3000 numbers of every bit length equally often, from a fixed seed, then
// the edges; or the handful. One number a line.
inline std::string guard_corpus(bool few_numbers) {
  if (few_numbers) return "1\n2\n7\n12345\n9007199254740993\n18446744073709551615\n";
  std::mt19937_64 random(20261215);
  std::string text;
  for (int k = 0; k < 3000; ++k) {
    const std::uint64_t bits = random();
    text += std::to_string(bits >> (random() % 64)) + "\n";
  }
  return text + "0\n1\n2\n3\n9\n10\n135140\n9007199254740992\n9007199254740993\n18446744073709551615\n";
}

}  // namespace zorvindle_test
