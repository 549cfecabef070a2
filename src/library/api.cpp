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

#include "batch.hpp"

namespace zorvindle {

namespace {

// The header's version macros are the version this library is built as.
#define ZORVINDLE_TEXT(x) #x
#define ZORVINDLE_VERSION_TEXT(major, minor, patch) \
  ZORVINDLE_TEXT(major) "." ZORVINDLE_TEXT(minor) "." ZORVINDLE_TEXT(patch)
static_assert(std::string_view(ZORVINDLE_VERSION) == ZORVINDLE_VERSION_TEXT(ZORVINDLE_VERSION_MAJOR,
                                                                            ZORVINDLE_VERSION_MINOR,
                                                                            ZORVINDLE_VERSION_PATCH),
              "zorvindle.h's version macros differ from the project's version");
static_assert(ZORVINDLE_MOST_JOBS == MAX_JOBS);
static_assert(ZORVINDLE_SUMMARY_WIDTH == NODE_COUNT && ZORVINDLE_STATE_WIDTH == NODE_COUNT &&
              ZORVINDLE_CIRCLE_WIDTH == CIRCLE_COLUMNS.size());
static_assert(ZORVINDLE_PHASES_WIDTH == PHASES_WIDTH && ZORVINDLE_ORDER_WIDTH == ORDER_WIDTH &&
              ZORVINDLE_LYAPUNOV_WIDTH == LYAPUNOV_WIDTH);
static_assert(ZORVINDLE_OBSERVE_SUMMARY == SUMMARY && ZORVINDLE_OBSERVE_STATE == STATE &&
              ZORVINDLE_OBSERVE_PHASES == PHASES && ZORVINDLE_OBSERVE_ORDER == ORDER &&
              ZORVINDLE_OBSERVE_LYAPUNOV == LYAPUNOV);

// The observables each model has.
constexpr std::uint8_t LATTICE_OBSERVABLES = SUMMARY | STATE | LYAPUNOV;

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
constexpr run_plan trajectories(run_mode mode, std::int32_t steps) {
  return plan_with(mode, steps, true, true);
}

// A count in a message; snprintf's, which leaves the library's exports its interface's alone.
std::string count_text(std::size_t count) {
  char text[24];
  std::snprintf(text, sizeof text, "%zu", count);
  return text;
}

// The C++ forms: rows_of_number(plan) rows of out per number, else std::invalid_argument.
template <typename row>
void run_rows(const run_plan& plan, std::span<const std::uint64_t> numbers, std::span<row> out,
              std::size_t jobs) {
  const std::size_t rows = rows_of_number(plan);
  if (numbers.size() > out.size() / rows || numbers.size() * rows != out.size()) {
    throw std::invalid_argument("zorvindle: the output holds " + count_text(out.size()) +
                                (out.size() == 1 ? " row" : " rows") + ", not " +
                                (rows == 1 ? "one for each of the " + count_text(numbers.size()) + " numbers"
                                           : count_text(rows) + " (steps + 1) for each of the " +
                                                 count_text(numbers.size()) + " numbers"));
  }
  if (!numbers.empty()) run_batch(plan, numbers, out.front().data(), jobs);
}

// Null pointers and counts whose rows do not fit in memory; a count of 0
// needs no pointer.
int check_arguments(const void* in, std::size_t count, const double* out, std::size_t values) {
  if (count == 0) return ZORVINDLE_OK;
  if (in == nullptr || out == nullptr) return ZORVINDLE_NULL_POINTER;
  if (count > PTRDIFF_MAX / (values * sizeof(double))) return ZORVINDLE_COUNT_TOO_LARGE;
  return ZORVINDLE_OK;
}

// The same, and a capacity in doubles that must hold count rows of values.
int check_capacity(const void* in, std::size_t count, const double* out, std::size_t values,
                   std::size_t capacity) {
  const int status = check_arguments(in, count, out, values);
  if (status != ZORVINDLE_OK) return status;
  return count > capacity / values ? ZORVINDLE_OUT_TOO_SMALL : ZORVINDLE_OK;
}

int run_c_batch(const run_plan& plan, const std::uint64_t* numbers, std::size_t count, double* out,
                std::size_t jobs, const int* cancel = nullptr,
                std::size_t capacity = std::numeric_limits<std::size_t>::max()) {
  const int status = check_capacity(numbers, count, out, batch_values(plan), capacity);
  if (status != ZORVINDLE_OK || count == 0) return status;
  return run_batch(plan, {numbers, count}, out, jobs, cancel) ? ZORVINDLE_OK : ZORVINDLE_CANCELLED;
}

// Where a parameter is kept in a context, or null for an unknown one; the
// step count is an integer and has a place of its own.
double* real_parameter(zorvindle_context& context, int parameter) {
  switch (parameter) {
    case ZORVINDLE_LATTICE_COUPLING:
      return &context.parameters.lattice_coupling;
    case ZORVINDLE_OSCILLATORS_COUPLING:
      return &context.parameters.oscillators_coupling;
    case ZORVINDLE_OSCILLATORS_DT:
      return &context.parameters.dt;
    default:
      return nullptr;
  }
}

bool is_step_count(double value) {
  return std::trunc(value) == value && value >= std::numeric_limits<std::int32_t>::min() &&
         value <= std::numeric_limits<std::int32_t>::max();
}

// Under the context's lock: the plan of a run of the kind, read once, so
// that the same parameters size the check of the caller's capacity and
// run. An observing kind takes the context's observables, refused where
// its model lacks one.
int context_plan(zorvindle_context& context, int kind, run_plan& plan) {
  const std::lock_guard held(context.lock);
  if (!plan_of_kind(kind, context.steps, plan)) return ZORVINDLE_UNKNOWN_KIND;
  plan.parameters = context.parameters;
  if (is_observing_kind(kind)) {
    if (plan.mode == run_mode::lattice && (context.observables & ~LATTICE_OBSERVABLES) != 0)
      return ZORVINDLE_BAD_PARAMETER;
    plan.observables = context.observables;
    plan.trace = context.trace;
    plan.separation = context.separation;
  }
  return ZORVINDLE_OK;
}

int checked_plan(zorvindle_context* ctx, int kind, const std::uint64_t* numbers, std::size_t count,
                 const double* out, std::size_t capacity, run_plan& plan) {
  if (ctx == nullptr) return ZORVINDLE_NULL_POINTER;
  const int status = context_plan(*ctx, kind, plan);
  if (status != ZORVINDLE_OK) return status;
  return check_capacity(numbers, count, out, batch_values(plan), capacity);
}

// A whole number in [low, high].
bool is_whole_in(double value, double low, double high) {
  return std::trunc(value) == value && value >= low && value <= high;
}

int start_checked(zorvindle_context* ctx, int kind, const std::uint64_t* numbers, std::size_t count,
                  double* out, std::size_t capacity, const int* cancel, bool may_watch) {
  run_plan plan;
  const int status = checked_plan(ctx, kind, numbers, count, out, capacity, plan);
  if (status != ZORVINDLE_OK) return status;
  if (count == 0) {
    // No run: the wait that follows has nothing to wait for.
    const std::lock_guard held(ctx->pool->turn);
    ctx->status = ZORVINDLE_OK;
    return ZORVINDLE_OK;
  }
  start_context_run(*ctx, plan, {numbers, count}, out, cancel, may_watch);
  return ZORVINDLE_OK;
}

// Whether every one of the count values is finite; none given (NULL) is the context's own.
bool all_finite(const double* values, std::size_t count) {
  return values == nullptr || std::all_of(values, values + count, [](double v) { return std::isfinite(v); });
}

// The run of start_checked with each number's own coupling and time step,
// where they are given: the plan's axes per number, read once an item.
int start_checked_items(zorvindle_context* ctx, int kind, const std::uint64_t* numbers,
                        const double* couplings, const double* dts, std::size_t count, double* out,
                        std::size_t capacity, const int* cancel, bool may_watch) {
  run_plan plan;
  const int status = checked_plan(ctx, kind, numbers, count, out, capacity, plan);
  if (status != ZORVINDLE_OK) return status;
  if (count != 0 && (!all_finite(couplings, count) || !all_finite(dts, count)))
    return ZORVINDLE_BAD_PARAMETER;
  if (count == 0) {
    const std::lock_guard held(ctx->pool->turn);
    ctx->status = ZORVINDLE_OK;
    return ZORVINDLE_OK;
  }
  if (plan.mode != run_mode::circle) {
    if (couplings != nullptr) {
      plan.sweep[0].values = {couplings, count};
      plan.sweep[0].targets[0] = plan.mode == run_mode::lattice ? &model_parameters::lattice_coupling
                                                                : &model_parameters::oscillators_coupling;
      plan.sweep[0].per_number = true;
    }
    if (dts != nullptr && plan.mode == run_mode::oscillators) {
      plan.sweep[1].values = {dts, count};
      plan.sweep[1].targets[0] = &model_parameters::dt;
      plan.sweep[1].per_number = true;
    }
  }
  start_context_run(*ctx, plan, {numbers, count}, out, cancel, may_watch);
  return ZORVINDLE_OK;
}

// Runs from starts.
static_assert(ZORVINDLE_LATTICE_START_WIDTH == start_width(run_mode::lattice) &&
              ZORVINDLE_OSCILLATORS_START_WIDTH == start_width(run_mode::oscillators));

// Each number's own start of the mode into out.
int starts_of_numbers(run_mode mode, const std::uint64_t* numbers, std::size_t count, double* out,
                      std::size_t capacity) {
  const std::size_t width = start_width(mode);
  const int status = check_capacity(numbers, count, out, width, capacity);
  if (status != ZORVINDLE_OK) return status;
  for (std::size_t k = 0; k < count; ++k) start_of_number(mode, numbers[k], out + k * width);
  return ZORVINDLE_OK;
}

// The index of the first start holding a value that is not finite; count when none does.
std::size_t first_bad_start(const double* starts, std::size_t count, std::size_t width) {
  for (std::size_t k = 0; k < count; ++k) {
    const double* start = starts + k * width;
    if (!std::all_of(start, start + width, [](double value) { return std::isfinite(value); })) return k;
  }
  return count;
}

// The checks of a run from starts, and its plan, read once as checked_plan reads it.
int checked_plan_from(zorvindle_context* ctx, int kind, const double* starts, std::size_t count,
                      const double* out, std::size_t capacity, std::size_t* bad_start, run_plan& plan) {
  if (ctx == nullptr) return ZORVINDLE_NULL_POINTER;
  const std::size_t width = zorvindle_start_width(kind);
  if (width == 0) return ZORVINDLE_UNKNOWN_KIND;
  int status = checked_plan(ctx, kind, nullptr, 0, out, capacity, plan);
  if (status == ZORVINDLE_OK)
    status = check_arguments(starts, count, out, std::max(width, batch_values(plan)));
  if (status == ZORVINDLE_OK) status = check_capacity(starts, count, out, batch_values(plan), capacity);
  if (status != ZORVINDLE_OK || count == 0) return status;
  const std::size_t bad = first_bad_start(starts, count, width);
  if (bad == count) return ZORVINDLE_OK;
  if (bad_start != nullptr) *bad_start = bad;
  return ZORVINDLE_BAD_START;
}

int start_checked_from(zorvindle_context* ctx, int kind, const double* starts, std::size_t count, double* out,
                       std::size_t capacity, const int* cancel, std::size_t* bad_start, bool may_watch) {
  run_plan plan;
  const int status = checked_plan_from(ctx, kind, starts, count, out, capacity, bad_start, plan);
  if (status != ZORVINDLE_OK) return status;
  if (count == 0) {
    const std::lock_guard held(ctx->pool->turn);
    ctx->status = ZORVINDLE_OK;
    return ZORVINDLE_OK;
  }
  start_context_run_from(*ctx, plan, {starts, count * zorvindle_start_width(kind)}, out, cancel, may_watch);
  return ZORVINDLE_OK;
}

}  // namespace

bool plan_of_kind(int kind, std::int32_t steps, run_plan& plan) {
  switch (kind) {
    case ZORVINDLE_KIND_LATTICE:
      plan = summaries(run_mode::lattice, steps);
      return true;
    case ZORVINDLE_KIND_OSCILLATORS:
      plan = summaries(run_mode::oscillators, steps);
      return true;
    case ZORVINDLE_KIND_CIRCLE:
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

int zorvindle_batch(int kind, const uint64_t* numbers, size_t count, int32_t steps, double* out,
                    size_t out_capacity, size_t jobs, const int* cancel) {
  zorvindle::run_plan plan;
  if (!zorvindle::plan_of_kind(kind, steps, plan)) return ZORVINDLE_UNKNOWN_KIND;
  return zorvindle::run_c_batch(plan, numbers, count, out, jobs, cancel, out_capacity);
}

size_t zorvindle_values_per_number(int kind, int32_t steps) {
  zorvindle::run_plan plan;
  return zorvindle::plan_of_kind(kind, steps, plan) ? zorvindle::batch_values(plan) : 0;
}

zorvindle_context* zorvindle_context_create(size_t jobs) {
  auto* context = new (std::nothrow) zorvindle_context;
  if (context == nullptr) return nullptr;
  context->jobs = zorvindle::jobs_for(jobs);
  // Its threads start as its runs need them, as many as ZORVINDLE_JOBS says.
  zorvindle::open_pool(context->own, zorvindle::MAX_JOBS);
  return context;
}

void zorvindle_context_free(zorvindle_context* ctx) {
  if (ctx == nullptr) return;
  zorvindle::close_pool(ctx->own);
  delete ctx;
}

int zorvindle_context_set(zorvindle_context* ctx, int parameter, double value) {
  if (ctx == nullptr) return ZORVINDLE_NULL_POINTER;
  const std::lock_guard held(ctx->lock);
  if (parameter == ZORVINDLE_STEPS) {
    if (!zorvindle::is_step_count(value)) return ZORVINDLE_BAD_PARAMETER;
    ctx->steps = static_cast<std::int32_t>(value);
    return ZORVINDLE_OK;
  }
  if (parameter == ZORVINDLE_JOBS) {
    if (!(value >= 0) || std::trunc(value) != value) return ZORVINDLE_BAD_PARAMETER;
    ctx->jobs = zorvindle::jobs_for(value >= zorvindle::MAX_JOBS ? zorvindle::MAX_JOBS
                                                                 : static_cast<std::size_t>(value));
    return ZORVINDLE_OK;
  }
  if (parameter == ZORVINDLE_OBSERVABLES) {
    if (!zorvindle::is_whole_in(value, 1, zorvindle::EVERY_OBSERVABLE)) return ZORVINDLE_BAD_PARAMETER;
    ctx->observables = static_cast<std::uint8_t>(value);
    return ZORVINDLE_OK;
  }
  if (parameter == ZORVINDLE_TRACE) {
    if (value != 0 && value != 1) return ZORVINDLE_BAD_PARAMETER;
    ctx->trace = value == 1;
    return ZORVINDLE_OK;
  }
  if (parameter == ZORVINDLE_SEPARATION) {
    if (!std::isfinite(value) || !(value > 0)) return ZORVINDLE_BAD_PARAMETER;
    ctx->separation = value;
    return ZORVINDLE_OK;
  }
  double* kept = zorvindle::real_parameter(*ctx, parameter);
  if (kept == nullptr || !std::isfinite(value)) return ZORVINDLE_BAD_PARAMETER;
  *kept = value;
  return ZORVINDLE_OK;
}

int zorvindle_context_get(zorvindle_context* ctx, int parameter, double* value) {
  if (ctx == nullptr || value == nullptr) return ZORVINDLE_NULL_POINTER;
  const std::lock_guard held(ctx->lock);
  switch (parameter) {
    case ZORVINDLE_STEPS:
      *value = ctx->steps;
      return ZORVINDLE_OK;
    case ZORVINDLE_JOBS:
      *value = static_cast<double>(ctx->jobs);
      return ZORVINDLE_OK;
    case ZORVINDLE_OBSERVABLES:
      *value = ctx->observables;
      return ZORVINDLE_OK;
    case ZORVINDLE_TRACE:
      *value = ctx->trace ? 1 : 0;
      return ZORVINDLE_OK;
    case ZORVINDLE_SEPARATION:
      *value = ctx->separation;
      return ZORVINDLE_OK;
    default:
      break;
  }
  const double* kept = zorvindle::real_parameter(*ctx, parameter);
  if (kept == nullptr) return ZORVINDLE_BAD_PARAMETER;
  *value = *kept;
  return ZORVINDLE_OK;
}

const char* zorvindle_parameter_name(int parameter) {
  switch (parameter) {
    case ZORVINDLE_STEPS:
      return "steps";
    case ZORVINDLE_LATTICE_COUPLING:
      return "lattice coupling";
    case ZORVINDLE_OSCILLATORS_COUPLING:
      return "oscillators coupling";
    case ZORVINDLE_OSCILLATORS_DT:
      return "oscillators dt";
    case ZORVINDLE_JOBS:
      return "jobs";
    case ZORVINDLE_OBSERVABLES:
      return "observables";
    case ZORVINDLE_TRACE:
      return "trace";
    case ZORVINDLE_SEPARATION:
      return "separation";
    default:
      return "unknown parameter";
  }
}

int zorvindle_context_run(zorvindle_context* ctx, int kind, const uint64_t* numbers, size_t count,
                          double* out, size_t out_capacity, const int* cancel) {
  const int status = zorvindle::start_checked(ctx, kind, numbers, count, out, out_capacity, cancel, false);
  return status != ZORVINDLE_OK ? status : zorvindle::wait_context_run(*ctx, nullptr);
}

int zorvindle_context_run_items(zorvindle_context* ctx, int kind, const uint64_t* numbers,
                                const double* couplings, const double* dts, size_t count, double* out,
                                size_t out_capacity, const int* cancel) {
  const int status = zorvindle::start_checked_items(ctx, kind, numbers, couplings, dts, count, out,
                                                    out_capacity, cancel, false);
  return status != ZORVINDLE_OK ? status : zorvindle::wait_context_run(*ctx, nullptr);
}

int zorvindle_context_start_items(zorvindle_context* ctx, int kind, const uint64_t* numbers,
                                  const double* couplings, const double* dts, size_t count, double* out,
                                  size_t out_capacity, const int* cancel) {
  return zorvindle::start_checked_items(ctx, kind, numbers, couplings, dts, count, out, out_capacity, cancel,
                                        true);
}

size_t zorvindle_context_values_per_number(zorvindle_context* ctx, int kind) {
  if (ctx == nullptr) return 0;
  zorvindle::run_plan plan;
  return zorvindle::context_plan(*ctx, kind, plan) == ZORVINDLE_OK ? zorvindle::batch_values(plan) : 0;
}

int zorvindle_context_start(zorvindle_context* ctx, int kind, const uint64_t* numbers, size_t count,
                            double* out, size_t out_capacity, const int* cancel) {
  return zorvindle::start_checked(ctx, kind, numbers, count, out, out_capacity, cancel, true);
}

int zorvindle_context_wait(zorvindle_context* ctx, int milliseconds) {
  if (ctx == nullptr) return ZORVINDLE_NULL_POINTER;
  if (milliseconds < 0) return zorvindle::wait_context_run(*ctx, nullptr);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  return zorvindle::wait_context_run(*ctx, &until);
}

zorvindle_pool* zorvindle_pool_create(size_t jobs) {
  auto* pool = new (std::nothrow) zorvindle_pool;
  if (pool != nullptr) zorvindle::open_pool(*pool, jobs);
  return pool;
}

void zorvindle_pool_free(zorvindle_pool* pool) {
  if (pool == nullptr) return;
  zorvindle::close_pool(*pool);
  delete pool;
}

int zorvindle_context_use_pool(zorvindle_context* ctx, zorvindle_pool* pool) {
  if (ctx == nullptr) return ZORVINDLE_NULL_POINTER;
  ctx->pool = pool != nullptr ? pool : &ctx->own;
  return ZORVINDLE_OK;
}

int zorvindle_summarize(const double* states, size_t count, double* out) {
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

size_t zorvindle_start_width(int kind) {
  zorvindle::run_plan plan;
  return zorvindle::plan_of_kind(kind, 0, plan) ? zorvindle::start_width(plan.mode) : 0;
}

int zorvindle_lattice_start(const uint64_t* numbers, size_t count, double* out, size_t out_capacity) {
  return zorvindle::starts_of_numbers(run_mode::lattice, numbers, count, out, out_capacity);
}

int zorvindle_oscillators_start(const uint64_t* numbers, size_t count, double* out, size_t out_capacity) {
  return zorvindle::starts_of_numbers(run_mode::oscillators, numbers, count, out, out_capacity);
}

int zorvindle_context_run_from(zorvindle_context* ctx, int kind, const double* starts, size_t count,
                               double* out, size_t out_capacity, const int* cancel, size_t* bad_start) {
  const int status =
      zorvindle::start_checked_from(ctx, kind, starts, count, out, out_capacity, cancel, bad_start, false);
  return status != ZORVINDLE_OK ? status : zorvindle::wait_context_run(*ctx, nullptr);
}

int zorvindle_context_start_from(zorvindle_context* ctx, int kind, const double* starts, size_t count,
                                 double* out, size_t out_capacity, const int* cancel, size_t* bad_start) {
  return zorvindle::start_checked_from(ctx, kind, starts, count, out, out_capacity, cancel, bad_start, true);
}

const char* zorvindle_version(void) { return zorvindle::library_version(); }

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
    default:
      return "unknown status";
  }
}

}  // extern "C"
