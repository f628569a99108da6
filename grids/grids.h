// Map grids: UTM/UPS and MGRS on WGS 84, and the Gauss-Krüger grid of
// SK-42 (Pulkovo 1942, Krassowsky ellipsoid) with its datum shift to WGS 84.
//
// UTM/UPS and MGRS are GeographicLib's (UTMUPS, MGRS): the standard zones
// with the Norway and Svalbard exceptions, UPS beyond 84°N and 80°S.
// SK-42 <-> WGS 84 is PROJ's EPSG:5044, "Pulkovo 1942 to WGS 84 (20)" (the
// GOST R 51794-2008 parameters), always that one operation and never one
// that PROJ would pick by the point's area. The Gauss-Krüger zones are
// EPSG:28404 to 28432 (6° zones, scale 1, false easting
// zone x 1,000,000 + 500,000).
//
// (The text forms are below the declarations, as rules and as worked
// examples.)
#pragma once

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "errors/error.h"

// PROJ's handles, declared here so that this header needs no PROJ header.
struct pj_ctx;
struct PJconsts;

namespace vistopa {

// Raised for a text that is no grid position or a position that no grid
// holds; the message is
//   <problem> in "<text>"
// with the text exactly as passed (or, for a position, the problem alone).
class GridError : public Error {
 public:
  explicit GridError(std::string_view problem);
  GridError(std::string_view problem, std::string_view text);
};

// Latitude and longitude in degrees, in whichever datum the caller says.
struct GeoPoint {
  double latitude = 0.0;
  double longitude = 0.0;
};

// A UTM position (zone 1 to 60) or a UPS one (zone 0), WGS 84, in metres.
struct UtmPoint {
  int zone = 0;
  bool north = true;
  double easting = 0.0;
  double northing = 0.0;
};

// A Gauss-Krüger position on SK-42, in metres as Russian maps write it: x is
// the northing, y the easting with the zone in front
// (y = zone x 1,000,000 + 500,000 + the distance east of the zone's meridian).
struct GkPoint {
  double x = 0.0;
  double y = 0.0;
};

// The zone a Gauss-Krüger easting names: the whole millions of y (a double,
// since y as typed may be of any size).
inline double GkZoneOf(const GkPoint& gk) { return std::floor(gk.y / 1e6); }

// UTM/UPS from WGS 84 latitude and longitude in the standard zone, and
// back. Throws GridError for a latitude beyond 90 degrees, a position beyond
// the zone's range, or anything not finite.
UtmPoint UtmFromGeo(GeoPoint wgs84);
GeoPoint GeoFromUtm(const UtmPoint& utm);

// The grid positions that a text can name.
enum class GridSystem { kNone, kUtm, kMgrs, kGaussKruger };

// What ReadGridText found.
//   kNone: the text has none of the grid forms (it may be geographic).
//   kUtm, kMgrs: utm holds the position (for MGRS, the centre of its square).
//   kGaussKruger: gk holds it.
// A text that starts like a grid form but breaks a rule throws GridError.
struct GridReading {
  GridSystem system = GridSystem::kNone;
  UtmPoint utm;
  GkPoint gk;
};
GridReading ReadGridText(std::string_view text);

// The printed forms. decimals: 0 to 3 digits after the metres.
// UtmText throws GridError where UtmFromGeo does.
std::string UtmText(GeoPoint wgs84, int decimals);
std::string GkText(const GkPoint& gk, int decimals);
// digitPairs: 1 (10 km) to 5 (1 m). The square that holds the point: its
// digits are cut, not rounded, as MGRS has it.
std::string MgrsText(GeoPoint wgs84, int digitPairs);
// The same forms of a UTM/UPS position as it stands, in its own zone and
// with its own metres (the band letter from its latitude): a UTM or MGRS
// text written again as UTM or MGRS keeps them, as GeoConvert does, and
// never loses a metre on the way through latitude and longitude.
std::string UtmTextInZone(const UtmPoint& utm, int decimals);
std::string MgrsTextInZone(const UtmPoint& utm, int digitPairs);

class ProjLibrary;

// The PROJ definitions that Sk42 converts with, held in the program so that a
// call reads no database: EPSG:5044's steps, and the projection of the
// Gauss-Krüger zone 4 to 32 (EPSG:28404 to 28432; GkZoneDefinition throws
// GridError for any other zone). Each takes and gives radians (metres for a
// projection), longitude or easting first: exactly the steps between the
// degree and axis-order steps of what PROJ's database gives for the EPSG
// code (the height kept aside and put back, around the shift, left out).
std::string_view Sk42ShiftDefinition();
std::string GkZoneDefinition(int zone);

// How an Sk42 finds PROJ.
struct Sk42Options {
  // The PROJ library, as the dynamic linker takes it: a file name looked for
  // where it looks (LD_LIBRARY_PATH, then the system's folders), or a path.
  // Empty: the library this program was built with.
  std::string projLibrary;
};

// SK-42: the datum shift and the Gauss-Krüger zones, through PROJ. PROJ
// itself is loaded the first time a conversion needs it, so a program that
// converts no SK-42 never loads it; where it cannot be loaded, every
// conversion below throws GridError naming the library (GkZone, which needs
// no PROJ, still works). Each PROJ object (the context too) is made the first
// time it is needed and kept until this object is destroyed; one Sk42 serves
// a whole run. Not for two threads at once.
class Sk42 {
 public:
  Sk42();
  explicit Sk42(Sk42Options options);
  ~Sk42();
  Sk42(const Sk42&) = delete;
  Sk42& operator=(const Sk42&) = delete;

