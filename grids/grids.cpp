#include "grids/grids.h"

#include <proj.h>

#include <GeographicLib/Constants.hpp>
#include <GeographicLib/MGRS.hpp>
#include <GeographicLib/UTMUPS.hpp>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>

#include "grids/proj_library.h"

namespace vistopa {

GridError::GridError(std::string_view problem) : Error(std::string(problem)) {}

GridError::GridError(std::string_view problem, std::string_view text)
    : Error(std::string(problem) + " in \"" + std::string(text) + "\"") {}

namespace {

// The latitude bands C to X, from 80°S in steps of 8° (X is 12° high).
constexpr std::string_view kBands = "CDEFGHJKLMNPQRSTUVWX";
// How far outside its band a point written with a band letter may lie.
constexpr double kBandSlack = 0.001;

// MGRS's ranges, which ReadGridText holds UTM and UPS texts to as well.
constexpr double kUtmMinEasting = 100e3, kUtmMaxEasting = 900e3;
constexpr double kUtmNorthMaxNorthing = 9500e3;
constexpr double kUtmSouthMinNorthing = 1000e3, kUtmSouthMaxNorthing = 10000e3;
constexpr double kUpsNorthMin = 1300e3, kUpsNorthMax = 2700e3;
constexpr double kUpsSouthMin = 800e3, kUpsSouthMax = 3200e3;
constexpr double kUpsCentre = 2000e3;

// The zone that ReadUtm takes for a UPS text, which has no zone number (a
// written zone 0 is no UPS one).
constexpr int kUpsText = -1;

constexpr int kGkFirstZone = 4, kGkLastZone = 32;
constexpr double kGkMinOffset = 100e3, kGkMaxOffset = 900e3;
// X reaches a pole at 10,002,137.5 m north or south of the equator.
constexpr double kGkMaxX = 10003e3;
// How far from its central meridian a Gauss-Krüger position may lie: its
// zone's 3° and 3° beyond.
constexpr double kGkMaxFromCentral = 6.0;
// Within 0.001° (111 m) of a pole, rounding X and Y to the metre may turn
// the longitude by degrees: there it names no zone.
constexpr double kGkNoLongitudeFrom = 90 - 0.001;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The length of the blank at s[i]: space, tab, U+00A0 or U+202F; 0 if none.
std::size_t BlankAt(std::string_view s, std::size_t i) {
  if (i >= s.size()) return 0;
  const auto byte = [&](std::size_t k) {
    return k < s.size() ? static_cast<unsigned char>(s[k]) : 0U;
  };
  if (byte(i) == ' ' || byte(i) == '\t') return 1;
  if (byte(i) == 0xC2 && byte(i + 1) == 0xA0) return 2;
  if (byte(i) == 0xE2 && byte(i + 1) == 0x80 && byte(i + 2) == 0xAF) return 3;
  return 0;
}

std::size_t SkipBlanks(std::string_view s, std::size_t i) {
  while (const std::size_t b = BlankAt(s, i)) i += b;
  return i;
}

std::size_t DigitsEnd(std::string_view s, std::size_t i) {
  while (i < s.size() && IsDigit(s[i])) ++i;
  return i;
}

// A number at s[i]: digits, maybe split into groups of three by single
// blanks (when grouped), and an optional decimal part after "." or after a
// "," between two digits. Returns the end, or i if there is no number there.
std::size_t ReadNumber(std::string_view s, std::size_t i, bool grouped, double& value,
                       std::string_view text) {
  std::size_t end = DigitsEnd(s, i);
  if (end == i) return i;
  std::string digits(s.substr(i, end - i));
  if (grouped) {
    const std::size_t firstGroup = end - i;
    for (;;) {
      const std::size_t blank = BlankAt(s, end);
      if (blank == 0) break;
      const std::size_t groupEnd = DigitsEnd(s, end + blank);
      if (groupEnd == end + blank) break;  // a blank and no digits: the number has ended
      if (groupEnd - (end + blank) != 3 || firstGroup > 3) {
        throw GridError("digits in groups of three", text);
      }
      digits.append(s.substr(end + blank, 3));
      end = groupEnd;
    }
  }
  if (end + 1 < s.size() && (s[end] == '.' || s[end] == ',') && IsDigit(s[end + 1])) {
    const std::size_t fractionEnd = DigitsEnd(s, end + 1);
    digits += '.';
    digits.append(s.substr(end + 1, fractionEnd - end - 1));
    end = fractionEnd;
  }
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || ptr != digits.data() + digits.size()) {
    throw GridError("a number out of range", text);
  }
  return end;
}

// The latitude band of a point, as MGRS names it: -10 (C) to 9 (X).
int LatitudeBand(double latitude, bool north) {
  int band = static_cast<int>(std::floor(latitude / 8));
  if (band < -10) band = -10;
  if (band > 9) band = 9;
  if (north && band < 0) band = 0;
  if (!north && band >= 0) band = -1;
  return band;
}

bool InBand(double latitude, int band) {
  const double south = band * 8.0;
  const double north = band == 9 ? 84.0 : south + 8.0;
  return latitude >= south - kBandSlack && latitude <= north + kBandSlack;
}

GeoPoint ReverseUtm(const UtmPoint& utm) {
  GeoPoint point;
  GeographicLib::UTMUPS::Reverse(utm.zone, utm.north, utm.easting, utm.northing, point.latitude,
                                 point.longitude);
  return point;
}

// Whether the easting and northing lie in the ranges of rules 2 and 3.
bool InRange(const UtmPoint& utm) {
  if (utm.zone == 0) {
    const double min = utm.north ? kUpsNorthMin : kUpsSouthMin;
    const double max = utm.north ? kUpsNorthMax : kUpsSouthMax;
    return utm.easting >= min && utm.easting <= max && utm.northing >= min && utm.northing <= max;
  }
  const double minNorthing = utm.north ? 0 : kUtmSouthMinNorthing;
  const double maxNorthing = utm.north ? kUtmNorthMaxNorthing : kUtmSouthMaxNorthing;
  return utm.easting >= kUtmMinEasting && utm.easting <= kUtmMaxEasting &&
         utm.northing >= minNorthing && utm.northing <= maxNorthing;
}

void CheckRange(const UtmPoint& utm, std::string_view text) {
  const bool ups = utm.zone == 0;
  double minEasting = kUtmMinEasting, maxEasting = kUtmMaxEasting;
  double minNorthing = 0, maxNorthing = kUtmNorthMaxNorthing;
  if (ups) {
    minEasting = minNorthing = utm.north ? kUpsNorthMin : kUpsSouthMin;
    maxEasting = maxNorthing = utm.north ? kUpsNorthMax : kUpsSouthMax;
  } else if (!utm.north) {
    minNorthing = kUtmSouthMinNorthing;
    maxNorthing = kUtmSouthMaxNorthing;
  }
  if (!(utm.easting >= minEasting && utm.easting <= maxEasting)) {
    throw GridError(ups ? "easting beyond the UPS range" : "easting beyond the UTM range", text);
  }
  if (!(utm.northing >= minNorthing && utm.northing <= maxNorthing)) {
    throw GridError(ups ? "northing beyond the UPS range" : "northing beyond the UTM range", text);
  }
}

GridError NoUtmZone(int zone, std::string_view text) {
  return GridError(
      "no UTM zone " + std::to_string(zone) + (zone == 0 ? " (UPS is written without a zone)" : ""),
      text);
}

// Rules 2 and 3: the easting and northing from s[i] on, after the zone (or
// kUpsText) and its letter.
GridReading ReadUtm(std::string_view s, std::size_t i, int zone, char letter) {
  GridReading reading;
  reading.system = GridSystem::kUtm;
  UtmPoint& utm = reading.utm;
  utm.zone = zone == kUpsText ? 0 : zone;
  // Without two numbers the text has no UTM form ("55N 37S" is geographic).
  std::size_t end = ReadNumber(s, i, false, utm.easting, s);
  if (end == i) return {};
  std::size_t next = SkipBlanks(s, end);
  if (next < s.size() && s[next] == ',') {
    next = SkipBlanks(s, next + 1);
  } else if (next == end) {
    // "37U 500000,6178345": a comma between two digits is a decimal comma,
    // and leaves no northing.
    if (end == s.size() && s.substr(i, end - i).find(',') != std::string_view::npos) {
      throw GridError("no northing: a comma between digits is a decimal comma", s);
    }
    return {};
  }
  end = ReadNumber(s, next, false, utm.northing, s);
  if (end == next) return {};
  // "37U 412345 6178345 100": a grid text with more after it. Said here,
  // since a geographic reader would stop at its band letter.
  if (SkipBlanks(s, end) != s.size()) throw GridError("unexpected text after the position", s);

  if (zone == kUpsText) {
    utm.north = letter == 'Y' || letter == 'Z' || letter == 'N';
    CheckRange(utm, s);
    const bool west = utm.easting < kUpsCentre;
    if (((letter == 'A' || letter == 'Y') && !west) || ((letter == 'B' || letter == 'Z') && west)) {
      throw GridError(std::string("the point is not in UPS band ") + letter, s);
    }
    return reading;
  }
  if (zone < 1 || zone > 60) throw NoUtmZone(zone, s);
  const std::size_t band = kBands.find(letter);
  if (band == std::string_view::npos) {
    throw GridError(std::string("no latitude band ") + letter, s);
  }
  if (letter == 'N') {
    utm.north = true;
    CheckRange(utm, s);
    return reading;
  }
  if (letter == 'S') {
    // Band S (north) or the southern hemisphere: open where the northing
    // lies in band S, since southern northings cover that range too.
    UtmPoint asNorth = utm;
    asNorth.north = true;
    if (InRange(asNorth) && InBand(ReverseUtm(asNorth).latitude, static_cast<int>(band) - 10)) {
      throw GridError("band S or the south: write N or a band letter C to M", s);
    }
    utm.north = false;
    CheckRange(utm, s);
    return reading;
  }
  utm.north = letter >= 'N';
  CheckRange(utm, s);
  if (!InBand(ReverseUtm(utm).latitude, static_cast<int>(band) - 10)) {
    throw GridError(std::string("the point is not in latitude band ") + letter, s);
  }
  return reading;
}

// Rule 4: the square's letters and the digits from s[i] on. prefix is the
// zone and band as written.
GridReading ReadMgrs(std::string_view s, std::size_t i, std::string_view prefix) {
  std::string compact;
  for (const char c : prefix) compact += Upper(c);
  if (i + 1 >= s.size() || !IsAsciiLetter(s[i]) || !IsAsciiLetter(s[i + 1])) {
    throw GridError("expected the two letters of the 100 km square", s);
  }
  const char square[] = {Upper(s[i]), Upper(s[i + 1]), '\0'};
  if (square[0] == 'I' || square[0] == 'O' || square[1] == 'I' || square[1] == 'O') {
    throw GridError(std::string("no MGRS square ") + square, s);
  }
  compact += square;
  std::size_t start = SkipBlanks(s, i + 2);
  std::size_t end = DigitsEnd(s, start);
  const std::size_t first = end - start;
  compact.append(s.substr(start, first));
  std::size_t digits = first;
  bool even = first % 2 == 0;
  std::size_t next = SkipBlanks(s, end);
  if (next > end && next < s.size() && IsDigit(s[next])) {
    end = DigitsEnd(s, next);
    even = end - next == first;
    digits += end - next;
    compact.append(s.substr(next, end - next));
    next = SkipBlanks(s, end);
  }
  if (next != s.size()) throw GridError("expected the digits of the easting and the northing", s);
  if (digits < 2 || digits > 10) throw GridError("an MGRS position has 1 to 5 digit pairs", s);
  if (!even) throw GridError("the easting and the northing need as many digits", s);

  GridReading reading;
  reading.system = GridSystem::kMgrs;
  int precision = 0;
  // An unknown square or band throws GeographicErr; ReadGridText makes it a GridError.
  GeographicLib::MGRS::Reverse(compact, reading.utm.zone, reading.utm.north, reading.utm.easting,
                               reading.utm.northing, precision, true);
  return reading;
}

// The X or Y letter of rule 5 at s[i]: 'X', 'Y' or 0; its length in len.
char GkLetter(std::string_view s, std::size_t i, std::size_t& len) {
  len = 1;
  if (i >= s.size()) return 0;
  const char c = Upper(s[i]);
  if (c == 'X' || c == 'Y') return c;
  len = 2;
  if (i + 1 >= s.size()) return 0;
  const auto a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(s[i + 1]);
  if ((a == 0xD0 && b == 0xA5) || (a == 0xD1 && b == 0x85)) return 'X';  // Х х
  if ((a == 0xD0 && b == 0xA3) || (a == 0xD1 && b == 0x83)) return 'Y';  // У у
  return 0;
}

// Rule 5, from the first letter at s[i].
GridReading ReadGk(std::string_view s, std::size_t i) {
  const char* const both = "Gauss-Krüger needs X and Y";
  GridReading reading;
  reading.system = GridSystem::kGaussKruger;
  char letters[2] = {0, 0};
  for (int part = 0; part < 2; ++part) {
    std::size_t len = 0;
    letters[part] = GkLetter(s, i, len);
    if (letters[part] == 0) throw GridError(both, s);
    i = SkipBlanks(s, i + len);
    if (i < s.size() && (s[i] == '=' || s[i] == ':')) i = SkipBlanks(s, i + 1);
    double& value = letters[part] == 'X' ? reading.gk.x : reading.gk.y;
    // X is negative south of the equator; Y never is.
    const bool minus = letters[part] == 'X' && i + 1 < s.size() && s[i] == '-' && IsDigit(s[i + 1]);
    const std::size_t end = ReadNumber(s, i + (minus ? 1 : 0), true, value, s);
    if (end == i + (minus ? 1 : 0)) {
      throw GridError(std::string("expected a number after ") + letters[part], s);
    }
    if (minus) value = -value;
    i = SkipBlanks(s, end);
    if (part == 0) {
      if (i < s.size() && (s[i] == ',' || s[i] == ';')) {
        i = SkipBlanks(s, i + 1);
      } else if (i == end && i < s.size()) {
        throw GridError(both, s);
      }
    }
  }
  if (i != s.size()) throw GridError("unexpected text after the position", s);
  if (letters[0] == letters[1]) throw GridError(both, s);
  const double zone = GkZoneOf(reading.gk);
  if (zone < kGkFirstZone || zone > kGkLastZone) {
    // (y may be any size: only a small zone number is named)
    throw GridError(zone < 100 ? "no Gauss-Krüger zone " + std::to_string(static_cast<int>(zone))
                               : std::string("no Gauss-Krüger zone"),
                    s);
  }
  const double offset = reading.gk.y - zone * 1e6;
  if (!(offset > kGkMinOffset && offset < kGkMaxOffset)) throw GridError("Y beyond its zone", s);
  if (!(std::fabs(reading.gk.x) <= kGkMaxX)) {
    throw GridError("X beyond the Gauss-Krüger range", s);
  }
  return reading;
}

void AppendFixed(std::string& out, double value, int decimals) {
  std::array<char, 64> buffer{};
  if (decimals == 0 && std::fabs(value) < 0x1p53) {
    // Whole metres, the common case, without the general formatting: the
    // nearest whole number, a tie to the even one (the rounding mode is
    // never changed here), as to_chars rounds; "-0" for a small negative.
    const double whole = std::nearbyint(value);
    char* p = buffer.data();
    if (std::signbit(whole)) *p++ = '-';
    p = std::to_chars(p, buffer.data() + buffer.size(),
                      static_cast<std::uint64_t>(std::fabs(whole)))
            .ptr;
    out.append(buffer.data(), p);
    return;
  }
  const auto [ptr, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                       std::chars_format::fixed, decimals);
  if (ec != std::errc()) throw GridError("a grid position out of range");
  out.append(buffer.data(), ptr);
}

void CheckDecimals(int decimals) {
  if (decimals < 0 || decimals > 3) throw GridError("grid decimals must be 0 to 3");
}

void CheckDigitPairs(int digitPairs) {
  if (digitPairs < 1 || digitPairs > 5) throw GridError("MGRS digit pairs must be 1 to 5");
}

}  // namespace

