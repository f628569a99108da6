#include "storage/utf8.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace vistopa {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The well-formed sequences, by lead byte: how many bytes follow it and which
// range the first of them must lie in (the later ones are always 80..BF).
struct LeadRule {
  int trailing = -1;  // -1: the byte cannot start a sequence
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
};

constexpr LeadRule RuleFor(std::uint8_t lead) {
  if (lead <= 0x7F) return {0, 0, 0};
  if (lead >= 0xC2 && lead <= 0xDF) return {1, 0x80, 0xBF};
  if (lead == 0xE0) return {2, 0xA0, 0xBF};  // no overlong forms
  if (lead >= 0xE1 && lead <= 0xEC) return {2, 0x80, 0xBF};
  if (lead == 0xED) return {2, 0x80, 0x9F};  // no surrogates
  if (lead >= 0xEE && lead <= 0xEF) return {2, 0x80, 0xBF};
  if (lead == 0xF0) return {3, 0x90, 0xBF};  // no overlong forms
  if (lead >= 0xF1 && lead <= 0xF3) return {3, 0x80, 0xBF};
  if (lead == 0xF4) return {3, 0x80, 0x8F};  // nothing above U+10FFFF
  return {};                                 // 80..C1, F5..FF
}

// Looks at the sequence that starts at bytes[pos]. Returns its length and
// whether it is complete and well-formed; when it is not, the length is that
// of its maximal subpart (at least 1).
struct Step {
  std::size_t length;
  bool valid;
};

Step NextSequence(std::string_view bytes, std::size_t pos) {
  const auto lead = static_cast<std::uint8_t>(bytes[pos]);
  const LeadRule rule = RuleFor(lead);
  if (rule.trailing == 0) return {1, true};
  if (rule.trailing < 0) return {1, false};
  std::size_t length = 1;
  for (int i = 0; i < rule.trailing; ++i) {
    if (pos + length >= bytes.size()) return {length, false};
    const auto b = static_cast<std::uint8_t>(bytes[pos + length]);
    const std::uint8_t low = i == 0 ? rule.low : std::uint8_t{0x80};
    const std::uint8_t high = i == 0 ? rule.high : std::uint8_t{0xBF};
    if (b < low || b > high) return {length, false};
    ++length;
  }
  return {length, true};
}

}  // namespace

std::size_t ValidUtf8PrefixLength(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    // Runs of ASCII eight bytes at a time.
    if (static_cast<std::uint8_t>(bytes[pos]) < 0x80) {
      std::uint64_t eight = 0;
      while (pos + sizeof eight <= bytes.size()) {
        std::memcpy(&eight, bytes.data() + pos, sizeof eight);
        if ((eight & 0x8080808080808080u) != 0) break;
        pos += sizeof eight;
      }
      if (pos < bytes.size() && static_cast<std::uint8_t>(bytes[pos]) < 0x80) ++pos;
      continue;
    }
    const Step step = NextSequence(bytes, pos);
    if (!step.valid) break;
    pos += step.length;
  }
  return pos;
}

RepairedUtf8 RepairUtf8(std::string&& bytes) {
  if (ValidUtf8PrefixLength(bytes) == bytes.size()) return {std::move(bytes), true};
  return RepairUtf8(std::string_view(bytes));
}

RepairedUtf8 RepairUtf8(std::string_view bytes) {
  std::size_t pos = ValidUtf8PrefixLength(bytes);
  if (pos == bytes.size()) return {std::string(bytes), true};

  RepairedUtf8 result{std::string(bytes.substr(0, pos)), false};
  result.text.reserve(bytes.size() + kReplacement.size());
  while (pos < bytes.size()) {
    const Step step = NextSequence(bytes, pos);
    if (step.valid) {
      result.text.append(bytes.substr(pos, step.length));
    } else {
      result.text.append(kReplacement);
    }
    pos += step.length;
  }
  return result;
}

}  // namespace vistopa
