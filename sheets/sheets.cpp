/*
 * Converts between sheet names of a map grid, from 1:1 000 000 down to 1:2 000, and the sheets'
 * lines and positions. All lines are kept as whole units (half seconds of arc), and a Cell is one
 * grid sheet by its south-west corner. SheetAt snaps a position to a Cell with LineBelow, widens
 * it to the group its row joins with GroupOf, and SheetOf writes the name part by part through
 * NameParts. ReadSheetName decodes UTF-8, Split cuts the text into comma-separated sheets of
 * parts, and ReadCell turns each sheet into a Cell. It then checks how the sheets join and
 * rebuilds the result with SheetOf, so the name it returns is the written form, not the typed one.
 */
#include "sheets/sheets.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vistopa {

// A message without the text, as SheetAt throws, so it has no trailing ` in "…"`.
SheetError::SheetError(std::string_view problem) : Error(std::string(problem)) {}

// Every error from reading a name ends with ` in "<text>"` holding the whole input. The fuzz test
// checks for exactly this ending.
SheetError::SheetError(std::string_view problem, std::string_view text)
    : Error(std::string(problem) + " in \"" + std::string(text) + "\"") {}

namespace {

// ---------------------------------------------------------------------------
// The grid of the series, in half seconds of arc.

constexpr int kDegree = kSheetUnitsPerDegree;
// A minute is 120 half seconds, so the finest widths (1′52.5″, 37.5″) are still whole units.
constexpr int kMinute = kDegree / 60;
constexpr int kRowHeight = 4 * kDegree;    // a 1:1 000 000 row
constexpr int kColumnWidth = 6 * kDegree;  // a 1:1 000 000 column
constexpr int kWest180 = -180 * kDegree;   // where column 1 starts
constexpr int kNorthmost = 88 * kDegree;   // the top of row V
// 60 columns of 6° cover the 360° from kWest180.
constexpr int kColumns = 60;

// A sheet's extent in units: north minus south, and east minus west.
struct CellSize {
  int height;
  int width;
};

// Indexed by the SheetScale value, in the same order as kDenominators. Each size divides its
// parent's evenly: 4°/20′ by 6°/30′ gives 12 x 12 = 144 1:100 000 sheets per million sheet, and
// 20′/1′15″ by 30′/1′52.5″ gives 16 x 16 = 256 1:5 000 sheets per 1:100 000 one.
constexpr std::array<CellSize, 9> kCellSizes = {
    {{4 * kDegree, 6 * kDegree},               // 1:1 000 000
     {2 * kDegree, 3 * kDegree},               // 1:500 000
     {40 * kMinute, kDegree},                  // 1:200 000
     {20 * kMinute, 30 * kMinute},             // 1:100 000
     {10 * kMinute, 15 * kMinute},             // 1:50 000
     {5 * kMinute, 15 * kMinute / 2},          // 1:25 000
     {5 * kMinute / 2, 15 * kMinute / 4},      // 1:10 000
     {5 * kMinute / 4, 15 * kMinute / 8},      // 1:5 000: 1′15″ x 1′52.5″
     {5 * kMinute / 12, 15 * kMinute / 24}}};  // 1:2 000: 25″ x 37.5″

// Relies on SheetScale's values running 0 to 8 from 1:1 000 000 to 1:2 000.
constexpr CellSize SizeOf(SheetScale scale) { return kCellSizes[static_cast<std::size_t>(scale)]; }

// Division rounded toward minus infinity, where C++ `/` truncates toward zero. FloorDiv(-7, 2) is
// -3 - 1 = -4. Southern lines are negative, so they need this.
constexpr int FloorDiv(int a, int b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// The 0-based number, row by row from the north-west, of the cell of size
// kCell that holds the point (south, west) within the sheet of size kParent
// that holds it. (The sizes are constants, so that no division is a
// division instruction.)
template <CellSize kParent, CellSize kCell>
std::size_t NumberIn(int south, int west) {
  // Take a 1:100 000 cell whose south line is 55°40′, inside the million sheet from 52° to 56°.
  // parentNorth is 56°, and the row is (56° - 1 unit - 55°40′) / 20′ = 0. The minus one makes the
  // top cell row 0 rather than 1.
  const int parentNorth = (FloorDiv(south, kParent.height) + 1) * kParent.height;
  const int parentWest = FloorDiv(west, kParent.width) * kParent.width;
  const int row = (parentNorth - 1 - south) / kCell.height;
  const int column = (west - parentWest) / kCell.width;
  // Rows are numbered from the north and columns from the west, so numbers run as a page is read.
  // Within reverses this.
  return static_cast<std::size_t>(row * (kParent.width / kCell.width) + column);
}

// One sheet of the grid, by its south-west corner (north of the equator,
// or a 1:1 000 000 sheet south of it).
struct Cell {
  // Any SheetScale. Southern cells, however, come only at 1:1 000 000.
  SheetScale scale = SheetScale::k1000000;
  // Units north of the equator; negative south of it.
  int south = 0;
  // Units east of Greenwich, from kWest180 up to the last column's west line.
  int west = 0;
};

bool IsSouthern(const Cell& cell) { return cell.south < 0; }

int RowOf(const Cell& cell) {
  // North rows count up from the equator: south 52° gives 13, N. South rows mirror them: row A
  // south spans 0 to -4°, so south -4° gives 4/4 - 1 = 0.
  return IsSouthern(cell) ? -cell.south / kRowHeight - 1 : cell.south / kRowHeight;
}

int ColumnOf(const Cell& cell) { return (cell.west - kWest180) / kColumnWidth + 1; }

// Sheets joined along the parallel in the cell's row at its scale.
int GroupSize(const Cell& cell) {
  // Southern, 1:5 000 and 1:2 000 sheets are always single.
  if (IsSouthern(cell) || cell.scale == SheetScale::k5000 || cell.scale == SheetScale::k2000) {
    return 1;
  }
  const int row = RowOf(cell);
  if (row >= 15 && row <= 18) return 2;  // P to S, 60° to 76°
  // Rows P to U join sheets at 1:1 000 000 too. Row V and rows below P get 1.
  if (row >= 19 && row <= 20) return cell.scale == SheetScale::k200000 ? 3 : 4;  // T, U
  return 1;
}

// The count of the cell's column from 180° eastward, at its scale.
int GlobalColumn(const Cell& cell) { return (cell.west - kWest180) / SizeOf(cell.scale).width; }

// ---------------------------------------------------------------------------
// Writing names.

constexpr std::array<std::string_view, 4> kCapitals = {"А", "Б", "В", "Г"};
// Index 0 to 3 is the NumberIn of a cell in a 2 x 2 parent, north-west first.
constexpr std::array<std::string_view, 4> kSmalls = {"а", "б", "в", "г"};
// Nine letters for the 3 x 3 1:2 000 sheets in a 1:5 000 one.
constexpr std::array<std::string_view, 9> kTwoThousands = {"а", "б", "в", "г", "д",
                                                           "е", "ж", "з", "и"};

// Tens as repeated X followed by the units digit. Callers use 1 to 39, where this gives the usual
// numerals, e.g. 36 is XXX and VI.
std::string Roman(int n) {
  static constexpr std::array<const char*, 10> kOnes = {"",  "I",  "II",  "III",  "IV",
                                                        "V", "VI", "VII", "VIII", "IX"};
  return std::string(static_cast<std::size_t>(n / 10), 'X') +
         kOnes[static_cast<std::size_t>(n % 10)];
}

// The parts of a cell's name, "N", "37", "4", "А", "а", "1" or "(234-б)",
// kept without allocating: naming a position should cost next to nothing
// beside the datum shift before it.
class NameParts {
 public:
  explicit NameParts(const Cell& c);
  std::size_t size() const { return count_; }
  // A view into this object's own buffer. It is valid only while this NameParts lives and is not
  // assigned over.
  std::string_view operator[](std::size_t i) const { return {text_[i].data(), sizes_[i]}; }

 private:
  static constexpr std::size_t kMost = 6;           // N-37-4-А-а-1
  // 16 bytes per part. Each Cyrillic letter takes 2 UTF-8 bytes, so "(256-и)" is 8.
  std::array<std::array<char, 16>, kMost> text_{};  // "(256-и)" is the longest
  std::array<std::size_t, kMost> sizes_{};
  std::size_t count_ = 0;

  // Appends to the last part, or starts a new one.
  void Append(std::string_view s) {
    // Has no bounds check. Start must have run first, and callers keep each part within its 16
    // bytes.
    s.copy(text_[count_ - 1].data() + sizes_[count_ - 1], s.size());
    sizes_[count_ - 1] += s.size();
  }
  void AppendNumber(std::size_t n) {
    char* const at = text_[count_ - 1].data() + sizes_[count_ - 1];
    // Leaves room for 4 digits. The numbers written are at most 256.
    sizes_[count_ - 1] += static_cast<std::size_t>(std::to_chars(at, at + 4, n).ptr - at);
  }
  // The new part is empty because the arrays start zeroed and each slot is used once.
  void Start() { ++count_; }
};

NameParts::NameParts(const Cell& c) {
  Start();
  // RowOf is 0 to 21 here, picking one letter of A to V. Southern sheets use the same letters.
  Append(std::string_view(&"ABCDEFGHIJKLMNOPQRSTUV"[RowOf(c)], 1));
  Start();
  AppendNumber(static_cast<std::size_t>(ColumnOf(c)));
  constexpr CellSize kMillion = SizeOf(SheetScale::k1000000);
  constexpr CellSize kHundred = SizeOf(SheetScale::k100000);
  constexpr CellSize kFifty = SizeOf(SheetScale::k50000);
  constexpr CellSize kTwentyFive = SizeOf(SheetScale::k25000);
  constexpr CellSize kFive = SizeOf(SheetScale::k5000);
  const int south = c.south, west = c.west;
  switch (c.scale) {
    case SheetScale::k1000000:
      break;
    case SheetScale::k500000:
      Start();
      // 1:500 000 is 2 x 2 in a 1:1 000 000 sheet, so А to Г.
      Append(kCapitals[NumberIn<kMillion, SizeOf(SheetScale::k500000)>(south, west)]);
      break;
    case SheetScale::k200000:
      Start();
      Append(Roman(static_cast<int>(NumberIn<kMillion, SizeOf(SheetScale::k200000)>(south, west)) +
                   1));
      break;
    case SheetScale::k100000:
    case SheetScale::k50000:
    case SheetScale::k25000:
    case SheetScale::k10000:
      // Each of these scales extends the one above it, falling through the checks below: 4, then
      // 4-А, 4-А-а, 4-А-а-1.
      Start();
      // 1 to 144, from the 12 x 12 grid in a million sheet.
      AppendNumber(NumberIn<kMillion, kHundred>(south, west) + 1);
      if (c.scale == SheetScale::k100000) break;
      Start();
      Append(kCapitals[NumberIn<kHundred, kFifty>(south, west)]);
      if (c.scale == SheetScale::k50000) break;
      Start();
      Append(kSmalls[NumberIn<kFifty, kTwentyFive>(south, west)]);
      if (c.scale == SheetScale::k25000) break;
      Start();
      // 1 to 4 in the 2 x 2 grid of a 1:25 000 sheet.
      AppendNumber(NumberIn<kTwentyFive, SizeOf(SheetScale::k10000)>(south, west) + 1);
      break;
    case SheetScale::k5000:
    case SheetScale::k2000:
      Start();
      // The 1:5 000 sheets come from the 1:100 000 sheet, not from 1:50 000. They are 16 x 16, 1
      // to 256, written in parentheses, e.g. N-37-4-(234) or N-37-4-(234-б).
      AppendNumber(NumberIn<kMillion, kHundred>(south, west) + 1);
      Start();
      Append("(");
      AppendNumber(NumberIn<kHundred, kFive>(south, west) + 1);
      if (c.scale == SheetScale::k2000) {
        Append("-");
        Append(kTwoThousands[NumberIn<kFive, SizeOf(SheetScale::k2000)>(south, west)]);
      }
      Append(")");
      break;
  }
}

// Joins parts[from] onward with hyphens, appending to text.
void AppendJoined(const NameParts& parts, std::size_t from, std::string& text) {
  for (std::size_t i = from; i < parts.size(); ++i) {
    if (i > from) text += '-';
    text += parts[i];
  }
}

// The sheet of `count` cells from `first` eastward, with its name: the first
// cell's whole name, then what differs for each further one.
Sheet SheetOf(const Cell& first, int count) {
  Sheet sheet;
  sheet.scale = first.scale;
  const CellSize size = SizeOf(first.scale);
  // The lines span all `count` cells eastward, so a joined sheet is count times one cell wide.
  sheet.lines = {first.south, first.south + size.height, first.west,
                 first.west + count * size.width};
  // The first cell's column, used by SheetZone.
  sheet.column = ColumnOf(first);
  NameParts before(first);
  sheet.name.reserve(32);
  AppendJoined(before, 0, sheet.name);
  for (int k = 1; k < count; ++k) {
    const NameParts parts({first.scale, first.south, first.west + k * size.width});
    // Counts the equal leading parts, but stops one short of the end so that at least the last
    // part is written. P-37 then P-38 gives "P-37,38". P-37-12 then P-38-1 gives "P-37-12,38-1".
    std::size_t differs = 0;
    while (differs + 1 < parts.size() && parts[differs] == before[differs]) ++differs;
    sheet.name += ',';
    AppendJoined(parts, differs, sheet.name);
    // Each further cell is compared with its western neighbour, not with the first.
    before = parts;
  }
  // Southern sheets are only single 1:1 000 000 ones, so the mark always follows a lone name.
  if (IsSouthern(first)) sheet.name += " (Ю. П.)";
  return sheet;
}

// The group that holds the cell, where its row joins sheets.
Sheet GroupOf(const Cell& cell) {
  const int size = GroupSize(cell);
  // Steps west to the group's first cell. In row P, column 38 has GlobalColumn 37, and 37 % 2 = 1,
  // so the group starts at column 37 and is named "P-37,38".
  const int offset = GlobalColumn(cell) % size;
  return SheetOf({cell.scale, cell.south, cell.west - offset * SizeOf(cell.scale).width}, size);
}

// A position less than this many degrees short of a line is on it.
constexpr double kOnLine = 1e-11;

// The line at or below a position: the greatest multiple of `step` units
// that the position, in degrees, reaches (rule 2 of the header).
int LineBelow(double degrees, int step) {
  // A latitude less than kOnLine short of 56°, e.g. 55.99999999999999, reaches the 56° line. The
  // floor then rounds down to whole units.
  const double units = std::floor((degrees + kOnLine) * kDegree);
  // FloorDiv sends negative values south and west: -0.5° with a 4° step gives -4°.
  return FloorDiv(static_cast<int>(units), step) * step;
}

}  // namespace

// ---------------------------------------------------------------------------
// Scales.

int ScaleDenominator(SheetScale scale) {
  // In SheetScale order, matching kCellSizes.
  static constexpr std::array<int, 9> kDenominators = {1000000, 500000, 200000, 100000, 50000,
                                                       25000,   10000,  5000,   2000};
  return kDenominators[static_cast<std::size_t>(scale)];
}

std::string ScaleText(SheetScale scale) {
  const std::string digits = std::to_string(ScaleDenominator(scale));
  std::string text = "1:";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A space before every group of three from the right: "1000000" becomes "1 000 000", and
    // "2000" becomes "2 000".
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ' ';
    text += digits[i];
  }
  return text;
}

