/*
 * Checks the sheet names of sheets.h both ways. Describe sends a text holding " at " through
 * ReadCoordinates and SheetAt, and any other text through ReadSheetName. HeaderExamples lists each
 * worked example in the header's order, with the headings between them: one test compares the list
 * with the header's block, and another runs it. A seeded random run then checks that SheetAt and
 * ReadSheetName agree at every scale, and small tables fix scale reading, zones,
 * LooksLikeSheetName, positions beyond the globe and whole error messages.
 */
#include "sheets/sheets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "coords/coords.h"
#include "numtext/numtext.h"
#include "tests/header_examples.h"

namespace vistopa {
namespace {

// A dot for the decimal point, both for the examples' coordinates and for the corners written and
// read back in the random test.
constexpr NumberTextSettings kDot{'.', ','};

// 54°40′, 32°07′30″, 34°46′52.5″: degrees, then minutes and seconds as far
// as they are not zero.
std::string Angle(int units) {
  // There are 7200 units to the degree and 120 to the minute (60 seconds of two halves each), so
  // 34°46′52.5″ is 250425 units: 250425 / 7200 = 34, then 5625 / 120 = 46, and 250425 % 120 = 105
  // halves, written 52.5″. Lines passes only sizes, never negative units.
  const int degrees = units / kSheetUnitsPerDegree;
  const int minutes = units % kSheetUnitsPerDegree / 120;
  const int halves = units % 120;
  std::string text = std::to_string(degrees) + "°";
  if (minutes == 0 && halves == 0) return text;
  text += (minutes < 10 ? "0" : "") + std::to_string(minutes) + "′";
  if (halves == 0) return text;
  // Fewer than 20 halves is fewer than 10 seconds, so the seconds take a leading zero: 15 halves
  // are written 07.5″.
  text += (halves < 20 ? "0" : "") + std::to_string(halves / 2) + (halves % 2 ? ".5" : "") + "″";
  return text;
}

// "54°40′–54°50′N 32°–32°15′E"; south and west of 0 by their size:
// "4°–0°S 180°–174°W".
std::string Lines(const SheetLines& l) {
  // The equator and the 0° meridian are lines of the series, so no sheet straddles them. A sheet
  // whose north line is at or below 0 is written south by sizes: A-32 (Ю. П.), with south -4° and
  // north 0, gives "4°–0°S".
  const bool south = l.north <= 0, west = l.east <= 0;
  return (south ? Angle(-l.south) + "–" + Angle(-l.north) + "S "
                : Angle(l.south) + "–" + Angle(l.north) + "N ") +
         (west ? Angle(-l.west) + "–" + Angle(-l.east) + "W"
               : Angle(l.west) + "–" + Angle(l.east) + "E");
}

// "<position> at <scale>" gives the name; a name gives its name and lines.
std::string Describe(const std::string& text) {
  try {
    // The position is the text before " at " and the scale the text after it, skipping the 4
    // characters of " at ". The first reading is passed as the latitude and the second as the
    // longitude.
    const auto at = text.find(" at ");
    if (at != std::string::npos) {
      const CoordinateReading position = ReadCoordinates(text.substr(0, at), kDot);
      return SheetAt(position.first.value, position.second.value,
                     ReadSheetScale(text.substr(at + 4)))
          .name;
    }
    const Sheet sheet = ReadSheetName(text);
    return sheet.name + " " + Lines(sheet.lines);
  } catch (const SheetError& e) {
    return test_examples::ErrorExample(e.message(), text);
  }
}

// One line of the header's block: an example with what Describe gives for it, or, when the result
// is empty, a heading that is compared but not run.
struct Example {
  std::string text;
  std::string result;
};

// The worked examples of sheets.h, in the same order.
const std::vector<Example>& HeaderExamples() {
  // The order is part of the test, because ListsExactlyTheExamplesThatRun compares the whole
  // sequence, headings included.
  static const std::vector<Example> examples = {
      {"55°45′N 37°37′E at 1:1 000 000", "N-37"},
      {"N-37", "N-37 52°–56°N 36°–42°E"},
      {"49°22′N 70°56′E at 1:500 000", "M-42-Г"},
      {"M-42-Г", "M-42-Г 48°–50°N 69°–72°E"},
      {"49°22′N 70°56′E at 1:200 000", "M-42-XXIII"},
      {"M-42-XXIII", "M-42-XXIII 49°20′–50°N 70°–71°E"},
      {"N-36-41-В", "N-36-41-В 54°40′–54°50′N 32°–32°15′E"},
      {"N-36-41-В-а", "N-36-41-В-а 54°45′–54°50′N 32°–32°07′30″E"},
      {"F-36-144-А-а-4", "F-36-144-А-а-4 20°15′–20°17′30″N 35°33′45″–35°37′30″E"},
      {"F-36-34-(234)", "F-36-34-(234) 23°01′15″–23°02′30″N 34°46′52.5″–34°48′45″E"},
      {"F-36-34-(234-б)", "F-36-34-(234-б) 23°02′05″–23°02′30″N 34°47′30″–34°48′07.5″E"},
      {"O-37-25-В", "O-37-25-В 59°–59°10′N 36°–36°15′E"},
      {"63.1 36.1 at 1:100 000", "P-37-25,26"},
      {"P-37-25,26", "P-37-25,26 63°–63°20′N 36°–37°E"},
      {"70 13 at 1:1 000 000", "R-33,34"},
      {"R-33,34", "R-33,34 68°–72°N 12°–24°E"},
      {"Joined sheets, named from positions, and read:", ""},
      {"63.99 100.01 at 1:1 000 000", "P-47,48"},
      {"63.99 100.01 at 1:500 000", "P-47-А,Б"},
      {"63.99 96.01 at 1:200 000", "P-47-I,II"},
      {"63.99 100.01 at 1:100 000", "P-47-9,10"},
      {"63.99 100.01 at 1:50 000", "P-47-9-А,Б"},
      {"63.99 100.01 at 1:25 000", "P-47-9-А-а,б"},
      {"63.99 100.01 at 1:10 000", "P-47-9-А-а-1,2"},
      {"63.99 100.01 at 1:5 000", "P-47-9-(1)"},
      {"63.99 100.01 at 1:2 000", "P-47-9-(1-г)"},
      {"79.99 84.01 at 1:1 000 000", "T-45,46,47,48"},
      {"79.99 84.01 at 1:500 000", "T-45-А,Б,46-А,Б"},
      {"79.99 96.01 at 1:200 000", "T-47-I,II,III"},
      {"76.2 96.01 at 1:100 000", "T-47-133,134,135,136"},
      {"76.2 96.01 at 1:50 000", "T-47-133-А,Б,134-А,Б"},
      {"79.99 101.51 at 1:50 000", "T-47-11-А,Б,12-А,Б"},
      {"79.99 101.51 at 1:25 000", "T-47-12-А-а,б,Б-а,б"},
      {"79.99 101.51 at 1:10 000", "T-47-12-А-а-1,2,б-1,2"},
      {"P-47,48", "P-47,48 60°–64°N 96°–108°E"},
      {"P-47-9,10", "P-47-9,10 63°40′–64°N 100°–101°E"},
      {"P-47-А,Б", "P-47-А,Б 62°–64°N 96°–102°E"},
      {"P-47-I,II", "P-47-I,II 63°20′–64°N 96°–98°E"},
      {"P-47-9-А,Б", "P-47-9-А,Б 63°50′–64°N 100°–100°30′E"},
      {"P-47-9-А-а,б", "P-47-9-А-а,б 63°55′–64°N 100°–100°15′E"},
      {"T-47-133-А,Б,134-А,Б", "T-47-133-А,Б,134-А,Б 76°10′–76°20′N 96°–97°E"},
      {"P-47-9-А-а-1,2", "P-47-9-А-а-1,2 63°57′30″–64°N 100°–100°07′30″E"},
      {"T-45,46,47,48", "T-45,46,47,48 76°–80°N 84°–108°E"},
      {"T-45-А,Б,46-А,Б", "T-45-А,Б,46-А,Б 78°–80°N 84°–96°E"},
      {"T-47-I,II,III", "T-47-I,II,III 79°20′–80°N 96°–99°E"},
      {"T-47-133,134,135,136", "T-47-133,134,135,136 76°–76°20′N 96°–98°E"},
      {"T-47-12-А-а,б,Б-а,б", "T-47-12-А-а,б,Б-а,б 79°55′–80°N 101°30′–102°E"},
      {"T-47-12-А-а-1,2,б-1,2", "T-47-12-А-а-1,2,б-1,2 79°57′30″–80°N 101°30′–101°45′E"},
      {"P-47-9", "P-47-9 63°40′–64°N 100°–100°30′E"},
      {"V-37-4-А", "V-37-4-А 87°50′–88°N 37°30′–37°45′E"},
      {"Lines: a position on a line, or less than 10^-11 degrees short of it,", ""},
      {"belongs north and east:", ""},
      {"54°50′N 32°07′30″E at 1:25 000", "N-36-41-А-г"},
      {"54.8333333333333 32.125 at 1:25 000", "N-36-41-А-г"},
      {"54.83333 32.12499 at 1:25 000", "N-36-41-В-а"},
      {"0 0 at 1:1 000 000", "A-31"},
      {"-0.0001 -0.0001 at 1:1 000 000", "A-30 (Ю. П.)"},
      {"60 180 at 1:1 000 000", "P-1,2"},
      {"87.9999 -179.9999 at 1:10 000", "V-1-1-А-а-1"},
      {"Names as people type them:", ""},
      {"о-37-25-в", "O-37-25-В 59°–59°10′N 36°–36°15′E"},
      {"O–37–25–В", "O-37-25-В 59°–59°10′N 36°–36°15′E"},
      {"O − 37 25 В", "O-37-25-В 59°–59°10′N 36°–36°15′E"},
      {"N-36-41-A-a", "N-36-41-А-а 54°55′–55°N 32°–32°07′30″E"},
      {"f-36-34-(234-E)", "F-36-34-(234-е) 23°01′40″–23°02′05″N 34°48′07.5″–34°48′45″E"},
      {"Р-47-9, 10", "P-47-9,10 63°40′–64°N 100°–101°E"},
      {"T-45-А,Б,46-А,46-Б", "T-45-А,Б,46-А,Б 78°–80°N 84°–96°E"},
      {"m-42-xxiii", "M-42-XXIII 49°20′–50°N 70°–71°E"},
      {"A-32 (Ю. П.)", "A-32 (Ю. П.) 4°–0°S 6°–12°E"},
      {"b-1 (ю.п.)", "B-1 (Ю. П.) 8°–4°S 180°–174°W"},
      {"Where the rules stop:", ""},
      {"-2 8 at 1:500 000", "error: south of the equator only the 1:1 000 000 sheet is named"},
      {"88 30 at 1:1 000 000", "error: north of 88° there is no row"},
      {"-88.5 30 at 1:1 000 000", "error: south of 88°S there is no row"},
      {"A-32-Б (Ю. П.)", "error: south of the equator only the 1:1 000 000 sheet is named"},
      {"A-1,2 (Ю. П.)", "error: south of the equator sheets are not joined"},
      {"A-32 (Ю. П.)-Б", "error: the mark (Ю. П.) ends a name"},
      {"Errors in names:", ""},
      {"N-37-145", "error: no 1:100 000 sheet 145 (1 to 144)"},
      {"N-37-XXXVII", "error: no 1:200 000 sheet XXXVII (I to XXXVI)"},
      {"N-37-XIIII", "error: XIIII is no Roman numeral (I to XXXVI)"},
      {"N-61", "error: no column 61 (1 to 60)"},
      {"W-37", "error: no row W (A to V)"},
      {"N-37-Д", "error: no sheet Д here (А, Б, В or Г)"},
      {"N-36-41-B", "error: a Latin B looks like В but spells Б: write В or Б"},
      {"N-36-41-В-д", "error: no sheet д here (а, б, в or г)"},
      {"N-36-41-В-а-5", "error: no 1:10 000 sheet 5 (1 to 4)"},
      {"N-37-4-(257)", "error: no 1:5 000 sheet 257 (1 to 256)"},
      {"N-37-4-(234-к)", "error: no sheet к here (а to и)"},
      {"N-37-4-(234", "error: a \"(\" without its \")\""},
      {"N-37-Б-1", "error: unexpected \"1\" after N-37-Б"},
      {"N-37-4-А-а-1-2", "error: unexpected \"2\" after N-37-4-А-а-1"},
      {"N37", "error: no row N37 (A to V)"},
      {"N--37", "error: two hyphens between parts"},
      {"N-37-", "error: a hyphen at the end"},
      {"N", "error: a sheet name is a row letter and a column, such as N-37"},
      {"N-37,38", "error: row N has single sheets, not joined ones"},
      {"P-47-9-(1),(2)", "error: 1:5 000 sheets are never joined"},
      {"P-48,49", "error: joined the wrong way: the group of P-48 is P-47,48"},
      {"T-45,46", "error: joined the wrong way: the group of T-45 is T-45,46,47,48"},
      {"P-47,49", "error: joined sheets must be neighbours from west to east"},
      {"P-47,48,", "error: nothing after a comma"},
      {"P-47-9,10-А", "error: joined sheets must be of one scale"},
      {"P-47,48-А-а", "error: a joined part longer than the name before it"},
      {"N-037", "error: a leading zero in column 037: write 37"},
  };
  return examples;
}

TEST(SheetsHeader, ListsExactlyTheExamplesThatRun) {
  std::vector<std::string> run;
  for (const Example& e : HeaderExamples()) {
    // Each example is joined with single blanks around the arrow and passed through
    // NormalisedExample, since the header pads its arrow column with runs of blanks of differing
    // length.
    run.push_back(e.result.empty() ? e.text
                                   : test_examples::NormalisedExample(e.text + " -> " + e.result));
  }
  // Adding, dropping, changing or moving a line in either the header or this list fails here, so
  // the two must change together.
  EXPECT_EQ(test_examples::DocumentedExamples(VISTOPA_SHEETS_HEADER), run);
}

TEST(SheetsHeader, EveryExampleGivesItsResult) {
  for (const Example& e : HeaderExamples()) {
    if (e.result.empty()) continue;  // a heading
    EXPECT_EQ(Describe(e.text), e.result) << e.text;
  }
}

// ---------------------------------------------------------------------------
// Random positions at every scale.

bool Inside(double latitude, double longitude, const SheetLines& l) {
  // Half-open, as rule 2 gives: a position on the south or west line is inside, while one on the
  // north or east line belongs to the next sheet.
  return latitude >= SheetDegrees(l.south) && latitude < SheetDegrees(l.north) &&
         longitude >= SheetDegrees(l.west) && longitude < SheetDegrees(l.east);
}

bool SameLines(const SheetLines& a, const SheetLines& b) {
  // The lines are integers of half seconds, so they are compared exactly.
  return a.south == b.south && a.north == b.north && a.west == b.west && a.east == b.east;
}

TEST(SheetsProperty, APositionLiesInItsSheetWhoseCentreAndNameGiveItBack) {
  // A fixed seed draws the same positions on every run, so a failure repeats. Latitudes stop at
  // 88° on either side, where the rows end.
  std::mt19937_64 random(20261213);
  std::uniform_real_distribution<double> latitudes(-88.0, 88.0), longitudes(-180.0, 180.0);
  for (int trial = 0; trial < 20000; ++trial) {
    const double latitude = latitudes(random), longitude = longitudes(random);
    std::string coarser;  // the single sheet's name one step coarser in the 100 000 line
    for (const SheetScale scale : kSheetScales) {
      // South of the equator only the 1:1 000 000 sheet is named, so every finer scale must throw.
      if (latitude < 0 && scale != SheetScale::k1000000) {
        EXPECT_THROW(SheetAt(latitude, longitude, scale), SheetError);
        continue;
      }
      const Sheet sheet = SheetAt(latitude, longitude, scale);
      SCOPED_TRACE(sheet.name);
      // ASSERT ends the whole test at the first miss, since each later check builds on these
      // lines.
      ASSERT_TRUE(Inside(latitude, longitude, sheet.lines)) << latitude << " " << longitude;
      // The centre is the mean of the lines, halved after turning into degrees. For a joined group
      // it may lie in another cell of the group than the position does, and SheetAt must still
      // write the whole group's name.
      const double centreLatitude = SheetDegrees(sheet.lines.south + sheet.lines.north) / 2;
      const double centreLongitude = SheetDegrees(sheet.lines.west + sheet.lines.east) / 2;
      const Sheet centre = SheetAt(centreLatitude, centreLongitude, scale);
      EXPECT_EQ(centre.name, sheet.name);
      // Reading the written name back must give the same name, lines and scale, joined groups
      // included.
      const Sheet read = ReadSheetName(sheet.name);
      EXPECT_EQ(read.name, sheet.name);
      EXPECT_TRUE(SameLines(read.lines, sheet.lines));
      EXPECT_EQ(read.scale, scale);
      // The south-west corner, written as numbers are written and read
      // back, lies on the sheet's lines and so in the sheet.
      const double south = TextToNumber(NumberToText(SheetDegrees(sheet.lines.south), kDot), kDot);
      const double west = TextToNumber(NumberToText(SheetDegrees(sheet.lines.west), kDot), kDot);
      EXPECT_EQ(SheetAt(south, west, scale).name, sheet.name);
      // South of 60° each name of the 1:100 000 line extends the one above it.
      const bool single = latitude < 60 || latitude >= 84;
      if (single && (scale == SheetScale::k50000 || scale == SheetScale::k25000 ||
                     scale == SheetScale::k10000)) {
        // rfind from position 0 matches only at the start, so this asks whether the name begins
        // with the coarser name and a hyphen. The 1:5 000 and 1:2 000 names are left out because
        // they put their numbers in brackets.
        EXPECT_EQ(sheet.name.rfind(coarser + "-", 0), 0U) << coarser;
      }
      coarser = sheet.name;
    }
  }
}

// ---------------------------------------------------------------------------
// Scales, zones.

TEST(SheetsScale, WrittenAsPeopleWriteIt) {
  // The failing cases fix these rules: blanks come only singly, between groups of exactly three
  // digits; no blank is trimmed at either end; a denominator outside the series (300000) is
  // refused, as are a decimal and a second colon; and an empty text throws.
  const struct {
    const char* text;
    int denominator;  // 0 for an error
  } cases[] = {
      {"1000000", 1000000},
      {"1:100000", 100000},
      {"1:100 000", 100000},
      {"1:1 000 000", 1000000},
      {"2 000", 2000},
      {"1:25\u00A0000", 25000},
      {"1:10\u202F000", 10000},
      {"1:100  000", 0},
      {"1:1000 000", 0},
      {"1:1 0000", 0},
      {"1:100 000 ", 0},
      {" 1:100 000", 0},
      {"1:300000", 0},
      {"", 0},
      {"1:", 0},
      {"100000.0", 0},
      {"1:1:100000", 0},
  };
  for (const auto& c : cases) {
    if (c.denominator == 0) {
      EXPECT_THROW(ReadSheetScale(c.text), SheetError) << c.text;
    } else {
      EXPECT_EQ(ScaleDenominator(ReadSheetScale(c.text)), c.denominator) << c.text;
    }
  }
  // ScaleText's "1:100 000" form must read back as the same scale, for each of the nine scales.
  for (const SheetScale scale : kSheetScales) EXPECT_EQ(ReadSheetScale(ScaleText(scale)), scale);
}

TEST(SheetsZone, TheZoneOfTheSheetsColumnOrAnErrorAcrossTwo) {
  // The zone is the column less 30, plus 60 when that is 0 or below: N-37 gives 7, A-30 gives 0
  // and so 60, and B-1 gives -29 and so 31. A group within one column (T-47-I,II,III) has that
  // column's zone. P-47,48 and T-45-А,Б,46-А,Б span two columns, so they throw.
  const struct {
    const char* name;
    int zone;  // 0 for an error
  } cases[] = {
      {"N-37", 7},           {"N-37-4-А-а-1", 7},
      {"A-31", 1},           {"A-30 (Ю. П.)", 60},
      {"B-1 (Ю. П.)", 31},   {"U-2-144", 32},
      {"T-47-I,II,III", 17}, {"T-47-11-А,Б,12-А,Б", 17},
      {"P-47,48", 0},        {"T-45-А,Б,46-А,Б", 0},
  };
  for (const auto& c : cases) {
    const Sheet sheet = ReadSheetName(c.name);
    if (c.zone == 0) {
      EXPECT_THROW(SheetZone(sheet), SheetError) << c.name;
    } else {
      EXPECT_EQ(SheetZone(sheet), c.zone) << c.name;
    }
  }
}

TEST(SheetsLooksLikeName, ALetterASeparatorAndADigitWithoutDecimalsOrMarks) {
  // Z-1 and W-3 are not sheets, but they look like names, so the caller shows the name reader's
  // error for them. A blank before the letter is allowed.
  for (const char* text : {"N-37", " n 3", "О–37", "Z-1", "P-47,48", "W-3"}) {
    EXPECT_TRUE(LooksLikeSheetName(text)) << text;
  }
  // These are refused: a dot or nothing between the letter and the digit (N.55 E37, N37); no digit
  // after the separator (N-); a hyphen or a byte that is no letter in first place; an empty text;
  // a decimal point between digits; and degree or minute marks, the apostrophe among them.
  for (const char* text : {"N37", "55 37", "N.55 E37", "-N-37", "", "N-", "\xff-37", "N 55.5 37",
                           "N 55°30′", "S 33 30' E 151"}) {
    EXPECT_FALSE(LooksLikeSheetName(text)) << text;
  }
}

TEST(SheetsPosition, BeyondTheGlobeIsAnError) {
  for (const auto& [latitude, longitude] : std::vector<std::pair<double, double>>{
           {90.5, 0}, {-91, 0}, {0, 180.5}, {0, -181}, {NAN, 0}, {0, INFINITY}}) {
    // These throw even at 1:1 000 000, the one scale that is also named south of the equator.
    EXPECT_THROW(SheetAt(latitude, longitude, SheetScale::k1000000), SheetError);
  }
  // -180° is the west line of column 1, so it belongs to that column.
  EXPECT_EQ(SheetAt(0, -180, SheetScale::k1000000).name, "A-1");
}

// The whole message of the error a name raises, or what it was read as.
std::string NameError(const char* text) {
  try {
    // A name that reads without error gives "read as" and its name, so a case that expects an
    // error fails by showing what was read instead of raising an exception.
    return "read as " + ReadSheetName(text).name;
  } catch (const SheetError& e) {
    return e.message();
  }
}

// A number written with a leading zero ("N-037") is no number of the series;
// each was read as the number without its zeros.
TEST(SheetsRegression, ANumberWithALeadingZeroIsAnError) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"N-037", "a leading zero in column 037: write 37 in \"N-037\""},
      {"N-37-004", "a leading zero in 1:100 000 sheet 004: write 4 in \"N-37-004\""},
      {"N-37-4-А-а-01", "a leading zero in 1:10 000 sheet 01: write 1 in \"N-37-4-А-а-01\""},
      {"N-37-4-(0234)", "a leading zero in 1:5 000 sheet 0234: write 234 in \"N-37-4-(0234)\""},
      {"P-47-9,010", "a leading zero in 1:100 000 sheet 010: write 10 in \"P-47-9,010\""},
      {"N-00", "no column 00 (1 to 60) in \"N-00\""},
  };
  // The whole message is compared, including the quoted text that SheetError adds. N-00 is
  // reported as no column, not as a leading zero.
  for (const auto& c : cases) EXPECT_EQ(NameError(c.text), c.message);
}

