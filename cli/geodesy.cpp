#include "cli/geodesy.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

#include "errors/error.h"

namespace vistopa::cli {

namespace {

struct OptionSpec {
  std::string_view name;
  std::string_view values;  // for messages
};

constexpr OptionSpec kOptions[] = {
    {"--north", "true, grid or magnetic"}, {"--grid", "gk or utm"},      {"--date", "YYYY-MM-DD"},
    {"--angles", "deg, dms, du or mil"},   {"--datum", "wgs84 or sk42"}, {"--from", "a position"},
};

bool LooksLikeOption(std::string_view text) {
  if (text.size() < 2 || text[0] != '-') return false;
  const char c = text[1];
  return c == '-' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Sets the option from its value; false if the value is none of its own.
bool SetOption(std::string_view name, std::string_view value, GeodesyOptions& options) {
  auto pick = [&](std::initializer_list<std::string_view> names, auto& field, auto... values) {
    const std::remove_reference_t<decltype(field)> choices[] = {values...};
    std::size_t k = 0;
    for (const std::string_view n : names) {
      if (n == value) {
        field = choices[k];
        return true;
      }
      ++k;
    }
    return false;
  };
  if (name == "--north") {
    return pick({"true", "grid", "magnetic"}, options.north, North::kTrue, North::kGrid,
                North::kMagnetic);
  }
  if (name == "--grid")
    return pick({"gk", "utm"}, options.grid, GridKind::kGaussKruger, GridKind::kUtm);
  if (name == "--angles") {
    return pick({"deg", "dms", "du", "mil"}, options.angles, AngleUnit::kDegrees, AngleUnit::kDms,
                AngleUnit::kDivisions, AngleUnit::kMils);
  }
  if (name == "--datum") return pick({"wgs84", "sk42"}, options.datum, Datum::kWgs84, Datum::kSk42);
  if (name == "--date") {
    options.date = std::string(value);
    return true;
  }
  options.from = std::string(value);
  return true;
}

}  // namespace

bool ReadGeodesyOptions(std::string_view command, std::span<const std::string_view> arguments,
                        GeodesyOptions& options, std::vector<std::string_view>& operands,
                        std::string& problem) {
  bool given[std::size(kOptions)] = {};
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--") {
      operands.insert(operands.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                      arguments.end());
      break;
    }
    if (!LooksLikeOption(argument)) {
      operands.push_back(argument);
      continue;
    }
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    std::size_t k = 0;
    while (k < std::size(kOptions) && kOptions[k].name != name) ++k;
    if (k == std::size(kOptions) || (name == "--from" && command != "distance")) {
      problem = "unknown option \"" + std::string(argument) + "\"";
      return false;
    }
    if (given[k]) {
      problem = std::string(name) + " given twice";
      return false;
    }
    given[k] = true;
    std::string_view value;
    if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    } else {
      problem = std::string(name) + " needs " + std::string(kOptions[k].values);
      return false;
    }
    if (!SetOption(name, value, options)) {
      problem = std::string(name) + " takes " + std::string(kOptions[k].values) + ", not \"" +
                std::string(value) + "\"";
      return false;
    }
  }
  return true;
}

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
        if (datum == Datum::kSk42) return {sk42.ToWgs84(p), p};
        return {p, std::nullopt};
      }
      case GridSystem::kGaussKruger: {
        const GeoPoint p = sk42.FromGk(reading.grid.gk);
        return {sk42.ToWgs84(p), p};
      }
      case GridSystem::kUtm:
      case GridSystem::kMgrs:
        break;
    }
    return {GeoFromUtm(reading.grid.utm), std::nullopt};
  } catch (const GridError& e) {
    throw GridError(e.message(), text);
  }
}

