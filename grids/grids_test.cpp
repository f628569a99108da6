#include "grids/grids.h"

#include <gtest/gtest.h>
#include <proj.h>
#include <unistd.h>

#include <GeographicLib/Constants.hpp>
#include <GeographicLib/Geocentric.hpp>
#include <GeographicLib/TransverseMercator.hpp>
#include <GeographicLib/UTMUPS.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "numtext/numtext.h"
#include "tests/header_examples.h"

namespace vistopa {
namespace {

constexpr NumberTextSettings kDot{'.', ','};
constexpr double kPi = 3.14159265358979323846;
constexpr double kMetresPerDegree = 111320.0;  // near enough to turn 1 mm into degrees

std::string Shortest(double v) { return NumberToText(v, kDot); }

double Number(std::string_view s) {
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

// A reading, or a written form ("<form>/<n> <lat> <lon>"), as the header's
// examples write it.
std::string Describe(const std::string& text, Sk42& sk42) {
  try {
    const auto slash = text.find('/');
    const std::string form = text.substr(0, slash);
    if (slash != std::string::npos && (form == "utm" || form == "mgrs" || form == "gk")) {
      std::istringstream in(text.substr(slash + 1));
      int n = 0;
      std::string lat, lon;
      in >> n >> lat >> lon;
      const GeoPoint p{Number(lat), Number(lon)};
      if (form == "utm") return UtmText(p, n);
      if (form == "mgrs") return MgrsText(p, n);
      return GkText(sk42.ToGk(p), n);
    }
    const GridReading r = ReadGridText(text);
    switch (r.system) {
      case GridSystem::kNone:
        return "none";
      case GridSystem::kUtm:
      case GridSystem::kMgrs:
        return std::string(r.system == GridSystem::kUtm ? "utm " : "mgrs ") +
               std::to_string(r.utm.zone) + (r.utm.north ? " north " : " south ") +
               Shortest(r.utm.easting) + " " + Shortest(r.utm.northing);
      case GridSystem::kGaussKruger:
        return "gk " + std::to_string(static_cast<int>(r.gk.y / 1e6)) + " x " + Shortest(r.gk.x) +
               " y " + Shortest(r.gk.y);
    }
    return "?";
  } catch (const GridError& e) {
    return test_examples::ErrorExample(e.message(), text);
  }
}

struct Example {
  std::string text;
  std::string result;
};

// The worked examples of grids.h, in the same order.
const std::vector<Example>& HeaderExamples() {
  static const std::vector<Example> examples = {
      {"37U 412345 6178345", "utm 37 north 412345 6178345"},
      {"37u 412345.5 6178345.25", "utm 37 north 412345.5 6178345.25"},
      {"37N 412345, 6178345", "utm 37 north 412345 6178345"},
      {"37U 412345,5 6178345", "utm 37 north 412345.5 6178345"},
      {"37U 500000,6178345", "error: no northing: a comma between digits is a decimal comma"},
      {"37S 412345 6178345", "utm 37 south 412345 6178345"},
      {"37F 412345 4178345", "utm 37 south 412345 4178345"},
      {"37N 412345 3678345", "utm 37 north 412345 3678345"},
      {"37S 412345 3678345", "error: band S or the south: write N or a band letter C to M"},
      {"37T 412345 6178345", "error: the point is not in latitude band T"},
      {"37I 412345 6178345", "error: no latitude band I"},
      {"61U 412345 6178345", "error: no UTM zone 61"},
      {"0U 2000000 2000000", "error: no UTM zone 0 (UPS is written without a zone)"},
      {"00N 2000000 2000000", "error: no UTM zone 0 (UPS is written without a zone)"},
      {"37U 41234 6178345", "error: easting beyond the UTM range"},
      {"37S 2772222 97", "error: easting beyond the UTM range"},
      {"37U 412345 6178345 100", "error: unexpected text after the position"},
      {"Z 2000000 2000000", "utm 0 north 2000000 2000000"},
      {"S 2000000 2000000", "utm 0 south 2000000 2000000"},
      {"Y 2100000 2000000", "error: the point is not in UPS band Y"},
      {"37UDB1234567890", "mgrs 37 north 412345.5 6167890.5"},
      {"37U DB 12345 67890", "mgrs 37 north 412345.5 6167890.5"},
      {"37udb 123 678", "mgrs 37 north 412350 6167850"},
      {"37UDB16", "mgrs 37 north 415000 6165000"},
      {"ZAH 12345 67890", "mgrs 0 north 2012345.5 2067890.5"},
      {"37UDB 1234 567", "error: the easting and the northing need as many digits"},
      {"37UDB123456123456", "error: an MGRS position has 1 to 5 digit pairs"},
      {"37UDB", "error: an MGRS position has 1 to 5 digit pairs"},
      {"37UDI1234567890", "error: no MGRS square DI"},
      {"61UDB1234567890", "error: no UTM zone 61"},
      {"0ZAH0000000000", "error: no UTM zone 0 (UPS is written without a zone)"},
      {"X=6182350 Y=7412640", "gk 7 x 6182350 y 7412640"},
      {"Х 6 182 350, У 7 412 640", "gk 7 x 6182350 y 7412640"},
      {"у: 7412640,5; х: 6182350,25", "gk 7 x 6182350.25 y 7412640.5"},
      {"x 6182350 y 12412640", "gk 12 x 6182350 y 12412640"},
      {"X=-1106041 Y=7609646", "gk 7 x -1106041 y 7609646"},
      {"X=1106041 Y=-7609646", "error: expected a number after Y"},
      {"X=-10003000 Y=7500000", "gk 7 x -10003000 y 7500000"},
      {"X=-10003001 Y=7500000", "error: X beyond the Gauss-Krüger range"},
      {"X=6182350 Y=3412640", "error: no Gauss-Krüger zone 3"},
      {"Y 3412640 X 6182350", "error: no Gauss-Krüger zone 3"},
      {"X=6182350 Y=7000000", "error: Y beyond its zone"},
      {"X=1 Y=10000000000000000000000000000000", "error: no Gauss-Krüger zone"},
      {"X=6182350", "error: Gauss-Krüger needs X and Y"},
      {"X=6182350 X=7412640", "error: Gauss-Krüger needs X and Y"},
      {"X=6 1823 50 Y=7412640", "error: digits in groups of three"},
      {"55 45 30", "none"},
      {"37 412345 6178345", "none"},
      {"55N 37S", "none"},
      {"55N 37.5", "none"},
      {"55N 37,5E", "none"},
      {"utm/0 55.75 37.62", "37U 413381 6179118"},
      {"utm/2 -55.75 37.62", "37F 413380.72 3820881.85"},
      {"utm/0 56 3.5", "32V 157175 6219738"},
      {"utm/0 78 9.5", "33X 372525 8664359"},
      {"utm/0 84 0", "Z 2000000 1333272"},
      {"utm/0 -30 -180", "01J 210590 6677424"},
      {"utm/0 35 115", "50N 317484 3874871"},
      {"utm/0 -90 0", "B 2000000 2000000"},
      {"utm/0 84.8173550753 -179.999999", "Z 2000000 2575774"},
      {"mgrs/5 55.75 37.62", "37UDB1338079118"},
      {"mgrs/2 55.75 37.62", "37UDB1379"},
      {"mgrs/5 90 0", "ZAH0000000000"},
      {"gk/0 55.75 37.62", "X=6181699 Y=7413345"},
      {"gk/3 55.75 37.62", "X=6181699.089 Y=7413344.620"},
      {"gk/0 -10 40", "X=-1106041 Y=7609646"},
  };
  return examples;
}

TEST(GridsHeader, ListsExactlyTheExamplesThatRun) {
  std::vector<std::string> run;
  for (const Example& e : HeaderExamples()) {
    run.push_back(test_examples::NormalisedExample(e.text + " -> " + e.result));
  }
  EXPECT_EQ(test_examples::DocumentedExamples(VISTOPA_GRIDS_HEADER), run);
}

TEST(GridsHeader, EveryExampleGivesItsResult) {
  Sk42 sk42;
  for (const Example& e : HeaderExamples()) EXPECT_EQ(Describe(e.text, sk42), e.result) << e.text;
}

// ---------------------------------------------------------------------------
// GeoConvert, where it is installed, on the places where the rules change.

bool HaveTool(const char* name) {
  return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs `GeoConvert args` on the lines; one output line per input line.
std::vector<std::string> GeoConvert(const std::string& args,
                                    const std::vector<std::string>& lines) {
  char path[] = "/tmp/grids_test_XXXXXX";
  const int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  close(fd);
  {
    std::ofstream in(path);
    for (const std::string& line : lines) in << line << '\n';
  }
  std::vector<std::string> out;
  FILE* pipe = popen(("GeoConvert " + args + " < " + path).c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run GeoConvert";
    return out;
  }
  std::string line;
  for (int c; (c = std::fgetc(pipe)) != EOF;) {
    if (c == '\n') {
      out.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(c);
    }
  }
  pclose(pipe);
  std::remove(path);
  EXPECT_EQ(out.size(), lines.size());
  return out;
}

// Zone edges, the UTM/UPS limits, the Norway and Svalbard zones, the
// equator, the poles, band edges, and a spread of ordinary points.
std::vector<GeoPoint> EdgePoints() {
  constexpr double e = 1e-7;
  std::vector<GeoPoint> points = {
      {45, 36},
      {45, 36 - e},
      {45, 36 + e},
      {-30, -180},
      {10, 180 - e},
      {0, 0},
      {0, 37},
      {-e, 37},
      {e, 37},
      {-0.0, 37},
      {84, 10},
      {84 - e, 10},
      {84 + e, 10},
      {-80, 20},
      {-80 + e, 20},
      {-80 - e, 20},
      {56, 3},
      {56, 3 - e},
      {64, 3.5},
      {64 - e, 3.5},
      {56 - e, 3.5},
      {60, 9 - e},
      {72, 9},
      {72, 9 - e},
      {72 - e, 20},
      {78, 21 - e},
      {78, 21},
      {80, 33},
      {80, 33 - e},
      {83.9, 42},
      {90, 0},
      {-90, 0},
      {90, 45},
      {-90, -135},
      {32, 39},
      {32 - e, 39},
      {40, 39},
      {-8, 39},
      {-8 - e, 39},
      {55.75, 37.62},
      {-33.8688, 151.2093},
      {89.999, 123},
      {-89.999, -45},
      {-55.75, 37.62},
  };
  for (int i = 0; i < 60; ++i) {
    points.push_back({-85.0 + i * 2.9, -179.5 + i * 6.1});
  }
  return points;
}

std::string LatLonLine(GeoPoint p) {
  char line[80];
  std::snprintf(line, sizeof line, "%.12f %.12f", p.latitude, p.longitude);
  return line;
}

// GeoConvert's "37n 413381 6179118" form of our position.
std::string HemisphereForm(const std::string& utmText, const UtmPoint& utm) {
  const std::string zone = utm.zone == 0 ? "" : utmText.substr(0, 2);
  return zone + (utm.north ? "n" : "s") + utmText.substr(utmText.find(' '));
}

TEST(GridsGeoConvert, UtmAndMgrsTextsAgreeAtTheEdges) {
  if (!HaveTool("GeoConvert")) GTEST_SKIP() << "GeoConvert (geographiclib-tools) is not installed";
  const std::vector<GeoPoint> points = EdgePoints();
  std::vector<std::string> lines;
  for (GeoPoint p : points) lines.push_back(LatLonLine(p));
  for (const int decimals : {0, 2}) {
    const auto theirs = GeoConvert("-u -p " + std::to_string(decimals), lines);
    const auto theirMgrs = GeoConvert("-m -p 0", lines);
    ASSERT_EQ(theirs.size(), points.size());
    ASSERT_EQ(theirMgrs.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      const std::string ours = UtmText(points[i], decimals);
      const UtmPoint utm = UtmFromGeo(points[i]);
      EXPECT_EQ(HemisphereForm(ours, utm), theirs[i]) << lines[i];
      // The band letter is the one MGRS gives, band S written N.
      const std::size_t bandAt = utm.zone == 0 ? 0 : 2;
      const char band = theirMgrs[i][bandAt];
      EXPECT_EQ(ours[bandAt], band == 'S' ? 'N' : band) << lines[i] << ": " << ours;
    }
  }
  for (const int pairs : {1, 3, 5}) {
    const auto theirs = GeoConvert("-m -p " + std::to_string(pairs - 5), lines);
    ASSERT_EQ(theirs.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_EQ(MgrsText(points[i], pairs), theirs[i]) << lines[i];
    }
  }
}

TEST(GridsGeoConvert, UtmAndMgrsReadingsAgreeAtTheEdges) {
  if (!HaveTool("GeoConvert")) GTEST_SKIP() << "GeoConvert (geographiclib-tools) is not installed";
  // Our own texts of the edge points, in the forms both read: UTM with its
  // hemisphere letter N (GeoConvert takes a band letter as a hemisphere) or
  // with S where the northing is no band S one, and MGRS at every precision.
  std::vector<std::string> texts;
  for (GeoPoint p : EdgePoints()) {
    const UtmPoint utm = UtmFromGeo(p);
    const std::string utmText = UtmText(p, 1);
    const std::string hemisphere = HemisphereForm(utmText, utm);
    std::string upper = hemisphere;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    try {
      if (ReadGridText(upper).system == GridSystem::kUtm) texts.push_back(upper);
    } catch (const GridError&) {
      // band S or the southern hemisphere: read by neither of our rules
    }
    for (int pairs = 1; pairs <= 5; ++pairs) texts.push_back(MgrsText(p, pairs));
  }
  const auto theirs = GeoConvert("-p 9", texts);
  ASSERT_EQ(theirs.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    const GridReading reading = ReadGridText(texts[i]);
    ASSERT_NE(reading.system, GridSystem::kNone);
    const GeoPoint ours = GeoFromUtm(reading.utm);
    std::istringstream in(theirs[i]);
    double lat = 0, lon = 0;
    ASSERT_TRUE(in >> lat >> lon) << theirs[i];
    // GeoConvert prints 14 decimals; a longitude at a pole is any.
    EXPECT_NEAR(ours.latitude, lat, 1e-13);
    if (std::fabs(lat) < 90) {
      EXPECT_NEAR(std::remainder(ours.longitude - lon, 360.0), 0.0, 1e-13);
    }
  }
}

// ---------------------------------------------------------------------------
// SK-42 and the Gauss-Krüger zones.

// Metres between two nearby positions.
double Metres(GeoPoint a, GeoPoint b) {
  const double dLat = (a.latitude - b.latitude) * kMetresPerDegree;
  const double dLon = std::remainder(a.longitude - b.longitude, 360.0) * kMetresPerDegree *
                      std::cos(a.latitude * kPi / 180);
  return std::hypot(dLat, dLon);
}

TEST(GridsGaussKruger, AgreesWithTransverseMercatorOnKrassowskyAcrossEveryZone) {
  Sk42 sk42;
  const GeographicLib::TransverseMercator krassowsky(6378245.0, 1 / 298.3, 1.0);
  for (int zone = 4; zone <= 32; ++zone) {
    const double meridian = zone * 6.0 - 3.0;
    for (double lat = 0; lat <= 80; lat += 10) {
      // From the zone's western edge to just short of its eastern one.
      for (double offset = -3; offset < 3; offset += offset < 2.75 ? 0.25 : 0.2499999) {
        double lon = meridian + offset;
        if (lon > 180) lon -= 360;
        ASSERT_EQ(Sk42::GkZone(lon), zone) << lon;
        double x = 0, y = 0;
        krassowsky.Forward(meridian, lat, lon, x, y);
        const GkPoint gk = sk42.ToGk({lat, lon});
        EXPECT_NEAR(gk.x, y, 1e-3) << zone << " " << lat << " " << lon;
        EXPECT_NEAR(gk.y, zone * 1e6 + 500000 + x, 1e-3) << zone << " " << lat << " " << lon;
        const GeoPoint back = sk42.FromGk(gk);
        EXPECT_LT(Metres(back, {lat, lon}), 1e-3) << zone << " " << lat << " " << lon;
      }
    }
  }
}

TEST(GridsGaussKruger, ZoneOfALongitude) {
  EXPECT_EQ(Sk42::GkZone(18), 4);
  EXPECT_EQ(Sk42::GkZone(37.62), 7);
  EXPECT_EQ(Sk42::GkZone(179.999), 30);
  EXPECT_EQ(Sk42::GkZone(180), 31);
  EXPECT_EQ(Sk42::GkZone(-180), 31);
  EXPECT_EQ(Sk42::GkZone(-168.001), 32);
  for (const double outside : {17.999, -168.0, 0.0, -90.0, 181.0, std::nan("")}) {
    EXPECT_THROW(Sk42::GkZone(outside), GridError) << outside;
  }
}

// The points of the datum tests: over EPSG:5044's area, Russia, from the
// Baltic to Chukotka. (Far outside it the round trip drifts by millimetres:
// the operation is a 2D one, so the height that the shift gives is dropped
// between the steps.)
std::vector<GeoPoint> DatumPoints() {
  std::vector<GeoPoint> points;
  for (double lat = 46; lat <= 74; lat += 4) {
    for (double lon = 30; lon <= 180; lon += 10) points.push_back({lat, lon});
  }
  for (GeoPoint chukotka : {GeoPoint{64.5, -173}, GeoPoint{66, -170}, GeoPoint{68, -178}}) {
    points.push_back(chukotka);
  }
  return points;
}

// The parameters of EPSG:5044 as `projinfo -k operation EPSG:5044` prints them.
constexpr const char* kEpsg5044Helmert =
    "+proj=helmert +x=23.57 +y=-140.95 +z=-79.8 +rx=0 +ry=-0.35 +rz=-0.79 +s=-0.22 "
    "+convention=coordinate_frame";

TEST(GridsDatum, Epsg5044IsTheOperationWithItsParameters) {
  PJ_CONTEXT* context = proj_context_create();
  PJ* fromDatabase = proj_create_from_database(context, "EPSG", "5044",
                                               PJ_CATEGORY_COORDINATE_OPERATION, 0, nullptr);
  ASSERT_NE(fromDatabase, nullptr);
  EXPECT_STREQ(proj_get_name(fromDatabase), "Pulkovo 1942 to WGS 84 (20)");
  const std::string definition = proj_as_proj_string(context, fromDatabase, PJ_PROJ_5, nullptr);
  EXPECT_NE(definition.find(kEpsg5044Helmert), std::string::npos) << definition;
  EXPECT_NE(definition.find("+proj=cart +ellps=krass"), std::string::npos) << definition;
  EXPECT_NE(definition.find("+inv +proj=cart +ellps=WGS84"), std::string::npos) << definition;

  // The same parameters written out: what Sk42 gives must be their result,
  // not that of another Pulkovo 1942 transformation.
  const std::string explicitPipeline =
      std::string(
          "+proj=pipeline +step +proj=axisswap +order=2,1 "
          "+step +proj=unitconvert +xy_in=deg +xy_out=rad +step +proj=push +v_3 "
          "+step +proj=cart +ellps=krass +step ") +
      kEpsg5044Helmert +
      " +step +inv +proj=cart +ellps=WGS84 +step +proj=pop +v_3 "
      "+step +proj=unitconvert +xy_in=rad +xy_out=deg +step +proj=axisswap +order=2,1";
  PJ* written = proj_create(context, explicitPipeline.c_str());
  ASSERT_NE(written, nullptr);
  PJ* byArea = proj_create_crs_to_crs(context, "EPSG:4284", "EPSG:4326", nullptr);
  ASSERT_NE(byArea, nullptr);
  Sk42 sk42;
  bool areaChoiceDiffers = false;
  for (GeoPoint p : DatumPoints()) {
    const PJ_COORD expected =
        proj_trans(written, PJ_FWD, proj_coord(p.latitude, p.longitude, 0, 0));
    const GeoPoint ours = sk42.ToWgs84(p);
    EXPECT_NEAR(ours.latitude, expected.v[0], 1e-12) << p.latitude << " " << p.longitude;
    EXPECT_NEAR(ours.longitude, expected.v[1], 1e-12) << p.latitude << " " << p.longitude;
    const PJ_COORD picked = proj_trans(byArea, PJ_FWD, proj_coord(p.latitude, p.longitude, 0, 0));
    if (std::isfinite(picked.v[0]) && Metres(ours, {picked.v[0], picked.v[1]}) > 0.1) {
      areaChoiceDiffers = true;
    }
  }
  // PROJ's own choice by area gives other answers here: the reason for
  // naming the operation.
  EXPECT_TRUE(areaChoiceDiffers);
  proj_destroy(byArea);
  proj_destroy(written);
  proj_destroy(fromDatabase);
  proj_context_destroy(context);
}

// The definitions Sk42 holds are exactly what PROJ's database gives for
// EPSG:5044 and for each zone's EPSG:28404 to 28432 from EPSG:4284, within
// the degree and axis-order steps (and, for the shift, the height kept
// aside): a database that changed them, or a slip in one, shows here.
TEST(GridsDatum, HeldDefinitionsAreTheDatabasesForTheirCodes) {
  constexpr std::string_view kDegreesIn =
      "+proj=pipeline +step +proj=axisswap +order=2,1 "
      "+step +proj=unitconvert +xy_in=deg +xy_out=rad +step ";
  PJ_CONTEXT* context = proj_context_create();
  proj_context_set_enable_network(context, 0);
  PJ* shift = proj_create_from_database(context, "EPSG", "5044", PJ_CATEGORY_COORDINATE_OPERATION,
                                        0, nullptr);
  ASSERT_NE(shift, nullptr);
  const std::string_view held = Sk42ShiftDefinition();
  constexpr std::string_view kPipeline = "+proj=pipeline ";
  ASSERT_TRUE(held.starts_with(kPipeline)) << held;
  EXPECT_EQ(proj_as_proj_string(context, shift, PJ_PROJ_5, nullptr),
            std::string(kDegreesIn) + "+proj=push +v_3 " +
                std::string(held.substr(kPipeline.size())) +
                " +step +proj=pop +v_3 +step +proj=unitconvert +xy_in=rad +xy_out=deg "
                "+step +proj=axisswap +order=2,1");
  proj_destroy(shift);
  for (int zone = 4; zone <= 32; ++zone) {
    const std::string code = "EPSG:284" + std::string(zone < 10 ? "0" : "") + std::to_string(zone);
    PJ* projection = proj_create_crs_to_crs(context, "EPSG:4284", code.c_str(), nullptr);
    ASSERT_NE(projection, nullptr) << code;
    EXPECT_EQ(proj_as_proj_string(context, projection, PJ_PROJ_5, nullptr),
              std::string(kDegreesIn) + GkZoneDefinition(zone) + " +step +proj=axisswap +order=2,1")
        << code;
    proj_destroy(projection);
  }
  proj_context_destroy(context);
  for (const int outside : {0, 3, 33, -7}) EXPECT_THROW(GkZoneDefinition(outside), GridError);
}

// The files this process holds open whose name ends in the given one.
std::vector<std::string> OpenFilesNamed(std::string_view name) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (!error && target.ends_with(name)) found.push_back(target);
  }
  return found;
}

// What ReadsNoProjDatabase runs in a process of its own: 0, or a message
// on stderr and 1.
int ProjDatabaseUse() {
  {
    Sk42 sk42;
    for (const GeoPoint p : {GeoPoint{55.75, 37.62}, GeoPoint{64.5, -173}}) {
      const GkPoint gk = sk42.ToGk(sk42.FromWgs84(p));
      if (Metres(sk42.ToWgs84(sk42.FromGk(gk)), p) > 1e-3) {
        std::fputs("a wrong conversion\n", stderr);
        return 1;
      }
    }
    if (!OpenFilesNamed("/proj.db").empty()) {
      std::fputs("Sk42 opened proj.db\n", stderr);
      return 1;
    }
  }
  PJ_CONTEXT* reader = proj_context_create();
  PJ* fromDatabase = proj_create_from_database(reader, "EPSG", "5044",
                                               PJ_CATEGORY_COORDINATE_OPERATION, 0, nullptr);
  const bool seen = fromDatabase != nullptr && !OpenFilesNamed("/proj.db").empty();
  proj_destroy(fromDatabase);
  proj_context_destroy(reader);
  if (!seen) {
    std::fputs("a context that reads proj.db is not seen\n", stderr);
    return 1;
  }
  return 0;
}

// Sk42 reads no PROJ database: its context holds none open once every kind
// of conversion is made, where a context that read the database keeps it
// open (which shows that the look can see it). In a process of its own, where
// no other test has opened the database yet; and PROJ says nothing on stderr.
TEST(GridsDatum, ReadsNoProjDatabase) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(ProjDatabaseUse()), ::testing::ExitedWithCode(0), "^$");
}

