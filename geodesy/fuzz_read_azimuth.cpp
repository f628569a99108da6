// Arbitrary bytes into ReadAzimuth in every unit and into ReadDate: an
// azimuth read is 0 to 360 degrees and its written form reads back to it
// within the form's rounding; anything else raises the program's own Error.
// A date read is a day of the calendar whose text is the text read.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "geodesy/geodesy.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s: \"%.*s\"\n", what, static_cast<int>(text.size()), text.data());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const vistopa::NumberTextSettings settings{'.', ','};
  struct Unit {
    vistopa::AngleUnit unit;
    double step;  // degrees the written form is rounded to, and a margin
  };
  const Unit units[] = {{vistopa::AngleUnit::kDegrees, 1e-11},
                        {vistopa::AngleUnit::kDms, 1e-6 / 3600},
                        {vistopa::AngleUnit::kDivisions, 0.01 * 0.06},
                        {vistopa::AngleUnit::kMils, 1e-10}};
  for (const Unit& u : units) {
    double degrees = 0;
    try {
      degrees = vistopa::ReadAzimuth(text, u.unit, settings);
    } catch (const vistopa::Error&) {
      continue;
    }
    if (!(degrees >= 0 && degrees <= 360)) Fail("azimuth out of range", text);
    const std::string written = vistopa::AzimuthText(degrees, u.unit, settings);
    double back = 0;
    try {
      back = vistopa::ReadAzimuth(written, u.unit, settings);
    } catch (const vistopa::Error&) {
      Fail("written azimuth refused", written);
    }
    // Around the circle: 360 is written as 0.
    const double d = std::fabs(std::remainder(back - degrees, 360.0));
    if (!(d <= u.step)) Fail("written azimuth reads back elsewhere", text);
  }
  try {
    const vistopa::CalendarDate date = vistopa::ReadDate(text);
    if (vistopa::DateText(date) != text) Fail("date text", text);
  } catch (const vistopa::Error&) {
  }
  return 0;
}