SheetScale ReadSheetScale(std::string_view text) {
  std::string_view rest = text;
  // The "1:" prefix is optional, so "25 000" and "1:25 000" both read.
  if (rest.starts_with("1:")) rest.remove_prefix(2);
  // Digits; a blank (space, U+00A0, U+202F) may end a group: the first of 1
  // to 3 digits, each further one of 3.
  std::string digits;
  std::size_t group = 0;  // digits since the last blank
  bool grouped = false;
  for (std::size_t i = 0; i < rest.size();) {
    const std::string_view at = rest.substr(i);
    const std::size_t blank = at.starts_with(' ')        ? 1
                              : at.starts_with("\u00A0") ? 2
                              : at.starts_with("\u202F") ? 3
                                                         : 0;
    if (blank > 0) {
      // A blank is refused when it follows no digit, follows more than 3 digits, or follows a
      // group other than 3 after an earlier blank. "1 000 000" passes; "1000 000" fails on the
      // first group.
      if (group == 0 || group > 3 || (grouped && group != 3)) throw SheetError("not a scale", text);
      grouped = true;
      group = 0;
      i += blank;
      continue;
    }
    // Anything else, including a tab or a second colon, is not a scale.
    if (rest[i] < '0' || rest[i] > '9') throw SheetError("not a scale", text);
    digits += rest[i];
    ++group;
    ++i;
  }
  // This refuses empty text, a bare "1:", a trailing blank and a short last group such as "10 00".
  if (group == 0 || (grouped && group != 3)) throw SheetError("not a scale", text);
  for (const SheetScale scale : kSheetScales) {
    // Digit strings are compared, so "01000000" is not 1:1 000 000. It falls through to the error
    // below.
    if (digits == std::to_string(ScaleDenominator(scale))) return scale;
  }
  throw SheetError("no sheets of this scale (1:1 000 000 to 1:2 000)", text);
}

