/* A C program that uses the installed library: prints the program's lines
 * for the numbers after MODE and STEPS, through the C interface.
 *   consumer lattice|oscillators|circle STEPS N...  */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zorvindle/zorvindle.h>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  size_t count = (size_t)(argc - 3);
  int circle = strcmp(argv[1], "circle") == 0;
  size_t width = circle ? ZORVINDLE_CIRCLE_WIDTH : ZORVINDLE_SUMMARY_WIDTH;
  char built[32];
  /* The header this was built with is the library that runs. */
  sprintf(built, "%d.%d.%d", ZORVINDLE_VERSION_MAJOR, ZORVINDLE_VERSION_MINOR, ZORVINDLE_VERSION_PATCH);
  if (strcmp(built, zorvindle_version()) != 0) return 1;
  int32_t steps = (int32_t)atoi(argv[2]);
  uint64_t* numbers = malloc((count + 1) * sizeof *numbers);
  double* out = malloc((count * width + 1) * sizeof *out);
  if (numbers == NULL || out == NULL) return 1;
  for (size_t k = 0; k < count; ++k) numbers[k] = strtoull(argv[k + 3], NULL, 10);
  int status = circle                                ? zorvindle_circle(numbers, count, out, 2)
               : strcmp(argv[1], "oscillators") == 0 ? zorvindle_oscillators(numbers, count, steps, out, 2)
                                                     : zorvindle_lattice(numbers, count, steps, out, 2);
  if (status != ZORVINDLE_OK) {
    fprintf(stderr, "consumer: %s\n", zorvindle_status_text(status));
    return 1;
  }
  for (size_t k = 0; k < count; ++k) {
    printf("%llu", (unsigned long long)numbers[k]);
    for (size_t j = 0; j < width; ++j) printf("\t%.10f", out[k * width + j]);
    printf("\n");
  }
  if (zorvindle_lattice(NULL, 1, 30, out, 1) != ZORVINDLE_NULL_POINTER) return 1;
  /* An array too small is refused, untouched; then the header's advice for
   * the cancel flag, as written. */
  out[0] = 42;
  if (count > 0 && zorvindle_batch(ZORVINDLE_KIND_LATTICE, numbers, count, steps, out, count * width - 1, 1,
                                   NULL) != ZORVINDLE_OUT_TOO_SMALL)
    return 1;
  if (out[0] != 42) return 1;
  {
    int cancel = 0;
    zorvindle_context* ctx = zorvindle_context_create(2);
    int status;
    if (ctx == NULL || zorvindle_context_set(ctx, ZORVINDLE_STEPS, 2147483647.0) != ZORVINDLE_OK) return 1;
    if (zorvindle_context_start(ctx, ZORVINDLE_KIND_OSCILLATORS, numbers, 1, out, 8, &cancel) != ZORVINDLE_OK)
      return 1;
    __atomic_store_n(&cancel, 1, __ATOMIC_RELAXED);
    while ((status = zorvindle_context_wait(ctx, 10)) == ZORVINDLE_RUNNING) {
    }
    if (status != ZORVINDLE_CANCELLED) return 1;
    if (zorvindle_context_set(ctx, ZORVINDLE_OSCILLATORS_DT, 1.0 / 0.0) != ZORVINDLE_BAD_PARAMETER) return 1;
    fprintf(stderr, "%s: %s\n", zorvindle_parameter_name(ZORVINDLE_OSCILLATORS_DT),
            zorvindle_status_text(ZORVINDLE_BAD_PARAMETER));
    zorvindle_context_free(ctx);
  }
  fprintf(stderr, "libzorvindle %s\n", zorvindle_version());
  free(numbers);
  free(out);
  return 0;
}
