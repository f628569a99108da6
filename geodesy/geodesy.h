// Distance and direction on the WGS 84 ellipsoid, the meridian convergence
// of the map grids, dates for the magnetic model, and the angle units a
// field worker reads azimuths in.
//
// Geodesics are GeographicLib's (Geodesic: exact to a few nanometres, near
// antipodes too); the convergence is GeographicLib's TransverseMercator on the
// Krassowsky ellipsoid for Gauss-Krüger (SK-42) and UTMUPS for UTM/UPS.
// Every azimuth is clockwise from north in degrees; the convergence is the
// angle from true north clockwise to grid north, so that an azimuth less the
// convergence is the direction angle of the grid.
//
// (The text forms of angles and dates are below the declarations, as rules
// and as worked examples.)
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "errors/error.h"
#include "grids/grids.h"
#include "numtext/numtext.h"

namespace vistopa {

// Raised for an angle, a distance or a date that cannot be read or used;
// the message is "<problem> in "<text>"" for a text, or the problem alone.
class GeodesyError : public Error {
 public:
  explicit GeodesyError(std::string_view problem);
  GeodesyError(std::string_view problem, std::string_view text);
};

// The geodesic from a to b: its length in metres, the azimuth at a and the
// azimuth at b (the direction of travel on arrival), both from 0 up to 360.
struct GeodesicLine {
  double distance = 0.0;
  double azimuthA = 0.0;
  double azimuthB = 0.0;
};
GeodesicLine SolveInverse(GeoPoint a, GeoPoint b);

// The point reached from a along the geodesic that leaves it at azimuth
// (any degrees), after distance metres, and the azimuth there (0 up to 360);
// its longitude from -180 to 180.
struct GeodesicEnd {
  GeoPoint point;
  double azimuth = 0.0;
};
GeodesicEnd SolveDirect(GeoPoint a, double azimuth, double distance);

// An azimuth brought into 0 up to 360 (never 360 itself).
double NormalAzimuth(double degrees);

// The meridian convergence in degrees, east positive.
// Gauss-Krüger: of an SK-42 position, in the zone of its longitude
// (Sk42::GkZone); throws GridError outside zones 4 to 32.
// UTM/UPS: of a WGS 84 position, in its standard zone (UPS beyond 84°N and
// 80°S); throws GridError where UtmFromGeo does.
// With a zone (Gauss-Krüger 4 to 32; UTM 1 to 60, 0 for UPS), in that zone:
// a position written in a neighbouring zone's grid, as a map near a zone's
// edge carries it, has that grid's north. Throws GridError for another zone
// or a position too far outside it.
double GkConvergence(GeoPoint sk42);
double GkConvergence(GeoPoint sk42, int zone);
double UtmConvergence(GeoPoint wgs84);
double UtmConvergence(GeoPoint wgs84, int zone);

// A calendar date of the Gregorian calendar.
struct CalendarDate {
  int year = 0;
  int month = 0;
  int day = 0;
};

// Reads YYYY-MM-DD (rule 5 below). Throws GeodesyError.
CalendarDate ReadDate(std::string_view text);
std::string DateText(const CalendarDate& date);
// The date as the magnetic models count time: year + (day of the year - 1) /
// (days in the year), so 2025-01-01 is 2025.0 and 2028-07-02 (a leap year) is 2028.5.
double DecimalYear(const CalendarDate& date);

// How angles are read and written.
enum class AngleUnit {
  kDegrees,    // decimal degrees
  kDms,        // degrees, minutes and seconds
  kDivisions,  // деления угломера: 6000 to the circle, "45-30"
  kMils,       // NATO mils: 6400 to the circle
};

// Reads an azimuth, 0 to 360 degrees, in the unit (rules 1 to 4 below);
// returns degrees. Throws GeodesyError.
double ReadAzimuth(std::string_view text, AngleUnit unit, const NumberTextSettings& settings);

// The text of an azimuth (brought into 0 up to 360 first) and of a signed
// angle such as a declination, in the unit (rule 6 below).
std::string AzimuthText(double degrees, AngleUnit unit, const NumberTextSettings& settings);
std::string AngleText(double degrees, AngleUnit unit, const NumberTextSettings& settings);

// The text of an azimuth written to out, which must have room for
// kAngleTextRoom bytes (no NUL is written); returns the end of the text.
// The same text as above, without a string made for it: for a long run of
// lines.
constexpr std::size_t kAngleTextRoom = kNumberTextRoom;
char* AzimuthText(double degrees, AngleUnit unit, const NumberTextSettings& settings, char* out);

// The longest distance a destination is solved for: 100 000 km, two and a
// half times round the earth. GeographicLib rounds the geodesic's arc to a
// relative 1e-16 or so, which moves the point reached by about 3e-16 of the
// distance: 30 nm here, of the order of the geodesic's own accuracy, but 4 m
// at 1e16 m and tens of kilometres at 1e20 m.
inline constexpr double kMaxDistance = 1e8;

// Reads a distance in metres: a number (TextToNumber), 0 to kMaxDistance.
// Throws GeodesyError.
double ReadDistance(std::string_view text, const NumberTextSettings& settings);

}  // namespace vistopa

