// Prints the bits of the mathematical library's results on a fixed set of
// arguments in the ranges the program uses, one line per call, so that two
// platforms' libraries can be compared call by call.
#include <math.h>

#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>

namespace {

std::uint64_t state = 0x2545F4914F6CDD1DULL;

// Uniform in [lo, hi), from a fixed 64-bit generator.
double uniform(double lo, double hi) {
  state = state * 6364136223846793005ULL + 1442695040888963407ULL;
  return lo + (hi - lo) * static_cast<double>(state >> 11) * 0x1.0p-53;
}

void print(const char* name, double argument, double result) {
  std::printf("%s %016" PRIx64 " %016" PRIx64 "\n", name, std::bit_cast<std::uint64_t>(argument),
              std::bit_cast<std::uint64_t>(result));
}

}  // namespace

int main() {
  constexpr int count = 100000;
  for (int k = 0; k < count; ++k) {
    const double a = uniform(0.5, 60.0);
    print("log", a, log(a));
    const double t = uniform(-7.0, 7.0);
    print("tanh", t, tanh(t));
    const double angle = uniform(-1.0, 300.0);
    print("sin", angle, sin(angle));
    print("cos", angle, cos(angle));
    const double phase = uniform(-0.5, 7.0);
    double s, c;
    sincos(phase, &s, &c);
    print("sincos.sin", phase, s);
    print("sincos.cos", phase, c);
  }
  return 0;
}
