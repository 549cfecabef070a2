// What a run gives beside its state and summary: the oscillators' order
// parameter, and the largest Lyapunov exponent of either model from a twin
// run that is brought back to its starting distance after every step.
// Every sum runs from 0.0 in index order, one rounded operation at a time:
// the orders are part of the results.
#pragma once

#include <array>
#include <cstdint>

#include "lattice.hpp"
#include "oscillators.hpp"
#include "types.hpp"

namespace zorvindle {

// r = |C + i S| / 8 and psi = atan2(S, C), where C and S are the sums of
// the cosines and sines the run holds.
template <class Math = libm_math>
std::array<double, 2> order_parameter(const oscillator_state& s);

// A run's twin and what the exponent needs of it.
template <class Run>
struct twin_run {
  Run twin;
  double d0;   // the separation of the starting pair
  double acc;  // the sum of log(d / d0) over the steps so far
};

// The twin of a run that has taken no step yet: its start plus D in each
// even element and minus D in each odd one (the lattice's ring; the
// oscillators' phases, whose cosines and sines are taken afresh).
twin_run<lattice_run> start_twin(const lattice_run& run, double separation);
template <class Math = libm_math>
twin_run<oscillator_state> start_twin(const oscillator_state& run, double separation);

// One step of the run and one of its twin; then the twin's log growth is
// added and the twin is put back at d0 from the run along the separation
// it has. A twin that has met the run (or whose separation is NaN) stays
// where its step left it.
template <class Math = libm_math>
void step_pair(lattice_run& run, twin_run<lattice_run>& twin);
template <class Math = libm_math>
void step_pair(oscillator_state& run, twin_run<oscillator_state>& twin);

// The exponent after k steps: per step in the lattice, per unit time in
// the oscillators; NaN for no step.
double lyapunov_exponent(const twin_run<lattice_run>& twin, std::int32_t k);
double lyapunov_exponent(const twin_run<oscillator_state>& twin, std::int32_t k);

}  // namespace zorvindle
