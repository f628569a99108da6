// How every subcommand of vistopa-cli reads its command line.
//
// A command declares its options in a table (at namespace scope: the table
// and its lists of values must outlive the call) and reads its arguments with
// one call:
//
//   constexpr std::string_view kNorths[] = {"true", "grid", "magnetic"};
//   constexpr OptionRule kDistanceOptions[] = {
//       {.name = "--north", .values = kNorths},
//       {.name = "--date", .needs = "a date, YYYY-MM-DD"},
//       {.name = "--from"},
//   };
//   ...
//   CommandLine commandLine;
//   if (const auto status = ReadCommandLine("distance", args, kDistanceOptions, commandLine))
//     return *status;  // its help printed (0), or a usage error reported (2)
//   commandLine.Value("--north")  // std::optional<std::string_view>: "grid"
//   commandLine.operands          // the operands, in their order
//
// The reader checks a value against the option's list ("--north takes true,
// grid or magnetic, not "up""); a value that no list holds, such as a date,
// the command checks itself and reports with UsageError (usage.h).
//
// The rules, the same for every command:
// - An option is a text that starts with "--" and has more after it, or "-"
//   and a Latin letter. Anything else is an operand: a negative number
//   ("-33.5", "-33°52′S", "-0,5", "-.5", and C's "-inf", "-infinity",
//   "-nan" and "-nan(...)", in any case), "-" alone, an empty text.
// - Every option takes a value, as "--opt VALUE" or "--opt=VALUE" (a letter
//   option only as "-o VALUE"). The word after an option is its value,
//   whatever it looks like ("-o -x.wpt"). An option given twice, one without
//   its value, a value the option does not take, and an unknown option (no
//   abbreviations) are usage errors.
// - Options may stand before, between and after the operands; "--" ends them,
//   and every word after it is an operand.
// - "-h" or "--help" alone asks for the command's help; with anything else
//   it is a usage error.
//
// The examples below read their arguments with these options: --to (dd, dms
// or mgrs), --scale (any value) and -o (needs a file name). The arguments
// are written as a shell would take them; the result names the options given,
// as NAME=VALUE, then the operands, or the usage error.
// BEGIN EXAMPLES
//   --to mgrs 55.75 37.62        -> options --to=mgrs, operands 55.75 37.62
//   --to=mgrs "55.75 37.62"      -> options --to=mgrs, operands "55.75 37.62"
//   55.75 --to dms 37.62         -> options --to=dms, operands 55.75 37.62
//   -o trip.wpt --scale=1:100000 -> options -o=trip.wpt --scale=1:100000
//   --scale= -o -x.wpt           -> options --scale= -o=-x.wpt
//   --to dms -- --scale -o       -> options --to=dms, operands --scale -o
//   -33.5 151                    -> operands -33.5 151
//   "-33.5 151" -33°52′S -0,5 -.5 -> operands "-33.5 151" -33°52′S -0,5 -.5
//   -inf -NaN -Infinity -nan(1)  -> operands -inf -NaN -Infinity -nan(1)
//   - ""                         -> operands - ""
//   -ю -° --                     -> operands -ю -°
//   -h                           -> help
//   --help                       -> help
//   -- --help                    -> operands --help
//   --help 55                    -> usage error: --help takes no other operands
//   55 -h                        -> usage error: -h takes no other operands
//   --help=x                     -> usage error: --help takes no value
//   --bogus 55                   -> usage error: unknown option "--bogus"
//   --bogus --to dd              -> usage error: unknown option "--bogus"
//   55 -x                        -> usage error: unknown option "-x"
//   -info                        -> usage error: unknown option "-info"
//   --sc 1000                    -> usage error: unknown option "--sc"
//   -o=trip.wpt                  -> usage error: unknown option "-o=trip.wpt"
//   -otrip.wpt                   -> usage error: unknown option "-otrip.wpt"
//   --                           -> nothing
//   --to                         -> usage error: --to needs dd, dms or mgrs
//   --scale                      -> usage error: --scale needs a value
//   55 -o                        -> usage error: -o needs a file name
//   --to dd --to=dms             -> usage error: --to given twice
//   --to x                       -> usage error: --to takes dd, dms or mgrs, not "x"
//   --to=                        -> usage error: --to takes dd, dms or mgrs, not ""
//   --to -- 55                   -> usage error: --to takes dd, dms or mgrs, not "--"
// END EXAMPLES
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/usage.h"

namespace vistopa::cli {

// One option of a command. Every option takes a value and may be given once.
struct OptionRule {
  std::string_view name;                          // "--to", or "-" and a letter: "-o"
  std::span<const std::string_view> values = {};  // the values it takes; empty: any
  // What it takes, for "NAME takes <takes>, not "VALUE"": by default its
  // values, "a or b", "a, b or c".
  std::string_view takes = {};
  // What it needs, for "NAME needs <needs>" when the value is missing: by
  // default what it takes, or "a value" for an option that takes any.
  std::string_view needs = {};
};

// --encoding utf-8|cp1251, of wpt and list: the encoding of a waypoint file.
inline constexpr std::string_view kWaypointEncodings[] = {"utf-8", "cp1251"};
inline constexpr OptionRule kEncodingOption = {
    .name = "--encoding", .values = kWaypointEncodings, .needs = "a value"};

// What a command line holds, or why it is wrong.
struct CommandLine {
  std::vector<std::pair<std::string_view, std::string_view>> options;  // name, value; as given
  std::vector<std::string_view> operands;
  bool help = false;    // -h or --help, alone
  std::string problem;  // a usage error when not empty

  // The value of the option of that name, if it was given.
  std::optional<std::string_view> Value(std::string_view name) const;
};

// Reads args (the words after the command's name) by the rules above. The
// views point into args.
CommandLine ReadArguments(std::span<const std::string_view> args,
                          std::span<const OptionRule> options);

// ReadArguments, and what follows from it for the command of that name: on
// -h or --help, prints its help and returns 0 (or throws OutputError); on a
// usage error, reports it (UsageError) and returns 2; otherwise returns
// nothing, and the command runs with commandLine.
inline std::optional<int> ReadCommandLine(std::string_view command,
                                          std::span<const std::string_view> args,
                                          std::span<const OptionRule> options,
                                          CommandLine& commandLine) {
  commandLine = ReadArguments(args, options);
  if (!commandLine.problem.empty()) return UsageError(command, commandLine.problem);
  if (commandLine.help) return PrintCommandHelp(command);
  return std::nullopt;
}

}  // namespace vistopa::cli
