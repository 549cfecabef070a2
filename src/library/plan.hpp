// A run's plan, shared by the library and the program: what each item
// gives (the observables its model has, after the last step or as a
// trace), the models' parameters, and the sweep that makes several items
// of each source (a number, or a start a caller gave).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "../models/math.hpp"
#include "../models/runs.hpp"
#include "../models/types.hpp"

namespace zorvindle {

// The most threads a run or --jobs takes; more would only share the same cores.
inline constexpr std::int32_t MAX_JOBS = 256;

// The portable functions' instruction set on this machine: ZORVINDLE_SIMD's
// (avx512, avx2, scalar; advsimd on aarch64) when it is set, else the best
// the CPU has; read and chosen once, at the first call, for the whole
// process. Every path gives the same results.
struct simd_choice {
  simd_path path = simd_path::scalar;
  const char* refusal = nullptr;  // why the portable functions cannot run here; null when they can
};
const simd_choice& portable_path();

// The name ZORVINDLE_SIMD gives the path.
const char* simd_name(simd_path path);

// The version of SLEEF the portable functions were built with, "3.5.1";
// their results are those of that version.
const char* sleef_version();

// The observables each mode has: the one place that says it.
constexpr std::uint8_t observables_of_mode(run_mode mode) {
  switch (mode) {
    case run_mode::lattice:
      return SUMMARY | STATE | LYAPUNOV;
    case run_mode::oscillators:
      return EVERY_OBSERVABLE;
    case run_mode::circle:
      return 0;
  }
  return 0;
}

// The values one parameter takes in a sweep, the parameters each value
// sets, and the name of its column; no values: no sweep of it. An axis of
// the items' own takes no values of its own for each source: it holds one
// value per source, that source's (a caller's parameters item by item).
struct sweep_axis {
  std::span<const double> values;
  double model_parameters::*targets[2] = {nullptr, nullptr};
  std::string_view column;
  bool per_source = false;
};

// A sweep's axes: the coupling's outer, the time step's inner.
inline constexpr std::size_t SWEEP_AXES = 2;

// What a run gives for each item: the observables asked for, after the
// last step, or as a trace, after each step count from 0 on. The circle
// mode has none of them and no trace. With a sweep, each source is as many
// items as the axes' values make, each with its own parameters.
struct run_plan {
  run_mode mode = run_mode::lattice;
  std::int32_t steps = 0;
  std::uint8_t observables = SUMMARY;
  bool trace = false;
  // The first steps run and not observed: the window is the steps after
  // them. The exponent's twin is placed at its end.
  std::int32_t transient = 0;
  // Each averaged column is its mean and standard deviation over the window's steps.
  bool average = false;
  double separation = DEFAULT_SEPARATION;  // the twin's offset, for the exponent
  // Runs of each source from random starts under the seed, each a
  // replica; 0: once, from the source's own start.
  std::size_t replicas = 0;
  std::uint64_t seed = 0;
  model_parameters parameters;
  sweep_axis sweep[SWEEP_AXES];
  math_mode math = math_mode::libm;    // the elementary functions
  simd_path simd = simd_path::scalar;  // with portable ones: their instruction set, as portable_path gave it
};

// The values an axis gives each source: at least one; one of its own for an axis per source.
constexpr std::size_t axis_count(const sweep_axis& axis) {
  return axis.values.empty() || axis.per_source ? 1 : axis.values.size();
}

// The items of each source: one without replicas or a sweep.
constexpr std::size_t items_of_source(const run_plan& plan) {
  std::size_t items = std::max<std::size_t>(plan.replicas, 1);
  for (const sweep_axis& axis : plan.sweep) items *= axis_count(axis);
  return items;
}

// The columns a sweep adds before the values: one per swept axis.
constexpr std::size_t sweep_columns(const run_plan& plan) {
  std::size_t columns = 0;
  for (const sweep_axis& axis : plan.sweep) columns += axis.values.empty() ? 0U : 1U;
  return columns;
}

// Item k of a batch: its source's index, its replica's, and each axis's
// value index, the replica outermost within a source, the first axis
// outer, the last inner; an axis per source's is the source's index.
struct item_place {
  std::size_t source = 0;
  std::size_t replica = 0;
  std::size_t value[SWEEP_AXES] = {};
};
constexpr item_place place_of_item(const run_plan& plan, std::size_t item) {
  item_place place;
  for (std::size_t a = SWEEP_AXES; a-- > 0;) {
    const std::size_t count = axis_count(plan.sweep[a]);
    place.value[a] = item % count;
    item /= count;
  }
  const std::size_t replicas = std::max<std::size_t>(plan.replicas, 1);
  place.replica = item % replicas;
  place.source = item / replicas;
  for (std::size_t a = 0; a < SWEEP_AXES; ++a) {
    if (plan.sweep[a].per_source) place.value[a] = place.source;
  }
  return place;
}

// The observables a plan's rows hold: those asked that its mode has; the
// summary when none is left. None in the circle mode.
constexpr std::uint8_t observables_of(const run_plan& plan) {
  if (plan.mode == run_mode::circle) return 0;
  const auto asked = static_cast<std::uint8_t>(plan.observables & observables_of_mode(plan.mode));
  return asked != 0 ? asked : std::uint8_t{SUMMARY};
}

// The doubles of one row of the plan: the circle's two, or the widths of
// its observables; with averages, two for each averaged column (see
// averaged_columns) and the exponent's one.
constexpr std::size_t row_width(const run_plan& plan) {
  if (plan.mode == run_mode::circle) return CIRCLE_COLUMNS.size();
  const std::uint8_t asked = observables_of(plan);
  if (plan.average) return 2 * averaged_columns(asked) + ((asked & LYAPUNOV) != 0 ? LYAPUNOV_WIDTH : 0);
  std::size_t width = 0;
  width += (asked & SUMMARY) != 0 ? SUMMARY_WIDTH : 0;
  width += (asked & STATE) != 0 ? STATE_WIDTH : 0;
  width += (asked & PHASES) != 0 ? PHASES_WIDTH : 0;
  width += (asked & ORDER) != 0 ? ORDER_WIDTH : 0;
  width += (asked & LYAPUNOV) != 0 ? LYAPUNOV_WIDTH : 0;
  return width;
}

// The steps run before the window: the transient, within the run's steps.
constexpr std::int32_t transient_of(const run_plan& plan) {
  return std::clamp(plan.transient, 0, std::max(plan.steps, 0));
}

// The rows of values one item gives: one, or one per step count of its
// trace from the end of the transient on.
constexpr std::size_t rows_of_item(const run_plan& plan) {
  return plan.trace ? static_cast<std::size_t>(std::max(plan.steps, 0) - transient_of(plan)) + 1 : 1;
}

// What one item costs in item-steps: its steps (at least one) in the
// lattice and oscillator modes, one in the circle mode.
constexpr std::uint64_t work_of_item(const run_plan& plan) {
  return plan.mode == run_mode::circle ? 1 : static_cast<std::uint64_t>(plan.steps > 1 ? plan.steps : 1);
}

}  // namespace zorvindle
