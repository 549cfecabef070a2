// Writes benchmark input: 65536 numbers spread over the whole 64-bit range
// (every bit length equally often), from a fixed seed so that every run
// measures the same numbers.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <random>

int main() {
  std::mt19937_64 random(20261215);
  for (int k = 0; k < 65536; ++k) {
    const std::uint64_t n = random() >> (random() % 64);
    std::printf("%" PRIu64 "\n", n);
  }
  return 0;
}
