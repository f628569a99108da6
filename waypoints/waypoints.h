// OziExplorer 1.1 waypoint file: header, waypoint lines, file name rule.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "storage/linelist.h"

namespace vistopa {

// Four texts exactly as typed: no trimming, parsing or checks.
struct WaypointEntry {
  std::string PointNumber;
  std::string Latitude;
  std::string Longitude;
  std::string Description;
};

inline constexpr std::array<std::string_view, 4> WaypointFileHeader = {
    "OziExplorer Waypoint File Version 1.1", "WGS 84", "Reserved 2", "magellan"};

inline constexpr std::string_view WaypointFileExtension = ".wpt";

// Empties the list and appends the four header lines.
void SeedWaypointList(LineList& list);

// The 24-field waypoint line, without a line break: the entry's texts as they
// are (commas and blanks included), between the fixed fields.
std::string ComposeWaypointLine(const WaypointEntry& entry);

// Why a text cannot go into a waypoint line, or nothing when it can: it must
// be valid UTF-8 ("not valid UTF-8") and hold no line break ("a carriage
// return inside a field", "a line feed inside a field"), since the waypoint
// is one line of the file. A text that passes may be any field, or several
// fields joined by tabs.
std::optional<std::string> WaypointTextProblem(std::string_view text);

// The same for each of the entry's texts, in order.
std::optional<std::string> WaypointEntryProblem(const WaypointEntry& entry);

// Reads a waypoint line of an OziExplorer waypoint file (version 1.0 or 1.1,
// without its line break) back into the four texts: number = field 2,
// latitude = field 3, longitude = field 4, description = field 11 (empty when
// the line has fewer fields).
// - A line in the layout of ComposeWaypointLine is split by that layout, so
//   commas and blanks inside its texts come back as they were typed and the
//   texts compose the very same line again.
// - Any other line is split at its commas; the blanks that the layout puts
//   before the latitude and the longitude are dropped.
// Returns the reason when the line has fewer than four fields.
std::optional<std::string> ReadWaypointLine(std::string_view line, WaypointEntry& entry);

// Whether a line is the first line of an OziExplorer waypoint file of version
// 1.0 or 1.1; blanks or tabs after it do not count.
bool IsWaypointFileFirstLine(std::string_view line);

// The save dialog's name rule: a path whose last component (what follows the
// last '/') has no dot gets ".wpt", unless a file of exactly that path exists;
// otherwise it is kept. Any dot counts, a leading one too, so hidden names
// such as ".wpt" or ".profile" are kept as typed. existsAsTyped tells whether
// a file of exactly the typed path exists.
std::string ApplyDefaultExtension(std::string_view path, bool existsAsTyped);

}  // namespace vistopa
