#include "coords/coords.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "convert/convert.h"
#include "tests/header_examples.h"

namespace vistopa {
namespace {

constexpr NumberTextSettings kWindow{'.', ','};

// Which reader an example names.
enum class Field { kAny, kLatitude, kLongitude };

// A reading as the header's examples write it.
std::string Describe(std::string_view text, const NumberTextSettings& settings = kWindow,
                     Field field = Field::kAny) {
  try {
    if (field == Field::kLatitude)
      return "lat " + NumberToText(ReadLatitude(text, settings), settings);
    if (field == Field::kLongitude)
      return "lon " + NumberToText(ReadLongitude(text, settings), settings);
    const CoordinateReading r = ReadCoordinates(text, settings);
    auto one = [&](const Coordinate& c) {
      const char* axis = c.axis == CoordinateAxis::kLatitude    ? "lat "
                         : c.axis == CoordinateAxis::kLongitude ? "lon "
                                                                : "";
      return axis + NumberToText(c.value, settings);
    };
    return r.count == 2 ? one(r.first) + " " + one(r.second) : one(r.first);
  } catch (const CoordinateError& e) {
    const std::string result = test_examples::ErrorExample(e.what(), text);
    EXPECT_NE(result, "error: " + std::string(e.what()))
        << "the message does not name the text: " << e.what();
    return result;
  }
}

struct Example {
  std::string text;  // as the header writes it (see ExampleText)
  std::string result;
};

// The UTF-8 bytes of a code point below U+10000.
std::string Utf8(unsigned long c) {
  std::string bytes;
  if (c < 0x80) {
    bytes += static_cast<char>(c);
  } else if (c < 0x800) {
    bytes += static_cast<char>(0xC0 | (c >> 6));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    bytes += static_cast<char>(0xE0 | (c >> 12));
    bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  }
  return bytes;
}

// The text an example stands for, and which reader reads it: "(empty)" is
// "", "[lat] " and "[lon] " in front name ReadLatitude and ReadLongitude,
// and <U+XXXX> is the character of that code point.
std::string ExampleText(std::string_view written, Field& field) {
  field = Field::kAny;
  if (written == "(empty)") return "";
  if (written.starts_with("[lat] ")) {
    field = Field::kLatitude;
    written.remove_prefix(6);
  } else if (written.starts_with("[lon] ")) {
    field = Field::kLongitude;
    written.remove_prefix(6);
  }
  std::string text;
  for (std::size_t i = 0; i < written.size(); ++i) {
    const std::size_t close = written.find('>', i);
    if (written.substr(i, 3) == "<U+" && close != std::string_view::npos) {
      const std::string hex(written.substr(i + 3, close - i - 3));
      if (hex.size() == 4 && hex.find_first_not_of("0123456789ABCDEF") == std::string::npos) {
        text += Utf8(std::stoul(hex, nullptr, 16));
        i = close;
        continue;
      }
    }
    text += written[i];
  }
  return text;
}

// The worked examples of coords.h, in the same order.
const std::vector<Example>& HeaderExamples() {
  static const std::vector<Example> examples = {
      {"55°45′14″ с. ш. 37°37′15″ в. д.", "lat 55.7538888888889 lon 37.6208333333333"},
      {"55.7539, 37.6208", "lat 55.7539 lon 37.6208"},
      {"55.7539,37.6208", "lat 55.7539 lon 37.6208"},
      {"55,7539 37,6208", "lat 55.7539 lon 37.6208"},
      {"N 55° 45.233' E 37° 37.250'", "lat 55.7538833333333 lon 37.6208333333333"},
      {"55:45:14N 37:37:15E", "lat 55.7538888888889 lon 37.6208333333333"},
      {"55d45m14s N, 37d37m15s E", "lat 55.7538888888889 lon 37.6208333333333"},
      {"33°52′08″S 151°12′33″E", "lat -33.8688888888889 lon 151.209166666667"},
      {"-33.8688, 151.2093", "lat -33.8688 lon 151.2093"},
      {"55°45′30″N", "lat 55.7583333333333"},
      {"55 45 30", "55.7583333333333"},
      {"-55 45 30", "-55.7583333333333"},
      {"55.5", "55.5"},
      {"55°45,5′", "55.7583333333333"},
      {"E37.5 N55.5", "lat 55.5 lon 37.5"},
      {"37.5E 55.5", "lat 55.5 lon 37.5"},
      {"55 30 37 45", "lat 55.5 lon 37.75"},
      {"55°30 37°45", "lat 55.5 lon 37.75"},
      {"55,7539", "55.7539"},
      {"-33,8688, 151,2093", "lat -33.8688 lon 151.2093"},
      {"55º45'14'' 37˚37’15”", "lat 55.7538888888889 lon 37.6208333333333"},
      {"сш 55 45 вд 37 37", "lat 55.75 lon 37.6166666666667"},
      {"55Ю 37З", "lat -55 lon -37"},
      {"0°30'S", "lat -0.5"},
      {"90N 180W", "lat 90 lon -180"},
      {"55°14″", "55.0038888888889"},
      {"55,37", "error: ambiguous comma"},
      {"55,5N", "error: ambiguous comma"},
      {"55.5,37,5", "error: more than two coordinates"},
      {"55,5,37,5", "lat 55.5 lon 37.5"},
      {"55.5.3", "error: a number with two decimal marks"},
      {"55,5°", "error: ambiguous comma"},
      {"-55N", "error: a sign together with a hemisphere"},
      {"55N 37S", "error: two latitudes"},
      {"55E, 37W", "error: two longitudes"},
      {"55°75′", "error: minutes must be below 60"},
      {"55°45′60″", "error: seconds must be below 60"},
      {"91N", "error: latitude beyond 90 degrees"},
      {"181E", "error: longitude beyond 180 degrees"},
      {"190", "error: beyond 180 degrees"},
      {"55.5°30′", "error: decimals before the last part"},
      {"55 45 30 37 37", "error: 5 numbers without marks"},
      {"55° 37° 12°", "error: more than two coordinates"},
      {"55 -45 30", "error: a sign inside a coordinate"},
      {"55°45′N E", "error: a hemisphere without a coordinate"},
      {"55 ° 45", "error: unexpected \"°\""},
      {"55x", "error: unexpected \"x\""},
      {"с.д. 55", "error: unexpected \"д\""},
      {"55°°", "error: unexpected \"°\""},
      {",55", "error: a comma without a coordinate"},
      {"(empty)", "error: no coordinate"},
      {"с.ш.55,5", "error: ambiguous comma"},
      {"ю.ш.33,5", "error: ambiguous comma"},
      {"з.д.37,5", "error: ambiguous comma"},
      {"55,5.", "error: ambiguous comma"},
      {"55.5.", "55.5"},
      {"55,5,37", "error: ambiguous comma"},
      {"55,45,30", "error: ambiguous comma"},
      {"55,5 37.5", "error: ambiguous comma"},
      {"1,5 .5", "error: ambiguous comma"},
      {"55,75 37,62", "lat 55.75 lon 37.62"},
      {"55°45′14″,5", "error: ambiguous comma"},
      {"55°45′,37°36′", "lat 55.75 lon 37.6"},
      {"55°45′14″.5", "error: unexpected \".\""},
      {"N.55", "error: unexpected \".\""},
      {"55,.5", "error: unexpected \".\""},
      {"55-45", "error: a sign directly after a number"},
      {"55°45′-37°37′", "error: a sign directly after a number"},
      {"5.5e1", "error: a hemisphere letter between two digits"},
      {"55N37E", "error: a hemisphere letter between two digits"},
      {"55с.ш.37", "error: a hemisphere letter between two digits"},
      {"1e-3", "error: a sign together with a hemisphere"},
      {"55°45′14″5", "error: a coordinate that starts directly after a mark"},
      {"55d45m14s30", "error: a coordinate that starts directly after a mark"},
      {"55d 45m 14 s", "error: \"s\" may be seconds or south"},
      {"55°45′21″ с.<U+00A0>ш. 37°37′04″ в.<U+202F>д.",
       "lat 55.7558333333333 lon 37.6177777777778"},
      {"55<U+00A0>45<U+00A0>30", "55.7583333333333"},
      {"55°45′14S", "lat -55.7538888888889"},
      {"37.5, 55.5N", "lat 55.5 lon 37.5"},
      {"55N 37w", "lat 55 lon -37"},
      {"-.5", "-0.5"},
      {"+.5", "0.5"},
      {"55.5 30 15", "error: decimals before the last part"},
      {"[lat] 55 45.5", "lat 55.7583333333333"},
      {"[lat] 55,5", "lat 55.5"},
      {"[lon] 55 30 37 45", "error: too many numbers for one coordinate"},
      {"55.7539 E37.6208", "error: a hemisphere that may belong to either coordinate"},
      {"55°45′E37°37′", "error: a hemisphere that may belong to either coordinate"},
      {"55.5 в.д.37.5", "error: a hemisphere that may belong to either coordinate"},
      {"35:59''", "error: a mark that disagrees with its colon"},
      {"55:45°", "error: a mark that disagrees with its colon"},
      {"33d52m08S, 151d12m33E", "error: \"S\" may be seconds or south"},
      {"33D52M08S", "error: \"S\" may be seconds or south"},
      {"55D45M14S N", "lat 55.7538888888889"},
      {"0030.5N", "error: a number that may be packed degrees and minutes"},
      {"000021N 0000004E", "error: a number that may be packed degrees and minutes"},
      {"055 037", "lat 55 lon 37"},
      {"55 E 37", "error: a hemisphere that may belong to either coordinate"},
      {"55 N 37", "error: a hemisphere that may belong to either coordinate"},
      {"55°45′14″ E 37°37′15″", "error: a hemisphere that may belong to either coordinate"},
      {"55 45 N 37 37", "error: a hemisphere that may belong to either coordinate"},
      {"55.5 с. ш. 37.5", "error: a hemisphere that may belong to either coordinate"},
      {"55<U+00A0>В<U+00A0>37", "error: a hemisphere that may belong to either coordinate"},
      {"55°45′14″ N 37°37′15″ E", "lat 55.7538888888889 lon 37.6208333333333"},
      {"55 N 37 E", "lat 55 lon 37"},
      {"N 55 E 37", "lat 55 lon 37"},
      {"55 N, 37", "lat 55 lon 37"},
      {"55, N 37", "lat 37 lon 55"},
      {"55°45′14″E 37°37′15″", "lat 37.6208333333333 lon 55.7538888888889"},
      {"55 45 N", "lat 55.75"},
      {"55 N 137", "lat 55 lon 137"},
      {"55 N -37", "lat 55 lon -37"},
      {"-55 N 37", "error: a sign together with a hemisphere"},
      {"55.75 N, 37.62 E.", "lat 55.75 lon 37.62"},
      {"55.75N. 37.62E.", "lat 55.75 lon 37.62"},
      {"N55.75 37.62E", "lat 55.75 lon 37.62"},
      {"N 55 37", "lat 55.6166666666667"},
      {"N 55.75 37.62", "error: decimals before the last part"},
  };
  return examples;
}

TEST(WorkedExamples, EveryExampleHolds) {
  for (const Example& e : HeaderExamples()) {
    SCOPED_TRACE(e.text);
    Field field;
    const std::string text = ExampleText(e.text, field);
    EXPECT_EQ(Describe(text, kWindow, field), e.result);
  }
}

TEST(WorkedExamples, HeaderListsExactlyTheTestedExamples) {
  std::vector<std::string> tested;
  for (const Example& e : HeaderExamples()) tested.push_back(e.text + " -> " + e.result);
  EXPECT_EQ(test_examples::DocumentedExamples(VISTOPA_COORDS_HEADER), tested);
}

// MayBeCoordinates is false only for a text that ReadCoordinates refuses:
// never for one that reads, and for the grid texts that coord tries first
// and the numbers that only grids have.
TEST(MayBeCoordinates, FalseOnlyWhereTheReaderRefuses) {
  for (const Example& e : HeaderExamples()) {
    Field field;
    const std::string text = ExampleText(e.text, field);
    if (field == Field::kAny && !e.result.starts_with("error")) {
      EXPECT_TRUE(MayBeCoordinates(text)) << e.text;
    }
  }
  struct Row {
    const char* text;
    bool may;
  };
  const Row rows[] = {
      {"37UDB1234567890", false},
      {"37U 412345 6178345", false},
      {"X=6182350 Y=7412640", false},
      {"\xD0\xA5 6 182 350, \xD0\xA3 7 412 640", false},  // Х ... У ...
      {"55.5 37.5\x01", false},
      {"55.5 37.5\xFF", false},
      {"55.5 \xD1\x88", true},  // ш alone is refused, but belongs to с. ш.
      // Latin letters together: a mark and a hemisphere, or none.
      {"55d45m14sN", true},
      {"38NEW11", false},  // an MGRS text of hemisphere letters only
      {"12Nn", false},
      // Numbers: no degrees, minutes or seconds are beyond 180 (but their
      // decimals may be any digits).
      {"38NEW1234567890", false},
      {"37N 412345 6178345", false},
      {"55 181", false},
      {"55 1000", false},
      {"37N DN 12", false},
      {"S 33 151", true},
      {"55.7539181 37,6208181", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(MayBeCoordinates(row.text), row.may);
    if (!row.may) {
      EXPECT_THROW((void)ReadCoordinates(row.text, kWindow), CoordinateError);
    }
  }
}

// coord's promise: the same degrees, minutes and seconds give the very
// double that dms2dd's arithmetic gives, the sign applied to the parts.
TEST(Arithmetic, SameDoubleAsTheConverter) {
  struct Row {
    const char* text;
    double d, m, s;
  };
  const Row rows[] = {
      {"55°45′30″N", 55, 45, 30},
      {"33°52′08″S", -33, -52, -8},
      {"37:37:37.5", 37, 37, 37.5},
      {"W 105° 0' 0.0036\"", -105, -0, -0.0036},
      {"12d20m44.44s", 12, 20, 44.44},
      {"-0 0 0.01", -0.0, -0.0, -0.01},
      {"10°59′59,999964″ в.д.", 10, 59, 59.999964},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const CoordinateReading r = ReadCoordinates(row.text, kWindow);
    ASSERT_EQ(r.count, 1u);
    EXPECT_EQ(NumberToText(r.first.value, kWindow),
              NumberToText(DmsToDecimal(row.d, row.m, row.s), kWindow));
    EXPECT_EQ(r.first.value, DmsToDecimal(row.d, row.m, row.s));
  }
}

// Two plain decimals ("55.7539 37.6208") take a shorter way through the
// reader; a leading blank, which never counts, sends the same text the
// general way. Both must give the very same doubles, or both refuse it.
TEST(Arithmetic, PlainPairsReadAsTheGeneralReaderReadsThem) {
  std::vector<std::string> texts = {
      "55.7539 37.6208", "-33.8688\t151.2093", "+0.0 -0.0",    "90.0 180.0",
      "90.01 1.0",       "1.5 180.000001",     "-90.0 -180.0", "1.5  2.5",
      "999.9 1.0",       "1.5 2.5 3.5",        "1.5 2.",       "1.5"};
  std::uint64_t state = 12345;
  auto next = [&state](std::uint64_t bound) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return (state >> 33) % bound;
  };
  for (int k = 0; k < 20000; ++k) {
    std::string text;
    for (int axis = 0; axis < 2; ++axis) {
      if (axis == 1) text += next(2) ? " " : "\t";
      if (const auto sign = next(3); sign != 0) text += sign == 1 ? '-' : '+';
      text += std::to_string(next(axis == 0 ? 100 : 200));
      text += '.';
      for (auto digits = 1 + next(17); digits > 0; --digits)
        text += static_cast<char>('0' + next(10));
    }
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    std::optional<CoordinateReading> plain, general;
    try {
      plain = ReadCoordinates(text, kWindow);
    } catch (const CoordinateError&) {
    }
    try {
      general = ReadCoordinates(" " + text, kWindow);
    } catch (const CoordinateError&) {
    }
    ASSERT_EQ(plain.has_value(), general.has_value());
    if (!plain) continue;
    ASSERT_EQ(plain->count, general->count);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(plain->first.value),
              std::bit_cast<std::uint64_t>(general->first.value));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(plain->second.value),
              std::bit_cast<std::uint64_t>(general->second.value));
    EXPECT_EQ(plain->first.axis, general->first.axis);
    EXPECT_EQ(plain->second.axis, general->second.axis);
  }
}

