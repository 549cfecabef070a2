// Random starts of an ensemble: replica j of number n under a seed, drawn
// from philox4x64-10 so that a reader can draw the same starts with numpy:
//   numpy.random.Generator(numpy.random.Philox(
//       key=numpy.array([n, seed], dtype=numpy.uint64),
//       counter=[0, j, 0, 0])).random(8)
#pragma once

#include <cstdint>

#include "math.hpp"
#include "types.hpp"

namespace zorvindle {

// u_0 ... u_7: the doubles (x >> 11) * 2^-53 of the four words at the
// counter (1, j, 0, 0), then at (2, j, 0, 0), with the key (n, seed).
state_vector replica_uniforms(std::uint64_t n, std::uint64_t replica, std::uint64_t seed);

// The ring's start (LATTICE_START_WIDTH doubles): x_i = u_i and n's own
// bias. A number whose own start is not a number (0) keeps that start, so
// that its rows are its own run's.
template <class Math = libm_math>
void lattice_random_start(std::uint64_t n, std::uint64_t replica, std::uint64_t seed, double* start);

// The ensemble's start (OSCILLATORS_START_WIDTH doubles): theta_i =
// TWO_PI * u_i and n's own natural frequencies; for 0, its own start.
template <class Math = libm_math>
void oscillators_random_start(std::uint64_t n, std::uint64_t replica, std::uint64_t seed, double* start);

}  // namespace zorvindle
