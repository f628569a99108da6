// Raw 64-bit patterns into NumberToText: every double has a text, in the
// shape the result fields show, and the text reads back as nearly the value.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "numtext/numtext.h"

namespace {

[[noreturn]] void Fail(const char* what, double value, const std::string& text) {
  std::fprintf(stderr, "%s: %a -> \"%s\"\n", what, value, text.c_str());
  std::abort();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void CheckShape(double v, const std::string& text) {
  const std::size_t e = text.find('E');
  const std::string mantissa = text.substr(0, e);
  std::size_t i = 0;
  if (std::signbit(v) != (!mantissa.empty() && mantissa[0] == '-')) Fail("sign", v, text);
  if (std::signbit(v)) ++i;
  int digits = 0;
  int points = 0;
  for (; i < mantissa.size(); ++i) {
    if (IsDigit(mantissa[i])) {
      ++digits;
    } else if (mantissa[i] == '.') {
      ++points;
    } else {
      Fail("stray character", v, text);
    }
  }
  if (digits == 0 || digits > 15) Fail("digit count", v, text);
  if (points > 1) Fail("several points", v, text);
  if (points == 1 && (mantissa.back() == '0' || mantissa.back() == '.'))
    Fail("trailing zero or point", v, text);
  if (mantissa[std::signbit(v) ? 1 : 0] == '.') Fail("no digit before the point", v, text);

  if (e != std::string::npos) {
    std::string exponent = text.substr(e + 1);
    if (!exponent.empty() && exponent[0] == '-') exponent.erase(0, 1);
    if (exponent.empty() || exponent.size() > 3 || exponent[0] == '0') Fail("exponent", v, text);
    for (char c : exponent) {
      if (!IsDigit(c)) Fail("exponent digit", v, text);
    }
    // The scientific form has one digit before its point.
    if (mantissa.find('.') != std::string::npos &&
        mantissa.find('.') != (std::signbit(v) ? 2u : 1u)) {
      Fail("scientific point", v, text);
    }
  }
}

void CheckReadBack(double v, const std::string& text) {
  const double a = std::fabs(v);
  if (a > 1e308) return;  // 15 digits may round past the largest double
  double back = 0.0;
  try {
    back = vistopa::TextToNumber(text, {'.', ','});
  } catch (const vistopa::ConversionError&) {
    Fail("text does not read back", v, text);
  }
  if (!std::isfinite(back)) Fail("read back not finite", v, text);
  if (std::signbit(back) != std::signbit(v)) Fail("read back sign", v, text);
  // 15 significant digits, plus the roundings of up to about 330 scaling
  // steps on either side; below 1 the fixed form keeps 14 decimals.
  double tolerance = 2e-13 * a + DBL_TRUE_MIN;
  if (a >= 1.0E-5 && a < 1.0) tolerance += 1.2e-14;
  if (!(std::fabs(back - v) <= tolerance)) Fail("read back too far", v, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, data, size < sizeof bits ? size : sizeof bits);
  double v = 0.0;
  std::memcpy(&v, &bits, sizeof v);

  const std::string text = vistopa::NumberToText(v, {'.', ','});
  if (text.empty()) Fail("empty", v, text);
  if (std::isnan(v)) {
    if (text != "Nan") Fail("NaN", v, text);
    return 0;
  }
  if (std::isinf(v)) {
    if (text != (v > 0 ? "+Inf" : "-Inf")) Fail("infinity", v, text);
    return 0;
  }
  CheckShape(v, text);
  CheckReadBack(v, text);
  // The decimal separator only replaces the point.
  std::string comma = text;
  for (char& c : comma) {
    if (c == '.') c = ',';
  }
  if (vistopa::NumberToText(v, {',', ' '}) != comma) Fail("decimal separator", v, text);
  return 0;
}
