// The installed interfaces, C++ and C, over the batch.
#include <zorvindle/zorvindle.h>

#include <stdexcept>
#include <zorvindle/zorvindle.hpp>

#include "batch.hpp"

namespace zorvindle {

namespace {

// The C++ forms: one row of out per number, else std::invalid_argument.
template <typename row>
void run_rows(run_mode mode, std::span<const std::uint64_t> numbers, std::int32_t steps, std::span<row> out,
              std::size_t jobs) {
  if (numbers.size() != out.size())
    throw std::invalid_argument("zorvindle: the output has not one row per number");
  if (!numbers.empty()) run_batch(mode, numbers, steps, out.front().data(), jobs);
}

// Null pointers and counts whose rows do not fit in memory; a count of 0
// needs no pointer.
int check_arguments(const std::uint64_t* numbers, std::size_t count, const double* out, std::size_t values) {
  if (count == 0) return ZORVINDLE_OK;
  if (numbers == nullptr || out == nullptr) return ZORVINDLE_NULL_POINTER;
  if (count > PTRDIFF_MAX / (values * sizeof(double))) return ZORVINDLE_COUNT_TOO_LARGE;
  return ZORVINDLE_OK;
}

int run_c_batch(run_mode mode, const std::uint64_t* numbers, std::size_t count, std::int32_t steps,
                double* out, std::size_t jobs) {
  const int status = check_arguments(numbers, count, out, row_values(mode));
  if (status == ZORVINDLE_OK && count > 0) run_batch(mode, {numbers, count}, steps, out, jobs);
  return status;
}

}  // namespace

const char* library_version() { return ZORVINDLE_VERSION; }

void lattice_batch(std::span<const std::uint64_t> numbers, std::int32_t steps, std::span<summary_vector> out,
                   std::size_t jobs) {
  run_rows(run_mode::lattice, numbers, steps, out, jobs);
}

void oscillators_batch(std::span<const std::uint64_t> numbers, std::int32_t steps,
                       std::span<summary_vector> out, std::size_t jobs) {
  run_rows(run_mode::oscillators, numbers, steps, out, jobs);
}

void circle_batch(std::span<const std::uint64_t> numbers, std::span<circle_values> out, std::size_t jobs) {
  run_rows(run_mode::circle, numbers, 0, out, jobs);
}

}  // namespace zorvindle

extern "C" {

int zorvindle_lattice(const uint64_t* numbers, size_t count, int32_t steps, double* out, size_t jobs) {
  return zorvindle::run_c_batch(zorvindle::run_mode::lattice, numbers, count, steps, out, jobs);
}

int zorvindle_oscillators(const uint64_t* numbers, size_t count, int32_t steps, double* out, size_t jobs) {
  return zorvindle::run_c_batch(zorvindle::run_mode::oscillators, numbers, count, steps, out, jobs);
}

int zorvindle_circle(const uint64_t* numbers, size_t count, double* out, size_t jobs) {
  return zorvindle::run_c_batch(zorvindle::run_mode::circle, numbers, count, 0, out, jobs);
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
    default:
      return "unknown status";
  }
}

}  // extern "C"