// ---------------------------------------------------------------------------
// Positions.

Sheet SheetAt(double latitude, double longitude, SheetScale scale) {
  // Written as !(… <= …) so that NaN, which compares false, is refused too.
  if (!(std::fabs(latitude) <= 90) || !(std::fabs(longitude) <= 180)) {
    throw SheetError("a position beyond the globe");
  }
  const CellSize size = SizeOf(scale);
  const int south = LineBelow(latitude, size.height);
  // 88°N is the top of row V. A south line there or above has no row.
  if (south >= kNorthmost) throw SheetError("north of 88° there is no row");
  if (south < -kNorthmost) throw SheetError("south of 88°S there is no row");
  // A southern position at a finer scale could still snap into a cell, but only 1:1 000 000 sheets
  // are named south of the equator.
  if (south < 0 && scale != SheetScale::k1000000) {
    throw SheetError("south of the equator only the 1:1 000 000 sheet is named");
  }
  int west = LineBelow(longitude, size.width);
  // Only longitude 180° (or within kOnLine of it) reaches this line. It moves by 360° into column
  // 1.
  if (west >= -kWest180) west += 2 * kWest180;  // 180°E is 180°W
  // The sheet returned is the whole group, which can be several cells wide.
  return GroupOf({scale, south, west});
}

