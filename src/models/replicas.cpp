/*
 * Draws reproducible random starts from a counter-based generator. Its output depends only on the
 * key and the counter, so replicas can be drawn in any order and no generator state is kept
 * between calls. Both start functions first write the number's own start, then replace just its
 * first NODE_COUNT slots.
 */
#include "replicas.hpp"

#include <Random123/philox.h>

#include <cmath>

#include "lattice.hpp"
#include "oscillators.hpp"

namespace zorvindle {

namespace {

// The shift leaves 53 bits, which a double holds exactly, so the result stays below 1: a word of
// 2^63 gives 2^52 * 2^-53 = 0.5.
double unit_double(std::uint64_t word) { return static_cast<double>(word >> 11) * 0x1.0p-53; }

}  // namespace

state_vector replica_uniforms(std::uint64_t n, std::uint64_t replica, std::uint64_t seed) {
  const r123::Philox4x64::key_type key = {{n, seed}};
  state_vector u{};
  for (std::uint64_t block = 0; block < 2; ++block) {
    const r123::Philox4x64::ctr_type counter = {{block + 1, replica, 0, 0}};
    const r123::Philox4x64::ctr_type words = philox4x64_R(10, counter, key);
    for (std::size_t i = 0; i < 4; ++i) u[block * 4 + i] = unit_double(words.v[i]);
  }
  return u;
}

template <class Math>
void lattice_random_start(std::uint64_t n, std::uint64_t replica, std::uint64_t seed, double* start) {
  lattice_start<Math>(n, start);
  // Its own start, NaNs as they are: its rows are its own run's.
  if (std::isnan(start[NODE_COUNT])) return;
  const state_vector u = replica_uniforms(n, replica, seed);
  for (std::size_t i = 0; i < NODE_COUNT; ++i) start[i] = u[i];
}

template <class Math>
void oscillators_random_start(std::uint64_t n, std::uint64_t replica, std::uint64_t seed, double* start) {
  oscillators_start<Math>(n, start);
  // This slot is the first natural frequency, which the draw never overwrites, so it still tells
  // whether the number's own start is NaN.
  if (std::isnan(start[NODE_COUNT])) return;
  const state_vector u = replica_uniforms(n, replica, seed);
  for (std::size_t i = 0; i < NODE_COUNT; ++i) start[i] = TWO_PI * u[i];
}

#define ZORVINDLE_REPLICAS_WITH(Math)                                                             \
  template void lattice_random_start<Math>(std::uint64_t, std::uint64_t, std::uint64_t, double*); \
  template void oscillators_random_start<Math>(std::uint64_t, std::uint64_t, std::uint64_t, double*);
ZORVINDLE_EACH_MATH(ZORVINDLE_REPLICAS_WITH)

}  // namespace zorvindle