// Every way of writing the same point gives the same pair.
TEST(Notations, EveryNotationOfOnePointAgrees) {
  const char* const texts[] = {
      "55°45′14″N 37°37′15″E",     "55°45′14″ с.ш. 37°37′15″ в.д.",
      "С 55 45 14 В 37 37 14,99",  "55:45:14 37:37:15",
      "55d45m14s, 37d37m15s",      "N55°45'14\" E37°37'15\"",
      "37°37′15″E 55°45′14″N",     "55 45 14 37 37 15",
      "55°45′14″СШ, 37°37′15″ВД",  "n 55 45 14 e 37 37 15",
      "55 45 14 N 37 37 15 E",     "55d45m14S N 37D37M15s E",
      "  55°45′14″N\t37°37′15″E ",
  };
  const std::string want = Describe("55°45′14″N 37°37′15″E");
  EXPECT_EQ(want, "lat 55.7538888888889 lon 37.6208333333333");
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    if (std::string(text).find("14,99") != std::string::npos) {
      EXPECT_EQ(Describe(text), "lat 55.7538888888889 lon 37.6208305555556");
    } else {
      EXPECT_EQ(Describe(text), want);
    }
  }
}

TEST(Errors, EachProblemIsNamed) {
  const Example rows[] = {
      {"55:", "error: a colon without a number after it"},
      {"55:45:14:3", "error: too many numbers for one coordinate"},
      {"N 55 45 14 3", "error: too many numbers for one coordinate"},
      {"55′", "error: a coordinate that does not start with degrees"},
      {"55, 37, 12", "error: more than two coordinates"},
      {"55 37 12 1", "lat 55.6166666666667 lon 12.0166666666667"},
      {"55.", "55"},
      {"55,", "error: a comma without a coordinate"},
      {"N", "error: a hemisphere without a coordinate"},
      {"+55N", "error: a sign together with a hemisphere"},
      {"5-5", "error: a sign directly after a number"},
      {"- 5", "error: unexpected \"-\""},
      {"55 ⁰", "error: unexpected \"⁰\""},
      {"North 55", "error: unexpected \"o\""},
      {"55°45′14″ с. д.", "error: unexpected \"д\""},
      {"1e3", "error: a hemisphere letter between two digits"},  // no exponents
      {std::string(300, '1'), "error: an invalid number \"" + std::string(300, '1') + "\""},
      {"90.0000001", "90.0000001"},
      {"90.0000001S", "error: latitude beyond 90 degrees"},
      {"180.0000001", "error: beyond 180 degrees"},
      {"0, 180.0000001", "error: longitude beyond 180 degrees"},
      {"91, 0", "error: latitude beyond 90 degrees"},
      {"59.999999′", "error: a coordinate that does not start with degrees"},
      {"0°59.9999999′", "0.99999999833333"},
      {"0°60′", "error: minutes must be below 60"},
      {"0012.5 37.5", "error: a number that may be packed degrees and minutes"},
  };
  for (const Example& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(Describe(row.text), row.result);
  }
}

