// The coordinate converter's arithmetic, on doubles and on field text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "numtext/numtext.h"

namespace vistopa {

// (degrees + minutes / 60) + seconds / 3600, in exactly that order of four
// double operations.
double DmsToDecimal(double degrees, double minutes, double seconds);

// Whole degrees, whole minutes and the remaining seconds of a decimal value:
// d := trunc(v); m := trunc((v - d) * 60); s := ((v - d) * 60 - m) * 60, each
// step one rounded double operation. Negative input gives parts with their
// own signs; nothing is rounded or carried.
struct DmsParts {
  double degrees = 0;
  double minutes = 0;
  double seconds = 0;
};
DmsParts DecimalToDms(double value);

// value truncated toward zero through a signed 64-bit integer and back.
// Defined for every double: NaN gives 0, and values of magnitude 2^63 or more
// (infinities included) saturate to INT64_MIN or INT64_MAX, which read back as
// -2^63 and 2^63. A zero result is always positive zero.
double TruncateThroughInt64(double value);

// Field text in, field text out. Each parses all of its texts (in argument
// order) before it computes anything; a bad text throws ConversionError.
std::string DmsTextToDecimalText(std::string_view degrees, std::string_view minutes,
                                 std::string_view seconds, const NumberTextSettings& settings);
std::array<std::string, 3> DecimalTextToDmsText(std::string_view decimal,
                                                const NumberTextSettings& settings);

}  // namespace vistopa
