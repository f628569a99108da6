#include "coords/coords.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "convert/convert.h"

namespace vistopa {

CoordinateError::CoordinateError(std::string_view problem, std::string_view text)
    : Error(std::string(problem) + " in \"" + std::string(text) + "\"") {}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool StartsWith(std::string_view text, std::size_t i, std::string_view what) {
  return text.substr(i, what.size()) == what;
}

// The no-break spaces, U+00A0 and U+202F, in UTF-8.
constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
constexpr std::string_view kNarrowNoBreakSpace = "\xE2\x80\xAF";

// The marks of more than one byte, in UTF-8: degrees ° º ˚; minutes ′ ’
// (doubled, seconds); seconds ″ ”.
constexpr std::string_view kDegreeMarks[] = {"\xC2\xB0", "\xC2\xBA", "\xCB\x9A"};
constexpr std::string_view kMinuteMarks[] = {"\xE2\x80\xB2", "\xE2\x80\x99"};
constexpr std::string_view kSecondMarks[] = {"\xE2\x80\xB3", "\xE2\x80\x9D"};

// The length of the mark of the set at text[i], or 0.
template <std::size_t N>
std::size_t MarkLength(std::string_view text, std::size_t i, const std::string_view (&marks)[N]) {
  for (const std::string_view mark : marks) {
    if (StartsWith(text, i, mark)) return mark.size();
  }
  return 0;
}

// The length of the blank (a space, a tab or a no-break space) at text[i],
// or 0.
std::size_t BlankLength(std::string_view text, std::size_t i) {
  if (i >= text.size()) return 0;
  if (text[i] == ' ' || text[i] == '\t') return 1;
  if (StartsWith(text, i, kNoBreakSpace)) return kNoBreakSpace.size();
  if (StartsWith(text, i, kNarrowNoBreakSpace)) return kNarrowNoBreakSpace.size();
  return 0;
}

// Whether a number may start at text[i] with its decimal point (".5"): at
// the start, after a blank or a sign. A "." right after a letter is the dot
// of an abbreviation ("с.ш.55", "N.55"); right after a mark or a comma it is
// no part of a number either ("14″.5", "55,.5").
bool NumberMayStartAt(std::string_view text, std::size_t i) {
  if (i == 0) return true;
  const char before = text[i - 1];
  if (before == ' ' || before == '\t' || before == '+' || before == '-') return true;
  const std::string_view head = text.substr(0, i);
  return head.ends_with(kNoBreakSpace) || head.ends_with(kNarrowNoBreakSpace);
}

// Whether text[i] is a decimal point: a "." with a digit after it and a digit
// before it ("55.5") or at the start of a number (".5").
bool DecimalPointAt(std::string_view text, std::size_t i) {
  if (text[i] != '.' || i + 1 >= text.size() || !IsDigit(text[i + 1])) return false;
  return (i > 0 && IsDigit(text[i - 1])) || NumberMayStartAt(text, i);
}

bool HasDecimalPoint(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (DecimalPointAt(text, i)) return true;
  }
  return false;
}

std::size_t CountDigitCommas(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] == ',' && IsDigit(text[i - 1]) && IsDigit(text[i + 1])) ++count;
  }
  return count;
}

// How the commas between two digits are read. kGreedyCommas: as decimal
// commas where the text has no decimal point and the number has no decimal
// mark yet, else as separators. Any other value n >= kAllDecimalCommas: the
// comma of index n (counted from 0) separates and every other one is a
// decimal comma (kAllDecimalCommas: none separates).
constexpr int kGreedyCommas = -2;
constexpr int kAllDecimalCommas = -1;

enum class Hemisphere : std::uint8_t { kNone, kNorth, kSouth, kEast, kWest };

enum class TokenKind : std::uint8_t {
  kNumber,
  kDegrees,
  kMinutes,
  kSeconds,
  kColon,
  kHemisphere,
  kComma,
  kSign
};

// Trivial types, so that the arrays of them that each reading keeps are
// left uninitialised until used; every one is made with braces, which zeroes
// the members not named.
struct Token {
  TokenKind kind;
  Hemisphere hemisphere;  // kHemisphere
  bool letterMark;        // kMinutes written as m or M
  bool decimals;          // kNumber with a decimal mark
  bool negative;          // kSign "-"
  bool afterMark;         // kNumber directly after a mark; kComma that, directly
                          // before a digit
  bool beforeDigit;       // kHemisphere directly followed by a digit ("E37")
  bool lone;              // kHemisphere with blanks on both sides ("55 E 37")
  std::uint32_t begin;    // kNumber: its bytes
  std::uint32_t end;
};

bool IsMark(TokenKind kind) {
  return kind == TokenKind::kDegrees || kind == TokenKind::kMinutes || kind == TokenKind::kSeconds;
}

Token MakeToken(TokenKind kind) {
  Token token{};
  token.kind = kind;
  return token;
}

// One number of a coordinate, with what the text says about its place.
struct Part {
  std::uint32_t begin;
  std::uint32_t end;
  int slot;        // 0 degrees, 1 minutes, 2 seconds; -1 unmarked
  bool joined;     // follows a colon
  bool joinsNext;  // a colon follows it
  bool decimals;
  bool afterMark;  // directly after a mark, without a blank
  int sign;        // -1, 0 (none) or +1
};

