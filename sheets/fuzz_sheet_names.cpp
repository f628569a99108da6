// Arbitrary bytes as a sheet name, and as a position with a scale: a name
// reads as a sheet or raises SheetError whose message ends with the text,
// never anything else; the name a reading writes reads back to the same
// lines; a position gives a sheet that holds it, whose name reads back to
// the same lines, or a SheetError.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "sheets/sheets.h"

namespace {

using vistopa::Sheet;
using vistopa::SheetError;

[[noreturn]] void Fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s: \"%.*s\"\n", what, static_cast<int>(text.size()), text.data());
  std::abort();
}

bool SameLines(const Sheet& a, const Sheet& b) {
  return a.lines.south == b.lines.south && a.lines.north == b.lines.north &&
         a.lines.west == b.lines.west && a.lines.east == b.lines.east && a.scale == b.scale;
}

void ReadsBack(const Sheet& sheet, std::string_view text) {
  try {
    const Sheet again = vistopa::ReadSheetName(sheet.name);
    if (!SameLines(again, sheet) || again.name != sheet.name) Fail("reads back otherwise", text);
  } catch (const SheetError&) {
    Fail("a written name does not read", text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const Sheet sheet = vistopa::ReadSheetName(text);
    if (!(sheet.lines.south < sheet.lines.north && sheet.lines.west < sheet.lines.east)) {
      Fail("empty lines", text);
    }
    ReadsBack(sheet, text);
    vistopa::LooksLikeSheetName(text);
  } catch (const SheetError& e) {
    const std::string tail = " in \"" + std::string(text) + "\"";
    if (!e.message().ends_with(tail)) Fail("message without the text", text);
  }

  // The first 17 bytes as a latitude, a longitude and a scale.
  if (size >= 17) {
    double latitude, longitude;
    std::memcpy(&latitude, data, sizeof latitude);
    std::memcpy(&longitude, data + 8, sizeof longitude);
    const auto scale = vistopa::kSheetScales[data[16] % 9];
    try {
      const Sheet sheet = vistopa::SheetAt(latitude, longitude, scale);
      // In its sheet, or less than 1e-11° (and a rounding) short of its
      // south or west line; 180°E is 180°W.
      const double west = vistopa::SheetDegrees(sheet.lines.west);
      const double east = west == -180 && longitude > 0 ? longitude - 360 : longitude;
      if (!(latitude >= vistopa::SheetDegrees(sheet.lines.south) - 2e-11 &&
            latitude < vistopa::SheetDegrees(sheet.lines.north) && east >= west - 2e-11 &&
            east < vistopa::SheetDegrees(sheet.lines.east))) {
        Fail("a position outside its sheet", text);
      }
      ReadsBack(sheet, text);
    } catch (const SheetError&) {
      // Less than 1e-11° short of 88° counts as on that line, and north of
      // it there is no row.
      if (std::fabs(latitude) < 88 - 2e-11 && std::fabs(longitude) <= 180 && latitude >= 0) {
        Fail("a position north of the equator has no sheet", text);
      }
    }
  }
  return 0;
}
