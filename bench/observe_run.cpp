// One batch of the library's engine on one job, for counting instructions:
//   zorvindle_observe_run lattice|oscillators OBSERVABLE[,OBSERVABLE...] STEPS COUNT
// runs the numbers 1 ... COUNT at STEPS steps, asking for the observables
// (summary, state, phases, order, lyapunov), and prints the sum of the
// values, so that nothing of the work can be left out.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "library/batch.hpp"

namespace {

bool observables_of_names(std::string_view names, std::uint8_t& set) {
  constexpr struct {
    std::string_view name;
    std::uint8_t bit;
  } NAMES[] = {{"summary", zorvindle::SUMMARY},
               {"state", zorvindle::STATE},
               {"phases", zorvindle::PHASES},
               {"order", zorvindle::ORDER},
               {"lyapunov", zorvindle::LYAPUNOV}};
  set = 0;
  while (!names.empty()) {
    const std::size_t comma = names.find(',');
    const std::string_view name = names.substr(0, comma);
    bool known = false;
    for (const auto& entry : NAMES) {
      if (entry.name == name) {
        set = static_cast<std::uint8_t>(set | entry.bit);
        known = true;
      }
    }
    if (!known) return false;
    names = comma == std::string_view::npos ? std::string_view{} : names.substr(comma + 1);
  }
  return set != 0;
}

}  // namespace

int main(int argc, char** argv) {
  zorvindle::run_plan plan;
  if (argc != 5 || !observables_of_names(argv[2], plan.observables)) {
    std::fprintf(stderr, "usage: %s lattice|oscillators OBSERVABLE[,...] STEPS COUNT\n", argv[0]);
    return 2;
  }
  plan.mode = std::string_view(argv[1]) == "oscillators" ? zorvindle::run_mode::oscillators
                                                         : zorvindle::run_mode::lattice;
  plan.steps = static_cast<std::int32_t>(std::atoi(argv[3]));
  std::vector<std::uint64_t> numbers(std::strtoull(argv[4], nullptr, 10));
  for (std::size_t k = 0; k < numbers.size(); ++k) numbers[k] = k + 1;
  std::vector<double> rows(numbers.size() * zorvindle::item_values(plan));
  if (!zorvindle::run_batch(plan, numbers, rows.data(), 1)) return 1;
  double sum = 0.0;
  for (const double v : rows) sum += v;
  std::printf("%.17g\n", sum);
  return 0;
}