TEST(GridsDatum, AgreesWithGeocentricHelmertInTheCoordinateFrameConvention) {
  const GeographicLib::Geocentric krassowsky(6378245.0, 1 / 298.3);
  const GeographicLib::Geocentric& wgs84 = GeographicLib::Geocentric::WGS84();
  // EPSG:5044 (see kEpsg5044Helmert): metres, arc-seconds, parts per million.
  const double tx = 23.57, ty = -140.95, tz = -79.8;
  const double arcSecond = kPi / (180 * 3600);
  const double rx = 0 * arcSecond, ry = -0.35 * arcSecond, rz = -0.79 * arcSecond;
  const double scale = 1 + -0.22e-6;
  Sk42 sk42;
  for (GeoPoint p : DatumPoints()) {
    double x = 0, y = 0, z = 0;
    krassowsky.Forward(p.latitude, p.longitude, 0, x, y, z);
    // Coordinate frame rotation (EPSG method 1032/9607).
    const double X = tx + scale * (x + rz * y - ry * z);
    const double Y = ty + scale * (-rz * x + y + rx * z);
    const double Z = tz + scale * (ry * x - rx * y + z);
    GeoPoint expected;
    double h = 0;
    wgs84.Reverse(X, Y, Z, expected.latitude, expected.longitude, h);
    const GeoPoint ours = sk42.ToWgs84(p);
    EXPECT_LT(Metres(ours, expected), 1e-3) << p.latitude << " " << p.longitude;
    EXPECT_LT(Metres(sk42.FromWgs84(expected), p), 1e-3) << p.latitude << " " << p.longitude;
  }
}