  // EPSG:5044 and its inverse. Throws GridError where PROJ fails.
  GeoPoint ToWgs84(GeoPoint sk42);
  GeoPoint FromWgs84(GeoPoint wgs84);

  // The Gauss-Krüger zone of a longitude, 4 to 32 (longitudes from 18°E
  // eastwards over 180° to 168°W); throws GridError outside them.
  static int GkZone(double longitude);
  // In the zone of the point's longitude, and back in the zone that y
  // names. Throws GridError, for FromGk also where the point lies more than
  // 3° outside the zone that y names (6° from its central meridian).
  GkPoint ToGk(GeoPoint sk42);
  GeoPoint FromGk(const GkPoint& gk);
  // In a zone the caller names (4 to 32), as a map sheet carries its own
  // zone's grid up to its eastern edge, which is the next zone's western.
  // Throws GridError for another zone.
  GkPoint ToGk(GeoPoint sk42, int zone);

 private:
  Sk42Options options_;
  std::unique_ptr<ProjLibrary> proj_;  // loaded at the first conversion
  std::string projError_;              // why it could not be, once tried
  pj_ctx* context_ = nullptr;
  PJconsts* shift_ = nullptr;          // Sk42ShiftDefinition()
  std::array<PJconsts*, 33> zones_{};  // GkZoneDefinition(zone), by zone number; 4 to 32 are used

  ProjLibrary& Proj();
  pj_ctx* Context();
  PJconsts* Create(const std::string& definition);
  PJconsts* Shift();
  GeoPoint ShiftPoint(GeoPoint p, int direction);  // PJ_FWD or PJ_INV
  PJconsts* Zone(int zone);
};

}  // namespace vistopa

