// Windows-1251, the code page that OziExplorer reads on a Russian Windows,
// to and from UTF-8, through the C library's iconv.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vistopa {

// Raised for a character that the target encoding cannot hold. offset is
// where it starts in the input; character is its bytes there.
class EncodingError : public std::runtime_error {
 public:
  EncodingError(std::size_t offset, std::string_view character, std::string_view message);
  std::size_t offset;
  std::string character;
};

// Valid UTF-8 to cp1251. Throws EncodingError for the first character that
// cp1251 has no byte for; its message is
//   "<character>" (U+XXXX) cannot be written in cp1251
std::string Utf8ToCp1251(std::string_view utf8);

// cp1251 to UTF-8. Throws EncodingError for byte 0x98, the only one that
// cp1251 leaves undefined; its message is
//   byte 0x98 is no cp1251 character
std::string Cp1251ToUtf8(std::string_view bytes);

}  // namespace vistopa
