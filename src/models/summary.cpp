#include <cmath>

#include "math.hpp"
#include "types.hpp"

namespace zorvindle {

template <class Math>
void summarize_state(const state_vector& x, summary_vector& out) {
  // Every sum runs over the indices in order, one rounded addition at a
  // time; the start values (0.0 + x[0] turns -0.0 into 0.0) are part of it.
  double sum = 0.0 + x[0];
  for (std::size_t i = 1; i < NODE_COUNT; ++i) sum = sum + x[i];
  const double mean = sum * 0.125;

  double q2 = 0.0, t3 = 0.0, q4 = 0.0, p2 = 0.0, ring = 0.0;
  for (std::size_t i = 0; i < NODE_COUNT; ++i) {
    const double d = x[i] - mean;
    const double square = d * d;
    q2 = q2 + square;
    t3 = t3 + d * square;
    const double cube = square * d;
    q4 = q4 + d * cube;
    p2 = p2 + x[i] * x[i];
    ring = ring + x[i] * x[(i + 1) % NODE_COUNT];
  }

  double magnitudes = std::fabs(x[0]) + std::fabs(x[1]);
  for (std::size_t i = 2; i < NODE_COUNT; ++i) magnitudes = magnitudes + std::fabs(x[i]);

  // Strict comparisons: a NaN after index 0 is passed over, one at index 0 stays.
  double lo = x[0], hi = x[0];
  for (std::size_t i = 1; i < NODE_COUNT; ++i) {
    if (x[i] < lo) lo = x[i];
    if (x[i] > hi) hi = x[i];
  }

  // The ring is not closed for this test: 7 pairs.
  int sign_changes = 0;
  for (std::size_t i = 0; i + 1 < NODE_COUNT; ++i) sign_changes += x[i] * x[i + 1] < 0.0 ? 1 : 0;

  const double v = 0.125 * q2;
  const double vc = apply_floor(v, VARIANCE_FLOOR);
  const double s = std::sqrt(vc);

  double skew_denominator = 8.0 * s;
  skew_denominator = s * skew_denominator;
  skew_denominator = s * skew_denominator + 1e-30;
  // Kurtosis uses the unfloored variance.
  const double kurt_denominator = v * (8.0 * v) + 1e-30;

  out[0] = Math::log(apply_floor(magnitudes * 0.125, LOG_FLOOR));
  out[1] = Math::log(apply_floor(s, LOG_FLOOR));
  out[2] = ring / (8.0 * vc);
  out[3] = sign_changes / 7.0;
  out[4] = Math::log(apply_floor(hi - lo, LOG_FLOOR));
  out[5] = 0.125 * p2;
  out[6] = t3 / skew_denominator;
  out[7] = Math::log(apply_floor(q4 / kurt_denominator, LOG_FLOOR));
}

#define ZORVINDLE_SUMMARY_WITH(Math) \
  template void summarize_state<Math>(const state_vector&, summary_vector&);
ZORVINDLE_EACH_MATH(ZORVINDLE_SUMMARY_WITH)

void summarize_state(const state_vector& x, summary_vector& out) { summarize_state<libm_math>(x, out); }

}  // namespace zorvindle
