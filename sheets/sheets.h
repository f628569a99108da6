// The names of topographic map sheets: the international 1:1 000 000 sheet
// and its subdivisions down to 1:2 000, as the Soviet and Russian series name
// them ("N-37-4-А-а-1"), both ways: the sheet that holds an SK-42 position,
// and the lines of the sheet that a name names.
//
// Every line of every sheet lies on a whole number of half seconds of arc
// (the narrowest sheet, 1:2 000, is 37.5″ wide), so the lines are kept as
// integers of half seconds, 7200 to the degree, and turned into degrees only
// when they are written.
//
// (The rules of the names are below the declarations, as rules and as worked
// examples.)
#pragma once

#include <string>
#include <string_view>

#include "errors/error.h"

namespace vistopa {

// Raised for a text that is no sheet name, a name that breaks a rule, or a
// position that no sheet of the scale holds; the message is
//   <problem> in "<text>"
// with the text exactly as passed (or, for a position, the problem alone).
class SheetError : public Error {
 public:
  explicit SheetError(std::string_view problem);
  SheetError(std::string_view problem, std::string_view text);
};

// The scales of the series, largest sheet first.
enum class SheetScale { k1000000, k500000, k200000, k100000, k50000, k25000, k10000, k5000, k2000 };
inline constexpr SheetScale kSheetScales[] = {
    SheetScale::k1000000, SheetScale::k500000, SheetScale::k200000,
    SheetScale::k100000,  SheetScale::k50000,  SheetScale::k25000,
    SheetScale::k10000,   SheetScale::k5000,   SheetScale::k2000};

// The scale's denominator (100000 for 1:100 000).
int ScaleDenominator(SheetScale scale);
// "1:100 000".
std::string ScaleText(SheetScale scale);
// A scale as people write it: "100000", "1:100000", "1:100 000" (blanks,
// no-break spaces, between groups of three digits). Throws SheetError.
SheetScale ReadSheetScale(std::string_view text);

// Half seconds of arc in a degree: the unit of SheetLines.
inline constexpr int kSheetUnitsPerDegree = 7200;

// The SK-42 parallels and meridians that bound a sheet (a joined sheet: the
// whole group), in half seconds of arc; south < north, west < east, and
// -180° <= west < east <= 180°.
struct SheetLines {
  int south = 0;
  int north = 0;
  int west = 0;
  int east = 0;
};

struct Sheet {
  SheetScale scale = SheetScale::k1000000;
  SheetLines lines;
  std::string name;  // as SheetAt writes it
  int column = 0;    // the 1:1 000 000 column (1 to 60) of the western sheet
};

// The sheet of the scale that holds an SK-42 position, in degrees (north and
// east positive), with its name (joined north of 60° where the series joins
// its sheets). Throws SheetError north of 88°, south of 88°S, south of the
// equator at any scale but 1:1 000 000, and for a position beyond the globe
// (a latitude beyond 90°, a longitude beyond 180°, anything not finite).
Sheet SheetAt(double latitude, double longitude, SheetScale scale);

// The sheet a name names; name is the name as SheetAt writes it (the reading
// of a single cell north of 60° keeps it single). Throws SheetError naming
// what is wrong.
Sheet ReadSheetName(std::string_view text);

// True when the text starts as a sheet name does (a letter, a separator and a
// digit) and holds no decimal point between digits and no degree, minute or
// second mark, as positions do: for a caller that must choose which of two
// readers' errors to show. Throws nothing.
bool LooksLikeSheetName(std::string_view text);

// The Gauss-Krüger zone (1 to 60: the column less 30, over 180°) whose grid
// a sheet carries. Throws SheetError for a joined sheet that spans two zones.
int SheetZone(const Sheet& sheet);

// Degrees of a line.
inline double SheetDegrees(int units) { return static_cast<double>(units) / kSheetUnitsPerDegree; }

}  // namespace vistopa

