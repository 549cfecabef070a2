/* zorvindle from C (or from anything that calls C: ctypes, R, Julia, Rust).
 * Each batch function fills `out` with one row per number, in input order,
 * with the very doubles the zorvindle program prints:
 *   zorvindle_lattice, zorvindle_oscillators: count x 8 values, the summary
 *     of the final state after `steps` steps (none for steps <= 0), in the
 *     columns log_mean_abs, log_std_dev, ring_lag_correlation,
 *     sign_change_rate, log_range, mean_square, skewness, log_kurtosis;
 *   zorvindle_circle: count x 2 values, coordinate and magnitude.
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
  /* count rows of doubles do not fit in the address space */
  ZORVINDLE_COUNT_TOO_LARGE = 2
};

ZORVINDLE_API int zorvindle_lattice(const uint64_t* numbers, size_t count, int32_t steps, double* out,
                                    size_t jobs);
ZORVINDLE_API int zorvindle_oscillators(const uint64_t* numbers, size_t count, int32_t steps, double* out,
                                        size_t jobs);
ZORVINDLE_API int zorvindle_circle(const uint64_t* numbers, size_t count, double* out, size_t jobs);

/* The version, as `zorvindle --version` prints it, e.g. "0.4.0". */
ZORVINDLE_API const char* zorvindle_version(void);

/* A short English text for a status code, e.g. "null pointer". */
ZORVINDLE_API const char* zorvindle_status_text(int status);

#ifdef __cplusplus
}
#endif

#endif
