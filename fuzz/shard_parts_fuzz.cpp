// --shard on arbitrary file contents: for several part counts, the parts'
// outputs joined in order are byte for byte one --all run over the whole
// file, however the boundaries cut the tokens, and every part ends well.
// The first byte picks the largest part count, the rest is the file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/driver.hpp"

namespace {

int memory_file(const std::uint8_t* data, std::size_t size) {
  const int fd = ::memfd_create("zorvindle-in", 0);
  if (fd < 0 || ::write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
  return fd;
}

// The output of the program with these arguments, on this file from its start; status must be 0.
std::string run(int in, std::vector<std::string> words) {
  words.insert(words.begin(), "zorvindle");
  std::vector<const char*> argv;
  argv.reserve(words.size() + 1);
  for (const auto& w : words) argv.push_back(w.c_str());
  argv.push_back(nullptr);
  if (::lseek(in, 0, SEEK_SET) != 0) std::abort();
  const int out = ::memfd_create("zorvindle-out", 0);
  const int err = ::memfd_create("zorvindle-err", 0);
  if (zorvindle::run_program(static_cast<int>(words.size()), argv.data(), in, out, err) != 0) std::abort();
  std::string text(static_cast<std::size_t>(::lseek(out, 0, SEEK_END)), '\0');
  if (::pread(out, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) std::abort();
  ::close(out);
  ::close(err);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 4096) return 0;
  const std::size_t most_parts = 2 + data[0] % 12;
  const int in = memory_file(data + 1, size - 1);
  const std::string whole = run(in, {"--m0", "--all"});
  for (const std::size_t parts : {std::size_t{2}, std::size_t{3}, most_parts}) {
    std::string joined;
    for (std::size_t k = 0; k < parts; ++k)
      joined += run(in, {"--m0", "--shard", std::to_string(k) + "/" + std::to_string(parts)});
    if (joined != whole) std::abort();
  }
  ::close(in);
  return 0;
}
