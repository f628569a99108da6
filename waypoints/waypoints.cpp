#include "waypoints/waypoints.h"

#include <algorithm>
#include <array>
#include <vector>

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

// Splits a line of our own layout; false when the line is not one. Its
// texts may hold the layout's own pieces, so several splits can fit: the one
// with the first description marker is taken, and with it the shortest
// number. Linear in the length of the line (a long line of commas and markers
// must not take minutes).
bool ReadOwnLayout(std::string_view line, WaypointEntry& entry) {
  if (!line.ends_with(kAfterDescription)) return false;
  line.remove_suffix(kAfterDescription.size());
  const std::size_t size = line.size();
  // repeat[i]: how many bytes from i on repeat the start of the line.
  std::vector<std::size_t> repeat(size + 1, 0);
  for (std::size_t i = 1, left = 0, right = 0; i < size; ++i) {
    std::size_t k = i < right ? std::min(right - i, repeat[i - left]) : 0;
    while (i + k < size && line[k] == line[i + k]) ++k;
    repeat[i] = k;
    if (i + k > right) {
      left = i;
      right = i + k;
    }
  }
  // The number is written twice: N,N,  latitude,  longitude. The latitude
  // ends at the first ",  " after it; a longer number starts its latitude
  // later, so the shortest number that fits ends the longitude's ",  " (and
  // so finds the description marker) first.
  const std::size_t shortest = kBeforeCoordinate.size() + kBeforeCoordinate.size() + 1;
  for (std::size_t length = 0; 2 * length + shortest <= size; ++length) {
    if (line.substr(length, kAfterNumber.size()) != kAfterNumber) continue;
    if (length > 0 && repeat[length + kAfterNumber.size()] < length) continue;
    if (line.substr(2 * length + kAfterNumber.size(), kBeforeCoordinate.size()) !=
        kBeforeCoordinate) {
      continue;
    }
    const std::size_t latitude = 2 * length + kAfterNumber.size() + kBeforeCoordinate.size();
    const std::size_t split = line.find(kBeforeCoordinate, latitude);
    if (split == std::string_view::npos) return false;
    const std::size_t longitude = split + kBeforeCoordinate.size();
    const std::size_t middle = line.find(kBeforeDescription, longitude);
    if (middle == std::string_view::npos) return false;
    entry.PointNumber.assign(line.substr(0, length));
    entry.Latitude.assign(line.substr(latitude, split - latitude));
    entry.Longitude.assign(line.substr(longitude, middle - longitude));
    entry.Description.assign(line.substr(middle + kBeforeDescription.size()));
    return true;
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
  // A hand-edited file gains blanks at the ends of its lines, as the datum
  // line does.
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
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
