// vistopa-cli sheet: which map sheet holds a position, and where the corners
// of a named sheet are.
//
// A position is read as coord reads it (coords/ and grids/), in WGS 84
// unless the options say SK-42, shifted to SK-42 with EPSG:5044 and named by
// sheets/. A sheet name gives its four corners, north-west, north-east,
// south-east, south-west: in WGS 84 or on the sheet's own SK-42 lines, in
// degrees or degrees, minutes and seconds, or as Gauss-Krüger X and Y in the
// sheet's own zone. A text that reads both as a position and as a name is
// an error.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "cli/coord.h"
#include "cli/options.h"
#include "cli/stream.h"
#include "grids/grids.h"
#include "numtext/numtext.h"
#include "sheets/sheets.h"

namespace vistopa::cli {

enum class CornerForm { kDd, kDms, kGk };

struct SheetOptions {
  bool allScales = true;                    // without --scale: 1:1 000 000 to 1:10 000
  SheetScale scale = SheetScale::k1000000;  // --scale
  Datum datum = Datum::kWgs84;              // of positions in and corners out
  CornerForm to = CornerForm::kDd;          // of corners
};

// The options of sheet: --scale SCALE, --datum wgs84|sk42, --to dd|dms|gk.
std::span<const OptionRule> SheetOptionRules();

// Sets the option of that name, read by ReadArguments with
// SheetOptionRules(). Returns false with the problem for a usage error (a
// scale that no sheets have).
bool ReadSheetOption(std::string_view name, std::string_view value, SheetOptions& options,
                     std::string& problem);

// Names the sheet of a position, or writes the corners of a named sheet,
// and appends the output (without the line feed). Throws Error
// (SheetError, CoordinateError, GridError) for a text it cannot convert.
void ConvertSheet(std::string_view text, const SheetOptions& options,
                  const NumberTextSettings& settings, Sk42& sk42, OutputBuffer& out);

}  // namespace vistopa::cli
