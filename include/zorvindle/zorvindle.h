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
 *     steps steps, each bit for bit that of a run of as many steps;
 *   the kinds ZORVINDLE_KIND_LATTICE_OBSERVE and
 *     ZORVINDLE_KIND_OSCILLATORS_OBSERVE through a context: the observables
 *     its ZORVINDLE_OBSERVABLES asks for (the phases, the order parameter,
 *     the largest Lyapunov exponent too), several from one run, after the
 *     last step or, with ZORVINDLE_TRACE, after each step count.
 * zorvindle_summarize turns count states into their count summaries.
 * `jobs` threads share the work (0: one per CPU); the values do not depend
 * on it. Each returns ZORVINDLE_OK, or an error code with `out` untouched;
 * zorvindle_batch and the runs of a context take out's capacity in doubles
 * too, and write nothing past it.
 * Nothing is thrown and nothing is allocated on the heap; a call with
 * `jobs` other than 1 starts up to that many threads less one (the
 * calling thread computes too, and no more threads than the work has
 * slices of about 2048 item-steps) and joins them before it returns.
 * The functions are safe to call from several threads at once on
 * separate arrays. zorvindle_batch does any of their work with a flag that
 * another thread may set to cancel it. A zorvindle_context holds the
 * models' parameters and keeps its threads from one call to the next; a
 * zorvindle_pool is threads that several contexts share, whose runs it
 * computes at the same time. Every run of a context is one form,
 * zorvindle_context_run_with (items: numbers or starts, with or without
 * parameters of their own); the other run calls are its short forms.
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

/* The version, as `zorvindle --version` prints it. */
#define ZORVINDLE_VERSION_MAJOR 1
#define ZORVINDLE_VERSION_MINOR 5
#define ZORVINDLE_VERSION_PATCH 0

/* The doubles of one number's row: a summary, a state, the circle mode's
 * two; and the columns of each observable in an observing run's row. */
#define ZORVINDLE_SUMMARY_WIDTH 8
#define ZORVINDLE_STATE_WIDTH 8
#define ZORVINDLE_CIRCLE_WIDTH 2
#define ZORVINDLE_PHASES_WIDTH 8
#define ZORVINDLE_ORDER_WIDTH 2
#define ZORVINDLE_LYAPUNOV_WIDTH 1

/* What an observing run (ZORVINDLE_KIND_*_OBSERVE) gives for each number,
 * one bit each, or'ed together into ZORVINDLE_OBSERVABLES. A row holds the
 * columns of every bit set, in this order, whatever the order they were
 * named in:
 *   SUMMARY   the summary of the state, the 8 columns of zorvindle_lattice;
 *   STATE     the state itself, 8 columns: the ring's node values, or the
 *             cosines of the oscillators' phases;
 *   PHASES    the oscillators' phases theta_0 .. theta_7, 8 columns, as the
 *             run holds them: wrapped into [0, 2 pi) by each step, the
 *             initial phases (which may be below 0) before any;
 *   ORDER     the oscillators' order parameter r e^(i psi) =
 *             (1/8) sum_j e^(i theta_j), 2 columns: r, then psi in (-pi, pi];
 *   LYAPUNOV  the largest Lyapunov exponent, 1 column, by a twin run started
 *             ZORVINDLE_SEPARATION away and renormalised after every step:
 *             per step for the lattice, per unit time for the oscillators;
 *             NaN after no step (steps <= 0, and a trace's first row).
 * The lattice has no phases and no order parameter. */
#define ZORVINDLE_OBSERVE_SUMMARY 1
#define ZORVINDLE_OBSERVE_STATE 2
#define ZORVINDLE_OBSERVE_PHASES 4
#define ZORVINDLE_OBSERVE_ORDER 8
#define ZORVINDLE_OBSERVE_LYAPUNOV 16

/* The most threads a run, a context or a pool takes. */
#define ZORVINDLE_MOST_JOBS 256

