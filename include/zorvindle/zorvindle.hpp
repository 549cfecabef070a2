// zorvindle from C++: the models' functions and their batch forms, which
// fill one summary (or coordinate and magnitude) per number on up to `jobs`
// threads. The values are the program's, bit for bit, whatever `jobs` is.
// Link with zorvindle::zorvindle (CMake) or `pkg-config --libs zorvindle`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "models.hpp"

namespace zorvindle {

// The library's version, as `zorvindle --version` prints it.
ZORVINDLE_API const char* library_version();

// The summary of run_lattice(numbers[k], steps) into out[k], for every k.
// jobs threads share the work (the calling thread is one of them); 0 means
// one per CPU this process may run on. Throws std::invalid_argument when
// out and numbers differ in size.
ZORVINDLE_API void lattice_batch(std::span<const std::uint64_t> numbers, std::int32_t steps,
                                 std::span<summary_vector> out, std::size_t jobs = 1);

// The same for run_oscillators.
ZORVINDLE_API void oscillators_batch(std::span<const std::uint64_t> numbers, std::int32_t steps,
                                     std::span<summary_vector> out, std::size_t jobs = 1);

// The coordinate of numbers[k] and its circle magnitude into out[k].
ZORVINDLE_API void circle_batch(std::span<const std::uint64_t> numbers, std::span<circle_values> out,
                                std::size_t jobs = 1);

}  // namespace zorvindle
