#include "convert/convert.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace vistopa {

double DmsToDecimal(double degrees, double minutes, double seconds) {
  const double q1 = seconds / 3600.0;
  const double q2 = minutes / 60.0;
  const double t = degrees + q2;
  return t + q1;
}

// Converting a double that does not fit to int64_t is undefined behaviour in
// C++, so those values are mapped explicitly, the way saturating hardware
// conversions do it: NaN becomes 0, and values of magnitude 2^63 or more
// become INT64_MIN or INT64_MAX (which reads back as -2^63 or 2^63). Inside
// the range the cast truncates toward zero, and a zero comes back positive.
double TruncateThroughInt64(double value) {
  constexpr double kTwoTo63 = 9223372036854775808.0;
  std::int64_t whole = 0;
  if (std::isnan(value)) {
    whole = 0;
  } else if (value >= kTwoTo63) {
    whole = std::numeric_limits<std::int64_t>::max();
  } else if (value < -kTwoTo63) {
    whole = std::numeric_limits<std::int64_t>::min();
  } else {
    whole = static_cast<std::int64_t>(value);
  }
  return static_cast<double>(whole);
}

DmsParts DecimalToDms(double value) {
  DmsParts parts;
  parts.degrees = TruncateThroughInt64(value);
  const double fraction = value - parts.degrees;
  const double minutesWithFraction = fraction * 60.0;
  parts.minutes = TruncateThroughInt64(minutesWithFraction);
  const double secondsFraction = minutesWithFraction - parts.minutes;
  parts.seconds = secondsFraction * 60.0;
  return parts;
}

std::string DmsTextToDecimalText(std::string_view degrees, std::string_view minutes,
                                 std::string_view seconds, const NumberTextSettings& settings) {
  // All three texts are parsed before anything is computed, in this order, so
  // the first bad one is the one reported.
  const double d = TextToNumber(degrees, settings);
  const double m = TextToNumber(minutes, settings);
  const double s = TextToNumber(seconds, settings);
  return NumberToText(DmsToDecimal(d, m, s), settings);
}

std::array<std::string, 3> DecimalTextToDmsText(std::string_view decimal,
                                                const NumberTextSettings& settings) {
  const DmsParts parts = DecimalToDms(TextToNumber(decimal, settings));
  return {NumberToText(parts.degrees, settings), NumberToText(parts.minutes, settings),
          NumberToText(parts.seconds, settings)};
}

}  // namespace vistopa