enum class ItemKind : std::uint8_t { kPart, kHemisphere, kComma };
struct Item {
  ItemKind kind;
  Part part;
  Hemisphere hemisphere;
  bool afterMark;    // kComma: Token::afterMark
  bool beforeDigit;  // kHemisphere: Token::beforeDigit
  bool lone;         // kHemisphere: Token::lone
};

struct RawCoordinate {
  std::array<Part, 3> parts;
  std::array<bool, 3> present;
  int last;  // highest slot given
  int sign;
  Hemisphere hemisphere;
};

// A pair takes at most 2 x (sign, 3 numbers, 3 marks or 2 colons, letter)
// and a comma: 17 tokens.
constexpr std::size_t kMaxTokens = 24;

// The length of the UTF-8 character that starts at text[i]: 1 for a byte
// that starts none, and for a lead byte that the continuation bytes it
// announces do not follow (so a quoted bad byte quotes only itself).
std::size_t CharLength(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length = 1;
  if (lead >= 0xF0 && lead < 0xF8) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = lead < 0xF0 ? 3 : 1;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

// The Cyrillic letters of the hemispheres, capital and small, in UTF-8.
struct CyrillicLetter {
  std::string_view capital;
  std::string_view small;
};
constexpr CyrillicLetter kEs{"\xD0\xA1", "\xD1\x81"};   // С с
constexpr CyrillicLetter kYu{"\xD0\xAE", "\xD1\x8E"};   // Ю ю
constexpr CyrillicLetter kVe{"\xD0\x92", "\xD0\xB2"};   // В в
constexpr CyrillicLetter kZe{"\xD0\x97", "\xD0\xB7"};   // З з
constexpr CyrillicLetter kSha{"\xD0\xA8", "\xD1\x88"};  // Ш ш
constexpr CyrillicLetter kDe{"\xD0\x94", "\xD0\xB4"};   // Д д

bool IsLetter(std::string_view text, std::size_t i, const CyrillicLetter& letter) {
  return StartsWith(text, i, letter.capital) || StartsWith(text, i, letter.small);
}

class Reader {
 public:
  // `commas`: kGreedyCommas or the separating comma (see there);
  // `oneCoordinate`: the text is a field that holds one coordinate, so
  // unmarked numbers are its degrees, minutes and seconds; `loneLetterStarts`:
  // a lone letter between two coordinates starts the one after it ("55 E 37"
  // read as 55 and E 37) instead of ending the one before it.
  Reader(std::string_view text, const NumberTextSettings& settings, int commas, bool oneCoordinate,
         bool loneLetterStarts = false)
      : text_(text),
        settings_(settings),
        commas_(commas),
        oneCoordinate_(oneCoordinate),
        loneLetterStarts_(loneLetterStarts) {}

  CoordinateReading Read();

  // After a greedy Read: the index of the comma between two digits that
  // separates the coordinates, or kAllDecimalCommas.
  int SeparatingDigitComma() const { return separatingDigitComma_; }
  bool DigitCommaSeparates() const { return separatingDigitComma_ != kAllDecimalCommas; }
  // After a Read: whether a lone letter stands between two coordinates the
  // other of which has no letter, so that it may start as well as end one.
  bool LoneLetterBetween() const { return loneLetterBetween_; }

 private:
  [[noreturn]] void Fail(std::string_view problem) const { throw CoordinateError(problem, text_); }
  [[noreturn]] void Unexpected(std::size_t at) const {
    Fail("unexpected \"" + std::string(text_.substr(at, CharLength(text_, at))) + "\"");
  }

  void Push(const Token& token) {
    if (count_ == kMaxTokens) Fail("too many parts");
    tokens_[count_++] = token;
  }
  bool AfterNumber(bool blank) const {
    return !blank && count_ > 0 && tokens_[count_ - 1].kind == TokenKind::kNumber;
  }
  void PushMark(TokenKind kind, bool blank, std::size_t at, bool letterMark = false) {
    if (!AfterNumber(blank)) Unexpected(at);
    Token token = MakeToken(kind);
    token.letterMark = letterMark;
    Push(token);
  }

  bool HemisphereAt(std::size_t i) const;
  bool PieceStartsWithLetter() const;
  std::size_t ScanNumber(std::size_t i);
  std::size_t ScanCyrillic(std::size_t i, Hemisphere hemisphere, const CyrillicLetter& second);
  void Tokenize();
  std::size_t BuildItems(Item (&items)[kMaxTokens]) const;
  void AddCoordinate(const RawCoordinate& raw);
  void ReadPiece(const Item* items, std::size_t n, bool oneCoordinateEach);
  void Sequence(const Item* items, std::size_t n, Hemisphere hemisphere, bool one);
  void ByCount(const Item* items, std::size_t n);
  double PartValue(const Part& part) const;
  Coordinate Evaluate(const RawCoordinate& raw) const;

  std::string_view text_;
  const NumberTextSettings& settings_;
  int commas_;
  bool oneCoordinate_;
  bool loneLetterStarts_;
  bool loneLetterBetween_ = false;
  bool decimalPoint_ = false;
  int digitCommas_ = 0;  // seen so far
  int separatingDigitComma_ = kAllDecimalCommas;
  Token tokens_[kMaxTokens];
  std::size_t count_ = 0;
  RawCoordinate coordinates_[2];
  std::size_t coordinateCount_ = 0;
};

std::size_t Reader::ScanNumber(std::size_t i) {
  const std::size_t n = text_.size();
  Token token = MakeToken(TokenKind::kNumber);
  token.begin = static_cast<std::uint32_t>(i);
  // Degrees padded with zeros take 2 or 3 digits ("037"); "0030.5" and
  // "000021" are the packed forms of NMEA and aviation as well (0°30.5′,
  // 0°0′21″).
  std::size_t whole = i;
  while (whole < n && IsDigit(text_[whole])) ++whole;
  if (whole - i >= 4 && text_[i] == '0') Fail("a number that may be packed degrees and minutes");
  for (; i < n; ++i) {
    const char c = text_[i];
    if (IsDigit(c)) continue;
    if (c == '.') {
      if (i + 1 < n && IsDigit(text_[i + 1])) {
        if (token.decimals) Fail("a number with two decimal marks");
        token.decimals = true;
        continue;
      }
      // A "." that no digit follows: "55." is 55, but after decimals it is
      // the full stop of a sentence ("55,5."), not part of the number.
      if (token.decimals) {
        token.end = static_cast<std::uint32_t>(i);
        Push(token);
        return i + 1;
      }
      token.decimals = true;
      continue;
    }
    if (c == ',' && i > token.begin && IsDigit(text_[i - 1]) && i + 1 < n &&
        IsDigit(text_[i + 1])) {
      const int index = digitCommas_++;
      const bool decimal =
          commas_ == kGreedyCommas ? !token.decimals && !decimalPoint_ : index != commas_;
      if (decimal) {
        if (token.decimals) Fail("a number with two decimal marks");
        token.decimals = true;
        continue;
      }
      separatingDigitComma_ = index;
    }
    break;
  }
  token.end = static_cast<std::uint32_t>(i);
  Push(token);
  return i;
}

// Whether a hemisphere letter follows text[i], after blanks.
bool Reader::HemisphereAt(std::size_t i) const {
  while (const std::size_t blank = BlankLength(text_, i)) i += blank;
  if (i >= text_.size()) return false;
  switch (text_[i]) {
    case 'n':
    case 'N':
    case 's':
    case 'S':
    case 'e':
    case 'E':
    case 'w':
    case 'W':
      return true;
    default:
      return IsLetter(text_, i, kEs) || IsLetter(text_, i, kYu) || IsLetter(text_, i, kVe) ||
             IsLetter(text_, i, kZe);
  }
}

// Whether the tokens since the last comma start with a hemisphere, which
// then starts each coordinate of that part.
bool Reader::PieceStartsWithLetter() const {
  std::size_t t = count_;
  while (t > 0 && tokens_[t - 1].kind != TokenKind::kComma) --t;
  return t < count_ && tokens_[t].kind == TokenKind::kHemisphere;
}

// A Russian hemisphere: its first letter (already matched at i), then an
// optional ".", blanks and its second letter with an optional ".".
std::size_t Reader::ScanCyrillic(std::size_t i, Hemisphere hemisphere,
                                 const CyrillicLetter& second) {
  const std::size_t n = text_.size();
  Token token = MakeToken(TokenKind::kHemisphere);
  token.hemisphere = hemisphere;
  Push(token);
  i += 2;
  std::size_t j = i;
  if (j < n && text_[j] == '.') ++j;
  while (const std::size_t blank = BlankLength(text_, j)) j += blank;
  if (IsLetter(text_, j, second)) {
    j += 2;
    if (j < n && text_[j] == '.') ++j;
    return j;
  }
  // The other second letter, or one that belongs to no hemisphere.
  if (IsLetter(text_, j, kSha) || IsLetter(text_, j, kDe)) Unexpected(j);
  return i < n && text_[i] == '.' ? i + 1 : i;
}

void Reader::Tokenize() {
  const std::size_t n = text_.size();
  decimalPoint_ = HasDecimalPoint(text_);
  bool blank = false;
  std::size_t i = 0;
  while (i < n) {
    const char c = text_[i];
    if (const std::size_t length = BlankLength(text_, i)) {
      blank = true;
      i += length;
      continue;
    }
    const bool afterBlank = blank;
    blank = false;
    if (IsDigit(c) || (c == '.' && DecimalPointAt(text_, i))) {
      const bool afterMark = !afterBlank && count_ > 0 && IsMark(tokens_[count_ - 1].kind);
      const std::size_t at = count_;
      i = ScanNumber(i);
      tokens_[at].afterMark = afterMark;
      continue;
    }
    // After the hemisphere just pushed, which ends before `next`: a letter
    // directly between two digits is no hemisphere ("5.5e1", "55N37"); one
    // directly before a digit is noted ("55 E37", see ReadPiece).
    const bool afterNumber = AfterNumber(afterBlank);
    auto endLetter = [&](std::size_t next) {
      const bool beforeDigit = next < n && IsDigit(text_[next]);
      if (afterNumber && beforeDigit) Fail("a hemisphere letter between two digits");
      tokens_[count_ - 1].beforeDigit = beforeDigit;
      tokens_[count_ - 1].lone = afterBlank && BlankLength(text_, next) > 0;
    };
    switch (c) {
      case '+':
      case '-':
        if (i + 1 < n && (IsDigit(text_[i + 1]) || DecimalPointAt(text_, i + 1))) {
          // A sign stands at the start, after a blank or after a comma:
          // "55-45" and "1e-3" are no pairs.
          if (!afterBlank && count_ > 0) {
            switch (tokens_[count_ - 1].kind) {
              case TokenKind::kNumber:
              case TokenKind::kDegrees:
              case TokenKind::kMinutes:
              case TokenKind::kSeconds:
                Fail("a sign directly after a number");
              case TokenKind::kHemisphere:
                Fail("a sign together with a hemisphere");
              default:
                break;
            }
          }
          Token token = MakeToken(TokenKind::kSign);
          token.negative = c == '-';
          Push(token);
          ++i;
          continue;
        }
        Unexpected(i);
      case ',': {
        Token token = MakeToken(TokenKind::kComma);
        token.afterMark = !afterBlank && count_ > 0 && IsMark(tokens_[count_ - 1].kind) &&
                          i + 1 < n && IsDigit(text_[i + 1]);
        Push(token);
        ++i;
        continue;
      }
      case ':':
        PushMark(TokenKind::kColon, afterBlank, i);
        ++i;
        continue;
      case '\'':
        if (i + 1 < n && text_[i + 1] == '\'') {
          PushMark(TokenKind::kSeconds, afterBlank, i);
          i += 2;
        } else {
          PushMark(TokenKind::kMinutes, afterBlank, i);
          ++i;
        }
        continue;
      case '"':
        PushMark(TokenKind::kSeconds, afterBlank, i);
        ++i;
        continue;
      case 'd':
      case 'D':
        PushMark(TokenKind::kDegrees, afterBlank, i);
        ++i;
        continue;
      case 'm':
      case 'M':
        PushMark(TokenKind::kMinutes, afterBlank, i, true);
        ++i;
        continue;
      case 's':
      case 'S':
        // "14s" after "45m": the seconds mark; anywhere else the south. But
        // "45m 14 s" may be either, and so may a capital "33d52m08S" (the
        // south as in "33°52′08S") unless the coordinate has its letter
        // elsewhere ("55D45M14S N", "N55D45M14S").
        if (count_ >= 2 && tokens_[count_ - 1].kind == TokenKind::kNumber &&
            tokens_[count_ - 2].kind == TokenKind::kMinutes && tokens_[count_ - 2].letterMark) {
          if (afterBlank || (c == 'S' && !HemisphereAt(i + 1) && !PieceStartsWithLetter())) {
            Fail(std::string("\"") + c + "\" may be seconds or south");
          }
          Push(MakeToken(TokenKind::kSeconds));
          ++i;
          continue;
        }
        [[fallthrough]];
      case 'n':
      case 'N':
      case 'e':
      case 'E':
      case 'w':
      case 'W': {
        Token token = MakeToken(TokenKind::kHemisphere);
        const char upper = static_cast<char>(c & ~0x20);
        token.hemisphere = upper == 'N'   ? Hemisphere::kNorth
                           : upper == 'S' ? Hemisphere::kSouth
                           : upper == 'E' ? Hemisphere::kEast
                                          : Hemisphere::kWest;
        Push(token);
        ++i;
        // "55.75N. 37.62E.": the dot of the letter as an abbreviation, or a
        // full stop; not one that a digit follows ("N.55").
        if (i < n && text_[i] == '.' && !(i + 1 < n && IsDigit(text_[i + 1]))) ++i;
        endLetter(i);
        continue;
      }
      default:
        break;
    }
    // Characters of more than one byte.
    if (const std::size_t degree = MarkLength(text_, i, kDegreeMarks)) {
      PushMark(TokenKind::kDegrees, afterBlank, i);
      i += degree;
    } else if (const std::size_t minute = MarkLength(text_, i, kMinuteMarks)) {
      const bool doubled = text_.substr(i + minute, minute) == text_.substr(i, minute);
      PushMark(doubled ? TokenKind::kSeconds : TokenKind::kMinutes, afterBlank, i);
      i += doubled ? 2 * minute : minute;
    } else if (const std::size_t second = MarkLength(text_, i, kSecondMarks)) {
      PushMark(TokenKind::kSeconds, afterBlank, i);
      i += second;
    } else if (IsLetter(text_, i, kEs)) {
      i = ScanCyrillic(i, Hemisphere::kNorth, kSha);
      endLetter(i);
    } else if (IsLetter(text_, i, kYu)) {
      i = ScanCyrillic(i, Hemisphere::kSouth, kSha);
      endLetter(i);
    } else if (IsLetter(text_, i, kVe)) {
      i = ScanCyrillic(i, Hemisphere::kEast, kDe);
      endLetter(i);
    } else if (IsLetter(text_, i, kZe)) {
      i = ScanCyrillic(i, Hemisphere::kWest, kDe);
      endLetter(i);
    } else {
      Unexpected(i);
    }
  }
}

// Numbers with their sign and mark become parts.
std::size_t Reader::BuildItems(Item (&items)[kMaxTokens]) const {
  std::size_t n = 0;
  bool joinNext = false;
  for (std::size_t t = 0; t < count_; ++t) {
    const Token& token = tokens_[t];
    switch (token.kind) {
      case TokenKind::kHemisphere:
        if (joinNext) Fail("a colon without a number after it");
        items[n++] =
            Item{ItemKind::kHemisphere, {}, token.hemisphere, false, token.beforeDigit, token.lone};
        break;
      case TokenKind::kComma:
        if (joinNext) Fail("a colon without a number after it");
        items[n++] = Item{ItemKind::kComma, {}, Hemisphere::kNone, token.afterMark, false, false};
        break;
      case TokenKind::kSign:
      case TokenKind::kNumber: {
        Part part{};
        part.slot = -1;
        if (token.kind == TokenKind::kSign) {
          if (joinNext) Fail("a sign inside a coordinate");
          part.sign = token.negative ? -1 : 1;
          ++t;  // a sign is always followed by its number
        }
        const Token& number = tokens_[t];
        part.begin = number.begin;
        part.end = number.end;
        part.decimals = number.decimals;
        part.afterMark = number.afterMark;
        part.joined = joinNext;
        joinNext = false;
        if (t + 1 < count_) {
          switch (tokens_[t + 1].kind) {
            case TokenKind::kDegrees:
              part.slot = 0;
              ++t;
              break;
            case TokenKind::kMinutes:
              part.slot = 1;
              ++t;
              break;
            case TokenKind::kSeconds:
              part.slot = 2;
              ++t;
              break;
            case TokenKind::kColon:
              part.joinsNext = true;
              joinNext = true;
              ++t;
              break;
            default:
              break;
          }
        }
        items[n++] = Item{ItemKind::kPart, part, Hemisphere::kNone, false, false, false};
        break;
      }
      default:
        break;  // marks are taken with their numbers
    }
  }
  if (joinNext) Fail("a colon without a number after it");
  return n;
}

void Reader::AddCoordinate(const RawCoordinate& raw) {
  if (coordinateCount_ == 2) Fail("more than two coordinates");
  coordinates_[coordinateCount_++] = raw;
}

// Parts in a row, placed by their marks; `one`: they must make one
// coordinate.
void Reader::Sequence(const Item* items, std::size_t n, Hemisphere hemisphere, bool one) {
  RawCoordinate current{};
  current.last = -1;
  bool open = false;
  for (std::size_t k = 0; k < n; ++k) {
    const Part& part = items[k].part;
    int slot = part.slot;
    if (part.joined) {
      slot = current.last + 1;
      if (slot > 2) Fail("too many numbers for one coordinate");
      // "35:59''" may be 35°59′ as well as 35°0′59″.
      if (part.slot >= 0 && part.slot != slot) Fail("a mark that disagrees with its colon");
    } else if (part.joinsNext) {
      slot = 0;
    } else if (slot < 0) {
      slot = open ? current.last + 1 : 0;
    }
    const bool startsNew =
        !open || part.sign != 0 || (!part.joined && slot <= current.last) || slot > 2;
    if (startsNew) {
      // "55°45′14″5": a typo, or 14.5 seconds, more likely than a second
      // coordinate.
      if (open && part.slot < 0 && part.afterMark) {
        Fail("a coordinate that starts directly after a mark");
      }
      if (open && one)
        Fail(part.sign != 0 ? "a sign inside a coordinate" : "too many numbers for one coordinate");
      if (open) AddCoordinate(current);
      if (part.slot > 0) Fail("a coordinate that does not start with degrees");
      if (slot > 2) slot = 0;
      current = RawCoordinate{};
      current.last = -1;
      current.sign = part.sign;
      current.hemisphere = hemisphere;
      open = true;
    } else {
      if (slot > 2) Fail("too many numbers for one coordinate");
      if (current.parts[static_cast<std::size_t>(current.last)].decimals) {
        Fail("decimals before the last part");
      }
    }
    current.parts[static_cast<std::size_t>(slot)] = part;
    current.present[static_cast<std::size_t>(slot)] = true;
    current.last = slot;
  }
  if (open) AddCoordinate(current);
}

// Unmarked numbers alone: their count tells the layout.
void Reader::ByCount(const Item* items, std::size_t n) {
  std::size_t perCoordinate = 0;
  if (oneCoordinate_) {
    if (n > 3) Fail("too many numbers for one coordinate");
    perCoordinate = n;
  } else {
    switch (n) {
      case 1:
      case 2:
        perCoordinate = 1;
        break;
      case 3:
        perCoordinate = 3;
        break;
      case 4:
      case 6:
        perCoordinate = n / 2;
        break;
      default:
        Fail(std::to_string(n) + " numbers without marks");
    }
  }
  for (std::size_t start = 0; start < n; start += perCoordinate) {
    RawCoordinate raw{};
    for (std::size_t k = 0; k < perCoordinate; ++k) {
      const Part& part = items[start + k].part;
      if (k > 0 && part.sign != 0) Fail("a sign inside a coordinate");
      if (k > 0 && raw.parts[k - 1].decimals) Fail("decimals before the last part");
      raw.parts[k] = part;
      raw.present[k] = true;
    }
    raw.sign = items[start].part.sign;
    raw.last = static_cast<int>(perCoordinate) - 1;
    AddCoordinate(raw);
  }
}

// One piece of the text (the whole text, or one side of its separating
// comma).
void Reader::ReadPiece(const Item* items, std::size_t n, bool oneCoordinateEach) {
  std::size_t letters = 0;
  std::size_t letter = 0;  // the last one
  bool allUnmarked = true;
  for (std::size_t k = 0; k < n; ++k) {
    if (items[k].kind == ItemKind::kHemisphere) {
      ++letters;
      letter = k;
    } else {
      const Part& p = items[k].part;
      if (p.slot >= 0 || p.joined || p.joinsNext) allUnmarked = false;
    }
  }
  if (letters == 0) {
    if (allUnmarked && !oneCoordinateEach) {
      ByCount(items, n);
    } else {
      Sequence(items, n, Hemisphere::kNone, oneCoordinateEach);
    }
    return;
  }
  // "N55.75 37.62E": a letter before the first number and another after the
  // last, none between. The numbers between are read as a text without
  // letters is read, and where they make two coordinates, the first letter
  // is the first's and the last the second's. Where they make one ("N 55 45
  // 30 E"), the rules below say what is wrong.
  if (letters == 2 && n > 3 && items[0].kind == ItemKind::kHemisphere && letter == n - 1) {
    const std::size_t first = coordinateCount_;
    if (allUnmarked) {
      ByCount(items + 1, n - 2);
    } else {
      Sequence(items + 1, n - 2, Hemisphere::kNone, false);
    }
    if (coordinateCount_ == first + 2) {
      coordinates_[first].hemisphere = items[0].hemisphere;
      coordinates_[first + 1].hemisphere = items[letter].hemisphere;
      return;
    }
    coordinateCount_ = first;
  }
  // Letters before their coordinates when the piece starts with one, else
  // after them. But a letter alone between two coordinates, with blanks on
  // both sides ("55 E 37"), may start the second as well as end the first;
  // ReadCoordinates reads it both ways.
  bool before = items[0].kind == ItemKind::kHemisphere;
  if (letters == 1 && letter > 0 && letter + 1 < n && items[letter].lone) {
    loneLetterBetween_ = true;
    before = loneLetterStarts_;
  }
  std::size_t start = 0;
  Hemisphere pending = Hemisphere::kNone;
  for (std::size_t k = 0; k <= n; ++k) {
    if (k < n && items[k].kind != ItemKind::kHemisphere) continue;
    const std::size_t length = k - start;
    if (before) {
      if (k > 0) {
        if (length == 0) Fail("a hemisphere without a coordinate");
        Sequence(items + start, length, pending, true);
      }
      if (k < n) pending = items[k].hemisphere;
    } else if (k < n) {
      if (length == 0) Fail("a hemisphere without a coordinate");
      Sequence(items + start, length, items[k].hemisphere, true);
    } else if (length > 0) {
      // "55.75 E37.62": the letter written onto the last coordinate may be
      // its own (lat 55.75 lon 37.62) as well as the end of the one before
      // it (lon 55.75 lat 37.62).
      if (start > 0 && items[start - 1].beforeDigit) {
        Fail("a hemisphere that may belong to either coordinate");
      }
      Sequence(items + start, length, Hemisphere::kNone, true);
    }
    start = k + 1;
  }
}

double Reader::PartValue(const Part& part) const {
  std::string_view number = text_.substr(part.begin, part.end - part.begin);
  // The decimal mark as the settings have it ("," and "." alike).
  std::array<char, 260> copy;
  const std::size_t mark = number.find_first_of(".,");
  if (mark != std::string_view::npos && number[mark] != settings_.decimalSeparator &&
      number.size() <= copy.size()) {
    number.copy(copy.data(), number.size());
    copy[mark] = settings_.decimalSeparator;
    number = std::string_view(copy.data(), number.size());
  }
  try {
    return TextToNumber(number, settings_);
  } catch (const ConversionError&) {
    Fail("an invalid number \"" + std::string(text_.substr(part.begin, part.end - part.begin)) +
         "\"");
  }
}

Coordinate Reader::Evaluate(const RawCoordinate& raw) const {
  if (raw.sign != 0 && raw.hemisphere != Hemisphere::kNone) {
    Fail("a sign together with a hemisphere");
  }
  const double degrees = PartValue(raw.parts[0]);
  const double minutes = raw.present[1] ? PartValue(raw.parts[1]) : 0.0;
  const double seconds = raw.present[2] ? PartValue(raw.parts[2]) : 0.0;
  if (!(minutes < 60.0)) Fail("minutes must be below 60");
  if (!(seconds < 60.0)) Fail("seconds must be below 60");
  Coordinate c;
  c.value = DmsToDecimal(degrees, minutes, seconds);
  if (raw.sign < 0 || raw.hemisphere == Hemisphere::kSouth || raw.hemisphere == Hemisphere::kWest) {
    c.value = c.value * -1.0;
  }
  if (raw.hemisphere == Hemisphere::kNorth || raw.hemisphere == Hemisphere::kSouth) {
    c.axis = CoordinateAxis::kLatitude;
  } else if (raw.hemisphere == Hemisphere::kEast || raw.hemisphere == Hemisphere::kWest) {
    c.axis = CoordinateAxis::kLongitude;
  }
  return c;
}

void CheckRange(const Coordinate& c, std::string_view text) {
  const double magnitude = c.value < 0 ? -c.value : c.value;
  switch (c.axis) {
    case CoordinateAxis::kLatitude:
      if (!(magnitude <= 90.0)) throw CoordinateError("latitude beyond 90 degrees", text);
      break;
    case CoordinateAxis::kLongitude:
      if (!(magnitude <= 180.0)) throw CoordinateError("longitude beyond 180 degrees", text);
      break;
    case CoordinateAxis::kUnknown:
      if (!(magnitude <= 180.0)) throw CoordinateError("beyond 180 degrees", text);
      break;
  }
}

CoordinateReading Reader::Read() {
  Tokenize();
  if (count_ == 0) Fail("no coordinate");
  Item items[kMaxTokens];
  const std::size_t n = BuildItems(items);
  std::size_t comma = n;
  for (std::size_t k = 0; k < n; ++k) {
    if (items[k].kind != ItemKind::kComma) continue;
    if (comma != n) Fail("more than two coordinates");
    comma = k;
  }
  if (comma == n) {
    ReadPiece(items, n, false);
  } else {
    if (comma == 0 || comma + 1 == n) Fail("a comma without a coordinate");
    // "55°45′14″,5" may be 14,5 seconds: after a mark, a comma without a
    // blank separates only a coordinate that starts with marked degrees.
    const Item& next = items[comma + 1];
    if (items[comma].afterMark && next.kind == ItemKind::kPart && next.part.slot < 0 &&
        !next.part.joinsNext) {
      Fail("ambiguous comma");
    }
    ReadPiece(items, comma, true);
    ReadPiece(items + comma + 1, n - comma - 1, true);
  }

  CoordinateReading reading;
  reading.count = coordinateCount_;
  reading.first = Evaluate(coordinates_[0]);
  if (coordinateCount_ == 2) {
    reading.second = Evaluate(coordinates_[1]);
    Coordinate& a = reading.first;
    Coordinate& b = reading.second;
    if (a.axis != CoordinateAxis::kUnknown && a.axis == b.axis) {
      Fail(a.axis == CoordinateAxis::kLatitude ? "two latitudes" : "two longitudes");
    }
    // Unmarked ones take the axis that is left, latitude first.
    if (a.axis == CoordinateAxis::kLongitude || b.axis == CoordinateAxis::kLatitude) {
      std::swap(a, b);
    }
    a.axis = CoordinateAxis::kLatitude;
    b.axis = CoordinateAxis::kLongitude;
    CheckRange(b, text_);
  }
  CheckRange(reading.first, text_);
  return reading;
}

double ReadOne(std::string_view text, const NumberTextSettings& settings, CoordinateAxis axis) {
  // Where one coordinate belongs, a comma that would divide the text into
  // two cannot be meant: the second reading of the comma rule never applies.
  const CoordinateReading reading = Reader(text, settings, kGreedyCommas, true).Read();
  if (reading.count != 1) throw CoordinateError("two coordinates where one belongs", text);
  Coordinate c = reading.first;
  if (c.axis != CoordinateAxis::kUnknown && c.axis != axis) {
    throw CoordinateError(axis == CoordinateAxis::kLatitude ? "a longitude for a latitude"
                                                            : "a latitude for a longitude",
                          text);
  }
  c.axis = axis;
  CheckRange(c, text);
  return c.value;
}

// The commonest text, two plain decimal numbers, "55.7539 37.6208" or
// "-33.8688\t151.2093": a sign or none, 1 to 3 digits, ".", digits, then
// blanks (spaces or tabs) and the second number the same way. For such a
// text the reader finds two unmarked numbers, so rule 5 makes them a
// latitude and a longitude of degrees alone, DmsToDecimal(degrees, 0, 0)
// with the sign of rule 8; no comma, no letter, no mark and no number of 4
// or more whole digits is in it. This gives the very same reading without
// the general steps. False for any other text, and for one that fails a
// check (the reader then says why).
bool ReadPlainPair(std::string_view text, const NumberTextSettings& settings,
                   CoordinateReading& reading) {
  if (settings.decimalSeparator != '.') return false;
  const std::size_t n = text.size();
  std::size_t i = 0;
  double values[2];
  for (int k = 0; k < 2; ++k) {
    if (k == 1) {
      const std::size_t blanks = i;
      while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
      if (i == blanks) return false;
    }
    bool negative = false;
    if (i < n && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    const std::size_t begin = i;
    while (i < n && IsDigit(text[i])) ++i;
    if (i == begin || i - begin > 3 || i + 1 >= n || text[i] != '.' || !IsDigit(text[i + 1])) {
      return false;
    }
    for (i += 2; i < n && IsDigit(text[i]);) ++i;
    double degrees = 0.0;
    try {
      degrees = DecimalTextToNumber(text.substr(begin, i - begin));
    } catch (const ConversionError&) {
      return false;
    }
    values[k] = DmsToDecimal(degrees, 0.0, 0.0);
    if (negative) values[k] = values[k] * -1.0;
  }
  if (i != n || !(std::fabs(values[0]) <= 90.0) || !(std::fabs(values[1]) <= 180.0)) return false;
  reading.count = 2;
  reading.first = {values[0], CoordinateAxis::kLatitude};
  reading.second = {values[1], CoordinateAxis::kLongitude};
  return true;
}

}  // namespace

bool MayBeCoordinates(std::string_view text) {
  // Every character that Tokenize takes somewhere; it stops at any other,
  // wherever it stands.
  static constexpr std::string_view kAscii = "0123456789.+-,:'\"dDmMsSnNeEwW";
  static constexpr const CyrillicLetter* kLetters[] = {&kEs, &kYu, &kVe, &kZe, &kSha, &kDe};
  std::size_t i = 0;
  while (i < text.size()) {
    // The whole part of a number is degrees, minutes or seconds, none of
    // which goes beyond 180. Digits after a "." or after a comma that
    // follows a digit may be decimals, and are let be.
    if (IsDigit(text[i])) {
      const bool decimals =
          i > 0 && (text[i - 1] == '.' || (text[i - 1] == ',' && i > 1 && IsDigit(text[i - 2])));
      std::size_t end = i;
      while (end < text.size() && text[end] == '0') ++end;
      const std::size_t significant = end;
      while (end < text.size() && IsDigit(text[end])) ++end;
      int whole = 0;
      for (std::size_t k = significant; k < end && k < significant + 4; ++k) {
        whole = whole * 10 + (text[k] - '0');
      }
      if (!decimals && whole > 180) return false;
      i = end;
      continue;
    }
    // Two Latin letters together ("38NEW", the square of an MGRS text)
    // are a mark on a number and a hemisphere ("55dN", "14sN"), or no
    // coordinate text: a hemisphere letter is followed by a number, a
    // blank or another part, never by another letter. A number may end in
    // a full stop before its mark ("22.dS"), and "22." may be followed by a
    // second one ("22..dS").
    if (IsAsciiLetter(text[i]) && i + 1 < text.size() && IsAsciiLetter(text[i + 1])) {
      std::size_t number = i;
      for (int stops = 0; stops < 2 && number > 0 && text[number - 1] == '.'; ++stops) --number;
      if (!(number > 0 && IsDigit(text[number - 1]) &&
            std::string_view("dDmMsS").find(text[i]) != std::string_view::npos)) {
        return false;
      }
    }
    std::size_t length = kAscii.find(text[i]) != std::string_view::npos ? 1 : 0;
    for (const std::size_t other :
         {BlankLength(text, i), MarkLength(text, i, kDegreeMarks),
          MarkLength(text, i, kMinuteMarks), MarkLength(text, i, kSecondMarks)}) {
      length = std::max(length, other);
    }
    for (const CyrillicLetter* letter : kLetters) {
      if (IsLetter(text, i, *letter)) length = letter->capital.size();
    }
    if (length == 0) return false;
    i += length;
  }
  return true;
}

CoordinateReading ReadCoordinates(std::string_view text, const NumberTextSettings& settings) {
  if (CoordinateReading plain; ReadPlainPair(text, settings, plain)) return plain;
  Reader reader(text, settings, kGreedyCommas, false);
  const CoordinateReading reading = reader.Read();
  // Whether another reading of the text is valid too.
  auto alsoReads = [&](int commas, bool loneLetterStarts) {
    try {
      (void)Reader(text, settings, commas, false, loneLetterStarts).Read();
      return true;
    } catch (const CoordinateError&) {
      return false;  // not a reading of this text
    }
  };
  // "55 E 37": the lone letter may end 55 (lon 55 lat 37) or start 37
  // (lat 55 lon 37). Where it cannot start the second ("55 N 137", "55 N
  // -37"), it ends the first.
  if (reader.LoneLetterBetween() && alsoReads(kGreedyCommas, true)) {
    throw CoordinateError("a hemisphere that may belong to either coordinate", text);
  }
  // The ambiguous cases of the comma rule: a text whose only comma stands
  // between two digits, or whose coordinates a comma between two digits
  // separates. Every other way of reading its commas between digits is
  // tried: none separates, or exactly one does and the others are decimal
  // commas. (A valid reading has no more: one separator and, since only the
  // last number of a coordinate has decimals, at most two decimal commas.)
  constexpr std::size_t kMostDigitCommas = 3;
  const std::size_t digitCommas = CountDigitCommas(text);
  const bool oneComma = std::count(text.begin(), text.end(), ',') == 1;
  if (digitCommas == 0 || digitCommas > kMostDigitCommas ||
      !(oneComma || reader.DigitCommaSeparates())) {
    return reading;
  }
  const int own = reader.SeparatingDigitComma();
  for (int separator = kAllDecimalCommas; separator < static_cast<int>(digitCommas); ++separator) {
    if (separator != own && alsoReads(separator, false)) {
      throw CoordinateError("ambiguous comma", text);
    }
  }
  return reading;
}

double ReadLatitude(std::string_view text, const NumberTextSettings& settings) {
  return ReadOne(text, settings, CoordinateAxis::kLatitude);
}

double ReadLongitude(std::string_view text, const NumberTextSettings& settings) {
  return ReadOne(text, settings, CoordinateAxis::kLongitude);
}

}  // namespace vistopa
