/*
 * Reads and writes azimuths in degrees, mils, degrees-minutes-seconds and divisions, as well as
 * distances and YYYY-MM-DD dates. It also wraps GeographicLib for geodesic problems on WGS84 and
 * for meridian convergence in Gauss-Krüger and UTM/UPS grids. Text that cannot be read raises
 * GeodesyError quoting the whole input, and grid problems raise GridError. Reading returns
 * degrees. Writing an azimuth first folds it into 0 up to 360 with NormalAzimuth and writes a
 * value that rounds to the full circle as 0, so a written azimuth reads back within its rounding.
 */
#include "geodesy/geodesy.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/TransverseMercator.hpp>
#include <GeographicLib/UTMUPS.hpp>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>

namespace vistopa {

GeodesyError::GeodesyError(std::string_view problem) : Error(std::string(problem)) {}

// Quotes the text read: problem "no angle" with text "x" gives: no angle in "x".
GeodesyError::GeodesyError(std::string_view problem, std::string_view text)
    : Error(std::string(problem) + " in \"" + std::string(text) + "\"") {}

double NormalAzimuth(double degrees) {
  // fmod keeps the sign of its argument, so -90 stays -90 here and becomes 270 below; 720 gives 0.
  double a = std::fmod(degrees, 360.0);
  if (a < 0) a += 360.0;
  // -1e-20 + 360 is 360; and -0 is written as 0.
  if (a >= 360.0 || a == 0.0) a = 0.0;
  return a;
}

// GeographicLib gives the distance in metres and azimuths from -180 to 180, and both azimuths are
// folded to 0 up to 360. azimuthB is the direction of travel at b.
GeodesicLine SolveInverse(GeoPoint a, GeoPoint b) {
  GeodesicLine line;
  GeographicLib::Geodesic::WGS84().Inverse(a.latitude, a.longitude, b.latitude, b.longitude,
                                           line.distance, line.azimuthA, line.azimuthB);
  line.azimuthA = NormalAzimuth(line.azimuthA);
  line.azimuthB = NormalAzimuth(line.azimuthB);
  return line;
}

GeodesicEnd SolveDirect(GeoPoint a, double azimuth, double distance) {
  GeodesicEnd end;
  GeographicLib::Geodesic::WGS84().Direct(a.latitude, a.longitude, azimuth, distance,
                                          end.point.latitude, end.point.longitude, end.azimuth);
  end.azimuth = NormalAzimuth(end.azimuth);
  return end;
}

double GkConvergence(GeoPoint sk42) { return GkConvergence(sk42, Sk42::GkZone(sk42.longitude)); }

// The zone's central meridian is zone * 6 - 3 degrees, so zone 7 projects about 39 degrees east.
// The checks are negated so that a NaN latitude fails them too.
double GkConvergence(GeoPoint sk42, int zone) {
  if (zone < 4 || zone > 32) throw GridError("no Gauss-Krüger zone " + std::to_string(zone));
  if (!(std::fabs(sk42.latitude) <= 90)) throw GridError("latitude beyond 90 degrees");
  if (!std::isfinite(sk42.longitude)) throw GridError("not a position on the earth");
  // Krassowsky 1940, scale 1 on the central meridian, as the SK-42 zones.
  const GeographicLib::TransverseMercator krassowsky(6378245.0, 1 / 298.3, 1.0);
  double x = 0, y = 0, gamma = 0, k = 0;
  // gamma is the convergence in degrees, from a transverse Mercator projection on Krassowsky's
  // ellipsoid.
  krassowsky.Forward(zone * 6.0 - 3.0, sk42.latitude, sk42.longitude, x, y, gamma, k);
  return gamma;
}

namespace {

// setZone as GeographicLib's UTMUPS takes it: a zone, or STANDARD.
double UtmGamma(GeoPoint wgs84, int setZone) {
  // Negated so that NaN fails as well as values beyond 90.
  if (!(std::fabs(wgs84.latitude) <= 90) || !std::isfinite(wgs84.longitude)) {
    throw GridError("not a position on the earth");
  }
  int zone = 0;
  bool north = true;
  double x = 0, y = 0, gamma = 0, k = 0;
  // GeographicLib's exceptions, such as for a zone that does not suit the position, become a
  // GridError with the same message.
  try {
    GeographicLib::UTMUPS::Forward(wgs84.latitude, wgs84.longitude, zone, north, x, y, gamma, k,
                                   setZone);
  } catch (const std::exception& e) {
    throw GridError(e.what());
  }
  return gamma;
}

}  // namespace

double UtmConvergence(GeoPoint wgs84) { return UtmGamma(wgs84, GeographicLib::UTMUPS::STANDARD); }

double UtmConvergence(GeoPoint wgs84, int zone) {
  // Zone 0 is GeographicLib's UPS for the polar regions; 1 to 60 are UTM zones.
  if (zone < 0 || zone > 60) throw GridError("no UTM zone " + std::to_string(zone));
  return UtmGamma(wgs84, zone);
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The UTF-8 character at text[i], for a message: all its bytes, or the byte
// alone where they do not make a character.
std::string CharacterAt(std::string_view text, std::size_t i) {
  // Lead bytes C2 to DF start two bytes, E0 to EF three and F0 to F4 four. Any other byte, or a
  // run with a missing or wrong continuation byte, is given alone; "°" is C2 B0 and comes out
  // whole. i must lie inside text.
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length = 1;
  if (lead >= 0xC2 && lead < 0xE0) {
    length = 2;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    length = 4;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
      return std::string(1, text[i]);
    }
  }
  return std::string(text.substr(i, length));
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian rule: 2000 is a leap year and 1900 is not. month must be 1 to 12.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Digits written from an integer, at least `width` of them.
std::string Digits(std::int64_t value, int width) {
  // Digits(5, 2) gives "05"; a longer value is kept whole.
  std::string s = std::to_string(value);
  if (static_cast<int>(s.size()) < width)
    s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
  return s;
}

// "." and the decimals of numerator / denominator (below one), without
// trailing zeros; nothing for zero.
std::string Decimals(std::int64_t numerator, std::int64_t denominator) {
  std::string s;
  // Long division, one digit a step, stopping when the remainder is zero: 25 / 100 gives "2" with
  // 50 left, then "5" with 0, so ".25". numerator must be below denominator for each step to give
  // one digit.
  while (numerator != 0) {
    numerator *= 10;
    s += static_cast<char>('0' + numerator / denominator);
    numerator %= denominator;
  }
  return s.empty() ? s : "." + s;
}

constexpr std::string_view kDegreeMarks[] = {"°", "d"};
constexpr std::string_view kMinuteMarks[] = {"′", "'", "m"};
constexpr std::string_view kSecondMarks[] = {"″", "\"", "s"};

// The place (0 degrees, 1 minutes, 2 seconds) of the mark at the start of
// s, and its length; -1 for none.
int MarkAt(std::string_view s, std::size_t& length) {
  const std::string_view* lists[] = {kDegreeMarks, kMinuteMarks, kSecondMarks};
  const std::size_t sizes[] = {std::size(kDegreeMarks), std::size(kMinuteMarks),
                               std::size(kSecondMarks)};
  for (int place = 0; place < 3; ++place) {
    for (std::size_t k = 0; k < sizes[place]; ++k) {
      if (s.starts_with(lists[place][k])) {
        length = lists[place][k].size();
        return place;
      }
    }
  }
  return -1;
}

// Reads parts as runs of digits and dots, each followed by an optional mark and separated by
// blanks or colons, which a marked part may do without. An unmarked part takes the place after the
// previous one; a mark may skip ahead but never go back. "45 30 15" reads 45 + 30/60 + 15/3600 =
// 45.50417 degrees, "10:30" reads 10.5, and "12°5″" leaves minutes at 0.
double ReadDms(std::string_view whole, const NumberTextSettings& settings) {
  const std::string_view text = TrimBlanks(whole);
  double parts[3] = {0, 0, 0};
  bool decimals[3] = {false, false, false};
  int next = 0;  // the place the next part takes
  int last = -1;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    while (i < text.size() && (IsDigit(text[i]) || text[i] == '.')) ++i;
    if (i == start) {
      throw GeodesyError("unexpected \"" + CharacterAt(text, i) + "\"", whole);
    }
    const std::string_view number = text.substr(start, i - start);
    std::size_t markLength = 0;
    const int mark = MarkAt(text.substr(i), markLength);
    int place = next;
    if (mark >= 0) {
      // "30′ 10°" fails here: the minutes already moved next to 2.
      if (mark < next) throw GeodesyError("the parts out of order", whole);
      place = mark;
      i += markLength;
    }
    if (place > 2) throw GeodesyError("more than degrees, minutes and seconds", whole);
    // The check runs only when a further part is read, so "45.5 30" fails while "45 30.5" passes
    // it.
    if (last >= 0 && decimals[last]) throw GeodesyError("decimals before the last part", whole);
    parts[place] = TextToNumber(number, settings);
    decimals[place] = number.find('.') != std::string_view::npos;
    last = place;
    next = place + 1;
    // Text right after an unmarked number, as in "12x", has no separator and fails; after a mark
    // the next number may follow directly.
    if (i < text.size()) {
      if (text[i] == ' ' || text[i] == ':' || text[i] == '\t') {
        while (i < text.size() && (text[i] == ' ' || text[i] == ':' || text[i] == '\t')) ++i;
      } else if (mark < 0) {
        throw GeodesyError("unexpected \"" + CharacterAt(text, i) + "\"", whole);
      }
    }
  }
  // Empty or blank text leaves last at -1.
  if (last < 0) throw GeodesyError("no angle", whole);
  if (parts[1] >= 60) throw GeodesyError("minutes must be below 60", whole);
  if (parts[2] >= 60) throw GeodesyError("seconds must be below 60", whole);
  const double degrees = parts[0] + parts[1] / 60.0 + parts[2] / 3600.0;
  if (!(degrees <= 360)) throw GeodesyError("an azimuth is 0 to 360 degrees", whole);
  return degrees;
}

double ReadDivisions(std::string_view whole, const NumberTextSettings& settings) {
  const std::string_view text = TrimBlanks(whole);
  const std::size_t dash = text.find('-');
  const char* const form = "divisions are written H-RR, as 45-30 or 0-01";
  // The hundreds before the dash are one or two digits. The part after it is two digits,
  // optionally followed by a dot and at least one more digit, as in "45-30.5".
  if (dash == std::string_view::npos || dash == 0 || dash > 2) throw GeodesyError(form, whole);
  const std::string_view hundreds = text.substr(0, dash);
  const std::string_view rest = text.substr(dash + 1);
  for (const char c : hundreds) {
    if (!IsDigit(c)) throw GeodesyError(form, whole);
  }
  if (rest.size() < 2 || !IsDigit(rest[0]) || !IsDigit(rest[1])) throw GeodesyError(form, whole);
  if (rest.size() > 2) {
    if (rest[2] != '.' || rest.size() == 3) throw GeodesyError(form, whole);
    for (const char c : rest.substr(3)) {
      if (!IsDigit(c)) throw GeodesyError(form, whole);
    }
  }
  // "45-30" gives 45 * 100 + 30 = 4530 divisions, times 0.06 is 271.8 degrees; 60-00 is 6000
  // divisions, the full circle.
  const double divisions = TextToNumber(hundreds, settings) * 100.0 + TextToNumber(rest, settings);
  if (!(divisions <= 6000)) throw GeodesyError("an azimuth is 0-00 to 60-00", whole);
  return divisions * 0.06;
}

std::string NumberText(double value, const NumberTextSettings& settings) {
  return NumberToText(value, settings);
}

// The text of an angle of 0 up to 360 degrees (or of a magnitude).
std::string UnsignedText(double degrees, AngleUnit unit, const NumberTextSettings& settings,
                         bool azimuth) {
  switch (unit) {
    case AngleUnit::kDegrees:
      return NumberText(degrees, settings);
    case AngleUnit::kMils:
      // 160/9 mils a degree: 360 degrees is 6400 mils.
      return NumberText(degrees * 160.0 / 9.0, settings);
    case AngleUnit::kDms: {
      constexpr std::int64_t kPerSecond = 1000000;
      constexpr std::int64_t kPerDegree = 3600 * kPerSecond;
      // Rounded once to whole millionths of a second, so no carry can leave 60 seconds: 12.5
      // degrees is 45000000000 units, giving 12, 30 and 0, so "12°30′00″". For an azimuth the full
      // circle is written as 0.
      std::int64_t units = std::llround(degrees * static_cast<double>(kPerDegree));
      if (azimuth && units == 360 * kPerDegree) units = 0;
      const std::int64_t d = units / kPerDegree;
      const std::int64_t m = units % kPerDegree / (60 * kPerSecond);
      const std::int64_t s = units % (60 * kPerSecond);
      return std::to_string(d) + "°" + Digits(m, 2) + "′" + Digits(s / kPerSecond, 2) +
             Decimals(s % kPerSecond, kPerSecond) + "″";
    }
    case AngleUnit::kDivisions: {
      // Hundredths of a division: 271.8 degrees is 453000, split into 45 and 3000, so "45-30".
      // 600000 is the full circle, written as 0 for an azimuth.
      std::int64_t hundredths = std::llround(degrees / 0.06 * 100.0);
      if (azimuth && hundredths == 600000) hundredths = 0;
      const std::int64_t rest = hundredths % 10000;
      return std::to_string(hundredths / 10000) + "-" + Digits(rest / 100, 2) +
             Decimals(rest % 100, 100);
    }
  }
  return {};
}

}  // namespace

