// Arbitrary bytes into TextToNumber: it must either give a number or raise
// ConversionError with the bad-number message, never anything else.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "numtext/numtext.h"

namespace {

using vistopa::ConversionError;
using vistopa::NumberTextSettings;

[[noreturn]] void Fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s: \"%.*s\"\n", what, static_cast<int>(text.size()), text.data());
  std::abort();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
  return text;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Parses; on rejection checks the message and returns false.
bool Parse(std::string_view text, const NumberTextSettings& settings, double& value) {
  try {
    value = vistopa::TextToNumber(text, settings);
    return true;
  } catch (const ConversionError& e) {
    // The whole message, every byte of the text included.
    const std::string expected = "\"" + std::string(text) + "\" is an invalid float";
    if (e.message() != expected) Fail("wrong message", text);
    return false;
  }
}

void CheckAccepted(std::string_view text, const NumberTextSettings& settings, double value) {
  if (std::isnan(value)) Fail("NaN from text", text);
  if (vistopa::NumberToText(value, settings).empty()) Fail("empty text for a parsed value", text);
  const std::string_view trimmed = Trimmed(text);
  if (trimmed.size() > 255) Fail("accepted more than 255 bytes", text);
  bool anyDigit = false;
  for (char c : trimmed) anyDigit = anyDigit || IsDigit(c);
  if (!anyDigit) Fail("accepted a text without digits", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static constexpr NumberTextSettings kSettings[] = {{'.', ','}, {',', ' '}, {'.', '.'}};
  for (const NumberTextSettings& settings : kSettings) {
    double value = 0.0;
    if (Parse(text, settings, value)) CheckAccepted(text, settings, value);
  }

  const NumberTextSettings plain{'.', ','};
  double value = 0.0;
  const bool accepted = Parse(text, plain, value);

  // A string of digits alone is always a number, and below 2^53 it is the
  // integer exactly.
  bool allDigits = !text.empty() && text.size() <= 255;
  for (char c : text) allDigits = allDigits && IsDigit(c);
  if (allDigits) {
    if (!accepted) Fail("digits rejected", text);
    std::uint64_t integer = 0;
    bool small = true;
    for (char c : text) {
      if (integer > ((std::uint64_t{1} << 53) - 9) / 10) small = false;
      if (!small) break;
      integer = integer * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (small && value != static_cast<double>(integer)) Fail("integer not exact", text);
  }

  if (accepted) {
    const std::string_view trimmed = Trimmed(text);
    // A minus sign in front gives exactly the negated value.
    if (trimmed.size() < 255 && (IsDigit(trimmed.front()) || trimmed.front() == '.')) {
      double negated = 0.0;
      if (!Parse("-" + std::string(trimmed), plain, negated)) Fail("negation rejected", text);
      if (!SameBits(negated, -value)) Fail("negation differs", text);
    }
    // An exponent of zero changes nothing.
    if (trimmed.size() <= 253 && trimmed.find_first_of("eE") == std::string_view::npos) {
      double same = 0.0;
      if (!Parse(std::string(trimmed) + "e0", plain, same)) Fail("e0 rejected", text);
      if (!SameBits(same, value)) Fail("e0 changed the value", text);
    }
  }
  return 0;
}
