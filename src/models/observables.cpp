#include "observables.hpp"

#include <cmath>
#include <limits>

#include "lattice.hpp"
#include "math.hpp"
#include "oscillators.hpp"
#include "types.hpp"

namespace zorvindle {

namespace {

// The sums of the cosines and the sines.
std::array<double, 2> phase_sums(const oscillator_state& s) {
  double c = 0.0, sn = 0.0;
  for (std::size_t i = 0; i < NODE_COUNT; ++i) {
    c = c + s.x[i];
    sn = sn + s.y[i];
  }
  return {c, sn};
}

double magnitude_of(double c, double sn) {
  double q = c * c;
  q = q + sn * sn;
  return std::sqrt(q) * 0.125;
}

}  // namespace

template <class Math>
std::array<double, 2> order_parameter(const oscillator_state& s) {
  const auto [c, sn] = phase_sums(s);
  return {magnitude_of(c, sn), Math::atan2(sn, c)};
}

double order_magnitude(const oscillator_state& s) {
  const auto [c, sn] = phase_sums(s);
  return magnitude_of(c, sn);
}

namespace {

constexpr double offset(std::size_t i, double separation) { return i % 2 == 0 ? separation : -separation; }

// The length of delta, the sum of its squares from 0.0.
double length_of(const state_vector& delta) {
  double squares = 0.0;
  for (std::size_t i = 0; i < NODE_COUNT; ++i) squares = squares + delta[i] * delta[i];
  return std::sqrt(squares);
}

// The twin's ring less the run's.
double ring_separation(const state_vector& u, const state_vector& v, state_vector& delta) {
  for (std::size_t i = 0; i < NODE_COUNT; ++i) delta[i] = v[i] - u[i];
  return length_of(delta);
}

// The twin's phases less the run's, each brought into (-pi, pi], then less
// their mean: a turn of every phase together neither grows nor decays, and
// kept it would make every exponent 0.
double phase_separation(const state_vector& u, const state_vector& v, state_vector& delta) {
  double sum = 0.0;
  for (std::size_t i = 0; i < NODE_COUNT; ++i) {
    double d = v[i] - u[i];
    if (d > PI) {
      d = d - TWO_PI;
    } else if (d < -PI) {
      d = d + TWO_PI;
    }
    delta[i] = d;
    sum = sum + d;
  }
  const double mean = sum * 0.125;
  for (std::size_t i = 0; i < NODE_COUNT; ++i) delta[i] = delta[i] - mean;
  return length_of(delta);
}

}  // namespace

twin_run<lattice_run> start_twin(const lattice_run& run, double separation) {
  twin_run<lattice_run> twin{run, 0.0, 0.0};
  for (std::size_t i = 0; i < NODE_COUNT; ++i) twin.twin.x[i] = run.x[i] + offset(i, separation);
  state_vector delta;
  twin.d0 = ring_separation(run.x, twin.twin.x, delta);
  return twin;
}

template <class Math>
twin_run<oscillator_state> start_twin(const oscillator_state& run, double separation) {
  twin_run<oscillator_state> twin{run, 0.0, 0.0};
  oscillator_state& v = twin.twin;
  for (std::size_t i = 0; i < NODE_COUNT; ++i) {
    v.theta[i] = run.theta[i] + offset(i, separation);
    Math::sin_cos(v.theta[i], v.y[i], v.x[i]);
  }
  state_vector delta;
  twin.d0 = phase_separation(run.theta, v.theta, delta);
  return twin;
}

namespace {

// The twin's log growth added, and the twin put back at d0 from the run
// along the separation it has, unless it has met the run.
template <class Math>
void renormalize(const lattice_run& run, twin_run<lattice_run>& twin) {
  lattice_run& v = twin.twin;
  state_vector delta;
  const double d = ring_separation(run.x, v.x, delta);
  twin.acc = twin.acc + Math::log(d / twin.d0);
  if (d > 0.0) {
    const double s = twin.d0 / d;
    for (std::size_t i = 0; i < NODE_COUNT; ++i) v.x[i] = run.x[i] + delta[i] * s;
  }
}

template <class Math>
void renormalize(const oscillator_state& run, twin_run<oscillator_state>& twin) {
  oscillator_state& v = twin.twin;
  state_vector delta;
  const double d = phase_separation(run.theta, v.theta, delta);
  twin.acc = twin.acc + Math::log(d / twin.d0);
  if (d > 0.0) {
    const double s = twin.d0 / d;
    for (std::size_t i = 0; i < NODE_COUNT; ++i) v.theta[i] = wrap_phase(run.theta[i] + delta[i] * s);
  }
}

}  // namespace

template <class Math>
void step_pairs(std::span<lattice_run* const> runs, std::span<twin_run<lattice_run>* const> twins) {
  // The runs and then their twins, every ring a step side by side.
  lattice_run* rings[MOST_STEPPED_TOGETHER];
  const std::size_t count = runs.size();
  for (std::size_t w = 0; w < count; ++w) {
    rings[w] = runs[w];
    rings[count + w] = &twins[w]->twin;
  }
  lattice_steps<Math>(std::span<lattice_run* const>(rings, 2 * count));
  for (std::size_t w = 0; w < count; ++w) renormalize<Math>(*runs[w], *twins[w]);
}

template <class Math>
void step_pairs(std::span<oscillator_state* const> runs, std::span<twin_run<oscillator_state>* const> twins) {
  oscillator_state* ensembles[MOST_STEPPED_TOGETHER];
  const std::size_t count = runs.size();
  for (std::size_t w = 0; w < count; ++w) {
    ensembles[w] = runs[w];
    ensembles[count + w] = &twins[w]->twin;
  }
  step_phases_with<Math>(std::span<oscillator_state* const>(ensembles, 2 * count));
  for (oscillator_state* run : runs) Math::sin_cos8(run->theta.data(), run->y.data(), run->x.data());
  // The twins' cosines and sines are taken once, after they have moved.
  for (std::size_t w = 0; w < count; ++w) {
    renormalize<Math>(*runs[w], *twins[w]);
    oscillator_state& v = twins[w]->twin;
    Math::sin_cos8(v.theta.data(), v.y.data(), v.x.data());
  }
}

template <class Math, class Run>
void step_pair(Run& run, twin_run<Run>& twin) {
  Run* const one_run[] = {&run};
  twin_run<Run>* const one_twin[] = {&twin};
  step_pairs<Math>(std::span<Run* const>(one_run), std::span<twin_run<Run>* const>(one_twin));
}

double lyapunov_exponent(const twin_run<lattice_run>& twin, std::int32_t k) {
  return k > 0 ? twin.acc / static_cast<double>(k) : std::numeric_limits<double>::quiet_NaN();
}

double lyapunov_exponent(const twin_run<oscillator_state>& twin, std::int32_t k) {
  // k * h is one product: the time the k steps cover.
  return k > 0 ? twin.acc / (static_cast<double>(k) * twin.twin.dt.h)
               : std::numeric_limits<double>::quiet_NaN();
}

#define ZORVINDLE_OBSERVABLES_WITH(Math)                                                                  \
  template std::array<double, 2> order_parameter<Math>(const oscillator_state&);                          \
  template twin_run<oscillator_state> start_twin<Math>(const oscillator_state&, double);                  \
  template void step_pairs<Math>(std::span<lattice_run* const>, std::span<twin_run<lattice_run>* const>); \
  template void step_pairs<Math>(std::span<oscillator_state* const>,                                      \
                                 std::span<twin_run<oscillator_state>* const>);                           \
  template void step_pair<Math>(lattice_run&, twin_run<lattice_run>&);                                    \
  template void step_pair<Math>(oscillator_state&, twin_run<oscillator_state>&);
ZORVINDLE_EACH_MATH(ZORVINDLE_OBSERVABLES_WITH)

}  // namespace zorvindle
