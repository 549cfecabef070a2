// The eight-value summary of a final state: summarize_state, declared with
// the library's functions.
#pragma once

#include "types.hpp"
