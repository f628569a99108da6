/*
 * Writes waypoints as a GPX 1.1 XML document for the map apps of phones. GpxTextProblem checks a
 * text up front for characters that XML 1.0 cannot carry. XmlEscaped turns markup characters into
 * references. GpxDocument builds the whole document in one string, escaping the creator, each name
 * and each description, and printing coordinates through Decimal.
 */
#include "waypoints/gpx.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "storage/utf8.h"

namespace vistopa {

std::optional<std::string> GpxTextProblem(std::string_view text) {
  if (ValidUtf8PrefixLength(text) != text.size()) return "not valid UTF-8";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // 0x10000 marks "nothing refused", since every refused value is at most 0xFFFF.
    unsigned refused = 0x10000;  // none
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') refused = byte;
    // The UTF-8 check above has passed, so these three-byte sequences can only match where a
    // character starts. The first refused character wins: a text whose second byte is 0x01 gives
    // "U+0001 cannot be written in GPX".
    if (text.substr(i, 3) == "\xEF\xBF\xBE") refused = 0xFFFE;
    if (text.substr(i, 3) == "\xEF\xBF\xBF") refused = 0xFFFF;
    if (refused != 0x10000) {
      std::array<char, 64> message{};
      std::snprintf(message.data(), message.size(), "U+%04X cannot be written in GPX", refused);
      return std::string(message.data());
    }
  }
  return std::nullopt;
}

std::string XmlEscaped(std::string_view text) {
  std::string out;
  // The reservation is a lower bound, since each escape adds bytes. Bytes of 0x80 and above fall
  // to the default case unchanged, so multibyte UTF-8 passes through intact.
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case '\r':
        out += "&#xD;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

namespace {

// The shortest fixed-point digits that read back as the value (the
// schema's xsd:decimal has no exponent).
std::string Decimal(double value) {
  std::array<char, 400> digits;
  const auto result =
      std::to_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed);
  return std::string(digits.data(), result.ptr);
}

}  // namespace

std::string GpxDocument(std::span<const GpxWaypoint> waypoints, std::string_view creator) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"" +
      XmlEscaped(creator) +
      "\"\n"
      "     xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
      "     xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
      "http://www.topografix.com/GPX/1/1/gpx.xsd\">\n";
  for (const GpxWaypoint& w : waypoints) {
    // The schema's longitude is less than 180; 180 is the meridian -180.
    const double longitude = w.longitude == 180.0 ? -180.0 : w.longitude;
    out += "  <wpt lat=\"" + Decimal(w.latitude) + "\" lon=\"" + Decimal(longitude) + "\">\n";
    // An empty text writes no element, and <name> comes before <desc> as the schema orders them.
    if (!w.name.empty()) out += "    <name>" + XmlEscaped(w.name) + "</name>\n";
    if (!w.description.empty()) out += "    <desc>" + XmlEscaped(w.description) + "</desc>\n";
    out += "  </wpt>\n";
  }
  out += "</gpx>\n";
  return out;
}

}  // namespace vistopa
