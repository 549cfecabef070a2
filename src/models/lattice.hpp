// Lattice mode: eight tanh-coupled nodes on a ring, renormalised every step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "math.hpp"
#include "types.hpp"

namespace zorvindle {

// 0.1 cos(k pi / 4) as double arithmetic gives it; the uneven last digits
// and the tiny non-zero entries at 2 and 6 are part of the values.
inline constexpr state_vector LATTICE_OFFSETS = {
    0.1,  0.07071067811865477,  6.123233995736766e-18,   -0.07071067811865475,
    -0.1, -0.07071067811865477, -1.8369701987210297e-17, 0.07071067811865474,
};

// sin((f + k) pi / 8) + LATTICE_OFFSETS[k] for each node k.
template <class Math = libm_math>
state_vector lattice_initial_state(double f);

// A ring under way: its values, the bias b = f / 2 of its number and the
// coupling factor.
struct lattice_run {
  state_vector x;
  double b;
  double coupling;
};

// One synchronous update of each of up to MOST_STEPPED_TOGETHER rings, side
// by side: each coupling term tanh((x[a] x[c]) coupling), then the shift to
// mean zero and the scaling to unit population variance. Each ring ends as
// lattice_step would leave it alone.
template <class Math = libm_math>
void lattice_steps(std::span<lattice_run* const> rings);

// One update of the ring with bias b.
template <class Math = libm_math>
void lattice_step(state_vector& x, double b, double coupling = LN_PHI);

// A start of the ring: its eight values, then its bias, as the library's
// callers give one.
inline constexpr std::size_t LATTICE_START_WIDTH = NODE_COUNT + 1;

// The ring from a start of LATTICE_START_WIDTH doubles, wherever it came from.
lattice_run lattice_from(const double* start, double coupling = LN_PHI);
// n's own start: lattice_initial_state(f) and the bias f / 2 of its fraction f.
template <class Math = libm_math>
void lattice_start(std::uint64_t n, double* start);
// The initial ring of n: lattice_from(n's own start), bit for bit.
template <class Math = libm_math>
lattice_run start_lattice(std::uint64_t n, double coupling = LN_PHI);
// `steps` more updates; none for steps <= 0. Any split of a count into
// slices gives the same ring.
template <class Math = libm_math>
void advance_lattice(lattice_run& run, std::int32_t steps);
// `steps` more updates of each ring, side by side.
template <class Math = libm_math>
void advance_lattices(std::span<lattice_run* const> rings, std::int32_t steps);

}  // namespace zorvindle
