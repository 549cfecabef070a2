// Circle mode: circle_magnitude, declared with the library's functions.
#pragma once

#include "types.hpp"
