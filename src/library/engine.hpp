// The one engine: a pool of threads that serves batches, for the library's
// rows and the program's lines alike. A batch is one run's items (its
// sources, numbers or the starts a caller gave in their place, each as
// many times as a sweep has parameter sets, otherwise once) cut into
// slices by one rule. The pool holds a queue of open batches, of several
// runs at once; each helper thread takes the next slice of the open batch
// that has the fewest helpers and still has room under its run's jobs, and
// a run's calling thread computes slices of its own batch too. The threads
// start when a batch has work for them, no more than its slices beside the
// calling thread's, and serve batch after batch until they are stopped.
// What a slice becomes is the Sink's, a template parameter:
//   most_items                   the items a slice may hold at most
//   ordered                      slices are committed by the calling thread in input order
//   out_type open_slice(slice, first)   where the slice's values go
//   bool put_circle(out, n, c, m)       false: stop
//   bool put_values(out, n, replica, swept, k, values)  a row after k steps, row_width(plan)
//                                 doubles, of the item of number n (of start n, from
//                                 starts), of its replica (0 without replicas), whose
//                                 swept parameters are swept (empty without a sweep);
//                                 false: stop
//   bool commit(slice)           with ordered: the calling thread takes a finished slice; false: stop
//   bool room_left(out)          with ordered: the slice's place holds one more row
//   bool commit_part(slice)      with ordered: the calling thread takes what a slice under way
//                                holds, once it is the next in order, and empties its place
//   bool stopped()               an outside reason to stop (the program's ending signals)
//   void add_work(units, by_caller)   item-steps done, for a status line
//   void tick()                  the calling thread waits: a look at the status line
// The threads share only the items, their own slices and the counts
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
#include "plan.hpp"

namespace zorvindle {

// A slice's work in item-steps: about a millisecond at 30 steps, so that
// the last slices of a batch leave no core idle for long, and handing one
// out costs nothing measurable. A long item is advanced in pieces of as
// many steps, with the items beside it, which leaves it bit for bit the
// same, so that a stop or a status line never waits long for one.
inline constexpr std::uint64_t SLICE_WORK = 2048;

// The items of a slice: as many as make SLICE_WORK, at least one, at most
// `most`; for items of up to SLICE_WORK steps, rounded up to whole groups
// of SIDE_BY_SIDE as far as the batch's `items` still give each of `jobs`
// threads a slice. A longer item is a slice of its own, as its line or
// row is awaited on its own.
constexpr std::size_t items_per_slice(std::uint64_t work_per_item, std::size_t most, std::size_t items,
                                      std::size_t jobs) {
  const std::uint64_t by_work = SLICE_WORK / std::max<std::uint64_t>(work_per_item, 1);
  const std::uint64_t whole_groups = (by_work + SIDE_BY_SIDE - 1) / SIDE_BY_SIDE * SIDE_BY_SIDE;
  const std::uint64_t share = items / std::max<std::size_t>(jobs, 1);
  return std::clamp(static_cast<std::size_t>(std::max(by_work, std::min(whole_groups, share))),
                    std::size_t{1}, most);
}

// The CPUs this process may run on (at least one).
std::size_t available_cpus();

// Threads for a request of `jobs`: 0 is one per CPU, and at most MAX_JOBS.
std::size_t jobs_for(std::size_t jobs);

// Two slices in flight for each job: one computed, one being computed.
inline constexpr std::size_t MAX_WINDOW = std::size_t{2} * MAX_JOBS;

// Where a batch's items come from: numbers, or starts of
// start_width(plan.mode) doubles each in their place; `count` of them.
struct item_sources {
  std::span<const std::uint64_t> numbers;
  std::span<const double> starts;
  std::size_t count = 0;
};

// One run's batch: fixed when it starts, and its counts under the pool's lock.
template <class Sink>
struct batch {
  Sink* sink = nullptr;
  run_plan plan;
  item_sources sources;
  std::size_t slice_size = 1;
  std::size_t items = 0;
  std::size_t slice_count = 0;
  std::size_t most_helpers = 0;  // helpers that may compute its slices at the same time
  bool caller_computes = true;   // else the calling thread computes only when no helper will
  std::size_t window = 2;        // with an ordered sink: slices computed ahead of the commits

