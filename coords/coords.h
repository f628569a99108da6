// Coordinate text as people write it: one coordinate or a latitude and
// longitude pair, in decimal degrees or degrees, minutes and seconds, with
// symbols, colons, hemisphere letters (Latin or Russian) and "." or "," for
// decimals.
//
// Every number is read by TextToNumber with the caller's settings, and the
// magnitudes are combined by DmsToDecimal (absent parts are 0) before the
// sign is applied, so the same degrees, minutes and seconds give the same
// double as dms2dd and the window.
//
// (The grammar is below the declarations, as rules and as worked examples.)
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "errors/error.h"
#include "numtext/numtext.h"

namespace vistopa {

enum class CoordinateAxis { kUnknown, kLatitude, kLongitude };

struct Coordinate {
  double value = 0.0;
  CoordinateAxis axis = CoordinateAxis::kUnknown;
};

// One coordinate (count 1, axis from its letter or unknown), or a pair
// (count 2): first the latitude, then the longitude, whatever their order in
// the text.
struct CoordinateReading {
  std::size_t count = 0;
  Coordinate first;
  Coordinate second;
};

// Raised for a text that is no coordinate; the message is
//   <problem> in "<text>"
// with the text exactly as passed.
class CoordinateError : public Error {
 public:
  CoordinateError(std::string_view problem, std::string_view text);
};

// Reads one coordinate or a pair. Throws CoordinateError.
CoordinateReading ReadCoordinates(std::string_view text, const NumberTextSettings& settings);

// False when the text holds a character that no coordinate text holds
// anywhere (a letter such as the band and square letters of most UTM and
// MGRS texts, "X", "=", a control character), two Latin letters together
// other than a mark and a hemisphere ("38NEW", but "55dN"), or a number
// whose whole part is beyond 180, as no degrees, minutes or seconds are (the
// metres of a grid): ReadCoordinates would throw. True says nothing. Quick, and throws
// nothing: for callers that try other readings of a text first, and that
// tell by it whether the text could be meant as latitude and longitude.
bool MayBeCoordinates(std::string_view text);

// Reads exactly one coordinate that is not marked as the other axis, within
// 90 (latitude) or 180 (longitude) degrees: a field that holds one of them.
// Since a pair cannot be meant there, rule 6 reads a comma between two digits
// as a decimal comma without the second reading ("55,5" is 55.5), and rule 5
// reads 2 or 3 unmarked numbers as its degrees, minutes (and seconds): "55
// 45.5" is 55°45.5′. Throws CoordinateError.
double ReadLatitude(std::string_view text, const NumberTextSettings& settings);
double ReadLongitude(std::string_view text, const NumberTextSettings& settings);

}  // namespace vistopa

