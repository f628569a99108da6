// The converter subcommands of vistopa-cli: one input in, one output line out.
#pragma once

#include <locale.h>

#include <cstddef>
#include <span>
#include <string_view>

#include "cli/coord.h"
#include "cli/geodesy.h"
#include "cli/sheet.h"
#include "cli/stream.h"
#include "numtext/numtext.h"

namespace vistopa::cli {

enum class Command {
  Dms2dd,
  Dd2dms,
  Parse,
  Format,
  Coord,
  Sheet,
  Distance,
  Destination,
  Declination
};

// What every conversion of one run shares.
struct ConvertContext {
  NumberTextSettings settings;  // as the window has them: "." for decimals
  locale_t cLocale;             // the "C" locale, for reading C number literals
  CoordOptions coord;           // coord: what to write, the datums
  Sk42* sk42 = nullptr;         // coord, sheet: SK-42's PROJ objects, made when first needed
  SheetOptions sheet;           // sheet: the scale, the datum, the corners' form
  const GeodesyRun* geodesy = nullptr;  // distance, destination, declination
};

// Converts one input, given as its fields (parse, format, coord, sheet and
// declination take exactly one; distance and destination theirs),
// and appends its output line with the line feed. A failed conversion appends
// "ERROR: <message>" in place of the result and returns false.
bool ConvertFields(Command command, std::span<const std::string_view> fields,
                   const ConvertContext& context, OutputBuffer& out);

// How ConvertLines shares out its work. A block of lines read at once is
// split between threads only when each gets at least minLinesPerThread of
// them, so a short input or one typed line by line never starts a thread.
inline constexpr unsigned kMaxConvertThreads = 8;
struct ConvertLinesOptions {
  unsigned threads = 1;  // 1 to kMaxConvertThreads
  std::size_t minLinesPerThread = 1024;
};

// The CPUs this process may run on, 1 to kMaxConvertThreads; 1 when its
// memory is limited (ulimit -v or -d), which more threads would need.
unsigned ConvertThreadsOfThisProcess();

// Converts every line of the reader, one output line for each input line, in
// the input's order whatever the threads. Returns false if any line failed.
// Throws std::system_error on I/O failure.
bool ConvertLines(Command command, LineReader& in, const ConvertContext& context, OutputBuffer& out,
                  const ConvertLinesOptions& options = {});

}  // namespace vistopa::cli