TEST(GridsDatum, Wgs84ToSk42AndBackWithinAMillimetre) {
  Sk42 sk42;
  for (GeoPoint p : DatumPoints()) {
    const GeoPoint sk = sk42.FromWgs84(p);
    EXPECT_GT(Metres(sk, p), 1.0);  // a shift was applied
    EXPECT_LT(Metres(sk42.ToWgs84(sk), p), 1e-3) << p.latitude << " " << p.longitude;
    const GeoPoint viaGk = sk42.ToWgs84(sk42.FromGk(sk42.ToGk(sk)));
    if (Sk42::GkZone(sk.longitude) >= 4) {
      EXPECT_LT(Metres(viaGk, p), 1e-3) << p.latitude << " " << p.longitude;
    }
  }
}

// PROJ is loaded at the first SK-42 conversion. A library that cannot be
// loaded, or one that is not PROJ, makes each SK-42 conversion a GridError
// that names it, every time it is asked (never a crash, never a result);
// what needs no PROJ goes on.
TEST(GridsDatum, UnusableProjLibraryIsAnErrorNamingIt) {
  struct Case {
    const char* library;
    const char* problem;
  };
  for (const Case& c : {Case{"libvistopa-no-such-proj.so.0", "which could not be loaded ("},
                        Case{"libm.so.6", "which has no proj_context_create"}}) {
    Sk42 sk42(Sk42Options{c.library});
    const std::string expected =
        std::string("SK-42 needs the PROJ library ") + c.library + ", " + c.problem;
    const std::vector<std::pair<const char*, std::function<void()>>> conversions = {
        {"ToWgs84",
         [&] {
           sk42.ToWgs84({55.75, 37.62});
         }},
        {"FromWgs84",
         [&] {
           sk42.FromWgs84({55.75, 37.62});
         }},
        {"ToGk",
         [&] {
           sk42.ToGk({55.75, 37.62});
         }},
        {"FromGk",
         [&] {
           sk42.FromGk({6181699, 7413345});
         }},
        {"ToWgs84 again",
         [&] {
           sk42.ToWgs84({55.75, 37.62});
         }},
    };
    for (const auto& [name, convert] : conversions) {
      try {
        convert();
        ADD_FAILURE() << c.library << ": " << name << " gave a result";
      } catch (const GridError& e) {
        EXPECT_EQ(std::string(e.what()).substr(0, expected.size()), expected)
            << c.library << ": " << name;
      }
    }
    EXPECT_EQ(Sk42::GkZone(37.62), 7);
    EXPECT_EQ(UtmText({55.75, 37.62}, 0), "37U 413381 6179118");
  }
}