double ReadAzimuth(std::string_view text, AngleUnit unit, const NumberTextSettings& settings) {
  switch (unit) {
    case AngleUnit::kDegrees: {
      const double degrees = TextToNumber(text, settings);
      // The negated test also refuses NaN.
      if (!(degrees >= 0 && degrees <= 360)) {
        throw GeodesyError("an azimuth is 0 to 360 degrees", text);
      }
      return degrees;
    }
    case AngleUnit::kMils: {
      const double mils = TextToNumber(text, settings);
      if (!(mils >= 0 && mils <= 6400)) throw GeodesyError("an azimuth is 0 to 6400 mils", text);
      // 6400 mils is 360 degrees.
      return mils * 9.0 / 160.0;
    }
    case AngleUnit::kDms:
      return ReadDms(text, settings);
    case AngleUnit::kDivisions:
      return ReadDivisions(text, settings);
  }
  return 0;
}

char* AzimuthText(double degrees, AngleUnit unit, const NumberTextSettings& settings, char* out) {
  const double azimuth = NormalAzimuth(degrees);
  if (unit == AngleUnit::kDegrees || unit == AngleUnit::kMils) {
    const bool mils = unit == AngleUnit::kMils;
    // Returns the end of the written text, as NumberToText does for what it writes into out.
    char* const end = NumberToText(mils ? azimuth * 160.0 / 9.0 : azimuth, settings, out);
    // A hair below the full circle rounds to it in 15 digits.
    if (std::string_view(out, static_cast<std::size_t>(end - out)) == (mils ? "6400" : "360")) {
      *out = '0';
      // Writes '0' over the first byte and returns the end after it, so the text is just "0".
      return out + 1;
    }
    return end;
  }
  // At most "359°59′59.999999″" or "59-99.99": well within the room.
  const std::string text = UnsignedText(azimuth, unit, settings, true);
  return std::copy(text.begin(), text.end(), out);
}

