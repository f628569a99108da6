// OziExplorer 1.1 waypoint file: header, waypoint lines, file name rule.
#pragma once

#include <array>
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

// The save dialog's name rule: a path whose last component (what follows the
// last '/') has no dot gets ".wpt", unless a file of exactly that path exists;
// otherwise it is kept. Any dot counts, a leading one too, so hidden names
// such as ".wpt" or ".profile" are kept as typed. existsAsTyped tells whether
// a file of exactly the typed path exists.
std::string ApplyDefaultExtension(std::string_view path, bool existsAsTyped);

}  // namespace vistopa
