// Shared types and constants of the number models and the driver; the
// types and the models' functions are the installed header's.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <zorvindle/models.hpp>

namespace zorvindle {

// The most threads a batch or --jobs starts; more would only share the same cores.
inline constexpr std::int32_t MAX_JOBS = 256;

// The constants are given by their bit patterns so that no decimal
// conversion can pick a neighbouring double.
inline constexpr double LN_2 = std::bit_cast<double>(std::uint64_t{0x3fe62e42fefa39ef});
// One ulp above the double nearest ln(phi), on purpose: the outputs depend on it.
inline constexpr double LN_PHI = std::bit_cast<double>(std::uint64_t{0x3fdecc2caec5160b});
// One ulp nearer zero than the double nearest -1/(2 phi), on purpose as well.
inline constexpr double COORDINATE_OFFSET = std::bit_cast<double>(std::uint64_t{0xbfd3c6ef372fe94f});

inline constexpr double PI = 3.141592653589793;
inline constexpr double TWO_PI = 6.283185307179586;

// The oscillators' coupling strength and integration step, unless a run sets others.
inline constexpr double KURAMOTO_COUPLING = 3.0;
inline constexpr double KURAMOTO_DT = 0.01;

// What a number drives: the lattice, the oscillators or only the circle.
enum class run_mode : std::uint8_t { lattice, oscillators, circle };

// The step count when none is given.
inline constexpr std::int32_t DEFAULT_STEPS = 30;

// The knobs of the models; each default is the models' own constant.
struct model_parameters {
  double lattice_coupling = LN_PHI;                 // the factor inside every coupling term of the ring
  double oscillators_coupling = KURAMOTO_COUPLING;  // the oscillators' coupling strength
  double dt = KURAMOTO_DT;                          // the oscillators' integration step
};

// What a run can give for each number, one bit each, in the order of a
// row's columns.
enum observable : std::uint8_t {
  SUMMARY = 1,    // the summary of the state
  STATE = 2,      // the state itself
  PHASES = 4,     // the oscillators' phases
  ORDER = 8,      // the oscillators' order parameter r and its phase psi
  LYAPUNOV = 16,  // the largest Lyapunov exponent, by a twin run
};
inline constexpr std::uint8_t EVERY_OBSERVABLE = SUMMARY | STATE | PHASES | ORDER | LYAPUNOV;

// The columns each observable writes, in the same order.
inline constexpr std::size_t SUMMARY_WIDTH = SUMMARY_COLUMNS.size();
inline constexpr std::size_t STATE_WIDTH = STATE_COLUMNS.size();
inline constexpr std::size_t PHASES_WIDTH = PHASE_COLUMNS.size();
inline constexpr std::size_t ORDER_WIDTH = ORDER_COLUMNS.size();
inline constexpr std::size_t LYAPUNOV_WIDTH = LYAPUNOV_COLUMNS.size();
inline constexpr std::size_t MAX_ROW_WIDTH =
    SUMMARY_WIDTH + STATE_WIDTH + PHASES_WIDTH + ORDER_WIDTH + LYAPUNOV_WIDTH;

// The twin's offset when none is given.
inline constexpr double DEFAULT_SEPARATION = 1e-9;

// The values one parameter takes in a sweep, the parameters each value
// sets, and the name of its column; no values: no sweep of it. An axis of
// the items' own takes no values of its own for each number: it holds one
// value per number, that number's (a caller's parameters item by item).
struct sweep_axis {
  std::span<const double> values;
  double model_parameters::*targets[2] = {nullptr, nullptr};
  std::string_view column;
  bool per_number = false;
};

// A sweep's axes: the coupling's outer, the time step's inner.
inline constexpr std::size_t SWEEP_AXES = 2;

// What a run gives for each number: the observables asked for, after the
// last step, or as a trace, after each step count from 0 on. The circle
// mode has none of them and no trace. With a sweep, each number is as many
// items as the axes' values make, each with its own parameters.
struct run_plan {
  run_mode mode = run_mode::lattice;
  std::int32_t steps = 0;
  std::uint8_t observables = SUMMARY;
  bool trace = false;
  double separation = DEFAULT_SEPARATION;  // the twin's offset, for the exponent
  model_parameters parameters;
  sweep_axis sweep[SWEEP_AXES];
};

// The values an axis gives each number: at least one; one of its own for an axis per number.
constexpr std::size_t axis_count(const sweep_axis& axis) {
  return axis.values.empty() || axis.per_number ? 1 : axis.values.size();
}

// The items of each number: one without a sweep.
constexpr std::size_t items_of_number(const run_plan& plan) {
  std::size_t items = 1;
  for (const sweep_axis& axis : plan.sweep) items *= axis_count(axis);
  return items;
}

// The columns a sweep adds before the values: one per swept axis.
constexpr std::size_t sweep_columns(const run_plan& plan) {
  std::size_t columns = 0;
  for (const sweep_axis& axis : plan.sweep) columns += axis.values.empty() ? 0U : 1U;
  return columns;
}

// Item k of a batch: its number's index, and each axis's value index, the
// first axis outer, the last inner; an axis per number's is the number's index.
struct item_place {
  std::size_t number = 0;
  std::size_t value[SWEEP_AXES] = {};
};
constexpr item_place place_of_item(const run_plan& plan, std::size_t item) {
  item_place place;
  for (std::size_t a = SWEEP_AXES; a-- > 0;) {
    const std::size_t count = axis_count(plan.sweep[a]);
    place.value[a] = item % count;
    item /= count;
  }
  place.number = item;
  for (std::size_t a = 0; a < SWEEP_AXES; ++a) {
    if (plan.sweep[a].per_number) place.value[a] = item;
  }
  return place;
}

// The observables a plan's rows hold: those asked that its mode has; the
// summary when none is left. None in the circle mode.
constexpr std::uint8_t observables_of(const run_plan& plan) {
  if (plan.mode == run_mode::circle) return 0;
  const std::uint8_t has = plan.mode == run_mode::oscillators ? EVERY_OBSERVABLE : SUMMARY | STATE | LYAPUNOV;
  const auto asked = static_cast<std::uint8_t>(plan.observables & has);
  return asked != 0 ? asked : std::uint8_t{SUMMARY};
}

// The doubles of one row of the plan: the circle's two, or the widths of
// its observables.
constexpr std::size_t row_width(const run_plan& plan) {
  if (plan.mode == run_mode::circle) return CIRCLE_COLUMNS.size();
  const std::uint8_t asked = observables_of(plan);
  std::size_t width = 0;
  width += (asked & SUMMARY) != 0 ? SUMMARY_WIDTH : 0;
  width += (asked & STATE) != 0 ? STATE_WIDTH : 0;
  width += (asked & PHASES) != 0 ? PHASES_WIDTH : 0;
  width += (asked & ORDER) != 0 ? ORDER_WIDTH : 0;
  width += (asked & LYAPUNOV) != 0 ? LYAPUNOV_WIDTH : 0;
  return width;
}

// The rows of values one number gives: one, or one per step count of its trace.
constexpr std::size_t rows_of_number(const run_plan& plan) {
  return plan.trace ? static_cast<std::size_t>(plan.steps > 0 ? plan.steps : 0) + 1 : 1;
}

inline constexpr double VARIANCE_FLOOR = 1e-30;
inline constexpr double LOG_FLOOR = 1e-10;

// The value if it is above the floor, otherwise the floor; a NaN becomes the floor.
constexpr double apply_floor(double value, double floor) { return value > floor ? value : floor; }

}  // namespace zorvindle