namespace {

GridReading ReadGrid(std::string_view text) {
  const std::size_t i = SkipBlanks(text, 0);
  if (i == text.size()) return {};
  if (IsDigit(text[i])) {
    const std::size_t zoneEnd = DigitsEnd(text, i);
    if (zoneEnd - i > 2 || zoneEnd == text.size() || !IsAsciiLetter(text[zoneEnd])) return {};
    int zone = 0;
    std::from_chars(text.data() + i, text.data() + zoneEnd, zone);
    const char letter = Upper(text[zoneEnd]);
    const std::size_t next = SkipBlanks(text, zoneEnd + 1);
    if (next < text.size() && IsAsciiLetter(text[next])) {
      if (zone < 1 || zone > 60) throw NoUtmZone(zone, text);
      return ReadMgrs(text, next, text.substr(i, zoneEnd + 1 - i));
    }
    if (next == zoneEnd + 1) return {};  // "55N37E", "37U": no blank after the letter
    return ReadUtm(text, next, zone, letter);
  }
  const char letter = Upper(text[i]);
  const bool upsBand = letter == 'A' || letter == 'B' || letter == 'Y' || letter == 'Z';
  const bool upsLetter = upsBand || letter == 'N' || letter == 'S';
  const std::size_t next = SkipBlanks(text, i + 1);
  if (upsBand && next < text.size() && IsAsciiLetter(text[next])) {
    return ReadMgrs(text, next, text.substr(i, 1));
  }
  const bool upsForm = upsLetter && next > i + 1 && next < text.size() && IsDigit(text[next]);
  std::size_t len = 0;
  if (GkLetter(text, i, len) == 0) {
    return upsForm ? ReadUtm(text, next, kUpsText, letter) : GridReading{};
  }
  if (!upsForm) return ReadGk(text, i);
  // "Y 2000000 2000000" is UPS; "Y 7412640 X 6182350" is Gauss-Krüger, and
  // where it has no UPS form either, the Gauss-Krüger error is the one.
  try {
    return ReadGk(text, i);
  } catch (const GridError&) {
    const GridReading ups = ReadUtm(text, next, kUpsText, letter);
    if (ups.system == GridSystem::kNone) throw;
    return ups;
  }
}

}  // namespace

