// The whole driver on arbitrary argument vectors (the input split at zero
// bytes), with --all, --jobs, --state, --trace, --shard, --coupling, --dt,
// --format and --strict among the
// words: no crash, one line per accepted number (with --trace, one per step
// count) after the header line if --header asks for one, and every line
// with the field count of its mode; or only the help
// or version text where the argument loop meets --help or --version. With
// --strict, with --shard (standard input is no regular file here), or with a
// bad value of --coupling, --dt or --format: status 2
// only with no output; with --strict every line's number one of
// the words that show a whole number; status 0 always, with something told
// exactly when a word's result is another than the one asked for (a word
// meant as an option that is none, a count missing or read as another, a
// file name). Every option that takes a value takes it as --name=value too.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "driver/driver.hpp"
#include "driver/number_input.hpp"
#include "models/types.hpp"

namespace {

// A word read whole as the number it shows, read here without the driver:
// spaces, an optional sign, then digits only, no minus before a value other than
// 0, and no more than 2^64 - 1. (The other white space strtoull skips is a
// control byte, which makes a number not whole.)
bool is_whole_number(const std::string& word) {
  const std::size_t start = std::min(word.find_first_not_of(' '), word.size());
  const bool sign = start < word.size() && (word[start] == '+' || word[start] == '-');
  const std::size_t digits = start + (sign ? 1 : 0);
  if (word.size() == digits || word.find_first_not_of("0123456789", digits) != std::string::npos)
    return false;
  if (sign && word[start] == '-' && word.find_first_not_of('0', digits) != std::string::npos) return false;
  errno = 0;
  std::strtoull(word.c_str(), nullptr, 10);
  return errno != ERANGE;
}

// A count read whole as the decimal 32-bit number it shows.
bool is_whole_count(const std::string& word) {
  const std::size_t start = std::min(word.find_first_not_of(' '), word.size());
  const bool sign = start < word.size() && (word[start] == '+' || word[start] == '-');
  const std::size_t digits = start + (sign ? 1 : 0);
  if (word.size() == digits || word.find_first_not_of("0123456789", digits) != std::string::npos)
    return false;
  errno = 0;
  const long long value = std::strtoll(word.c_str(), nullptr, 10);
  return errno != ERANGE && value >= -2147483648LL && value <= 2147483647LL;
}

bool names_readable_file(const std::string& word) {
  struct stat status {};
  return ::stat(word.c_str(), &status) == 0 && !S_ISDIR(status.st_mode) && ::access(word.c_str(), R_OK) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words{"zorvindle"};
  std::string current;
  for (std::size_t k = 0; k < size; ++k) {
    if (data[k] == 0) {
      words.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[k]);
    }
  }
  if (size > 0) words.push_back(current);
  if (words.size() > 200) return 0;

  // What the arguments should yield, read independently of the driver.
  std::size_t expected_lines = 0;
  bool circle = false;
  bool header = false;
  bool strict = false;
  bool state = false;
  bool trace = false;
  bool shard = false;      // standard input is /dev/null, no regular file: any --shard ends the run
  bool bad_value = false;  // a --coupling, --dt or --format without a value it takes: status 2
  long long steps = 30;
  std::set<std::string> whole;  // with --strict, the only numbers that may be printed
  std::string info;             // what --help or --version prints first
  bool unknown_option = false;  // a word that looks like an option and is none
  bool value_note = false;      // a count missing or read as another
  bool file_named = false;      // a word that names a readable file
  static const std::set<std::string> OPTION_NAMES = {
      "--steps",  "--kuramoto", "--m0",   "--coupling", "--dt",     "--state", "--trace",  "--format",
      "--header", "--all",      "--jobs", "--shard",    "--strict", "--help",  "--version"};
  static const std::set<std::string> VALUE_OPTIONS = {"--steps", "--jobs",   "--coupling",
                                                      "--dt",    "--format", "--shard"};
  for (std::size_t k = 1; k < words.size() && info.empty(); ++k) {
    if (words[k] == "--strict") strict = true;
    if (is_whole_number(words[k])) whole.insert(std::to_string(std::strtoull(words[k].c_str(), nullptr, 10)));
    // An option's value: the next word, or after an '=' in the same word.
    std::string word = words[k];
    std::string value;
    bool has_value = false;
    const std::size_t equals = word.rfind("--", 0) == 0 ? word.find('=') : std::string::npos;
    if (equals != std::string::npos && VALUE_OPTIONS.count(word.substr(0, equals)) != 0) {
      value = word.substr(equals + 1);
      has_value = !value.empty();
      word.resize(equals);
    } else if (VALUE_OPTIONS.count(word) != 0 && k + 1 < words.size()) {
      value = words[++k];
      has_value = true;
    }
    if (VALUE_OPTIONS.count(word) != 0 && !has_value) {
      // A word like any other, told; a missing part or parameter ends the run.
      if (word == "--steps" || word == "--jobs") {
        value_note = true;
      } else {
        bad_value = true;
      }
      if (word == "--shard") shard = true;
      continue;
    }
    if (word == "--help") {
      info = "Usage: zorvindle ";
    } else if (word == "--version") {
      info = "zorvindle ";
    } else if (word == "--steps") {
      // Long runs only make the fuzzer slow.
      steps = std::strtoll(value.c_str(), nullptr, 10);
      if (steps > 50) return 0;
      value_note = value_note || !is_whole_count(value);
    } else if (word == "--jobs") {
      // Every thread is a real one; a few show the threaded path.
      const long long jobs = std::strtoll(value.c_str(), nullptr, 10);
      if (jobs <= 0 || jobs > 4) return 0;
      value_note = value_note || !is_whole_count(value);
    } else if (word == "--shard") {
      shard = true;
    } else if (word == "--coupling" || word == "--dt" || word == "--format") {
      if (word == "--format") {
        bad_value = bad_value || (value != "fixed" && value != "exact" && value != "hex");
      } else {
        char* end = nullptr;
        const double read = std::strtod(value.c_str(), &end);
        bad_value = bad_value || end == value.c_str() || *end != '\0' || !std::isfinite(read);
      }
    } else if (word == "--m0") {
      circle = true;
    } else if (word == "--header") {
      header = true;
    } else if (word == "--state") {
      state = true;
    } else if (word == "--trace") {
      trace = true;
    } else if (word != "--kuramoto" && word != "--all" && word != "--strict") {
      // A word meant as an option that is none is told wherever standard
      // error goes: "--" or '-' and a letter of any script.
      const bool option_like = word.size() > 1 && word[0] == '-' &&
                               (word[1] == '-' || std::isalpha(static_cast<unsigned char>(word[1])) != 0 ||
                                static_cast<unsigned char>(word[1]) >= 0x80);
      unknown_option = unknown_option || (option_like && OPTION_NAMES.count(word) == 0);
      char* end = nullptr;
      std::strtoull(word.c_str(), &end, 10);
      if (end != word.c_str()) {
        ++expected_lines;
      } else if (!option_like && names_readable_file(word)) {
        file_named = true;
      }
    }
  }

