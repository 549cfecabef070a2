// The one engine: the items of a batch (its numbers, or the starts a
// caller gave in their place, each as many times as a sweep has parameter
// sets, otherwise once) cut into slices by one rule and
// computed by one pool of threads, for the library's rows and the
// program's lines alike. The threads start when a batch first has work
// for them, no more than its slices beside the calling thread's, and take
// batch after batch until they are stopped. What a slice becomes is the Sink's, a
// template parameter:
//   most_numbers                 the items a slice may hold at most
//   ordered                      slices are committed by the calling thread in input order
//   out_type open_slice(slice, first)   where the slice's values go
//   bool put_circle(out, n, c, m)       false: stop
//   bool put_values(out, n, swept, k, values)  a row after k steps, row_width(plan) doubles,
//                                 of the item of number n (of start n, from starts)
//                                 of the item whose swept parameters are swept (empty without
//                                 a sweep); false: stop
//   bool commit(slice)           with ordered: the calling thread takes a finished slice; false: stop
//   bool stopped()               an outside reason to stop (the program's ending signals)
//   void add_work(units, by_caller)   number-steps done, for a status line
//   void tick()                  the calling thread waits: a look at the status line
// The threads share only the numbers, their own slices and the counts
// under the lock.
#pragma once

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>

#include "../models/runs.hpp"
#include "../models/types.hpp"

namespace zorvindle {

// A slice's work in number-steps: about a millisecond at 30 steps, so that
// the last slices of a batch leave no core idle for long, and handing one
// out costs nothing measurable. A long number is advanced in pieces of as
// many steps, which leaves it bit for bit the same, so that a stop or a
// status line never waits long for one.
inline constexpr std::uint64_t SLICE_WORK = 2048;

// What one number costs in number-steps: its steps (at least one) in the
// lattice and oscillator modes, one in the circle mode.
constexpr std::uint64_t work_of_number(run_mode mode, std::int32_t steps) {
  return mode == run_mode::circle ? 1 : static_cast<std::uint64_t>(steps > 1 ? steps : 1);
}

// The items of a slice: as many as make SLICE_WORK, at least one, at most `most`.
constexpr std::size_t numbers_per_slice(std::uint64_t work_per_number, std::size_t most) {
  const std::uint64_t numbers = SLICE_WORK / (work_per_number > 1 ? work_per_number : 1);
  return std::clamp(static_cast<std::size_t>(numbers), std::size_t{1}, most);
}

// The CPUs this process may run on (at least one).
std::size_t available_cpus();

// Threads for a request of `jobs`: 0 is one per CPU, and at most MAX_JOBS.
std::size_t jobs_for(std::size_t jobs);

// Two slices in flight for each job: one computed, one being computed.
inline constexpr std::size_t MAX_WINDOW = std::size_t{2} * MAX_JOBS;

template <class Sink>
struct engine {
  // Fixed when the engine is opened.
  std::size_t window = MAX_WINDOW;  // with an ordered sink: slices computed ahead of the commits
  std::size_t most_helpers = 0;     // threads it may start besides the calling one

  // The threads, started as batches need them and kept for the next.
  std::size_t helpers = 0;  // threads started besides the calling one
  std::size_t named = 0;    // helpers that have taken their index
  int start_error = 0;      // pthread_create's error for the first thread that did not start
  std::array<pthread_t, MAX_JOBS> threads{};

