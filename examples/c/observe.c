/* The Kuramoto order parameter and the largest Lyapunov exponent of each
 * number in the arguments, from one run through a context: the lines of
 *     zorvindle --kuramoto --order --lyapunov --format hex NUMBER...
 * byte for byte, each the number, then r, psi and the exponent as "%a".
 * Build against the installed library:
 *     cc -std=c99 observe.c $(pkg-config --cflags --libs zorvindle)
 *     ./a.out 7 10 12345 */
#include <errno.h>
#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <zorvindle/zorvindle.h>

/* A decimal number from 0 to 2^64 - 1, the whole argument. */
static int read_number(const char* text, uint64_t* n) {
  char* end = NULL;
  unsigned long long value = 0;
  if (text[0] < '0' || text[0] > '9') return 0;
  errno = 0;
  value = strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0') return 0;
  *n = (uint64_t)value;
  return 1;
}

int main(int argc, char** argv) {
  size_t count = (size_t)(argc > 1 ? argc - 1 : 0);
  uint64_t* numbers = malloc((count > 0 ? count : 1) * sizeof *numbers);
  zorvindle_context* ctx = zorvindle_context_create(0);
  double* out = NULL;
  size_t each = 0, k = 0, j = 0;
  int status = 0;
  if (numbers == NULL || ctx == NULL) {
    fprintf(stderr, "observe: out of memory\n");
    return 1;
  }
  for (k = 0; k < count; ++k) {
    if (!read_number(argv[k + 1], &numbers[k])) {
      fprintf(stderr, "observe: %s: not a number from 0 to 18446744073709551615\n", argv[k + 1]);
      return 2;
    }
  }
  /* The program's defaults: 30 steps of 0.01 at coupling 3, a separation of 1e-9. */
  status =
      zorvindle_context_set(ctx, ZORVINDLE_OBSERVABLES, ZORVINDLE_OBSERVE_ORDER | ZORVINDLE_OBSERVE_LYAPUNOV);
  if (status != ZORVINDLE_OK) {
    fprintf(stderr, "observe: %s: %s\n", zorvindle_parameter_name(ZORVINDLE_OBSERVABLES),
            zorvindle_status_text(status));
    return 1;
  }
  each = zorvindle_context_values_per_number(ctx, ZORVINDLE_KIND_OSCILLATORS_OBSERVE);
  out = malloc((count > 0 ? count : 1) * each * sizeof *out);
  if (out == NULL) {
    fprintf(stderr, "observe: out of memory\n");
    return 1;
  }
  status =
      zorvindle_context_run(ctx, ZORVINDLE_KIND_OSCILLATORS_OBSERVE, numbers, count, out, count * each, NULL);
  if (status != ZORVINDLE_OK) {
    fprintf(stderr, "observe: %s\n", zorvindle_status_text(status));
    return 1;
  }
  for (k = 0; k < count; ++k) {
    printf("%" PRIu64, numbers[k]);
    for (j = 0; j < each; ++j) printf("\t%a", out[k * each + j]);
    printf("\n");
  }
  zorvindle_context_free(ctx);
  free(out);
  free(numbers);
  return fflush(stdout) == 0 && !ferror(stdout) ? 0 : 1;
}
