#include "cli/sheet.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <exception>
#include <string>

#include "convert/convert.h"
#include "coords/coords.h"

namespace vistopa::cli {

namespace {

constexpr std::string_view kDatums[] = {"wgs84", "sk42"};
constexpr std::string_view kForms[] = {"dd", "dms", "gk"};
constexpr std::string_view kScales =
    "1000000, 500000, 200000, 100000, 50000, 25000, 10000, 5000 or 2000 (also written 1:100000 "
    "or \"1:100 000\")";

constexpr OptionRule kSheetOptions[] = {
    {.name = "--scale", .takes = kScales, .needs = kScales},
    {.name = "--datum", .values = kDatums},
    {.name = "--to", .values = kForms},
};

}  // namespace

std::span<const OptionRule> SheetOptionRules() { return kSheetOptions; }

bool ReadSheetOption(std::string_view name, std::string_view value, SheetOptions& options,
                     std::string& problem) {
  if (name == "--scale") {
    try {
      options.scale = ReadSheetScale(value);
      options.allScales = false;
    } catch (const SheetError&) {
      problem = "--scale takes " + std::string(kScales) + ", not \"" + std::string(value) + "\"";
      return false;
    }
  } else if (name == "--datum") {
    options.datum = value == "sk42" ? Datum::kSk42 : Datum::kWgs84;
  } else if (name == "--to") {
    options.to = value == "gk"    ? CornerForm::kGk
                 : value == "dms" ? CornerForm::kDms
                                  : CornerForm::kDd;
  }
  return true;
}

namespace {

// A line of the sheet in degrees, minutes and seconds, exactly: whole
// degrees and minutes and the seconds, whole or a half, each part with the
// line's sign unless it is zero (as coord --to dms signs its parts).
void AppendExactDms(int units, const NumberTextSettings& settings, OutputBuffer& out) {
  const int size = std::abs(units);
  const double sign = units < 0 ? -1.0 : 1.0;
  const int degrees = size / kSheetUnitsPerDegree;
  const int minutes = size % kSheetUnitsPerDegree / 120;
  const int halves = size % 120;
  AppendNumber(degrees == 0 ? 0.0 : sign * degrees, settings, out);
  out.Append('\t');
  AppendNumber(minutes == 0 ? 0.0 : sign * minutes, settings, out);
  out.Append('\t');
  AppendNumber(halves == 0 ? 0.0 : sign * halves / 2, settings, out);
}

void AppendDms(double value, const NumberTextSettings& settings, OutputBuffer& out) {
  const DmsParts parts = DecimalToDms(value);
  AppendNumber(parts.degrees, settings, out);
  out.Append('\t');
  AppendNumber(parts.minutes, settings, out);
  out.Append('\t');
  AppendNumber(parts.seconds, settings, out);
}

// Metres to the millimetre, as a calibration of a scanned sheet takes them.
void AppendMetres(double value, OutputBuffer& out) {
  std::array<char, 64> text{};
  const auto result =
      std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 3);
  out.Append(std::string_view(text.data(), static_cast<std::size_t>(result.ptr - text.data())));
}

// Everything is computed before anything is appended, so that a failure
// leaves no part of a line behind its error.
void AppendCorners(const Sheet& sheet, std::string_view text, const SheetOptions& options,
                   const NumberTextSettings& settings, Sk42& sk42, OutputBuffer& out) {
  const SheetLines& l = sheet.lines;
  const std::array<std::array<int, 2>, 4> corners = {
      {{l.north, l.west}, {l.north, l.east}, {l.south, l.east}, {l.south, l.west}}};
  std::array<GeoPoint, 4> points;
  std::array<GkPoint, 4> grid;
  if (options.to == CornerForm::kGk) {
    const int zone = SheetZone(sheet);
    if (zone < 4 || zone > 32) {
      throw SheetError("the sheet's Gauss-Krüger zone " + std::to_string(zone) +
                           " is outside the zones 4 to 32 (18°E to 168°W)",
                       text);
    }
    for (std::size_t k = 0; k < corners.size(); ++k) {
      grid[k] = sk42.ToGk({SheetDegrees(corners[k][0]), SheetDegrees(corners[k][1])}, zone);
    }
  } else if (options.datum == Datum::kWgs84) {
    for (std::size_t k = 0; k < corners.size(); ++k) {
      points[k] = sk42.ToWgs84({SheetDegrees(corners[k][0]), SheetDegrees(corners[k][1])});
    }
  }
  for (std::size_t k = 0; k < corners.size(); ++k) {
    if (k > 0) out.Append('\t');
    if (options.to == CornerForm::kGk) {
      AppendMetres(grid[k].x, out);
      out.Append('\t');
      AppendMetres(grid[k].y, out);
    } else if (options.datum == Datum::kSk42 && options.to == CornerForm::kDms) {
      AppendExactDms(corners[k][0], settings, out);
      out.Append('\t');
      AppendExactDms(corners[k][1], settings, out);
    } else if (options.datum == Datum::kSk42) {
      AppendNumber(SheetDegrees(corners[k][0]), settings, out);
      out.Append('\t');
      AppendNumber(SheetDegrees(corners[k][1]), settings, out);
    } else if (options.to == CornerForm::kDms) {
      AppendDms(points[k].latitude, settings, out);
      out.Append('\t');
      AppendDms(points[k].longitude, settings, out);
    } else {
      AppendNumber(points[k].latitude, settings, out);
      out.Append('\t');
      AppendNumber(points[k].longitude, settings, out);
    }
  }
}

// Quick, and throws nothing: a sheet name starts with a letter, Latin or
// Cyrillic (whose UTF-8 starts with 0xD0 or 0xD1), after any blanks.
bool MayBeSheetName(std::string_view text) {
  for (const char c : text) {
    if (c == ' ' || c == '\t') continue;
    const auto b = static_cast<unsigned char>(c);
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == 0xD0 || b == 0xD1 ||
           b == 0xC2 || b == 0xE2;  // or a no-break space first
  }
  return false;
}

}  // namespace

