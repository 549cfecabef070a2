// The lattice step exactly as defined: 72 inner tanh terms, nine per node
// in window order, each tanh((x[a] x[c]) coupling), with every
// intermediate kept. The reference that the
// fast step is checked and measured against; not part of the program.
#pragma once

#include <cmath>

#include "models/types.hpp"

namespace zorvindle_test {

using zorvindle::NODE_COUNT;
using zorvindle::state_vector;

struct literal_step {
  double terms[NODE_COUNT][9];  // the nine coupling terms of each node
  state_vector y;               // activations
  double mean, variance, sd;
  state_vector next;  // the new ring
};

inline literal_step literal_lattice_step(const state_vector& x, double b,
                                         double coupling = zorvindle::LN_PHI) {
  literal_step out{};
  for (std::size_t i = 0; i < NODE_COUNT; ++i) {
    const std::size_t window[3] = {(i + NODE_COUNT - 1) % NODE_COUNT, i, (i + 1) % NODE_COUNT};
    double s = 0.0;
    int term = 0;
    for (const std::size_t a : window) {
      for (const std::size_t c : window) {
        const double p = x[a] * x[c];
        const double q = p * coupling;
        const double t = std::tanh(q);
        out.terms[i][term++] = t;
        s = s + t;
      }
    }
    out.y[i] = std::tanh(b + s);
  }
  double sum = 0.0;
  for (const double v : out.y) sum = sum + v;
  out.mean = 0.125 * sum;
  state_vector d;
  double squares = 0.0;
  for (std::size_t i = 0; i < NODE_COUNT; ++i) {
    d[i] = out.y[i] - out.mean;
    squares = squares + d[i] * d[i];
  }
  out.variance = 0.125 * squares;
  out.sd = std::sqrt(out.variance > zorvindle::VARIANCE_FLOOR ? out.variance : zorvindle::VARIANCE_FLOOR);
  for (std::size_t i = 0; i < NODE_COUNT; ++i) out.next[i] = d[i] / out.sd;
  return out;
}

}  // namespace zorvindle_test