GridReading ReadGridText(std::string_view text) {
  try {
    return ReadGrid(text);
  } catch (const GeographicLib::GeographicErr& e) {
    // MGRS::Reverse on a square or band it does not know, or a check of ours
    // that missed a case.
    throw GridError(e.what(), text);
  }
}

UtmPoint UtmFromGeo(GeoPoint wgs84) {
  if (!std::isfinite(wgs84.latitude) || !std::isfinite(wgs84.longitude)) {
    throw GridError("a position that is not finite");
  }
  UtmPoint utm;
  try {
    GeographicLib::UTMUPS::Forward(wgs84.latitude, wgs84.longitude, utm.zone, utm.north,
                                   utm.easting, utm.northing);
  } catch (const GeographicLib::GeographicErr& e) {
    throw GridError(e.what());
  }
  return utm;
}

GeoPoint GeoFromUtm(const UtmPoint& utm) {
  try {
    return ReverseUtm(utm);
  } catch (const GeographicLib::GeographicErr& e) {
    throw GridError(e.what());
  }
}

namespace {

// The number of text[at, end), as AppendFixed wrote it and ReadGridText
// reads it.
double WrittenValue(std::string_view text, std::size_t at, std::size_t end) {
  double value = 0;
  std::from_chars(text.data() + at, text.data() + end, value);
  return value;
}

// The decimals and digit pairs are checked by the callers. The letter names
// the position as written, rounded, since that is what a reader checks it
// against.
std::string UtmTextOf(const UtmPoint& utm, double latitude, int decimals) {
  // The zone and letter are filled in once the metres are written.
  const std::size_t eastingAt = utm.zone == 0 ? 2 : 4;
  std::string text(eastingAt, ' ');
  text.reserve(32);
  AppendFixed(text, utm.easting, decimals);
  const std::size_t eastingEnd = text.size();
  text += ' ';
  AppendFixed(text, utm.northing, decimals);
  const double writtenEasting = WrittenValue(text, eastingAt, eastingEnd);
  if (utm.zone == 0) {
    const bool west = writtenEasting < kUpsCentre;
    text[0] = utm.north ? (west ? 'Y' : 'Z') : (west ? 'A' : 'B');
    return text;
  }
  text[0] = static_cast<char>('0' + utm.zone / 10);  // two digits, as MGRS writes the zone
  text[1] = static_cast<char>('0' + utm.zone % 10);
  // A position kept in its own zone may lie beyond the bands (above 84°N,
  // below 80°S): its hemisphere then, so that the text reads back. Band S
  // is written N: S would read as the southern hemisphere (GeoConvert) or
  // not at all (ReadGridText). Within the bands, rounding moves a point far
  // less than the band's slack; beyond them, the slack may end between the
  // point and its written metres, which decide.
  if (latitude > 84 || latitude < -80) {
    const UtmPoint written{utm.zone, utm.north, writtenEasting,
                           WrittenValue(text, eastingEnd + 1, text.size())};
    latitude = GeoFromUtm(written).latitude;
  }
  const int band = LatitudeBand(latitude, utm.north);
  const char letter = kBands[static_cast<std::size_t>(band + 10)];
  text[2] = !InBand(latitude, band) ? (utm.north ? 'N' : 'S') : letter == 'S' ? 'N' : letter;
  return text;
}

std::string MgrsTextOf(const UtmPoint& utm, double latitude, int digitPairs) {
  std::string text;
  try {
    GeographicLib::MGRS::Forward(utm.zone, utm.north, utm.easting, utm.northing, latitude,
                                 digitPairs, text);
  } catch (const GeographicLib::GeographicErr& e) {
    throw GridError(e.what());
  }
  return text;
}

}  // namespace

