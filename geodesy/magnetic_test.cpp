#include "geodesy/magnetic.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace vistopa {
namespace {

constexpr double kRadian = M_PI / 180;

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// NOAA's test values published with WMM2025: decimal year, height (km),
// latitude, longitude, X, Y, Z, H, F (nT), inclination, declination (°).
struct NoaaValue {
  double year, heightKm, latitude, longitude;
  double x, y, z, h, f, inclination, declination;
};
const NoaaValue kNoaa[] = {
    {2025.0, 0, 80, 0, 6521.6, 145.9, 54791.5, 6523.2, 55178.5, 83.21, 1.28},
    {2025.0, 0, 0, 120, 39677.8, -109.6, -10580.2, 39677.9, 41064.3, -14.93, -0.16},
    {2025.0, 0, -80, 240, 6117.5, 15751.9, -52022.5, 16898.1, 54698.2, -72.00, 68.78},
    {2025.0, 100, 80, 0, 6216.0, 92.4, 52598.8, 6216.7, 52964.9, 83.26, 0.85},
    {2025.0, 100, 0, 120, 37688.6, -96.2, -10152.1, 37688.7, 39032.1, -15.08, -0.15},
    {2025.0, 100, -80, 240, 5907.6, 14780.3, -49540.7, 15917.1, 52035.0, -72.19, 68.21},
    {2027.5, 0, 80, 0, 6500.8, 294.5, 54869.4, 6507.5, 55253.9, 83.24, 2.59},
    {2027.5, 0, 0, 120, 39701.6, -167.4, -10381.8, 39702.0, 41036.9, -14.65, -0.24},
    {2027.5, 0, -80, 240, 6200.7, 15730.3, -51783.7, 16908.3, 54474.2, -71.92, 68.49},
    {2027.5, 100, 80, 0, 6196.7, 233.8, 52670.5, 6201.1, 53034.3, 83.29, 2.16},
    {2027.5, 100, 0, 120, 37711.5, -148.7, -9969.8, 37711.8, 39007.4, -14.81, -0.23},
    {2027.5, 100, -80, 240, 5984.0, 14760.1, -49317.7, 15927.0, 51825.7, -72.10, 67.93},
};

using FieldFunction = std::function<MagneticFieldValues(GeoPoint, double height, double year)>;

// The values of the list that the field misses at their printed digits
// (0.1 nT, 0.01°), as "<row> <quantity>"; empty when all agree. yearShift
// moves the time the field is asked for.
std::vector<std::string> NoaaMisses(const FieldFunction& field, double yearShift = 0) {
  std::vector<std::string> misses;
  for (std::size_t row = 0; row < std::size(kNoaa); ++row) {
    const NoaaValue& t = kNoaa[row];
    const MagneticFieldValues v =
        field({t.latitude, t.longitude}, t.heightKm * 1000, t.year + yearShift);
    const struct {
      const char* name;
      double got, published, half;
    } checks[] = {
        {"X", v.north, t.x, 0.05},
        {"Y", v.east, t.y, 0.05},
        {"Z", v.down, t.z, 0.05},
        {"H", v.horizontal, t.h, 0.05},
        {"F", v.total, t.f, 0.05},
        {"I", v.inclination, t.inclination, 0.005},
        {"D", v.declination, t.declination, 0.005},
    };
    for (const auto& c : checks) {
      // Half a unit of the last printed digit, and a hair for the decimal
      // text of the published value.
      if (!(std::fabs(c.got - c.published) <= c.half * 1.0001)) {
        misses.push_back(std::to_string(row) + " " + c.name + " " + std::to_string(c.got));
      }
    }
  }
  return misses;
}

// A second computation of the field, written from the model's definition
// and nothing of GeographicLib: the potential
//   V = a sum_n (a/r)^(n+1) sum_m (g cos m lambda + h sin m lambda) P_n^m(sin phi')
// with Schmidt semi-normalised P_n^m in geocentric co-ordinates, its
// gradient by central differences, turned from the geocentric to the
// geodetic vertical.
MagneticFieldValues SecondComputation(const WmmTable& table, GeoPoint p, double height,
                                      double year) {
  constexpr double a = 6371200.0;  // the model's reference radius
  constexpr double wgsA = 6378137.0, wgsF = 1 / 298.257223563;
  const double e2 = wgsF * (2 - wgsF);
  const double phi = p.latitude * kRadian, lambda = p.longitude * kRadian;
  const double n = wgsA / std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi));
  const double rho = (n + height) * std::cos(phi), z = (n * (1 - e2) + height) * std::sin(phi);
  const double r = std::hypot(rho, z), phiC = std::atan2(z, rho);
  const double dt = year - table.epoch;
  const int degree = table.degree;

  auto potential = [&](double rr, double ph, double la) {
    const double x = std::sin(ph), c = std::cos(ph);
    std::vector<std::vector<double>> pnm(degree + 1, std::vector<double>(degree + 1, 0.0));
    pnm[0][0] = 1;
    for (int nn = 1; nn <= degree; ++nn) {
      pnm[nn][nn] = nn == 1 ? c : std::sqrt((2.0 * nn - 1) / (2.0 * nn)) * c * pnm[nn - 1][nn - 1];
      for (int m = 0; m < nn; ++m) {
        const double before = nn >= 2 ? pnm[nn - 2][m] : 0.0;
        pnm[nn][m] = ((2.0 * nn - 1) * x * pnm[nn - 1][m] -
                      std::sqrt(static_cast<double>((nn - 1 + m) * (nn - 1 - m))) * before) /
                     std::sqrt(static_cast<double>((nn + m) * (nn - m)));
      }
    }
    double v = 0;
    for (const WmmTerm& t : table.terms) {
      const double g = t.g + dt * t.gPerYear, h = t.h + dt * t.hPerYear;
      v += std::pow(a / rr, t.n + 1) * (g * std::cos(t.m * la) + h * std::sin(t.m * la)) *
           pnm[t.n][t.m];
    }
    return a * v;
  };
  const double dr = 1.0, da = 1e-6;
  const double dVdr =
      (potential(r + dr, phiC, lambda) - potential(r - dr, phiC, lambda)) / (2 * dr);
  const double dVdphi =
      (potential(r, phiC + da, lambda) - potential(r, phiC - da, lambda)) / (2 * da);
  const double dVdlambda =
      (potential(r, phiC, lambda + da) - potential(r, phiC, lambda - da)) / (2 * da);
  // B = -grad V: north -(1/r) dV/dphi, east -(1/(r cos phi)) dV/dlambda and
  // down dV/dr, in the geocentric frame.
  const double northC = -dVdphi / r, yc = -dVdlambda / (r * std::cos(phiC)), zc = dVdr;
  const double psi = phiC - phi;
  MagneticFieldValues v;
  v.north = northC * std::cos(psi) - zc * std::sin(psi);
  v.east = yc;
  v.down = northC * std::sin(psi) + zc * std::cos(psi);
  v.horizontal = std::hypot(v.north, v.east);
  v.total = std::hypot(v.horizontal, v.down);
  v.declination = std::atan2(v.east, v.north) / kRadian;
  v.inclination = std::atan2(v.down, v.horizontal) / kRadian;
  return v;
}

