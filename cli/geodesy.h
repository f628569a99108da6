// vistopa-cli distance, destination and declination: how far and which way,
// by true, grid or magnetic north.
//
// Positions are read as coord reads them (ReadPositionText) and solved on
// WGS 84 by geodesy/; azimuths are read and written from the north the
// options name: true north, grid north (the direction angle of the
// Gauss-Krüger or UTM grid: azimuth - convergence) or magnetic north
// (azimuth - declination, WMM2025).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/coord.h"
#include "cli/options.h"
#include "cli/stream.h"
#include "geodesy/geodesy.h"
#include "geodesy/magnetic.h"
#include "numtext/numtext.h"

namespace vistopa::cli {

enum class North { kTrue, kGrid, kMagnetic };
enum class GridKind { kGaussKruger, kUtm };

// The options of the three commands.
struct GeodesyOptions {
  North north = North::kTrue;
  GridKind grid = GridKind::kGaussKruger;
  AngleUnit angles = AngleUnit::kDegrees;
  Datum datum = Datum::kWgs84;
  std::optional<std::string> date;  // --date, as given
  std::optional<std::string> from;  // distance --from, as given
};

// The options of a command, for ReadCommandLine (options.h): --north,
// --grid, --date, --angles and --datum, and for distance --from too.
std::span<const OptionRule> GeodesyOptionRules(std::string_view command);

// Sets the option of that name, read with GeodesyOptionRules (so its value
// is one that it takes).
void ReadGeodesyOption(std::string_view name, std::string_view value, GeodesyOptions& options);

// The position a text names, on WGS 84: latitude and longitude in the datum
// given, or any grid position (UTM/MGRS on WGS 84, Gauss-Krüger on SK-42);
// and on SK-42 as the text named it, when it did (the Gauss-Krüger
// convergence is taken there, not after the shift to WGS 84 and back); and
// the zone of a grid text, whose grid north is that zone's even where the
// point lies in the next one. Throws Error.
struct Position {
  GeoPoint wgs84;
  std::optional<GeoPoint> sk42;
  std::optional<int> gkZone;   // of a Gauss-Krüger text
  std::optional<int> utmZone;  // of a UTM/UPS or MGRS text, 0 for UPS
};
Position ReadPosition(std::string_view text, Datum datum, const NumberTextSettings& settings,
                      Sk42& sk42);

// What every line of a run shares; read only while lines are converted, by
// every thread.
struct GeodesyRun {
  GeodesyOptions options;
  const MagneticModel* model = nullptr;  // set when a magnetic answer may be asked for
  double year = 0.0;                     // of the date, for the model
  std::optional<Position> from;          // distance --from
};

// One answer each, appended without the line feed; fields are the operands
// or the tab-separated fields of a line: distance A B (or B alone with
// --from), destination A AZIMUTH DISTANCE, declination P. Throws Error
// (the line's ERROR). A caution about a weak magnetic field goes to
// standard error.
void MeasureDistance(std::span<const std::string_view> fields, const GeodesyRun& run,
                     const NumberTextSettings& settings, Sk42& sk42, OutputBuffer& out);
void FindDestination(std::span<const std::string_view> fields, const GeodesyRun& run,
                     const NumberTextSettings& settings, Sk42& sk42, OutputBuffer& out);
void FindDeclination(std::span<const std::string_view> fields, const GeodesyRun& run,
                     const NumberTextSettings& settings, Sk42& sk42, OutputBuffer& out);

// Where the magnetic model's files are: share/vistopa/magnetic beside the
// folder of the running program (PREFIX/bin -> PREFIX/share/vistopa/magnetic;
// in the build folder, cli/ -> share/vistopa/magnetic).
std::string MagneticModelFolder();

}  // namespace vistopa::cli