std::string UtmText(GeoPoint wgs84, int decimals) {
  CheckDecimals(decimals);
  return UtmTextOf(UtmFromGeo(wgs84), wgs84.latitude, decimals);
}

std::string MgrsText(GeoPoint wgs84, int digitPairs) {
  CheckDigitPairs(digitPairs);
  return MgrsTextOf(UtmFromGeo(wgs84), wgs84.latitude, digitPairs);
}

std::string UtmTextInZone(const UtmPoint& utm, int decimals) {
  CheckDecimals(decimals);
  return UtmTextOf(utm, GeoFromUtm(utm).latitude, decimals);
}

std::string MgrsTextInZone(const UtmPoint& utm, int digitPairs) {
  CheckDigitPairs(digitPairs);
  return MgrsTextOf(utm, GeoFromUtm(utm).latitude, digitPairs);
}

std::string GkText(const GkPoint& gk, int decimals) {
  CheckDecimals(decimals);
  std::string text = "X=";
  AppendFixed(text, gk.x, decimals);
  text += " Y=";
  AppendFixed(text, gk.y, decimals);
  return text;
}

// ---------------------------------------------------------------------------
// SK-42 through PROJ.

Sk42::Sk42() = default;

Sk42::Sk42(Sk42Options options) : options_(std::move(options)) {}

