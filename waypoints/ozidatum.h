// The datum of an OziExplorer waypoint file and the shift of its coordinates
// to WGS 84.
//
// The second line of a waypoint file names the datum of every latitude and
// longitude in it. A file in WGS 84 is read as it is, its coordinate texts
// untouched. A file in another datum that this program knows is shifted to
// WGS 84 the way OziExplorer itself shifts it (and GPSBabel, which reads the
// same files): the standard Molodensky formulas with the datum's ellipsoid
// and its three-parameter translation, at height 0 (the file's altitude is
// not used). A datum this program does not know is never read as WGS 84.
//
// Datums known (name as OziExplorer writes it; ellipsoid; translation to
// WGS 84, dx dy dz in metres):
//   "WGS 84"        WGS 84, a = 6378137, 1/f = 298.257223563; 0 0 0
//   "Pulkovo 1942"  Krassowsky 1940, a = 6378245, 1/f = 298.3; 28 -130 -95
//
// Which formula: measured against GPSBabel 1.8.0 (`gpsbabel -i ozi`, its GPX
// output with nine decimals) on points from the equator to 89.9 degrees and
// all around the globe, the standard Molodensky formulas agree to 1E-9
// degrees; the abridged Molodensky formulas differ by up to 4E-8 degrees and
// the exact geocentric translation (ellipsoid to Cartesian, add the shift,
// back to the other ellipsoid) by up to 4.5E-7 degrees at 80 degrees and
// 3.4E-4 degrees (of longitude) at 89.9.
//
// The names: ASCII letter case and blanks or tabs at either end of the line
// do not count (GPSBabel ignores the case too; hand-edited files gain
// trailing blanks); blanks inside a name count as written, so "Pulkovo  1942"
// and "Pulkovo 1942 (1)" are unknown. "WGS84" is WGS 84 as well.
//
// Poles: the Molodensky formulas are a first-order approximation whose error
// grows towards the poles (against the exact translation: 1 cm at 80
// degrees, 9 cm at 89, 0.9 m at 89.9, 9 m at 89.99). A shifted latitude may
// therefore be at most 89 degrees north or south, where that error stays
// below the 1E-6 degrees (0.11 m) to which the shift is checked; the datum
// Pulkovo 1942 is in use up to about 82 degrees north.
//
// Printed form: a shifted latitude or longitude is written in fixed form with
// nine decimals (0.1 mm on the ground, far below the accuracy of the shift),
// correctly rounded, "-" only before a nonzero value, never an exponent, so
// that every reader of coordinates takes it: "55.753896981", "-0.000059138".
// Longitudes are brought into -180 ... 180 (a point shifted across the
// antimeridian gets its longitude on the other side, as GPSBabel gives it).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "waypoints/waypoints.h"

namespace vistopa {

// A datum as OziExplorer names it, with the ellipsoid and the translation
// that OziExplorer uses between it and WGS 84: a point's Cartesian
// coordinates in WGS 84 are its coordinates in this datum plus (dx, dy, dz).
struct OziDatum {
  std::string_view name;  // as OziExplorer writes it
  double semiMajorAxis;   // metres
  double inverseFlattening;
  double dx, dy, dz;  // metres
};

inline constexpr OziDatum OziWgs84{"WGS 84", 6378137.0, 298.257223563, 0.0, 0.0, 0.0};
inline constexpr OziDatum OziPulkovo1942{"Pulkovo 1942", 6378245.0, 298.3, 28.0, -130.0, -95.0};

// The datum that the second line of a waypoint file (without its line end)
// names, or nullptr when this program does not know it.
const OziDatum* FindOziDatum(std::string_view line);

// The message for a second line that FindOziDatum does not know, e.g.
//   unknown datum "Potsdam" (known: WGS 84, Pulkovo 1942)
std::string UnknownOziDatumMessage(std::string_view line);

struct GeographicPosition {
  double latitude = 0.0;   // degrees, north positive
  double longitude = 0.0;  // degrees, east positive
};

// The standard Molodensky shift of a position in the datum to WGS 84, at
// height 0, the longitude brought into -180 ... 180. For WGS 84 itself the
// position is returned unchanged.
GeographicPosition ShiftToWgs84(const OziDatum& datum, GeographicPosition position);

// Replaces the latitude and longitude texts of a waypoint read from a file in
// the datum with their WGS 84 values in the printed form above; returns why
// it cannot, leaving the entry unchanged. For WGS 84 the texts stay as they
// are (they are not even read). Otherwise each must be a decimal number as
// vistopa reads number text with "." for decimals (blanks around it are
// dropped; a control byte anywhere makes it no number): the latitude within
// 89 degrees, the longitude within 180.
// Reasons:
//   latitude "x" is not a number
//   latitude beyond 90 degrees in "91"
//   longitude beyond 180 degrees in "200"
//   latitude "89.5" too near a pole for the Pulkovo 1942 shift (89 degrees at most)
std::optional<std::string> ShiftWaypointToWgs84(const OziDatum& datum, WaypointEntry& entry);

// The printed form of a shifted latitude or longitude (see above).
std::string ShiftedCoordinateText(double degrees);

}  // namespace vistopa
