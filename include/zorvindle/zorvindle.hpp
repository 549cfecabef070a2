// zorvindle from C++: the models' functions and their batch forms, which
// fill one summary, state, trajectory of states (or coordinate and
// magnitude) per number on up to `jobs` threads. The values are the program's, bit for bit, whatever `jobs`
// is. Link with zorvindle::zorvindle (CMake) or `pkg-config --libs zorvindle`.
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

// run_lattice(numbers[k], steps) itself into out[k]: the final ring, as
// lattice_batch, without its summary.
ZORVINDLE_API void lattice_states(std::span<const std::uint64_t> numbers, std::int32_t steps,
                                  std::span<state_vector> out, std::size_t jobs = 1);

// run_oscillators(numbers[k], steps) into out[k].
ZORVINDLE_API void oscillators_states(std::span<const std::uint64_t> numbers, std::int32_t steps,
                                      std::span<state_vector> out, std::size_t jobs = 1);

// The states a trajectory holds per number: one for each step count from 0
// to steps (one for steps <= 0).
constexpr std::size_t trajectory_length(std::int32_t steps) {
  return steps > 0 ? static_cast<std::size_t>(steps) + 1 : 1;
}

// The ring of numbers[k] after each step count j from 0 to steps, in one
// pass, into out[k * trajectory_length(steps) + j]: each bit for bit
// run_lattice(numbers[k], j). Throws std::invalid_argument when out has
// not numbers.size() * trajectory_length(steps) states.
ZORVINDLE_API void lattice_trajectory(std::span<const std::uint64_t> numbers, std::int32_t steps,
                                      std::span<state_vector> out, std::size_t jobs = 1);

// The same for run_oscillators.
ZORVINDLE_API void oscillators_trajectory(std::span<const std::uint64_t> numbers, std::int32_t steps,
                                          std::span<state_vector> out, std::size_t jobs = 1);

// summarize_state(states[k]) into out[k], for every k; out may be the very
// array of states. Throws std::invalid_argument when the sizes differ.
ZORVINDLE_API void summarize(std::span<const state_vector> states, std::span<summary_vector> out);

}  // namespace zorvindle
