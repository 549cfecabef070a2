// The command line: options and numbers, and the texts of --help and --version.
#pragma once

#include <cstdint>
#include <string_view>

#include "../models/types.hpp"
#include "number_input.hpp"

namespace zorvindle {

// --help or --version: the first one met ends the argument loop, and the
// run prints it instead of reading or processing any number.
enum class info_request : std::uint8_t { none, help, version };

struct run_options {
  std::int32_t step_count = DEFAULT_STEPS;
  bool kuramoto_requested = false;
  bool m0_requested = false;
  info_request info = info_request::none;
};

enum class run_mode : std::uint8_t { lattice, oscillators, circle };

// Circle before oscillators before the lattice.
constexpr run_mode chosen_mode(const run_options& options) {
  if (options.m0_requested) return run_mode::circle;
  return options.kuramoto_requested ? run_mode::oscillators : run_mode::lattice;
}

// Reads argv[1..argc-1]: options anywhere, numbers appended to the list,
// stopping once the list is full or at --help or --version.
void read_arguments(int argc, const char* const* argv, run_options& options, number_list& list);

// What --help or --version prints.
std::string_view info_text(info_request request);

}  // namespace zorvindle