// ---------------------------------------------------------------------------
// Every text that coord writes reads back: the forms of --to utm, mgrs and gk,
// read by ReadGridText and converted as coord converts them, lie within half
// the written step of the position, in the zone it was written in. So do the
// UTM and MGRS texts written again from those readings, in their own zone, as
// coord writes a grid text given as a grid.

// Random positions, half of them at or within a hair of the places where
// the rules change: poles, the UTM/UPS limits and the slack of the bands
// beyond them, band and zone edges (Norway and Svalbard too), the equator,
// the antimeridian and the meridians that split UPS into its letters.
class EdgeRandom {
 public:
  explicit EdgeRandom(std::uint64_t seed) : random_(seed) {}

  double Uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random_);
  }
  int Integer(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  double Latitude() {
    static constexpr double kEdges[] = {90,  -90, 84,  84.001, -80, -80.001, 80,   72,   64,  56,
                                        48,  40,  32,  24,     16,  8,       0,    -8,   -16, -24,
                                        -32, -40, -48, -56,    -64, -72,     89.9, -89.9};
    return std::clamp(Near(kEdges, 90), -90.0, 90.0);
  }
  double Longitude() {
    static constexpr double kEdges[] = {-180, 180, 0,  90, -90, 3,    9,   21,   33, 42,
                                        36,   6,   18, 12, -6,  -168, 174, -174, 168};
    const double lon = Near(kEdges, 180);
    return lon > 180 ? lon - 360 : lon < -180 ? lon + 360 : lon;
  }

 private:
  std::mt19937_64 random_;

  // Anywhere within span of 0, or near one of the edges.
  template <std::size_t N>
  double Near(const double (&edges)[N], double span) {
    if (Integer(0, 1) == 0) return Uniform(-span, span);
    const double edge = edges[Integer(0, N - 1)];
    // exactly on it, or off by 1e-12 to 1e-2 degrees either way
    if (Integer(0, 4) == 0) return edge;
    return edge + (Integer(0, 1) == 0 ? -1 : 1) * std::pow(10.0, Uniform(-12, -2));
  }
};

