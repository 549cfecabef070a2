#include "value_list.hpp"

#include <cmath>
#include <cstdlib>
#include <string>

namespace zorvindle {

bool read_real(std::string_view text, double& value) {
  // strtod needs a terminated string; an item is short, and so is its copy.
  const std::string copy(text);
  char* end = nullptr;
  const double read = std::strtod(copy.c_str(), &end);
  if (copy.empty() || end != copy.c_str() + copy.size() || !std::isfinite(read)) return false;
  value = read;
  return true;
}

namespace {

// The items between the separators, each read as one real; empty items
// and bad ones named by their place.
list_reading read_items(std::string_view word, char separator, std::vector<double>& values) {
  std::size_t item = 0;
  for (std::size_t from = 0;; ++item) {
    const std::size_t end = std::min(word.find(separator, from), word.size());
    const std::string_view text = word.substr(from, end - from);
    double value = 0;
    if (text.empty()) return {list_flaw::empty_item, item};
    if (!read_real(text, value)) return {list_flaw::bad_item, item};
    if (values.size() == MAX_LIST_VALUES) return {list_flaw::too_many, item};
    values.push_back(value);
    if (end == word.size()) return {};
    from = end + 1;
  }
}

list_reading read_range(std::string_view word, std::vector<double>& values) {
  std::vector<double> ends;
  ends.reserve(3);
  const list_reading items = read_items(word, ':', ends);
  if (items.flaw != list_flaw::none) return items;
  if (ends.size() != 3) return {list_flaw::not_a_range, 0};
  const double first = ends[0], step = ends[1], last = ends[2];
  if (step == 0) return {list_flaw::zero_step, 1};
  const double span = (last - first) / step;
  // Equal ends give one value whatever the step's sign; otherwise the step
  // must lead towards LAST.
  if (span < 0) return {list_flaw::wrong_direction, 1};
  const double count = std::floor(span + 1e-9) + 1;
  if (!(count <= static_cast<double>(MAX_LIST_VALUES))) return {list_flaw::too_many, 0};
  const auto n = static_cast<std::size_t>(count);
  values.reserve(n);
  for (std::size_t j = 0; j < n; ++j) {
    // One product and one sum, each rounded (no fused multiply-add is
    // formed: the build forbids contraction).
    const double offset = static_cast<double>(j) * step;
    values.push_back(first + offset);
  }
  return {};
}

}  // namespace

list_reading read_value_list(std::string_view word, std::vector<double>& values) {
  values.clear();
  const bool range = word.find(':') != std::string_view::npos;
  if (range && word.find(',') != std::string_view::npos) return {list_flaw::not_a_range, 0};
  const list_reading reading = range ? read_range(word, values) : read_items(word, ',', values);
  if (reading.flaw != list_flaw::none) values.clear();
  return reading;
}

}  // namespace zorvindle
