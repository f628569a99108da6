#include "geodesy/geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/header_examples.h"

namespace vistopa {
namespace {

constexpr NumberTextSettings kDot{'.', ','};

AngleUnit Unit(const std::string& name) {
  if (name == "dms") return AngleUnit::kDms;
  if (name == "du") return AngleUnit::kDivisions;
  if (name == "mil") return AngleUnit::kMils;
  return AngleUnit::kDegrees;
}

// "<what> <unit> <text>" or "date <text>" as the header's examples write it.
std::string Describe(const std::string& example) {
  const auto space = example.find(' ');
  const std::string what = example.substr(0, space);
  std::string rest = example.substr(space + 1);
  try {
    if (what == "date") return NumberToText(DecimalYear(ReadDate(rest)), kDot);
    if (what == "distance") return NumberToText(ReadDistance(rest, kDot), kDot);
    const auto second = rest.find(' ');
    const AngleUnit unit = Unit(rest.substr(0, second));
    const std::string text = rest.substr(second + 1);
    if (what == "read") return NumberToText(ReadAzimuth(text, unit, kDot), kDot);
    const double degrees = TextToNumber(text, kDot);
    return what == "azimuth" ? AzimuthText(degrees, unit, kDot) : AngleText(degrees, unit, kDot);
  } catch (const Error& e) {
    const auto second = rest.find(' ');
    return test_examples::ErrorExample(
        e.message(), what == "date" || what == "distance" ? rest : rest.substr(second + 1));
  }
}

TEST(Examples, TheHeaderListsExactlyTheExamplesThatHold) {
  const std::vector<std::string> documented =
      test_examples::DocumentedExamples(VISTOPA_GEODESY_HEADER);
  ASSERT_FALSE(documented.empty());
  for (const std::string& line : documented) {
    const auto arrow = line.rfind(" -> ");
    ASSERT_NE(arrow, std::string::npos) << line;
    EXPECT_EQ(Describe(line.substr(0, arrow)), line.substr(arrow + 4)) << line;
  }
}

// Every written form reads back, in its unit, to within its rounding.
TEST(AngleText, EveryWrittenAzimuthReadsBack) {
  struct Case {
    AngleUnit unit;
    double step;  // degrees the written form is rounded to
  };
  const Case cases[] = {{AngleUnit::kDegrees, 1e-12},
                        {AngleUnit::kDms, 0.5e-6 / 3600},
                        {AngleUnit::kDivisions, 0.005 * 0.06},
                        {AngleUnit::kMils, 1e-11}};
  for (const Case& c : cases) {
    for (double degrees = 0; degrees < 360; degrees += 0.7123456789) {
      const std::string text = AzimuthText(degrees, c.unit, kDot);
      const double back = ReadAzimuth(text, c.unit, kDot);
      EXPECT_NEAR(back, degrees, c.step * 1.0001) << text;
    }
  }
}

// The message quotes the whole character it stopped at, never the first
// byte of one (which would make the ERROR line invalid UTF-8).
TEST(ReadAzimuth, DmsQuotesTheWholeCharacterItCannotRead) {
  const std::pair<const char*, const char*> cases[] = {
      {"10°°", "unexpected \"°\" in \"10°°\""},
      {"10°ж", "unexpected \"ж\" in \"10°ж\""},
      {"″", "unexpected \"″\" in \"″\""},
      {"10°\xE2\x80", "unexpected \"\xE2\" in \"10°\xE2\x80\""},
  };
  for (const auto& [text, message] : cases) {
    try {
      ReadAzimuth(text, AngleUnit::kDms, kDot);
      ADD_FAILURE() << text << " was read";
    } catch (const GeodesyError& e) {
      EXPECT_EQ(e.message(), message);
    }
  }
}

TEST(Geodesic, MoscowToSaintPetersburg) {
  const GeodesicLine line = SolveInverse({55.7539, 37.6208}, {59.9386, 30.3141});
  EXPECT_NEAR(line.distance, 636083.031, 0.0005);
  EXPECT_NEAR(line.azimuthA, 320.09751788, 1e-8);
  EXPECT_NEAR(line.azimuthB, 313.9049928, 1e-7);
  // And back along it: the arrival azimuth from the other end.
  const GeodesicEnd end = SolveDirect({55.7539, 37.6208}, line.azimuthA, line.distance);
  EXPECT_NEAR(end.point.latitude, 59.9386, 1e-11);
  EXPECT_NEAR(end.point.longitude, 30.3141, 1e-11);
  EXPECT_NEAR(end.azimuth, line.azimuthB, 1e-9);
}

// Azimuths westward come as negative degrees from GeographicLib; they are
// written from 0 up to 360, and -0 or a hair below 360 as 0.
TEST(Geodesic, AzimuthsFromZeroUpTo360) {
  struct Case {
    GeoPoint a, b;
    double azimuthA, azimuthB;
  };
  const Case cases[] = {
      {{0, 0}, {0, -1}, 270, 270},
      {{0, 0}, {-1, 0}, 180, 180},
      {{10, 20}, {10, 20}, 180, 180},  // coincident: GeodSolve gives 180 180 too
      {{0, 0}, {0.5, 179.5}, 25.671872868291882, 154.327085469941608},  // near antipodes
  };
  for (const Case& c : cases) {
    const GeodesicLine line = SolveInverse(c.a, c.b);
    EXPECT_GE(line.azimuthA, 0.0);
    EXPECT_LT(line.azimuthA, 360.0);
    EXPECT_FALSE(std::signbit(line.azimuthA));
    EXPECT_NEAR(line.azimuthA, c.azimuthA, 1e-9) << c.a.latitude << " " << c.b.longitude;
    EXPECT_NEAR(line.azimuthB, c.azimuthB, 1e-9) << c.a.latitude << " " << c.b.longitude;
  }
  EXPECT_EQ(NormalAzimuth(-1e-20), 0.0);
  EXPECT_FALSE(std::signbit(NormalAzimuth(-0.0)));
  EXPECT_EQ(NormalAzimuth(720.5), 0.5);
}

// The convergence: zero on the central meridian, east of it positive in the
// north and negative in the south, about (longitude - meridian) x sin(latitude).
TEST(Convergence, SignsAndZonesOfBothGrids) {
  struct Case {
    const char* grid;
    GeoPoint p;
    double expected;  // (longitude - central meridian) x sin(latitude)
    double tolerance;
  };
  const double s = std::sin(55.75 * M_PI / 180);
  const Case cases[] = {
      {"gk", {55.75, 39}, 0, 1e-15},             // zone 7's meridian
      {"gk", {55.75, 40}, 1 * s, 1e-3},          // zone 7, 1° east
      {"gk", {55.75, 41.9}, 2.9 * s, 3e-3},      // zone 7, near its edge
      {"gk", {55.75, 42.1}, -2.9 * s, 3e-3},     // zone 8, 45°E
      {"gk", {-30, 40}, -1 * 0.5, 1e-3},         // the south
      {"utm", {55.75, 37.62}, -1.38 * s, 1e-3},  // zone 37, 39°E
      {"utm", {55.75, 39}, 0, 1e-15},
      {"utm", {-30, 40}, 1 * -0.5, 1e-3},
  };
  for (const Case& c : cases) {
    const double gamma = std::string(c.grid) == "gk" ? GkConvergence(c.p) : UtmConvergence(c.p);
    EXPECT_NEAR(gamma, c.expected, c.tolerance)
        << c.grid << " " << c.p.latitude << " " << c.p.longitude;
  }
  // UPS: grid north is along the meridian 180° (north) or 0° (south).
  EXPECT_NEAR(UtmConvergence({85, 30}), 30, 1e-9);
  EXPECT_NEAR(UtmConvergence({-85, 30}), -30, 1e-9);
  // Outside the Gauss-Krüger zones 4 to 32 there is no convergence.
  EXPECT_THROW(GkConvergence({51.5, 0}), GridError);
  EXPECT_THROW(GkConvergence({91, 40}), GridError);
  EXPECT_THROW(UtmConvergence({91, 40}), GridError);
}

TEST(Distance, ReadsMetresNotNegativeNorInfinite) {
  EXPECT_EQ(ReadDistance("1500.5", kDot), 1500.5);
  EXPECT_EQ(ReadDistance("0", kDot), 0.0);
  for (const char* bad : {"-1", "1e400", "", "5 km"}) {
    EXPECT_THROW(ReadDistance(bad, kDot), Error) << bad;
  }
}

// Past 100 000 km the rounding of the geodesic's arc alone moves the point
// more than the geodesic's own accuracy (about 3e-16 of the distance: 4 m at
// 1e16 m, 45 km at 1e20 m), so a longer distance is refused, not answered.
TEST(Distance, BeyondAHundredThousandKilometresIsRefusedNotRoundedAway) {
  EXPECT_EQ(ReadDistance("100000000", kDot), 1e8);
  for (const char* far : {"100000000.01", "1e16", "1e20", "1e300"}) {
    EXPECT_THROW(ReadDistance(far, kDot), GeodesyError) << far;
  }
}

}  // namespace
}  // namespace vistopa
