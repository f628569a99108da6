#include "waypoints/ozidatum.h"

#include <gtest/gtest.h>

#include <GeographicLib/Geocentric.hpp>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

namespace vistopa {
namespace {

using namespace std::string_literals;

TEST(OziDatumName, KnownNamesWhateverTheCaseAndOuterBlanks) {
  struct Case {
    std::string line;
    const OziDatum* datum;
  };
  const Case cases[] = {
      {"WGS 84", &OziWgs84},  // ours, OziExplorer's and GPSBabel's files
      {"wgs 84", &OziWgs84},
      {"WGS84", &OziWgs84},
      {"WGS 84 \t", &OziWgs84},
      {"Pulkovo 1942", &OziPulkovo1942},
      {"PULKOVO 1942", &OziPulkovo1942},
      {" Pulkovo 1942  ", &OziPulkovo1942},
      // Never WGS 84 by default: other datums, look-alikes and nothing at all.
      {"Pulkovo 1942 (1)", nullptr},
      {"Pulkovo 1942 (2)", nullptr},
      {"Pulkovo  1942", nullptr},
      {"Pulkovo1942", nullptr},
      {"WGS 72", nullptr},
      {"WGS 1984", nullptr},
      {"WGS 84 x", nullptr},
      {"European 1950", nullptr},
      {"Reserved 2", nullptr},
      {"", nullptr},
      {" ", nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindOziDatum(c.line), c.datum) << '"' << c.line << '"';
  }
  EXPECT_EQ(UnknownOziDatumMessage("Potsdam"),
            "unknown datum \"Potsdam\" (known: WGS 84, Pulkovo 1942)");
}

struct ShiftCase {
  const char* where;
  GeographicPosition pulkovo;
  GeographicPosition wgs84;
};

// Pulkovo 1942 positions and what GPSBabel 1.8.0 makes of them
// (`gpsbabel -i ozi -f pulkovo.wpt -o gpx`, nine decimals).
const ShiftCase kGpsBabelShifts[] = {
    {"Moscow", {55.753930, 37.620795}, {55.753896981, 37.618882886}},
    {"Vladivostok", {43.115, 131.885}, {43.115110482, 131.885810262}},
    {"Kaliningrad", {54.71, 20.51}, {54.709671605, 20.507958763}},
    {"equator, Greenwich", {0.0, 0.0}, {-0.000859136, -0.001167790}},
    {"across the equator", {0.0008, 0.0}, {-0.000059138, -0.001167790}},
    {"Franz Josef Land", {80.5, 58.0}, {80.500710196, 57.994974629}},
    {"Sydney", {-33.8568, 151.2153}, {-33.857971424, 151.216385508}},
    {"west", {45.0, -120.0}, {44.998792630, -119.998868094}},
    {"south-west", {-60.0, -70.0}, {-59.999423405, -70.000325285}},
    {"across the antimeridian", {10.0, 179.9999}, {9.999206466, -179.998914315}},
    {"89 degrees", {89.0, -45.0}, {88.998985911, -45.036999290}},
};

TEST(OziDatumShift, Pulkovo1942GivesGpsBabelsPositions) {
  for (const ShiftCase& c : kGpsBabelShifts) {
    const GeographicPosition got = ShiftToWgs84(OziPulkovo1942, c.pulkovo);
    // The standard Molodensky formulas agree to GPSBabel's last printed digit;
    // the abridged ones are up to 4E-8 degrees off.
    EXPECT_NEAR(got.latitude, c.wgs84.latitude, 1E-9) << c.where;
    EXPECT_NEAR(got.longitude, c.wgs84.longitude, 1E-9) << c.where;
  }
}

// The distance in metres between two nearby positions (on a sphere of the
// Earth's mean radius; enough to compare centimetres).
double MetresBetween(GeographicPosition p, GeographicPosition q) {
  constexpr double kMetresPerRadian = 6371000.0;
  constexpr double kRadians = std::numbers::pi / 180.0;
  const double north = (p.latitude - q.latitude) * kRadians * kMetresPerRadian;
  const double east = std::remainder(p.longitude - q.longitude, 360.0) * kRadians *
                      kMetresPerRadian * std::cos(p.latitude * kRadians);
  return std::hypot(north, east);
}

TEST(OziDatumShift, AgreesWithTheGeocentricTranslationOnBothEllipsoids) {
  // The same shift computed exactly: Krassowsky ellipsoid to Cartesian,
  // plus (28, -130, -95) m, back to WGS 84. Molodensky's formulas are
  // first-order: within 1 cm of it up to 80 degrees, 9 cm at 89 (the shift
  // itself moves a point by 60 to 160 m).
  const GeographicLib::Geocentric krassowsky(6378245.0, 1.0 / 298.3);
  const GeographicLib::Geocentric wgs84(6378137.0, 1.0 / 298.257223563);
  for (const ShiftCase& c : kGpsBabelShifts) {
    double x = 0.0, y = 0.0, z = 0.0, height = 0.0;
    krassowsky.Forward(c.pulkovo.latitude, c.pulkovo.longitude, 0.0, x, y, z);
    GeographicPosition exact;
    wgs84.Reverse(x + 28.0, y - 130.0, z - 95.0, exact.latitude, exact.longitude, height);
    const double tolerance = std::fabs(c.pulkovo.latitude) <= 80.5 ? 0.01 : 0.1;
    const GeographicPosition got = ShiftToWgs84(OziPulkovo1942, c.pulkovo);
    EXPECT_LT(MetresBetween(got, exact), tolerance) << c.where;
    EXPECT_GE(got.longitude, -180.0) << c.where;
    EXPECT_LE(got.longitude, 180.0) << c.where;
  }
}

TEST(OziDatumShift, Wgs84IsLeftAsItIs) {
  for (const GeographicPosition p : {GeographicPosition{55.753930, 37.620795},
                                     GeographicPosition{-90.0, -180.0}, GeographicPosition{}}) {
    const GeographicPosition got = ShiftToWgs84(OziWgs84, p);
    EXPECT_EQ(got.latitude, p.latitude);
    EXPECT_EQ(got.longitude, p.longitude);
  }
}

TEST(WaypointShift, Wgs84TextsStayAsTheyAreInTheFile) {
  // Not even read: whatever the file holds is listed byte for byte.
  WaypointEntry entry{"1", "55,5", " N55 ", "d"};
  EXPECT_EQ(ShiftWaypointToWgs84(OziWgs84, entry), std::nullopt);
  EXPECT_EQ(entry.Latitude, "55,5");
  EXPECT_EQ(entry.Longitude, " N55 ");
}

TEST(WaypointShift, Pulkovo1942TextsBecomeWgs84Texts) {
  struct Case {
    std::string latitude, longitude;
    std::string wantLatitude, wantLongitude;
  };
  const Case cases[] = {
      {"55.753930", "37.620795", "55.753896981", "37.618882886"},
      {" 55.75393 ", "3.7620795E1", "55.753896981", "37.618882886"},
      {"0.0008", "0", "-0.000059138", "-0.001167790"},
      {"10", "179.9999", "9.999206466", "-179.998914315"},
      {"-89", "-180", "-89.000266335", "-179.933311405"},
  };
  for (const Case& c : cases) {
    WaypointEntry entry{"12", c.latitude, c.longitude, "Красная площадь"};
    EXPECT_EQ(ShiftWaypointToWgs84(OziPulkovo1942, entry), std::nullopt) << c.latitude;
    EXPECT_EQ(entry.Latitude, c.wantLatitude);
    EXPECT_EQ(entry.Longitude, c.wantLongitude);
    EXPECT_EQ(entry.PointNumber, "12");
    EXPECT_EQ(entry.Description, "Красная площадь");
  }
}

TEST(WaypointShift, TextsThatCannotBeShiftedAreReportedAndKept) {
  struct Case {
    std::string latitude, longitude, problem;
  };
  const Case cases[] = {
      {"x", "37", "latitude \"x\" is not a number"},
      {"", "37", "latitude \"\" is not a number"},
      {"55,5", "37", "latitude \"55,5\" is not a number"},
      {"55", "37.6.2", "longitude \"37.6.2\" is not a number"},
      {"55", "37°", "longitude \"37°\" is not a number"},
      // Control bytes around the number were dropped, as if blanks: GPSBabel
      // reads "\001" "55.5" and "55.5\0" as 0 (\001 is one byte, 0x01).
      {"\00155.5", "37", "latitude \"\00155.5\" is not a number"},
      {"\x1f"
       "55.753930",
       "37",
       "latitude \"\x1f"
       "55.753930\" is not a number"},  // 0x1F, the last C0 control byte
      {"55.5\0"s, "37", "latitude \"55.5\0\" is not a number"s},
      {"55", "37\v", "longitude \"37\v\" is not a number"},
      {"91", "37", "latitude beyond 90 degrees in \"91\""},
      {"-1e400", "37", "latitude beyond 90 degrees in \"-1e400\""},
      {"55", "180.000001", "longitude beyond 180 degrees in \"180.000001\""},
      {"89.000001", "37",
       "latitude \"89.000001\" too near a pole for the Pulkovo 1942 shift (89 degrees at most)"},
      {"-90", "0",
       "latitude \"-90\" too near a pole for the Pulkovo 1942 shift (89 degrees at most)"},
  };
  for (const Case& c : cases) {
    WaypointEntry entry{"1", c.latitude, c.longitude, "d"};
    EXPECT_EQ(ShiftWaypointToWgs84(OziPulkovo1942, entry), c.problem);
    EXPECT_EQ(entry.Latitude, c.latitude);
    EXPECT_EQ(entry.Longitude, c.longitude);
  }
}

TEST(WaypointShift, PrintedWithNineDecimalsAndNoExponent) {
  struct Case {
    double degrees;
    std::string text;
  };
  const Case cases[] = {
      {55.753896981, "55.753896981"}, {-179.998914315, "-179.998914315"},
      {180.0, "180.000000000"},       {1.5E-7, "0.000000150"},
      {-5.9138E-5, "-0.000059138"},   {-4E-10, "0.000000000"},
      {0.0, "0.000000000"},           {-0.0, "0.000000000"},
      {0.1234567894, "0.123456789"},  {0.1234567896, "0.123456790"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShiftedCoordinateText(c.degrees), c.text) << c.degrees;
}

}  // namespace
}  // namespace vistopa
