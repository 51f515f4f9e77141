// The number rules shared by every reader and display: reading a text as a number,
// round-half-to-even, and the few display formats the program uses.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace nemuris::numbers {

// The number with which the text begins: leading blanks skipped, an optional sign, digits and
// an optional decimal fraction; 0 when the text does not begin with a number ("2x" gives 2,
// "abc" and "" give 0). No exponent is read: "1e10" gives 1.
double ReadNumber(const std::string& text);

// Nearest integer, an exact half going to the even neighbour (12.5 -> 12, 37.5 -> 38).
int64_t RoundHalfEven(double value);

// A whole decimal number that fits a 16-bit signed integer, as a window position is stored;
// nothing when the text is not such a number (blanks around it are allowed).
std::optional<int16_t> ParseInt16(const std::string& text);

// "#,###,###": digits grouped by threes with commas, no leading zeros; 0 gives "".
std::string FormatGrouped(int64_t value);

// Fixed-point with `decimals` places, rounded half to even, at least `minIntDigits` digits
// before the point: "#0.0" is (v, 1, 1), "000.0" is (v, 1, 3).
std::string FormatFixed(double value, int decimals, int minIntDigits);

// Shortest decimal form with at most one decimal: 5.3 -> "5.3", 20 -> "20", 100 -> "100".
std::string FormatShortDecimal(double value);

}  // namespace nemuris::numbers
