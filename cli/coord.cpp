/*
 * Reads coord's options into CoordOptions, then reads each position text as either a grid position
 * or latitude and longitude and writes it in the requested form. ReadCoordOption is called once
 * per option given, and FinishCoordOptions runs after all of them, since it checks the options
 * together and derives gridDecimals and mgrsPairs. ConvertCoord then uses ReadPositionText and
 * converts between WGS 84 and SK-42 through the caller's Sk42 when the input datum differs from
 * the one the output form needs.
 */
#include "cli/coord.h"

#include <algorithm>
#include <exception>
#include <string>

#include "convert/convert.h"
#include "coords/coords.h"

namespace vistopa::cli {

namespace {

// Kept in the order of CoordForm, because ReadCoordOption casts a value's index here straight to
// that enum.
constexpr std::string_view kForms[] = {"dd", "dms", "utm", "mgrs", "gk"};
// Only checks the value; ReadCoordOption splits it at the colon itself.
constexpr std::string_view kDatums[] = {"wgs84",      "sk42",       "wgs84:wgs84",
                                        "wgs84:sk42", "sk42:wgs84", "sk42:sk42"};
// 10^-3 to 10^4 metres.
constexpr std::string_view kSteps[] = {"0.001", "0.01", "0.1", "1", "10", "100", "1000", "10000"};

constexpr OptionRule kCoordOptions[] = {
    {.name = "--to", .values = kForms},
    {.name = "--datum", .values = kDatums, .takes = "wgs84, sk42 or IN:OUT"},
    {.name = "--precision", .values = kSteps, .takes = "a power of ten of metres, 0.001 to 10000"},
};

// The index of value in values, which holds it.
template <std::size_t N>
int IndexOf(const std::string_view (&values)[N], std::string_view value) {
  // The pointer difference from the array's start is the position of the match.
  return static_cast<int>(std::find(values, values + N, value) - values);
}

// Any name but "sk42" gives WGS 84; the name has already been checked against kDatums.
Datum DatumNamed(std::string_view name) { return name == "sk42" ? Datum::kSk42 : Datum::kWgs84; }

}  // namespace

std::span<const OptionRule> CoordOptionRules() { return kCoordOptions; }

void ReadCoordOption(std::string_view name, std::string_view value, CoordOptions& options) {
  if (name == "--to") {
    options.to = static_cast<CoordForm>(IndexOf(kForms, value));
  } else if (name == "--datum") {
    // "sk42" gives from = into = SK-42 with intoGiven false; "wgs84:sk42" gives from WGS 84, into
    // SK-42 and intoGiven true.
    const std::size_t colon = value.find(':');
    options.from = DatumNamed(value.substr(0, colon));
    options.into =
        colon == std::string_view::npos ? options.from : DatumNamed(value.substr(colon + 1));
    options.intoGiven = colon != std::string_view::npos;
  } else if (name == "--precision") {
    // The index shifts by 3 so that "0.001" (index 0) gives -3, "1" gives 0 and "100" (index 5)
    // gives 2.
    options.precisionExponent = IndexOf(kSteps, value) - 3;
    options.precisionGiven = true;
  }
}

bool FinishCoordOptions(CoordOptions& options, std::string& problem) {
  // A grid has its own datum; an output datum named for it would be ignored.
  if (options.intoGiven) {
    // Checked only when the output datum was named, so "--datum sk42 --to utm" passes; there the
    // datum applies to geographic input only.
    const bool utmOrMgrs = options.to == CoordForm::kUtm || options.to == CoordForm::kMgrs;
    if (utmOrMgrs && options.into != Datum::kWgs84) {
      problem = "--to utm and mgrs are on WGS 84, not on the output datum of --datum";
      return false;
    }
    if (options.to == CoordForm::kGk && options.into != Datum::kSk42) {
      problem = "--to gk is on SK-42, not on the output datum of --datum";
      return false;
    }
  }
  // Without --precision, the defaults stay: 0 decimals for utm and gk, 5 pairs for mgrs.
  if (!options.precisionGiven) return true;
  const int e = options.precisionExponent;
  switch (options.to) {
    case CoordForm::kDd:
    case CoordForm::kDms:
      problem = "--precision is for --to utm, mgrs and gk";
      return false;
    case CoordForm::kUtm:
    case CoordForm::kGk:
      if (e > 0) {
        problem = "--precision for utm and gk is 1, 0.1, 0.01 or 0.001";
        return false;
      }
      // For example, 0.01 m (e = -2) gives 2 digits after the metres.
      options.gridDecimals = -e;
      return true;
    case CoordForm::kMgrs:
      if (e < 0) {
        problem = "--precision for mgrs is 1, 10, 100, 1000 or 10000";
        return false;
      }
      // For example, 100 m (e = 2) gives 3 digit pairs, and 10000 m gives 1.
      options.mgrsPairs = 5 - e;
      return true;
  }
  return true;
}

void AppendNumber(double value, const NumberTextSettings& settings, OutputBuffer& out) {
  char text[kNumberTextRoom];
  // NumberToText writes into the stack buffer and returns the end of the text it wrote.
  const char* const end = NumberToText(value, settings, text);
  out.Append(std::string_view(text, static_cast<std::size_t>(end - text)));
}

namespace {

// Values are separated by tabs; in dms form each value becomes three tab-separated numbers, so a
// pair gives six fields.
void AppendGeographic(const double* values, std::size_t count, bool dms,
                      const NumberTextSettings& settings, OutputBuffer& out) {
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out.Append('\t');
    if (!dms) {
      AppendNumber(values[i], settings, out);
      continue;
    }
    const DmsParts parts = DecimalToDms(values[i]);
    AppendNumber(parts.degrees, settings, out);
    out.Append('\t');
    AppendNumber(parts.minutes, settings, out);
    out.Append('\t');
    AppendNumber(parts.seconds, settings, out);
  }
}

GeoPoint InDatum(GeoPoint p, Datum from, Datum into, Sk42& sk42) {
  if (from == into) return p;
  // With only two datums, a difference means one side is WGS 84; the target datum picks the
  // direction of the shift.
  return into == Datum::kWgs84 ? sk42.ToWgs84(p) : sk42.FromWgs84(p);
}

const char* SystemName(GridSystem system) {
  switch (system) {
    case GridSystem::kUtm:
      return "UTM";
    case GridSystem::kMgrs:
      return "MGRS";
    case GridSystem::kGaussKruger:
      return "Gauss-Krüger";
    case GridSystem::kNone:
      break;
  }
  return "no grid";
}

}  // namespace

