#include "cli/coord.h"

#include <exception>
#include <string>

#include "convert/convert.h"
#include "coords/coords.h"

namespace vistopa::cli {

namespace {

bool ReadDatum(std::string_view name, Datum& datum) {
  if (name == "wgs84") {
    datum = Datum::kWgs84;
  } else if (name == "sk42") {
    datum = Datum::kSk42;
  } else {
    return false;
  }
  return true;
}

}  // namespace

CoordOptionRead ReadCoordOption(std::span<const std::string_view> operands, std::size_t& i,
                                CoordOptions& options, std::string& problem) {
  const std::string_view option = operands[i];
  if (option != "--to" && option != "--datum" && option != "--precision") {
    return CoordOptionRead::kNotAnOption;
  }
  bool& given = option == "--to"      ? options.toGiven
                : option == "--datum" ? options.datumGiven
                                      : options.precisionGiven;
  if (given) {
    problem = std::string(option) + " given twice";
    return CoordOptionRead::kUsageError;
  }
  const char* const values = option == "--to"      ? "dd, dms, utm, mgrs or gk"
                             : option == "--datum" ? "wgs84, sk42 or IN:OUT"
                                                   : "a power of ten of metres, 0.001 to 10000";
  if (i + 1 == operands.size()) {
    problem = std::string(option) + " needs " + values;
    return CoordOptionRead::kUsageError;
  }
  const std::string_view value = operands[++i];
  bool ok = true;
  if (option == "--to") {
    constexpr std::string_view names[] = {"dd", "dms", "utm", "mgrs", "gk"};
    ok = false;
    for (std::size_t k = 0; k < std::size(names); ++k) {
      if (value == names[k]) {
        options.to = static_cast<CoordForm>(k);
        ok = true;
      }
    }
  } else if (option == "--datum") {
    const std::size_t colon = value.find(':');
    if (colon == std::string_view::npos) {
      ok = ReadDatum(value, options.from);
      options.into = options.from;
    } else {
      ok = ReadDatum(value.substr(0, colon), options.from) &&
           ReadDatum(value.substr(colon + 1), options.into);
      options.intoGiven = true;
    }
  } else {
    constexpr std::string_view steps[] = {"0.001", "0.01", "0.1",  "1",
                                          "10",    "100",  "1000", "10000"};
    ok = false;
    for (std::size_t k = 0; k < std::size(steps); ++k) {
      if (value == steps[k]) {
        options.precisionExponent = static_cast<int>(k) - 3;
        ok = true;
      }
    }
  }
  if (!ok) {
    problem = std::string(option) + " takes " + values + ", not \"" + std::string(value) + "\"";
    return CoordOptionRead::kUsageError;
  }
  given = true;
  return CoordOptionRead::kRead;
}

bool FinishCoordOptions(CoordOptions& options, std::string& problem) {
  // A grid has its own datum; an output datum named for it would be ignored.
  if (options.intoGiven) {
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
      options.gridDecimals = -e;
      return true;
    case CoordForm::kMgrs:
      if (e < 0) {
        problem = "--precision for mgrs is 1, 10, 100, 1000 or 10000";
        return false;
      }
      options.mgrsPairs = 5 - e;
      return true;
  }
  return true;
}

namespace {

void AppendNumber(double value, const NumberTextSettings& settings, OutputBuffer& out) {
  char text[kNumberTextRoom];
  const char* const end = NumberToText(value, settings, text);
  out.Append(std::string_view(text, static_cast<std::size_t>(end - text)));
}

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

void ConvertCoord(std::string_view text, const CoordOptions& options,
                  const NumberTextSettings& settings, Sk42& sk42, OutputBuffer& out) {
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

  const bool toGeographic = options.to == CoordForm::kDd || options.to == CoordForm::kDms;
  if (isGeographic && toGeographic && options.from == options.into) {
    // As coord has always done: one coordinate or a pair, unchanged.
    const double values[] = {geographic.first.value, geographic.second.value};
    AppendGeographic(values, geographic.count, options.to == CoordForm::kDms, settings, out);
    return;
  }
  if (isGeographic && geographic.count != 2) {
    throw GridError("a latitude and a longitude are needed here", text);
  }

  // A UTM or MGRS text written as UTM or MGRS keeps its zone and metres.
  const bool keepGrid = (grid.system == GridSystem::kUtm || grid.system == GridSystem::kMgrs) &&
                        (options.to == CoordForm::kUtm || options.to == CoordForm::kMgrs);
  try {
    if (keepGrid) {
      out.Append(options.to == CoordForm::kUtm ? UtmTextInZone(grid.utm, options.gridDecimals)
                                               : MgrsTextInZone(grid.utm, options.mgrsPairs));
      return;
    }
    GeoPoint point;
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
    throw GridError(e.message(), text);
  }
}

}  // namespace vistopa::cli