std::string AzimuthText(double degrees, AngleUnit unit, const NumberTextSettings& settings) {
  char text[kAngleTextRoom];
  // The text runs from the buffer's start to the end pointer returned.
  return std::string(text, AzimuthText(degrees, unit, settings, text));
}

std::string AngleText(double degrees, AngleUnit unit, const NumberTextSettings& settings) {
  if (unit == AngleUnit::kDegrees || unit == AngleUnit::kMils) {
    return UnsignedText(degrees, unit, settings, false);
  }
  // The minus goes before the whole magnitude rather than into each part, so -1.5 degrees is
  // "-1°30′00″".
  const std::string magnitude = UnsignedText(std::fabs(degrees), unit, settings, false);
  // A value that rounds to nothing has no sign.
  const bool zero = magnitude == "0°00′00″" || magnitude == "0-00";
  // -1e-12 degrees rounds to "0°00′00″" and is written without a minus.
  return degrees < 0 && !zero ? "-" + magnitude : magnitude;
}

double ReadDistance(std::string_view text, const NumberTextSettings& settings) {
  const double metres = TextToNumber(text, settings);
  // Refuses negatives, infinity and NaN.
  if (!(metres >= 0 && metres < HUGE_VAL)) {
    throw GeodesyError("a distance is a finite number of metres, 0 or more", text);
  }
  if (metres > kMaxDistance) {
    throw GeodesyError("a distance is at most 100000000 metres (100 000 km)", text);
  }
  return metres;
}

