/*
 * Passes the arguments and the three standard descriptors to run_program and exits with its
 * status.
 */
#include <unistd.h>

#include "driver.hpp"

int main(int argc, char** argv) {
  return zorvindle::run_program(argc, argv, STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO);
}
