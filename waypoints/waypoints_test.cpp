#include "waypoints/waypoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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

}  // namespace
}  // namespace vistopa