// What is wrong with a written text: "" if it reads back as a position of
// the system within step / 2 metres of expected in its easting and its
// northing, in expected's zone and hemisphere, and converts to latitude and
// longitude. The reading in *reading.
std::string UtmReadBackFault(const std::string& text, double step, GridSystem system,
                             const UtmPoint& expected, GridReading* reading = nullptr) {
  GridReading r;
  try {
    r = ReadGridText(text);
    GeoFromUtm(r.utm);
  } catch (const GridError& e) {
    return e.message();
  }
  const double tolerance = step / 2 + 1e-6;
  if (r.system != system || r.utm.zone != expected.zone || r.utm.north != expected.north ||
      !(std::fabs(r.utm.easting - expected.easting) <= tolerance) ||
      !(std::fabs(r.utm.northing - expected.northing) <= tolerance)) {
    return text + " reads as " + std::to_string(r.utm.zone) + (r.utm.north ? "N " : "S ") +
           Shortest(r.utm.easting) + " " + Shortest(r.utm.northing);
  }
  if (reading != nullptr) *reading = r;
  return "";
}

// The same for a Gauss-Krüger text: X and Y within step / 2 of expected's,
// in its zone, and converted to latitude and longitude.
std::string GkReadBackFault(const std::string& text, double step, const GkPoint& expected,
                            Sk42& sk42) {
  GridReading r;
  try {
    r = ReadGridText(text);
    sk42.FromGk(r.gk);
  } catch (const GridError& e) {
    return e.message();
  }
  const double tolerance = step / 2 + 1e-6;
  if (r.system != GridSystem::kGaussKruger ||
      std::floor(r.gk.y / 1e6) != std::floor(expected.y / 1e6) ||
      !(std::fabs(r.gk.x - expected.x) <= tolerance) ||
      !(std::fabs(r.gk.y - expected.y) <= tolerance)) {
    return text + " reads as X=" + Shortest(r.gk.x) + " Y=" + Shortest(r.gk.y);
  }
  return "";
}

