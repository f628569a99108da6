// Splitting a file name at its last "/", the one place that does it.
//
//   FolderOf("notes/trip.wpt") == "notes"     LastComponentOf("notes/trip.wpt") == "trip.wpt"
//   FolderOf("trip.wpt")       == "."         LastComponentOf("trip.wpt")       == "trip.wpt"
//   FolderOf("/trip.wpt")      == "/"         LastComponentOf("/trip.wpt")      == "trip.wpt"
//   FolderOf("a/b/")           == "a/b"       LastComponentOf("a/b/")           == ""
#pragma once

#include <string_view>

namespace vistopa {

// The folder part of path, without the last "/": "." for a bare name, "/"
// for a name right under the root.
constexpr std::string_view FolderOf(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// What follows the last "/" of path; the whole of a bare name.
constexpr std::string_view LastComponentOf(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace vistopa
