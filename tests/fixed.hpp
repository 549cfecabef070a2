// Values as printf shows them, for comparing with decimals that are given
// to a fixed number of places.
#pragma once

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace zorvindle_test {

inline std::string fixed(double v, int decimals) {
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

template <typename Values>
std::vector<std::string> fixed_all(const Values& values, int decimals) {
  std::vector<std::string> out;
  out.reserve(std::size(values));
  for (const double v : values) out.push_back(fixed(v, decimals));
  return out;
}

}  // namespace zorvindle_test