const WmmTable& Table() {
  static const WmmTable table = ReadWmmTable(ReadFile(VISTOPA_WMM_TABLE));
  return table;
}

FieldFunction ModelField(const MagneticModel& model) {
  return [&model](GeoPoint p, double h, double t) { return model.Field(p, h, t); };
}

// A folder of its own under the system's temporary folder, removed at the end.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wmm-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : "";
  }
  ~TemporaryFolder() {
    if (!path_.empty()) std::filesystem::remove_all(path_);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST(MagneticModel, TheTableIsWmm2025) {
  const WmmTable& table = Table();
  EXPECT_EQ(table.epoch, 2025.0);
  EXPECT_EQ(table.model, "WMM-2025");
  EXPECT_EQ(table.degree, 12);
  ASSERT_FALSE(table.terms.empty());
  EXPECT_EQ(table.terms[0].g, -29351.8);
  EXPECT_EQ(table.terms[0].gPerYear, 12.0);
  EXPECT_EQ(table.terms[1].h, 4545.4);
}

// GeographicLib reading the files of the build, and the second computation,
// both give NOAA's published values to their last digit.
TEST(MagneticModel, AgreesWithNoaasTestValues) {
  const MagneticModel model(VISTOPA_MAGNETIC_DIR, "wmm2025");
  EXPECT_EQ(model.Name(), "WMM2025");
  EXPECT_EQ(NoaaMisses(ModelField(model)), std::vector<std::string>{});
  const FieldFunction second = [](GeoPoint p, double h, double t) {
    return SecondComputation(Table(), p, h, t);
  };
  EXPECT_EQ(NoaaMisses(second), std::vector<std::string>{});
}

// At height 0 everywhere but near the poles, on dates across the model's
// years, the two computations agree to 0.001°.
TEST(MagneticModel, AgreesWithASecondComputation) {
  const MagneticModel model(VISTOPA_MAGNETIC_DIR, "wmm2025");
  std::mt19937_64 random(2025);
  std::uniform_real_distribution<double> latitude(-88, 88), longitude(-180, 180), year(2025, 2030);
  for (int i = 0; i < 300; ++i) {
    const GeoPoint p{latitude(random), longitude(random)};
    const double t = year(random);
    const double ours = model.Field(p, 0, t).declination;
    const double second = SecondComputation(Table(), p, 0, t).declination;
    ASSERT_NEAR(ours, second, 0.001) << p.latitude << " " << p.longitude << " " << t;
  }
}

// The NOAA comparison is strong enough to see each of these slips.
TEST(MagneticModel, NoaaValuesCatchAWrongDateCoefficientOrChange) {
  const MagneticModel model(VISTOPA_MAGNETIC_DIR, "wmm2025");
  // A date off by a month.
  EXPECT_NE(NoaaMisses(ModelField(model), 1.0 / 12), std::vector<std::string>{});

  TemporaryFolder folder;
  ASSERT_FALSE(folder.path().empty());
  auto missesOf = [&](const char* name, const std::function<void(WmmTable&)>& slip) {
    WmmTable table = Table();
    slip(table);
    WriteMagneticModelFiles(table, folder.path(), name);
    const MagneticModel altered(folder.path(), name);
    return NoaaMisses(ModelField(altered));
  };
  // The files written here from the unchanged table are good.
  EXPECT_EQ(missesOf("same", [](WmmTable&) {}), std::vector<std::string>{});
  // One coefficient of degree 4 a single nT off.
  EXPECT_NE(missesOf("coefficient", [](WmmTable& t) { t.terms[10].g += 1.0; }),
            std::vector<std::string>{});
  // An h swapped in sign.
  EXPECT_NE(missesOf("sign", [](WmmTable& t) { t.terms[3].h = -t.terms[3].h; }),
            std::vector<std::string>{});
  // The changes per year left out.
  EXPECT_NE(missesOf("still",
                     [](WmmTable& t) {
                       for (WmmTerm& term : t.terms) term.gPerYear = term.hPerYear = 0;
                     }),
            std::vector<std::string>{});
}

TEST(MagneticModel, DatesOutsideItsYearsAreErrors) {
  const MagneticModel model(VISTOPA_MAGNETIC_DIR, "wmm2025");
  EXPECT_EQ(model.YearOf({2025, 1, 1}), 2025.0);
  EXPECT_NEAR(model.YearOf({2029, 12, 31}), 2029.99726, 1e-5);
  for (const CalendarDate date : {CalendarDate{2024, 12, 31}, CalendarDate{2030, 1, 1}}) {
    try {
      model.YearOf(date);
      ADD_FAILURE() << DateText(date) << " was accepted";
    } catch (const GeodesyError& e) {
      EXPECT_EQ(e.message(), "WMM2025 is for dates from 2025-01-01 to before 2030-01-01 in \"" +
                                 DateText(date) + "\"");
    }
  }
}

// Near the north magnetic pole the compass fails: an error where the
// horizontal field is under 2000 nT, a caution under 6000 nT.
TEST(MagneticModel, BlackoutAndCautionZones) {
  const MagneticModel model(VISTOPA_MAGNETIC_DIR, "wmm2025");
  const double t = 2026.0;
  // The weakest horizontal field on a 0.25° grid north of 80°.
  GeoPoint weakest{80, 0};
  double least = 1e9;
  for (double lat = 80; lat <= 90; lat += 0.25) {
    for (double lon = -180; lon < 180; lon += 0.25) {
      const double h = model.Field({lat, lon}, 0, t).horizontal;
      if (h < least) {
        least = h;
        weakest = {lat, lon};
      }
    }
  }
  ASSERT_LT(least, kBlackoutNanotesla);
  EXPECT_THROW(DeclinationAt(model, weakest, t), GeodesyError);
  // Southward along the meridian the field grows through the caution zone.
  bool sawCaution = false, sawClear = false;
  for (double lat = weakest.latitude; lat > 60; lat -= 0.1) {
    const double h = model.Field({lat, weakest.longitude}, 0, t).horizontal;
    if (h < kBlackoutNanotesla) continue;
    const CompassDeclination d = DeclinationAt(model, {lat, weakest.longitude}, t);
    EXPECT_EQ(d.caution, h < kCautionNanotesla) << lat;
    sawCaution = sawCaution || d.caution;
    sawClear = sawClear || !d.caution;
  }
  EXPECT_TRUE(sawCaution);
  EXPECT_TRUE(sawClear);
}

TEST(MagneticModel, MissingFilesAreAnErrorNamingTheFolder) {
  try {
    const MagneticModel model("/nonexistent", "wmm2025");
    ADD_FAILURE() << "loaded";
  } catch (const GeodesyError& e) {
    EXPECT_NE(e.message().find("WMM2025 cannot be loaded from /nonexistent"), std::string::npos)
        << e.message();
  }
}

TEST(WmmTable, DamagedTablesAreRefusedNamingTheLine) {
  const std::string good = ReadFile(VISTOPA_WMM_TABLE);
  const std::string header = good.substr(0, good.find('\n') + 1);
  const std::string nines = std::string(48, '9') + "\n";
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {header + "  1  0  -29351.8       0.0       12.0        0.0\n",
       "the coefficient table has no closing line"},
      {header + "  1  1  -29351.8       0.0       12.0        0.0\n" + nines,
       "line 2 of the coefficient table: expected n 1 and m 0"},
      {header + "  1  0  -29351,8       0.0       12.0        0.0\n" + nines,
       "line 2 of the coefficient table: expected n, m, g, h and their changes per year"},
      {header + "  1  0  -29351.8       5.0       12.0        0.0\n" + nines,
       "line 2 of the coefficient table: h of order 0 is not 0"},
      {header + "  1  0  -29351.8       0.0       12.0        0.0\n" + nines,
       "the coefficient table ends inside degree 1"},
      {"WMM-2025\n", "line 1 of the coefficient table: expected the epoch, the model and its date"},
      {"", "the coefficient table is empty"},
  };
  for (const Case& c : cases) {
    try {
      ReadWmmTable(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const GeodesyError& e) {
      EXPECT_EQ(e.message(), c.message);
    }
  }
}

}  // namespace
}  // namespace vistopa
