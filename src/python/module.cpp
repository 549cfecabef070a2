// zorvindle._core, the compiled part of the Python package zorvindle: numpy
// arrays of the models' values, filled by the library's contexts with the
// GIL released, on one pool of threads that serves every call. Built on
// the installed headers alone. Numbers are read strictly: nothing is
// wrapped, truncated or rounded on the way in. The package's __init__.py
// gives the functions their signatures, types and documents.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <unistd.h>
#include <zorvindle/zorvindle.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>
#include <zorvindle/zorvindle.hpp>

namespace py = pybind11;

namespace {

// Numbers are read into a buffer of this many at a time, so that a call
// holds nothing that grows with its input besides the returned array.
constexpr std::size_t CHUNK_NUMBERS = 65536;

// An error of an argument's item at a flat index: a number, a start, a
// coupling or a time step. Its message names the argument and the index,
// and it carries them and the words after the place as attributes, so
// that the package names the item where it stands in the caller's shape.
[[noreturn]] void raise_at(PyObject* type, const char* argument, std::size_t index,
                           const std::string& detail) {
  const py::object error = py::reinterpret_borrow<py::object>(type)(std::string(argument) + "[" +
                                                                    std::to_string(index) + "] " + detail);
  error.attr("argument") = argument;
  error.attr("index") = index;
  error.attr("detail") = detail;
  PyErr_SetObject(type, error.ptr());
  throw py::error_already_set();
}

[[noreturn]] void bad_number(py::handle item, std::size_t index, const char* why) {
  raise_at(PyExc_ValueError, "numbers", index, "= " + py::repr(item).cast<std::string>() + " " + why);
}

[[noreturn]] void not_an_integer(py::handle item, std::size_t index) {
  raise_at(PyExc_TypeError, "numbers", index,
           "is " + std::string(Py_TYPE(item.ptr())->tp_name) + ", not an integer");
}

// Whether an object is a bool, Python's or numpy's (by its type, whose
// name numpy changes), which is no count even where it converts to one.
bool is_bool(PyObject* object) {
  static const py::object numpy_bool = py::module_::import("numpy").attr("bool_");
  return PyBool_Check(object) ||
         PyObject_TypeCheck(object, reinterpret_cast<PyTypeObject*>(numpy_bool.ptr())) != 0;
}

// "float64", "<U1": a dtype as numpy writes it.
std::string dtype_name(const py::array& array) { return py::str(array.dtype()).cast<std::string>(); }

// A 0-d array (np.array(2.0)) as its one element, a numpy scalar, read then
// by the rules of that scalar; an array of more dimensions is refused.
py::object scalar_of(const py::object& value, const char* name, const char* what) {
  if (!py::isinstance<py::array>(value)) return value;
  const auto array = py::reinterpret_borrow<py::array>(value);
  if (array.ndim() != 0) {
    throw py::type_error(std::string(name) + " must be " + what + ", not an array of shape " +
                         py::repr(array.attr("shape")).cast<std::string>());
  }
  return array[py::tuple()];
}

// A parameter's value: any real number (Python's and numpy's floats and
// integers, anything registered as numbers.Real) but a bool, and finite.
double read_real(const py::object& given, const char* name) {
  static const py::object real = py::module_::import("numbers").attr("Real");
  const py::object value = scalar_of(given, name, "a real number");
  if (is_bool(value.ptr()) || PyObject_IsInstance(value.ptr(), real.ptr()) != 1) {
    PyErr_Clear();
    throw py::type_error(std::string(name) + " must be a real number, not " + Py_TYPE(value.ptr())->tp_name);
  }
  const double read = PyFloat_AsDouble(value.ptr());
  if (read == -1.0 && PyErr_Occurred() != nullptr) {
    if (!PyErr_ExceptionMatches(PyExc_OverflowError)) throw py::error_already_set();
    PyErr_Clear();
    throw py::value_error(std::string(name) + " must be finite, not a number too large for a float");
  }
  if (!std::isfinite(read))
    throw py::value_error(std::string(name) + " must be finite, not " + py::repr(value).cast<std::string>());
  return read;
}

// One Python object as an unsigned 64-bit number: an int or anything with
// __index__ (numpy's integers), but not a bool.
std::uint64_t read_object(py::handle given, std::size_t index) {
  // A 0-d array stands for its element; one of more dimensions is no integer.
  const py::object item =
      py::isinstance<py::array>(given) && py::reinterpret_borrow<py::array>(given).ndim() == 0
          ? py::reinterpret_borrow<py::array>(given)[py::tuple()]
          : py::reinterpret_borrow<py::object>(given);
  if (is_bool(item.ptr()) || !PyIndex_Check(item.ptr())) not_an_integer(item, index);
  const py::object value = py::reinterpret_steal<py::object>(PyNumber_Index(item.ptr()));
  if (!value) throw py::error_already_set();
  const unsigned long long n = PyLong_AsUnsignedLongLong(value.ptr());
  if (n == static_cast<unsigned long long>(-1) && PyErr_Occurred() != nullptr) {
    PyErr_Clear();
    bad_number(item, index, "is not in 0 ... 18446744073709551615");
  }
  return n;
}

// Where the numbers come from: a one-dimensional integer array read in
// place, or a sequence of Python objects.
struct number_source {
  py::object owner;  // keeps the array or sequence alive
  std::size_t size = 0;
  // The array's elements.
  const char* data = nullptr;
  py::ssize_t stride = 0;
  char kind = 0;  // 'u' or 'i'; 0 for a sequence
  py::ssize_t item_size = 0;
  bool swapped = false;  // the array's integers are in the other byte order
};

template <typename T>
void read_array_items(const number_source& source, std::size_t begin, std::size_t count, std::uint64_t* out) {
  for (std::size_t k = 0; k < count; ++k) {
    T value;
    const char* item = source.data + static_cast<py::ssize_t>(begin + k) * source.stride;
    // In the other byte order, read back to front: no copy of the array is made.
    if (source.swapped) {
      std::reverse_copy(item, item + sizeof value, reinterpret_cast<char*>(&value));
    } else {
      std::copy_n(item, sizeof value, reinterpret_cast<char*>(&value));
    }
    if constexpr (std::numeric_limits<T>::is_signed) {
      if (value < 0)
        bad_number(py::int_(static_cast<long long>(value)), begin + k,
                   "is not in 0 ... 18446744073709551615");
    }
    // Not negative here, so its unsigned form is the same number.
    out[k] = static_cast<std::make_unsigned_t<T>>(value);
  }
}

// numbers[begin, begin + count) into out; raises on the first bad one.
void read_numbers(const number_source& source, std::size_t begin, std::size_t count, std::uint64_t* out) {
  if (source.kind == 0) {
    PyObject* sequence = source.owner.ptr();
    for (std::size_t k = 0; k < count; ++k) {
      const auto index = static_cast<py::ssize_t>(begin + k);
      const py::object item = py::reinterpret_steal<py::object>(PySequence_GetItem(sequence, index));
      if (!item) throw py::error_already_set();
      out[k] = read_object(item, begin + k);
    }
    return;
  }
  const bool is_signed = source.kind == 'i';
  switch (source.item_size) {
    case 1:
      return is_signed ? read_array_items<std::int8_t>(source, begin, count, out)
                       : read_array_items<std::uint8_t>(source, begin, count, out);
    case 2:
      return is_signed ? read_array_items<std::int16_t>(source, begin, count, out)
                       : read_array_items<std::uint16_t>(source, begin, count, out);
    case 4:
      return is_signed ? read_array_items<std::int32_t>(source, begin, count, out)
                       : read_array_items<std::uint32_t>(source, begin, count, out);
    default:
      return is_signed ? read_array_items<std::int64_t>(source, begin, count, out)
                       : read_array_items<std::uint64_t>(source, begin, count, out);
  }
}

number_source number_source_of(const py::object& numbers) {
  number_source source;
  if (py::isinstance<py::array>(numbers)) {
    auto array = py::reinterpret_borrow<py::array>(numbers);
    if (array.ndim() != 1) {
      throw py::value_error("numbers must be one-dimensional, not an array of " +
                            std::to_string(array.ndim()) + " dimensions");
    }
    source.size = static_cast<std::size_t>(array.shape(0));
    const char kind = array.dtype().kind();
    if (kind == 'O') {
      source.owner = array;
      return source;
    }
    // Empty or not: an array of another type holds no integer.
    if (kind != 'u' && kind != 'i')
      throw py::type_error("numbers must be integers, not an array of dtype " + dtype_name(array));
    source.swapped = !array.dtype().attr("isnative").cast<bool>();
    source.owner = array;
    source.data = static_cast<const char*>(array.data());
    source.stride = array.strides(0);
    source.kind = kind;
    source.item_size = array.itemsize();
    return source;
  }
  if (PyUnicode_Check(numbers.ptr()) || PyBytes_Check(numbers.ptr()) || PyByteArray_Check(numbers.ptr()) ||
      !PySequence_Check(numbers.ptr())) {
    throw py::type_error("numbers must be an integer, a sequence of integers or an integer array, not " +
                         std::string(Py_TYPE(numbers.ptr())->tp_name));
  }
  const py::ssize_t size = PySequence_Size(numbers.ptr());
  if (size < 0) throw py::error_already_set();
  source.owner = numbers;
  source.size = static_cast<std::size_t>(size);
  return source;
}

// A count argument's value, saturated to the range of long long (overflow
// says which way: -1 below, 1 above): an int or any integer with __index__
// (numpy's), but not a bool or a float.
long long read_count(const py::object& given, const char* name, int& overflow) {
  const py::object count = scalar_of(given, name, "an int");
  if (is_bool(count.ptr()) || !PyIndex_Check(count.ptr())) {
    throw py::type_error(std::string(name) + " must be an int, not " + Py_TYPE(count.ptr())->tp_name);
  }
  const py::object value = py::reinterpret_steal<py::object>(PyNumber_Index(count.ptr()));
  if (!value) throw py::error_already_set();
  return PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
}

// An int in the signed 32-bit range, as the program takes --steps.
std::int32_t read_steps(const py::object& steps) {
  int overflow = 0;
  const long long value = read_count(steps, "steps", overflow);
  if (overflow != 0 || value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    throw py::value_error("steps must be from -2147483648 to 2147483647, not " +
                          py::repr(steps).cast<std::string>());
  }
  return static_cast<std::int32_t>(value);
}

// The threads a call asks for, as ZORVINDLE_JOBS takes them: 0 or a
// negative count is one per CPU (0), as --jobs -1 is; more than the most
// is the most, as --jobs takes it.
double read_jobs(const py::object& jobs) {
  int overflow = 0;
  const long long value = read_count(jobs, "jobs", overflow);
  if (overflow < 0 || (overflow == 0 && value <= 0)) return 0;
  return overflow > 0 ? static_cast<double>(std::numeric_limits<long long>::max())
                      : static_cast<double>(value);
}

// How long a call waits for its run before it looks for a signal.
constexpr int WATCH_MILLISECONDS = 10;

// The threads of this process, one pool grown to the most jobs a call
// asks for and shared by every call, each taking at most its own jobs;
// under the GIL. A child of fork() has none of its parent's threads: it
// makes its own pool, and leaves the parent's (whose locks may be held by
// threads it has not) untouched.
zorvindle_pool* shared_pool = nullptr;
pid_t shared_pool_pid = 0;

zorvindle_pool& process_pool() {
  if (shared_pool == nullptr || shared_pool_pid != ::getpid()) {
    shared_pool = zorvindle_pool_create(ZORVINDLE_MOST_JOBS);
    if (shared_pool == nullptr) throw std::bad_alloc();
    shared_pool_pid = ::getpid();
  }
  return *shared_pool;
}

// A call's context on the process's pool, with its parameters.
struct call_context {
  zorvindle::context context;
  explicit call_context(double jobs) {
    zorvindle_context_use_pool(context.get(), &process_pool());
    context.set(ZORVINDLE_JOBS, jobs);
  }
};

// With the GIL released: waits for the run a start call began (status is
// what that call returned) in waits of WATCH_MILLISECONDS, looking for a
// signal (Ctrl-C) between them; on one, sets the run's cancel flag and
// interrupted, and waits for the slices under way. The run's status.
int wait_watching(zorvindle_context* context, int status, int& cancel, bool& interrupted) {
  if (status == ZORVINDLE_OK) status = zorvindle_context_wait(context, WATCH_MILLISECONDS);
  for (; status == ZORVINDLE_RUNNING; status = zorvindle_context_wait(context, WATCH_MILLISECONDS)) {
    const py::gil_scoped_acquire gil;
    if (!interrupted && PyErr_CheckSignals() != 0) {
      interrupted = true;
      __atomic_store_n(&cancel, 1, __ATOMIC_RELAXED);
    }
  }
  return status;
}

// What an observing kind's rows hold, beside the models' parameters.
struct observing {
  int observables = ZORVINDLE_OBSERVE_SUMMARY;
  bool trace = false;
  double separation = 1e-9;
  std::int32_t transient = 0;
  bool average = false;
};

// The elementary functions by name: 0 the C library's, 1 the portable ones.
double read_math(const py::object& given) {
  if (py::isinstance<py::str>(given)) {
    const auto name = given.cast<std::string>();
    if (name == "libm") return 0;
    if (name == "portable") return 1;
  }
  throw py::value_error("math must be 'libm' or 'portable', not " + py::repr(given).cast<std::string>());
}

// Float64 rows, C-contiguous: the starts (n, start width), or the items'
// own couplings and time steps (n,), which the package lays out so.
using double_array = py::array_t<double, py::array::c_style | py::array::forcecast>;

// An argument of doubles, or none (None).
struct doubles {
  double_array array;
  const double* data = nullptr;  // null: none
};
doubles doubles_of(const py::object& given) {
  if (given.is_none()) return {};
  doubles kept{double_array::ensure(given)};
  if (!kept.array) throw py::error_already_set();
  kept.data = kept.array.data();
  return kept;
}

// The first of an item parameter's values that is not finite, raised as
// that item's; nothing when all are, or none is given.
void check_finite(const doubles& values, const char* argument) {
  if (values.data == nullptr) return;
  const double* data = values.data;
  for (py::ssize_t k = 0; k < values.array.size(); ++k) {
    if (!std::isfinite(data[k])) {
      raise_at(PyExc_ValueError, argument, static_cast<std::size_t>(k),
               "= " + py::repr(py::float_(data[k])).cast<std::string>() + " is not finite");
    }
  }
}

// The one run of the module: the kind's values for each item, numbers or
// starts (exactly one not None), with each item's own coupling and time
// step where given (else coupling and dt for all); an array of shape
// (n, width), or (n, steps + 1, width) for a trajectory or a trace. Every
// item is checked before any is computed. Then, with the GIL released, on
// the pool's threads, this thread computing too, numbers 65536 at a time
// (starts in one run): between waits of WATCH_MILLISECONDS it looks for a
// signal (Ctrl-C); on one, the run stops within a slice's work, the slices
// under way are finished, and the signal's exception is raised. Calls from
// several Python threads run at the same time, each on its own context.
py::array_t<double> run(int kind, const py::object& numbers, const py::object& starts_given,
                        const py::object& couplings_given, const py::object& dts_given, std::int32_t steps,
                        double jobs, double coupling, double dt, const observing& observed, double math) {
  // The coupling is the lattice's for its kinds and the oscillators' for
  // theirs; dt is the oscillators' alone. The circle uses neither.
  const bool lattice = (zorvindle_observables_of(kind) & ZORVINDLE_OBSERVE_PHASES) == 0;
  const bool observes = kind == ZORVINDLE_KIND_LATTICE_OBSERVE || kind == ZORVINDLE_KIND_OSCILLATORS_OBSERVE;
  call_context call(jobs);
  zorvindle::context& context = call.context;
  context.set(ZORVINDLE_STEPS, steps);
  context.set(lattice ? ZORVINDLE_LATTICE_COUPLING : ZORVINDLE_OSCILLATORS_COUPLING, coupling);
  context.set(ZORVINDLE_OSCILLATORS_DT, dt);
  context.set(ZORVINDLE_MATH, math);
  if (observes) {
    context.set(ZORVINDLE_OBSERVABLES, observed.observables);
    context.set(ZORVINDLE_TRACE, observed.trace ? 1 : 0);
    context.set(ZORVINDLE_SEPARATION, observed.separation);
    context.set(ZORVINDLE_TRANSIENT, observed.transient);
    context.set(ZORVINDLE_AVERAGE, observed.average ? 1 : 0);
  }
  const std::size_t width = context.values_per_number(kind);
  if (width == 0) throw py::value_error("no such kind, or observables the lattice lacks");
  const bool from_starts = !starts_given.is_none();
  const std::size_t start_width = zorvindle_start_width(kind);
  if (from_starts && start_width == 0) throw py::value_error("no such kind of a run from starts");
  const doubles starts = doubles_of(starts_given);
  if (from_starts &&
      (starts.array.ndim() != 2 || static_cast<std::size_t>(starts.array.shape(1)) != start_width))
    throw py::value_error("starts must be of shape (n, " + std::to_string(start_width) + ")");
  const number_source source = from_starts ? number_source{} : number_source_of(numbers);
  const std::size_t count = from_starts ? static_cast<std::size_t>(starts.array.shape(0)) : source.size;
  std::size_t values = 0;
  if (__builtin_mul_overflow(count, width, &values) ||
      values > static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(double)) {
    throw py::value_error("the result of " + std::to_string(count) + " items of " + std::to_string(width) +
                          " values each does not fit in memory");
  }
  const doubles couplings = doubles_of(couplings_given), dts = doubles_of(dts_given);
  for (const doubles* own : {&couplings, &dts}) {
    if (own->data != nullptr &&
        (own->array.ndim() != 1 || static_cast<std::size_t>(own->array.size()) != count))
      throw py::value_error("an item parameter must hold one value per item");
  }
  check_finite(couplings, "coupling");
  check_finite(dts, "dt");
  // Bad numbers are told at once, before any is computed (and before any
  // thread starts); unsigned arrays hold only good ones.
  const std::size_t chunk_size = from_starts ? std::max<std::size_t>(count, 1) : CHUNK_NUMBERS;
  std::vector<std::uint64_t> chunk(from_starts ? 0 : std::min(count, CHUNK_NUMBERS));
  if (!from_starts && source.kind != 'u') {
    for (std::size_t begin = 0; begin < count; begin += CHUNK_NUMBERS)
      read_numbers(source, begin, std::min(CHUNK_NUMBERS, count - begin), chunk.data());
  }
  std::vector<py::ssize_t> shape{static_cast<py::ssize_t>(count), static_cast<py::ssize_t>(width)};
  const bool traced = kind == ZORVINDLE_KIND_LATTICE_TRAJECTORY ||
                      kind == ZORVINDLE_KIND_OSCILLATORS_TRAJECTORY || (observes && observed.trace);
  if (traced) {
    // The step counts from the end of the transient (within the steps) to the last.
    const std::int32_t last = steps > 0 ? steps : 0;
    const auto rows = static_cast<std::size_t>(last - std::min(observes ? observed.transient : 0, last)) + 1;
    shape = {static_cast<py::ssize_t>(count), static_cast<py::ssize_t>(rows),
             static_cast<py::ssize_t>(width / rows)};
  }
  py::array_t<double> rows(shape);
  double* out = rows.mutable_data();
  for (std::size_t begin = 0; begin < count; begin += chunk_size) {
    const std::size_t size = std::min(chunk_size, count - begin);
    if (!from_starts) read_numbers(source, begin, size, chunk.data());
    const zorvindle_items items{from_starts ? nullptr : chunk.data(),
                                from_starts ? starts.data + begin * start_width : nullptr,
                                couplings.data != nullptr ? couplings.data + begin : nullptr,
                                dts.data != nullptr ? dts.data + begin : nullptr, size};
    int cancel = 0;
    bool interrupted = false;
    std::size_t bad = 0;
    int status = ZORVINDLE_OK;
    {
      const py::gil_scoped_release released;
      status = zorvindle_context_start_with(context.get(), kind, &items, out + begin * width,
                                            (count - begin) * width, &cancel, &bad);
      status = wait_watching(context.get(), status, cancel, interrupted);
    }
    if (interrupted) throw py::error_already_set();
    if (status == ZORVINDLE_BAD_START) raise_at(PyExc_ValueError, "starts", begin + bad, "is not finite");
    if (status != ZORVINDLE_OK) throw std::runtime_error(zorvindle_status_text(status));
  }
  return rows;
}

// The twin's offset: a real number, finite and above 0.
// The transient of an observing run: a whole number from 0 up, which
// leaves a step after it where the exponent or the averages need one.
std::int32_t read_transient(const py::object& given, std::int32_t steps, int observables, bool average) {
  int overflow = 0;
  const long long value = read_count(given, "transient", overflow);
  if (overflow != 0 || value < 0 || value > std::numeric_limits<std::int32_t>::max()) {
    throw py::value_error("transient must be from 0 to 2147483647, not " +
                          py::repr(given).cast<std::string>());
  }
  const bool window_needed = average || (observables & ZORVINDLE_OBSERVE_LYAPUNOV) != 0;
  if (value > 0 && value >= steps && window_needed) {
    throw py::value_error("transient=" + std::to_string(value) +
                          " leaves no step of steps=" + std::to_string(steps) + " after it, which " +
                          (average ? "average=True" : "'lyapunov'") + " needs");
  }
  return static_cast<std::int32_t>(value);
}

double read_separation(const py::object& given) {
  const double value = read_real(given, "separation");
  if (!(value > 0)) {
    throw py::value_error("separation must be above 0, not " + py::repr(given).cast<std::string>());
  }
  return value;
}

// A parameter's default, as a fresh context holds it.
double default_of(int parameter) {
  const zorvindle::context fresh;
  return fresh.get(parameter);
}

// The summary of each state along the last axis, which holds eight values;
// the result has the shape of the states.
py::array_t<double> summarize(const py::object& given) {
  // Its own type first: a cast to double would drop an imaginary part with
  // a mere warning, and say nothing of what a str array is.
  const py::array any = py::array::ensure(given);
  if (!any) {
    PyErr_Clear();
    throw py::type_error("states must be an array of real numbers, not " +
                         std::string(Py_TYPE(given.ptr())->tp_name));
  }
  const char kind = any.dtype().kind();
  if (kind == 'c') {
    throw py::type_error("states must be real numbers, not of dtype " + dtype_name(any) +
                         "; take .real or abs() first");
  }
  if (std::string_view("fiubO").find(kind) == std::string_view::npos)
    throw py::type_error("states must be an array of real numbers, not of dtype " + dtype_name(any));
  const auto states = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(any);
  if (!states) {
    PyErr_Clear();
    throw py::type_error("states must be real numbers: the array of dtype object holds other things");
  }
  if (states.ndim() == 0 || states.shape(states.ndim() - 1) != ZORVINDLE_STATE_WIDTH) {
    throw py::value_error(
        "states must be an array of eight values along its last axis, e.g. of shape (m, 8)");
  }
  py::array_t<double> out(std::vector<py::ssize_t>(states.shape(), states.shape() + states.ndim()));
  const auto count = static_cast<std::size_t>(states.size()) / ZORVINDLE_STATE_WIDTH;
  const double* in = states.data();
  double* values = out.mutable_data();
  {
    const py::gil_scoped_release released;
    zorvindle_summarize(in, count, values);
  }
  return out;
}

py::tuple names(std::span<const std::string_view> columns) {
  py::tuple tuple(columns.size());
  for (std::size_t k = 0; k < columns.size(); ++k) tuple[k] = py::str(columns[k].data(), columns[k].size());
  return tuple;
}

// Runs from starts in place of numbers.

// Each number's own start of the kind's model: an array of shape (n, width).
py::array_t<double> starts_of(int kind, const py::object& numbers, const py::object& math) {
  const double portable = read_math(math);
  const std::size_t width = zorvindle_start_width(kind);
  if (width == 0) throw py::value_error("no such kind");
  const number_source source = number_source_of(numbers);
  if (source.size > static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(double) / width)
    throw py::value_error("the starts of " + std::to_string(source.size) + " numbers do not fit in memory");
  const auto of_numbers =
      width == ZORVINDLE_LATTICE_START_WIDTH ? zorvindle_lattice_start : zorvindle_oscillators_start;
  std::vector<std::uint64_t> chunk(std::min(source.size, CHUNK_NUMBERS));
  py::array_t<double> starts({static_cast<py::ssize_t>(source.size), static_cast<py::ssize_t>(width)});
  double* out = starts.mutable_data();
  // The portable functions' starts through a context that asks for them.
  zorvindle::context context(1);
  context.set(ZORVINDLE_MATH, portable);
  for (std::size_t begin = 0; begin < source.size; begin += CHUNK_NUMBERS) {
    const std::size_t count = std::min(CHUNK_NUMBERS, source.size - begin);
    read_numbers(source, begin, count, chunk.data());
    const int status =
        portable == 0 ? of_numbers(chunk.data(), count, out + begin * width, (source.size - begin) * width)
                      : zorvindle_context_start_of(context.get(), kind, chunk.data(), count,
                                                   out + begin * width, (source.size - begin) * width);
    if (status != ZORVINDLE_OK) throw std::runtime_error(zorvindle_status_text(status));
  }
  return starts;
}

// An ensemble's size: an int of 1 or more, not a bool.
std::size_t read_replicas(const py::object& replicas) {
  int overflow = 0;
  const long long value = read_count(replicas, "replicas", overflow);
  if (overflow < 0 || (overflow == 0 && value < 1))
    throw py::value_error("replicas must be 1 or more, not " + py::repr(replicas).cast<std::string>());
  if (overflow > 0)
    throw py::value_error("replicas = " + py::repr(replicas).cast<std::string>() + " do not fit in memory");
  return static_cast<std::size_t>(value);
}

// A seed: an int from 0 to 2^64 - 1, not a bool.
std::uint64_t read_seed(const py::object& given) {
  const py::object seed = scalar_of(given, "seed", "an int");
  if (is_bool(seed.ptr()) || !PyIndex_Check(seed.ptr()))
    throw py::type_error(std::string("seed must be an int, not ") + Py_TYPE(seed.ptr())->tp_name);
  const py::object value = py::reinterpret_steal<py::object>(PyNumber_Index(seed.ptr()));
  if (!value) throw py::error_already_set();
  const unsigned long long n = PyLong_AsUnsignedLongLong(value.ptr());
  if (n == static_cast<unsigned long long>(-1) && PyErr_Occurred() != nullptr) {
    PyErr_Clear();
    throw py::value_error("seed must be from 0 to 18446744073709551615, not " +
                          py::repr(given).cast<std::string>());
  }
  return n;
}

// Each number's replicas' random starts of the kind's model: an array of
// shape (n, replicas, width).
py::array_t<double> random_starts_of(int kind, const py::object& numbers, const py::object& replicas_given,
                                     const py::object& seed_given, const py::object& math) {
  const double portable = read_math(math);
  const std::size_t width = zorvindle_start_width(kind);
  if (width == 0) throw py::value_error("no such kind");
  const std::size_t replicas = read_replicas(replicas_given);
  const std::uint64_t seed = read_seed(seed_given);
  const number_source source = number_source_of(numbers);
  const std::size_t row = static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(double) / width;
  if (replicas > row || (source.size != 0 && source.size > row / replicas)) {
    throw py::value_error("the " + std::to_string(replicas) + " starts of each of " +
                          std::to_string(source.size) + " numbers do not fit in memory");
  }
  const auto of_numbers = width == ZORVINDLE_LATTICE_START_WIDTH ? zorvindle_lattice_random_start
                                                                 : zorvindle_oscillators_random_start;
  std::vector<std::uint64_t> chunk(std::min(source.size, CHUNK_NUMBERS));
  py::array_t<double> starts({static_cast<py::ssize_t>(source.size), static_cast<py::ssize_t>(replicas),
                              static_cast<py::ssize_t>(width)});
  double* out = starts.mutable_data();
  const std::size_t per_number = replicas * width;
  // The portable functions' starts through a context that asks for them.
  zorvindle::context context(1);
  context.set(ZORVINDLE_MATH, portable);
  for (std::size_t begin = 0; begin < source.size; begin += CHUNK_NUMBERS) {
    const std::size_t count = std::min(CHUNK_NUMBERS, source.size - begin);
    read_numbers(source, begin, count, chunk.data());
    int status = ZORVINDLE_OK;
    {
      const py::gil_scoped_release released;
      double* const at = out + begin * per_number;
      const std::size_t room = (source.size - begin) * per_number;
      status = portable == 0 ? of_numbers(chunk.data(), count, replicas, seed, at, room)
                             : zorvindle_context_random_start_of(context.get(), kind, chunk.data(), count,
                                                                 replicas, seed, at, room);
    }
    if (status != ZORVINDLE_OK) throw std::runtime_error(zorvindle_status_text(status));
  }
  return starts;
}

}  // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "The compiled part of zorvindle; use the package's own functions.";
  m.attr("__version__") = zorvindle_version();
  m.attr("SUMMARY_COLUMNS") = names(zorvindle::SUMMARY_COLUMNS);
  m.attr("CIRCLE_COLUMNS") = names(zorvindle::CIRCLE_COLUMNS);
  m.attr("STATE_COLUMNS") = names(zorvindle::STATE_COLUMNS);
  // The kinds of run.
  m.attr("LATTICE") = int{ZORVINDLE_KIND_LATTICE};
  m.attr("OSCILLATORS") = int{ZORVINDLE_KIND_OSCILLATORS};
  m.attr("CIRCLE") = int{ZORVINDLE_KIND_CIRCLE};
  m.attr("LATTICE_STATES") = int{ZORVINDLE_KIND_LATTICE_STATES};
  m.attr("OSCILLATORS_STATES") = int{ZORVINDLE_KIND_OSCILLATORS_STATES};
  m.attr("LATTICE_TRAJECTORY") = int{ZORVINDLE_KIND_LATTICE_TRAJECTORY};
  m.attr("OSCILLATORS_TRAJECTORY") = int{ZORVINDLE_KIND_OSCILLATORS_TRAJECTORY};
  m.attr("LATTICE_OBSERVE") = int{ZORVINDLE_KIND_LATTICE_OBSERVE};
  m.attr("OSCILLATORS_OBSERVE") = int{ZORVINDLE_KIND_OSCILLATORS_OBSERVE};
  // The observables' bits and columns, in the order of a row's columns.
  py::dict observable_names;
  observable_names["summary"] =
      py::make_tuple(int{ZORVINDLE_OBSERVE_SUMMARY}, names(zorvindle::SUMMARY_COLUMNS));
  observable_names["state"] = py::make_tuple(int{ZORVINDLE_OBSERVE_STATE}, names(zorvindle::STATE_COLUMNS));
  observable_names["phases"] = py::make_tuple(int{ZORVINDLE_OBSERVE_PHASES}, names(zorvindle::PHASE_COLUMNS));
  observable_names["order"] = py::make_tuple(int{ZORVINDLE_OBSERVE_ORDER}, names(zorvindle::ORDER_COLUMNS));
  observable_names["lyapunov"] =
      py::make_tuple(int{ZORVINDLE_OBSERVE_LYAPUNOV}, names(zorvindle::LYAPUNOV_COLUMNS));
  m.attr("OBSERVABLES") = observable_names;
  m.attr("SEPARATION") = default_of(ZORVINDLE_SEPARATION);
  m.attr("LATTICE_COUPLING") = default_of(ZORVINDLE_LATTICE_COUPLING);
  m.attr("OSCILLATORS_COUPLING") = default_of(ZORVINDLE_OSCILLATORS_COUPLING);
  m.attr("OSCILLATORS_DT") = default_of(ZORVINDLE_OSCILLATORS_DT);
  // The observables each model has, by name, as the library says.
  py::dict has;
  for (const auto& [model, kind] : {std::pair{"lattice", int{ZORVINDLE_KIND_LATTICE}},
                                    std::pair{"oscillators", int{ZORVINDLE_KIND_OSCILLATORS}}}) {
    py::list named;
    for (const auto& [name, bits_and_columns] : observable_names) {
      if ((zorvindle_observables_of(kind) & bits_and_columns.cast<py::tuple>()[0].cast<int>()) != 0)
        named.append(name);
    }
    has[model] = py::tuple(named);
  }
  m.attr("HAS") = has;
  // The one run: run(kind, numbers, starts, couplings, dts, steps, jobs, coupling, dt, ...).
  m.def(
      "run",
      [](int kind, const py::object& numbers, const py::object& starts, const py::object& couplings,
         const py::object& dts, const py::object& steps, const py::object& jobs, const py::object& coupling,
         const py::object& dt, int observables, bool trace, const py::object& separation,
         const py::object& transient, bool average, const py::object& math) {
        const double coupling_value = read_real(coupling, "coupling");
        const double dt_value = read_real(dt, "dt");
        const std::int32_t step_count = read_steps(steps);
        const observing observed{observables, trace, read_separation(separation),
                                 read_transient(transient, step_count, observables, average), average};
        return run(kind, numbers, starts, couplings, dts, step_count, read_jobs(jobs), coupling_value,
                   dt_value, observed, read_math(math));
      },
      py::arg("kind"), py::arg("numbers"), py::arg("starts"), py::arg("couplings"), py::arg("dts"),
      py::arg("steps"), py::arg("jobs"), py::arg("coupling"), py::arg("dt"),
      py::arg("observables") = int{ZORVINDLE_OBSERVE_SUMMARY}, py::arg("trace") = false,
      py::arg("separation") = py::float_(1e-9), py::arg("transient") = py::int_(0),
      py::arg("average") = false, py::arg("math") = "libm");
  m.def("summarize", &summarize, py::arg("states"));
  // A number's own start: starts(kind, numbers).
  m.attr("LATTICE_START_WIDTH") = int{ZORVINDLE_LATTICE_START_WIDTH};
  m.attr("OSCILLATORS_START_WIDTH") = int{ZORVINDLE_OSCILLATORS_START_WIDTH};
  m.def("starts", &starts_of, py::arg("kind"), py::arg("numbers"), py::arg("math") = "libm");
  // Replicas' random starts: random_starts(kind, numbers, replicas, seed, math).
  m.def("random_starts", &random_starts_of, py::arg("kind"), py::arg("numbers"), py::arg("replicas"),
        py::arg("seed"), py::arg("math") = "libm");
}
