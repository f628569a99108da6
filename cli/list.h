// vistopa-cli list: the waypoints of OziExplorer waypoint files, as the
// tab-separated lines that vistopa-cli wpt takes. Without --encoding, a file
// is read as GuessEncoding (waypoints/cp1251.h) finds it: valid UTF-8 as
// UTF-8, a file with a line of UTF-8 text but bytes that are no UTF-8 not at
// all (damaged UTF-8: an error naming its first such line), others as cp1251.
#pragma once

#include <span>
#include <string_view>

namespace vistopa::cli {

// The usage lines of the subcommand, for --help.
extern const std::string_view ListUsage;

// Runs the subcommand with the operands after "list". Returns the exit
// status (0 done, 1 a bad line or file, 2 usage error).
int RunListCommand(std::span<const std::string_view> operands);

}  // namespace vistopa::cli
