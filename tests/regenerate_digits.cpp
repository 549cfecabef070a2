// Writes the guard's expected digits, from the built program, to the file
// named by the only argument.
#include <fstream>
#include <iostream>

#include "digit_guard.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: regenerate_digits FILE\n";
    return 2;
  }
  std::ofstream(argv[1]) << zorvindle_test::expected_digits_text();
  std::cout << "wrote " << argv[1] << "\n";
  return 0;
}