int SheetZone(const Sheet& sheet) {
  // east - 1 puts the east line itself in the column to its west. A single cell or a group inside
  // one 6° column passes; "P-37,38" is refused.
  if (sheet.lines.east - sheet.lines.west > kColumnWidth ||
      FloorDiv(sheet.lines.west, kColumnWidth) != FloorDiv(sheet.lines.east - 1, kColumnWidth)) {
    throw SheetError("the sheet spans two Gauss-Krüger zones", sheet.name);
  }
  // Column 37 (36° to 42°E) gives (37 + 29) % 60 + 1 = 7. Column 1 gives 31.
  return (sheet.column + 29) % kColumns + 1;
}

// ---------------------------------------------------------------------------
// Reading names.

namespace {

// The text as characters; invalid UTF-8 is an error.
std::u32string Decode(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t c = 0;
    // ASCII takes one byte.
    if (b < 0x80) {
      length = 1;
      c = b;
    } else if (b >= 0xC2 && b < 0xE0) {
      length = 2;
      c = b & 0x1Fu;
    } else if (b >= 0xE0 && b < 0xF0) {
      length = 3;
      c = b & 0x0Fu;
    } else if (b >= 0xF0 && b < 0xF5) {
      length = 4;
      c = b & 0x07u;
    } else {
      throw SheetError("a byte that is no UTF-8 character", text);
    }
    // Refuses a sequence cut off by the end of the text.
    if (i + length > text.size()) throw SheetError("a byte that is no UTF-8 character", text);
    for (std::size_t k = 1; k < length; ++k) {
      const auto t = static_cast<unsigned char>(text[i + k]);
      // Each continuation byte must be 10xxxxxx.
      if ((t & 0xC0u) != 0x80u) throw SheetError("a byte that is no UTF-8 character", text);
      c = (c << 6) | (t & 0x3Fu);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms (below the least value for their length), surrogates and values past
    // U+10FFFF, so each character has exactly one encoding.
    if (c < least[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      throw SheetError("a byte that is no UTF-8 character", text);
    }
    out += c;
    i += length;
  }
  return out;
}

// The inverse of Decode. It expects valid code points, as Decode gives.
std::string Encode(std::u32string_view text) {
  std::string out;
  for (const char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Takes tab too, which ReadSheetScale does not.
bool IsBlank(char32_t c) { return c == U' ' || c == U'\t' || c == 0xA0 || c == 0x202F; }
bool IsDash(char32_t c) {
  // Hyphen-minus, hyphen, non-breaking hyphen, en dash and minus sign all count as one hyphen.
  return c == U'-' || c == 0x2010 || c == 0x2011 || c == 0x2013 || c == 0x2212;
}
bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Upper case of the Latin and Cyrillic letters that names use.
char32_t Upper(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 0x20;
  // Moves Cyrillic а to я up to А to Я (U+0410 to U+042F).
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;  // а to я
  if (c == 0x456) return 0x406;                   // і
  return c;
}

// A part of a name as typed: its characters, and whether it stood in
// parentheses.
struct Part {
  // Without the parentheses, but with any blanks or dashes that stood inside them.
  std::u32string text;
  bool parenthesised = false;
};
using Parts = std::vector<Part>;

// The name of the cells before a part, for messages: the parts as typed.
std::string Typed(const Parts& parts, std::size_t count) {
  // Rebuilds with plain hyphens, whatever dashes and blanks were typed, so "N – 37" shows as
  // "N-37".
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += '-';
    if (parts[i].parenthesised) text += '(';
    text += Encode(parts[i].text);
    if (parts[i].parenthesised) text += ')';
  }
  return text;
}

// Splits a name into its comma-separated sheets, each into its parts.
std::vector<Parts> Split(std::u32string_view s, std::string_view text) {
  // Starts with one empty sheet, which each comma closes.
  std::vector<Parts> sheets(1);
  bool dash = false;  // a dash since the last part
  std::size_t i = 0;
  while (i < s.size()) {
    const char32_t c = s[i];
    // A blank ends a part like a hyphen does, so "N 37" splits as "N-37" does.
    if (IsBlank(c)) {
      ++i;
    } else if (IsDash(c)) {
      if (sheets.back().empty()) throw SheetError("a hyphen before the first part", text);
      // Blanks between two dashes do not reset the flag, so "N - - 37" fails too.
      if (dash) throw SheetError("two hyphens between parts", text);
      dash = true;
      ++i;
    } else if (c == U',') {
      if (dash) throw SheetError("a hyphen before a comma", text);
      if (sheets.back().empty()) throw SheetError("nothing before a comma", text);
      sheets.emplace_back();
      ++i;
    } else if (c == U'(') {
      // A parenthesised part runs to the first ")", kept whole with any dashes or blanks inside.
      // ReadCell parses those.
      const std::size_t close = s.find(U')', i);
      if (close == std::u32string_view::npos) throw SheetError("a \"(\" without its \")\"", text);
      sheets.back().push_back({std::u32string(s.substr(i + 1, close - i - 1)), true});
      i = close + 1;
      // A parenthesised part may follow a part without a hyphen, as in "N-37-4 (234)".
      dash = false;
    } else if (c == U')') {
      throw SheetError("a \")\" without its \"(\"", text);
    } else {
      std::size_t end = i;
      // Letters and digits run together, so "N37" is one part and fails as a row letter later.
      while (end < s.size() && !IsBlank(s[end]) && !IsDash(s[end]) && s[end] != U',' &&
             s[end] != U'(' && s[end] != U')') {
        ++end;
      }
      sheets.back().push_back({std::u32string(s.substr(i, end - i)), false});
      i = end;
      dash = false;
    }
  }
  if (dash) throw SheetError("a hyphen at the end", text);
  // Blank-only text gives "no sheet name". A trailing comma gives "nothing after a comma".
  if (sheets.back().empty()) {
    throw SheetError(sheets.size() > 1 ? "nothing after a comma" : "no sheet name", text);
  }
  return sheets;
}

// The row letter: 0 (A) to 21 (V), or -1.
int RowLetter(std::u32string_view part) {
  if (part.size() != 1) return -1;
  const char32_t c = Upper(part[0]);
  // Upper makes this take lower case too.
  if (c >= U'A' && c <= U'V') return static_cast<int>(c - U'A');
  // Cyrillic capitals shaped like Latin ones read as those Latin rows.
  switch (c) {  // Cyrillic look-alikes
    case U'А':
      return 'A' - 'A';
    case U'В':
      return 'B' - 'A';
    case U'С':
      return 'C' - 'A';
    case U'Е':
      return 'E' - 'A';
    case U'Н':
      return 'H' - 'A';
    case U'І':
      return 'I' - 'A';
    case U'К':
      return 'K' - 'A';
    case U'М':
      return 'M' - 'A';
    case U'О':
      return 'O' - 'A';
    case U'Р':
      return 'P' - 'A';
    case U'Т':
      return 'T' - 'A';
    default:
      return -1;
  }
}

bool AllDigits(std::u32string_view part) {
  // Empty is not all digits, so an empty part never reads as a number.
  if (part.empty()) return false;
  for (const char32_t c : part) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

// A number of digits from 1 to last, or throws "no <what> <n> (1 to <last>)";
// written without a leading zero, as the series writes its numbers.
int Number(std::u32string_view part, int last, std::string_view what, std::string_view text) {
  int n = 0;
  for (const char32_t c : part) {
    n = n * 10 + static_cast<int>(c - U'0');
    // Stops before int overflow. Any longer number is already over every `last`.
    if (n > 99999) break;
  }
  if (n < 1 || n > last) {
    throw SheetError(
        "no " + std::string(what) + " " + Encode(part) + " (1 to " + std::to_string(last) + ")",
        text);
  }
  // The range is checked first: "0" reports a range error, while "04" reports a leading zero with
  // "write 4".
  if (part.front() == U'0') {
    throw SheetError("a leading zero in " + std::string(what) + " " + Encode(part) + ": write " +
                         std::to_string(n),
                     text);
  }
  return n;
}

// A letter among `letters` (upper case Cyrillic), either case, or a Latin
// letter that looks and sounds like exactly one of them. Returns its index.
int Letter(std::u32string_view part, std::u32string_view letters, std::string_view listed,
           std::string_view text) {
  // Only a single character can match. "АБ" falls to the error below.
  if (part.size() == 1) {
    char32_t c = Upper(part[0]);
    // Latin B is refused with a hint, not taken as either letter.
    if (c == U'B') throw SheetError("a Latin B looks like В but spells Б: write В or Б", text);
    // Latin A and E are taken as the Cyrillic А and Е.
    if (c == U'A') c = U'А';
    if (c == U'E') c = U'Е';
    // Upper makes lower case match too, so one table serves both the capital and the small
    // letters.
    const std::size_t at = letters.find(c);
    if (at != std::u32string_view::npos) return static_cast<int>(at);
  }
  throw SheetError("no sheet " + Encode(part) + " here (" + std::string(listed) + ")", text);
}

// Index order matches kCapitals and NumberIn.
constexpr std::u32string_view kFourLetters = U"АБВГ";
// Index order matches kTwoThousands.
constexpr std::u32string_view kNineLetters = U"АБВГДЕЖЗИ";

// A Roman numeral of I, V and X (Cyrillic І and Х too), either case; 0 when
// the part has other characters.
int RomanValue(std::u32string_view part, std::string_view text) {
  std::string latin;
  for (const char32_t c : part) {
    const char32_t u = Upper(c);
    if (u == U'I' || u == U'І') {
      latin += 'I';
    } else if (u == U'V') {
      latin += 'V';
    } else if (u == U'X' || u == U'Х') {
      latin += 'X';
    } else {
      // Any other character returns 0, so ReadCell tries reading the part as a letter.
      return 0;
    }
  }
  // Only the spelling Roman gives is accepted. "IIII" matches no n and is refused below.
  for (int n = 1; n <= 39; ++n) {
    if (Roman(n) != latin) continue;
    // XXXVII to XXXIX are numerals but no sheet, and get their own message.
    if (n > 36) throw SheetError("no 1:200 000 sheet " + latin + " (I to XXXVI)", text);
    return n;
  }
  throw SheetError(latin + " is no Roman numeral (I to XXXVI)", text);
}

// The parts after the last one read are an error.
void NothingAfter(const Parts& parts, std::size_t read, std::string_view text) {
  if (parts.size() > read) {
    // Cuts the first unread part out of the typed text. With parts N, 37, А, X and three read,
    // "N-37-А-X" minus "N-37-А-" leaves "X".
    throw SheetError("unexpected \"" +
                         Typed(parts, read + 1).substr(Typed(parts, read).size() + 1) +
                         "\" after " + Typed(parts, read),
                     text);
  }
}

// The cell at `number` (0-based) in its parent, whose north-west corner is
// (north, west).
Cell Within(int north, int west, int number, SheetScale scale, int columns) {
  // The inverse of NumberIn. For a 1:100 000 sheet numbered 4, the number 3 in 12 columns is row
  // 0, column 3: south = north - 20′ and west = parent west + 90′.
  const CellSize size = SizeOf(scale);
  return {scale, north - (number / columns + 1) * size.height,
          west + (number % columns) * size.width};
}

int NorthOf(const Cell& cell) { return cell.south + SizeOf(cell.scale).height; }

// One sheet's parts (north of the equator unless `southern`).
Cell ReadCell(const Parts& parts, bool southern, std::string_view text) {
  for (const Part& part : parts) {
    // Checked before any part is read, so "()" anywhere is refused first.
    if (part.text.empty()) throw SheetError("empty parentheses", text);
  }
  if (parts[0].parenthesised) throw SheetError("a row letter in parentheses", text);
  const int row = RowLetter(parts[0].text);
  if (row < 0) throw SheetError("no row " + Encode(parts[0].text) + " (A to V)", text);
  if (parts.size() < 2) {
    throw SheetError("a sheet name is a row letter and a column, such as N-37", text);
  }
  if (parts[1].parenthesised || !AllDigits(parts[1].text)) {
    throw SheetError("no column " + Encode(parts[1].text) + " (1 to 60)", text);
  }
  const int column = Number(parts[1].text, kColumns, "column", text);
  // Southern rows mirror the northern ones from the equator down, as RowOf expects.
  Cell million{SheetScale::k1000000, southern ? -(row + 1) * kRowHeight : row * kRowHeight,
               kWest180 + (column - 1) * kColumnWidth};
  if (parts.size() == 2) return million;
  // Any part after the column of a southern name is refused.
  if (southern) throw SheetError("south of the equator only the 1:1 000 000 sheet is named", text);

  // Every finer cell is placed from its parent's north-west corner.
  const int north = NorthOf(million);
  const Part& third = parts[2];
  if (third.parenthesised) {
    std::u32string_view inner = third.text;
    while (!inner.empty() && IsBlank(inner.front())) inner.remove_prefix(1);
    // Digits in parentheses right after the column are a 1:5 000 number written without its 1:100
    // 000 parent.
    if (!inner.empty() && IsDigit(inner.front())) {
      throw SheetError("a 1:5 000 sheet follows a 1:100 000 one: N-37-4-(234)", text);
    }
    throw SheetError(
        "no sheet " + Typed({third}, 1) + " in a 1:1 000 000 sheet (А to Г, I to XXXVI, 1 to 144)",
        text);
  }
  if (AllDigits(third.text)) {
    const int n = Number(third.text, 144, "1:100 000 sheet", text);
    // 12 sheets per row of the 12 x 12 grid.
    const Cell hundred = Within(north, million.west, n - 1, SheetScale::k100000, 12);
    if (parts.size() == 3) return hundred;
    const Part& fourth = parts[3];
    if (fourth.parenthesised) {
      // (234) or (234-б)
      std::u32string_view inner = fourth.text;
      while (!inner.empty() && IsBlank(inner.front())) inner.remove_prefix(1);
      while (!inner.empty() && IsBlank(inner.back())) inner.remove_suffix(1);
      // Digits lead, then an optional 1:2 000 letter follows.
      std::size_t end = 0;
      while (end < inner.size() && IsDigit(inner[end])) ++end;
      if (end == 0) throw SheetError("a 1:5 000 sheet is a number: (234)", text);
      const int n5 = Number(inner.substr(0, end), 256, "1:5 000 sheet", text);
      // 16 per row of the 16 x 16 grid.
      const Cell five = Within(NorthOf(hundred), hundred.west, n5 - 1, SheetScale::k5000, 16);
      std::u32string_view rest = inner.substr(end);
      if (rest.empty()) {
        // Parts after "(234)" are refused.
        NothingAfter(parts, 4, text);
        return five;
      }
      std::size_t dashes = 0;
      // Blanks and dashes between the number and the letter are skipped, with the dashes counted.
      while (!rest.empty() && (IsBlank(rest.front()) || IsDash(rest.front()))) {
        dashes += IsDash(rest.front()) ? 1 : 0;
        rest.remove_prefix(1);
      }
      if (dashes > 1) throw SheetError("two hyphens between parts", text);
      // Nothing was skipped, as in "(234б)": the letter must be set off by a hyphen.
      if (rest.size() == inner.size() - end) {
        throw SheetError("a hyphen between the 1:5 000 and the 1:2 000 sheet: (234-б)", text);
      }
      const int n2 = Letter(rest, kNineLetters, "а to и", text);
      NothingAfter(parts, 4, text);
      // Nine letters, 3 per row.
      return Within(NorthOf(five), five.west, n2, SheetScale::k2000, 3);
    }
    const Cell fifty =
        Within(NorthOf(hundred), hundred.west,
               Letter(fourth.text, kFourLetters, "А, Б, В or Г", text), SheetScale::k50000, 2);
    if (parts.size() == 4) return fifty;
    // A parenthesised fifth part is not a 1:25 000 letter, and this reports it as unexpected.
    if (parts[4].parenthesised) NothingAfter(parts, 4, text);
    const Cell twentyFive =
        Within(NorthOf(fifty), fifty.west,
               Letter(parts[4].text, kFourLetters, "а, б, в or г", text), SheetScale::k25000, 2);
    if (parts.size() == 5) return twentyFive;
    // 1:10 000 numbers are digits, 1 to 4.
    if (parts[5].parenthesised || !AllDigits(parts[5].text)) {
      throw SheetError("no 1:10 000 sheet " + Encode(parts[5].text) + " (1 to 4)", text);
    }
    const int n10 = Number(parts[5].text, 4, "1:10 000 sheet", text);
    NothingAfter(parts, 6, text);
    return Within(NorthOf(twentyFive), twentyFive.west, n10 - 1, SheetScale::k10000, 2);
  }
  // Tried after digits but before letters, so Latin I, V and X read as 1:200 000 numbers.
  if (const int n = RomanValue(third.text, text); n > 0) {
    NothingAfter(parts, 3, text);
    return Within(north, million.west, n - 1, SheetScale::k200000, 6);
  }
  // Any other single character must be a 1:500 000 letter, else Letter throws.
  if (third.text.size() == 1 && !IsDigit(third.text[0])) {
    const int n = Letter(third.text, kFourLetters, "А, Б, В or Г", text);
    NothingAfter(parts, 3, text);
    return Within(north, million.west, n, SheetScale::k500000, 2);
  }
  throw SheetError(
      "no sheet " + Encode(third.text) + " in a 1:1 000 000 sheet (А to Г, I to XXXVI, 1 to 144)",
      text);
}

// The mark "(Ю. П.)", in any case, dots and blanks.
bool IsSouthMark(const Part& part) {
  // Accepts "(Ю. П.)", "(ю.п.)" or "( Ю П )": only the two letters count.
  if (!part.parenthesised) return false;
  std::u32string letters;
  for (const char32_t c : part.text) {
    if (!IsBlank(c) && c != U'.') letters += Upper(c);
  }
  return letters == U"ЮП";
}

// Takes the mark "(Ю. П.)" off the end of the parts; true if it was there.
bool TakeSouthMark(Parts& parts) {
  // Only the last part of the last sheet can be the mark.
  if (parts.empty() || !IsSouthMark(parts.back())) return false;
  parts.pop_back();
  return true;
}

}  // namespace

Sheet ReadSheetName(std::string_view text) {
  // Decoded first, so invalid UTF-8 is reported before anything about the name.
  std::u32string s = Decode(text);
  std::vector<Parts> sheets = Split(s, text);
  // The mark taken off the end sets southern.
  bool southern = TakeSouthMark(sheets.back());
  for (const Parts& parts : sheets) {
    for (const Part& part : parts) {
      // A mark left anywhere did not end the name. In a joined name it still counts as southern,
      // so that the join is refused just below.
      if (IsSouthMark(part)) {
        if (sheets.size() == 1) throw SheetError("the mark (Ю. П.) ends a name", text);
        southern = true;
      }
    }
  }
  if (southern && sheets.size() > 1) {
    throw SheetError("south of the equator sheets are not joined", text);
  }
  // Read with the mark's hemisphere. Joined sheets are always northern.
  const Cell first = ReadCell(sheets[0], southern, text);
  if (sheets.size() == 1) return SheetOf(first, 1);

  // Each further sheet: its parts stand for as many at the end of the one before.
  Parts before = sheets[0];
  // Each further tail replaces that many trailing parts of the full name before it: "N-37-4-А,Б"
  // reads Б in place of А, giving N-37-4-Б.
  Cell last = first;
  for (std::size_t k = 1; k < sheets.size(); ++k) {
    const Parts& tail = sheets[k];
    // A tail cannot stand for more parts than the full name before it has.
    if (tail.size() > before.size()) {
      throw SheetError("a joined part longer than the name before it", text);
    }
    Parts whole(before.begin(), before.end() - static_cast<std::ptrdiff_t>(tail.size()));
    whole.insert(whole.end(), tail.begin(), tail.end());
    // Each rebuilt name is read in full, so the tail must make a valid name of one scale.
    const Cell next = ReadCell(whole, false, text);
    if (next.scale != first.scale) throw SheetError("joined sheets must be of one scale", text);
    if (next.scale == SheetScale::k5000 || next.scale == SheetScale::k2000) {
      throw SheetError(ScaleText(next.scale) + " sheets are never joined", text);
    }
    // Each sheet must lie directly east of the previous one, on the same south line.
    if (next.south != last.south || next.west != last.west + SizeOf(last.scale).width) {
      throw SheetError("joined sheets must be neighbours from west to east", text);
    }
    // The next tail is read against this full name, not against the first.
    before = std::move(whole);
    last = next;
  }
  // Sheets are joined only where the first cell's row joins them.
  const int size = GroupSize(first);
  if (size == 1) {
    if (first.scale == SheetScale::k5000 || first.scale == SheetScale::k2000) {
      throw SheetError(ScaleText(first.scale) + " sheets are never joined", text);
    }
    throw SheetError(std::string("row ") + static_cast<char>('A' + RowOf(first)) +
                         " has single sheets, not joined ones",
                     text);
  }
  const int count = static_cast<int>(sheets.size());
  // The count must equal the group size, and the first cell must start its group. In row P,
  // "P-38,39" fails because 37 % 2 = 1, and the message names P-37,38.
  if (count != size || GlobalColumn(first) % size != 0) {
    throw SheetError("joined the wrong way: the group of " + SheetOf(first, 1).name + " is " +
                         GroupOf(first).name,
                     text);
  }
  // Rebuilt, so typed dashes, blanks, Latin look-alikes and case give way to the written name.
  return SheetOf(first, count);
}

// A quick shape test with no full reading: a letter, a blank or dash, a digit, and nothing typical
// of a position. It takes letters outside A to V, so a true result does not mean ReadSheetName
// will succeed.
bool LooksLikeSheetName(std::string_view text) {
  try {
    const std::u32string s = Decode(text);
    // Leading blanks are skipped. Empty or blank-only text is not a name.
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    if (i == s.size()) return false;
    const char32_t letter = Upper(s[i]);
    // Takes Latin A to Z and Cyrillic А to Я, either case after Upper.
    if (!((letter >= U'A' && letter <= U'Z') || (letter >= 0x410 && letter <= 0x42F))) return false;
    ++i;
    bool separated = false;
    while (i < s.size() && (IsBlank(s[i]) || IsDash(s[i]))) {
      separated = true;
      ++i;
    }
    // The letter must be set off by at least one blank or dash, and a digit must follow.
    if (!separated || i == s.size() || !IsDigit(s[i])) return false;
    // No decimal point and no degree, minute or second mark, as positions have.
    for (std::size_t k = i; k < s.size(); ++k) {
      // Only a dot between two digits counts as a decimal point. "N-37." still passes.
      if (s[k] == U'.' && k > 0 && IsDigit(s[k - 1]) && k + 1 < s.size() && IsDigit(s[k + 1])) {
        return false;
      }
      // Degree, minute and second marks in their usual shapes, including the ASCII quotes.
      if (std::u32string_view(U"°º˚′'’″\"”").find(s[k]) != std::u32string_view::npos) return false;
    }
    return true;
  } catch (const SheetError&) {
    return false;
  }
}

}  // namespace vistopa
