// zorvindle from C++: the models' functions and their batch forms, which
// fill one summary, state, trajectory of states (or coordinate and
// magnitude) per number on up to `jobs` threads, a context that keeps its
// threads and the models' parameters from one batch to the next (and
// computes every observable of zorvindle.h through its observing kinds), and a
// pool of threads that contexts may share. The
// values are the program's, bit for bit, whatever `jobs` is. Link with
// zorvindle::zorvindle (CMake) or `pkg-config --libs zorvindle`.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "models.hpp"
#include "zorvindle.h"

namespace zorvindle {

// The library's version, as `zorvindle --version` prints it.
ZORVINDLE_API const char* library_version();

// The summary of run_lattice(numbers[k], steps) into out[k], for every k.
// jobs threads share the work (the calling thread is one of them); 0 means
// one per CPU this process may run on. Throws std::invalid_argument when
// out and numbers differ in size.
ZORVINDLE_API void lattice_batch(std::span<const std::uint64_t> numbers, std::int32_t steps,
                                 std::span<summary_vector> out, std::size_t jobs = 1);

// The same for run_oscillators.
ZORVINDLE_API void oscillators_batch(std::span<const std::uint64_t> numbers, std::int32_t steps,
                                     std::span<summary_vector> out, std::size_t jobs = 1);

// The coordinate of numbers[k] and its circle magnitude into out[k].
ZORVINDLE_API void circle_batch(std::span<const std::uint64_t> numbers, std::span<circle_values> out,
                                std::size_t jobs = 1);

// run_lattice(numbers[k], steps) itself into out[k]: the final ring, as
// lattice_batch, without its summary.
ZORVINDLE_API void lattice_states(std::span<const std::uint64_t> numbers, std::int32_t steps,
                                  std::span<state_vector> out, std::size_t jobs = 1);

// run_oscillators(numbers[k], steps) into out[k].
ZORVINDLE_API void oscillators_states(std::span<const std::uint64_t> numbers, std::int32_t steps,
                                      std::span<state_vector> out, std::size_t jobs = 1);

// The states a trajectory holds per number: one for each step count from 0
// to steps (one for steps <= 0).
constexpr std::size_t trajectory_length(std::int32_t steps) {
  return steps > 0 ? static_cast<std::size_t>(steps) + 1 : 1;
}

// The ring of numbers[k] after each step count j from 0 to steps, in one
// pass, into out[k * trajectory_length(steps) + j]: each bit for bit
// run_lattice(numbers[k], j). Throws std::invalid_argument when out has
// not numbers.size() * trajectory_length(steps) states.
ZORVINDLE_API void lattice_trajectory(std::span<const std::uint64_t> numbers, std::int32_t steps,
                                      std::span<state_vector> out, std::size_t jobs = 1);

// The same for run_oscillators.
ZORVINDLE_API void oscillators_trajectory(std::span<const std::uint64_t> numbers, std::int32_t steps,
                                          std::span<state_vector> out, std::size_t jobs = 1);

// summarize_state(states[k]) into out[k], for every k; out may be the very
// array of states. Throws std::invalid_argument when the sizes differ.
ZORVINDLE_API void summarize(std::span<const state_vector> states, std::span<summary_vector> out);

// A zorvindle_pool (see zorvindle.h): threads that contexts share, joined
// by the destructor; it must outlive the contexts that use it.
class pool {
 public:
  // Up to jobs threads (0: one per CPU), started as runs need them. Throws std::bad_alloc.
  explicit pool(std::size_t jobs = 0) : handle_(zorvindle_pool_create(jobs)) {
    if (handle_ == nullptr) throw std::bad_alloc();
  }
  pool(const pool&) = delete;
  pool& operator=(const pool&) = delete;
  pool(pool&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  pool& operator=(pool&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  ~pool() { zorvindle_pool_free(handle_); }

  zorvindle_pool* get() const noexcept { return handle_; }

 private:
  zorvindle_pool* handle_;
};

// A run's items (see zorvindle_items in zorvindle.h): numbers, or starts
// of zorvindle_start_width(kind) doubles each in their place, and each
// item's own coupling and time step, or none (empty: the context's).
struct items {
  std::span<const std::uint64_t> numbers = {};
  std::span<const double> starts = {};
  std::span<const double> couplings = {};
  std::span<const double> dts = {};
};

// A zorvindle_context (see zorvindle.h), freed by the destructor. One run
// is under way on a context at a time; for runs at the same time, use a
// context each (on one pool, they share its threads).
class context {
 public:
  // Runs of up to jobs threads (0: one per CPU), started as they need
  // them. Throws std::bad_alloc.
  explicit context(std::size_t jobs = 1) : handle_(zorvindle_context_create(jobs)) {
    if (handle_ == nullptr) throw std::bad_alloc();
  }
  context(const context&) = delete;
  context& operator=(const context&) = delete;
  context(context&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  context& operator=(context&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  ~context() { zorvindle_context_free(handle_); }

  // A ZORVINDLE_* parameter for the runs that follow; throws
  // std::invalid_argument, which names it, for an unknown one or a value
  // it cannot take.
  void set(int parameter, double value) {
    if (zorvindle_context_set(handle_, parameter, value) == ZORVINDLE_OK) return;
    throw std::invalid_argument(unknown(parameter)
                                    ? unknown_text(parameter)
                                    : std::string("zorvindle: ") + zorvindle_parameter_name(parameter) +
                                          " cannot be " + shown(value));
  }
  double get(int parameter) const {
    double value = 0;
    if (zorvindle_context_get(handle_, parameter, &value) != ZORVINDLE_OK)
      throw std::invalid_argument(unknown_text(parameter));
    return value;
  }

  // The runs take their threads from the pool from now on, which must
  // outlive them; use_own_threads() goes back to the context's own.
  void use(const zorvindle::pool& threads) { zorvindle_context_use_pool(handle_, threads.get()); }
  void use_own_threads() { zorvindle_context_use_pool(handle_, nullptr); }

  // The doubles one number fills in a run of the kind with the
  // parameters as they are now (zorvindle_context_values_per_number); 0
  // for an unknown kind, or an observing lattice kind whose observables
  // the lattice lacks.
  std::size_t values_per_number(int kind) const { return zorvindle_context_values_per_number(handle_, kind); }

  // The work of a ZORVINDLE_KIND_* into out, which holds at least
  // numbers.size() x values_per_number(kind) doubles with the parameters
  // the run reads as it starts (else std::length_error, out untouched);
  // std::invalid_argument for an unknown kind, or observables the
  // lattice lacks in an observing lattice kind. False when *cancel (may
  // be null) stopped it. E.g. the order parameter and the exponent, one
  // row of three per number:
  //   zorvindle::context ctx;
  //   ctx.set(ZORVINDLE_OBSERVABLES, ZORVINDLE_OBSERVE_ORDER | ZORVINDLE_OBSERVE_LYAPUNOV);
  //   std::vector<double> out(numbers.size() * ctx.values_per_number(ZORVINDLE_KIND_OSCILLATORS_OBSERVE));
  //   ctx.run(ZORVINDLE_KIND_OSCILLATORS_OBSERVE, numbers, out);
  bool run(int kind, std::span<const std::uint64_t> numbers, std::span<double> out,
           const int* cancel = nullptr) {
    return run(kind, items{.numbers = numbers}, out, cancel);
  }

  // The run of the items: from numbers or from starts, with each item's
  // own coupling and time step where given. Throws as run above, and
  // std::invalid_argument that names the item for a start, coupling or
  // time step that is not finite, arrays of parameters not of one value
  // per item, starts not of whole rows, or numbers and starts both given;
  // std::logic_error while the context's run started by another thread is
  // under way. E.g. one number's order parameter at m couplings:
  //   std::vector<std::uint64_t> same(m, 7);
  //   ctx.run(ZORVINDLE_KIND_OSCILLATORS_OBSERVE, {.numbers = same, .couplings = couplings}, out);
  bool run(int kind, const items& given, std::span<double> out, const int* cancel = nullptr) {
    const std::size_t width = zorvindle_start_width(kind);
    const bool from_starts = !given.starts.empty();
    if (from_starts && !given.numbers.empty())
      throw std::invalid_argument("zorvindle: a run takes numbers or starts, not both");
    if (from_starts && (width == 0 || given.starts.size() % width != 0)) {
      throw std::invalid_argument(width == 0
                                      ? "zorvindle: there are no starts for kind " + std::to_string(kind)
                                      : "zorvindle: the starts' " + std::to_string(given.starts.size()) +
                                            " values are no whole rows of " + std::to_string(width));
    }
    const std::size_t count = from_starts ? given.starts.size() / width : given.numbers.size();
    for (const auto& [values, name] :
         {std::pair{given.couplings, "couplings"}, std::pair{given.dts, "dts"}}) {
      if (!values.empty() && values.size() != count) {
        throw std::invalid_argument(std::string("zorvindle: ") + name + " holds " +
                                    std::to_string(values.size()) + " values, not one for each of the " +
                                    std::to_string(count) + " items");
      }
    }
    const zorvindle_items c_items{given.numbers.empty() ? nullptr : given.numbers.data(),
                                  from_starts ? given.starts.data() : nullptr,
                                  given.couplings.empty() ? nullptr : given.couplings.data(),
                                  given.dts.empty() ? nullptr : given.dts.data(), count};
    std::size_t bad = 0;
    const int status =
        zorvindle_context_run_with(handle_, kind, &c_items, out.data(), out.size(), cancel, &bad);
    if (status == ZORVINDLE_CANCELLED) return false;
    if (status == ZORVINDLE_OUT_TOO_SMALL) {
      throw std::length_error("zorvindle: the output's " + std::to_string(out.size()) +
                              " values are too few for " + std::to_string(count) +
                              " items of this kind at these steps");
    }
    if (status == ZORVINDLE_UNKNOWN_KIND)
      throw std::invalid_argument("zorvindle: there is no kind numbered " + std::to_string(kind));
    if (status == ZORVINDLE_BAD_START)
      throw std::invalid_argument("zorvindle: start " + std::to_string(bad) +
                                  " holds a value that is not finite");
    if (status == ZORVINDLE_BAD_PARAMETER && (!given.couplings.empty() || !given.dts.empty()) &&
        bad < count && !all_finite(given, bad)) {
      throw std::invalid_argument("zorvindle: the coupling or time step of item " + std::to_string(bad) +
                                  " is not finite");
    }
    if (status == ZORVINDLE_BAD_PARAMETER)
      throw std::invalid_argument("zorvindle: the lattice has no phases and no order parameter to observe");
    if (status == ZORVINDLE_BUSY)
      throw std::logic_error("zorvindle: the context's run started by another call is under way");
    if (status != ZORVINDLE_OK)
      throw std::invalid_argument(std::string("zorvindle: ") + zorvindle_status_text(status));
    return true;
  }

  zorvindle_context* get() const noexcept { return handle_; }

 private:
  // Whether item k's own coupling and time step, where given, are finite.
  static bool all_finite(const items& given, std::size_t k) {
    return (given.couplings.empty() || std::isfinite(given.couplings[k])) &&
           (given.dts.empty() || std::isfinite(given.dts[k]));
  }
  static std::string shown(double value) {
    char text[32];
    return {text, std::to_chars(text, text + sizeof text, value).ptr};
  }
  static bool unknown(int parameter) {
    return std::string_view(zorvindle_parameter_name(parameter)) == "unknown parameter";
  }
  static std::string unknown_text(int parameter) {
    return "zorvindle: there is no parameter numbered " + std::to_string(parameter);
  }
  zorvindle_context* handle_;
};

}  // namespace zorvindle
