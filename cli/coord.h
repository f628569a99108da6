// vistopa-cli coord: a position in any form it reads, in any form it writes.
//
// Geographic text is read by coords/ (ReadCoordinates); UTM/UPS, MGRS and
// Gauss-Krüger text by grids/ (ReadGridText). A text that reads both ways is
// an error. Geographic input and output are in the datum the options name
// (WGS 84 or SK-42); UTM/UPS and MGRS are on WGS 84, Gauss-Krüger on SK-42.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "cli/options.h"
#include "cli/stream.h"
#include "coords/coords.h"
#include "grids/grids.h"
#include "numtext/numtext.h"

namespace vistopa::cli {

enum class CoordForm { kDd, kDms, kUtm, kMgrs, kGk };
enum class Datum { kWgs84, kSk42 };

struct CoordOptions {
  CoordForm to = CoordForm::kDd;
  Datum from = Datum::kWgs84;  // of geographic input
  Datum into = Datum::kWgs84;  // of geographic output
  int gridDecimals = 0;        // utm, gk: digits after the metres
  int mgrsPairs = 5;           // mgrs: digit pairs, 5 for 1 m
  bool precisionGiven = false;
  bool intoGiven = false;     // --datum IN:OUT named the output's datum
  int precisionExponent = 0;  // --precision 10^n metres
};

// The options of coord: --to FORM, --datum DATUM[:DATUM], --precision
// METRES.
std::span<const OptionRule> CoordOptionRules();

// Sets the option of that name, read by ReadArguments with CoordOptionRules()
// (so its value is one that it takes).
void ReadCoordOption(std::string_view name, std::string_view value, CoordOptions& options);

// Checks the options together and sets the grid precision from
// --precision. Returns false with the problem for a usage error.
bool FinishCoordOptions(CoordOptions& options, std::string& problem);

// A position text as coord reads it: a grid position (grid.system is not
// kNone) or else latitude and longitude, one coordinate or a pair. Throws
// Error (CoordinateError, GridError) for a text that is neither, or both.
struct PositionReading {
  GridReading grid;
  CoordinateReading geographic;
};
PositionReading ReadPositionText(std::string_view text, const NumberTextSettings& settings);

// Appends the text of a number as coord writes it (NumberToText).
void AppendNumber(double value, const NumberTextSettings& settings, OutputBuffer& out);

// Converts one text and appends its output (without the line feed). Throws
// Error (CoordinateError, GridError) for a text it cannot convert.
void ConvertCoord(std::string_view text, const CoordOptions& options,
                  const NumberTextSettings& settings, Sk42& sk42, OutputBuffer& out);

}  // namespace vistopa::cli
