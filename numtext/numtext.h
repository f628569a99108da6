// Number text: how typed text becomes a double and a double becomes shown text.
//
// Both directions follow the program's own step-by-step rules, one double
// operation per step, so results match to the last digit on every machine.
// A correctly rounded library routine (strtod, to_chars, printf) gives other
// last digits and must not be used in their place.
//
// (The worked examples of both functions are listed below the declarations.)
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "errors/error.h"

namespace vistopa {

// The two one-byte characters that number text depends on.
struct NumberTextSettings {
  char decimalSeparator = '.';
  char thousandSeparator = ',';
};

// The settings of the process's numeric locale (LC_ALL, else LC_NUMERIC,
// else LANG), first byte of each symbol, with "." and "," when it gives none
// or cannot be loaded; the other categories play no part. Leaves the
// process's global locale untouched.
NumberTextSettings NumberTextSettingsFromLocale();

// The settings the window and vistopa-cli work with: "." for decimals
// whatever the locale says, the thousand separator of the given settings (of
// the process's locale, in the form without an argument).
NumberTextSettings WindowNumberTextSettings(NumberTextSettings fromLocale);
NumberTextSettings WindowNumberTextSettings();

// Raised when a text is not a number; the message quotes the text exactly as
// it was passed: "\"<text>\" is an invalid float". The text may hold any
// byte, NUL included: what() ends at the first NUL, message() gives the
// whole message.
class ConversionError : public Error {
 public:
  explicit ConversionError(std::string_view text);
};

// Parses a typed number. Throws ConversionError.
double TextToNumber(std::string_view text, const NumberTextSettings& settings);

// TextToNumber(text, settings) for a text of digits with at most one "."
// among them, where the decimal separator is "." (and the thousand
// separator no digit): the same value or the same ConversionError, without
// the look for blanks and separators that such a text cannot hold. For
// readers that have checked the characters already.
double DecimalTextToNumber(std::string_view text);

// Formats a number as the result fields show it. Accepts every double.
std::string NumberToText(double value, const NumberTextSettings& settings);

// The same text written to out, which must have room for kNumberTextRoom
// bytes (no NUL is written); returns the end of the text.
constexpr std::size_t kNumberTextRoom = 48;
char* NumberToText(double value, const NumberTextSettings& settings, char* out);

}  // namespace vistopa