namespace {

void AppendNumber(double value, const NumberTextSettings& settings, OutputBuffer& out) {
  char text[kNumberTextRoom];
  const char* const end = NumberToText(value, settings, text);
  out.Append(std::string_view(text, static_cast<std::size_t>(end - text)));
}

void ExpectFields(std::span<const std::string_view> fields, std::size_t count) {
  if (fields.size() != count) {
    throw GeodesyError("expected " + std::to_string(count) + " field" + (count > 1 ? "s" : "") +
                       " separated by tabs, got " + std::to_string(fields.size()));
  }
}

// The meridian convergence of the grid the options name at a WGS 84 point.
double Convergence(const Position& p, const GeodesyRun& run, Sk42& sk42) {
  if (run.options.grid == GridKind::kUtm) return UtmConvergence(p.wgs84);
  return GkConvergence(p.sk42 ? *p.sk42 : sk42.FromWgs84(p.wgs84));
}

// The declination for a compass, with the caution said on standard error.
double Declination(GeoPoint wgs84, std::string_view text, const GeodesyRun& run) {
  CompassDeclination d;
  try {
    d = DeclinationAt(*run.model, wgs84, run.year);
  } catch (const GeodesyError& e) {
    throw GeodesyError(e.message(), text);
  }
  if (d.caution) {
    const std::string warning = "vistopa-cli: warning: the horizontal magnetic field at \"" +
                                std::string(text) + "\" is " +
                                std::to_string(static_cast<long>(d.horizontal + 0.5)) +
                                " nT, under 6000 nT: the compass is unreliable there\n";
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
  ExpectFields(fields, run.from ? 1 : 2);
  const std::string_view textA = run.from ? std::string_view(*run.options.from) : fields[0];
  const std::string_view textB = fields.back();
  const Position a = run.from ? *run.from : ReadPosition(textA, run.options.datum, settings, sk42);
  const Position b = ReadPosition(textB, run.options.datum, settings, sk42);
  const GeodesicLine line = SolveInverse(a.wgs84, b.wgs84);
  const double azimuthA = line.azimuthA - NorthOffset(a, textA, run, sk42);
  const double azimuthB = line.azimuthB - NorthOffset(b, textB, run, sk42);
  AppendNumber(line.distance, settings, out);
  out.Append('\t');
  out.Append(AzimuthText(azimuthA, run.options.angles, settings));
  out.Append('\t');
  out.Append(AzimuthText(azimuthB, run.options.angles, settings));
}

void FindDestination(std::span<const std::string_view> fields, const GeodesyRun& run,
                     const NumberTextSettings& settings, Sk42& sk42, OutputBuffer& out) {
  ExpectFields(fields, 3);
  const Position a = ReadPosition(fields[0], run.options.datum, settings, sk42);
  const double azimuth = ReadAzimuth(fields[1], run.options.angles, settings);
  const double distance = ReadDistance(fields[2], settings);
  const GeodesicEnd end =
      SolveDirect(a.wgs84, azimuth + NorthOffset(a, fields[0], run, sk42), distance);
  Position b{end.point, std::nullopt};
  if (run.options.datum == Datum::kSk42) b.sk42 = sk42.FromWgs84(end.point);
  const double azimuthB = end.azimuth - NorthOffset(b, "the destination", run, sk42);
  const GeoPoint written = b.sk42 ? *b.sk42 : b.wgs84;
  AppendNumber(written.latitude, settings, out);
  out.Append('\t');
  AppendNumber(written.longitude, settings, out);
  out.Append('\t');
  out.Append(AzimuthText(azimuthB, run.options.angles, settings));
}

void FindDeclination(std::span<const std::string_view> fields, const GeodesyRun& run,
                     const NumberTextSettings& settings, Sk42& sk42, OutputBuffer& out) {
  ExpectFields(fields, 1);
  const Position p = ReadPosition(fields[0], run.options.datum, settings, sk42);
  const double declination = Declination(p.wgs84, fields[0], run);
  const double convergence = Convergence(p, run, sk42);
  const AngleUnit unit = run.options.angles;
  out.Append(AngleText(declination, unit, settings));
  out.Append('\t');
  out.Append(AngleText(convergence, unit, settings));
  out.Append('\t');
  out.Append(AngleText(declination - convergence, unit, settings));
}

std::string MagneticModelFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "share/vistopa/magnetic";
  return (program.parent_path().parent_path() / "share" / "vistopa" / "magnetic").string();
}

}  // namespace vistopa::cli