// Each reader's exception is held as an exception_ptr, so both readers are tried before choosing
// which error to raise, if any.
PositionReading ReadPositionText(std::string_view text, const NumberTextSettings& settings) {
  GridReading grid;
  std::exception_ptr gridError;
  try {
    grid = ReadGridText(text);
  } catch (const GridError&) {
    gridError = std::current_exception();
  }
  const bool isGrid = grid.system != GridSystem::kNone;
  CoordinateReading geographic;
  std::exception_ptr geographicError;
  // A grid text that holds a letter no latitude and longitude hold (most
  // do: "37UDB", "X=") is no geographic text, and is not tried as one.
  bool isGeographic = false;
  // The geographic reader runs when the grid reader failed, or when a grid text could also be read
  // as coordinates.
  if (!isGrid || MayBeCoordinates(text)) {
    try {
      geographic = ReadCoordinates(text, settings);
      isGeographic = true;
    } catch (const CoordinateError&) {
      geographicError = std::current_exception();
    }
  }
  if (isGrid && isGeographic) {
    throw GridError(
        std::string("reads both as ") + SystemName(grid.system) + " and as latitude and longitude",
        text);
  }
  if (!isGrid && !isGeographic) {
    // The error of the reading the text most resembles: one whose every
    // character and number could be latitude and longitude gets the
    // geographic reader's ("S 33 151": minutes must be below 60, not the
    // UPS easting), one with a grid's letters or metres the grid reader's.
    std::rethrow_exception(gridError && !MayBeCoordinates(text) ? gridError : geographicError);
  }
  // Only one of the two readings holds data; grid.system tells the caller which.
  return {grid, geographic};
}