TEST(GridsRoundTrip, EveryWrittenTextReadsBackWithinItsStepInItsZone) {
  EdgeRandom random(20261213);
  Sk42 sk42;
  for (int n = 0; n < 100000 && !HasFailure(); ++n) {
    const GeoPoint p{random.Latitude(), random.Longitude()};
    const int decimals = random.Integer(0, 3);
    const int pairs = random.Integer(1, 5);
    const double step = std::pow(10.0, -decimals), square = std::pow(10.0, 5 - pairs);

    // --to utm and --to mgrs from latitude and longitude.
    const UtmPoint utm = UtmFromGeo(p);
    GridReading readings[2];
    EXPECT_EQ(UtmReadBackFault(UtmText(p, decimals), step, GridSystem::kUtm, utm, &readings[0]), "")
        << LatLonLine(p);
    EXPECT_EQ(UtmReadBackFault(MgrsText(p, pairs), square, GridSystem::kMgrs, utm, &readings[1]),
              "")
        << LatLonLine(p);

    // --to gk: the longitude moved into the Gauss-Krüger zones, 18°E to 168°W.
    double lon = p.longitude;
    if (lon >= -168 && lon < 18) lon = std::remainder(lon + 186, 360.0);
    if (lon < -168 || lon >= 18) {
      const GkPoint gk = sk42.ToGk({p.latitude, lon});
      EXPECT_EQ(GkReadBackFault(GkText(gk, decimals), step, gk, sk42), "")
          << p.latitude << " " << lon;
    }

    // One of those readings, or the position in the UTM zone of its
    // longitude or one beside it (as a text may give it, beyond the bands
    // too), written in its zone.
    UtmPoint given = readings[random.Integer(0, 1)].utm;
    const int shift = random.Integer(-1, 1);
    if (utm.zone == 0 || shift != 0) {
      const int column = static_cast<int>(std::floor((p.longitude + 180) / 6)) + shift;
      double gamma = 0, k = 0;
      try {
        GeographicLib::UTMUPS::Forward(p.latitude, p.longitude, given.zone, given.north,
                                       given.easting, given.northing, gamma, k,
                                       (column % 60 + 60) % 60 + 1);
        char text[80];
        std::snprintf(text, sizeof text, "%02d%c %.3f %.3f", given.zone, given.north ? 'N' : 'S',
                      given.easting, given.northing);
        given = ReadGridText(text).utm;
      } catch (const std::exception&) {
        continue;  // too far from that zone, or beyond the ranges of a UTM text
      }
    }
    EXPECT_EQ(UtmReadBackFault(UtmTextInZone(given, decimals), step, GridSystem::kUtm, given), "")
        << LatLonLine(p);
    EXPECT_EQ(UtmReadBackFault(MgrsTextInZone(given, pairs), square, GridSystem::kMgrs, given), "")
        << LatLonLine(p);
  }
}

TEST(GridsConversions, PositionsNoGridHoldsAreErrors) {
  Sk42 sk42;
  EXPECT_THROW(UtmText({91, 0}, 0), GridError);
  EXPECT_THROW(UtmText({std::nan(""), 0}, 0), GridError);
  EXPECT_THROW(MgrsText({55, 37}, 0), GridError);
  EXPECT_THROW(MgrsText({55, 37}, 6), GridError);
  EXPECT_THROW(UtmText({55, 37}, 4), GridError);
  EXPECT_THROW(sk42.ToGk({55, 10}), GridError);
  EXPECT_THROW(sk42.FromGk({6182350, 3412640}), GridError);
  EXPECT_THROW(sk42.ToWgs84({95, 37}), GridError);
}

}  // namespace
}  // namespace vistopa
