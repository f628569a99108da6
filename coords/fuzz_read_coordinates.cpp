// Arbitrary bytes into ReadCoordinates: it must give one coordinate or a
// latitude and longitude pair within their ranges, or raise CoordinateError
// whose message ends with the text, never anything else. Blanks around the
// text must not change the outcome. The one-axis readers keep their ranges.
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
  const std::string padded = Outcome(" \t" + std::string(text) + " ");
  if (plain.rfind("error", 0) == 0 && padded.rfind("error", 0) == 0) return 0;
  if (plain != padded) Fail("blanks around the text changed the outcome", text);
  return 0;
}
