#include "waypoints/waypoints.h"

#include <array>

#include "storage/path.h"
#include "storage/utf8.h"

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

std::optional<std::string> WaypointTextProblem(std::string_view text) {
  if (ValidUtf8PrefixLength(text) != text.size()) return "not valid UTF-8";
  if (text.find('\r') != std::string_view::npos) return "a carriage return inside a field";
  if (text.find('\n') != std::string_view::npos) return "a line feed inside a field";
  return std::nullopt;
}

std::optional<std::string> WaypointEntryProblem(const WaypointEntry& entry) {
  for (const std::string_view text :
       {entry.PointNumber, entry.Latitude, entry.Longitude, entry.Description}) {
    if (auto problem = WaypointTextProblem(text)) return problem;
  }
  return std::nullopt;
}

namespace {

// The fixed pieces of ComposeWaypointLine's layout around the texts.
constexpr std::string_view kAfterNumber = ",";
constexpr std::string_view kBeforeCoordinate = ",  ";
constexpr std::string_view kBeforeDescription = ",0,  0, 0, 3,         0,     65535,";
constexpr std::string_view kAfterDescription = ", 0, 0,    0,   -777, 6, 0,17,0,10.0,2,,,";

// Splits a line of our own layout; false when the line is not one.
bool ReadOwnLayout(std::string_view line, WaypointEntry& entry) {
  if (!line.ends_with(kAfterDescription)) return false;
  line.remove_suffix(kAfterDescription.size());
  // The number is written twice: N,N,  latitude,  longitude
  for (std::size_t middle = line.find(kBeforeDescription); middle != std::string_view::npos;
       middle = line.find(kBeforeDescription, middle + 1)) {
    const std::string_view head = line.substr(0, middle);
    for (std::size_t comma = head.find(kAfterNumber); comma != std::string_view::npos;
         comma = head.find(kAfterNumber, comma + 1)) {
      const std::string_view number = head.substr(0, comma);
      const std::size_t second = comma + kAfterNumber.size();
      if (head.substr(second, number.size()) != number) continue;
      const std::size_t latitude = second + number.size();
      if (head.substr(latitude, kBeforeCoordinate.size()) != kBeforeCoordinate) continue;
      const std::string_view coordinates = head.substr(latitude + kBeforeCoordinate.size());
      const std::size_t split = coordinates.find(kBeforeCoordinate);
      if (split == std::string_view::npos) continue;
      entry.PointNumber.assign(number);
      entry.Latitude.assign(coordinates.substr(0, split));
      entry.Longitude.assign(coordinates.substr(split + kBeforeCoordinate.size()));
      entry.Description.assign(line.substr(middle + kBeforeDescription.size()));
      return true;
    }
  }
  return false;
}

std::string_view WithoutLeadingBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

}  // namespace

std::optional<std::string> ReadWaypointLine(std::string_view line, WaypointEntry& entry) {
  if (ReadOwnLayout(line, entry)) return std::nullopt;
  std::array<std::string_view, 11> fields{};
  std::size_t count = 0;
  for (std::size_t start = 0;;) {
    const std::size_t comma = line.find(',', start);
    if (count < fields.size()) fields[count] = line.substr(start, comma - start);
    ++count;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (count < 4) {
    return "expected at least 4 fields separated by commas, found " + std::to_string(count);
  }
  entry.PointNumber.assign(fields[1]);
  entry.Latitude.assign(WithoutLeadingBlanks(fields[2]));
  entry.Longitude.assign(WithoutLeadingBlanks(fields[3]));
  entry.Description.assign(count > 10 ? fields[10] : std::string_view());
  return std::nullopt;
}

bool IsWaypointFileFirstLine(std::string_view line) {
  return line == "OziExplorer Waypoint File Version 1.1" ||
         line == "OziExplorer Waypoint File Version 1.0";
}

std::string ApplyDefaultExtension(std::string_view path, bool existsAsTyped) {
  const std::string_view name = LastComponentOf(path);
  std::string result(path);
  if (!existsAsTyped && name.find('.') == std::string_view::npos)
    result.append(WaypointFileExtension);
  return result;
}

}  // namespace vistopa