// Grammar
// -------
// 1. Blanks, tabs and no-break spaces (U+00A0, U+202F) around the text and
//    between its parts do not count, except that a mark must follow its
//    number directly ("55°", not "55 °"). There are no exponents: a
//    hemisphere letter directly between two digits is an error ("5.5e1",
//    "55N37"), and so is a sign directly after a number, a mark or a letter
//    ("55-45", "1e-3").
// 2. A coordinate is an optional sign or hemisphere, degrees, optional
//    minutes, optional seconds, and an optional hemisphere after it. A sign
//    stands at the start of the text or after a blank or a comma. A number
//    is digits with an optional decimal part ("55", "55.5", ".5"); a number
//    starts with "." only at the start of the text or after a blank or a
//    sign (not after a letter, a mark or a comma: "N.55", "14″.5" and
//    "55,.5" are errors). A number of 4 or more digits before its decimals
//    that starts with 0 is an error: "0030.5N" may be NMEA's 0°30.5′ and
//    "000021N" 0°0′21″. A "." after a number that no digit follows ends the
//    number: "55." is 55, and after decimals it is a full stop ("55,5." is
//    read as "55,5"). Only the last number of a coordinate may have decimals.
// 3. Marks: degrees ° º ˚ d D; minutes ′ ' ’ m M; seconds ″ " ” '' ′′ ’’ s S.
//    A colon joins the next number to the coordinate ("55:45:14"); a mark
//    on that number must name the place the colon gives it ("35:59''" is an
//    error). An unmarked number after a marked one is the next part
//    ("55°45.5").
//    s or S is the seconds mark only directly after a number that follows
//    an m or M mark ("14s" in "55d45m14s"); after such a number and a blank
//    it is an error ("55d45m14 s" may be either), and so is a capital S
//    there unless the coordinate has its hemisphere letter elsewhere
//    ("33d52m08S" may be south; "55D45M14S N" is not); anywhere else S is
//    south.
// 4. Hemispheres: N S E W (either case) and the Russian с.ш. ю.ш. в.д. з.д.
//    (dots and blanks optional, either case) or С Ю В З alone. S, W, ю.ш.
//    and з.д. make the value negative. When a part of the text starts with a
//    letter, each letter starts a coordinate; otherwise each letter ends one.
//    A "." directly after a Latin letter is its dot or a full stop
//    ("55.75N. 37.62E.") unless a digit follows it ("N.55" is an error).
//    A text that starts with a letter and ends with one, and has none
//    between ("N55.75 37.62E"), has its numbers read as they would be
//    without letters (rule 5): where they make two coordinates, the first
//    letter is the first's and the last the second's. Otherwise a letter in
//    front takes every number up to the next letter: "N 55 37" is 55°37′N,
//    and "N 55.75 37.62" is an error (decimals before the last part), not a
//    pair.
//    A sign together with a hemisphere is an error; so are two latitudes or
//    two longitudes. A letter written onto the number after it ("55.75
//    E37.62") while the coordinates end with one that has no letter may be
//    that one's as well as the end of the one before: an error. So may a
//    letter alone between two coordinates, with blanks on both sides, when
//    the other has no letter ("55 E 37", "55 с. ш. 37"): when the text is
//    valid with the letter starting the second coordinate as well as with
//    it ending the first, it is an error. Otherwise the letter ends the
//    first as above: "55 N 137" and "55 N -37" are read so (N cannot start
//    137 or -37), "-55 N 37" stays an error (a sign together with a
//    hemisphere).
// 5. Two coordinates are told apart by a separating comma, by hemisphere
//    letters, by a sign, or by their marks: a part whose place (degrees,
//    minutes, seconds) does not come after the last one's starts the next
//    coordinate, and so does a number followed by a colon, which always
//    stands for degrees; an unmarked number that would start it directly
//    after a mark, without a blank, is an error ("55°45′14″5"). Unmarked
//    numbers alone, separated by blanks, are read by their count: 1 one
//    coordinate, 2 a pair of degrees, 3 one coordinate's degrees, minutes
//    and seconds, 4 a pair of degrees and minutes, 6 a pair of degrees,
//    minutes and seconds; 5 is an error. In a field that holds one
//    coordinate (ReadLatitude, ReadLongitude) they are its degrees, minutes
//    and seconds: 2 or 3, no more.
// 6. Commas. A decimal point is a "." that rule 2 takes into a number with
//    a digit after it ("55.5", ".5"); the dot of an abbreviation ("с.ш.55")
//    and a full stop ("55,5.") are none. A comma that does not stand
//    directly between two digits separates the two coordinates. A comma
//    between two digits is a decimal mark when the text has no decimal point
//    and the number before the comma has no decimal mark yet; in every other
//    case it separates the two coordinates. Then the ambiguous cases: a text
//    whose only comma stands between two digits, or whose coordinates a
//    comma between two digits separates, is read once more for every other
//    way of reading its commas between digits (all of them decimal commas,
//    or exactly one the separator and the others decimal commas); if one of
//    those readings is valid too, the text is an error (ambiguous comma). So
//    is a comma directly after a mark and directly before a number that has
//    no mark and no colon after it ("55°45′14″,5" may be 14,5 seconds).
// 7. Sense checks: minutes and seconds below 60, latitude within 90 degrees,
//    longitude (and a coordinate of unknown axis) within 180 degrees.
// 8. Value: DmsToDecimal(degrees, minutes, seconds) of the magnitudes, then
//    multiplied by -1.0 for a sign "-" or a southern or western hemisphere.
//
// Worked examples with the settings {'.', ','} (coords_test.cpp checks every
// line of this block, in order; "lat"/"lon" name the axis of each result, and
// a bare value is a coordinate of unknown axis; "[lat] " or "[lon] " before a
// text reads it with ReadLatitude or ReadLongitude; <U+XXXX> stands for the
// character of that code point, for the ones that cannot be seen)
// BEGIN EXAMPLES
//   55°45′14″ с. ш. 37°37′15″ в. д. -> lat 55.7538888888889 lon 37.6208333333333
//   55.7539, 37.6208                 -> lat 55.7539 lon 37.6208
//   55.7539,37.6208                  -> lat 55.7539 lon 37.6208
//   55,7539 37,6208                  -> lat 55.7539 lon 37.6208
//   N 55° 45.233' E 37° 37.250'      -> lat 55.7538833333333 lon 37.6208333333333
//   55:45:14N 37:37:15E              -> lat 55.7538888888889 lon 37.6208333333333
//   55d45m14s N, 37d37m15s E         -> lat 55.7538888888889 lon 37.6208333333333
//   33°52′08″S 151°12′33″E           -> lat -33.8688888888889 lon 151.209166666667
//   -33.8688, 151.2093               -> lat -33.8688 lon 151.2093
//   55°45′30″N                       -> lat 55.7583333333333
//   55 45 30                         -> 55.7583333333333
//   -55 45 30                        -> -55.7583333333333
//   55.5                             -> 55.5
//   55°45,5′                         -> 55.7583333333333
//   E37.5 N55.5                      -> lat 55.5 lon 37.5
//   37.5E 55.5                       -> lat 55.5 lon 37.5
//   55 30 37 45                      -> lat 55.5 lon 37.75
//   55°30 37°45                      -> lat 55.5 lon 37.75
//   55,7539                          -> 55.7539
//   -33,8688, 151,2093               -> lat -33.8688 lon 151.2093
//   55º45'14'' 37˚37’15”             -> lat 55.7538888888889 lon 37.6208333333333
//   сш 55 45 вд 37 37                -> lat 55.75 lon 37.6166666666667
//   55Ю 37З                          -> lat -55 lon -37
//   0°30'S                           -> lat -0.5
//   90N 180W                         -> lat 90 lon -180
//   55°14″                           -> 55.0038888888889
//   55,37                            -> error: ambiguous comma
//   55,5N                            -> error: ambiguous comma
//   55.5,37,5                        -> error: more than two coordinates
//   55,5,37,5                        -> lat 55.5 lon 37.5
//   55.5.3                           -> error: a number with two decimal marks
//   55,5°                            -> error: ambiguous comma
//   -55N                             -> error: a sign together with a hemisphere
//   55N 37S                          -> error: two latitudes
//   55E, 37W                         -> error: two longitudes
//   55°75′                           -> error: minutes must be below 60
//   55°45′60″                        -> error: seconds must be below 60
//   91N                              -> error: latitude beyond 90 degrees
//   181E                             -> error: longitude beyond 180 degrees
//   190                              -> error: beyond 180 degrees
//   55.5°30′                         -> error: decimals before the last part
//   55 45 30 37 37                   -> error: 5 numbers without marks
//   55° 37° 12°                      -> error: more than two coordinates
//   55 -45 30                        -> error: a sign inside a coordinate
//   55°45′N E                        -> error: a hemisphere without a coordinate
//   55 ° 45                          -> error: unexpected "°"
//   55x                              -> error: unexpected "x"
//   с.д. 55                          -> error: unexpected "д"
//   55°°                             -> error: unexpected "°"
//   ,55                              -> error: a comma without a coordinate
//   (empty)                          -> error: no coordinate
//   с.ш.55,5                         -> error: ambiguous comma
//   ю.ш.33,5                         -> error: ambiguous comma
//   з.д.37,5                         -> error: ambiguous comma
//   55,5.                            -> error: ambiguous comma
//   55.5.                            -> 55.5
//   55,5,37                          -> error: ambiguous comma
//   55,45,30                         -> error: ambiguous comma
//   55,5 37.5                        -> error: ambiguous comma
//   1,5 .5                           -> error: ambiguous comma
//   55,75 37,62                      -> lat 55.75 lon 37.62
//   55°45′14″,5                      -> error: ambiguous comma
//   55°45′,37°36′                    -> lat 55.75 lon 37.6
//   55°45′14″.5                      -> error: unexpected "."
//   N.55                             -> error: unexpected "."
//   55,.5                            -> error: unexpected "."
//   55-45                            -> error: a sign directly after a number
//   55°45′-37°37′                    -> error: a sign directly after a number
//   5.5e1                            -> error: a hemisphere letter between two digits
//   55N37E                           -> error: a hemisphere letter between two digits
//   55с.ш.37                         -> error: a hemisphere letter between two digits
//   1e-3                             -> error: a sign together with a hemisphere
//   55°45′14″5                       -> error: a coordinate that starts directly after a mark
//   55d45m14s30                      -> error: a coordinate that starts directly after a mark
//   55d 45m 14 s                     -> error: "s" may be seconds or south
//   55°45′21″ с.<U+00A0>ш. 37°37′04″ в.<U+202F>д. -> lat 55.7558333333333 lon 37.6177777777778
//   55<U+00A0>45<U+00A0>30           -> 55.7583333333333
//   55°45′14S                        -> lat -55.7538888888889
//   37.5, 55.5N                      -> lat 55.5 lon 37.5
//   55N 37w                          -> lat 55 lon -37
//   -.5                              -> -0.5
//   +.5                              -> 0.5
//   55.5 30 15                       -> error: decimals before the last part
//   [lat] 55 45.5                    -> lat 55.7583333333333
//   [lat] 55,5                       -> lat 55.5
//   [lon] 55 30 37 45                -> error: too many numbers for one coordinate
//   55.7539 E37.6208                 -> error: a hemisphere that may belong to either coordinate
//   55°45′E37°37′                    -> error: a hemisphere that may belong to either coordinate
//   55.5 в.д.37.5                    -> error: a hemisphere that may belong to either coordinate
//   35:59''                          -> error: a mark that disagrees with its colon
//   55:45°                           -> error: a mark that disagrees with its colon
//   33d52m08S, 151d12m33E            -> error: "S" may be seconds or south
//   33D52M08S                        -> error: "S" may be seconds or south
//   55D45M14S N                      -> lat 55.7538888888889
//   0030.5N                          -> error: a number that may be packed degrees and minutes
//   000021N 0000004E                 -> error: a number that may be packed degrees and minutes
//   055 037                          -> lat 55 lon 37
//   55 E 37                          -> error: a hemisphere that may belong to either coordinate
//   55 N 37                          -> error: a hemisphere that may belong to either coordinate
//   55°45′14″ E 37°37′15″            -> error: a hemisphere that may belong to either coordinate
//   55 45 N 37 37                    -> error: a hemisphere that may belong to either coordinate
//   55.5 с. ш. 37.5                  -> error: a hemisphere that may belong to either coordinate
//   55<U+00A0>В<U+00A0>37            -> error: a hemisphere that may belong to either coordinate
//   55°45′14″ N 37°37′15″ E          -> lat 55.7538888888889 lon 37.6208333333333
//   55 N 37 E                        -> lat 55 lon 37
//   N 55 E 37                        -> lat 55 lon 37
//   55 N, 37                         -> lat 55 lon 37
//   55, N 37                         -> lat 37 lon 55
//   55°45′14″E 37°37′15″             -> lat 37.6208333333333 lon 55.7538888888889
//   55 45 N                          -> lat 55.75
//   55 N 137                         -> lat 55 lon 137
//   55 N -37                         -> lat 55 lon -37
//   -55 N 37                         -> error: a sign together with a hemisphere
//   55.75 N, 37.62 E.                -> lat 55.75 lon 37.62
//   55.75N. 37.62E.                  -> lat 55.75 lon 37.62
//   N55.75 37.62E                    -> lat 55.75 lon 37.62
//   N 55 37                          -> lat 55.6166666666667
//   N 55.75 37.62                    -> error: decimals before the last part
// END EXAMPLES
