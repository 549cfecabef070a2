# Cross build for 64-bit ARM with Debian's g++-aarch64-linux-gnu; run the
# result with qemu-aarch64 -L /usr/aarch64-linux-gnu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
# Debian's arm64 packages through multiarch (SLEEF's header and library)
# are under the machine's own /usr, in the architecture's folders.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
list(APPEND CMAKE_FIND_ROOT_PATH /)
# Build-time generators (the shell completions) run through it.
set(CMAKE_CROSSCOMPILING_EMULATOR env LD_LIBRARY_PATH=/usr/lib/aarch64-linux-gnu qemu-aarch64 -L /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
