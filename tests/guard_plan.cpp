// Prints the digit guard's plan for scripts:
//   guard_plan corpus       the whole corpus
//   guard_plan few          the handful of numbers
//   guard_plan runs         one run a line: its name, "few" or "corpus", its arguments
#include "guard_plan.hpp"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  using namespace zorvindle_test;
  const char* what = argc == 2 ? argv[1] : "";
  if (std::strcmp(what, "corpus") == 0 || std::strcmp(what, "few") == 0) {
    std::fputs(guard_corpus(std::strcmp(what, "few") == 0).c_str(), stdout);
  } else if (std::strcmp(what, "runs") == 0) {
    for (const auto& run : guard_runs()) {
      std::printf("%s %s", run.name.c_str(), run.few_numbers ? "few" : "corpus");
      for (const auto& arg : run.args) std::printf(" %s", arg.c_str());
      std::printf("\n");
    }
  } else {
    std::fputs("usage: guard_plan corpus|few|runs\n", stderr);
    return 2;
  }
  return 0;
}
