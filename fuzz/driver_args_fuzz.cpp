// The whole driver on arbitrary argument vectors (the input split at zero
// bytes), with --all, --jobs, --state, --summary, --phases, --order,
// --lyapunov, --separation, --trace, --shard, --column, --csv, --full,
// --coupling and --dt (values, lists and ranges), --replicas, --seed,
// --transient, --average, --format, --math and --strict among the words: no crash, one
// line per accepted number and value of each list the mode uses (with
// --trace, one per step count) after the header line if --header asks for
// one, and every line with the field count of its mode, lists and
// observables; or only the help or version text where the argument loop
// meets --help or --version. Status 2, with no output, exactly where it
// must come: with --shard (standard input is no regular file here), with a
// bad value of --coupling, --dt (or a bad list), --separation, --shard or
// --format, --math, --replicas, --seed before any --help or --version, for options
// that do not go together there (a transient that leaves no step for the
// exponent or the averages, averaged phases, the oscillators' exponent at
// a time step of 0), with --column 0, --csv without --column and --column
// with numbers as arguments (an empty table on standard input gives no
// line otherwise), and with --strict for an unknown option or one the
// mode does not use;
// with --strict every line's number one of the words that show a whole
// number; otherwise status 0, with something told exactly when a word's
// result is another than the one asked for (a word meant as an option that
// is none, a count missing or read as another, a file name): an option the
// mode does not use is told only on a terminal. Every option that takes a
// value takes it as --name=value too.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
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

// A part K/N as --shard takes it: whole decimal numbers that fit in 64
// bits, nothing around them, and K < N.
bool is_part(const std::string& word) {
  const std::size_t slash = word.find('/');
  if (slash == std::string::npos) return false;
  const auto whole = [](const std::string& digits, unsigned long long& value) {
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    value = std::strtoull(digits.c_str(), nullptr, 10);
    return errno != ERANGE;
  };
  unsigned long long index = 0, count = 0;
  return whole(word.substr(0, slash), index) && whole(word.substr(slash + 1), count) && index < count;
}

// A finite real that strtod reads from the whole text.
bool is_whole_real(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end != text.c_str() && *end == '\0' && std::isfinite(value);
}

// The values a --coupling or --dt word gives: 0 for a plain real, the
// count of a list a,b,c or of a range FIRST:STEP:LAST (a word with ',' or
// ':'), and -1 for a bad one.
constexpr long long BAD_VALUE = -1;
constexpr long long UNSURE = -2;  // a count the model leaves to the reader
constexpr double MOST_LIST_VALUES = 1e6;
long long values_of(const std::string& word) {
  double value = 0;
  const bool commas = word.find(',') != std::string::npos;
  const bool colons = word.find(':') != std::string::npos;
  if (!commas && !colons) return is_whole_real(word, value) ? 0 : BAD_VALUE;
  if (commas && colons) return BAD_VALUE;
  std::vector<double> items;
  bool rounded_away = false;  // a range's text that no double holds near: the exact reader's
  for (std::size_t from = 0; from <= word.size();) {
    const std::size_t end = std::min(word.find(commas ? ',' : ':', from), word.size());
    errno = 0;
    if (!is_whole_real(word.substr(from, end - from), value)) return BAD_VALUE;
    rounded_away = rounded_away || errno == ERANGE;
    items.push_back(value);
    from = end + 1;
  }
  if (commas) return static_cast<long long>(items.size());
  if (items.size() != 3) return BAD_VALUE;
  if (rounded_away) return UNSURE;
  if (items[1] == 0) return BAD_VALUE;
  // n = floor((LAST - FIRST) / STEP) + 1 of the exact values, the step
  // towards LAST. In doubles the span is off by a few ulps at most: next to
  // a whole number, its floor is the exact reader's to say.
  const double span = (items[2] - items[0]) / items[1];
  if (!(span >= 0)) return BAD_VALUE;
  if (std::abs(span - std::round(span)) <= 1e-6 * std::max(span, 1.0)) return UNSURE;
  const double count = std::floor(span) + 1;
  return count > MOST_LIST_VALUES ? BAD_VALUE : static_cast<long long>(count);
}

// Whether a plain value or a list holds 0 (a range is not looked into).
bool holds_zero(const std::string& word) {
  for (std::size_t from = 0; from <= word.size();) {
    const std::size_t end = std::min(word.find(',', from), word.size());
    double value = 0;
    if (is_whole_real(word.substr(from, end - from), value) && value == 0) return true;
    from = end + 1;
  }
  return false;
}

// Runs kept short: lists of a few values, a few thousand items.
constexpr long long MOST_FUZZED_VALUES = 20;
constexpr std::size_t MOST_FUZZED_ITEMS = 3000;

