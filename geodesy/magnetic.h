// The earth's magnetic field from the World Magnetic Model: its coefficient
// table (the WMM.COF file that NOAA NCEI and the British Geological Survey
// publish), the model files GeographicLib's MagneticModel reads, written from
// that table, and the field and declination at a place and a time.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "geodesy/geodesy.h"
#include "grids/grids.h"

namespace GeographicLib {
class MagneticModel;
}

namespace vistopa {

// One line of a WMM.COF table: degree n, order m, the Gauss coefficients g
// and h in nT at the epoch and their changes in nT per year.
struct WmmTerm {
  int n = 0;
  int m = 0;
  double g = 0.0;
  double h = 0.0;
  double gPerYear = 0.0;
  double hPerYear = 0.0;
};

// A WMM.COF table: the header line ("    2025.0            WMM-2025
// 11/13/2024": epoch, model, release date), a line for every n from 1 to the
// degree and m from 0 to n in that order, and the two closing lines of 9s.
struct WmmTable {
  double epoch = 0.0;
  std::string model;        // "WMM-2025"
  std::string releaseDate;  // as the table writes it
  int degree = 0;
  std::vector<WmmTerm> terms;
};

// Reads a WMM.COF table. Throws GeodesyError naming the line at fault.
WmmTable ReadWmmTable(std::string_view text);

// Writes GeographicLib's model files for the table, "<directory>/<name>.wmm"
// (the description) and "<directory>/<name>.wmm.cof" (the coefficients), for
// the five years from the epoch. Throws GeodesyError where a file cannot be
// written.
void WriteMagneticModelFiles(const WmmTable& table, const std::string& directory,
                             const std::string& name);

// The field at a point, in nT: north (X), east (Y) and down (Z) components,
// the horizontal and total intensities; the declination (east positive) and
// the inclination (down positive) in degrees.
struct MagneticFieldValues {
  double north = 0.0;
  double east = 0.0;
  double down = 0.0;
  double horizontal = 0.0;
  double total = 0.0;
  double declination = 0.0;
  double inclination = 0.0;
};

// Where the horizontal field is weaker than this, a compass cannot be used
// (the model's blackout zone around the magnetic poles) ...
inline constexpr double kBlackoutNanotesla = 2000.0;
// ... and weaker than this, it is unreliable.
inline constexpr double kCautionNanotesla = 6000.0;

// A model loaded from GeographicLib's model files. Immutable once made: one
// object serves every thread.
class MagneticModel {
 public:
  // Loads "<directory>/<name>.wmm". Throws GeodesyError.
  MagneticModel(const std::string& directory, const std::string& name);
  ~MagneticModel();
  MagneticModel(const MagneticModel&) = delete;
  MagneticModel& operator=(const MagneticModel&) = delete;

  // "WMM2025": the name in capitals, for messages.
  const std::string& Name() const { return title_; }

  // The dates the model covers: "from 2025-01-01 to before 2030-01-01".
  std::string Years() const;

  // The decimal year of a date the model covers (its MinTime up to, not
  // including, its MaxTime). Throws GeodesyError naming the model's years
  // for any other date: the model is never extrapolated.
  double YearOf(const CalendarDate& date) const;

  // The field at a WGS 84 position, height metres above the ellipsoid, at a
  // decimal year (unchecked: see YearOf).
  MagneticFieldValues Field(GeoPoint wgs84, double height, double year) const;

 private:
  std::unique_ptr<GeographicLib::MagneticModel> model_;
  std::string title_;
};

// The declination for a compass at a position on the ellipsoid (height 0):
// degrees, east positive. Throws GeodesyError in the blackout zone; caution
// says the horizontal field is under kCautionNanotesla.
struct CompassDeclination {
  double degrees = 0.0;
  double horizontal = 0.0;
  bool caution = false;
};
CompassDeclination DeclinationAt(const MagneticModel& model, GeoPoint wgs84, double year);

}  // namespace vistopa
