// Arbitrary bytes into ReadGridText: it must give no grid, or a position
// that converts to latitude and longitude within their ranges (UTM, MGRS) or
// lies in a Gauss-Krüger zone 4 to 32 within reach of the poles, or raise
// GridError whose message ends with the text; never anything else.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "grids/grids.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s: \"%.*s\"\n", what, static_cast<int>(text.size()), text.data());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const vistopa::GridReading r = vistopa::ReadGridText(text);
    switch (r.system) {
      case vistopa::GridSystem::kNone:
        break;
      case vistopa::GridSystem::kUtm:
      case vistopa::GridSystem::kMgrs: {
        const vistopa::GeoPoint p = vistopa::GeoFromUtm(r.utm);
        if (!(std::fabs(p.latitude) <= 90) || !(std::fabs(p.longitude) <= 180)) {
          Fail("out of range", text);
        }
        break;
      }
      case vistopa::GridSystem::kGaussKruger: {
        const double zone = vistopa::GkZoneOf(r.gk);
        // X reaches a pole, 10,002,137.5 m, either side of the equator.
        if (!(zone >= 4 && zone <= 32) || !(std::fabs(r.gk.x) <= 10003e3)) Fail("gk range", text);
        break;
      }
    }
  } catch (const vistopa::GridError& e) {
    const std::string tail = " in \"" + std::string(text) + "\"";
    const std::string& m = e.message();
    if (m.size() <= tail.size() || m.compare(m.size() - tail.size(), tail.size(), tail) != 0) {
      Fail("message without the text", text);
    }
  }
  return 0;
}
