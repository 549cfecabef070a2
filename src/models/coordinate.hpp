// The golden log-log coordinate that every mode starts from: golden_coordinate
// and coordinate_fraction, declared with the library's functions.
#pragma once

#include "types.hpp"