// Text forms
// ----------
// 1. deg: a number as TextToNumber reads it, 0 to 360.
// 2. dms: degrees, then optional minutes, then optional seconds, each a
//    number followed by its mark (degrees ° or d, minutes ′ ' or m, seconds
//    ″ " or s), or, without marks, numbers separated by blanks or colons
//    ("270 30 15", "270:30:15"). Degrees and minutes are whole; only the last
//    part may have decimals; minutes and seconds below 60; 0 to 360 degrees
//    in all.
// 3. du (деления угломера, 6000 to the circle, 0-01 = 0.06°): the hundreds,
//    0 to 60, a "-" and the rest in two digits with optional decimals
//    ("45-30" is 4530, 271.8°; "0-01"; "45-30.5"); at most 60-00.
// 4. mil (NATO mils, 6400 to the circle): a number as in rule 1, 0 to 6400.
//    Blanks around a text do not count; anything else is an error.
// 5. A date is YYYY-MM-DD, a day that the calendar has. A distance is a
//    number as TextToNumber reads it, 0 to 100000000 metres (kMaxDistance).
// 6. Written forms: deg and mil as NumberToText writes the number; dms as
//    D°MM′SS.ssssss″ rounded to a millionth of a second (trailing zeros and
//    a bare "." left out); du as H-RR rounded to a hundredth of a division
//    (trailing zeros left out). An azimuth that rounds to the full circle is
//    written as 0; a negative angle has a "-" in front.
//
// Worked examples (geodesy_test.cpp checks every line of this block, in
// order). "read <unit> <text>" gives the degrees, "azimuth <unit> <degrees>"
// and "angle <unit> <degrees>" the written text, "date <text>" the decimal
// year, "distance <text>" the metres.
// BEGIN EXAMPLES
//   read deg 271.8                -> 271.8
//   read deg 360                  -> 360
//   read deg 361                  -> error: an azimuth is 0 to 360 degrees
//   read deg -1                   -> error: an azimuth is 0 to 360 degrees
//   read deg 1e400                -> error: an azimuth is 0 to 360 degrees
//   read deg 27o                  -> error: "27o" is an invalid float
//   read dms 271°48′              -> 271.8
//   read dms 271°48′00″           -> 271.8
//   read dms 10°30'36"            -> 10.51
//   read dms 10d30m36s            -> 10.51
//   read dms 10 30 36             -> 10.51
//   read dms 10:30:36             -> 10.51
//   read dms 10°30.6′             -> 10.51
//   read dms 10°36″               -> 10.01
//   read dms 10.5°30′             -> error: decimals before the last part
//   read dms 10°60′               -> error: minutes must be below 60
//   read dms 361°                 -> error: an azimuth is 0 to 360 degrees
//   read dms 10′30°               -> error: the parts out of order
//   read dms 10 30 36 5           -> error: more than degrees, minutes and seconds
//   read dms 10°x                 -> error: unexpected "x"
//   read du 45-30                 -> 271.8
//   read du 0-01                  -> 0.06
//   read du 60-00                 -> 360
//   read du 45-30.5               -> 271.83
//   read du 7-5                   -> error: divisions are written H-RR, as 45-30 or 0-01
//   read du 4530                  -> error: divisions are written H-RR, as 45-30 or 0-01
//   read du 61-00                 -> error: an azimuth is 0-00 to 60-00
//   read du 60-01                 -> error: an azimuth is 0-00 to 60-00
//   read mil 4832                 -> 271.8
//   read mil 6401                 -> error: an azimuth is 0 to 6400 mils
//   azimuth deg 271.8             -> 271.8
//   azimuth deg -90               -> 270
//   azimuth deg 360               -> 0
//   azimuth deg 359.99999999999994 -> 0
//   azimuth dms 271.8             -> 271°48′00″
//   azimuth dms 10.51             -> 10°30′36″
//   azimuth dms 320.09751788      -> 320°05′51.064368″
//   azimuth dms 359.9999999999    -> 0°00′00″
//   azimuth du 271.8              -> 45-30
//   azimuth du 0.06               -> 0-01
//   azimuth du 271.83             -> 45-30.5
//   azimuth du 359.9999           -> 0-00
//   azimuth mil 271.8             -> 4832
//   azimuth mil 359.99999999999994 -> 0
//   angle deg -11.25              -> -11.25
//   angle dms -11.25              -> -11°15′00″
//   angle du -11.25               -> -1-87.5
//   angle du 0                    -> 0-00
//   angle mil -11.25              -> -200
//   date 2025-01-01               -> 2025
//   date 2028-07-02               -> 2028.5
//   date 2028-12-31               -> 2028.99726775956
//   date 2025-02-29               -> error: no such day
//   date 2025-2-28                -> error: a date is YYYY-MM-DD
//   date 28.02.2025               -> error: a date is YYYY-MM-DD
//   distance 1500.5               -> 1500.5
//   distance 100000000            -> 100000000
//   distance 100000000.01         -> error: a distance is at most 100000000 metres (100 000 km)
//   distance 1e20                 -> error: a distance is at most 100000000 metres (100 000 km)
//   distance -1                   -> error: a distance is a finite number of metres, 0 or more
// END EXAMPLES