ProjLibrary& Sk42::Proj() {
  if (proj_ == nullptr) {
    // One attempt: a library that cannot be loaded gives every later
    // conversion the same error without trying again.
    if (!projError_.empty()) throw GridError(projError_);
    try {
      proj_ = std::make_unique<ProjLibrary>(options_.projLibrary.empty() ? ProjLibrary::BuiltWith()
                                                                         : options_.projLibrary);
    } catch (const GridError& e) {
      projError_ = e.what();
      throw;
    }
  }
  return *proj_;
}

PJ_CONTEXT* Sk42::Context() {
  if (context_ == nullptr) {
    ProjLibrary& proj = Proj();
    context_ = proj.proj_context_create();
    if (context_ == nullptr) throw GridError("PROJ could not start");
    proj.proj_context_set_enable_network(context_, 0);
    // PROJ reports through our errors, never on stderr: a logger that drops
    // every message, as the log level alone does not hold (PROJ sets it
    // again as it reads its settings and makes objects).
    proj.proj_log_func(context_, nullptr, [](void*, int, const char*) {});
    proj.proj_log_level(context_, PJ_LOG_NONE);
    // No resource files either: the definitions below need none (no grid,
    // no database), and PROJ would otherwise open and read its database,
    // proj.db, for each object it makes. A search path where no file can
    // be finds none, whatever PROJ_DATA says.
    const char* const nowhere[] = {"/dev/null"};
    proj.proj_context_set_search_paths(context_, 1, nowhere);
  }
  return context_;
}

