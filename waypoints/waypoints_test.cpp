#include "waypoints/waypoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "waypoints/cp1251.h"
#include "waypoints/gpx.h"

namespace vistopa {
namespace {

TEST(WaypointFile, SeedingReplacesTheListWithTheFourHeaderLines) {
  LineList list("Memo1");  // the box's layout text
  SeedWaypointList(list);
  EXPECT_EQ(list.Text(),
            "OziExplorer Waypoint File Version 1.1\r\n"
            "WGS 84\r\n"
            "Reserved 2\r\n"
            "magellan\r\n");
  EXPECT_EQ(list.Text().size(), 69u);
}

TEST(WaypointLine, EmptyFieldsGiveTheFixedPiecesAlone) {
  const std::string line = ComposeWaypointLine({});
  EXPECT_EQ(line,
            ",,  ,  ,0,  0, 0, 3,         0,     65535,, 0, 0,    0,   -777, 6, 0,17,0,10.0,2,,,");
  EXPECT_EQ(line.size(), 83u);
  EXPECT_EQ(std::count(line.begin(), line.end(), ','), 23);
}

TEST(WaypointLine, TheWorkedExampleWithACyrillicDescription) {
  const WaypointEntry entry{"7", "1.5", "2.5", "\xD0\x9C\xD0\xBE\xD1\x81\xD1\x82"};  // Мост
  const std::string line = ComposeWaypointLine(entry);
  EXPECT_EQ(line,
            "7,7,  1.5,  2.5,0,  0, 0, 3,         0,     65535,\xD0\x9C\xD0\xBE\xD1\x81\xD1\x82,"
            " 0, 0,    0,   -777, 6, 0,17,0,10.0,2,,,");
  EXPECT_EQ(line.size(), 99u);  // 95 characters, four of them two bytes long

  LineList list;
  SeedWaypointList(list);
  list.AppendLine(line);
  EXPECT_EQ(list.Text().size(), 69u + 99u + 2u);
  EXPECT_EQ(list.Text().substr(69), line + "\r\n");
}

TEST(WaypointLine, TypedTextsGoInUnchanged) {
  struct Case {
    WaypointEntry entry;
    std::string line;
  };
  const Case cases[] = {
      {{"1,2", "55,75", " 37.6 ", "a, b"},
       "1,2,1,2,  55,75,   37.6 ,0,  0, 0, 3,         0,     65535,a, b, 0, 0,    0,   -777, 6, 0,"
       "17,0,10.0,2,,,"},
      {{" 12", "N55", "", "  "},
       " 12, 12,  N55,  ,0,  0, 0, 3,         0,     65535,  , 0, 0,    0,   -777, 6, 0,"
       "17,0,10.0,2,,,"},
  };
  for (const Case& c : cases) {
    const std::string line = ComposeWaypointLine(c.entry);
    EXPECT_EQ(line, c.line);
    const WaypointEntry& e = c.entry;
    EXPECT_EQ(line.size(), 83 + 2 * e.PointNumber.size() + e.Latitude.size() + e.Longitude.size() +
                               e.Description.size());
  }
}

TEST(WaypointFileName, TheDefaultExtensionRule) {
  struct Case {
    std::string typed;
    bool exists;
    std::string used;
  };
  const Case cases[] = {
      {"/data/points", false, "/data/points.wpt"},
      {"/data/points", true, "/data/points"},  // an existing file of that name is replaced
      {"/data/points.txt", false, "/data/points.txt"},
      {"/data/points.wpt", false, "/data/points.wpt"},
      {"/data/points.", false, "/data/points."},
      {"/data.d/points", false, "/data.d/points.wpt"},  // a dot in a folder does not count
      {"points", false, "points.wpt"},
      {"/data/.wpt", false, "/data/.wpt"},  // a leading dot counts
      {"/data/.profile", false, "/data/.profile"},
      {"/data/\xD1\x82\xD0\xBE\xD1\x87\xD0\xBA\xD0\xB8", false,
       "/data/\xD1\x82\xD0\xBE\xD1\x87\xD0\xBA\xD0\xB8.wpt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ApplyDefaultExtension(c.typed, c.exists), c.used) << c.typed;
  }
}

TEST(WaypointFields, WhatCannotGoIntoAWaypointLine) {
  struct Case {
    std::string text;
    std::optional<std::string> problem;
  };
  const Case cases[] = {
      {"\xD0\x9C\xD0\xBE\xD1\x81\xD1\x82\t55,5", std::nullopt},
      {"", std::nullopt},
      {"a\xD0", "not valid UTF-8"},
      {"\xED\xA0\x80", "not valid UTF-8"},  // a surrogate
      {"a\rb", "a carriage return inside a field"},
      {"a\nb", "a line feed inside a field"},
      {"\xFF\r", "not valid UTF-8"},  // the first check wins
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WaypointTextProblem(c.text), c.problem) << c.text;
  }
  EXPECT_EQ(WaypointEntryProblem({"1", "2", "3", "4"}), std::nullopt);
  EXPECT_EQ(WaypointEntryProblem({"1", "2", "3\r", "\xFF"}),
            std::optional<std::string>("a carriage return inside a field"));
}

// Our own lines come back as the texts that compose them, commas, blanks
// and all.
TEST(WaypointLineReading, OwnLinesGiveTheirTextsBack) {
  const WaypointEntry entries[] = {
      {"7", "1.5", "2.5", "\xD0\x9C\xD0\xBE\xD1\x81\xD1\x82"},
      {"1,2", "55,75", " 37.6 ", "a, b"},
      {" 12", "N55", "", "  "},
      {"", "", "", ""},
      {"3",
       "55\xC2\xB0"
       "45'",
       "37,  6", "Opera House, Sydney"},
      {"x", "1", "2", ",0,  0, 0, 3,         0,     65535,"},
      {"9", "1", "2", "ends like a line, 0, 0,    0,   -777, 6, 0,17,0,10.0,2,,,"},
  };
  for (const WaypointEntry& e : entries) {
    const std::string line = ComposeWaypointLine(e);
    SCOPED_TRACE(line);
    WaypointEntry read;
    ASSERT_EQ(ReadWaypointLine(line, read), std::nullopt);
    EXPECT_EQ(ComposeWaypointLine(read), line);
    if (e.Longitude.find(",  ") == std::string::npos) {
      EXPECT_EQ(read.PointNumber, e.PointNumber);
      EXPECT_EQ(read.Latitude, e.Latitude);
      EXPECT_EQ(read.Longitude, e.Longitude);
      EXPECT_EQ(read.Description, e.Description);
    }
  }
}

TEST(WaypointLineReading, OtherProgramsLines) {
  struct Case {
    std::string line;
    WaypointEntry entry;
  };
  const Case cases[] = {
      // GPSBabel's 18 fields
      {"1,Moscow,55.753900,37.620800,,0,1,3,0,65535,Red Square,0,0,0,-777,6,0,17",
       {"Moscow", "55.753900", "37.620800", "Red Square"}},
      // blanks in front of the numbers, as OziExplorer lays them out
      {"   1,WPT001          ,  55.753900,  -37.620800,45250.00,  0, 1, 3,         0,     65535,"
       "Gate ,0, 0,    0,   -777, 6, 0,17,0,10.0,2,,,",
       {"WPT001          ", "55.753900", "-37.620800", "Gate "}},
      // only the four fields that must be there
      {"2,B,1.5,2.5", {"B", "1.5", "2.5", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    WaypointEntry read;
    ASSERT_EQ(ReadWaypointLine(c.line, read), std::nullopt);
    EXPECT_EQ(read.PointNumber, c.entry.PointNumber);
    EXPECT_EQ(read.Latitude, c.entry.Latitude);
    EXPECT_EQ(read.Longitude, c.entry.Longitude);
    EXPECT_EQ(read.Description, c.entry.Description);
  }
  WaypointEntry read;
  EXPECT_EQ(ReadWaypointLine("1,B,1.5", read),
            std::optional<std::string>("expected at least 4 fields separated by commas, found 3"));
  EXPECT_EQ(ReadWaypointLine("", read),
            std::optional<std::string>("expected at least 4 fields separated by commas, found 1"));
  EXPECT_TRUE(IsWaypointFileFirstLine("OziExplorer Waypoint File Version 1.0"));
  EXPECT_TRUE(IsWaypointFileFirstLine("OziExplorer Waypoint File Version 1.1"));
  EXPECT_FALSE(IsWaypointFileFirstLine("OziExplorer Track Point File Version 2.1"));
}

// The search for our own layout tried every description marker with every
// comma before it, comparing texts each time: a 290 KB line of commas and
// markers took 12 s. Measured against our own line of the same length.
TEST(WaypointLineReading, OwnLayoutSearchWasCubicOnLongLines) {
  constexpr std::size_t kPieces = 3000;
  std::string crafted(kPieces, ',');
  for (std::size_t i = 0; i < kPieces; ++i) crafted += ",0,  0, 0, 3,         0,     65535,";
  crafted += ", 0, 0,    0,   -777, 6, 0,17,0,10.0,2,,,";
  const std::string own = ComposeWaypointLine({"1", "2", "3", std::string(crafted.size(), 'x')});
  const auto fastest = [](const std::string& line) {
    auto best = std::chrono::steady_clock::duration::max();
    for (int run = 0; run < 5; ++run) {
      WaypointEntry read;
      const auto start = std::chrono::steady_clock::now();
      EXPECT_EQ(ReadWaypointLine(line, read), std::nullopt);
      best = std::min(best, std::chrono::steady_clock::now() - start);
    }
    return std::chrono::duration<double>(best).count();
  };
  const double ownSeconds = fastest(own);
  const double craftedSeconds = fastest(crafted);
  EXPECT_LT(craftedSeconds, 50 * ownSeconds)
      << craftedSeconds << " s against " << ownSeconds << " s for our own line";
}

TEST(Cp1251, EveryDefinedByteGoesThereAndBack) {
  for (int b = 1; b < 256; ++b) {
    if (b == 0x98) continue;
    const std::string byte(1, static_cast<char>(b));
    const std::string utf8 = Cp1251ToUtf8(byte);
    EXPECT_EQ(Utf8ToCp1251(utf8), byte) << b;
  }
  // Мост, Ёё and №
  EXPECT_EQ(Cp1251ToUtf8("\xCC\xEE\xF1\xF2 \xA8\xB8 \xB9"),
            "\xD0\x9C\xD0\xBE\xD1\x81\xD1\x82 \xD0\x81\xD1\x91 \xE2\x84\x96");
}

TEST(Cp1251, WhatItCannotHoldIsNamed) {
  try {
    (void)Utf8ToCp1251("a\xCE\xA9z");  // Ω
    ADD_FAILURE() << "accepted";
  } catch (const EncodingError& e) {
    EXPECT_EQ(e.offset, 1u);
    EXPECT_EQ(e.character, "\xCE\xA9");
    EXPECT_STREQ(e.what(), "\"\xCE\xA9\" (U+03A9) cannot be written in cp1251");
  }
  try {
    (void)Utf8ToCp1251("ab\xF0\x9F\x97\xBA");  // a map emoji, four bytes
    ADD_FAILURE() << "accepted";
  } catch (const EncodingError& e) {
    EXPECT_EQ(e.offset, 2u);
    EXPECT_STREQ(e.what(), "\"\xF0\x9F\x97\xBA\" (U+1F5FA) cannot be written in cp1251");
  }
  try {
    (void)Cp1251ToUtf8("ab\x98");
    ADD_FAILURE() << "accepted";
  } catch (const EncodingError& e) {
    EXPECT_EQ(e.offset, 2u);
    EXPECT_STREQ(e.what(), "byte 0x98 is no cp1251 character");
  }
}

TEST(Gpx, TheDocumentInTheSchemasOrder) {
  const std::vector<GpxWaypoint> points = {
      {55.7539, 37.6208, "12", "\xD0\x9A\xD1\x80\xD0\xB0\xD1\x81\xD0\xBD\xD0\xB0\xD1\x8F"},
      {-0.000001, -179.999999, "a<b>&\"c'", ""},
      {-0.0, -180.0, "", "d"},
  };
  EXPECT_EQ(GpxDocument(points, "vistopa-cli 1.7.0"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" "
            "creator=\"vistopa-cli 1.7.0\"\n"
            "     xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
            "     xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
            "http://www.topografix.com/GPX/1/1/gpx.xsd\">\n"
            "  <wpt lat=\"55.7539\" lon=\"37.6208\">\n"
            "    <name>12</name>\n"
            "    <desc>\xD0\x9A\xD1\x80\xD0\xB0\xD1\x81\xD0\xBD\xD0\xB0\xD1\x8F</desc>\n"
            "  </wpt>\n"
            "  <wpt lat=\"-0.000001\" lon=\"-179.999999\">\n"
            "    <name>a&lt;b&gt;&amp;&quot;c&apos;</name>\n"
            "  </wpt>\n"
            "  <wpt lat=\"-0\" lon=\"-180\">\n"
            "    <desc>d</desc>\n"
            "  </wpt>\n"
            "</gpx>\n");
  EXPECT_EQ(GpxDocument({}, "x").substr(0, 38), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
}

// The schema's longitude is at least -180 and less than 180: a document with
// lon="180" is refused by a validating reader. That meridian is -180.
TEST(Gpx, Longitude180IsOutsideTheSchemasRange) {
  const std::vector<GpxWaypoint> points = {{1.0, 180.0, "", ""},
                                           {-90.0, 179.99999999999997, "", ""}};
  const std::string document = GpxDocument(points, "x");
  EXPECT_NE(document.find("<wpt lat=\"1\" lon=\"-180\">"), std::string::npos) << document;
  EXPECT_NE(document.find("<wpt lat=\"-90\" lon=\"179.99999999999997\">"), std::string::npos)
      << document;
}

// XML 1.0 has no C0 controls but tab, LF and CR, and no U+FFFE or U+FFFF;
// a document with one is refused whole by its readers.
TEST(Gpx, CharactersThatXmlForbidsCannotGoIn) {
  struct Case {
    std::string text;
    std::optional<std::string> problem;
  };
  const Case cases[] = {
      {"tab\tis fine \xD0\x9C", std::nullopt},
      {"a\r\nb\rc\n", std::nullopt},  // CR and LF are characters of XML
      {"\x7F \xC2\x80 \xEF\xBF\xBD \xEE\x80\x80 \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF",
       std::nullopt},  // U+007F, U+0080, U+FFFD, U+E000, U+10000, U+10FFFF
      {"a\x01", "U+0001 cannot be written in GPX"},
      {std::string("a\0b", 3), "U+0000 cannot be written in GPX"},
      {"a\x1F", "U+001F cannot be written in GPX"},
      {"\x0B", "U+000B cannot be written in GPX"},
      {"x\xEF\xBF\xBE", "U+FFFE cannot be written in GPX"},
      {"\xEF\xBF\xBFx", "U+FFFF cannot be written in GPX"},
      {"\xED\xA0\x80", "not valid UTF-8"},  // a surrogate
      {"\xEF\xBF", "not valid UTF-8"},      // U+FFFF cut short
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GpxTextProblem(c.text), c.problem) << c.text;
  }
}

// A CR written as it stands would be read back as LF.
TEST(Gpx, ACarriageReturnIsWrittenAsAReference) {
  EXPECT_EQ(XmlEscaped("a\r\nb\rc\td"), "a&#xD;\nb&#xD;c\td");
}

TEST(EncodingGuess, DamagedUtf8IsNeitherUtf8NorCp1251) {
  using Kind = EncodingGuess::Kind;
  struct Case {
    std::string bytes;
    Kind kind;
    std::size_t firstBadLine;
  };
  const std::string most = "\xD0\x9C\xD0\xBE\xD1\x81\xD1\x82";  // "Мост" in UTF-8
  const Case cases[] = {
      {"", Kind::kUtf8, 0},
      {"a\r\n" + most + "\r\n", Kind::kUtf8, 0},
      {"\xCF\xB8", Kind::kUtf8, 0},                     // cp1251 "Пё", but valid UTF-8 as a whole
      {"a\r\n\xCC\xEE\xF1\xF2\r\n", Kind::kCp1251, 0},  // cp1251 "Мост"
      // cp1251 "Пётр": "Пё" is a UTF-8 pair, "тр" no UTF-8
      {"\xCF\xB8\xF2\xF0\n\xCC\xEE\xF1\xF2", Kind::kCp1251, 0},
      // cp1251 "Лёд на реке": one pair, seven bytes that are none
      {"\xCB\xB8\xE4 \xED\xE0 \xF0\xE5\xEA\xE5", Kind::kCp1251, 0},
      {"a\n" + most + "\n" + most.substr(0, 7) + ",x\n", Kind::kDamagedUtf8, 3},  // a cut "т"
      {"a\nb\n" + most + "\xE2\x84\n", Kind::kDamagedUtf8, 3},                    // a cut "№"
      {"a\n" + most.substr(0, 4) + "\xD1", Kind::kDamagedUtf8, 2},  // "Мо" and a cut letter
      // UTF-8 with a cp1251 line: the line of UTF-8 text tells
      {"\xCC\xEE\xF1\xF2\n" + most + "\n", Kind::kDamagedUtf8, 1},
      // a byte-order mark is UTF-8 text
      {"\xEF\xBB\xBF"
       "a\n\xCC\xEE\xF1\xF2",
       Kind::kDamagedUtf8, 2},
      // as many UTF-8 characters as bytes that are none: UTF-8
      {"\xD0\x9C\xD0", Kind::kDamagedUtf8, 1},
      {"\xCC\xB8\xE4", Kind::kDamagedUtf8, 1},  // so cp1251 "Мёд" alone is refused
  };
  for (const Case& c : cases) {
    const EncodingGuess guess = GuessEncoding(c.bytes);
    EXPECT_EQ(guess.kind, c.kind) << c.bytes;
    EXPECT_EQ(guess.firstBadLine, c.firstBadLine) << c.bytes;
  }
}

}  // namespace
}  // namespace vistopa