void ConvertSheet(std::string_view text, const SheetOptions& options,
                  const NumberTextSettings& settings, Sk42& sk42, OutputBuffer& out) {
  Sheet named;
  bool isName = false;
  std::exception_ptr nameError;
  if (MayBeSheetName(text)) {
    try {
      named = ReadSheetName(text);
      isName = true;
    } catch (const SheetError&) {
      nameError = std::current_exception();
    }
  }

  // A position, read as coord reads it (a grid text or a latitude and
  // longitude, refused where it reads both ways, with the error of the
  // reading it most resembles), and here a pair, not one coordinate.
  PositionReading position;
  std::exception_ptr positionError;
  try {
    position = ReadPositionText(text, settings);
  } catch (const Error&) {
    positionError = std::current_exception();
  }
  const GridReading& grid = position.grid;
  const CoordinateReading& geographic = position.geographic;
  const bool isGrid = !positionError && grid.system != GridSystem::kNone;
  const bool isGeographic = !positionError && !isGrid && geographic.count == 2;
  if (!positionError && !isGrid && !isGeographic) {
    positionError = std::make_exception_ptr(
        SheetError("a latitude and a longitude, or a sheet name, are needed here", text));
  }
  const bool isPosition = isGrid || isGeographic;
  if (isName && isPosition) throw SheetError("reads both as a sheet name and as a position", text);
  if (!isName && !isPosition) {
    std::rethrow_exception(nameError && LooksLikeSheetName(text) ? nameError
                           : positionError                       ? positionError
                                                                 : nameError);
  }

  try {
    if (isName) {
      AppendCorners(named, text, options, settings, sk42, out);
      return;
    }
    GeoPoint point;
    if (isGeographic) {
      point = {geographic.first.value, geographic.second.value};
      if (options.datum == Datum::kWgs84) point = sk42.FromWgs84(point);
    } else if (grid.system == GridSystem::kGaussKruger) {
      point = sk42.FromGk(grid.gk);
    } else {
      point = sk42.FromWgs84(GeoFromUtm(grid.utm));
    }
    if (!options.allScales) {
      out.Append(SheetAt(point.latitude, point.longitude, options.scale).name);
      return;
    }
    // Every scale of one line of sheets, 1:1 000 000 to 1:10 000; south of
    // the equator, where only the 1:1 000 000 sheet is named, that name alone.
    const Sheet million = SheetAt(point.latitude, point.longitude, SheetScale::k1000000);
    std::string names = million.name;
    for (const SheetScale scale : kSheetScales) {
      if (million.lines.north <= 0 || scale == SheetScale::k5000) break;
      if (scale == SheetScale::k1000000) continue;
      names += '\t';
      names += SheetAt(point.latitude, point.longitude, scale).name;
    }
    out.Append(names);
  } catch (const SheetError& e) {
    if (isName) throw;  // its message names the text already
    throw SheetError(e.message(), text);
  } catch (const GridError& e) {
    throw GridError(e.message(), text);
  }
}

}  // namespace vistopa::cli