// The mark "(Ю. П.)" anywhere but at the end of a name was reported as a
// 1:5 000 sheet in the wrong place.
TEST(SheetsRegression, AMarkOfTheSouthOutOfPlaceIsNamedAsSuch) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"A-32 (Ю. П.) 5", "the mark (Ю. П.) ends a name in \"A-32 (Ю. П.) 5\""},
      {"A-32 (Ю. П.)-Б", "the mark (Ю. П.) ends a name in \"A-32 (Ю. П.)-Б\""},
      {"A-1 (Ю. П.),2", "south of the equator sheets are not joined in \"A-1 (Ю. П.),2\""},
      {"A-32 (П. Ю.)",
       "no sheet (П. Ю.) in a 1:1 000 000 sheet (А to Г, I to XXXVI, 1 to 144) in \"A-32 (П. "
       "Ю.)\""},
      {"N-37-(234)", "a 1:5 000 sheet follows a 1:100 000 one: N-37-4-(234) in \"N-37-(234)\""},
  };
  // A-32 (П. Ю.) is not the mark, so it is read as a part after a 1:1 000 000 sheet and refused,
  // with the three kinds of part that may follow listed.
  for (const auto& c : cases) EXPECT_EQ(NameError(c.text), c.message);
}

}  // namespace
}  // namespace vistopa
