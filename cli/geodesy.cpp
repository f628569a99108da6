/*
 * Reads the options of distance, destination and declination into GeodesyOptions and converts one
 * input line for each of these commands. ReadPosition turns any position text into a WGS 84 point,
 * and where the input gives them, an SK-42 point and a Gauss-Krüger or UTM zone. The geodesic
 * problems are solved on WGS 84. Azimuths are then expressed relative to the requested north by
 * subtracting or adding NorthOffset: grid convergence or magnetic declination, taken at each end's
 * own point. GeodesyRun supplies the options, an optional position already read from --from, the
 * magnetic model and the year; Sk42 is the caller's.
 */
#include "cli/geodesy.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

#include "errors/error.h"

namespace vistopa::cli {

namespace {

// In the order of the norths array in ReadGeodesyOption, which indexes that array with a position
// in this one.
constexpr std::string_view kNorths[] = {"true", "grid", "magnetic"};
constexpr std::string_view kGrids[] = {"gk", "utm"};
// In the order of the units array in ReadGeodesyOption.
constexpr std::string_view kUnits[] = {"deg", "dms", "du", "mil"};
constexpr std::string_view kDatums[] = {"wgs84", "sk42"};

// --from must stay last, because kOtherOptions drops the final entry.
constexpr OptionRule kDistanceOptions[] = {
    {.name = "--north", .values = kNorths},
    {.name = "--grid", .values = kGrids},
    {.name = "--date", .needs = "a date, YYYY-MM-DD"},
    {.name = "--angles", .values = kUnits},
    {.name = "--datum", .values = kDatums},
    {.name = "--from", .needs = "a position"},
};
// The same, without --from.
constexpr std::span<const OptionRule> kOtherOptions(kDistanceOptions,
                                                    std::size(kDistanceOptions) - 1);

// The index of value in values, which holds it.
template <std::size_t N>
std::size_t IndexOf(const std::string_view (&values)[N], std::string_view value) {
  return static_cast<std::size_t>(std::find(values, values + N, value) - values);
}

}  // namespace

// Every command other than distance gets the rules without --from.
std::span<const OptionRule> GeodesyOptionRules(std::string_view command) {
  if (command == "distance") return kDistanceOptions;
  return kOtherOptions;
}

void ReadGeodesyOption(std::string_view name, std::string_view value, GeodesyOptions& options) {
  if (name == "--north") {
    constexpr North norths[] = {North::kTrue, North::kGrid, North::kMagnetic};
    options.north = norths[IndexOf(kNorths, value)];
  } else if (name == "--grid") {
    // Any value but "utm" means Gauss-Krüger; kGrids allows only these two.
    options.grid = value == "utm" ? GridKind::kUtm : GridKind::kGaussKruger;
  } else if (name == "--angles") {
    constexpr AngleUnit units[] = {AngleUnit::kDegrees, AngleUnit::kDms, AngleUnit::kDivisions,
                                   AngleUnit::kMils};
    options.angles = units[IndexOf(kUnits, value)];
  } else if (name == "--datum") {
    options.datum = value == "sk42" ? Datum::kSk42 : Datum::kWgs84;
  } else if (name == "--date") {
    options.date = std::string(value);
  } else if (name == "--from") {
    options.from = std::string(value);
  }
}

// The result is filled as {WGS 84 point, SK-42 point, Gauss-Krüger zone, UTM zone}; a part the
// input does not give is left empty and is derived later when needed.
Position ReadPosition(std::string_view text, Datum datum, const NumberTextSettings& settings,
                      Sk42& sk42) {
  const PositionReading reading = ReadPositionText(text, settings);
  try {
    switch (reading.grid.system) {
      case GridSystem::kNone: {
        if (reading.geographic.count != 2) {
          throw GridError("a latitude and a longitude are needed here");
        }
        const GeoPoint p{reading.geographic.first.value, reading.geographic.second.value};
        // Geographic input on WGS 84 carries no SK-42 point; Convergence shifts it when it needs
        // one.
        if (datum == Datum::kSk42) return {sk42.ToWgs84(p), p, std::nullopt, std::nullopt};
        return {p, std::nullopt, std::nullopt, std::nullopt};
      }
      case GridSystem::kGaussKruger: {
        const GeoPoint p = sk42.FromGk(reading.grid.gk);
        // The zone of the text is kept so that convergence is measured in the zone the text names.
        const int zone = static_cast<int>(GkZoneOf(reading.grid.gk));
        return {sk42.ToWgs84(p), p, zone, std::nullopt};
      }
      case GridSystem::kUtm:
      case GridSystem::kMgrs:
        break;
    }
    return {GeoFromUtm(reading.grid.utm), std::nullopt, std::nullopt, reading.grid.utm.zone};
  } catch (const GridError& e) {
    throw GridError(e.message(), text);
  }
}

namespace {

void AppendAzimuth(double degrees, AngleUnit unit, const NumberTextSettings& settings,
                   OutputBuffer& out) {
  char text[kAngleTextRoom];
  const char* const end = AzimuthText(degrees, unit, settings, text);
  out.Append(std::string_view(text, static_cast<std::size_t>(end - text)));
}

void ExpectFields(std::span<const std::string_view> fields, std::size_t count) {
  if (fields.size() != count) {
    // For example, 2 fields where 3 are expected gives "expected 3 fields separated by tabs, got
    // 2".
    throw GeodesyError("expected " + std::to_string(count) + " field" + (count > 1 ? "s" : "") +
                       " separated by tabs, got " + std::to_string(fields.size()));
  }
}

// The meridian convergence of the grid the options name at a WGS 84 point.
double Convergence(const Position& p, const GeodesyRun& run, Sk42& sk42) {
  if (run.options.grid == GridKind::kUtm) {
    // The zone named in the text is used when there is one.
    return p.utmZone ? UtmConvergence(p.wgs84, *p.utmZone) : UtmConvergence(p.wgs84);
  }
  // The SK-42 point from the reading is reused when present, which avoids a second datum shift.
  const GeoPoint onSk42 = p.sk42 ? *p.sk42 : sk42.FromWgs84(p.wgs84);
  return p.gkZone ? GkConvergence(onSk42, *p.gkZone) : GkConvergence(onSk42);
}

// The declination for a compass, with the caution said on standard error.
double Declination(GeoPoint wgs84, std::string_view text, const GeodesyRun& run) {
  CompassDeclination d;
  try {
    // run.model must point to a loaded model whenever magnetic north or the declination command is
    // used.
    d = DeclinationAt(*run.model, wgs84, run.year);
  } catch (const GeodesyError& e) {
    throw GeodesyError(e.message(), text);
  }
  if (d.caution) {
    // Adding 0.5 before truncation rounds the positive field strength, so 5432.6 nT prints as
    // 5433. The warning does not stop the conversion.
    const std::string warning = "vistopa-cli: warning: the horizontal magnetic field at \"" +
                                std::string(text) + "\" is " +
                                std::to_string(static_cast<long>(d.horizontal + 0.5)) +
                                " nT, under 6000 nT: the compass is unreliable there\n";
    // Warnings go to standard error, so the output stays one line for each input line.
    std::fwrite(warning.data(), 1, warning.size(), stderr);
  }
  return d.degrees;
}

// How far the north of the options lies clockwise from true north at a
// point: an azimuth from it is the true azimuth less this.
double NorthOffset(const Position& p, std::string_view text, const GeodesyRun& run, Sk42& sk42) {
  switch (run.options.north) {
    case North::kTrue:
      return 0.0;
    case North::kGrid:
      return Convergence(p, run, sk42);
    case North::kMagnetic:
      return Declination(p.wgs84, text, run);
  }
  return 0.0;
}

}  // namespace

void MeasureDistance(std::span<const std::string_view> fields, const GeodesyRun& run,
                     const NumberTextSettings& settings, Sk42& sk42, OutputBuffer& out) {
  // With --from, run.from holds the position already read and run.options.from its text, used only
  // in messages; the line then holds just B.
  ExpectFields(fields, run.from ? 1 : 2);
  const std::string_view textA = run.from ? std::string_view(*run.options.from) : fields[0];
  const std::string_view textB = fields.back();
  const Position a = run.from ? *run.from : ReadPosition(textA, run.options.datum, settings, sk42);
  const Position b = ReadPosition(textB, run.options.datum, settings, sk42);
  const GeodesicLine line = SolveInverse(a.wgs84, b.wgs84);
  // For example, a true azimuth of 90° with a grid convergence of 2° gives a grid azimuth of 88°.
  const double azimuthA = line.azimuthA - NorthOffset(a, textA, run, sk42);
  const double azimuthB = line.azimuthB - NorthOffset(b, textB, run, sk42);
  AppendNumber(line.distance, settings, out);
  out.Append('\t');
  AppendAzimuth(azimuthA, run.options.angles, settings, out);
  out.Append('\t');
  AppendAzimuth(azimuthB, run.options.angles, settings, out);
}

void FindDestination(std::span<const std::string_view> fields, const GeodesyRun& run,
                     const NumberTextSettings& settings, Sk42& sk42, OutputBuffer& out) {
  ExpectFields(fields, 3);
  const Position a = ReadPosition(fields[0], run.options.datum, settings, sk42);
  const double azimuth = ReadAzimuth(fields[1], run.options.angles, settings);
  const double distance = ReadDistance(fields[2], settings);
  // The azimuth given is relative to the chosen north, so the offset at A is added to make it true
  // before solving.
  const GeodesicEnd end =
      SolveDirect(a.wgs84, azimuth + NorthOffset(a, fields[0], run, sk42), distance);
  Position b{end.point, std::nullopt, std::nullopt, std::nullopt};
  // The destination gets an SK-42 point only under --datum sk42; it serves both the convergence
  // and the written position.
  if (run.options.datum == Datum::kSk42) b.sk42 = sk42.FromWgs84(end.point);
  // "the destination" stands in for an input text in any compass warning.
  const double azimuthB = end.azimuth - NorthOffset(b, "the destination", run, sk42);
  const GeoPoint written = b.sk42 ? *b.sk42 : b.wgs84;
  AppendNumber(written.latitude, settings, out);
  out.Append('\t');
  AppendNumber(written.longitude, settings, out);
  out.Append('\t');
  AppendAzimuth(azimuthB, run.options.angles, settings, out);
}

void FindDeclination(std::span<const std::string_view> fields, const GeodesyRun& run,
                     const NumberTextSettings& settings, Sk42& sk42, OutputBuffer& out) {
  ExpectFields(fields, 1);
  const Position p = ReadPosition(fields[0], run.options.datum, settings, sk42);
  const double declination = Declination(p.wgs84, fields[0], run);
  // The convergence is for the grid the options name, whatever --north says.
  const double convergence = Convergence(p, run, sk42);
  const AngleUnit unit = run.options.angles;
  out.Append(AngleText(declination, unit, settings));
  out.Append('\t');
  out.Append(AngleText(convergence, unit, settings));
  out.Append('\t');
  // The third column is magnetic north relative to grid north; for example, a declination of 10°
  // and a convergence of 2° give 8°.
  out.Append(AngleText(declination - convergence, unit, settings));
}

std::string MagneticModelFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "share/vistopa/magnetic";
  // For example, /usr/local/bin/vistopa-cli gives /usr/local/share/vistopa/magnetic; when
  // /proc/self/exe cannot be read, the path is relative to the working directory.
  return (program.parent_path().parent_path() / "share" / "vistopa" / "magnetic").string();
}

}  // namespace vistopa::cli
