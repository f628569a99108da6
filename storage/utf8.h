// UTF-8 checking and repair of bytes read from files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vistopa {

// Bytes turned into text that is certainly valid UTF-8.
struct RepairedUtf8 {
  std::string text;
  // True when the bytes were valid UTF-8 already and text is a copy of them.
  bool exact = true;
};

// Length of the longest prefix of bytes that is valid UTF-8 (Unicode's
// well-formed byte sequences: no overlong forms, no surrogates U+D800..U+DFFF,
// nothing above U+10FFFF, no sequence cut short).
std::size_t ValidUtf8PrefixLength(std::string_view bytes);

// Keeps valid UTF-8 byte for byte (a byte-order mark, NUL bytes and every
// line break included) and replaces each maximal subpart of an ill-formed
// sequence with U+FFFD, the practice that Unicode recommends: a lead byte
// with the continuation bytes that can still belong to it becomes one
// U+FFFD, and so does every byte that cannot start a sequence.
RepairedUtf8 RepairUtf8(std::string_view bytes);
// The same, taking over the bytes when they are valid already (no copy).
RepairedUtf8 RepairUtf8(std::string&& bytes);

}  // namespace vistopa
