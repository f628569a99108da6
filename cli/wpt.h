// vistopa-cli wpt: builds a waypoint file (OziExplorer or GPX) from
// tab-separated lines.
#pragma once

#include <span>
#include <string_view>

namespace vistopa::cli {

// The usage lines of the subcommand, for --help.
extern const std::string_view WptUsage;

// Runs the subcommand with the operands after "wpt", reading standard input
// and writing standard output and standard error. Returns the exit status
// (0 done, 1 bad input or a failed write, 2 usage error).
int RunWptCommand(std::span<const std::string_view> operands);

}  // namespace vistopa::cli
