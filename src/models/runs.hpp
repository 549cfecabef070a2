// The run of the lattice or the oscillators for n, as the mode says, and
// its advance: the loops that take runs in slices are written once for both.
#pragma once

#include <cstdint>

#include "lattice.hpp"
#include "oscillators.hpp"
#include "types.hpp"

namespace zorvindle {

template <run_mode mode>
auto start_run(std::uint64_t n, const model_parameters& parameters) {
  static_assert(mode != run_mode::circle, "the circle mode has no run");
  if constexpr (mode == run_mode::oscillators) {
    return start_oscillators(n, parameters);
  } else {
    return start_lattice(n, parameters.lattice_coupling);
  }
}

inline void advance_run(lattice_run& run, std::int32_t steps) { advance_lattice(run, steps); }
inline void advance_run(oscillator_state& state, std::int32_t steps) { advance_oscillators(state, steps); }

}  // namespace zorvindle