  std::vector<const char*> argv;
  argv.reserve(words.size() + 1);
  for (const auto& w : words) argv.push_back(w.c_str());
  argv.push_back(nullptr);
  const int in = ::open("/dev/null", O_RDONLY);
  const int out = ::memfd_create("zorvindle-out", 0);
  const int err = ::memfd_create("zorvindle-err", 0);
  const int status = zorvindle::run_program(static_cast<int>(words.size()), argv.data(), in, out, err);
  const bool told = ::lseek(err, 0, SEEK_END) > 0;
  ::close(err);
  if (status != 0 && !(strict && (status == 1 || status == 2)) && !((shard || bad_value) && status == 2))
    std::abort();
  if (bad_value && info.empty() && status != 2) std::abort();
  // With standard error no terminal, only the words whose result is
  // another than the one asked for are told.
  if (status == 0 && told != ((unknown_option || value_note || file_named) && info.empty())) std::abort();

  std::string text(static_cast<std::size_t>(::lseek(out, 0, SEEK_END)), '\0');
  if (::pread(out, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) std::abort();
  ::close(in);
  ::close(out);
  if (status == 2) {
    // A usage error: nothing on standard output, not even the header.
    if (!text.empty()) std::abort();
    return 0;
  }
  if (shard && info.empty() && status != 2) std::abort();
  if (!info.empty()) {
    // Only the text asked for, and no number's line.
    if (text.rfind(info, 0) != 0 || text.back() != '\n' || text.find('\t') != std::string::npos) std::abort();
    return 0;
  }

  // The circle mode has no state and no trace.
  state = state && !circle;
  trace = trace && !circle;
  if (header) {
    // The column names first.
    std::string names = trace ? "number\tstep" : "number";
    const auto add = [&](const auto& columns) {
      for (const std::string_view name : columns) (names += '\t') += name;
    };
    if (circle) {
      add(zorvindle::CIRCLE_COLUMNS);
    } else if (state) {
      add(zorvindle::STATE_COLUMNS);
    } else {
      add(zorvindle::SUMMARY_COLUMNS);
    }
    names += '\n';
    if (text.compare(0, names.size(), names) != 0) std::abort();
    text.erase(0, names.size());
  }
  if (strict) {
    // Every line's number is one of the words that show a whole number.
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
      if (whole.count(text.substr(at, text.find('\t', at) - at)) == 0) std::abort();
    }
    return 0;
  }
  std::size_t lines = 0, tabs = 0;
  const std::size_t fields = circle ? 3 : trace ? 10 : 9;
  for (const char c : text) {
    if (c == '\t') ++tabs;
    if (c == '\n') {
      if (tabs != fields - 1) std::abort();
      tabs = 0;
      ++lines;
    }
  }
  if (trace) expected_lines *= static_cast<std::size_t>(std::max(steps, 0LL)) + 1;
  if (lines != expected_lines || (!text.empty() && text.back() != '\n')) std::abort();
  return 0;
}
