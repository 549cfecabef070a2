// The installed interfaces, C++ and C, over the batch.
#include <zorvindle/zorvindle.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <zorvindle/zorvindle.hpp>

#include "../models/replicas.hpp"
#include "batch.hpp"

namespace zorvindle {

namespace {

// The header's version macros are the version this library is built as.
#define ZORVINDLE_TEXT(x) #x
// The parameters reach ZORVINDLE_TEXT already expanded, because # is applied one macro further
// down. Applied here directly, it would spell the macro's name instead of its number. Versions 1,
// 2 and 3 become "1" "." "2" "." "3", which the compiler joins to "1.2.3".
#define ZORVINDLE_VERSION_TEXT(major, minor, patch) \
  ZORVINDLE_TEXT(major) "." ZORVINDLE_TEXT(minor) "." ZORVINDLE_TEXT(patch)
// The string_view makes this a comparison of characters at compile time; two bare literals would
// compare as addresses.
static_assert(std::string_view(ZORVINDLE_VERSION) == ZORVINDLE_VERSION_TEXT(ZORVINDLE_VERSION_MAJOR,
                                                                            ZORVINDLE_VERSION_MINOR,
                                                                            ZORVINDLE_VERSION_PATCH),
              "zorvindle.h's version macros differ from the project's version");
static_assert(ZORVINDLE_MOST_JOBS == MAX_JOBS);
static_assert(ZORVINDLE_SUMMARY_WIDTH == NODE_COUNT && ZORVINDLE_STATE_WIDTH == NODE_COUNT &&
              ZORVINDLE_CIRCLE_WIDTH == CIRCLE_COLUMNS.size());
static_assert(ZORVINDLE_PHASES_WIDTH == PHASES_WIDTH && ZORVINDLE_ORDER_WIDTH == ORDER_WIDTH &&
              ZORVINDLE_LYAPUNOV_WIDTH == LYAPUNOV_WIDTH);
// plan_of_settings casts the caller's ZORVINDLE_OBSERVABLES value straight to the plan's bits,
// with no translation, so each public bit has to equal the internal one.
static_assert(ZORVINDLE_OBSERVE_SUMMARY == SUMMARY && ZORVINDLE_OBSERVE_STATE == STATE &&
              ZORVINDLE_OBSERVE_PHASES == PHASES && ZORVINDLE_OBSERVE_ORDER == ORDER &&
              ZORVINDLE_OBSERVE_LYAPUNOV == LYAPUNOV);

// Sets four fields and leaves the rest of run_plan at its defaults; plan_of_settings later fills
// in the parameters, the maths and, for an observing kind, the window. The observables are one bit
// here, the state or the summary, not both.
constexpr run_plan plan_with(run_mode mode, std::int32_t steps, bool state, bool trace) {
  run_plan plan;
  plan.mode = mode;
  plan.steps = steps;
  plan.observables = state ? STATE : SUMMARY;
  plan.trace = trace;
  return plan;
}
constexpr run_plan summaries(run_mode mode, std::int32_t steps) {
  return plan_with(mode, steps, false, false);
}
constexpr run_plan states(run_mode mode, std::int32_t steps) { return plan_with(mode, steps, true, false); }
// With the trace on, an item gives a row for each step and one more, which is why run_rows words
// its message as steps + 1.
constexpr run_plan trajectories(run_mode mode, std::int32_t steps) {
  return plan_with(mode, steps, true, true);
}

// A count in a message; snprintf's, which leaves the library's exports its interface's alone.
std::string count_text(std::size_t count) {
  // A 64-bit count has at most 20 digits, so 24 characters hold it with its terminator.
  char text[24];
  std::snprintf(text, sizeof text, "%zu", count);
  return text;
}

// The C++ forms: rows_of_item(plan) rows of out per number, else std::invalid_argument.
template <typename row>
void run_rows(const run_plan& plan, std::span<const std::uint64_t> numbers, std::span<row> out,
              std::size_t jobs) {
  const std::size_t rows = rows_of_item(plan);
  // The division comes first so that the product cannot wrap: once it passes, the product is at
  // most out.size(). The second test then refuses spare rows. With 101 rows per number and 10
  // numbers, 1010 rows pass; 1011 also divides to 10, but 1010 != 1011, so it throws.
  if (numbers.size() > out.size() / rows || numbers.size() * rows != out.size()) {
    throw std::invalid_argument("zorvindle: the output holds " + count_text(out.size()) +
                                (out.size() == 1 ? " row" : " rows") + ", not " +
                                (rows == 1 ? "one for each of the " + count_text(numbers.size()) + " numbers"
                                           : count_text(rows) + " (steps + 1) for each of the " +
                                                 count_text(numbers.size()) + " numbers"));
  }
  // front() of an empty span is undefined, and the size check has just made out empty whenever
  // numbers is. The result of run_batch is dropped because no cancel flag is passed that could
  // stop it.
  if (!numbers.empty()) run_batch(plan, numbers, out.front().data(), jobs);
}

// Null pointers and counts whose rows do not fit in memory; a count of 0
// needs no pointer.
int check_arguments(const void* in, std::size_t count, const double* out, std::size_t values) {
  // This test stands before the pointer test, so an empty call with null pointers succeeds.
  if (count == 0) return ZORVINDLE_OK;
  if (in == nullptr || out == nullptr) return ZORVINDLE_NULL_POINTER;
  // Bounds the row bytes by division, so count * values * sizeof(double) is not formed and cannot
  // wrap. With 4 values a row takes 32 bytes, and on a 64-bit platform the largest count is 2^58 -
  // 1.
  if (count > PTRDIFF_MAX / (values * sizeof(double))) return ZORVINDLE_COUNT_TOO_LARGE;
  return ZORVINDLE_OK;
}

// The same, and a capacity in doubles that must hold count rows of values.
int check_capacity(const void* in, std::size_t count, const double* out, std::size_t values,
                   std::size_t capacity) {
  // The null and size errors come before the capacity's, so a null out is reported as a null
  // pointer even when the capacity is too small as well.
  const int status = check_arguments(in, count, out, values);
  if (status != ZORVINDLE_OK) return status;
  // The quotient rounds down to whole rows: a capacity of 11 doubles at 4 values holds 2 rows, so
  // a count of 3 is refused.
  return count > capacity / values ? ZORVINDLE_OUT_TOO_SMALL : ZORVINDLE_OK;
}

// The shared body of the C calls that need no context. The default capacity is the largest size_t,
// which no count that passed check_arguments can exceed, so calls without a capacity argument rely
// on the caller's array being large enough.
int run_c_batch(const run_plan& plan, const std::uint64_t* numbers, std::size_t count, double* out,
                std::size_t jobs, const int* cancel = nullptr,
                std::size_t capacity = std::numeric_limits<std::size_t>::max()) {
  const int status = check_capacity(numbers, count, out, item_values(plan), capacity);
  // A count of 0 ends here with success, before its possibly null pointers are handed to
  // run_batch.
  if (status != ZORVINDLE_OK || count == 0) return status;
  return run_batch(plan, {numbers, count}, out, jobs, cancel) ? ZORVINDLE_OK : ZORVINDLE_CANCELLED;
}

// How a parameter's value is checked, and kept.
enum class value_rule : std::uint8_t {
  whole,     // a whole number in [low, high]
  real,      // any finite value
  positive,  // a finite value above 0
  threads,   // a whole number from 0 up: kept as the threads it stands for (jobs_for)
};

// One parameter of a context: every fact of it, read by set, get and its name.
struct parameter_row {
  int id;
  const char* name;
  value_rule rule;
  double low;
  double high;
  // A pointer to member lets one table serve both set and get. It needs every setting to be a
  // double, flags and counts included; plan_of_settings converts them back.
  double run_settings::*field;
};

// Both ends of the int32_t range are exact as doubles, so a value that passes the range check
// converts back to int32_t without overflow.
constexpr double LOWEST_STEPS = std::numeric_limits<std::int32_t>::min();
constexpr double HIGHEST_STEPS = std::numeric_limits<std::int32_t>::max();
// Rows are found by id, so their order is free. Only the whole rule reads low and high; the other
// rows leave them 0. The observables start at 1, so an empty set of them is refused when it is
// set.
constexpr parameter_row PARAMETERS[] = {
    {ZORVINDLE_STEPS, "steps", value_rule::whole, LOWEST_STEPS, HIGHEST_STEPS, &run_settings::steps},
    {ZORVINDLE_LATTICE_COUPLING, "lattice coupling", value_rule::real, 0, 0, &run_settings::lattice_coupling},
    {ZORVINDLE_OSCILLATORS_COUPLING, "oscillators coupling", value_rule::real, 0, 0,
     &run_settings::oscillators_coupling},
    {ZORVINDLE_OSCILLATORS_DT, "oscillators dt", value_rule::real, 0, 0, &run_settings::dt},
    {ZORVINDLE_JOBS, "jobs", value_rule::threads, 0, 0, &run_settings::jobs},
    {ZORVINDLE_OBSERVABLES, "observables", value_rule::whole, 1, EVERY_OBSERVABLE,
     &run_settings::observables},
    {ZORVINDLE_TRACE, "trace", value_rule::whole, 0, 1, &run_settings::trace},
    {ZORVINDLE_SEPARATION, "separation", value_rule::positive, 0, 0, &run_settings::separation},
    {ZORVINDLE_TRANSIENT, "transient", value_rule::whole, 0, HIGHEST_STEPS, &run_settings::transient},
    {ZORVINDLE_AVERAGE, "average", value_rule::whole, 0, 1, &run_settings::average},
    {ZORVINDLE_MATH, "math", value_rule::whole, 0, 1, &run_settings::math},
};

// Gives null for an unknown id. The row lives in a constant table, so the pointer stays valid and
// reading it needs no lock.
const parameter_row* parameter_of(int id) {
  for (const parameter_row& row : PARAMETERS) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

// The value the parameter keeps for `value`, or false when it cannot take it.
bool kept_value(const parameter_row& row, double value, double& kept) {
  switch (row.rule) {
    case value_rule::whole:
      // A NaN differs from its own truncation and is refused by the first test. An infinity equals
      // its truncation, so it is the range that refuses it. 2.5 truncates to 2 and is refused.
      if (std::trunc(value) != value || !(value >= row.low && value <= row.high)) return false;
      break;
    case value_rule::real:
      if (!std::isfinite(value)) return false;
      break;
    case value_rule::positive:
      // Zero is refused as well as the negative values.
      if (!std::isfinite(value) || !(value > 0)) return false;
      break;
    case value_rule::threads:
      // Written as a negated comparison so that NaN, for which every ordering is false, is
      // refused. Infinity passes both tests and is held to MAX_JOBS on the next line.
      if (!(value >= 0) || std::trunc(value) != value) return false;
      // The limit is applied before the cast, since converting a double beyond the range of size_t
      // is undefined. What is kept is the result of jobs_for, so a later get may return another
      // number than the one set.
      value = static_cast<double>(jobs_for(value >= MAX_JOBS ? MAX_JOBS : static_cast<std::size_t>(value)));
      break;
  }
  // Reached only by an accepted value, so kept is unchanged on a refusal.
  kept = value;
  return true;
}

// The plan of a run of the kind with the settings. An observing kind takes
// the observables, refused where its model lacks one.
int plan_of_settings(const run_settings& settings, int kind, run_plan& plan) {
  // plan_of_kind assigns the whole plan, so it has to come before the fields below are set. The
  // cast is in range because the table's row for the steps allows only int32_t values.
  if (!plan_of_kind(kind, static_cast<std::int32_t>(settings.steps), plan)) return ZORVINDLE_UNKNOWN_KIND;
  // Filled by position: lattice coupling, oscillators coupling, time step. They apply to every
  // kind, not only to the observing ones.
  plan.parameters = {settings.lattice_coupling, settings.oscillators_coupling, settings.dt};
  if (settings.math != 0) {
    // The portable functions are refused here, before any work, when portable_path has a reason
    // against them. Otherwise the plan takes the path chosen there.
    if (portable_path().refusal != nullptr) return ZORVINDLE_UNSUPPORTED;
    plan.math = math_mode::portable;
    plan.simd = portable_path().path;
  }
  // The other kinds keep the observables and trace that plan_of_kind gave them, so a trajectory
  // stays a trajectory whatever ZORVINDLE_TRACE and ZORVINDLE_OBSERVABLES say.
  if (is_observing_kind(kind)) {
    const auto observables = static_cast<std::uint8_t>(settings.observables);
    // Keeps the bits that the mode lacks. A request of binary 101 against a mode offering 011
    // leaves 100, which is not zero, so it is refused.
    if ((observables & ~observables_of_mode(plan.mode)) != 0) return ZORVINDLE_BAD_PARAMETER;
    plan.observables = observables;
    plan.trace = settings.trace != 0;
    plan.separation = settings.separation;
    plan.transient = static_cast<std::int32_t>(settings.transient);
    plan.average = settings.average != 0;
    // Phases turn and have no mean; an exponent or averages need a step after the transient.
    if (plan.average && (observables & PHASES) != 0) return ZORVINDLE_BAD_PARAMETER;
    const bool window_needed = plan.average || (observables & LYAPUNOV) != 0;
    // With 100 steps a transient of 100 leaves nothing to average and is refused, while 99 leaves
    // one step. A transient of 0 passes whatever the steps are, and a run that needs no window may
    // have any transient.
    if (plan.transient > 0 && plan.transient >= plan.steps && window_needed) return ZORVINDLE_BAD_PARAMETER;
  }
  return ZORVINDLE_OK;
}

// The index of the first of count items whose `width` values hold one that
// is not finite; count when none does, or when values is null (none given).
std::size_t first_not_finite(const double* values, std::size_t count, std::size_t width) {
  // Returning count for "none" lets check_items treat absent arrays and clean ones alike, and take
  // the smaller of two results directly.
  if (values == nullptr) return count;
  for (std::size_t k = 0; k < count; ++k) {
    const double* item = values + k * width;
    if (!std::all_of(item, item + width, [](double value) { return std::isfinite(value); })) return k;
  }
  return count;
}

// The checks of a run of the items, all made before it starts, in this
// order: the plan, the pointers and sizes, the output's capacity, the
// starts, the items' parameters. The first bad item's index goes to
// *bad_index (may be null).
int check_items(int kind, const run_plan& plan, const zorvindle_items& items, const double* out,
                std::size_t capacity, std::size_t* bad_index) {
  const bool from_starts = items.starts != nullptr;
  // An item has one source, so giving both arrays is an error even for a count of 0. With neither,
  // the pointer chosen below is null and check_arguments refuses any count but 0.
  if (from_starts && items.numbers != nullptr) return ZORVINDLE_BAD_PARAMETER;
  // For numbers the width is 1, one value each, so the zero test below can only refuse a run from
  // starts.
  const std::size_t width = from_starts ? zorvindle_start_width(kind) : 1;
  if (width == 0) return ZORVINDLE_UNKNOWN_KIND;
  const void* in = from_starts ? static_cast<const void*>(items.starts) : items.numbers;
  const std::size_t values = item_values(plan);
  // One call bounds both arrays, so it takes the wider row: with starts of 8 doubles and 4 values
  // out, the count is limited by the 8. The capacity is then tested against the output's own
  // width.
  int status = check_arguments(in, items.count, out, std::max(width, values));
  if (status == ZORVINDLE_OK) status = check_capacity(in, items.count, out, values, capacity);
  if (status != ZORVINDLE_OK || items.count == 0) return status;
  // Starts are searched in full before any parameter. If item 5 has a bad start and item 2 a bad
  // coupling, the report is item 5 and ZORVINDLE_BAD_START. For a run from numbers the starts are
  // null and the search gives count.
  std::size_t bad = first_not_finite(items.starts, items.count, width);
  if (bad == items.count) {
    // Each search gives count when it finds nothing, so the minimum is the first bad item of
    // either array. With 10 items, a bad coupling at 7 and good time steps, min(7, 10) is 7. Both
    // arrays are checked whatever the mode, even where it will not use them.
    bad = std::min(first_not_finite(items.couplings, items.count, 1),
                   first_not_finite(items.dts, items.count, 1));
    if (bad == items.count) return ZORVINDLE_OK;
    status = ZORVINDLE_BAD_PARAMETER;
  } else {
    status = ZORVINDLE_BAD_START;
  }
  // Written only for a value that is not finite; after any other error the caller's index is
  // unchanged.
  if (bad_index != nullptr) *bad_index = bad;
  return status;
}

// The plan's axes of the items' own couplings and time steps, where given
// and the mode has them.
void add_item_parameters(const zorvindle_items& items, run_plan& plan) {
  if (plan.mode == run_mode::circle) return;
  if (items.couplings != nullptr) {
    // The plan gets a view of the caller's array, not a copy, with one value for each item. A null
    // array leaves the axis unset, and the context's own setting in plan.parameters stands.
    plan.sweep[0].values = {items.couplings, items.count};
    plan.sweep[0].targets[0] = plan.mode == run_mode::lattice ? &model_parameters::lattice_coupling
                                                              : &model_parameters::oscillators_coupling;
    plan.sweep[0].per_source = true;
  }
  // Only the oscillators take a time step, so for the lattice the array is ignored. This is the
  // second axis whether or not the first is in use.
  if (items.dts != nullptr && plan.mode == run_mode::oscillators) {
    plan.sweep[1].values = {items.dts, items.count};
    plan.sweep[1].targets[0] = &model_parameters::dt;
    plan.sweep[1].per_source = true;
  }
}

// The one start of a context's run: the parameters read once under its
// lock, every check, then the run on the pool (none for no item). With
// `watched`, the caller waits with a time limit.
int start_run_with(zorvindle_context* ctx, int kind, const zorvindle_items* items, double* out,
                   std::size_t capacity, const int* cancel, std::size_t* bad_index, bool watched) {
  if (ctx == nullptr || items == nullptr) return ZORVINDLE_NULL_POINTER;
  // Held from the busy test to the end of the start, so the settings cannot change between the
  // checks and the run, and two threads cannot both find the context idle.
  const std::lock_guard held(ctx->lock);
  if (ctx->running) return ZORVINDLE_BUSY;
  run_plan plan;
  int status = plan_of_settings(ctx->settings, kind, plan);
  if (status == ZORVINDLE_OK) status = check_items(kind, plan, *items, out, capacity, bad_index);
  if (status != ZORVINDLE_OK) return status;
  // Reset only after every check has passed, so a refused start leaves the outcome of the run
  // before it. An empty run stops just below with this success as its status.
  ctx->status = ZORVINDLE_OK;
  if (items->count == 0) return ZORVINDLE_OK;
  add_item_parameters(*items, plan);
  const std::size_t width = zorvindle_start_width(kind);
  // One of the two spans is empty, as check_items refused having both. The starts are counted in
  // doubles, count * width, so the number of items is passed separately.
  const item_sources sources{{items->numbers, items->numbers != nullptr ? items->count : 0},
                             {items->starts, items->starts != nullptr ? items->count * width : 0},
                             items->count};
  // Set while the lock is held and before the run starts. From here another start, or a change of
  // pool, gets ZORVINDLE_BUSY.
  ctx->running = true;
  start_context_run(*ctx, plan, sources, static_cast<std::size_t>(ctx->settings.jobs), out, cancel, watched);
  return ZORVINDLE_OK;
}

// Runs from starts.
static_assert(ZORVINDLE_LATTICE_START_WIDTH == start_width(run_mode::lattice) &&
              ZORVINDLE_OSCILLATORS_START_WIDTH == start_width(run_mode::oscillators));

// Each number's own start of the mode into out, with the maths' functions
// (a start is scalar work: the portable ones' scalar form, whose results
// every path shares).
template <class Math = libm_math>
int starts_of_numbers(run_mode mode, const std::uint64_t* numbers, std::size_t count, double* out,
                      std::size_t capacity) {
  const std::size_t width = start_width(mode);
  // The capacity is counted in doubles and must hold count * width of them; nothing is written
  // before this passes.
  const int status = check_capacity(numbers, count, out, width, capacity);
  if (status != ZORVINDLE_OK) return status;
  for (std::size_t k = 0; k < count; ++k) start_of_number<Math>(mode, numbers[k], out + k * width);
  return ZORVINDLE_OK;
}

// Each number's replicas' random starts of the mode into out, number-major,
// with the maths' functions for what is each number's own (the ring's bias,
// the natural frequencies).
template <class Math = libm_math>
int random_starts_of_numbers(run_mode mode, const std::uint64_t* numbers, std::size_t count,
                             std::size_t replicas, std::uint64_t seed, double* out, std::size_t capacity) {
  // Besides having no meaning, 0 replicas would make the row width 0, by which check_capacity
  // divides.
  if (replicas == 0) return ZORVINDLE_BAD_PARAMETER;
  const std::size_t width = start_width(mode);
  // A number's starts as one row of replicas x width doubles, whose size
  // must not overflow.
  int status = check_arguments(numbers, count, out, width);
  if (status == ZORVINDLE_OK && count != 0 && replicas > PTRDIFF_MAX / (width * sizeof(double)))
    status = ZORVINDLE_COUNT_TOO_LARGE;
  // Here replicas * width is the width of one row: 2 numbers with 3 replicas of 8 doubles need a
  // capacity of 48.
  if (status == ZORVINDLE_OK) status = check_capacity(numbers, count, out, replicas * width, capacity);
  if (status != ZORVINDLE_OK) return status;
  for (std::size_t k = 0; k < count; ++k) {
    for (std::size_t j = 0; j < replicas; ++j) {
      // All the replicas of one number lie together. With 3 replicas, number 1 and replica 2 go to
      // row 1 * 3 + 2 = 5.
      double* start = out + (k * replicas + j) * width;
      // Every mode but the oscillators falls to the lattice branch, so callers must keep the
      // circle out, as zorvindle_context_random_start_of does.
      if (mode == run_mode::oscillators) {
        oscillators_random_start<Math>(numbers[k], j, seed, start);
      } else {
        lattice_random_start<Math>(numbers[k], j, seed, start);
      }
    }
  }
  return ZORVINDLE_OK;
}

}  // namespace

// The one mapping from a public kind to a plan, shared by the calls with and without a context. On
// an unknown kind it returns false and leaves plan as it was.
bool plan_of_kind(int kind, std::int32_t steps, run_plan& plan) {
  switch (kind) {
    case ZORVINDLE_KIND_LATTICE:
      plan = summaries(run_mode::lattice, steps);
      return true;
    case ZORVINDLE_KIND_OSCILLATORS:
      plan = summaries(run_mode::oscillators, steps);
      return true;
    case ZORVINDLE_KIND_CIRCLE:
      // The circle takes no steps, so the caller's number is dropped and 0 stands in the plan.
      plan = summaries(run_mode::circle, 0);
      return true;
    case ZORVINDLE_KIND_LATTICE_STATES:
      plan = states(run_mode::lattice, steps);
      return true;
    case ZORVINDLE_KIND_OSCILLATORS_STATES:
      plan = states(run_mode::oscillators, steps);
      return true;
    case ZORVINDLE_KIND_LATTICE_TRAJECTORY:
      plan = trajectories(run_mode::lattice, steps);
      return true;
    case ZORVINDLE_KIND_OSCILLATORS_TRAJECTORY:
      plan = trajectories(run_mode::oscillators, steps);
      return true;
    case ZORVINDLE_KIND_LATTICE_OBSERVE:
      // An observing kind starts as a plan of summaries, and plan_of_settings then puts the
      // context's observables in their place. Through zorvindle_batch, which has no context, it
      // therefore gives plain summaries.
      plan = summaries(run_mode::lattice, steps);
      return true;
    case ZORVINDLE_KIND_OSCILLATORS_OBSERVE:
      plan = summaries(run_mode::oscillators, steps);
      return true;
    default:
      return false;
  }
}

bool is_observing_kind(int kind) {
  return kind == ZORVINDLE_KIND_LATTICE_OBSERVE || kind == ZORVINDLE_KIND_OSCILLATORS_OBSERVE;
}

const char* library_version() { return ZORVINDLE_VERSION; }

// Like the other C++ forms, it throws std::invalid_argument through run_rows unless out has
// exactly the rows needed, too many being refused as well as too few.
void lattice_batch(std::span<const std::uint64_t> numbers, std::int32_t steps, std::span<summary_vector> out,
                   std::size_t jobs) {
  run_rows(summaries(run_mode::lattice, steps), numbers, out, jobs);
}

void oscillators_batch(std::span<const std::uint64_t> numbers, std::int32_t steps,
                       std::span<summary_vector> out, std::size_t jobs) {
  run_rows(summaries(run_mode::oscillators, steps), numbers, out, jobs);
}

void circle_batch(std::span<const std::uint64_t> numbers, std::span<circle_values> out, std::size_t jobs) {
  run_rows(summaries(run_mode::circle, 0), numbers, out, jobs);
}

void lattice_states(std::span<const std::uint64_t> numbers, std::int32_t steps, std::span<state_vector> out,
                    std::size_t jobs) {
  run_rows(states(run_mode::lattice, steps), numbers, out, jobs);
}

void oscillators_states(std::span<const std::uint64_t> numbers, std::int32_t steps,
                        std::span<state_vector> out, std::size_t jobs) {
  run_rows(states(run_mode::oscillators, steps), numbers, out, jobs);
}

// For 3 numbers and 10 steps out must have 3 * 11 = 33 rows, the rows of one number together.
void lattice_trajectory(std::span<const std::uint64_t> numbers, std::int32_t steps,
                        std::span<state_vector> out, std::size_t jobs) {
  run_rows(trajectories(run_mode::lattice, steps), numbers, out, jobs);
}

void oscillators_trajectory(std::span<const std::uint64_t> numbers, std::int32_t steps,
                            std::span<state_vector> out, std::size_t jobs) {
  run_rows(trajectories(run_mode::oscillators, steps), numbers, out, jobs);
}

void summarize(std::span<const state_vector> states, std::span<summary_vector> out) {
  if (states.size() != out.size())
    throw std::invalid_argument("zorvindle: the output holds " + count_text(out.size()) +
                                " rows, not one for each of the " + count_text(states.size()) + " states");
  for (std::size_t k = 0; k < states.size(); ++k) {
    // A copy first, so that out may be the states themselves.
    const state_vector x = states[k];
    summarize_state(x, out[k]);
  }
}

}  // namespace zorvindle

extern "C" {

using zorvindle::run_mode;

// There is no capacity argument, so nothing here can detect a short array: out must hold count
// times the doubles that zorvindle_values_per_number gives for the matching kind and steps.
int zorvindle_lattice(const uint64_t* numbers, size_t count, int32_t steps, double* out, size_t jobs) {
  return zorvindle::run_c_batch(zorvindle::summaries(run_mode::lattice, steps), numbers, count, out, jobs);
}

int zorvindle_oscillators(const uint64_t* numbers, size_t count, int32_t steps, double* out, size_t jobs) {
  return zorvindle::run_c_batch(zorvindle::summaries(run_mode::oscillators, steps), numbers, count, out,
                                jobs);
}

int zorvindle_circle(const uint64_t* numbers, size_t count, double* out, size_t jobs) {
  return zorvindle::run_c_batch(zorvindle::summaries(run_mode::circle, 0), numbers, count, out, jobs);
}

int zorvindle_lattice_states(const uint64_t* numbers, size_t count, int32_t steps, double* out, size_t jobs) {
  return zorvindle::run_c_batch(zorvindle::states(run_mode::lattice, steps), numbers, count, out, jobs);
}

int zorvindle_oscillators_states(const uint64_t* numbers, size_t count, int32_t steps, double* out,
                                 size_t jobs) {
  return zorvindle::run_c_batch(zorvindle::states(run_mode::oscillators, steps), numbers, count, out, jobs);
}

int zorvindle_lattice_trajectory(const uint64_t* numbers, size_t count, int32_t steps, double* out,
                                 size_t jobs) {
  return zorvindle::run_c_batch(zorvindle::trajectories(run_mode::lattice, steps), numbers, count, out, jobs);
}

int zorvindle_oscillators_trajectory(const uint64_t* numbers, size_t count, int32_t steps, double* out,
                                     size_t jobs) {
  return zorvindle::run_c_batch(zorvindle::trajectories(run_mode::oscillators, steps), numbers, count, out,
                                jobs);
}

// The kind is checked before the arrays, so an unknown kind is reported even for a count of 0. The
// capacity is in doubles, not rows.
int zorvindle_batch(int kind, const uint64_t* numbers, size_t count, int32_t steps, double* out,
                    size_t out_capacity, size_t jobs, const int* cancel) {
  zorvindle::run_plan plan;
  if (!zorvindle::plan_of_kind(kind, steps, plan)) return ZORVINDLE_UNKNOWN_KIND;
  return zorvindle::run_c_batch(plan, numbers, count, out, jobs, cancel, out_capacity);
}

// Gives 0 for an unknown kind. It builds the same plan as zorvindle_batch, so count times this is
// the capacity that call asks for.
size_t zorvindle_values_per_number(int kind, int32_t steps) {
  zorvindle::run_plan plan;
  return zorvindle::plan_of_kind(kind, steps, plan) ? zorvindle::item_values(plan) : 0;
}

zorvindle_context* zorvindle_context_create(size_t jobs) {
  // Without exceptions, as the callers may be C: a failed allocation of the context comes back as
  // null.
  auto* context = new (std::nothrow) zorvindle_context;
  if (context == nullptr) return nullptr;
  // Passed through jobs_for, as kept_value does for ZORVINDLE_JOBS, so a get reads the same kind
  // of value whether the jobs came from here or from a set.
  context->settings.jobs = static_cast<double>(zorvindle::jobs_for(jobs));
  // Its threads start as its runs need them, as many as ZORVINDLE_JOBS says.
  zorvindle::open_pool(context->own, zorvindle::MAX_JOBS);
  return context;
}

void zorvindle_context_free(zorvindle_context* ctx) {
  if (ctx == nullptr) return;
  // Closes the context's own pool before its memory goes. A pool lent through
  // zorvindle_context_use_pool is left to its owner.
  zorvindle::close_pool(ctx->own);
  delete ctx;
}

// The value is checked before the lock is taken, since the table is constant. A set is allowed
// while a run is under way and affects later runs only, because start_run_with has already turned
// the settings into a plan.
int zorvindle_context_set(zorvindle_context* ctx, int parameter, double value) {
  if (ctx == nullptr) return ZORVINDLE_NULL_POINTER;
  const zorvindle::parameter_row* row = zorvindle::parameter_of(parameter);
  double kept = 0;
  if (row == nullptr || !zorvindle::kept_value(*row, value, kept)) return ZORVINDLE_BAD_PARAMETER;
  const std::lock_guard held(ctx->lock);
  ctx->settings.*row->field = kept;
  return ZORVINDLE_OK;
}

// Returns the value as kept, not as given: for ZORVINDLE_JOBS that is the threads it stands for.
int zorvindle_context_get(zorvindle_context* ctx, int parameter, double* value) {
  if (ctx == nullptr || value == nullptr) return ZORVINDLE_NULL_POINTER;
  const zorvindle::parameter_row* row = zorvindle::parameter_of(parameter);
  if (row == nullptr) return ZORVINDLE_BAD_PARAMETER;
  const std::lock_guard held(ctx->lock);
  *value = ctx->settings.*row->field;
  return ZORVINDLE_OK;
}

const char* zorvindle_parameter_name(int parameter) {
  const zorvindle::parameter_row* row = zorvindle::parameter_of(parameter);
  return row != nullptr ? row->name : "unknown parameter";
}

int zorvindle_context_run_with(zorvindle_context* ctx, int kind, const zorvindle_items* items, double* out,
                               size_t out_capacity, const int* cancel, size_t* bad_index) {
  const int status = zorvindle::start_run_with(ctx, kind, items, out, out_capacity, cancel, bad_index, false);
  // A refused start is returned without waiting. This order also covers a null ctx, which
  // start_run_with has turned into an error before it would be dereferenced here.
  return status != ZORVINDLE_OK ? status : zorvindle::wait_context_run(*ctx, nullptr);
}

// Returns with the run possibly still going, so out, the cancel flag and the arrays named in items
// must stay valid until it has ended.
int zorvindle_context_start_with(zorvindle_context* ctx, int kind, const zorvindle_items* items, double* out,
                                 size_t out_capacity, const int* cancel, size_t* bad_index) {
  return zorvindle::start_run_with(ctx, kind, items, out, out_capacity, cancel, bad_index, true);
}

int zorvindle_context_run(zorvindle_context* ctx, int kind, const uint64_t* numbers, size_t count,
                          double* out, size_t out_capacity, const int* cancel) {
  const zorvindle_items items{numbers, nullptr, nullptr, nullptr, count};
  return zorvindle_context_run_with(ctx, kind, &items, out, out_capacity, cancel, nullptr);
}

int zorvindle_context_start(zorvindle_context* ctx, int kind, const uint64_t* numbers, size_t count,
                            double* out, size_t out_capacity, const int* cancel) {
  // The fields are given by position: numbers, starts, couplings, time steps, count. This local
  // may go when the call returns, because start_run_with takes the pointers out of it and does not
  // keep its address.
  const zorvindle_items items{numbers, nullptr, nullptr, nullptr, count};
  return zorvindle_context_start_with(ctx, kind, &items, out, out_capacity, cancel, nullptr);
}

// Either of couplings and dts may be null; the context's setting then applies to all the items.
int zorvindle_context_run_items(zorvindle_context* ctx, int kind, const uint64_t* numbers,
                                const double* couplings, const double* dts, size_t count, double* out,
                                size_t out_capacity, const int* cancel) {
  const zorvindle_items items{numbers, nullptr, couplings, dts, count};
  return zorvindle_context_run_with(ctx, kind, &items, out, out_capacity, cancel, nullptr);
}

int zorvindle_context_start_items(zorvindle_context* ctx, int kind, const uint64_t* numbers,
                                  const double* couplings, const double* dts, size_t count, double* out,
                                  size_t out_capacity, const int* cancel) {
  const zorvindle_items items{numbers, nullptr, couplings, dts, count};
  return zorvindle_context_start_with(ctx, kind, &items, out, out_capacity, cancel, nullptr);
}

// A null starts array looks like a run from numbers without any, which gives
// ZORVINDLE_NULL_POINTER unless count is 0.
int zorvindle_context_run_from(zorvindle_context* ctx, int kind, const double* starts, size_t count,
                               double* out, size_t out_capacity, const int* cancel, size_t* bad_start) {
  const zorvindle_items items{nullptr, starts, nullptr, nullptr, count};
  return zorvindle_context_run_with(ctx, kind, &items, out, out_capacity, cancel, bad_start);
}

int zorvindle_context_start_from(zorvindle_context* ctx, int kind, const double* starts, size_t count,
                                 double* out, size_t out_capacity, const int* cancel, size_t* bad_start) {
  const zorvindle_items items{nullptr, starts, nullptr, nullptr, count};
  return zorvindle_context_start_with(ctx, kind, &items, out, out_capacity, cancel, bad_start);
}

// Asks the same function as a start does, under the same lock, so the size fits a run started with
// unchanged settings. Settings that the start would refuse for this kind give 0.
size_t zorvindle_context_values_per_number(zorvindle_context* ctx, int kind) {
  if (ctx == nullptr) return 0;
  zorvindle::run_plan plan;
  const std::lock_guard held(ctx->lock);
  return zorvindle::plan_of_settings(ctx->settings, kind, plan) == ZORVINDLE_OK ? zorvindle::item_values(plan)
                                                                                : 0;
}

int zorvindle_context_wait(zorvindle_context* ctx, int milliseconds) {
  if (ctx == nullptr) return ZORVINDLE_NULL_POINTER;
  // Any negative time means no limit. For 0 the deadline below is the present moment.
  if (milliseconds < 0) return zorvindle::wait_context_run(*ctx, nullptr);
  // A steady clock, so setting the system's time neither shortens nor lengthens the wait.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  return zorvindle::wait_context_run(*ctx, &until);
}

zorvindle_pool* zorvindle_pool_create(size_t jobs) {
  auto* pool = new (std::nothrow) zorvindle_pool;
  if (pool != nullptr) zorvindle::open_pool(*pool, jobs);
  return pool;
}

// A context keeps only a pointer to a shared pool, so each one using it must be given another
// pool, or null, before this call if it is to run again.
void zorvindle_pool_free(zorvindle_pool* pool) {
  if (pool == nullptr) return;
  zorvindle::close_pool(*pool);
  delete pool;
}

int zorvindle_context_use_pool(zorvindle_context* ctx, zorvindle_pool* pool) {
  if (ctx == nullptr) return ZORVINDLE_NULL_POINTER;
  const std::lock_guard held(ctx->lock);
  // Refused during a run, so the pool is not exchanged under work that was started on it.
  if (ctx->running) return ZORVINDLE_BUSY;
  // Null returns the context to the pool it was created with.
  ctx->pool = pool != nullptr ? pool : &ctx->own;
  return ZORVINDLE_OK;
}

// Only the mode is read from the plan, so the 0 steps have no effect. An unknown kind gives no
// bits at all.
int zorvindle_observables_of(int kind) {
  zorvindle::run_plan plan;
  return zorvindle::plan_of_kind(kind, 0, plan) ? zorvindle::observables_of_mode(plan.mode) : 0;
}

int zorvindle_summarize(const double* states, size_t count, double* out) {
  // One width serves both arrays, as a state and its summary each have NODE_COUNT doubles.
  const int status = zorvindle::check_arguments(states, count, out, zorvindle::NODE_COUNT);
  if (status != ZORVINDLE_OK || count == 0) return status;
  for (size_t k = 0; k < count; ++k) {
    // Row by row through copies, so that out may be the states themselves.
    zorvindle::state_vector x;
    zorvindle::summary_vector summary;
    std::copy_n(states + k * zorvindle::NODE_COUNT, zorvindle::NODE_COUNT, x.begin());
    zorvindle::summarize_state(x, summary);
    std::copy(summary.begin(), summary.end(), out + k * zorvindle::NODE_COUNT);
  }
  return ZORVINDLE_OK;
}

// Gives 0 for an unknown kind; check_items relies on that to refuse a run from starts of such a
// kind.
size_t zorvindle_start_width(int kind) {
  zorvindle::run_plan plan;
  return zorvindle::plan_of_kind(kind, 0, plan) ? zorvindle::start_width(plan.mode) : 0;
}

// Uses the libm functions whatever any context is set to; zorvindle_context_start_of is the form
// that follows a context's ZORVINDLE_MATH.
int zorvindle_lattice_start(const uint64_t* numbers, size_t count, double* out, size_t out_capacity) {
  return zorvindle::starts_of_numbers(run_mode::lattice, numbers, count, out, out_capacity);
}

int zorvindle_oscillators_start(const uint64_t* numbers, size_t count, double* out, size_t out_capacity) {
  return zorvindle::starts_of_numbers(run_mode::oscillators, numbers, count, out, out_capacity);
}

// out is filled number by number and needs count * replicas * start width doubles. For a given
// seed, a start depends on its number and its replica's index, not on its place in the array.
int zorvindle_lattice_random_start(const uint64_t* numbers, size_t count, size_t replicas, uint64_t seed,
                                   double* out, size_t out_capacity) {
  return zorvindle::random_starts_of_numbers(run_mode::lattice, numbers, count, replicas, seed, out,
                                             out_capacity);
}

int zorvindle_oscillators_random_start(const uint64_t* numbers, size_t count, size_t replicas, uint64_t seed,
                                       double* out, size_t out_capacity) {
  return zorvindle::random_starts_of_numbers(run_mode::oscillators, numbers, count, replicas, seed, out,
                                             out_capacity);
}

int zorvindle_context_start_of(zorvindle_context* ctx, int kind, const uint64_t* numbers, size_t count,
                               double* out, size_t out_capacity) {
  if (ctx == nullptr) return ZORVINDLE_NULL_POINTER;
  zorvindle::run_plan plan;
  // The circle is a known kind but is refused here with the unknown ones, before the pointers are
  // looked at.
  if (!zorvindle::plan_of_kind(kind, 0, plan) || plan.mode == run_mode::circle) return ZORVINDLE_UNKNOWN_KIND;
  double math = 0;
  {
    // The lock covers only the reading of the setting, so filling a large array does not hold up
    // other calls on the context.
    const std::lock_guard held(ctx->lock);
    math = ctx->settings.math;
  }
  if (math == 0) return zorvindle::starts_of_numbers(plan.mode, numbers, count, out, out_capacity);
  // The same refusal as plan_of_settings makes, so starts and runs of one context agree on whether
  // the portable functions are available.
  if (zorvindle::portable_path().refusal != nullptr) return ZORVINDLE_UNSUPPORTED;
  return zorvindle::starts_of_numbers<zorvindle::portable_math<zorvindle::simd_path::scalar>>(
      plan.mode, numbers, count, out, out_capacity);
}

int zorvindle_context_random_start_of(zorvindle_context* ctx, int kind, const uint64_t* numbers, size_t count,
                                      size_t replicas, uint64_t seed, double* out, size_t out_capacity) {
  if (ctx == nullptr) return ZORVINDLE_NULL_POINTER;
  zorvindle::run_plan plan;
  if (!zorvindle::plan_of_kind(kind, 0, plan) || plan.mode == run_mode::circle) return ZORVINDLE_UNKNOWN_KIND;
  double math = 0;
  {
    // As in zorvindle_context_start_of, the setting is copied out and the lock released before the
    // starts are computed.
    const std::lock_guard held(ctx->lock);
    math = ctx->settings.math;
  }
  if (math == 0)
    return zorvindle::random_starts_of_numbers(plan.mode, numbers, count, replicas, seed, out, out_capacity);
  if (zorvindle::portable_path().refusal != nullptr) return ZORVINDLE_UNSUPPORTED;
  return zorvindle::random_starts_of_numbers<zorvindle::portable_math<zorvindle::simd_path::scalar>>(
      plan.mode, numbers, count, replicas, seed, out, out_capacity);
}

const char* zorvindle_version(void) { return zorvindle::library_version(); }

// Takes any integer, with a text for unknown ones too, and does not return null. The texts are
// literals, so the caller must not free them.
const char* zorvindle_status_text(int status) {
  switch (status) {
    case ZORVINDLE_OK:
      return "success";
    case ZORVINDLE_NULL_POINTER:
      return "null pointer";
    case ZORVINDLE_COUNT_TOO_LARGE:
      return "count too large";
    case ZORVINDLE_CANCELLED:
      return "cancelled";
    case ZORVINDLE_UNKNOWN_KIND:
      return "unknown kind";
    case ZORVINDLE_BAD_PARAMETER:
      return "bad parameter";
    case ZORVINDLE_OUT_TOO_SMALL:
      return "output array too small";
    case ZORVINDLE_RUNNING:
      return "still running";
    case ZORVINDLE_BAD_START:
      return "start not finite";
    case ZORVINDLE_BUSY:
      return "a run of the context is under way";
    case ZORVINDLE_UNSUPPORTED:
      return "the portable functions cannot run on this CPU (or ZORVINDLE_SIMD names none it has)";
    default:
      return "unknown status";
  }
}

}  // extern "C"