// Rules
// -----
// 1. The 1:1 000 000 sheet: a row letter from the equator in 4° bands, A
//    (0° to 4°) to V (84° to 88°), and a column 1 to 60 in 6° strips
//    eastward from 180°: "N-37" is 52° to 56°N, 36° to 42°E. Within it, and
//    within each sheet below, the cells are numbered row by row from the
//    north-west corner, west to east, then the next row south:
//      1:500 000   2 x 2 of 2° x 3°             А Б В Г        N-37-Б
//      1:200 000   6 x 6 of 40′ x 1°            I to XXXVI     N-37-XVI
//      1:100 000   12 x 12 of 20′ x 30′         1 to 144       N-37-4
//      1:50 000    2 x 2 of the 1:100 000       А Б В Г        N-37-4-А
//      1:25 000    2 x 2 of the 1:50 000        а б в г        N-37-4-А-а
//      1:10 000    2 x 2 of the 1:25 000        1 2 3 4        N-37-4-А-а-1
//      1:5 000     16 x 16 of the 1:100 000     (1) to (256)   N-37-4-(234)
//      1:2 000     3 x 3 of the 1:5 000         а to и         N-37-4-(234-б)
// 2. A position on a line belongs to the sheet north or east of it. A
//    position counts as on a line when it lies less than 10^-11 degrees
//    (about a micrometre) south or west of it: a line typed in degrees and
//    minutes ("54°50′") or written with the 15 digits we write
//    ("54.8333333333333") lands on the line, however its double was rounded;
//    every line of the series that a decimal reaches exactly ("54.75") is an
//    exact double.
// 3. Joined sheets: between 60° and 76° (rows P to S) the sheets of every
//    scale down to 1:10 000 are joined in twos along the parallel, between
//    76° and 84° (T, U) in fours and the 1:200 000 in threes. A group starts on the
//    sheet whose count from 180° eastward, at its scale, is a multiple of
//    the group's size (a pair at an odd column or number, a four at 4k + 1,
//    a three at I or IV). The name is the western sheet's whole name, then,
//    after commas, for each further sheet what differs from the one before:
//    "T-45-А,Б,46-А,Б". The 1:5 000 and 1:2 000 sheets are never joined.
//    SheetAt writes a joined name wherever the series joins; a name of one
//    cell north of 60° reads as that one cell.
// 4. South of the equator the rows count southward from it and only the
//    1:1 000 000 sheet is named, marked "(Ю. П.)": "A-32 (Ю. П.)". North of
//    88° and south of 88°S there is no row.
// 5. Reading names as people type them: blanks (spaces, tabs, U+00A0,
//    U+202F) around the text; between parts a hyphen (- ‐ ‑), an en dash
//    (–), a minus sign (−) or blanks, at most one dash; blanks after a
//    comma; "(" and ")" need no separator. The row letter is Latin or its
//    Cyrillic look-alike (А В С Е Н І К М О Р Т), either case; the other
//    letters are Cyrillic, either case, or a Latin letter that both looks
//    and sounds like exactly one of them (A for А, and E for е among а to и);
//    a Latin B looks like В but spells Б, and is an error. Roman numerals
//    are written with I V X (Cyrillic І and Х too), either case, in their
//    one usual form. A joined name must be the whole group that rule 3
//    gives, its sheets in order from west to east; each part after a comma
//    stands for the same number of parts at the end of the name before it.
//    Numbers are written without a leading zero. The mark "(Ю. П.)" takes
//    any case, dots and blanks, and ends the name.
//
// Worked examples (sheets_test.cpp checks every line of this block, in order).
// A position, read as coord reads it, in SK-42 degrees, and a scale give the
// name; a name gives the name SheetAt writes for it and the sheet's lines,
// latitudes south to north, longitudes west to east.
// BEGIN EXAMPLES
//   55°45′N 37°37′E at 1:1 000 000       -> N-37
//   N-37                                 -> N-37 52°–56°N 36°–42°E
//   49°22′N 70°56′E at 1:500 000         -> M-42-Г
//   M-42-Г                               -> M-42-Г 48°–50°N 69°–72°E
//   49°22′N 70°56′E at 1:200 000         -> M-42-XXIII
//   M-42-XXIII                           -> M-42-XXIII 49°20′–50°N 70°–71°E
//   N-36-41-В                            -> N-36-41-В 54°40′–54°50′N 32°–32°15′E
//   N-36-41-В-а                          -> N-36-41-В-а 54°45′–54°50′N 32°–32°07′30″E
//   F-36-144-А-а-4                       -> F-36-144-А-а-4 20°15′–20°17′30″N 35°33′45″–35°37′30″E
//   F-36-34-(234)                  -> F-36-34-(234) 23°01′15″–23°02′30″N 34°46′52.5″–34°48′45″E
//   F-36-34-(234-б)                -> F-36-34-(234-б) 23°02′05″–23°02′30″N 34°47′30″–34°48′07.5″E
//   O-37-25-В                            -> O-37-25-В 59°–59°10′N 36°–36°15′E
//   63.1 36.1 at 1:100 000               -> P-37-25,26
//   P-37-25,26                           -> P-37-25,26 63°–63°20′N 36°–37°E
//   70 13 at 1:1 000 000                 -> R-33,34
//   R-33,34                              -> R-33,34 68°–72°N 12°–24°E
// Joined sheets, named from positions, and read:
//   63.99 100.01 at 1:1 000 000          -> P-47,48
//   63.99 100.01 at 1:500 000            -> P-47-А,Б
//   63.99 96.01 at 1:200 000             -> P-47-I,II
//   63.99 100.01 at 1:100 000            -> P-47-9,10
//   63.99 100.01 at 1:50 000             -> P-47-9-А,Б
//   63.99 100.01 at 1:25 000             -> P-47-9-А-а,б
//   63.99 100.01 at 1:10 000             -> P-47-9-А-а-1,2
//   63.99 100.01 at 1:5 000              -> P-47-9-(1)
//   63.99 100.01 at 1:2 000              -> P-47-9-(1-г)
//   79.99 84.01 at 1:1 000 000           -> T-45,46,47,48
//   79.99 84.01 at 1:500 000             -> T-45-А,Б,46-А,Б
//   79.99 96.01 at 1:200 000             -> T-47-I,II,III
//   76.2 96.01 at 1:100 000              -> T-47-133,134,135,136
//   76.2 96.01 at 1:50 000               -> T-47-133-А,Б,134-А,Б
//   79.99 101.51 at 1:50 000             -> T-47-11-А,Б,12-А,Б
//   79.99 101.51 at 1:25 000             -> T-47-12-А-а,б,Б-а,б
//   79.99 101.51 at 1:10 000             -> T-47-12-А-а-1,2,б-1,2
//   P-47,48                              -> P-47,48 60°–64°N 96°–108°E
//   P-47-9,10                            -> P-47-9,10 63°40′–64°N 100°–101°E
//   P-47-А,Б                             -> P-47-А,Б 62°–64°N 96°–102°E
//   P-47-I,II                            -> P-47-I,II 63°20′–64°N 96°–98°E
//   P-47-9-А,Б                           -> P-47-9-А,Б 63°50′–64°N 100°–100°30′E
//   P-47-9-А-а,б                         -> P-47-9-А-а,б 63°55′–64°N 100°–100°15′E
//   T-47-133-А,Б,134-А,Б                 -> T-47-133-А,Б,134-А,Б 76°10′–76°20′N 96°–97°E
//   P-47-9-А-а-1,2                       -> P-47-9-А-а-1,2 63°57′30″–64°N 100°–100°07′30″E
//   T-45,46,47,48                        -> T-45,46,47,48 76°–80°N 84°–108°E
//   T-45-А,Б,46-А,Б                      -> T-45-А,Б,46-А,Б 78°–80°N 84°–96°E
//   T-47-I,II,III                        -> T-47-I,II,III 79°20′–80°N 96°–99°E
//   T-47-133,134,135,136                 -> T-47-133,134,135,136 76°–76°20′N 96°–98°E
//   T-47-12-А-а,б,Б-а,б                  -> T-47-12-А-а,б,Б-а,б 79°55′–80°N 101°30′–102°E
//   T-47-12-А-а-1,2,б-1,2                -> T-47-12-А-а-1,2,б-1,2 79°57′30″–80°N 101°30′–101°45′E
//   P-47-9                               -> P-47-9 63°40′–64°N 100°–100°30′E
//   V-37-4-А                             -> V-37-4-А 87°50′–88°N 37°30′–37°45′E
// Lines: a position on a line, or less than 10^-11 degrees short of it,
// belongs north and east:
//   54°50′N 32°07′30″E at 1:25 000       -> N-36-41-А-г
//   54.8333333333333 32.125 at 1:25 000  -> N-36-41-А-г
//   54.83333 32.12499 at 1:25 000        -> N-36-41-В-а
//   0 0 at 1:1 000 000                   -> A-31
//   -0.0001 -0.0001 at 1:1 000 000       -> A-30 (Ю. П.)
//   60 180 at 1:1 000 000                -> P-1,2
//   87.9999 -179.9999 at 1:10 000        -> V-1-1-А-а-1
// Names as people type them:
//   о-37-25-в                            -> O-37-25-В 59°–59°10′N 36°–36°15′E
//   O–37–25–В                            -> O-37-25-В 59°–59°10′N 36°–36°15′E
//   O − 37 25 В                          -> O-37-25-В 59°–59°10′N 36°–36°15′E
//   N-36-41-A-a                          -> N-36-41-А-а 54°55′–55°N 32°–32°07′30″E
//   f-36-34-(234-E)                -> F-36-34-(234-е) 23°01′40″–23°02′05″N 34°48′07.5″–34°48′45″E
//   Р-47-9, 10                           -> P-47-9,10 63°40′–64°N 100°–101°E
//   T-45-А,Б,46-А,46-Б                   -> T-45-А,Б,46-А,Б 78°–80°N 84°–96°E
//   m-42-xxiii                           -> M-42-XXIII 49°20′–50°N 70°–71°E
//   A-32 (Ю. П.)                         -> A-32 (Ю. П.) 4°–0°S 6°–12°E
//   b-1 (ю.п.)                           -> B-1 (Ю. П.) 8°–4°S 180°–174°W
// Where the rules stop:
//   -2 8 at 1:500 000           -> error: south of the equator only the 1:1 000 000 sheet is named
//   88 30 at 1:1 000 000                 -> error: north of 88° there is no row
//   -88.5 30 at 1:1 000 000              -> error: south of 88°S there is no row
//   A-32-Б (Ю. П.)              -> error: south of the equator only the 1:1 000 000 sheet is named
//   A-1,2 (Ю. П.)                        -> error: south of the equator sheets are not joined
//   A-32 (Ю. П.)-Б                       -> error: the mark (Ю. П.) ends a name
// Errors in names:
//   N-37-145                             -> error: no 1:100 000 sheet 145 (1 to 144)
//   N-37-XXXVII                          -> error: no 1:200 000 sheet XXXVII (I to XXXVI)
//   N-37-XIIII                           -> error: XIIII is no Roman numeral (I to XXXVI)
//   N-61                                 -> error: no column 61 (1 to 60)
//   W-37                                 -> error: no row W (A to V)
//   N-37-Д                               -> error: no sheet Д here (А, Б, В or Г)
//   N-36-41-B                      -> error: a Latin B looks like В but spells Б: write В or Б
//   N-36-41-В-д                          -> error: no sheet д here (а, б, в or г)
//   N-36-41-В-а-5                        -> error: no 1:10 000 sheet 5 (1 to 4)
//   N-37-4-(257)                         -> error: no 1:5 000 sheet 257 (1 to 256)
//   N-37-4-(234-к)                       -> error: no sheet к here (а to и)
//   N-37-4-(234                          -> error: a "(" without its ")"
//   N-37-Б-1                             -> error: unexpected "1" after N-37-Б
//   N-37-4-А-а-1-2                       -> error: unexpected "2" after N-37-4-А-а-1
//   N37                                  -> error: no row N37 (A to V)
//   N--37                                -> error: two hyphens between parts
//   N-37-                                -> error: a hyphen at the end
//   N                           -> error: a sheet name is a row letter and a column, such as N-37
//   N-37,38                              -> error: row N has single sheets, not joined ones
//   P-47-9-(1),(2)                       -> error: 1:5 000 sheets are never joined
//   P-48,49                        -> error: joined the wrong way: the group of P-48 is P-47,48
//   T-45,46                     -> error: joined the wrong way: the group of T-45 is T-45,46,47,48
//   P-47,49                        -> error: joined sheets must be neighbours from west to east
//   P-47,48,                             -> error: nothing after a comma
//   P-47-9,10-А                          -> error: joined sheets must be of one scale
//   P-47,48-А-а                          -> error: a joined part longer than the name before it
//   N-037                                -> error: a leading zero in column 037: write 37
// END EXAMPLES
