#include "cli/options.h"

#include <algorithm>
#include <cstddef>

namespace vistopa::cli {
namespace {

// The text with A to Z as a to z, whatever the locale.
std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// "-inf", "-infinity", "-nan", "-nan(...)" in any case: what C reads as a
// negative infinity or a NaN, which format and dd2dms take as operands.
bool IsNumberWord(std::string_view text) {
  const std::string word = AsciiLower(text.substr(1));
  return word == "inf" || word == "infinity" || word == "nan" ||
         (word.starts_with("nan(") && word.ends_with(")"));
}

bool IsLatinLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool LooksLikeOption(std::string_view text) {
  if (text.size() > 2 && text.starts_with("--")) return true;
  return text.size() > 1 && text[0] == '-' && IsLatinLetter(text[1]) && !IsNumberWord(text);
}

// "a", "a or b", "a, b or c".
std::string JoinValues(std::span<const std::string_view> values) {
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += i + 1 == values.size() ? " or " : ", ";
    text += values[i];
  }
  return text;
}

std::string Takes(const OptionRule& rule) {
  return rule.takes.empty() ? JoinValues(rule.values) : std::string(rule.takes);
}

std::string Needs(const OptionRule& rule) {
  if (!rule.needs.empty()) return std::string(rule.needs);
  return rule.values.empty() && rule.takes.empty() ? "a value" : Takes(rule);
}

// Reads one option, args[i], with its value; moves i to the value when it
// is the next word. Returns the problem for a usage error, empty if none.
std::string ReadOption(std::span<const std::string_view> args, std::size_t& i,
                       std::span<const OptionRule> options, CommandLine& commandLine) {
  const std::string_view text = args[i];
  const std::size_t equals = text.starts_with("--") ? text.find('=') : std::string_view::npos;
  const std::string_view name = text.substr(0, equals);
  if (name == "--help" || name == "-h") {
    if (equals != std::string_view::npos) return std::string(name) + " takes no value";
    if (args.size() > 1) return std::string(name) + " takes no other operands";
    commandLine.help = true;
    return {};
  }
  const auto rule = std::find_if(options.begin(), options.end(),
                                 [name](const OptionRule& o) { return o.name == name; });
  if (rule == options.end()) return "unknown option \"" + std::string(text) + "\"";
  if (commandLine.Value(name)) return std::string(name) + " given twice";
  std::string_view value;
  if (equals != std::string_view::npos) {
    value = text.substr(equals + 1);
  } else if (i + 1 < args.size()) {
    value = args[++i];
  } else {
    return std::string(name) + " needs " + Needs(*rule);
  }
  if (!rule->values.empty() &&
      std::find(rule->values.begin(), rule->values.end(), value) == rule->values.end()) {
    return std::string(name) + " takes " + Takes(*rule) + ", not \"" + std::string(value) + "\"";
  }
  commandLine.options.emplace_back(name, value);
  return {};
}

}  // namespace

std::optional<std::string_view> CommandLine::Value(std::string_view name) const {
  for (const auto& [given, value] : options) {
    if (given == name) return value;
  }
  return std::nullopt;
}

CommandLine ReadArguments(std::span<const std::string_view> args,
                          std::span<const OptionRule> options) {
  CommandLine commandLine;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--") {
      commandLine.operands.insert(commandLine.operands.end(),
                                  args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    }
    if (!LooksLikeOption(arg)) {
      commandLine.operands.push_back(arg);
      continue;
    }
    commandLine.problem = ReadOption(args, i, options, commandLine);
    if (!commandLine.problem.empty()) break;
  }
  return commandLine;
}

}  // namespace vistopa::cli
