// What the subcommands of vistopa-cli share about their command line.
#pragma once

#include <string_view>

namespace vistopa::cli {

// Reports a usage error on standard error: "vistopa-cli: <command>: <problem>"
// (without "<command>: " for an empty command), then the usage of the
// command, or of every command. Returns the exit status 2.
int UsageError(std::string_view command, std::string_view problem);

// Prints the usage and help lines of one command on standard output (its
// --help). Throws OutputError when that fails. Returns the exit status 0.
int PrintCommandHelp(std::string_view command);

}  // namespace vistopa::cli
