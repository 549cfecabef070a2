#include "value_list.hpp"

#include <gmpxx.h>

#include <algorithm>
#include <array>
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

// The texts of a range are read as the exact rationals they write (a
// decimal, or a binary fraction in hex), so that its values are the
// doubles nearest FIRST + j STEP as written: "0:0.1:0.3" ends at the double
// nearest 0.3, which the sum of the doubles 0 and 3 x 0.1 is not.

// A text's exponent beyond this many powers of 10 (or 2 in hex) from its
// digits is no real value a double can come near: its exact value would
// take megabytes to hold.
constexpr long MAX_EXACT_EXPONENT = 1000000;

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The exact value of a text that read_real takes: strtod's leading space
// and sign, digits with a point, an exponent (e for decimals, p for hex).
// False for an exponent beyond MAX_EXACT_EXPONENT.
bool read_exact(std::string_view text, mpq_class& value) {
  std::size_t at = 0;
  while (at < text.size() && is_space(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  const bool hex = text.size() - at > 1 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X');
  if (hex) at += 2;
  const int base = hex ? 16 : 10;
  // The digits without the point, read at once (GMP reads long ones
  // faster than digit by digit).
  std::string digit_text;
  long exponent = 0;  // of the base for decimals, of 2 for hex
  bool point = false;
  for (; at < text.size(); ++at) {
    if (text[at] == '.' && !point) {
      point = true;
      continue;
    }
    const int digit = digit_value(text[at]);
    if (digit < 0 || digit >= base) break;
    digit_text += text[at];
    if (point) exponent -= hex ? 4 : 1;
    // Digits beyond any bound are refused below as one exponent would be.
    if (exponent < -MAX_EXACT_EXPONENT) return false;
  }
  mpz_class digits = 0;
  if (!digit_text.empty() && digits.set_str(digit_text, base) != 0) return false;
  if (at < text.size()) {
    // An exponent: e or p, a sign, decimal digits (saturated, as the value
    // is refused beyond the bound anyway).
    ++at;
    bool down = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) down = text[at++] == '-';
    long written = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
      written = std::min(written * 10 + (text[at] - '0'), 4 * MAX_EXACT_EXPONENT);
    }
    exponent += down ? -written : written;
  }
  if (at != text.size()) return false;
  if (digits == 0) {
    value = 0;
    return true;
  }
  if (exponent < -MAX_EXACT_EXPONENT || exponent > MAX_EXACT_EXPONENT) return false;
  mpz_class scale;
  const auto magnitude = static_cast<unsigned long>(exponent < 0 ? -exponent : exponent);
  if (hex) {
    mpz_ui_pow_ui(scale.get_mpz_t(), 2, magnitude);
  } else {
    mpz_ui_pow_ui(scale.get_mpz_t(), 10, magnitude);
  }
  value = exponent < 0 ? mpq_class(digits, scale) : mpq_class(digits * scale);
  value.canonicalize();
  if (negative) value = -value;
  return true;
}

// The working numbers of nearest_double, kept from one value to the next
// so that a long range allocates them once.
struct rounding_room {
  mpz_class magnitude, numerator, denominator, quotient, remainder;
};

// to = from x 2^bits for bits > 0, else from.
void scale_up(mpz_class& to, const mpz_class& from, long bits) {
  if (bits > 0) {
    mpz_mul_2exp(to.get_mpz_t(), from.get_mpz_t(), static_cast<mp_bitcnt_t>(bits));
  } else {
    to = from;
  }
}

// The double nearest numerator / denominator (denominator > 0), ties to
// even, subnormals and overflow as strtod rounds: the quotient scaled to 53
// bits (fewer below the normal range) and rounded on its exact remainder.
double nearest_double(const mpz_class& numerator, const mpz_class& denominator, rounding_room& room) {
  const int sign = sgn(numerator);
  if (sign == 0) return 0.0;
  mpz_abs(room.magnitude.get_mpz_t(), numerator.get_mpz_t());
  // 2^exponent <= magnitude / denominator < 2^(exponent + 1).
  long exponent = static_cast<long>(mpz_sizeinbase(room.magnitude.get_mpz_t(), 2)) -
                  static_cast<long>(mpz_sizeinbase(denominator.get_mpz_t(), 2));
  scale_up(room.numerator, room.magnitude, -exponent);
  scale_up(room.denominator, denominator, exponent);
  if (room.numerator < room.denominator) --exponent;
  // The place of the last of the double's 53 bits, or of the smallest subnormal.
  const long last_bit = std::max(exponent - 52, -1074L);
  scale_up(room.numerator, room.magnitude, -last_bit);
  scale_up(room.denominator, denominator, last_bit);
  mpz_tdiv_qr(room.quotient.get_mpz_t(), room.remainder.get_mpz_t(), room.numerator.get_mpz_t(),
              room.denominator.get_mpz_t());
  mpz_mul_2exp(room.remainder.get_mpz_t(), room.remainder.get_mpz_t(), 1);
  const int half = cmp(room.remainder, room.denominator);
  if (half > 0 || (half == 0 && mpz_odd_p(room.quotient.get_mpz_t()) != 0)) ++room.quotient;
  // quotient <= 2^53 is exact as a double; the scaling by a power of 2 is
  // exact too unless it overflows, to infinity as strtod's would.
  const double value = std::ldexp(room.quotient.get_d(), static_cast<int>(last_bit));
  return sign < 0 ? -value : value;
}

list_reading read_range(std::string_view word, std::vector<double>& values) {
  std::vector<double> ends;
  ends.reserve(3);
  const list_reading items = read_items(word, ':', ends);
  if (items.flaw != list_flaw::none) return items;
  if (ends.size() != 3) return {list_flaw::not_a_range, 0};
  std::array<mpq_class, 3> exact;
  for (std::size_t k = 0, from = 0; k < 3; ++k) {
    const std::size_t end = std::min(word.find(':', from), word.size());
    if (!read_exact(word.substr(from, end - from), exact[k])) return {list_flaw::bad_item, k};
    from = end + 1;
  }
  const mpq_class &first = exact[0], &step = exact[1], &last = exact[2];
  if (step == 0) return {list_flaw::zero_step, 1};
  const mpq_class span = (last - first) / step;
  // Equal ends give one value whatever the step's sign; otherwise the step
  // must lead towards LAST.
  if (span < 0) return {list_flaw::wrong_direction, 1};
  mpz_class count;
  mpz_fdiv_q(count.get_mpz_t(), span.get_num_mpz_t(), span.get_den_mpz_t());
  ++count;
  if (count > static_cast<unsigned long>(MAX_LIST_VALUES)) return {list_flaw::too_many, 0};
  const std::size_t n = count.get_ui();
  values.reserve(n);
  // FIRST as strtod reads it (its sign of 0 included), then each value
  // (first + j step) over one common denominator, rounded once.
  values.push_back(ends[0]);
  mpz_class denominator;
  mpz_lcm(denominator.get_mpz_t(), first.get_den_mpz_t(), step.get_den_mpz_t());
  mpz_class numerator = first.get_num() * (denominator / first.get_den());
  const mpz_class increment = step.get_num() * (denominator / step.get_den());
  rounding_room room;
  for (std::size_t j = 1; j < n; ++j) {
    numerator += increment;
    values.push_back(nearest_double(numerator, denominator, room));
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