// A full stop after a Latin hemisphere letter, at the end of a sentence or
// after the letter as an abbreviation ("55.75N. 37.62E."), was "unexpected",
// though one after a number and the dots of "с.ш." are taken. A "." that a
// digit follows is still no part of the letter. (The texts refused are
// worked examples of coords.h; these are the other forms.)
TEST(ReaderRegression, FullStopAfterAHemisphereLetterRefused) {
  const Example rows[] = {
      {"55,75 n. 37,62 e.", "lat 55.75 lon 37.62"},
      {"N. 55°45′ W. 37°37′", "lat 55.75 lon -37.6166666666667"},
      {"33.5 S.", "lat -33.5"},
      {"55 N. 37", "error: a hemisphere that may belong to either coordinate"},
      {"N.55", "error: unexpected \".\""},
      {"55N.37E", "error: unexpected \".\""},
      {"55N..", "error: unexpected \".\""},
  };
  for (const Example& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(Describe(row.text), row.result);
  }
}

// "N55.75 37.62E" said "decimals before the last part": a letter before the
// first number and another after the last, with none between, were both
// taken for the first coordinate's. The numbers between make two
// coordinates, as they would without letters; where they make one, or
// cannot be told apart, it stays an error. (The text refused, and "N 55.75
// 37.62", which stays an error, are worked examples of coords.h.)
// A number may end in a full stop before its mark ("22.dS" reads as 22°S):
// MayBeCoordinates said no such text could be a coordinate.
TEST(ReaderRegression, MarkAfterAFullStopTakenForNoCoordinates) {
  for (const char* text : {"22.DS", "22.dN 37.dE", "55d45m14.sN"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(Describe(text).starts_with("error")) << Describe(text);
    EXPECT_TRUE(MayBeCoordinates(text));
  }
  EXPECT_FALSE(MayBeCoordinates("22.,DS"));
  EXPECT_FALSE(MayBeCoordinates(".DS"));
}

// "22." ends in a decimal mark, so a second "." after it is the full stop
// that ends the number ("22..dS" reads as 22°S); MayBeCoordinates looked
// back over one "." only and refused the text.
TEST(ReaderRegression, MarkAfterTwoFullStopsTakenForNoCoordinates) {
  for (const char* text : {"22..dS", "22..dN 37..dE", "55d45m14..sN"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(Describe(text).starts_with("error")) << Describe(text);
    EXPECT_TRUE(MayBeCoordinates(text));
  }
  EXPECT_FALSE(MayBeCoordinates("..DS"));
  EXPECT_FALSE(MayBeCoordinates("22.,.DS"));
}

TEST(ReaderRegression, LettersAroundAPairTakenForOneCoordinate) {
  const Example rows[] = {
      {"S 33.8688 151.2093 E", "lat -33.8688 lon 151.2093"},
      {"E37.62 55.75N", "lat 55.75 lon 37.62"},
      {"N55,75 37,62W", "lat 55.75 lon -37.62"},
      {"с.ш. 55 45 37 37 в.д.", "lat 55.75 lon 37.6166666666667"},
      {"N 55 45 14 37 37 15 E", "lat 55.7538888888889 lon 37.6208333333333"},
      {"N55°45′ 37°37′E", "lat 55.75 lon 37.6166666666667"},
      {"N 55 45 30 E", "error: a hemisphere without a coordinate"},
      {"N 55.75 E", "error: a hemisphere without a coordinate"},
      {"N55.75 37.62N", "error: two latitudes"},
      {"N55.75 -37.62E", "error: a sign together with a hemisphere"},
      {"N55.75 37.62 12E", "error: decimals before the last part"},
      {"N 1 2 3 4 5 E", "error: 5 numbers without marks"},
      {"N 55° E 37° W", "error: a hemisphere without a coordinate"},
      // A comma parts the coordinates: one side holds one.
      {"N55 37E, 12", "error: more than two coordinates"},
      {"12, N 55 45 30 E", "error: a hemisphere without a coordinate"},
      {"[lat] N55°45′ 37°37′E", "error: two coordinates where one belongs"},
  };
  for (const Example& row : rows) {
    SCOPED_TRACE(row.text);
    Field field;
    const std::string text = ExampleText(row.text, field);
    EXPECT_EQ(Describe(text, kWindow, field), row.result);
  }
}

TEST(Settings, ANonWindowDecimalSeparatorReadsBothMarks) {
  const NumberTextSettings comma{',', ' '};
  EXPECT_EQ(Describe("55.5 37.25", comma), "lat 55,5 lon 37,25");
  EXPECT_EQ(Describe("55,5 37,25", comma), "lat 55,5 lon 37,25");
}

TEST(OneAxis, LatitudeAndLongitudeFields) {
  EXPECT_EQ(ReadLatitude("55°45′30″", kWindow), DmsToDecimal(55, 45, 30));
  EXPECT_EQ(ReadLatitude("33 52 08 S", kWindow), DmsToDecimal(-33, -52, -8));
  EXPECT_EQ(ReadLongitude("W 179.999999", kWindow), -179.999999);
  EXPECT_EQ(ReadLongitude("180", kWindow), 180.0);
  // One coordinate belongs in a field, so its lone comma is a decimal comma.
  EXPECT_EQ(ReadLatitude("55,5", kWindow), 55.5);
  EXPECT_EQ(ReadLongitude("37,5 E", kWindow), 37.5);
  struct Bad {
    bool latitude;
    const char* text;
    const char* message;
  };
  const Bad bad[] = {
      {true, "100", "latitude beyond 90 degrees in \"100\""},
      {true, "55E", "a longitude for a latitude in \"55E\""},
      {false, "55N", "a latitude for a longitude in \"55N\""},
      {true, "55 37 12 1", "too many numbers for one coordinate in \"55 37 12 1\""},
      {true, "55°30 37°45", "two coordinates where one belongs in \"55°30 37°45\""},
      {true, "55.5,37", "two coordinates where one belongs in \"55.5,37\""},
      {false, "", "no coordinate in \"\""},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.text);
    try {
      if (b.latitude) {
        (void)ReadLatitude(b.text, kWindow);
      } else {
        (void)ReadLongitude(b.text, kWindow);
      }
      ADD_FAILURE() << "accepted";
    } catch (const CoordinateError& e) {
      EXPECT_STREQ(e.what(), b.message);
    }
  }
}

}  // namespace
}  // namespace vistopa
