// A C++ program that uses the installed library: prints the program's lines
// for the numbers after MODE and STEPS, through the C++ batch forms.
//   consumer lattice|oscillators|circle STEPS N...
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>
#include <zorvindle/zorvindle.hpp>

int main(int argc, char** argv) {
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
  std::fprintf(stderr, "libzorvindle %s\n", zorvindle::library_version());
  return 0;
}