void ConvertCoord(std::string_view text, const CoordOptions& options,
                  const NumberTextSettings& settings, Sk42& sk42, OutputBuffer& out) {
  const PositionReading reading = ReadPositionText(text, settings);
  const GridReading& grid = reading.grid;
  const CoordinateReading& geographic = reading.geographic;
  const bool isGeographic = grid.system == GridSystem::kNone;

  const bool toGeographic = options.to == CoordForm::kDd || options.to == CoordForm::kDms;
  // This is the only path that accepts a single coordinate and the only one that needs no Sk42.
  if (isGeographic && toGeographic && options.from == options.into) {
    // As coord has always done: one coordinate or a pair, unchanged.
    const double values[] = {geographic.first.value, geographic.second.value};
    AppendGeographic(values, geographic.count, options.to == CoordForm::kDms, settings, out);
    return;
  }
  // Every later path builds a point from both coordinates.
  if (isGeographic && geographic.count != 2) {
    throw GridError("a latitude and a longitude are needed here", text);
  }

  // A UTM or MGRS text written as UTM or MGRS keeps its zone and metres, and
  // so does a Gauss-Krüger text written as Gauss-Krüger (a map near a zone's
  // edge carries its neighbour's grid).
  const bool keepGrid = (grid.system == GridSystem::kUtm || grid.system == GridSystem::kMgrs) &&
                        (options.to == CoordForm::kUtm || options.to == CoordForm::kMgrs);
  try {
    // The zone and metres of the text are rewritten at the precision from the options, without a
    // round trip through latitude and longitude.
    if (keepGrid) {
      out.Append(options.to == CoordForm::kUtm ? UtmTextInZone(grid.utm, options.gridDecimals)
                                               : MgrsTextInZone(grid.utm, options.mgrsPairs));
      return;
    }
    if (grid.system == GridSystem::kGaussKruger && options.to == CoordForm::kGk) {
      sk42.FromGk(grid.gk);  // refuses a position far outside its zone
      out.Append(GkText(grid.gk, options.gridDecimals));
      return;
    }
    GeoPoint point;
    // UTM and MGRS input, the remaining case, is on WGS 84.
    Datum datum = Datum::kWgs84;
    if (isGeographic) {
      point = {geographic.first.value, geographic.second.value};
      datum = options.from;
    } else if (grid.system == GridSystem::kGaussKruger) {
      point = sk42.FromGk(grid.gk);
      datum = Datum::kSk42;
    } else {
      point = GeoFromUtm(grid.utm);
    }
    // Each form is reached by shifting the point into its own datum: geographic output into the
    // output datum, UTM and MGRS into WGS 84, and Gauss-Krüger into SK-42.
    switch (options.to) {
      case CoordForm::kDd:
      case CoordForm::kDms: {
        const GeoPoint p = InDatum(point, datum, options.into, sk42);
        const double values[] = {p.latitude, p.longitude};
        AppendGeographic(values, 2, options.to == CoordForm::kDms, settings, out);
        break;
      }
      case CoordForm::kUtm:
        out.Append(UtmText(InDatum(point, datum, Datum::kWgs84, sk42), options.gridDecimals));
        break;
      case CoordForm::kMgrs:
        out.Append(MgrsText(InDatum(point, datum, Datum::kWgs84, sk42), options.mgrsPairs));
        break;
      case CoordForm::kGk:
        out.Append(
            GkText(sk42.ToGk(InDatum(point, datum, Datum::kSk42, sk42)), options.gridDecimals));
        break;
    }
  } catch (const GridError& e) {
    // The error is thrown again with the input text attached; a CoordinateError is not caught
    // here.
    throw GridError(e.message(), text);
  }
}

}  // namespace vistopa::cli
