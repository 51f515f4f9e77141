#include "core/numbers.h"

#include <cmath>
#include <cstdlib>

namespace nemuris::numbers {

double ReadNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  double value = 0;
  bool any = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i] - '0');
    any = true;
    ++i;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    double scale = 0.1;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      value += (text[i] - '0') * scale;
      scale /= 10;
      any = true;
      ++i;
    }
  }
  if (!any) return 0;
  return negative ? -value : value;
}

int64_t RoundHalfEven(double value) {
  if (!std::isfinite(value)) return 0;
  const double floor = std::floor(value);
  const double diff = value - floor;
  int64_t result = static_cast<int64_t>(floor);
  if (diff > 0.5 || (diff == 0.5 && (result % 2 != 0))) ++result;
  return result;
}

std::optional<int16_t> ParseInt16(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  if (b == e) return std::nullopt;
  size_t i = b;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
  }
  if (i == e) return std::nullopt;
  long value = 0;
  for (; i < e; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
    if (value > 32768) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < -32768 || value > 32767) return std::nullopt;
  return static_cast<int16_t>(value);
}

std::string FormatGrouped(int64_t value) {
  if (value == 0) return "";
  const bool negative = value < 0;
  std::string digits = std::to_string(negative ? -static_cast<uint64_t>(value) : static_cast<uint64_t>(value));
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

std::string FormatFixed(double value, int decimals, int minIntDigits) {
  int64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  // Round at the wanted place; scaling first keeps 12.25 -> 12.2 (half to even).
  int64_t scaled = RoundHalfEven(value * static_cast<double>(scale));
  const bool negative = scaled < 0;
  if (negative) scaled = -scaled;
  std::string whole = std::to_string(scaled / scale);
  while (static_cast<int>(whole.size()) < minIntDigits) whole = "0" + whole;
  std::string out = negative ? "-" + whole : whole;
  if (decimals > 0) {
    std::string frac = std::to_string(scaled % scale);
    while (static_cast<int>(frac.size()) < decimals) frac = "0" + frac;
    out += "." + frac;
  }
  return out;
}

std::string FormatShortDecimal(double value) {
  std::string s = FormatFixed(value, 1, 1);
  if (s.size() >= 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  if (s == "-0") s = "0";
  return s;
}

}  // namespace nemuris::numbers
