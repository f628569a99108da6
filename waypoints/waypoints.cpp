#include "waypoints/waypoints.h"

#include <array>

namespace vistopa {

void SeedWaypointList(LineList& list) {
  list.Clear();
  for (const std::string_view line : WaypointFileHeader) list.AppendLine(line);
}

std::string ComposeWaypointLine(const WaypointEntry& entry) {
  // The 24 fields of an OziExplorer 1.1 waypoint line as 48 pieces; the
  // blanks in front of the fixed values belong to the format as written.
  // clang-format off
  const std::array<std::string_view, 48> pieces = {
      entry.PointNumber, ",",                  // 1 number
      entry.PointNumber, ",",                  // 2 name
      "  ", entry.Latitude, ",",               // 3 latitude
      "  ", entry.Longitude, ",",              // 4 longitude
      "0", ",",                                // 5 date
      "  ", "0", ",",                          // 6 symbol
      " ", "0", ",",                           // 7 status
      " ", "3", ",",                           // 8 map display format
      "         ", "0", ",",                   // 9 foreground colour
      "     ", "65535", ",",                   // 10 background colour
      entry.Description, ",",                  // 11 description
      " ", "0", ",",                           // 12 pointer direction
      " ", "0", ",",                           // 13 Garmin display format
      "    ", "0", ",",                        // 14 proximity distance
      "   ", "-777", ",",                      // 15 altitude
      " ", "6", ",",                           // 16 font size
      " ", "0", ",",                           // 17 font style
      "17,0,10.0,2,,,",                        // 18..24, the fixed tail
  };
  // clang-format on
  std::size_t size = 0;
  for (const std::string_view piece : pieces) size += piece.size();
  std::string line;
  line.reserve(size);
  for (const std::string_view piece : pieces) line.append(piece);
  return line;
}

std::string ApplyDefaultExtension(std::string_view path, bool existsAsTyped) {
  const auto slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::string result(path);
  if (!existsAsTyped && name.find('.') == std::string_view::npos)
    result.append(WaypointFileExtension);
  return result;
}

}  // namespace vistopa
