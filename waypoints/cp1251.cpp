/*
 * Converts text between UTF-8 and cp1251 through iconv, and guesses which of the two, or damaged
 * UTF-8, a run of unknown bytes is. Iconv owns one conversion handle. Its Convert fills the output
 * block by block and reports the offset of the first unconvertible byte. The two public converters
 * turn that offset into an EncodingError, which names the offending character or byte.
 * GuessEncoding first checks the whole input with ValidUtf8PrefixLength, then tests each line with
 * ReadsAsUtf8.
 */
#include "waypoints/cp1251.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "storage/utf8.h"

namespace vistopa {

EncodingError::EncodingError(std::size_t at, std::string_view bytes, std::string_view message)
    : std::runtime_error(std::string(message)), offset(at), character(bytes) {}

std::size_t LineNumberAt(std::string_view text, std::size_t offset) {
  const std::string_view before = text.substr(0, offset);
  return 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
}

namespace {

class Iconv {
 public:
  Iconv(const char* to, const char* from) : handle_(::iconv_open(to, from)) {
    // iconv_open signals failure with (iconv_t)-1 and sets errno, which the code turns into a
    // std::system_error.
    if (handle_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::system_error(errno, std::generic_category(), "iconv_open");
    }
  }
  ~Iconv() { ::iconv_close(handle_); }
  // Copying is deleted, so each handle is closed exactly once, by the destructor.
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  // Converts all of input; returns the offset of the first byte that cannot
  // be converted, or input.size() when all could.
  std::size_t Convert(std::string_view input, std::string& output) {
    output.clear();
    output.reserve(input.size() * 2);
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    std::array<char, 4096> block;
    while (inLeft > 0) {
      char* out = block.data();
      std::size_t outLeft = block.size();
      const std::size_t done = ::iconv(handle_, &in, &inLeft, &out, &outLeft);
      output.append(block.data(), block.size() - outLeft);
      // E2BIG only means the block filled up: the converted part is appended and the loop goes on.
      // Any other error ends the conversion. For example, an invalid byte at offset 2 makes
      // Convert return 2.
      if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
        return input.size() - inLeft;  // EILSEQ, or EINVAL for a cut sequence
      }
    }
    return input.size();
  }

 private:
  iconv_t handle_;
};

// The code point of the UTF-8 character at the start of bytes.
unsigned CodePoint(std::string_view bytes) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]) & 0x3Fu; };
  const auto lead = static_cast<unsigned char>(bytes[0]);
  // The sequence length follows from the lead byte. For example, D0 9F gives ((0xD0 & 0x1F) << 6)
  // | (0x9F & 0x3F), which is 0x41F. A one-byte view returns the byte itself.
  if (lead < 0x80 || bytes.size() == 1) return lead;
  if (lead < 0xE0) return ((lead & 0x1Fu) << 6) | b(1);
  if (lead < 0xF0) return ((lead & 0x0Fu) << 12) | (b(1) << 6) | b(2);
  return ((lead & 0x07u) << 18) | (b(1) << 12) | (b(2) << 6) | b(3);
}

std::size_t Utf8Length(unsigned char lead) {
  // Decided by the lead byte alone; continuation bytes 80..BF count as 1.
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Whether a line (without its LF) reads as UTF-8 text: it holds UTF-8
// characters of two to four bytes, at least as many as bytes above 7F that
// belong to none.
bool ReadsAsUtf8(std::string_view line) {
  std::size_t characters = 0;
  std::size_t stray = 0;
  for (std::size_t i = 0; i < line.size();) {
    const auto lead = static_cast<unsigned char>(line[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = Utf8Length(lead);
    // A lead counts as a character only if its whole sequence fits in the line and is valid;
    // otherwise that one byte is stray and the scan moves to the next byte. For example, cp1251
    // "Пётр" is CF B8 F2 F0: CF B8 is 1 character, while F2 and F0 are 2 stray bytes, so the line
    // is not read as UTF-8.
    if (length <= line.size() - i && ValidUtf8PrefixLength(line.substr(i, length)) == length) {
      ++characters;
      i += length;
    } else {
      ++stray;
      ++i;
    }
  }
  return characters > 0 && characters >= stray;
}

}  // namespace

EncodingGuess GuessEncoding(std::string_view bytes) {
  const std::size_t valid = ValidUtf8PrefixLength(bytes);
  // Empty input is valid UTF-8 too.
  if (valid == bytes.size()) return {EncodingGuess::Kind::kUtf8, 0};
  for (std::size_t start = 0; start < bytes.size();) {
    // The last line may have no LF: find then returns npos, which is clamped to the size. A line
    // without bytes above 7F holds no characters, so it never reads as UTF-8.
    const std::size_t lf = std::min(bytes.find('\n', start), bytes.size());
    if (ReadsAsUtf8(bytes.substr(start, lf - start))) {
      // firstBadLine comes from the first invalid byte of the whole input, not from the line that
      // read as UTF-8.
      return {EncodingGuess::Kind::kDamagedUtf8, LineNumberAt(bytes, valid)};
    }
    start = lf + 1;
  }
  return {EncodingGuess::Kind::kCp1251, 0};
}

std::string Utf8ToCp1251(std::string_view utf8) {
  Iconv iconv("CP1251", "UTF-8");
  std::string out;
  const std::size_t bad = iconv.Convert(utf8, out);
  if (bad == utf8.size()) return out;
  // The error's offset is a byte offset into the UTF-8 input. The whole sequence there, as long as
  // its lead byte gives, is named in the message.
  const std::string_view character =
      utf8.substr(bad, Utf8Length(static_cast<unsigned char>(utf8[bad])));
  std::array<char, 16> code{};
  std::snprintf(code.data(), code.size(), "U+%04X", CodePoint(character));
  throw EncodingError(
      bad, character,
      "\"" + std::string(character) + "\" (" + code.data() + ") cannot be written in cp1251");
}

std::string Cp1251ToUtf8(std::string_view bytes) {
  Iconv iconv("UTF-8", "CP1251");
  std::string out;
  // Empty input skips iconv: bad is then 0, which equals the size, so an empty string is returned.
  const std::size_t bad = bytes.size() == 0 ? 0 : iconv.Convert(bytes, out);
  if (bad == bytes.size()) return out;
  std::array<char, 40> message{};
  std::snprintf(message.data(), message.size(), "byte 0x%02X is no cp1251 character",
                static_cast<unsigned>(static_cast<unsigned char>(bytes[bad])));
  throw EncodingError(bad, bytes.substr(bad, 1), message.data());
}

}  // namespace vistopa
