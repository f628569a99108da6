// The examples of storage/path.h, one row each.
#include "storage/path.h"

#include <gtest/gtest.h>

#include <string_view>

namespace vistopa {
namespace {

// The rows cover a nested path, a bare name, a name right under the root and a trailing slash,
// which leaves an empty last component.
TEST(Path, SplitsAtTheLastSlash) {
  struct Row {
    std::string_view path, folder, last;
  };
  constexpr Row kRows[] = {
      {"notes/trip.wpt", "notes", "trip.wpt"},
      {"trip.wpt", ".", "trip.wpt"},
      {"/trip.wpt", "/", "trip.wpt"},
      {"a/b/", "a/b", ""},
  };
  for (const Row& row : kRows) {
    // Streaming the path names the failing row.
    EXPECT_EQ(FolderOf(row.path), row.folder) << row.path;
    EXPECT_EQ(LastComponentOf(row.path), row.last) << row.path;
  }
}

}  // namespace
}  // namespace vistopa