Sk42::~Sk42() {
  if (proj_ == nullptr) return;  // nothing was made
  for (PJ* zone : zones_) {
    if (zone != nullptr) proj_->proj_destroy(zone);
  }
  if (shift_ != nullptr) proj_->proj_destroy(shift_);
  if (context_ != nullptr) proj_->proj_context_destroy(context_);
}

// The operations are PROJ definitions held here rather than read from PROJ's
// database at each start: that read (of proj.db) is most of the work of a
// call that converts one position. Each is what the database gives for its
// EPSG code, less the steps around it that take and give degrees in
// latitude, longitude order: the steps below work on radians, longitude
// (easting) first, and the conversion of degrees and the order are handled
// here, which gives the same result with less work per point.

std::string_view Sk42ShiftDefinition() {
  // EPSG:5044 ("Pulkovo 1942 to WGS 84 (20)"), also without the steps that
  // keep the height aside and put it back: they change no latitude or
  // longitude, and no height is read.
  return "+proj=pipeline +step +proj=cart +ellps=krass "
         "+step +proj=helmert +x=23.57 +y=-140.95 +z=-79.8 +rx=0 +ry=-0.35 +rz=-0.79 +s=-0.22 "
         "+convention=coordinate_frame +step +inv +proj=cart +ellps=WGS84";
}