  // The batch, under the lock.
  std::mutex lock;
  std::condition_variable changed;
  Sink* sink = nullptr;
  run_plan plan;
  std::size_t slice_size = 1;
  std::span<const std::uint64_t> numbers;
  // In place of the numbers: starts of start_width(plan.mode) doubles each.
  std::span<const double> starts;
  bool from_starts = false;
  std::size_t items = 0;  // the numbers, each as many times as the plan's sweep has parameter sets
  std::size_t slice_count = 0;
  std::size_t batch_helpers = 0;  // the helpers of index below it take this batch's slices
  std::size_t next_slice = 0;     // the next to compute
  std::size_t done = 0;           // slices computed
  std::size_t committed = 0;      // with an ordered sink: slices taken by the calling thread, in order
  std::array<bool, MAX_WINDOW> ready{};
  bool stopping = false;               // the threads end
  std::atomic<bool> cancelled{false};  // no slice starts, a number under way stops within a piece
};

namespace engine_detail {

// The columns of the asked observables after k steps, as one row.
template <class Sink, class Out, class Run, class Twin>
bool put_values(engine<Sink>& e, Out& out, std::uint64_t n, std::span<const double> swept, std::int32_t k,
                std::uint8_t asked, const Run& run, const Twin& twin) {
  std::array<double, MAX_ROW_WIDTH> row;
  const double* end = write_observables(asked, run, twin, k, row.data());
  return e.sink->put_values(out, n, swept, k, std::span<const double>(row.data(), end));
}

// Item k's place in the batch's numbers or starts, its parameters and
// swept values (as many as the plan has swept axes, into swept); without a
// sweep, k itself and the plan's parameters, as the loop below then takes them.
template <bool with_sweep, class Sink>
std::size_t item_of(const engine<Sink>& e, std::size_t k, model_parameters& parameters,
                    std::array<double, SWEEP_AXES>& swept, std::size_t& swept_count) {
  if constexpr (!with_sweep) {
    return k;
  } else {
    const item_place place = place_of_item(e.plan, k);
    parameters = e.plan.parameters;
    swept_count = 0;
    for (std::size_t a = 0; a < SWEEP_AXES; ++a) {
      const sweep_axis& axis = e.plan.sweep[a];
      if (axis.values.empty()) continue;
      const double value = axis.values[place.value[a]];
      for (double model_parameters::*target : axis.targets) {
        if (target != nullptr) parameters.*target = value;
      }
      swept[swept_count++] = value;
    }
    return place.number;
  }
}

// The values of each item of one slice, in the mode given at compile
// time, so that the loop holds no test of the mode; with a trace, after
// each step; with the twin, when the exponent is asked, and without it
// (and any test of it) otherwise; with a sweep's parameters set item by
// item, and without that setup otherwise; from the numbers or from the
// caller's starts, which the models' runs never tell apart. False when the
// sink refused a value or an outside reason stopped it.
template <run_mode mode, bool trace, bool with_twin, bool with_sweep, bool from_starts, class Sink>
bool compute_numbers(engine<Sink>& e, std::size_t slice, bool by_caller) {
  Sink& sink = *e.sink;
  const std::int32_t steps = e.plan.steps;
  const std::uint8_t asked = observables_of(e.plan);
  const std::size_t first = slice * e.slice_size;
  const std::size_t end = std::min(first + e.slice_size, e.items);
  model_parameters parameters = e.plan.parameters;
  std::array<double, SWEEP_AXES> swept_values{};
  std::size_t swept_count = 0;
  auto out = sink.open_slice(slice, first);
  for (std::size_t k = first; k < end; ++k) {
    // Looked at before an item, not after: a slice whose last item is
    // put is whole, whenever the stop comes.
    if (sink.stopped()) return false;
    const std::size_t place = item_of<with_sweep>(e, k, parameters, swept_values, swept_count);
    const std::uint64_t n = from_starts ? place : e.numbers[place];
    const std::span<const double> swept(swept_values.data(), swept_count);
    if constexpr (mode == run_mode::circle) {
      const double c = golden_coordinate(n);
      if (!sink.put_circle(out, n, c, circle_magnitude(c))) return false;
      sink.add_work(1, by_caller);
    } else {
      auto run = [&] {
        if constexpr (from_starts) {
          return start_run<mode>(e.starts.data() + place * start_width(mode), parameters);
        } else {
          return start_run<mode>(n, parameters);
        }
      }();
      auto twin = start_twin_if<with_twin>(run, e.plan.separation);
      if (trace && !put_values(e, out, n, swept, 0, asked, run, twin)) return false;
      for (std::int32_t taken = 0; taken < steps;) {
        if (taken > 0 && (e.cancelled.load(std::memory_order_relaxed) || sink.stopped())) return false;
        const std::int32_t piece = std::min(steps - taken, static_cast<std::int32_t>(SLICE_WORK));
        if constexpr (trace) {
          // One step at a time leaves the run bit for bit as one advance would.
          for (std::int32_t done = taken + piece; taken < done;) {
            advance_run(run, twin, 1);
            if (!put_values(e, out, n, swept, ++taken, asked, run, twin)) return false;
          }
        } else {
          advance_run(run, twin, piece);
          taken += piece;
        }
        sink.add_work(static_cast<std::uint64_t>(piece), by_caller);
      }
      if (!trace && !put_values(e, out, n, swept, steps, asked, run, twin)) return false;
      // A number of no step still counts as one unit of work.
      if (steps <= 0) sink.add_work(1, by_caller);
    }
  }
  return true;
}

// From the numbers or the starts, chosen once a slice.
template <run_mode mode, bool trace, bool with_twin, bool with_sweep, class Sink>
bool compute_source(engine<Sink>& e, std::size_t slice, bool by_caller) {
  return e.from_starts ? compute_numbers<mode, trace, with_twin, with_sweep, true>(e, slice, by_caller)
                       : compute_numbers<mode, trace, with_twin, with_sweep, false>(e, slice, by_caller);
}

// With a sweep or without, chosen once a slice.
template <run_mode mode, bool trace, bool with_twin, class Sink>
bool compute_items(engine<Sink>& e, std::size_t slice, bool by_caller) {
  return sweep_columns(e.plan) > 0 ? compute_source<mode, trace, with_twin, true>(e, slice, by_caller)
                                   : compute_source<mode, trace, with_twin, false>(e, slice, by_caller);
}

// The model's computation for each kind of row, chosen once a slice.
template <run_mode mode, class Sink>
bool compute_model_numbers(engine<Sink>& e, std::size_t slice, bool by_caller) {
  const bool twin = (observables_of(e.plan) & LYAPUNOV) != 0;
  if (e.plan.trace) {
    return twin ? compute_items<mode, true, true>(e, slice, by_caller)
                : compute_items<mode, true, false>(e, slice, by_caller);
  }
  return twin ? compute_items<mode, false, true>(e, slice, by_caller)
              : compute_items<mode, false, false>(e, slice, by_caller);
}

template <class Sink>
bool compute_slice(engine<Sink>& e, std::size_t slice, bool by_caller) {
  switch (e.plan.mode) {
    case run_mode::lattice:
      return compute_model_numbers<run_mode::lattice>(e, slice, by_caller);
    case run_mode::oscillators:
      return compute_model_numbers<run_mode::oscillators>(e, slice, by_caller);
    case run_mode::circle:
      return compute_numbers<run_mode::circle, false, false, false, false>(e, slice, by_caller);
  }
  return false;
}

// A slice may be computed once the one before it in its slot is committed.
template <class Sink>
bool may_take(const engine<Sink>& e) {
  return !e.cancelled.load(std::memory_order_relaxed) && e.next_slice < e.slice_count &&
         (!Sink::ordered || e.next_slice < e.committed + e.window);
}

// Every slice that started is done, and none is left to start.
template <class Sink>
bool settled(const engine<Sink>& e) {
  return e.done == e.next_slice &&
         (e.next_slice == e.slice_count || e.cancelled.load(std::memory_order_relaxed));
}

// Under the lock: takes the next slice, computes it without the lock and
// marks it done. False when the slice was stopped.
template <class Sink>
bool take_slice(engine<Sink>& e, std::unique_lock<std::mutex>& held, bool by_caller) {
  const std::size_t slice = e.next_slice++;
  held.unlock();
  const bool whole = compute_slice(e, slice, by_caller);
  held.lock();
  if (!whole) e.cancelled.store(true, std::memory_order_relaxed);
  // Only a whole slice is ever committed.
  if constexpr (Sink::ordered) e.ready[slice % e.window] = whole;
  ++e.done;
  e.changed.notify_all();
  return whole;
}

template <class Sink>
void* run_helper(void* argument) {
  engine<Sink>& e = *static_cast<engine<Sink>*>(argument);
  std::unique_lock held(e.lock);
  const std::size_t index = e.named++;
  for (;;) {
    e.changed.wait(held, [&] { return e.stopping || (index < e.batch_helpers && may_take(e)); });
    if (e.stopping) return nullptr;
    take_slice(e, held, false);
  }
}

// Under the lock: starts threads until there are `wanted`, unless one
// could not be started before (the others then share its work). They
// never take the process's SIGINT, SIGTERM or SIGHUP, so that a thread
// that reads or writes is the one they interrupt.
template <class Sink>
void grow_engine(engine<Sink>& e, std::size_t wanted) {
  if (e.helpers >= wanted || e.start_error != 0) return;
  sigset_t ending, previous;
  sigemptyset(&ending);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, signal_number);
  ::pthread_sigmask(SIG_BLOCK, &ending, &previous);
  for (; e.helpers < wanted; ++e.helpers) {
    e.start_error = ::pthread_create(&e.threads[e.helpers], nullptr, run_helper<Sink>, &e);
    if (e.start_error != 0) break;
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace engine_detail

// Opens an engine of up to `most_helpers` threads besides the calling
// one. None starts here: a batch starts those it can use, no more than
// its slices less the calling thread's one, and they wait for the next
// batch until stop_engine.
template <class Sink>
void open_engine(engine<Sink>& e, std::size_t most_helpers) {
  e.most_helpers = std::min<std::size_t>(most_helpers, MAX_JOBS);
  e.window = std::clamp<std::size_t>(2 * (e.most_helpers + 1), 2, MAX_WINDOW);
}

namespace engine_detail {

// Under the lock: hands a batch of `sources` numbers or starts, as e says, to the threads.
template <class Sink>
void start_items(engine<Sink>& e, Sink& sink, const run_plan& plan, std::size_t sources,
                 std::size_t most_helpers, bool caller_computes) {
  e.sink = &sink;
  e.plan = plan;
  e.slice_size = numbers_per_slice(work_of_number(plan.mode, plan.steps), sink.most_numbers);
  e.items = sources * items_of_number(plan);
  e.slice_count = (e.items + e.slice_size - 1) / e.slice_size;
  const std::size_t others = caller_computes && e.slice_count > 0 ? e.slice_count - 1 : e.slice_count;
  const std::size_t wanted = std::min({most_helpers, e.most_helpers, others});
  grow_engine(e, wanted);
  e.batch_helpers = std::min(wanted, e.helpers);
  e.next_slice = e.done = e.committed = 0;
  e.ready.fill(false);
  e.cancelled.store(false, std::memory_order_relaxed);
  e.changed.notify_all();
}

}  // namespace engine_detail

// Hands a batch of numbers to the threads: what each number gives, and
// where its values go. The slices are cut by the one rule over the items,
// from the plan's work per item and the most items the sink takes. Up to `most_helpers` threads take its
// slices (the engine's most at the most), and no more than it has slices beside the calling thread's, when
// `caller_computes`; the threads missing for them start here. A thread that cannot be started leaves its work
// to the others (e.start_error says why).
template <class Sink>
void start_numbers(engine<Sink>& e, Sink& sink, const run_plan& plan, std::span<const std::uint64_t> numbers,
                   std::size_t most_helpers, bool caller_computes = true) {
  const std::lock_guard held(e.lock);
  e.numbers = numbers;
  e.starts = {};
  e.from_starts = false;
  engine_detail::start_items(e, sink, plan, numbers.size(), most_helpers, caller_computes);
}

// The same batch from starts in place of numbers: start_width(plan.mode)
// doubles each (the plan's mode is the lattice's or the oscillators'),
// each an item as a number would be, by the same rule.
template <class Sink>
void start_starts(engine<Sink>& e, Sink& sink, const run_plan& plan, std::span<const double> starts,
                  std::size_t most_helpers, bool caller_computes = true) {
  const std::lock_guard held(e.lock);
  e.numbers = {};
  e.starts = starts;
  e.from_starts = true;
  engine_detail::start_items(e, sink, plan, starts.size() / start_width(plan.mode), most_helpers,
                             caller_computes);
}

namespace engine_detail {

// Under the lock: the calling thread commits the next slice, which is done.
template <class Sink>
bool commit_next(engine<Sink>& e, std::unique_lock<std::mutex>& held) {
  const std::size_t slice = e.committed;
  held.unlock();
  const bool taken = e.sink->commit(slice);
  held.lock();
  e.ready[slice % e.window] = false;
  ++e.committed;
  e.changed.notify_all();
  return taken;
}

}  // namespace engine_detail

// The calling thread's part of a batch: it commits the slices in order
// (with an ordered sink) and computes slices itself while the next one is
// not done; waits for the others at the end. False when it was stopped:
// no slice starts after that, and the slices under way stop soon. After
// an outside stop, the slices computed whole before it that follow the
// last committed one are still committed: their lines are done work.
template <class Sink>
bool finish_numbers(engine<Sink>& e, std::chrono::nanoseconds look_every = std::chrono::nanoseconds::max()) {
  std::unique_lock held(e.lock);
  bool whole = true;
  bool refused = false;  // the sink refused a commit: it takes nothing more
  while (whole) {
    if (e.cancelled.load(std::memory_order_relaxed) || e.sink->stopped()) {
      whole = false;
    } else if (Sink::ordered && e.committed < e.slice_count && e.ready[e.committed % e.window]) {
      whole = engine_detail::commit_next(e, held);
      refused = !whole;
    } else if (engine_detail::may_take(e)) {
      whole = engine_detail::take_slice(e, held, true);
    } else if ((Sink::ordered ? e.committed : e.done) == e.slice_count) {
      break;
    } else if (look_every != std::chrono::nanoseconds::max()) {
      e.changed.wait_for(held, look_every);
      e.sink->tick();
    } else {
      e.changed.wait(held);
    }
  }
  if (!whole) {
    e.cancelled.store(true, std::memory_order_relaxed);
    // Slices under way are finished, so that nothing writes to their outputs afterwards.
    e.changed.wait(held, [&] { return e.done == e.next_slice; });
    if constexpr (Sink::ordered) {
      while (!refused && e.committed < e.slice_count && e.ready[e.committed % e.window])
        refused = !engine_detail::commit_next(e, held);
    }
  }
  return whole;
}

// The calling thread's part of a batch of an unordered sink, until every
// slice is done or, with `until`, until that time: while `computes`, it
// takes slices too (and looks at the time before each), else it only
// waits. True when the batch is over, whole or stopped (its slices
// under way are finished then); false when the time came first.
template <class Sink>
bool wait_numbers(engine<Sink>& e, bool computes, const std::chrono::steady_clock::time_point* until) {
  static_assert(!Sink::ordered, "the calling thread commits the slices of an ordered sink");
  std::unique_lock held(e.lock);
  for (;;) {
    if (e.sink->stopped()) e.cancelled.store(true, std::memory_order_relaxed);
    if (engine_detail::settled(e)) return true;
    const bool late = until != nullptr && std::chrono::steady_clock::now() >= *until;
    if (late) return false;
    if (computes && engine_detail::may_take(e)) {
      engine_detail::take_slice(e, held, true);
    } else if (until != nullptr) {
      e.changed.wait_until(held, *until);
    } else {
      e.changed.wait(held);
    }
  }
}

// Ends the threads: no thread is left running.
template <class Sink>
void stop_engine(engine<Sink>& e) {
  {
    const std::lock_guard held(e.lock);
    e.stopping = true;
  }
  e.changed.notify_all();
  for (std::size_t k = 0; k < e.helpers; ++k) ::pthread_join(e.threads[k], nullptr);
  e.helpers = e.named = 0;
}

}  // namespace zorvindle
