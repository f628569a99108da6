// Number text: how typed text becomes a double and a double becomes shown text.
//
// Both directions follow the program's own step-by-step rules, one double
// operation per step, so results match to the last digit on every machine.
// A correctly rounded library routine (strtod, to_chars, printf) gives other
// last digits and must not be used in their place.
//
// (The worked examples of both functions are listed below the declarations.)
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace vistopa {

// The two one-byte characters that number text depends on.
struct NumberTextSettings {
  char decimalSeparator = '.';
  char thousandSeparator = ',';
};

// The settings of the process's locale (LANG, LC_ALL, LC_NUMERIC), first byte
// of each symbol, with "." and "," when the locale gives none. Leaves the
// process's global locale untouched.
NumberTextSettings NumberTextSettingsFromLocale();

// Raised when a text is not a number; the message quotes the text exactly as
// it was passed: "\"<text>\" is an invalid float".
class ConversionError : public std::runtime_error {
 public:
  explicit ConversionError(std::string_view text);
};

// Parses a typed number. Throws ConversionError.
double TextToNumber(std::string_view text, const NumberTextSettings& settings);

// Formats a number as the result fields show it. Accepts every double.
std::string NumberToText(double value, const NumberTextSettings& settings);

}  // namespace vistopa