std::string GkZoneDefinition(int zone) {
  if (zone < kGkFirstZone || zone > kGkLastZone) throw GridError("no such Gauss-Krüger zone");
  // EPSG:28400 + zone from EPSG:4284: the zone's projection, its central
  // meridian written from -180 to 180 as the database writes it.
  const int meridian = zone * 6 - 3;
  return "+proj=tmerc +lat_0=0 +lon_0=" +
         std::to_string(meridian > 180 ? meridian - 360 : meridian) +
         " +k=1 +x_0=" + std::to_string(zone) + "500000 +y_0=0 +ellps=krass";
}

PJ* Sk42::Create(const std::string& definition) {
  PJ_CONTEXT* const context = Context();  // loads PROJ
  PJ* const pj = proj_->proj_create(context, definition.c_str());
  if (pj == nullptr) {
    const int error = proj_->proj_context_errno(context);
    const char* what = error != 0 ? proj_->proj_errno_string(error) : nullptr;
    throw GridError("PROJ cannot make " + definition + " (" +
                    (what != nullptr ? what : "no reason given") + ")");
  }
  return pj;
}

PJ* Sk42::Shift() {
  if (shift_ == nullptr) shift_ = Create(std::string(Sk42ShiftDefinition()));
  return shift_;
}

PJ* Sk42::Zone(int zone) {
  PJ*& pj = zones_.at(static_cast<std::size_t>(zone));
  if (pj == nullptr) pj = Create(GkZoneDefinition(zone));
  return pj;
}

