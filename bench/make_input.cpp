// Writes the benchmark numbers, one per line, for the whole-program runs.
#include <cinttypes>
#include <cstdio>

#include "sample_numbers.hpp"

int main() {
  for (const auto n : zorvindle_bench::sample_numbers()) std::printf("%" PRIu64 "\n", n);
  return 0;
}
