#include "waypoints/ozidatum.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>

#include "numtext/numtext.h"

namespace vistopa {

namespace {

// Every datum known, WGS 84 first; "WGS84" is a second spelling of it.
constexpr std::array<const OziDatum*, 2> kDatums = {&OziWgs84, &OziPulkovo1942};
constexpr std::string_view kWgs84OtherSpelling = "WGS84";

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
constexpr double kMaxShiftedLatitude = 89.0;

std::string_view WithoutOuterBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// Reads a coordinate text; the reason when it is not a number.
std::optional<std::string> ReadDegrees(std::string_view what, std::string_view text,
                                       double& degrees) {
  // The number reader drops every byte up to 0x20 at either end; only blanks
  // may stand there. GPSBabel reads a NUL or other control byte before a
  // number as 0.
  const auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7F'; };
  if (std::any_of(text.begin(), text.end(), control)) {
    return std::string(what) + " \"" + std::string(text) + "\" is not a number";
  }
  try {
    degrees = TextToNumber(text, NumberTextSettings{'.', ','});
  } catch (const ConversionError&) {
    return std::string(what) + " \"" + std::string(text) + "\" is not a number";
  }
  return std::nullopt;
}

}  // namespace

const OziDatum* FindOziDatum(std::string_view line) {
  const std::string_view name = WithoutOuterBlanks(line);
  if (SameIgnoringAsciiCase(name, kWgs84OtherSpelling)) return &OziWgs84;
  for (const OziDatum* datum : kDatums) {
    if (SameIgnoringAsciiCase(name, datum->name)) return datum;
  }
  return nullptr;
}

std::string UnknownOziDatumMessage(std::string_view line) {
  std::string message = "unknown datum \"" + std::string(line) + "\" (known: ";
  for (std::size_t i = 0; i < kDatums.size(); ++i) {
    if (i > 0) message += ", ";
    message += kDatums[i]->name;
  }
  return message + ")";
}

GeographicPosition ShiftToWgs84(const OziDatum& datum, GeographicPosition position) {
  if (&datum == &OziWgs84) return position;
  // The standard Molodensky formulas, from the datum's ellipsoid (a, f) to
  // WGS 84's, at height 0:
  //   dphi = (-dx sin(phi) cos(lam) - dy sin(phi) sin(lam) + dz cos(phi)
  //           + da (N e2 sin(phi) cos(phi)) / a
  //           + df (M a / b + N b / a) sin(phi) cos(phi)) / M
  //   dlam = (-dx sin(lam) + dy cos(lam)) / (N cos(phi))
  // with M and N the radii of curvature in the meridian and the prime
  // vertical of the datum's ellipsoid at phi.
  const double a = datum.semiMajorAxis;
  const double f = 1.0 / datum.inverseFlattening;
  const double da = OziWgs84.semiMajorAxis - a;
  const double df = 1.0 / OziWgs84.inverseFlattening - f;
  const double e2 = f * (2.0 - f);
  const double b = a * (1.0 - f);

  const double phi = position.latitude * kRadiansPerDegree;
  const double lambda = position.longitude * kRadiansPerDegree;
  const double sinPhi = std::sin(phi);
  const double cosPhi = std::cos(phi);
  const double sinLambda = std::sin(lambda);
  const double cosLambda = std::cos(lambda);
  const double w = std::sqrt(1.0 - e2 * sinPhi * sinPhi);
  const double n = a / w;
  const double m = a * (1.0 - e2) / (w * w * w);

  const double dPhi =
      (-datum.dx * sinPhi * cosLambda - datum.dy * sinPhi * sinLambda + datum.dz * cosPhi +
       da * (n * e2 * sinPhi * cosPhi) / a + df * (m * a / b + n * b / a) * sinPhi * cosPhi) /
      m;
  const double dLambda = (-datum.dx * sinLambda + datum.dy * cosLambda) / (n * cosPhi);

  // remainder() is exact and leaves -180 ... 180 as it is.
  return {position.latitude + dPhi / kRadiansPerDegree,
          std::remainder(position.longitude + dLambda / kRadiansPerDegree, 360.0)};
}

std::optional<std::string> ShiftWaypointToWgs84(const OziDatum& datum, WaypointEntry& entry) {
  if (&datum == &OziWgs84) return std::nullopt;
  GeographicPosition position;
  if (auto problem = ReadDegrees("latitude", entry.Latitude, position.latitude)) return problem;
  if (auto problem = ReadDegrees("longitude", entry.Longitude, position.longitude)) return problem;
  if (!(std::fabs(position.latitude) <= 90.0)) {
    return "latitude beyond 90 degrees in \"" + entry.Latitude + "\"";
  }
  if (!(std::fabs(position.longitude) <= 180.0)) {
    return "longitude beyond 180 degrees in \"" + entry.Longitude + "\"";
  }
  if (std::fabs(position.latitude) > kMaxShiftedLatitude) {
    return "latitude \"" + entry.Latitude + "\" too near a pole for the " +
           std::string(datum.name) + " shift (89 degrees at most)";
  }
  const GeographicPosition shifted = ShiftToWgs84(datum, position);
  entry.Latitude = ShiftedCoordinateText(shifted.latitude);
  entry.Longitude = ShiftedCoordinateText(shifted.longitude);
  return std::nullopt;
}

std::string ShiftedCoordinateText(double degrees) {
  // At most "-180." and nine decimals; the buffer leaves room for any value.
  std::array<char, 400> buffer{};
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), degrees,
                                 std::chars_format::fixed, 9)
                       .ptr;
  std::string text(buffer.data(), end);
  if (text.starts_with('-') && text.find_first_not_of("0.", 1) == std::string::npos) {
    text.erase(0, 1);  // a value that rounds to zero is written without a sign
  }
  return text;
}

}  // namespace vistopa