  std::size_t helping = 0;     // helpers computing one of its slices now
  std::size_t next_slice = 0;  // the next to compute
  std::size_t done = 0;        // slices computed
  std::size_t committed = 0;   // with an ordered sink: slices taken by the calling thread, in order
  std::array<bool, MAX_WINDOW> ready{};
  // With an ordered sink: the slice under way in this slot has filled its
  // place and waits for the calling thread to take what it holds.
  std::array<bool, MAX_WINDOW> full{};
  batch* next = nullptr;  // in the pool's queue of open batches
  bool queued = false;
  std::atomic<bool> cancelled{false};  // no slice starts, an item under way stops within a piece
};

// The pool: its threads and the queue of open batches.
template <class Sink>
struct engine {
  std::size_t most_helpers = 0;  // threads it may start besides the calling ones; fixed when opened
  std::size_t helpers = 0;       // threads started
  std::size_t idle = 0;          // helpers not computing a slice: waiting for one, or just started
  int start_error = 0;           // pthread_create's error at the last start that failed, or 0
  std::array<pthread_t, MAX_JOBS> threads{};
  std::mutex lock;
  std::condition_variable changed;
  batch<Sink>* queue = nullptr;  // open batches, oldest first
  bool stopping = false;         // the threads end
};

namespace engine_detail {

// The columns of the asked observables after k steps, as one row: with
// `average`, the window's averages. The twin was placed after `transient` steps.
template <class Math, bool average, class Sink, class Out, class Run, class Twin>
bool put_values(batch<Sink>& b, Out& out, const item_place& place, std::uint64_t n,
                std::span<const double> swept, std::int32_t k, std::int32_t transient, std::uint8_t asked,
                const Run& run, const Twin& twin, const window_average& window) {
  std::array<double, MAX_ROW_WIDTH> row;
  const double* end = average ? write_averages(asked, window, twin, k - transient, row.data())
                              : write_observables<Math>(asked, run, twin, k - transient, row.data());
  return b.sink->put_values(out, n, place.replica, swept, k, std::span<const double>(row.data(), end));
}

// Item k's source, its parameters and swept values (as many as the plan
// has swept axes, into swept); without a sweep or replicas, k itself and
// the plan's parameters, as the loop below then takes them.
template <bool with_sweep, class Sink>
item_place item_of(const batch<Sink>& b, std::size_t k, model_parameters& parameters,
                   std::array<double, SWEEP_AXES>& swept, std::size_t& swept_count) {
  if constexpr (!with_sweep) {
    return {.source = k};
  } else {
    const item_place place = place_of_item(b.plan, k);
    parameters = b.plan.parameters;
    swept_count = 0;
    for (std::size_t a = 0; a < SWEEP_AXES; ++a) {
      const sweep_axis& axis = b.plan.sweep[a];
      if (axis.values.empty()) continue;
      const double value = axis.values[place.value[a]];
      for (double model_parameters::*target : axis.targets) {
        if (target != nullptr) parameters.*target = value;
      }
      swept[swept_count++] = value;
    }
    return place;
  }
}

template <class Sink>
bool make_room(engine<Sink>& e, batch<Sink>& b, std::size_t slice, bool by_caller);

// The values of each item of one slice, in the mode given at compile
// time, so that the loop holds no test of the mode; with a trace, after
// each step of the window; with the window's averages, taking in each of
// its steps; with the twin, when the exponent is asked, and without it
// (and any test of it) otherwise; with a sweep's parameters set item by
// item, and without that setup otherwise; from the numbers or from the
// caller's starts, which the models' runs never tell apart. The transient's
// steps come first, observed by nothing. Up to SIDE_BY_SIDE items advance
// side by side and are put in their order; a trace's rows come item by
// item, so its items go one at a time. False when the sink refused a value
// or an outside reason stopped it. Math is the elementary functions of the run.
template <class Math, run_mode mode, bool trace, bool average, bool with_twin, bool with_sweep,
          bool from_starts, class Sink>
bool compute_items(engine<Sink>& e, batch<Sink>& b, std::size_t slice, bool by_caller) {
  Sink& sink = *b.sink;
  const std::int32_t steps = b.plan.steps;
  const std::int32_t transient = transient_of(b.plan);
  const std::uint8_t asked = observables_of(b.plan);
  const std::size_t first = slice * b.slice_size;
  const std::size_t end = std::min(first + b.slice_size, b.items);
  auto out = sink.open_slice(slice, first);
  // A row, then room for the next: an ordered slice's place may fill before its end.
  const auto put = [&](const item_place& place, std::uint64_t n, std::span<const double> swept,
                       std::int32_t k, const auto& run, const auto& twin, const window_average& averages) {
    if (!put_values<Math, average>(b, out, place, n, swept, k, transient, asked, run, twin, averages))
      return false;
    if constexpr (Sink::ordered) {
      if (!sink.room_left(out)) return make_room(e, b, slice, by_caller);
    }
    return true;
  };
  constexpr std::size_t most = trace || mode == run_mode::circle ? 1 : SIDE_BY_SIDE;
  // Each item's place in the plan, number, parameters and swept values.
  struct item {
    item_place place;
    std::uint64_t n = 0;
    model_parameters parameters;
    std::array<double, SWEEP_AXES> swept_values{};
    std::size_t swept_count = 0;
    std::span<const double> swept() const { return {swept_values.data(), swept_count}; }
  };
  std::array<item, most> items;
  for (item& it : items) it.parameters = b.plan.parameters;
  for (std::size_t k = first; k < end; k += most) {
    // Looked at before items, not after: a slice whose last item is put
    // is whole, whenever the stop comes.
    if (sink.stopped()) return false;
    const std::size_t count = std::min(most, end - k);
    for (std::size_t w = 0; w < count; ++w) {
      item& it = items[w];
      it.place = item_of<with_sweep>(b, k + w, it.parameters, it.swept_values, it.swept_count);
      it.n = from_starts ? it.place.source : b.sources.numbers[it.place.source];
    }
    if constexpr (mode == run_mode::circle) {
      const std::uint64_t n = items[0].n;
      const double c = golden_coordinate<Math>(n);
      if (!sink.put_circle(out, n, c, circle_magnitude<Math>(c))) return false;
      sink.add_work(1, by_caller);
    } else {
      using run_type = decltype(start_run<mode, Math>(std::uint64_t{}, b.plan.parameters));
      std::array<run_type, most> runs;
      std::array<run_type*, most> run_at{};
      for (std::size_t w = 0; w < count; ++w) {
        const item& it = items[w];
        runs[w] = [&] {
          if constexpr (from_starts) {
            return start_run<mode, Math>(b.sources.starts.data() + it.place.source * start_width(mode),
                                         it.parameters);
          } else {
            if (b.plan.replicas == 0) return start_run<mode, Math>(it.n, it.parameters);
            std::array<double, MAX_START_WIDTH> start;
            random_start_of_number<Math>(mode, it.n, it.place.replica, b.plan.seed, start.data());
            return start_run<mode, Math>(start.data(), it.parameters);
          }
        }();
        run_at[w] = &runs[w];
      }
      const std::span<run_type* const> group(run_at.data(), count);
      const std::uint64_t width = count;
      std::int32_t taken = 0;
      // Looked at between pieces: a long item stops within a piece's steps.
      const auto go_on = [&] {
        return taken == 0 || (!b.cancelled.load(std::memory_order_relaxed) && !sink.stopped());
      };
      while (taken < transient) {
        if (!go_on()) return false;
        const std::int32_t piece = std::min(transient - taken, static_cast<std::int32_t>(SLICE_WORK));
        advance_runs<Math>(group, std::span<no_twin* const>(), piece);
        taken += piece;
        sink.add_work(static_cast<std::uint64_t>(piece) * width, by_caller);
      }
      using twin_type = decltype(start_twin_if<with_twin, Math>(runs[0], b.plan.separation));
      std::array<twin_type, most> twins;
      std::array<twin_type*, most> twin_at{};
      for (std::size_t w = 0; w < count; ++w) {
        twins[w] = start_twin_if<with_twin, Math>(runs[w], b.plan.separation);
        twin_at[w] = &twins[w];
      }
      const std::span<twin_type* const> twin_group(twin_at.data(), with_twin ? count : 0);
      std::array<window_average, average ? most : 1> windows;
      if (trace && !put(items[0].place, items[0].n, items[0].swept(), taken, runs[0], twins[0], windows[0]))
        return false;
      while (taken < steps) {
        if (!go_on()) return false;
        const std::int32_t piece = std::min(steps - taken, static_cast<std::int32_t>(SLICE_WORK));
        if constexpr (trace || average) {
          // One step at a time leaves the runs bit for bit as one advance would.
          for (std::int32_t done = taken + piece; taken < done;) {
            advance_runs<Math>(group, twin_group, 1);
            ++taken;
            if constexpr (average) {
              for (std::size_t w = 0; w < count; ++w) add_step_to_average<Math>(asked, runs[w], windows[w]);
            }
            if (trace &&
                !put(items[0].place, items[0].n, items[0].swept(), taken, runs[0], twins[0], windows[0]))
              return false;
          }
        } else {
          advance_runs<Math>(group, twin_group, piece);
          taken += piece;
        }
        sink.add_work(static_cast<std::uint64_t>(piece) * width, by_caller);
      }
      if constexpr (!trace) {
        for (std::size_t w = 0; w < count; ++w) {
          if (!put(items[w].place, items[w].n, items[w].swept(), steps, runs[w], twins[w],
                   windows[average ? w : 0]))
            return false;
        }
      }
      // An item of no step still counts as one unit of work.
      if (steps <= 0) sink.add_work(width, by_caller);
    }
  }
  return true;
}

// From the numbers or the starts, chosen once a slice.
template <class Math, run_mode mode, bool trace, bool average, bool with_twin, bool with_sweep, class Sink>
bool compute_source(engine<Sink>& e, batch<Sink>& b, std::size_t slice, bool by_caller) {
  return b.sources.numbers.empty()
             ? compute_items<Math, mode, trace, average, with_twin, with_sweep, true>(e, b, slice, by_caller)
             : compute_items<Math, mode, trace, average, with_twin, with_sweep, false>(e, b, slice,
                                                                                       by_caller);
}

// With a sweep or without, chosen once a slice.
template <class Math, run_mode mode, bool trace, bool average, bool with_twin, class Sink>
bool compute_swept(engine<Sink>& e, batch<Sink>& b, std::size_t slice, bool by_caller) {
  return sweep_columns(b.plan) > 0 || b.plan.replicas > 0
             ? compute_source<Math, mode, trace, average, with_twin, true>(e, b, slice, by_caller)
             : compute_source<Math, mode, trace, average, with_twin, false>(e, b, slice, by_caller);
}

// With the twin or without, chosen once a slice.
template <class Math, run_mode mode, bool trace, bool average, class Sink>
bool compute_twinned(engine<Sink>& e, batch<Sink>& b, std::size_t slice, bool by_caller) {
  return (observables_of(b.plan) & LYAPUNOV) != 0
             ? compute_swept<Math, mode, trace, average, true>(e, b, slice, by_caller)
             : compute_swept<Math, mode, trace, average, false>(e, b, slice, by_caller);
}

// The model's computation for each kind of row, chosen once a slice.
template <class Math, run_mode mode, class Sink>
bool compute_model_items(engine<Sink>& e, batch<Sink>& b, std::size_t slice, bool by_caller) {
  if (b.plan.trace) {
    return b.plan.average ? compute_twinned<Math, mode, true, true>(e, b, slice, by_caller)
                          : compute_twinned<Math, mode, true, false>(e, b, slice, by_caller);
  }
  return b.plan.average ? compute_twinned<Math, mode, false, true>(e, b, slice, by_caller)
                        : compute_twinned<Math, mode, false, false>(e, b, slice, by_caller);
}

template <class Math, class Sink>
bool compute_mode(engine<Sink>& e, batch<Sink>& b, std::size_t slice, bool by_caller) {
  switch (b.plan.mode) {
    case run_mode::lattice:
      return compute_model_items<Math, run_mode::lattice>(e, b, slice, by_caller);
    case run_mode::oscillators:
      return compute_model_items<Math, run_mode::oscillators>(e, b, slice, by_caller);
    case run_mode::circle:
      return compute_items<Math, run_mode::circle, false, false, false, false, false>(e, b, slice, by_caller);
  }
  return false;
}

// The one place that picks the elementary functions: the plan's, with the
// instruction set chosen when the run was planned.
template <class Sink>
bool compute_slice(engine<Sink>& e, batch<Sink>& b, std::size_t slice, bool by_caller) {
  if (b.plan.math == math_mode::libm) return compute_mode<libm_math>(e, b, slice, by_caller);
  switch (b.plan.simd) {
#if defined(__x86_64__)
    case simd_path::avx512:
      return compute_mode<portable_math<simd_path::avx512>>(e, b, slice, by_caller);
    case simd_path::avx2:
      return compute_mode<portable_math<simd_path::avx2>>(e, b, slice, by_caller);
#elif defined(__aarch64__)
    case simd_path::advsimd:
      return compute_mode<portable_math<simd_path::advsimd>>(e, b, slice, by_caller);
#endif
    default:
      return compute_mode<portable_math<simd_path::scalar>>(e, b, slice, by_caller);
  }
}

// A slice may be computed once the one before it in its slot is committed.
template <class Sink>
bool may_take(const batch<Sink>& b) {
  return !b.cancelled.load(std::memory_order_relaxed) && b.next_slice < b.slice_count &&
         (!Sink::ordered || b.next_slice < b.committed + b.window);
}

// Every slice that started is done, and none is left to start.
template <class Sink>
bool settled(const batch<Sink>& b) {
  return b.done == b.next_slice &&
         (b.next_slice == b.slice_count || b.cancelled.load(std::memory_order_relaxed));
}

// Under the lock: the batch leaves the queue, and no helper looks at it again.
template <class Sink>
void unqueue(engine<Sink>& e, batch<Sink>& b) {
  if (!b.queued) return;
  for (batch<Sink>** at = &e.queue; *at != nullptr; at = &(*at)->next) {
    if (*at == &b) {
      *at = b.next;
      break;
    }
  }
  b.next = nullptr;
  b.queued = false;
}

// Under the lock: the open batch a helper takes a slice of next, the one
// of the fewest helpers (the oldest of those) among those with a slice to
// take and room under their jobs; null when there is none.
template <class Sink>
batch<Sink>* batch_for_helper(const engine<Sink>& e) {
  batch<Sink>* found = nullptr;
  for (batch<Sink>* b = e.queue; b != nullptr; b = b->next) {
    if (b->helping < b->most_helpers && may_take(*b) && (found == nullptr || b->helping < found->helping))
      found = b;
  }
  return found;
}

// Under the lock: whether the calling thread computes a slice of its
// batch: always, unless it leaves long items to the helpers so that a
// timed wait ends on time; then only while no helper computes one and
// none waits for work, so that every batch ends with no helper at all.
template <class Sink>
bool caller_takes(const engine<Sink>& e, const batch<Sink>& b) {
  return may_take(b) && (b.caller_computes || (b.helping == 0 && e.idle == 0));
}

// Under the lock: takes the next slice, computes it without the lock and
// marks it done. False when the slice was stopped.
template <class Sink>
bool take_slice(engine<Sink>& e, batch<Sink>& b, std::unique_lock<std::mutex>& held, bool by_caller) {
  const std::size_t slice = b.next_slice++;
  if (b.next_slice == b.slice_count) unqueue(e, b);
  held.unlock();
  const bool whole = compute_slice(e, b, slice, by_caller);
  held.lock();
  if (!whole) {
    b.cancelled.store(true, std::memory_order_relaxed);
    unqueue(e, b);
  }
  // Only a whole slice is ever committed.
  if constexpr (Sink::ordered) b.ready[slice % b.window] = whole;
  ++b.done;
  e.changed.notify_all();
  return whole;
}

// A helper: idle from its start (counted so by grow_engine) but while it
// computes a slice.
template <class Sink>
void* run_helper(void* argument) {
  engine<Sink>& e = *static_cast<engine<Sink>*>(argument);
  std::unique_lock held(e.lock);
  for (;;) {
    batch<Sink>* b = nullptr;
    e.changed.wait(held, [&] { return e.stopping || (b = batch_for_helper(e)) != nullptr; });
    if (e.stopping) return nullptr;
    --e.idle;
    ++b->helping;
    // A calling thread that waits for a helper to take its batch looks again.
    e.changed.notify_all();
    take_slice(e, *b, held, false);
    --b->helping;
    ++e.idle;
  }
}

// Under the lock: starts threads until there are `wanted`; one that
// cannot be started leaves its work to the others and to the calling
// threads, and is tried again at the next batch. They never take the
// process's SIGINT, SIGTERM or SIGHUP, so that a thread that reads or
// writes is the one they interrupt.
template <class Sink>
void grow_engine(engine<Sink>& e, std::size_t wanted) {
  wanted = std::min(wanted, e.most_helpers);
  if (e.helpers >= wanted) return;
  sigset_t ending, previous;
  sigemptyset(&ending);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, signal_number);
  ::pthread_sigmask(SIG_BLOCK, &ending, &previous);
  e.start_error = 0;
  for (; e.helpers < wanted; ++e.helpers, ++e.idle) {
    e.start_error = ::pthread_create(&e.threads[e.helpers], nullptr, run_helper<Sink>, &e);
    if (e.start_error != 0) break;
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// Under the lock, with an ordered sink: the calling thread takes the next
// slice in order, which is done.
template <class Sink>
bool commit_next(engine<Sink>& e, batch<Sink>& b, std::unique_lock<std::mutex>& held) {
  const std::size_t slice = b.committed;
  held.unlock();
  const bool taken = b.sink->commit(slice);
  held.lock();
  b.ready[slice % b.window] = false;
  ++b.committed;
  e.changed.notify_all();
  return taken;
}

// Under the lock, with an ordered sink: the calling thread takes what the
// next slice in order holds so far, whose helper waits with a full place.
template <class Sink>
bool commit_full(engine<Sink>& e, batch<Sink>& b, std::unique_lock<std::mutex>& held) {
  const std::size_t slice = b.committed;
  held.unlock();
  const bool taken = b.sink->commit_part(slice);
  held.lock();
  b.full[slice % b.window] = false;
  e.changed.notify_all();
  return taken;
}

// Under the lock, with an ordered sink: one step of the calling thread's
// commits; false when there was none to make. `whole` is false once the
// sink refused one.
template <class Sink>
bool commit_some(engine<Sink>& e, batch<Sink>& b, std::unique_lock<std::mutex>& held, bool& whole) {
  if (b.committed < b.slice_count && b.ready[b.committed % b.window]) {
    whole = commit_next(e, b, held);
  } else if (b.committed < b.next_slice && b.full[b.committed % b.window]) {
    whole = commit_full(e, b, held);
  } else {
    return false;
  }
  return true;
}

// A slice whose place is full goes on once what it holds is taken in
// order: the calling thread's own as soon as the slices before it are
// committed, which it commits itself meanwhile; a helper's by the calling
// thread, which it waits for. False when the batch was stopped meanwhile
// or the sink refused the part.
template <class Sink>
bool make_room(engine<Sink>& e, batch<Sink>& b, std::size_t slice, bool by_caller) {
  std::unique_lock held(e.lock);
  if (by_caller) {
    bool whole = true;
    while (b.committed < slice) {
      if (b.cancelled.load(std::memory_order_relaxed) || b.sink->stopped()) return false;
      if (!commit_some(e, b, held, whole)) e.changed.wait(held);
      if (!whole) return false;
    }
    held.unlock();
    return b.sink->commit_part(slice);
  }
  b.full[slice % b.window] = true;
  e.changed.notify_all();
  e.changed.wait(held,
                 [&] { return !b.full[slice % b.window] || b.cancelled.load(std::memory_order_relaxed); });
  b.full[slice % b.window] = false;
  return !b.cancelled.load(std::memory_order_relaxed);
}

}  // namespace engine_detail

// Opens a pool of up to `most_helpers` threads besides the calling ones.
// None starts here: a batch starts those it can use, and they wait for the
// next batch until stop_engine.
template <class Sink>
void open_engine(engine<Sink>& e, std::size_t most_helpers) {
  e.most_helpers = std::min<std::size_t>(most_helpers, MAX_JOBS);
}

// Opens the batch of `sources` on the pool: what each item gives, and where
// its values go. The slices are cut by the one rule over the items, from
// the plan's work per item and the most items the sink takes. Up to
// `most_helpers` of the pool's threads take its slices at the same time
// as other batches', no more than it has slices beside the calling
// thread's one; the threads missing for them start here. With
// `caller_computes` false, the calling thread leaves its slices to them
// while any is there to take one (see caller_takes). The batch must stay
// until its calling thread's part has returned that it is over.
template <class Sink>
void start_batch(engine<Sink>& e, batch<Sink>& b, Sink& sink, const run_plan& plan,
                 const item_sources& sources, std::size_t most_helpers, bool caller_computes = true) {
  const std::lock_guard held(e.lock);
  b.sink = &sink;
  b.plan = plan;
  b.sources = sources;
  b.items = sources.count * items_of_source(plan);
  const std::size_t jobs = std::min(most_helpers, e.most_helpers) + (caller_computes ? 1 : 0);
  b.slice_size = items_per_slice(work_of_item(plan), sink.most_items, b.items, jobs);
  b.slice_count = (b.items + b.slice_size - 1) / b.slice_size;
  b.caller_computes = caller_computes;
  const std::size_t others = caller_computes && b.slice_count > 0 ? b.slice_count - 1 : b.slice_count;
  b.most_helpers = std::min({most_helpers, e.most_helpers, others});
  if constexpr (Sink::ordered) b.window = std::clamp<std::size_t>(sink.window, 1, MAX_WINDOW);
  b.helping = b.next_slice = b.done = b.committed = 0;
  b.ready.fill(false);
  b.full.fill(false);
  b.cancelled.store(false, std::memory_order_relaxed);
  b.next = nullptr;
  b.queued = b.slice_count > 0;
  if (b.queued) {
    batch<Sink>** last = &e.queue;
    while (*last != nullptr) last = &(*last)->next;
    *last = &b;
  }
  // Its helpers beside those the other batches keep busy.
  engine_detail::grow_engine(e, e.helpers - e.idle + b.most_helpers);
  e.changed.notify_all();
}

// The calling thread's part of a batch of an ordered sink: it commits the
// slices in order and computes slices itself while the next one is not
// done; waits for the others at the end. False when it was stopped: no
// slice starts after that, and the slices under way stop soon. After an
// outside stop, the slices computed whole before it that follow the last
// committed one are still committed: their lines are done work.
template <class Sink>
bool finish_batch(engine<Sink>& e, batch<Sink>& b,
                  std::chrono::nanoseconds look_every = std::chrono::nanoseconds::max()) {
  static_assert(Sink::ordered, "an unordered batch is waited for with wait_batch");
  std::unique_lock held(e.lock);
  bool whole = true;
  bool refused = false;  // the sink refused a commit: it takes nothing more
  while (whole) {
    if (b.cancelled.load(std::memory_order_relaxed) || b.sink->stopped()) {
      whole = false;
    } else if (engine_detail::commit_some(e, b, held, whole)) {
      refused = !whole;
    } else if (engine_detail::caller_takes(e, b)) {
      whole = engine_detail::take_slice(e, b, held, true);
    } else if (b.committed == b.slice_count) {
      break;
    } else if (look_every != std::chrono::nanoseconds::max()) {
      e.changed.wait_for(held, look_every);
      b.sink->tick();
    } else {
      e.changed.wait(held);
    }
  }
  if (!whole) {
    b.cancelled.store(true, std::memory_order_relaxed);
    engine_detail::unqueue(e, b);
    e.changed.notify_all();
    // Slices under way are finished, so that nothing writes to their outputs afterwards.
    e.changed.wait(held, [&] { return b.done == b.next_slice; });
    while (!refused && b.committed < b.slice_count && b.ready[b.committed % b.window])
      refused = !engine_detail::commit_next(e, b, held);
  }
  return whole;
}

// The calling thread's part of a batch of an unordered sink, until every
// slice is done or, with `until`, until that time; it computes slices too
// (and looks at the time before each) as caller_takes says. True when the
// batch is over, whole or stopped (its slices under way are finished
// then, and the batch has left the pool); false when the time came first.
template <class Sink>
bool wait_batch(engine<Sink>& e, batch<Sink>& b, const std::chrono::steady_clock::time_point* until) {
  static_assert(!Sink::ordered, "the calling thread commits the slices of an ordered sink");
  std::unique_lock held(e.lock);
  for (;;) {
    if (b.sink->stopped() && !b.cancelled.load(std::memory_order_relaxed)) {
      b.cancelled.store(true, std::memory_order_relaxed);
      engine_detail::unqueue(e, b);
    }
    if (engine_detail::settled(b)) {
      engine_detail::unqueue(e, b);
      return true;
    }
    if (until != nullptr && std::chrono::steady_clock::now() >= *until) return false;
    if (engine_detail::caller_takes(e, b)) {
      engine_detail::take_slice(e, b, held, true);
    } else if (until != nullptr) {
      e.changed.wait_until(held, *until);
    } else {
      e.changed.wait(held);
    }
  }
}

// Ends the threads: no thread is left running. No batch may be open.
template <class Sink>
void stop_engine(engine<Sink>& e) {
  {
    const std::lock_guard held(e.lock);
    e.stopping = true;
  }
  e.changed.notify_all();
  for (std::size_t k = 0; k < e.helpers; ++k) ::pthread_join(e.threads[k], nullptr);
  e.helpers = e.idle = 0;
}

}  // namespace zorvindle