CalendarDate ReadDate(std::string_view text) {
  // Exactly ten characters, with dashes at 4 and 7 and digits elsewhere; no sign, blanks or short
  // fields.
  const bool form = text.size() == 10 && text[4] == '-' && text[7] == '-' && IsDigit(text[0]) &&
                    IsDigit(text[1]) && IsDigit(text[2]) && IsDigit(text[3]) && IsDigit(text[5]) &&
                    IsDigit(text[6]) && IsDigit(text[8]) && IsDigit(text[9]);
  if (!form) throw GeodesyError("a date is YYYY-MM-DD", text);
  auto number = [&](std::size_t from, std::size_t count) {
    int n = 0;
    for (std::size_t k = from; k < from + count; ++k) n = n * 10 + (text[k] - '0');
    return n;
  };
  // Any year from 0000 to 9999 passes, but month and day are checked against the calendar, so a
  // 29th of February passes only in a leap year.
  const CalendarDate date{number(0, 4), number(5, 2), number(8, 2)};
  if (date.month < 1 || date.month > 12 || date.day < 1 ||
      date.day > DaysInMonth(date.year, date.month)) {
    throw GeodesyError("no such day", text);
  }
  return date;
}

std::string DateText(const CalendarDate& date) {
  // Years are padded to four digits, so a date read from text writes back the same text.
  return Digits(date.year, 4) + "-" + Digits(date.month, 2) + "-" + Digits(date.day, 2);
}

double DecimalYear(const CalendarDate& date) {
  int dayOfYear = date.day;
  for (int m = 1; m < date.month; ++m) dayOfYear += DaysInMonth(date.year, m);
  const int days = DaysInMonth(date.year, 2) == 29 ? 366 : 365;
  // Day of year minus one, over the year's length: in a leap year, month 3 day 1 is day 61, giving
  // year + 60/366, about year + 0.164.
  return date.year + (dayOfYear - 1) / static_cast<double>(days);
}

}  // namespace vistopa
