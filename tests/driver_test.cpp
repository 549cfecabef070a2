// The whole driver called in this process, for what a child cannot be
// given: more arguments than the kernel passes to a new program.
#include "driver/driver.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "driver/number_input.hpp"

namespace zorvindle {
namespace {

// What run_program writes to standard output for these words, standard
// input empty.
std::string output_for(const std::vector<std::string>& words) {
  std::vector<const char*> argv{"zorvindle"};
  for (const auto& w : words) argv.push_back(w.c_str());
  const int out = ::memfd_create("out", 0), in = ::memfd_create("in", 0), err = ::memfd_create("err", 0);
  EXPECT_EQ(run_program(static_cast<int>(argv.size()), argv.data(), in, out, err), 0);
  std::string text(static_cast<std::size_t>(::lseek(out, 0, SEEK_END)), '\0');
  EXPECT_EQ(::pread(out, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
  EXPECT_EQ(::lseek(err, 0, SEEK_END), 0);
  for (const int fd : {in, out, err}) ::close(fd);
  return text;
}

TEST(RunProgram, AllTakesEveryArgumentAndItsOptionsApplyToEach) {
  // About 200000 words, some of them no number; cut where a run without
  // --all would stop, at the 65536th number.
  std::mt19937_64 random(19);
  const char* odd[] = {"abc", "3.9", "-5", "+7", "0x1F", "-"};
  std::vector<std::string> words;
  std::vector<std::vector<std::string>> chunks(1);
  std::size_t numbers = 0;
  for (int k = 0; k < 200000; ++k) {
    const std::string word =
        random() % 8 != 0 ? std::to_string(random() >> (random() % 64)) : odd[random() % 6];
    const bool number = word != "abc" && word != "-";
    if (number && numbers == MAX_NUMBERS) {
      chunks.emplace_back();
      numbers = 0;
    }
    numbers += number ? 1 : 0;
    words.push_back(word);
    chunks.back().push_back(word);
  }
  ASSERT_EQ(chunks.size(), 3u);
  std::string expected;
  for (auto& chunk : chunks) {
    chunk.insert(chunk.begin(), {"--steps", "1"});
    expected += output_for(chunk);
  }
  // The options come last, and still apply to the first numbers.
  words.insert(words.end(), {"--steps", "1", "--all"});
  const std::string all = output_for(words);
  EXPECT_TRUE(all == expected) << all.size() << " bytes against " << expected.size();
  words.insert(words.end(), {"--jobs", "3"});
  EXPECT_TRUE(output_for(words) == expected);
}

}  // namespace
}  // namespace zorvindle
