// zorvindle._core, the compiled part of the Python package zorvindle: numpy
// arrays of the models' values, filled through the library's public C
// interface with the GIL released. Numbers are read strictly: nothing is
// wrapped, truncated or rounded on the way in. The package's __init__.py
// gives the functions their signatures, types and documents.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <zorvindle/zorvindle.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>
#include <zorvindle/zorvindle.hpp>

namespace py = pybind11;

namespace {

// Numbers are read into a buffer of this many at a time, so that a call
// holds nothing that grows with its input besides the returned array.
constexpr std::size_t CHUNK_NUMBERS = 65536;

[[noreturn]] void bad_number(py::handle item, std::size_t index, const char* why) {
  const std::string shown = py::repr(item).cast<std::string>();
  throw py::value_error("numbers[" + std::to_string(index) + "] = " + shown + " " + why);
}

[[noreturn]] void not_an_integer(py::handle item, std::size_t index) {
  throw py::type_error("numbers[" + std::to_string(index) + "] is " +
                       std::string(Py_TYPE(item.ptr())->tp_name) + ", not an integer");
}

// Whether an object is a bool, Python's or numpy's, which is no count even
// where it converts to one.
bool is_bool(PyObject* object) {
  return PyBool_Check(object) || std::string_view(Py_TYPE(object)->tp_name) == "numpy.bool_";
}

// One Python object as an unsigned 64-bit number: an int or anything with
// __index__ (numpy's integers), but not a bool.
std::uint64_t read_object(py::handle item, std::size_t index) {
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
    if (kind != 'u' && kind != 'i') {
      if (source.size > 0) not_an_integer(py::object(array[py::int_(0)]), 0);
      source.owner = array;
      source.kind = 'u';
      source.item_size = 8;
      return source;
    }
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
    throw py::type_error("numbers must be a sequence of integers or a one-dimensional integer array, not " +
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
long long read_count(const py::object& count, const char* name, int& overflow) {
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

std::size_t read_jobs(const py::object& jobs) {
  int overflow = 0;
  const long long value = read_count(jobs, "jobs", overflow);
  if (overflow < 0 || (overflow == 0 && value < 0)) {
    throw py::value_error("jobs must be 0 (one per CPU) or more, not " + py::repr(jobs).cast<std::string>());
  }
  // More than the most threads is the most, as --jobs takes it.
  return overflow > 0 ? std::numeric_limits<std::size_t>::max() : static_cast<std::size_t>(value);
}

// How often a call looks for a signal while the threads compute.
constexpr std::chrono::milliseconds WATCH_INTERVAL{10};

// Work below this many number-steps ends within milliseconds: it is
// computed on the calling thread, without a thread to watch it.
constexpr std::uint64_t UNWATCHED_WORK = 16384;

[[noreturn]] void library_error(int status) {
  throw std::runtime_error(std::string("zorvindle: ") + zorvindle_status_text(status));
}

// Computes one chunk with the GIL released. A call of some length runs on
// a thread of its own, which this one watches, looking for a signal
// (Ctrl-C) every WATCH_INTERVAL; on one, the library's cancel flag is set,
// the call stops within a slice's work, its threads are joined, and the
// signal's exception is raised.
void compute_chunk(int kind, std::span<const std::uint64_t> numbers, std::int32_t steps, double* rows,
                   std::size_t jobs) {
  const std::uint64_t work = numbers.size() * static_cast<std::uint64_t>(std::max(steps, 1));
  int status = ZORVINDLE_OK;
  if (work <= UNWATCHED_WORK) {
    const py::gil_scoped_release released;
    status = zorvindle_batch(kind, numbers.data(), numbers.size(), steps, rows, jobs, nullptr);
    if (status != ZORVINDLE_OK) library_error(status);
    return;
  }
  int cancel = 0;
  bool done = false, interrupted = false;
  std::mutex lock;
  std::condition_variable finished;
  {
    const py::gil_scoped_release released;
    std::thread computing([&] {
      const int result = zorvindle_batch(kind, numbers.data(), numbers.size(), steps, rows, jobs, &cancel);
      const std::lock_guard held(lock);
      status = result;
      done = true;
      finished.notify_one();
    });
    std::unique_lock held(lock);
    while (!finished.wait_for(held, WATCH_INTERVAL, [&] { return done; })) {
      held.unlock();
      {
        const py::gil_scoped_acquire gil;
        if (!interrupted && PyErr_CheckSignals() != 0) {
          interrupted = true;
          __atomic_store_n(&cancel, 1, __ATOMIC_RELAXED);
        }
      }
      held.lock();
    }
    held.unlock();
    computing.join();
  }
  if (interrupted) throw py::error_already_set();
  if (status != ZORVINDLE_OK) library_error(status);
}

// The kind's values for each number: an array of shape (n, width), or
// (n, steps + 1, 8) for a trajectory.
py::array_t<double> compute(int kind, const py::object& numbers, std::int32_t steps, std::size_t jobs) {
  const number_source source = number_source_of(numbers);
  const std::size_t width = zorvindle_values_per_number(kind, steps);
  std::size_t values = 0;
  if (__builtin_mul_overflow(source.size, width, &values) ||
      values > static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(double)) {
    throw py::value_error("the result of " + std::to_string(source.size) + " numbers of " +
                          std::to_string(width) + " values each does not fit in memory");
  }
  std::vector<std::uint64_t> chunk(std::min(source.size, CHUNK_NUMBERS));
  // Every number is checked before any is computed, so that a bad one is
  // told at once; unsigned arrays hold only good ones.
  if (source.kind != 'u') {
    for (std::size_t begin = 0; begin < source.size; begin += CHUNK_NUMBERS) {
      read_numbers(source, begin, std::min(CHUNK_NUMBERS, source.size - begin), chunk.data());
    }
  }
  std::vector<py::ssize_t> shape{static_cast<py::ssize_t>(source.size), static_cast<py::ssize_t>(width)};
  if (kind == ZORVINDLE_KIND_LATTICE_TRAJECTORY || kind == ZORVINDLE_KIND_OSCILLATORS_TRAJECTORY) {
    shape = {static_cast<py::ssize_t>(source.size), static_cast<py::ssize_t>(width / ZORVINDLE_STATE_WIDTH),
             static_cast<py::ssize_t>(ZORVINDLE_STATE_WIDTH)};
  }
  py::array_t<double> rows(shape);
  double* out = rows.mutable_data();
  for (std::size_t begin = 0; begin < source.size; begin += CHUNK_NUMBERS) {
    const std::size_t count = std::min(CHUNK_NUMBERS, source.size - begin);
    read_numbers(source, begin, count, chunk.data());
    compute_chunk(kind, {chunk.data(), count}, steps, out + begin * width, jobs);
  }
  return rows;
}

// The summary of each state along the last axis, which holds eight values;
// the result has the shape of the states.
py::array_t<double> summarize(const py::object& given) {
  const auto states = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(given);
  if (!states) {
    PyErr_Clear();
    throw py::type_error("states must be an array of numbers, not " +
                         std::string(Py_TYPE(given.ptr())->tp_name));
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

}  // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "The compiled part of zorvindle; use the package's own functions.";
  m.attr("__version__") = zorvindle_version();
  m.attr("SUMMARY_COLUMNS") = names(zorvindle::SUMMARY_COLUMNS);
  m.attr("CIRCLE_COLUMNS") = names(zorvindle::CIRCLE_COLUMNS);
  m.attr("STATE_COLUMNS") = names(zorvindle::STATE_COLUMNS);
  // One function for every kind of batch: compute(kind, numbers, steps, jobs).
  m.attr("LATTICE") = int{ZORVINDLE_KIND_LATTICE};
  m.attr("OSCILLATORS") = int{ZORVINDLE_KIND_OSCILLATORS};
  m.attr("CIRCLE") = int{ZORVINDLE_KIND_CIRCLE};
  m.attr("LATTICE_STATES") = int{ZORVINDLE_KIND_LATTICE_STATES};
  m.attr("OSCILLATORS_STATES") = int{ZORVINDLE_KIND_OSCILLATORS_STATES};
  m.attr("LATTICE_TRAJECTORY") = int{ZORVINDLE_KIND_LATTICE_TRAJECTORY};
  m.attr("OSCILLATORS_TRAJECTORY") = int{ZORVINDLE_KIND_OSCILLATORS_TRAJECTORY};
  m.def(
      "compute",
      [](int kind, const py::object& numbers, const py::object& steps, const py::object& jobs) {
        return compute(kind, numbers, read_steps(steps), read_jobs(jobs));
      },
      py::arg("kind"), py::arg("numbers"), py::arg("steps"), py::arg("jobs"));
  m.def("summarize", &summarize, py::arg("states"));
}