enum zorvindle_status {
  ZORVINDLE_OK = 0,
  /* numbers or out is a null pointer while count is not 0 */
  ZORVINDLE_NULL_POINTER = 1,
  /* count rows of doubles (for a trajectory, with its steps) do not fit in the address space */
  ZORVINDLE_COUNT_TOO_LARGE = 2,
  /* zorvindle_batch: the caller's flag was set; out is partly filled */
  ZORVINDLE_CANCELLED = 3,
  /* zorvindle_batch, zorvindle_context_run: no such kind */
  ZORVINDLE_UNKNOWN_KIND = 4,
  /* zorvindle_context_set, zorvindle_context_get: no such parameter, or a
   * value it cannot take (not finite; a step count not a whole number in
   * the signed 32-bit range; jobs not a whole number from 0 up; see each
   * parameter); zorvindle_context_run, zorvindle_context_start: an
   * observing run of the lattice whose ZORVINDLE_OBSERVABLES asks for the
   * phases or the order parameter, which it has not, or one whose
   * ZORVINDLE_TRANSIENT or ZORVINDLE_AVERAGE does not go with its steps or
   * observables (nothing runs, out is untouched); see
   * zorvindle_parameter_name for the parameter's name */
  ZORVINDLE_BAD_PARAMETER = 5,
  /* zorvindle_batch, zorvindle_context_run, zorvindle_context_start: count x
   * the values a number fills (zorvindle_values_per_number, or for a
   * context zorvindle_context_values_per_number, with the steps and
   * observables the run itself uses) is more than out_capacity; out is
   * untouched */
  ZORVINDLE_OUT_TOO_SMALL = 6,
  /* zorvindle_context_wait: the run is still under way */
  ZORVINDLE_RUNNING = 7,
  /* zorvindle_context_run_from, zorvindle_context_start_from,
   * zorvindle_context_run_with: a start holds a value that is not finite
   * (its index in *bad_start or *bad_index); no run starts */
  ZORVINDLE_BAD_START = 8,
  /* zorvindle_context_run, zorvindle_context_start (and every other run
   * call), zorvindle_context_use_pool: the context's own run has started
   * and no wait has yet returned its end; nothing starts, out is untouched */
  ZORVINDLE_BUSY = 9,
  /* a context's ZORVINDLE_MATH asks for the portable functions, which this
   * CPU cannot run (no FMA), or ZORVINDLE_SIMD forces an instruction set
   * it lacks or names none */
  ZORVINDLE_UNSUPPORTED = 10
};

