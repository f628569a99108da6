// What the subcommands of vistopa-cli share about their command line.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vistopa::cli {

// Reports a usage error on standard error: "vistopa-cli: <command>: <problem>"
// (without "<command>: " for an empty command), then the usage of the
// command, or of every command. Returns the exit status 2.
int UsageError(std::string_view command, std::string_view problem);

// Prints the usage and help lines of one command on standard output (its
// --help). Throws OutputError when that fails. Returns the exit status 0.
int PrintCommandHelp(std::string_view command);

// Takes the value of the option at operands[i] into value and moves i to
// it; allowed, when not empty, lists the values it may have. Returns the
// problem for a usage error ("--encoding given twice", "--encoding needs a
// value", "--encoding takes utf-8 or cp1251, not \"x\"").
inline std::optional<std::string> TakeOptionValue(std::span<const std::string_view> operands,
                                                  std::size_t& i, std::optional<std::string>& value,
                                                  std::initializer_list<std::string_view> allowed) {
  const std::string option(operands[i]);
  if (value) return option + " given twice";
  if (i + 1 == operands.size()) return option + " needs a value";
  const std::string_view given = operands[++i];
  if (allowed.size() > 0 && std::find(allowed.begin(), allowed.end(), given) == allowed.end()) {
    std::string names;
    for (const std::string_view name : allowed)
      names += (names.empty() ? "" : " or ") + std::string(name);
    return option + " takes " + names + ", not \"" + std::string(given) + "\"";
  }
  value = std::string(given);
  return std::nullopt;
}

}  // namespace vistopa::cli
