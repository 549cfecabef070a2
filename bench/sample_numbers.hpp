// The benchmark numbers: 65536 values spread over the whole 64-bit range
// (every bit length equally often), from a fixed seed.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace zorvindle_bench {

inline std::vector<std::uint64_t> sample_numbers() {
  std::mt19937_64 random(20261215);
  std::vector<std::uint64_t> numbers(65536);
  for (auto& n : numbers) n = random() >> (random() % 64);
  return numbers;
}

}  // namespace zorvindle_bench
