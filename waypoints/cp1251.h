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

// The line (from 1, lines cut at LF) of text that holds the byte at offset:
// where an EncodingError or a guess points to, for a message.
std::size_t LineNumberAt(std::string_view text, std::size_t offset);

// Valid UTF-8 to cp1251. Throws EncodingError for the first character that
// cp1251 has no byte for; its message is
//   "<character>" (U+XXXX) cannot be written in cp1251
std::string Utf8ToCp1251(std::string_view utf8);

// How bytes of unknown encoding are read: as UTF-8, as cp1251, or not at all
// (damaged UTF-8, which neither reads as written).
//
// Valid UTF-8 is UTF-8. Russian text in cp1251 is almost never valid UTF-8:
// its small letters (E0..FF) are no UTF-8 after one another. Yet a capital
// letter followed by a byte 80..BF (the "ё" of "Пётр", a "»", a no-break
// space) happens to be a UTF-8 character ("Рџ" is the UTF-8 of "П"), so a
// few UTF-8 characters among bytes that are no UTF-8 tell nothing; in a line
// of UTF-8 text, though, nearly every byte above 7F belongs to one. The rule:
// bytes that are not valid UTF-8 are damaged UTF-8 when one of their lines
// (cut at LF) holds UTF-8 characters of two to four bytes, and at least as
// many of them as bytes above 7F that belong to none; otherwise cp1251.
struct EncodingGuess {
  enum class Kind { kUtf8, kCp1251, kDamagedUtf8 };
  Kind kind = Kind::kUtf8;
  // kDamagedUtf8: the first line (from 1) that is not valid UTF-8.
  std::size_t firstBadLine = 0;
};
EncodingGuess GuessEncoding(std::string_view bytes);

// cp1251 to UTF-8. Throws EncodingError for byte 0x98, the only one that
// cp1251 leaves undefined; its message is
//   byte 0x98 is no cp1251 character
std::string Cp1251ToUtf8(std::string_view bytes);

}  // namespace vistopa
