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

// Why a text cannot go into a GPX document, or nothing when it can. XML 1.0
// allows tab, LF, CR and U+0020..U+D7FF, U+E000..U+FFFD, U+10000..U+10FFFF;
// so a C0 control character other than tab, LF and CR, U+FFFE and U+FFFF
// are refused ("U+FFFE cannot be written in GPX"), and so are bytes that are
// no valid UTF-8 ("not valid UTF-8"), surrogates among them.
std::optional<std::string> GpxTextProblem(std::string_view text);

// The text with & < > " ' written as XML character references, and CR as
// "&#xD;" (a reader turns a CR that stands as it is into LF).
std::string XmlEscaped(std::string_view text);

// A whole GPX 1.1 document: the XML declaration, then <gpx> with the GPX 1.1
// namespace, version="1.1" and the creator, and one <wpt> per waypoint in
// the schema's order of child elements (<name>, then <desc>, each left out
// when its text is empty). lat and lon are written as plain decimals (no
// exponent) with the shortest digits that read back as the same double;
// a longitude of 180 as -180, since the schema's range ends below 180.
// Lines end in LF.
std::string GpxDocument(std::span<const GpxWaypoint> waypoints, std::string_view creator);

}  // namespace vistopa
