// A C++ program that uses the installed library: prints the program's lines
// for the numbers after MODE and STEPS, through the C++ batch forms.
//   consumer lattice|oscillators|circle STEPS N...
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>
#include <zorvindle/zorvindle.hpp>

namespace {

int run(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string_view mode = argv[1];
  const auto steps = static_cast<std::int32_t>(std::atoi(argv[2]));
  std::vector<std::uint64_t> numbers;
  for (int k = 3; k < argc; ++k) numbers.push_back(std::strtoull(argv[k], nullptr, 10));
  std::vector<std::vector<double>> rows;
  if (mode == "circle") {
    std::vector<zorvindle::circle_values> out(numbers.size());
    zorvindle::circle_batch(numbers, out, 2);
    for (const auto& row : out) rows.emplace_back(row.begin(), row.end());
  } else {
    std::vector<zorvindle::summary_vector> out(numbers.size());
    if (mode == "oscillators") {
      zorvindle::oscillators_batch(numbers, steps, out, 0);
    } else {
      zorvindle::lattice_batch(numbers, steps, out, 0);
    }
    for (const auto& row : out) rows.emplace_back(row.begin(), row.end());
  }
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    std::printf("%llu", static_cast<unsigned long long>(numbers[k]));
    for (const double value : rows[k]) std::printf("\t%.10f", value);
    std::printf("\n");
  }
  // The header's advice for the cancel flag, as written, on a context
  // that uses a pool; an array too small is a length_error.
  if (!numbers.empty()) {
    const zorvindle::pool threads(2);
    zorvindle::context context(2);
    context.use(threads);
    context.set(ZORVINDLE_STEPS, 2147483647.0);
    std::vector<double> out(8);
    int cancel = 0;
    std::atomic_ref<int>(cancel).store(1);
    if (context.run(ZORVINDLE_KIND_LATTICE, std::span(numbers).first(1), out, &cancel)) return 1;
    cancel = 0;
    __atomic_store_n(&cancel, 1, __ATOMIC_RELAXED);
    if (context.run(ZORVINDLE_KIND_OSCILLATORS, std::span(numbers).first(1), out, &cancel)) return 1;
    try {
      context.run(ZORVINDLE_KIND_LATTICE_TRAJECTORY, std::span(numbers).first(1), out);
      return 1;
    } catch (const std::length_error&) {
    }
  }
  std::fprintf(stderr, "libzorvindle %s\n", zorvindle::library_version());
  return 0;
}

}  // namespace

// What the library throws (a bad argument, no memory) ends the program
// with its text, as a caller would handle it.
int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "consumer: %s\n", error.what());
    return 1;
  }
}
