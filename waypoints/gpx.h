// GPX 1.1 waypoint documents, for the map apps of phones.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vistopa {

struct GpxWaypoint {
  double latitude = 0.0;
  double longitude = 0.0;
  std::string name;         // valid UTF-8
  std::string description;  // valid UTF-8
};

// Why a text cannot go into a GPX document (a control character that XML 1.0
// does not allow), or nothing when it can.
std::optional<std::string> GpxTextProblem(std::string_view text);

// The text with & < > " ' written as XML character references.
std::string XmlEscaped(std::string_view text);

// A whole GPX 1.1 document: the XML declaration, then <gpx> with the GPX 1.1
// namespace, version="1.1" and the creator, and one <wpt> per waypoint in
// the schema's order of child elements (<name>, then <desc>, each left out
// when its text is empty). lat and lon are written as plain decimals (no
// exponent) with the shortest digits that read back as the same double.
// Lines end in LF.
std::string GpxDocument(std::span<const GpxWaypoint> waypoints, std::string_view creator);

}  // namespace vistopa
