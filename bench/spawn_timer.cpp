// Per-invocation cost of whole programs: runs each command in turn, a batch
// at a time, for the given number of rounds (so that the machine's drift
// touches all alike), and prints each one's median time per invocation.
//   zorvindle_spawn_timer ROUNDS BATCH COMMAND... [-- COMMAND...]...
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: zorvindle_spawn_timer ROUNDS BATCH COMMAND... [-- COMMAND...]...\n");
    return 2;
  }
  const int rounds = std::atoi(argv[1]), batch = std::atoi(argv[2]);
  std::vector<std::vector<char*>> commands(1);
  for (int k = 3; k < argc; ++k) {
    if (std::string_view(argv[k]) == "--") {
      commands.emplace_back();
    } else {
      commands.back().push_back(argv[k]);
    }
  }
  for (auto& command : commands) command.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

  std::vector<std::vector<double>> micros(commands.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t c = 0; c < commands.size(); ++c) {
      const auto started = std::chrono::steady_clock::now();
      for (int k = 0; k < batch; ++k) {
        pid_t pid = 0;
        int status = 0;
        if (posix_spawn(&pid, commands[c][0], &actions, nullptr, commands[c].data(), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
          std::fprintf(stderr, "spawn_timer: %s failed\n", commands[c][0]);
          return 1;
        }
      }
      const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - started;
      micros[c].push_back(spent.count() / batch);
    }
  }
  for (std::size_t c = 0; c < commands.size(); ++c) {
    auto& times = micros[c];
    std::sort(times.begin(), times.end());
    std::printf("%.1f %s\n", times[times.size() / 2], commands[c][0]);
  }
  return 0;
}