namespace {

PJ_COORD Transform(const ProjLibrary& proj, PJ* pj, PJ_DIRECTION direction, double a, double b) {
  const PJ_COORD in{{a, b, 0, 0}};
  const PJ_COORD out = proj.proj_trans(pj, direction, in);
  if (!std::isfinite(out.v[0]) || !std::isfinite(out.v[1]) || out.v[0] == HUGE_VAL) {
    const int error = proj.proj_errno(pj);
    proj.proj_errno_reset(pj);
    const char* what = error != 0 ? proj.proj_errno_string(error) : nullptr;
    throw GridError(std::string("PROJ: ") + (what != nullptr ? what : "no result"));
  }
  return out;
}

// PROJ's own factor for degrees (unitconvert's "deg"): degrees are
// multiplied by it on the way in and divided by it on the way out.
constexpr double kRadiansPerDegree = 0.017453292519943296;

void CheckLatLon(GeoPoint p) {
  if (!(std::fabs(p.latitude) <= 90) || !(std::fabs(p.longitude) <= 360)) {
    throw GridError("a position beyond the globe");
  }
}

}  // namespace

GeoPoint Sk42::ShiftPoint(GeoPoint p, int direction) {
  CheckLatLon(p);
  PJ* shift = Shift();
  const auto pjDirection = static_cast<PJ_DIRECTION>(direction);
  const PJ_COORD c = Transform(*proj_, shift, pjDirection, p.longitude * kRadiansPerDegree,
                               p.latitude * kRadiansPerDegree);
  return {c.v[1] / kRadiansPerDegree, c.v[0] / kRadiansPerDegree};
}

GeoPoint Sk42::ToWgs84(GeoPoint sk42) { return ShiftPoint(sk42, PJ_FWD); }

GeoPoint Sk42::FromWgs84(GeoPoint wgs84) { return ShiftPoint(wgs84, PJ_INV); }

int Sk42::GkZone(double longitude) {
  if (!(std::fabs(longitude) <= 180)) throw GridError("a longitude beyond 180 degrees");
  const double east = longitude < 0 ? longitude + 360 : longitude;
  const int zone = static_cast<int>(std::floor(east / 6)) + 1;
  if (zone < kGkFirstZone || zone > kGkLastZone) {
    throw GridError("outside the Gauss-Krüger zones 4 to 32 (18°E to 168°W)");
  }
  return zone;
}

GkPoint Sk42::ToGk(GeoPoint sk42) {
  CheckLatLon(sk42);
  return ToGk(sk42, GkZone(sk42.longitude));
}

GkPoint Sk42::ToGk(GeoPoint sk42, int zone) {
  CheckLatLon(sk42);
  if (zone < kGkFirstZone || zone > kGkLastZone) {
    throw GridError("outside the Gauss-Krüger zones 4 to 32 (18°E to 168°W)");
  }
  PJ* const pj = Zone(zone);
  const PJ_COORD c = Transform(*proj_, pj, PJ_FWD, sk42.longitude * kRadiansPerDegree,
                               sk42.latitude * kRadiansPerDegree);
  return {c.v[1], c.v[0]};
}

GeoPoint Sk42::FromGk(const GkPoint& gk) {
  const double zone = GkZoneOf(gk);
  if (!(zone >= kGkFirstZone && zone <= kGkLastZone)) throw GridError("no such Gauss-Krüger zone");
  PJ* const pj = Zone(static_cast<int>(zone));
  const PJ_COORD c = Transform(*proj_, pj, PJ_INV, gk.y, gk.x);
  const GeoPoint point{c.v[1] / kRadiansPerDegree, c.v[0] / kRadiansPerDegree};
  // Maps show a neighbouring zone's grid up to 2° beyond a zone's edge; a
  // point farther out is no position written in that zone (X and Y swapped,
  // or a wrong zone), however far the projection reaches.
  const double central = zone * 6 - 3;
  if (std::fabs(point.latitude) < kGkNoLongitudeFrom &&
      std::fabs(std::remainder(point.longitude - central, 360.0)) > kGkMaxFromCentral) {
    throw GridError("more than 3° outside Gauss-Krüger zone " +
                    std::to_string(static_cast<int>(zone)) + " (X and Y swapped?)");
  }
  return point;
}

}  // namespace vistopa
