// The eight-value summary of a final state.
#pragma once

#include "types.hpp"

namespace zorvindle {

// Fills every slot of out from x; x and out must not overlap.
void summarize_state(const state_vector& x, summary_vector& out);

}  // namespace zorvindle