/* What zorvindle_batch computes: the work of the function of the same name. */
enum zorvindle_kind {
  ZORVINDLE_KIND_LATTICE = 0,
  ZORVINDLE_KIND_OSCILLATORS = 1,
  ZORVINDLE_KIND_CIRCLE = 2,
  ZORVINDLE_KIND_LATTICE_STATES = 3,
  ZORVINDLE_KIND_OSCILLATORS_STATES = 4,
  ZORVINDLE_KIND_LATTICE_TRAJECTORY = 5,
  ZORVINDLE_KIND_OSCILLATORS_TRAJECTORY = 6,
  /* The observables of a context's ZORVINDLE_OBSERVABLES, ZORVINDLE_TRACE
   * and ZORVINDLE_SEPARATION; without a context (zorvindle_batch), those of
   * a fresh one: the summary, as ZORVINDLE_KIND_LATTICE and _OSCILLATORS. */
  ZORVINDLE_KIND_LATTICE_OBSERVE = 7,
  ZORVINDLE_KIND_OSCILLATORS_OBSERVE = 8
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

/* The work of the function that `kind` names (steps is not used for the
 * circle), with the same arguments, results and checks, into out, which
 * holds out_capacity doubles (else ZORVINDLE_OUT_TOO_SMALL), and a flag
 * the caller may set from another thread to stop it. Set it with an
 * atomic store, which GCC and Clang write alike in C and in C++:
 *     int cancel = 0;  ...  __atomic_store_n(&cancel, 1, __ATOMIC_RELAXED);
 * (in C++20 also std::atomic_ref<int>(cancel).store(1)). Once *cancel is
 * not 0, no number starts and a number under way stops within 2048 of its
 * steps; the call then returns ZORVINDLE_CANCELLED, with its threads
 * joined and out partly filled. cancel may be NULL. */
ZORVINDLE_API int zorvindle_batch(int kind, const uint64_t* numbers, size_t count, int32_t steps, double* out,
                                  size_t out_capacity, size_t jobs, const int* cancel);

/* The doubles one number fills for a kind: ZORVINDLE_SUMMARY_WIDTH,
 * ZORVINDLE_CIRCLE_WIDTH, ZORVINDLE_STATE_WIDTH, or for a trajectory
 * ZORVINDLE_STATE_WIDTH x (max(steps, 0) + 1); for an observing kind that
 * of a fresh context's observables, ZORVINDLE_SUMMARY_WIDTH (a context's
 * own: zorvindle_context_values_per_number); 0 for an unknown kind. */
ZORVINDLE_API size_t zorvindle_values_per_number(int kind, int32_t steps);

/* The summary of each of the count states (count x 8 values) into out
 * (count x 8), in the columns above; out may be states itself. */
ZORVINDLE_API int zorvindle_summarize(const double* states, size_t count, double* out);

/* A context: the parameters of its runs, and threads that compute them.
 * zorvindle_context_create(jobs) makes one whose runs take up to jobs
 * threads (0: one per CPU, at most 256), the thread that runs or waits
 * included; NULL when its memory cannot be had. No thread starts then:
 * a run starts those it can use, never more than its items have slices
 * of about 2048 item-steps beside the calling thread's one, and they
 * are kept for the runs that follow. A thread that cannot be started is
 * no error: the others, and the thread that runs or waits, compute what
 * it would have, and it is tried again at the next run; every run
 * completes with no helper thread at all.
 *
 * One run is under way on a context at a time: a run call while its run
 * is under way (started, and no wait has returned its end) returns
 * ZORVINDLE_BUSY at once, from any thread. For runs at the same time, use
 * a context each: on one pool (zorvindle_context_use_pool) they run at
 * the same time, each within its own ZORVINDLE_JOBS. A set changes the
 * runs started after it; a run reads every parameter once, when it
 * starts, so sets from other threads during a run are safe. A context
 * does not survive fork(): a child process makes its own.
 * zorvindle_context_free joins the threads; NULL is fine; not while its
 * run is under way. */
typedef struct zorvindle_context zorvindle_context;

/* The parameters, each with the program's default until it is set. */
enum zorvindle_parameter {
  /* the step count, a whole number from -2147483648 to 2147483647 (default 30) */
  ZORVINDLE_STEPS = 0,
  /* the lattice's factor inside every coupling term (default 0.4812118250596035) */
  ZORVINDLE_LATTICE_COUPLING = 1,
  /* the oscillators' coupling strength (default 3) */
  ZORVINDLE_OSCILLATORS_COUPLING = 2,
  /* the oscillators' integration step h (default 0.01); a step uses h / 2 and h / 6 */
  ZORVINDLE_OSCILLATORS_DT = 3,
  /* the threads a run takes at most, a whole number: 0 is one per CPU, and
   * more than 256 is 256 (default: the jobs of zorvindle_context_create) */
  ZORVINDLE_JOBS = 4,
  /* what an observing kind's rows hold: ZORVINDLE_OBSERVE_* bits or'ed
   * together, as a double holding the whole number, from 1 to 31 (default
   * ZORVINDLE_OBSERVE_SUMMARY). Bits the lattice lacks are refused when a
   * lattice run starts, not here: one context can serve both models. */
  ZORVINDLE_OBSERVABLES = 5,
  /* 1: an observing kind's rows are a trace, max(steps, 0) + 1 rows per
   * number, the observables after 0, 1, ..., steps steps, each bit for bit
   * that of a run of as many steps; 0: one row, after the last (default 0) */
  ZORVINDLE_TRACE = 6,
  /* the twin run's offset D for the exponent, finite and above 0 (default
   * 1e-9): the twin starts at the run's start plus D in the even elements
   * and minus D in the odd ones (the ring's values; the oscillators'
   * phases) */
  ZORVINDLE_SEPARATION = 7,
  /* the first steps of the observing kinds' runs, run and not observed, a
   * whole number from 0 up (default 0): the exponent's twin is placed after
   * them, from the run's state then, its log growths summed over the steps
   * after them (divided by steps - transient, times dt for the
   * oscillators); a trace's rows are those after transient, ...,
   * steps steps; more than the steps with no exponent and no averages
   * changes nothing; at least the steps with either is
   * ZORVINDLE_BAD_PARAMETER at the run's start */
  ZORVINDLE_TRANSIENT = 8,
  /* 1: each column of the asked observables becomes two, the mean and the
   * population standard deviation over the steps after the transient (a
   * trace's row after k steps: over those up to k), by Welford's update in
   * step order; NaN for none; the exponent stays one column, the order
   * parameter gives r's two and no psi, and the phases have none (asking
   * for them is ZORVINDLE_BAD_PARAMETER at the run's start); 0: none
   * (default 0) */
  ZORVINDLE_AVERAGE = 9,
  /* the elementary functions, 0 or 1: 0 the C library's (default), 1 the
   * portable ones (SLEEF's, within 1 ulp), whose results are the same bit
   * for bit on every machine, compiler and C library, as --math portable's;
   * a run then returns ZORVINDLE_UNSUPPORTED on a CPU that cannot run them.
   * zorvindle_lattice_start and zorvindle_oscillators_start, which take no
   * context, give the C library's starts; zorvindle_context_start_of the
   * context's. */
  ZORVINDLE_MATH = 10
};

ZORVINDLE_API zorvindle_context* zorvindle_context_create(size_t jobs);
ZORVINDLE_API void zorvindle_context_free(zorvindle_context* ctx);

/* Sets one parameter for the runs that follow. ZORVINDLE_BAD_PARAMETER,
 * and nothing changed, for an unknown parameter or a value it cannot take;
 * ZORVINDLE_NULL_POINTER for a null ctx. */
ZORVINDLE_API int zorvindle_context_set(zorvindle_context* ctx, int parameter, double value);

/* The value of one parameter into *value (jobs: the threads it stands for). */
ZORVINDLE_API int zorvindle_context_get(zorvindle_context* ctx, int parameter, double* value);

/* The parameter's name, for a message: "steps", "lattice coupling",
 * "oscillators coupling", "oscillators dt", "jobs", "observables", "trace",
 * "separation", "transient", "average", "math"; "unknown parameter" for
 * another number. E.g.
 *     fprintf(stderr, "%s: %s\n", zorvindle_parameter_name(p), zorvindle_status_text(status)); */
ZORVINDLE_API const char* zorvindle_parameter_name(int parameter);

/* The work of the kind (ZORVINDLE_KIND_*) with the context's parameters
 * and threads into out, which holds out_capacity doubles: at least count x
 * zorvindle_context_values_per_number(ctx, kind), with the parameters this
 * run reads once as it starts (else ZORVINDLE_OUT_TOO_SMALL, out
 * untouched). The older kinds read the steps, couplings and dt alone; the
 * observing kinds the observables, trace and separation too. The calling
 * thread computes too. Checks, results and the cancel flag as for
 * zorvindle_batch. */
ZORVINDLE_API int zorvindle_context_run(zorvindle_context* ctx, int kind, const uint64_t* numbers,
                                        size_t count, double* out, size_t out_capacity, const int* cancel);

/* The doubles one number fills in a run of the kind on the context with
 * its parameters as they are now: the width of a row (for an observing
 * kind the sum of its observables' widths) times its rows (max(steps, 0)
 * + 1 for a trajectory or a trace, else 1). 0 for an unknown kind, a null
 * ctx, or an observing lattice kind whose observables the lattice lacks.
 * Read under the lock a run reads its parameters under; a set between it
 * and the run changes what the run needs, which the run's own check of
 * out_capacity then sees. E.g. the order parameter and the exponent of
 * count numbers after each step:
 *     zorvindle_context_set(ctx, ZORVINDLE_OBSERVABLES,
 *                           ZORVINDLE_OBSERVE_ORDER | ZORVINDLE_OBSERVE_LYAPUNOV);
 *     zorvindle_context_set(ctx, ZORVINDLE_TRACE, 1);
 *     size_t each = zorvindle_context_values_per_number(ctx, ZORVINDLE_KIND_OSCILLATORS_OBSERVE);
 *     double* out = malloc(count * each * sizeof *out);
 *     zorvindle_context_run(ctx, ZORVINDLE_KIND_OSCILLATORS_OBSERVE, numbers, count, out,
 *                           count * each, NULL);
 * gives for number k and step j the row out + (k * (steps + 1) + j) * 3:
 * r, psi, the exponent after j steps. */
ZORVINDLE_API size_t zorvindle_context_values_per_number(zorvindle_context* ctx, int kind);

/* zorvindle_context_run in two halves, so that the calling thread can do
 * something else between waits, e.g. look for an interrupt and set the
 * cancel flag. zorvindle_context_start checks the arguments as
 * zorvindle_context_run does (an error: no run starts) and starts the run
 * on the context's threads. zorvindle_context_wait then waits for it up
 * to `milliseconds` (a negative count: until it ends) and returns
 * ZORVINDLE_RUNNING while it is under way, then the run's status
 * (ZORVINDLE_OK or ZORVINDLE_CANCELLED; ZORVINDLE_OK with no run started).
 * The waiting thread computes slices too, looking at the time before each
 * (a slice is about a millisecond's work), except for numbers of more
 * steps than 2048, which it leaves to the helpers so that a wait ends on
 * time: such a run takes up to jobs helpers, not jobs - 1. While no
 * helper computes one of them and none is free to (none could be started,
 * or all serve other runs), the waiting thread computes them after all: a
 * timed wait then returns after the slice it is computing, which may be
 * later than `milliseconds`. Until a wait has returned other than
 * ZORVINDLE_RUNNING, numbers, out and *cancel must stay, and a second
 * start on the context returns ZORVINDLE_BUSY. Start and wait from one
 * thread at a time. */
ZORVINDLE_API int zorvindle_context_start(zorvindle_context* ctx, int kind, const uint64_t* numbers,
                                          size_t count, double* out, size_t out_capacity, const int* cancel);
ZORVINDLE_API int zorvindle_context_wait(zorvindle_context* ctx, int milliseconds);

/* zorvindle_context_run and zorvindle_context_start with each number's own
 * parameters: number k runs with the coupling couplings[k] (the lattice's
 * for the lattice's kinds, the oscillators' for theirs) and the time step
 * dts[k] (the oscillators' kinds; the lattice has none), as a run of
 * number k alone with them set would, bit for bit. A NULL array stands for
 * the context's value for every number. The same kinds (the circle uses
 * neither array), output, cancel flag and statuses, and a value of either
 * array that is not finite is ZORVINDLE_BAD_PARAMETER, found before any
 * run starts. The arrays must stay until the run's wait returns. E.g. the
 * order parameter of one number at m couplings: the number m times in
 * numbers, the couplings in couplings, dts NULL. */
ZORVINDLE_API int zorvindle_context_run_items(zorvindle_context* ctx, int kind, const uint64_t* numbers,
                                              const double* couplings, const double* dts, size_t count,
                                              double* out, size_t out_capacity, const int* cancel);
ZORVINDLE_API int zorvindle_context_start_items(zorvindle_context* ctx, int kind, const uint64_t* numbers,
                                                const double* couplings, const double* dts, size_t count,
                                                double* out, size_t out_capacity, const int* cancel);
/* A pool: threads that the runs of several contexts share, as each
 * context would otherwise have its own. zorvindle_pool_create(jobs) makes
 * one of up to jobs threads (0: one per CPU, at most 256), started as runs
 * need them and kept; NULL when its memory cannot be had. Runs of several
 * contexts on it run at the same time: each thread takes the next slice
 * of the run that has the fewest threads and room under its context's
 * ZORVINDLE_JOBS, and each run's own calling thread computes its slices
 * too. zorvindle_pool_free joins its threads; every context that uses it
 * must be freed or given another before; NULL is fine. */
typedef struct zorvindle_pool zorvindle_pool;

ZORVINDLE_API zorvindle_pool* zorvindle_pool_create(size_t jobs);
ZORVINDLE_API void zorvindle_pool_free(zorvindle_pool* pool);

/* The context's runs take their threads from the pool from now on (NULL:
 * from its own again). ZORVINDLE_NULL_POINTER for a null ctx;
 * ZORVINDLE_BUSY, and nothing changed, while its run is under way. */
ZORVINDLE_API int zorvindle_context_use_pool(zorvindle_context* ctx, zorvindle_pool* pool);

/* Runs from starts of the caller's own in place of numbers: a perturbed
 * ring, phases drawn at random, other natural frequencies. A start is a
 * row of doubles, one after the other in `starts`:
 *   the lattice's kinds: ZORVINDLE_LATTICE_START_WIDTH (9) values, the
 *     ring's eight node values, then its bias b;
 *   the oscillators' kinds: ZORVINDLE_OSCILLATORS_START_WIDTH (16) values,
 *     the eight phases in radians, then the eight natural frequencies; the
 *     cosines and sines are taken of the phases as given (any finite
 *     value; they are wrapped into [0, 2 pi] from the first step on).
 * A number's own start is what zorvindle_lattice_start and
 * zorvindle_oscillators_start give, and a run from it is the number's run
 * bit for bit, in every kind; but for the number 0, whose coordinate is
 * -inf: its start holds NaNs, which a run refuses as any start that is
 * not finite. */
#define ZORVINDLE_LATTICE_START_WIDTH 9
#define ZORVINDLE_OSCILLATORS_START_WIDTH 16

/* The doubles of one start of the kind (ZORVINDLE_KIND_*): 9 for the
 * lattice's kinds, 16 for the oscillators'; 0 for the circle, which has
 * no start, and for an unknown kind. */
ZORVINDLE_API size_t zorvindle_start_width(int kind);

/* Each number's own start into out, count x 9 (lattice) or count x 16
 * (oscillators) doubles, which must fit in out_capacity doubles (else
 * ZORVINDLE_OUT_TOO_SMALL, out untouched); ZORVINDLE_NULL_POINTER and
 * ZORVINDLE_COUNT_TOO_LARGE as for the batches. */
ZORVINDLE_API int zorvindle_lattice_start(const uint64_t* numbers, size_t count, double* out,
                                          size_t out_capacity);
ZORVINDLE_API int zorvindle_oscillators_start(const uint64_t* numbers, size_t count, double* out,
                                              size_t out_capacity);

/* Random starts of an ensemble: for each number in turn, its replicas
 * j = 0 ... replicas - 1 under the seed, count x replicas starts of 9
 * (lattice) or 16 (oscillators) doubles into out, number-major (start
 * k * replicas + j is replica j of numbers[k]). Replica j of n is drawn
 * from u_0 ... u_7, the doubles (x >> 11) * 2^-53 of the four 64-bit words
 * of philox4x64-10 at the counters (1, j, 0, 0) and (2, j, 0, 0) with the
 * key (n, seed), as numpy draws them:
 *   numpy.random.Generator(numpy.random.Philox(
 *       key=numpy.array([n, seed], dtype=numpy.uint64),
 *       counter=[0, j, 0, 0])).random(8)
 * the lattice: the node values u_i and n's own bias; the oscillators: the
 * phases TWO_PI * u_i and n's own natural frequencies. A replica's start
 * does not depend on how many replicas are asked. The number 0 gives its
 * own start (NaN throughout). The C library's starts, as
 * zorvindle_lattice_start's. Statuses as zorvindle_lattice_start's,
 * and ZORVINDLE_BAD_PARAMETER, checked first, for replicas 0 (an ensemble
 * has at least one run; nothing is written). */
ZORVINDLE_API int zorvindle_lattice_random_start(const uint64_t* numbers, size_t count, size_t replicas,
                                                 uint64_t seed, double* out, size_t out_capacity);
ZORVINDLE_API int zorvindle_oscillators_random_start(const uint64_t* numbers, size_t count, size_t replicas,
                                                     uint64_t seed, double* out, size_t out_capacity);
/* Each number's own start for the kind (of its model: a lattice kind's or
 * an oscillators kind's) with the context's ZORVINDLE_MATH, as a run of
 * the context from the numbers starts them: with 0 what
 * zorvindle_lattice_start and zorvindle_oscillators_start give, with 1 the
 * portable functions' (ZORVINDLE_UNSUPPORTED where they cannot run).
 * ZORVINDLE_UNKNOWN_KIND for the circle's kind or another; capacity and
 * pointers as for those two. */
ZORVINDLE_API int zorvindle_context_start_of(zorvindle_context* ctx, int kind, const uint64_t* numbers,
                                             size_t count, double* out, size_t out_capacity);
/* Each number's replicas' random starts for the kind with the context's
 * ZORVINDLE_MATH, as a run of the context with replicas starts them: with
 * 0 what zorvindle_lattice_random_start and
 * zorvindle_oscillators_random_start give, with 1 the same draws with each
 * number's own part of the start (the ring's bias, the natural
 * frequencies) by the portable functions. Statuses as
 * zorvindle_context_start_of's and those two's. */
ZORVINDLE_API int zorvindle_context_random_start_of(zorvindle_context* ctx, int kind, const uint64_t* numbers,
                                                    size_t count, size_t replicas, uint64_t seed, double* out,
                                                    size_t out_capacity);

/* zorvindle_context_run and zorvindle_context_start from count starts of
 * zorvindle_start_width(kind) doubles each, in place of count numbers:
 * the same kinds but the circle (ZORVINDLE_UNKNOWN_KIND), parameters,
 * threads, output (count x zorvindle_context_values_per_number(ctx,
 * kind) doubles, within out_capacity; the observing kinds give every
 * observable from a start too), cancel flag and statuses, and one more:
 * ZORVINDLE_BAD_START when a value of a start is not finite, with the
 * index of the first such start in *bad_start (bad_start may be NULL),
 * found before any run starts. The coupling and dt are the context's, as
 * for a number. zorvindle_context_wait waits for a run started by
 * zorvindle_context_start_from as for any other; starts must stay until then. */
ZORVINDLE_API int zorvindle_context_run_from(zorvindle_context* ctx, int kind, const double* starts,
                                             size_t count, double* out, size_t out_capacity,
                                             const int* cancel, size_t* bad_start);
ZORVINDLE_API int zorvindle_context_start_from(zorvindle_context* ctx, int kind, const double* starts,
                                               size_t count, double* out, size_t out_capacity,
                                               const int* cancel, size_t* bad_start);

/* A run's items, the one form of every run of a context: count numbers
 * or count starts (exactly one of the two; starts of
 * zorvindle_start_width(kind) doubles each, as for
 * zorvindle_context_run_from), and for each item its own coupling (the
 * lattice's for the lattice's kinds, the oscillators' for theirs) and time
 * step (the oscillators' kinds), or NULL for the context's value. Item k
 * runs as a run of number or start k alone with those parameters set
 * would, bit for bit. The arrays must stay until the run's wait returns. */
typedef struct zorvindle_items {
  const uint64_t* numbers; /* count numbers, or NULL when starts are given */
  const double* starts;    /* count starts of zorvindle_start_width(kind) doubles, or NULL */
  const double* couplings; /* count couplings, or NULL: the context's */
  const double* dts;       /* count time steps, or NULL: the context's */
  size_t count;
} zorvindle_items;

/* The run of the items (see zorvindle_context_run for kinds, output,
 * parameters and the cancel flag), in one call or in two halves as
 * zorvindle_context_start and zorvindle_context_wait. Every check is made
 * before any run starts, in this order: ZORVINDLE_NULL_POINTER for a null
 * ctx or items; ZORVINDLE_BUSY; ZORVINDLE_UNKNOWN_KIND (and for starts of
 * the circle, which has none); ZORVINDLE_BAD_PARAMETER for numbers and
 * starts both given, or observables the lattice lacks; the pointers,
 * count and capacity as for zorvindle_context_run; ZORVINDLE_BAD_START for
 * a start that is not finite, then ZORVINDLE_BAD_PARAMETER for a coupling
 * or time step that is not finite, each with the first bad item's index in
 * *bad_index (bad_index may be NULL). A count of 0 runs nothing and needs
 * no pointer but ctx and items. */
ZORVINDLE_API int zorvindle_context_run_with(zorvindle_context* ctx, int kind, const zorvindle_items* items,
                                             double* out, size_t out_capacity, const int* cancel,
                                             size_t* bad_index);
ZORVINDLE_API int zorvindle_context_start_with(zorvindle_context* ctx, int kind, const zorvindle_items* items,
                                               double* out, size_t out_capacity, const int* cancel,
                                               size_t* bad_index);

/* The observables (ZORVINDLE_OBSERVE_* bits) the model of the kind has:
 * all five for the oscillators', SUMMARY | STATE | LYAPUNOV for the
 * lattice's, 0 for the circle and an unknown kind. */
ZORVINDLE_API int zorvindle_observables_of(int kind);

/* The version of the library that runs, as `zorvindle --version` prints it,
 * e.g. "1.0.0"; the macros above are the version the caller was built with. */
ZORVINDLE_API const char* zorvindle_version(void);

/* A short English text for a status code, e.g. "null pointer". */
ZORVINDLE_API const char* zorvindle_status_text(int status);

#ifdef __cplusplus
}
#endif

#endif