// The new observables' columns, written out here as the manual names them.
constexpr std::array<std::string_view, 8> PHASE_NAMES = {"phase_0", "phase_1", "phase_2", "phase_3",
                                                         "phase_4", "phase_5", "phase_6", "phase_7"};
constexpr std::array<std::string_view, 2> ORDER_NAMES = {"order_r", "order_psi"};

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
  bool bad_value = false;  // a --coupling, --dt, --separation or --format without a value it takes: status 2
  bool oscillators = false;
  bool summary = false, phases = false, order = false, lyapunov = false;
  bool coupling_given = false, dt_given = false, separation_given = false;
  bool dt_zero = false, dt_range = false;  // of the last --dt
  bool seed_given = false, transient_given = false, average = false;
  long long replicas = 0;  // 0: none given
  long long transient = 0;
  long long coupling_values = 0;  // of the last --coupling: 0 for a plain value (no column)
  long long dt_values = 0;
  long long steps = 30;
  std::set<std::string> whole;  // with --strict, the only numbers that may be printed
  std::string info;             // what --help or --version prints first
  bool unknown_option = false;  // a word that looks like an option and is none
  bool value_note = false;      // a count missing or read as another
  bool file_named = false;      // a word that names a readable file
  bool column = false, csv = false, full = false;
  bool any_word = false;  // a word that is no option
  static const std::set<std::string> OPTION_NAMES = {
      "--steps",  "--kuramoto", "--m0",       "--coupling",   "--dt",        "--state",   "--summary",
      "--phases", "--order",    "--lyapunov", "--separation", "--trace",     "--format",  "--header",
      "--all",    "--jobs",     "--shard",    "--column",     "--csv",       "--full",    "--strict",
      "--help",   "--version",  "--replicas", "--seed",       "--transient", "--average", "--math"};
  static const std::set<std::string> VALUE_OPTIONS = {"--steps",    "--jobs",  "--coupling",   "--dt",
                                                      "--format",   "--shard", "--separation", "--column",
                                                      "--replicas", "--seed",  "--transient",  "--math"};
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
      if (word == "--steps" || word == "--jobs" || word == "--transient") {
        value_note = true;
      } else {
        bad_value = true;
      }
      if (word == "--shard") shard = true;
      if (word == "--column") column = true;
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
      // A bad part is a usage error where it stands, before a later --help or --version.
      shard = true;
      bad_value = bad_value || !is_part(value);
    } else if (word == "--column") {
      // Digits alone are a field's number, which must not be 0; any other word a name.
      column = true;
      bad_value = bad_value || (!value.empty() && value.find_first_not_of('0') == std::string::npos);
    } else if (word == "--csv") {
      csv = true;
    } else if (word == "--full") {
      full = true;
    } else if (word == "--format") {
      bad_value = bad_value || (value != "fixed" && value != "exact" && value != "hex");
    } else if (word == "--math") {
      // Either maths prints the same lines and columns; only their digits differ.
      bad_value = bad_value || (value != "libm" && value != "portable");
    } else if (word == "--coupling" || word == "--dt") {
      // The last value stands: a list, or a plain value that ends a list.
      const long long count = values_of(value);
      // Long lists only make the fuzzer slow.
      if (count > MOST_FUZZED_VALUES || count == UNSURE) return 0;
      bad_value = bad_value || count == BAD_VALUE;
      (word == "--coupling" ? coupling_given : dt_given) = true;
      (word == "--coupling" ? coupling_values : dt_values) = std::max(count, 0LL);
      if (word == "--dt") {
        dt_range = value.find(':') != std::string::npos;
        dt_zero = !dt_range && holds_zero(value);
      }
    } else if (word == "--replicas") {
      // A whole count from 1 to 1000000, as it stands; a few keep the runs short.
      const long long count = std::strtoll(value.c_str(), nullptr, 10);
      const bool good = is_whole_count(value) && count >= 1 && count <= 1000000;
      bad_value = bad_value || !good;
      if (good && count > 3) return 0;
      replicas = good ? count : replicas;
    } else if (word == "--seed") {
      bad_value = bad_value || !is_whole_number(value);
      seed_given = true;
    } else if (word == "--transient") {
      // A count as --steps reads it, below 0 read as 0 and told.
      const long long count = std::strtoll(value.c_str(), nullptr, 10);
      transient = std::max(count, 0LL);
      value_note = value_note || !is_whole_count(value) || count < 0;
      transient_given = true;
    } else if (word == "--average") {
      average = true;
    } else if (word == "--separation") {
      double read = 0;
      bad_value = bad_value || !is_whole_real(value, read) || !(read > 0);
      separation_given = true;
    } else if (word == "--kuramoto") {
      oscillators = true;
    } else if (word == "--summary") {
      summary = true;
    } else if (word == "--phases") {
      phases = true;
    } else if (word == "--order") {
      order = true;
    } else if (word == "--lyapunov") {
      lyapunov = true;
    } else if (word == "--m0") {
      circle = true;
    } else if (word == "--header") {
      header = true;
    } else if (word == "--state") {
      state = true;
    } else if (word == "--trace") {
      trace = true;
    } else if (word != "--all" && word != "--strict") {
      any_word = true;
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

  // The mode that runs, and the options it does not use: told only on a
  // terminal, a usage error with --strict.
  oscillators = oscillators && !circle;
  const bool unused =
      (circle && (coupling_given || state || summary || lyapunov || trace || replicas > 0 || average)) ||
      (!oscillators && (dt_given || phases || order)) || (separation_given && (circle || !lyapunov)) ||
      (seed_given && (circle || replicas == 0)) ||
      (transient_given && (circle || !(trace || lyapunov || average))) || (full && !column);
  // Which dt of a range is 0 is the range reader's to say: left alone.
  if (oscillators && lyapunov && dt_range) return 0;
  const bool conflict =
      !circle && ((transient_given && (lyapunov || average) && transient >= steps) ||
                  (average && phases && oscillators) || (oscillators && lyapunov && dt_zero));
  // A list adds its column and its values only in a mode that uses it.
  const auto swept_values = static_cast<std::size_t>(circle ? 0 : coupling_values);
  const auto timed_values = static_cast<std::size_t>(oscillators ? dt_values : 0);
  expected_lines *= std::max<std::size_t>(swept_values, 1) * std::max<std::size_t>(timed_values, 1);
  if (!circle) expected_lines *= static_cast<std::size_t>(std::max(replicas, 1LL));
  if (expected_lines > MOST_FUZZED_ITEMS) return 0;
  const bool table_refused = (csv && !column) || (column && (expected_lines > 0 || (strict && any_word)));
  const bool must_fail = bad_value || conflict || (strict && (unknown_option || value_note || unused)) ||
                         (shard && info.empty()) || (table_refused && info.empty());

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
  if (must_fail != (status == 2)) std::abort();
  if (status != 0 && status != 2 && !(strict && status == 1)) std::abort();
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
  if (!info.empty()) {
    // Only the text asked for, and no number's line.
    if (text.rfind(info, 0) != 0 || text.back() != '\n' || text.find('\t') != std::string::npos) std::abort();
    return 0;
  }

  // The circle mode has no observables and no trace; the others print the
  // summary when none they have is asked.
  trace = trace && !circle;
  phases = phases && oscillators;
  order = order && oscillators;
  summary = summary || (!circle && !state && !phases && !order && !lyapunov);
  std::vector<std::string> columns;
  average = average && !circle;
  // With averages, each averaged column is its mean's and its std's; the
  // order parameter's psi has none.
  const auto add = [&](const auto& names) {
    for (const std::string_view name : names) {
      if (!average) {
        columns.emplace_back(name);
      } else if (name != "order_psi") {
        columns.push_back(std::string(name) + "_mean");
        columns.push_back(std::string(name) + "_std");
      }
    }
  };
  if (replicas > 0 && !circle) columns.emplace_back("replica");
  if (swept_values > 0) columns.emplace_back("coupling");
  if (timed_values > 0) columns.emplace_back("dt");
  if (trace) columns.emplace_back("step");
  if (circle) {
    add(zorvindle::CIRCLE_COLUMNS);
  } else {
    if (summary) add(zorvindle::SUMMARY_COLUMNS);
    if (state) add(zorvindle::STATE_COLUMNS);
    if (phases) add(PHASE_NAMES);
    if (order) add(ORDER_NAMES);
    if (lyapunov) columns.emplace_back("lyapunov");
  }
  if (header) {
    // The column names first.
    std::string names = "number";
    for (const std::string_view name : columns) (names += '\t') += name;
    names += '\n';
    if (text.compare(0, names.size(), names) != 0) std::abort();
    text.erase(0, names.size());
  }
  std::size_t lines = 0, tabs = 0;
  for (const char c : text) {
    if (c == '\t') ++tabs;
    if (c == '\n') {
      if (tabs != columns.size()) std::abort();
      tabs = 0;
      ++lines;
    }
  }
  if (!text.empty() && text.back() != '\n') std::abort();
  if (strict) {
    // Every line's number is one of the words that show a whole number.
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
      if (whole.count(text.substr(at, text.find('\t', at) - at)) == 0) std::abort();
    }
    return 0;
  }
  if (trace) {
    const long long last = std::max(steps, 0LL);
    expected_lines *= static_cast<std::size_t>(last - std::min(transient, last)) + 1;
  }
  if (lines != expected_lines) std::abort();
  return 0;
}