// Text to number
// --------------
// 1. A thousand separator that differs from the decimal separator must not
//    occur anywhere in the text (blanks included, when it is a blank).
// 2. With a decimal separator other than ".", the text must not contain ".".
// 3. The first decimal separator counts as ".".
// 4. Bytes 0x00 to 0x20 are trimmed from both ends; at most 255 bytes may
//    remain (255 digits with blanks around them are accepted, 256 digits not).
// 5. What remains is: an optional "+" or "-"; digits; optionally "." and more
//    digits, with at least one digit in all; optionally "E" or "e", an
//    optional sign and at least one digit. Nothing else: no inner blanks, no
//    grouping, no hexadecimal, no words for infinity or NaN.
// 6. The value: m := m * 10.0 + digit over all digits (two roundings each),
//    the sign applied as m * -1.0, then m is multiplied or divided by 10^n,
//    n being the exponent less the number of decimals: first by 10^306 when
//    n > 306, then by the rest. Each power is 1.0 multiplied by 10.0 n times.
//    Overflow gives an infinity, underflow zero; a zero mantissa stays zero
//    (with its sign) whatever the exponent. Integers below 2^53 scaled by at
//    most 10^22 come out correctly rounded; other texts may differ from a
//    correctly rounded parse in the last bit.
// A rejected text raises ConversionError with the message
//   "<text>" is an invalid float
// quoting the text exactly as passed (untrimmed), e.g. for 55,5 the message
// is "55,5" is an invalid float and for the empty text "" is an invalid float.
//
// Number to text
// --------------
// - NaN and the infinities give "Nan", "+Inf" and "-Inf".
// - At most 15 significant digits, rounded half up after the fraction has
//   been raised by 2.2E-16 of itself (so a remainder just below one half can
//   round up: 1.492870807932925 shows as 1.49287080793293); magnitudes below
//   1 keep 15 decimals and then lose the last one by truncation.
// - Each fraction digit is the whole part of the remainder times ten, and a
//   remainder of exactly 1.0 counts as whole, so 1.099999999999995 shows as
//   "1.1" like its neighbours, never as "1.2".
// - Tiny values (nonzero, below 1.0E-5) and values needing more than 15
//   characters before the "." (a "-" counted) use the scientific form
//   d[.ddd]E[-]x; all others the fixed form. No trailing zeros, no "+", no
//   grouping; the decimal separator stands for ".".
//
// Worked examples (numtext_test.cpp checks every line of this block, in order)
// BEGIN EXAMPLES
// TextToNumber(text, {'.', ','}):
//   "  55 "           -> 55.0
//   "55."             -> 55.0
//   ".5"              -> 0.5
//   "+5"              -> 5.0
//   "1e3"             -> 1000.0
//   "1E+03"           -> 1000.0
//   "2.5e-3"          -> 0.0025
//   "-0"              -> -0.0
//   "1e400"           -> INFINITY
//   "-1e400"          -> -INFINITY
//   "1e-400"          -> 0.0
//   "0e615"           -> 0.0
//   "-0.0e99999"      -> -0.0
//   "45.1"            -> 45.1
//   ""                -> ConversionError
//   "."               -> ConversionError
//   "+"               -> ConversionError
//   "e5"              -> ConversionError
//   "1e"              -> ConversionError
//   "1e+"             -> ConversionError
//   "e3"              -> ConversionError
//   "1.5.3"           -> ConversionError
//   "- 5"             -> ConversionError
//   "1 000"           -> ConversionError
//   "0x10"            -> ConversionError
//   "inf"             -> ConversionError
//   "NaN"             -> ConversionError
//   "55,5"            -> ConversionError
// TextToNumber(text, {'.', '.'}):
//   "55.5"            -> 55.5
//   "1.5.3"           -> ConversionError
// TextToNumber(text, {'.', ' '}):
//   "55,5"            -> ConversionError
//   " 55"             -> ConversionError
//   "55"              -> 55.0
// TextToNumber(text, {',', ' '}):
//   "55,5"            -> 55.5
//   "-1,5e3"          -> -1500.0
//   "55.5"            -> ConversionError
//   "1,5,3"           -> ConversionError
// NumberToText(value, {'.', ','}):
//   0.0               -> "0"
//   -0.0              -> "-0"
//   45.0              -> "45"
//   1234.5            -> "1234.5"
//   55.0 + 45.0 / 60.0 + 30.0 / 3600.0 -> "55.7583333333333"
//   2.0 / 3.0         -> "0.66666666666666"
//   1.0 / 3600.0      -> "0.00027777777777"
//   0.1 + 0.2         -> "0.3"
//   0.1999999999999999 -> "0.2"
//   99999.99999999999 -> "100000"
//   1.492870807932925 -> "1.49287080793293"
//   1.099999999999995 -> "1.1"
//   1.0E-5            -> "0.00001"
//   9.99999E-6        -> "9.99999E-6"
//   1.5E-5            -> "0.000015"
//   -1.5E-7           -> "-1.5E-7"
//   0x1p-48           -> "3.5527136788005E-15"
//   123456789012345.0 -> "123456789012345"
//   -123456789012345.0 -> "-1.23456789012345E14"
//   -12345678901234.0 -> "-12345678901234"
//   1E15              -> "1E15"
//   1234567890123456.0 -> "1.23456789012346E15"
//   1E20              -> "1E20"
//   DBL_MAX           -> "1.79769313486232E308"
//   DBL_TRUE_MIN      -> "4.94065645841247E-324"
//   NAN               -> "Nan"
//   INFINITY          -> "+Inf"
//   -INFINITY         -> "-Inf"
// NumberToText(value, {',', ' '}):
//   2.5               -> "2,5"
//   -1.5E-7           -> "-1,5E-7"
//   1E20              -> "1E20"
// END EXAMPLES
