/* zorvindle from C (or from anything that calls C: ctypes, R, Julia, Rust).
 * Each batch function fills `out` with one row per number, in input order,
 * with the very doubles the zorvindle program prints:
 *   zorvindle_lattice, zorvindle_oscillators: count x 8 values, the summary
 *     of the final state after `steps` steps (none for steps <= 0), in the
 *     columns log_mean_abs, log_std_dev, ring_lag_correlation,
 *     sign_change_rate, log_range, mean_square, skewness, log_kurtosis;
 *   zorvindle_circle: count x 2 values, coordinate and magnitude;
 *   zorvindle_lattice_states, zorvindle_oscillators_states: count x 8
 *     values, the final state itself (the ring's eight node values; the
 *     cosines of the oscillators' eight phases), in node order;
 *   zorvindle_lattice_trajectory, zorvindle_oscillators_trajectory:
 *     count x (max(steps, 0) + 1) x 8 values, the state after 0, 1, ...,
 *     steps steps, each bit for bit that of a run of as many steps.
 * zorvindle_summarize turns count states into their count summaries.
 * `jobs` threads share the work (0: one per CPU); the values do not depend
 * on it. Each returns ZORVINDLE_OK, or an error code with `out` untouched.
 * Nothing is thrown or allocated; the functions are safe to call from
 * several threads at once on separate arrays.
 * Link with `pkg-config --libs zorvindle` or the CMake target zorvindle::zorvindle. */
#ifndef ZORVINDLE_H
#define ZORVINDLE_H

#include <stddef.h>
#include <stdint.h>

#ifndef ZORVINDLE_API
#define ZORVINDLE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum zorvindle_status {
  ZORVINDLE_OK = 0,
  /* numbers or out is a null pointer while count is not 0 */
  ZORVINDLE_NULL_POINTER = 1,
  /* count rows of doubles (for a trajectory, with its steps) do not fit in the address space */
  ZORVINDLE_COUNT_TOO_LARGE = 2
};

ZORVINDLE_API int zorvindle_lattice(const uint64_t* numbers, size_t count, int32_t steps, double* out,
                                    size_t jobs);
ZORVINDLE_API int zorvindle_oscillators(const uint64_t* numbers, size_t count, int32_t steps, double* out,
                                        size_t jobs);
ZORVINDLE_API int zorvindle_circle(const uint64_t* numbers, size_t count, double* out, size_t jobs);

ZORVINDLE_API int zorvindle_lattice_states(const uint64_t* numbers, size_t count, int32_t steps, double* out,
                                           size_t jobs);
ZORVINDLE_API int zorvindle_oscillators_states(const uint64_t* numbers, size_t count, int32_t steps,
                                               double* out, size_t jobs);
ZORVINDLE_API int zorvindle_lattice_trajectory(const uint64_t* numbers, size_t count, int32_t steps,
                                               double* out, size_t jobs);
ZORVINDLE_API int zorvindle_oscillators_trajectory(const uint64_t* numbers, size_t count, int32_t steps,
                                                   double* out, size_t jobs);

/* The summary of each of the count states (count x 8 values) into out
 * (count x 8), in the columns above; out may be states itself. */
ZORVINDLE_API int zorvindle_summarize(const double* states, size_t count, double* out);

/* The version, as `zorvindle --version` prints it, e.g. "0.5.0". */
ZORVINDLE_API const char* zorvindle_version(void);

/* A short English text for a status code, e.g. "null pointer". */
ZORVINDLE_API const char* zorvindle_status_text(int status);

#ifdef __cplusplus
}
#endif

#endif
