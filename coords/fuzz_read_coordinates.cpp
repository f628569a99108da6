// Arbitrary bytes into ReadCoordinates: it must give one coordinate or a
// latitude and longitude pair within their ranges, or raise CoordinateError
// whose message ends with the text, never anything else. Blanks around the
// text must not change the outcome. The one-axis readers keep their ranges.
// Never a guess: a text whose only comma stands between two digits, without
// a "." that could be a decimal point, reads as the same text with "." for
// that comma or as the one with a blank after it, whichever alone is valid,
// and is an error when both are ("55,5." and "с.ш.55,5" too);
// a sign or the letter N, E or W directly between two digits is an error;
// a letter alone between two coordinates may belong to only one of them;
// a text that MayBeCoordinates refuses never reads.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "coords/coords.h"

namespace {

using vistopa::Coordinate;
using vistopa::CoordinateAxis;
using vistopa::CoordinateError;
using vistopa::CoordinateReading;

[[noreturn]] void Fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s: \"%.*s\"\n", what, static_cast<int>(text.size()), text.data());
  std::abort();
}

// The outcome as text: the values' bits and axes, or the problem.
std::string Outcome(std::string_view text) {
  const vistopa::NumberTextSettings settings{'.', ','};
  try {
    const CoordinateReading r = vistopa::ReadCoordinates(text, settings);
    if (r.count != 1 && r.count != 2) Fail("count", text);
    const Coordinate* const all[] = {&r.first, &r.second};
    std::string outcome;
    for (std::size_t i = 0; i < r.count; ++i) {
      const Coordinate& c = *all[i];
      const double limit = c.axis == CoordinateAxis::kLatitude ? 90.0 : 180.0;
      if (!(std::fabs(c.value) <= limit)) Fail("out of range", text);
      std::uint64_t bits;
      std::memcpy(&bits, &c.value, sizeof bits);
      outcome += std::to_string(bits) + "/" + std::to_string(static_cast<int>(c.axis)) + " ";
    }
    if (r.count == 2 && (r.first.axis != CoordinateAxis::kLatitude ||
                         r.second.axis != CoordinateAxis::kLongitude)) {
      Fail("pair not latitude first", text);
    }
    return outcome;
  } catch (const CoordinateError& e) {
    const std::string message = e.what();
    // what() stops at a NUL byte, so only texts without one are compared.
    if (text.find('\0') == std::string_view::npos) {
      const std::string tail = " in \"" + std::string(text) + "\"";
      if (message.size() <= tail.size() ||
          message.compare(message.size() - tail.size(), tail.size(), tail) != 0) {
        Fail("message does not end with the text", text);
      }
      return "error: " + message.substr(0, message.size() - tail.size());
    }
    return "error";
  }
}

bool IsError(const std::string& outcome) { return outcome.rfind("error", 0) == 0; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether some "." of the text may be a decimal point: one with a digit
// after it, unless it ends an abbreviation (a letter of more than one byte
// before it, but not a no-break space, which ends in A0 or AF).
bool MayHaveDecimalPoint(std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '.' || !IsDigit(text[i + 1])) continue;
    const auto before = i > 0 ? static_cast<unsigned char>(text[i - 1]) : 0;
    if (before < 0x80 || before == 0xA0 || before == 0xAF) return true;
  }
  return false;
}

// The two readings of a lone comma between two digits.
void CheckLoneComma(std::string_view text, const std::string& outcome) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos || comma == 0 || comma + 1 == text.size() ||
      text.find(',', comma + 1) != std::string_view::npos || MayHaveDecimalPoint(text) ||
      !IsDigit(text[comma - 1]) || !IsDigit(text[comma + 1])) {
    return;
  }
  std::string decimal(text);
  decimal[comma] = '.';
  std::string separated(text);
  separated.insert(comma + 1, " ");
  const std::string asDecimal = Outcome(decimal);
  const std::string asSeparator = Outcome(separated);
  if (!IsError(asDecimal) && !IsError(asSeparator)) {
    if (!IsError(outcome)) Fail("a pair or a number from a comma with two readings", text);
  } else if (!IsError(outcome) && outcome != asDecimal && outcome != asSeparator) {
    Fail("a comma read as neither a decimal comma nor a separator", text);
  }
}

// A Latin hemisphere letter, the text's only letter, alone between two
// blanks with digits on both sides ("55 E 37"): the text reads as the one
// with a comma after the letter (it ends the first coordinate, "55 E, 37"),
// and only when the one with a comma before it (it starts the second, "55 ,E
// 37") is an error.
void CheckLoneLetter(std::string_view text, const std::string& outcome) {
  if (IsError(outcome) || text.find(',') != std::string_view::npos) return;
  std::size_t letter = std::string_view::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0xD0 || c == 0xD1) return;  // a Cyrillic letter
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') {
      if (letter != std::string_view::npos) return;
      letter = i;
    }
  }
  if (letter == std::string_view::npos || letter == 0 || letter + 1 == text.size() ||
      std::string_view("NnSsEeWw").find(text[letter]) == std::string_view::npos ||
      text[letter - 1] != ' ' || text[letter + 1] != ' ') {
    return;
  }
  const std::string_view first = text.substr(0, letter);
  const std::string_view second = text.substr(letter + 1);
  auto hasDigit = [](std::string_view part) {
    return part.find_first_of("0123456789") != std::string_view::npos;
  };
  if (!hasDigit(first) || !hasDigit(second)) return;
  const std::string ending = Outcome(std::string(first) + text[letter] + "," + std::string(second));
  const std::string starting = Outcome(std::string(first) + "," + std::string(text.substr(letter)));
  if (!IsError(starting)) Fail("a lone letter with two readings was read", text);
  if (outcome != ending) Fail("a lone letter read as neither ending nor starting", text);
}

// "55-45", "5.5e1": no exponents, no hyphenated degrees.
void CheckBetweenDigits(std::string_view text, const std::string& outcome) {
  if (IsError(outcome)) return;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    if (IsDigit(text[i - 1]) && IsDigit(text[i + 1]) &&
        std::string_view("+-NnEeWw").find(text[i]) != std::string_view::npos) {
      Fail("a sign or a hemisphere letter between two digits was read", text);
    }
  }
}

}  // namespace

// A reader of one axis gives a value within its limit or raises
// CoordinateError.
template <class ReadOneAxis>
void CheckOneAxis(ReadOneAxis read, double limit, std::string_view text) {
  try {
    const double value = read(text, vistopa::NumberTextSettings{'.', ','});
    if (!(std::fabs(value) <= limit)) Fail("one axis out of range", text);
  } catch (const CoordinateError&) {
  }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckOneAxis(vistopa::ReadLatitude, 90.0, text);
  CheckOneAxis(vistopa::ReadLongitude, 180.0, text);
  const std::string plain = Outcome(text);
  if (!vistopa::MayBeCoordinates(text) && plain.rfind("error", 0) != 0) {
    Fail("read a text MayBeCoordinates refuses", text);
  }
  CheckLoneComma(text, plain);
  CheckBetweenDigits(text, plain);
  CheckLoneLetter(text, plain);
  const std::string padded = Outcome(" \t" + std::string(text) + " ");
  if (plain.rfind("error", 0) == 0 && padded.rfind("error", 0) == 0) return 0;
  if (plain != padded) Fail("blanks around the text changed the outcome", text);
  return 0;
}