// Grammar
// -------
// 1. Blanks are spaces, tabs, no-break spaces (U+00A0) and narrow no-break
//    spaces (U+202F); they may stand around the text and between its parts.
//    Letters may be upper or lower case.
// 2. UTM: a zone of 1 or 2 digits (1 to 60) with a letter directly after it,
//    then the easting and the northing in metres, separated by blanks or by
//    a comma. A number is digits with an optional decimal part after "." or
//    after a "," between two digits (so a comma between the easting and the
//    northing needs a blank after it).
//    The letter is a latitude band C to X (without I and O) or a hemisphere,
//    N or S. N is the northern hemisphere (band N lies in it). A band letter
//    other than N and S is checked: the point must lie in its band or within
//    0.001° of it. S is the southern hemisphere, except where the northing,
//    read in the north, falls in band S (32°N to 40°N, northings of about
//    3.54 to 4.43 million metres): there band S and the southern hemisphere
//    (about 50°S to 58°S) are both possible and the text is an error; write
//    N for the north, or the southern band letter (E or F) for the south.
//    Eastings must lie within 100 to 900 km, northings within 0 to 9500 km in
//    the north and 1000 to 10000 km in the south (MGRS's ranges), so that
//    small numbers are never taken for a grid position.
// 3. UPS: no zone number (a zone 0 is an error, never UPS), the letter A or
//    B (south, west and east of the meridian 0), Y or Z (north, west and
//    east), or N or S, then the easting and the northing as in rule 2, within
//    1300 to 2700 km in the north and 800 to 3200 km in the south.
// 4. MGRS: the zone and band of rule 2 (only the UPS letters A, B, Y, Z
//    without a zone), the two letters of the 100 km square, then 1 to 5
//    digits of the easting and as many of the northing, written together or
//    as two groups; blanks may stand between these parts. The position is
//    the centre of the square the digits name, as GeoConvert reads it.
// 5. Gauss-Krüger on SK-42: X (the northing) and Y (the easting with its
//    zone), each a letter, Latin X Y or Cyrillic Х У, an optional "=" or ":",
//    and a number, in either order, separated by blanks, a comma or a
//    semicolon. A number's digits may be split into groups by single blanks:
//    1 to 3 digits, then groups of 3 ("6 182 350"); an optional decimal part
//    as in rule 2. Y's digits before the last six are the zone, 4 to 32;
//    the last six, the easting within the zone, between 100,000 and 900,000
//    (the zone is at most about 670 km wide); X within 10,003,000 of the
//    equator (a pole is 10,002,137.5 away), south of it with a "-" directly
//    before its digits. Converted, the point must lie within 3° of its zone
//    (Sk42::FromGk; within 0.001° of a pole, any longitude does):
//    "X=7412640 Y=6182350" (X and Y swapped) is 4° west of zone 6, an error.
// 6. A text that has none of these forms is no grid position (ReadGridText
//    gives kNone): anything that does not start with a zone and its letter,
//    a UPS letter and a blank, or X or Y, and a zone and letter that are not
//    followed by the square's letters or by two numbers. So "55 45 30",
//    three bare numbers and "55N 37S" are never read as a grid position.
//    Two numbers with more after them are an error ("37U 412345 6178345
//    100"), whether or not the text also reads as latitude and longitude.
// 7. Printed forms: UTM "37U 413381 6179118" (the zone in two digits and
//    the band of the latitude, as MGRS gives them: "01J", except that band
//    S, 32°N to 40°N, is written N, the northern hemisphere, since S would
//    read as the south; UPS with its letter A B Y Z and no zone, the letter
//    of the easting as written: "Z 2000000 2575774" for 1999999.99); MGRS
//    without blanks, "37UDB1338079118"; Gauss-Krüger "X=6181699 Y=7413345".
//    The metres are rounded to the decimals asked for; MGRS cuts its
//    digits. A UTM/UPS or MGRS text written again as UTM or MGRS keeps its
//    zone and its metres, as GeoConvert does ("37N 412345 6178345" is
//    "37UDB1234578345", and "37N 100000 6178345" stays in zone 37); where
//    such a position lies beyond the bands, its UTM form has N or S
//    ("37N 500000 9400000"). A Gauss-Krüger text written again as
//    Gauss-Krüger (coord) keeps its zone and metres in the same way.
//
// Worked examples (grids_test.cpp checks every line of this block, in order).
// Readings name the system, then the zone and hemisphere and the easting and
// northing (x and y for Gauss-Krüger) as shortest decimals; the written
// forms are "<form>/<decimals or digit pairs> <latitude> <longitude>",
// latitude and longitude in WGS 84 for UTM and MGRS, SK-42 for gk.
// BEGIN EXAMPLES
//   37U 412345 6178345           -> utm 37 north 412345 6178345
//   37u 412345.5 6178345.25      -> utm 37 north 412345.5 6178345.25
//   37N 412345, 6178345          -> utm 37 north 412345 6178345
//   37U 412345,5 6178345         -> utm 37 north 412345.5 6178345
//   37U 500000,6178345           -> error: no northing: a comma between digits is a decimal comma
//   37S 412345 6178345           -> utm 37 south 412345 6178345
//   37F 412345 4178345           -> utm 37 south 412345 4178345
//   37N 412345 3678345           -> utm 37 north 412345 3678345
//   37S 412345 3678345           -> error: band S or the south: write N or a band letter C to M
//   37T 412345 6178345           -> error: the point is not in latitude band T
//   37I 412345 6178345           -> error: no latitude band I
//   61U 412345 6178345           -> error: no UTM zone 61
//   0U 2000000 2000000           -> error: no UTM zone 0 (UPS is written without a zone)
//   00N 2000000 2000000          -> error: no UTM zone 0 (UPS is written without a zone)
//   37U 41234 6178345            -> error: easting beyond the UTM range
//   37S 2772222 97               -> error: easting beyond the UTM range
//   37U 412345 6178345 100       -> error: unexpected text after the position
//   Z 2000000 2000000            -> utm 0 north 2000000 2000000
//   S 2000000 2000000            -> utm 0 south 2000000 2000000
//   Y 2100000 2000000            -> error: the point is not in UPS band Y
//   37UDB1234567890              -> mgrs 37 north 412345.5 6167890.5
//   37U DB 12345 67890           -> mgrs 37 north 412345.5 6167890.5
//   37udb 123 678                -> mgrs 37 north 412350 6167850
//   37UDB16                      -> mgrs 37 north 415000 6165000
//   ZAH 12345 67890              -> mgrs 0 north 2012345.5 2067890.5
//   37UDB 1234 567               -> error: the easting and the northing need as many digits
//   37UDB123456123456            -> error: an MGRS position has 1 to 5 digit pairs
//   37UDB                        -> error: an MGRS position has 1 to 5 digit pairs
//   37UDI1234567890              -> error: no MGRS square DI
//   61UDB1234567890              -> error: no UTM zone 61
//   0ZAH0000000000               -> error: no UTM zone 0 (UPS is written without a zone)
//   X=6182350 Y=7412640          -> gk 7 x 6182350 y 7412640
//   Х 6 182 350, У 7 412 640     -> gk 7 x 6182350 y 7412640
//   у: 7412640,5; х: 6182350,25  -> gk 7 x 6182350.25 y 7412640.5
//   x 6182350 y 12412640         -> gk 12 x 6182350 y 12412640
//   X=-1106041 Y=7609646         -> gk 7 x -1106041 y 7609646
//   X=1106041 Y=-7609646         -> error: expected a number after Y
//   X=-10003000 Y=7500000        -> gk 7 x -10003000 y 7500000
//   X=-10003001 Y=7500000        -> error: X beyond the Gauss-Krüger range
//   X=6182350 Y=3412640          -> error: no Gauss-Krüger zone 3
//   Y 3412640 X 6182350          -> error: no Gauss-Krüger zone 3
//   X=6182350 Y=7000000          -> error: Y beyond its zone
//   X=1 Y=10000000000000000000000000000000 -> error: no Gauss-Krüger zone
//   X=6182350                    -> error: Gauss-Krüger needs X and Y
//   X=6182350 X=7412640          -> error: Gauss-Krüger needs X and Y
//   X=6 1823 50 Y=7412640        -> error: digits in groups of three
//   55 45 30                     -> none
//   37 412345 6178345            -> none
//   55N 37S                      -> none
//   55N 37.5                     -> none
//   55N 37,5E                    -> none
//   utm/0 55.75 37.62            -> 37U 413381 6179118
//   utm/2 -55.75 37.62           -> 37F 413380.72 3820881.85
//   utm/0 56 3.5                 -> 32V 157175 6219738
//   utm/0 78 9.5                 -> 33X 372525 8664359
//   utm/0 84 0                   -> Z 2000000 1333272
//   utm/0 -30 -180               -> 01J 210590 6677424
//   utm/0 35 115                 -> 50N 317484 3874871
//   utm/0 -90 0                  -> B 2000000 2000000
//   utm/0 84.8173550753 -179.999999 -> Z 2000000 2575774
//   mgrs/5 55.75 37.62           -> 37UDB1338079118
//   mgrs/2 55.75 37.62           -> 37UDB1379
//   mgrs/5 90 0                  -> ZAH0000000000
//   gk/0 55.75 37.62             -> X=6181699 Y=7413345
//   gk/3 55.75 37.62             -> X=6181699.089 Y=7413344.620
//   gk/0 -10 40                  -> X=-1106041 Y=7609646
// END EXAMPLES
