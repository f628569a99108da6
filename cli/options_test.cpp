// The command-line reader gives every worked example of its header.
#include "cli/options.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/header_examples.h"

namespace vistopa::cli {
namespace {

// The options of the header's examples.
constexpr std::string_view kForms[] = {"dd", "dms", "mgrs"};
// The same three options the header's examples assume: --to with a list of values, so its errors
// read "dd, dms or mgrs"; --scale with no list, so a missing value reads "needs a value"; and -o
// with its own needs text.
constexpr OptionRule kExampleOptions[] = {
    {.name = "--to", .values = kForms},
    {.name = "--scale"},
    {.name = "-o", .needs = "a file name"},
};

// One header example: the words as a shell would pass them after the command name, and the result
// as Describe writes it.
struct Example {
  std::vector<std::string_view> args;
  std::string result;
};

const std::vector<Example>& HeaderExamples() {
  // The args views point at string literals, which last for the whole program, so the views a
  // CommandLine keeps into them stay valid. The order must match the header's, since the first
  // test compares the two lists in order.
  static const std::vector<Example> examples = {
      {{"--to", "mgrs", "55.75", "37.62"}, "options --to=mgrs, operands 55.75 37.62"},
      {{"--to=mgrs", "55.75 37.62"}, "options --to=mgrs, operands \"55.75 37.62\""},
      {{"55.75", "--to", "dms", "37.62"}, "options --to=dms, operands 55.75 37.62"},
      {{"-o", "trip.wpt", "--scale=1:100000"}, "options -o=trip.wpt --scale=1:100000"},
      {{"--scale=", "-o", "-x.wpt"}, "options --scale= -o=-x.wpt"},
      {{"--to", "dms", "--", "--scale", "-o"}, "options --to=dms, operands --scale -o"},
      {{"-33.5", "151"}, "operands -33.5 151"},
      {{"-33.5 151", "-33°52′S", "-0,5", "-.5"}, "operands \"-33.5 151\" -33°52′S -0,5 -.5"},
      {{"-inf", "-NaN", "-Infinity", "-nan(1)"}, "operands -inf -NaN -Infinity -nan(1)"},
      {{"-", ""}, "operands - \"\""},
      {{"-ю", "-°", "--"}, "operands -ю -°"},
      {{"-h"}, "help"},
      {{"--help"}, "help"},
      {{"--", "--help"}, "operands --help"},
      {{"--help", "55"}, "usage error: --help takes no other operands"},
      {{"55", "-h"}, "usage error: -h takes no other operands"},
      {{"--help=x"}, "usage error: --help takes no value"},
      {{"--bogus", "55"}, "usage error: unknown option \"--bogus\""},
      {{"--bogus", "--to", "dd"}, "usage error: unknown option \"--bogus\""},
      {{"55", "-x"}, "usage error: unknown option \"-x\""},
      {{"-info"}, "usage error: unknown option \"-info\""},
      {{"--sc", "1000"}, "usage error: unknown option \"--sc\""},
      {{"-o=trip.wpt"}, "usage error: unknown option \"-o=trip.wpt\""},
      {{"-otrip.wpt"}, "usage error: unknown option \"-otrip.wpt\""},
      {{"--"}, "nothing"},
      {{"--to"}, "usage error: --to needs dd, dms or mgrs"},
      {{"--scale"}, "usage error: --scale needs a value"},
      {{"55", "-o"}, "usage error: -o needs a file name"},
      {{"--to", "dd", "--to=dms"}, "usage error: --to given twice"},
      {{"--to", "x"}, "usage error: --to takes dd, dms or mgrs, not \"x\""},
      {{"--to="}, "usage error: --to takes dd, dms or mgrs, not \"\""},
      {{"--to", "--", "55"}, "usage error: --to takes dd, dms or mgrs, not \"--\""},
  };
  return examples;
}

// An argument as a shell takes it: in quotes when empty or holding a blank.
std::string Quoted(std::string_view arg) {
  // Quotes go only around an empty word or one with a space: "55.75 37.62" becomes "\"55.75
  // 37.62\"" and "" becomes "\"\"". A word with a tab is left unquoted.
  if (!arg.empty() && arg.find(' ') == std::string_view::npos) return std::string(arg);
  std::string text = "\"";
  text.append(arg).append("\"");
  return text;
}

std::string Joined(const std::vector<std::string_view>& args) {
  std::string text;
  // Quoted never returns an empty text, so text.empty() is true only before the first word, and a
  // blank goes before every word but the first.
  for (const std::string_view arg : args) text.append(text.empty() ? "" : " ").append(Quoted(arg));
  return text;
}

// What the reader made of the arguments, as the examples write it.
std::string Describe(const CommandLine& line) {
  // A problem is checked before help, so an error shows even when help was also set before it.
  if (!line.problem.empty()) return "usage error: " + line.problem;
  if (line.help) return "help";
  std::string options;
  // Options come out as NAME=VALUE in the order given; an empty value shows as "--scale=".
  for (const auto& [name, value] : line.options)
    options.append(options.empty() ? "" : " ").append(name).append("=").append(value);
  const std::string operands = Joined(line.operands);
  // Only an empty argument list or "--" alone, with nothing after it, reaches "nothing".
  if (options.empty() && operands.empty()) return "nothing";
  if (options.empty()) return "operands " + operands;
  if (operands.empty()) return "options " + options;
  return "options " + options + ", operands " + operands;
}

// Rebuilds each example as "ARGS -> RESULT" and compares the list with the examples documented in
// the header, so an example added to one and not the other fails.
TEST(OptionsHeader, ListsExactlyTheExamplesThatRun) {
  std::vector<std::string> run;
  for (const Example& e : HeaderExamples())
    run.push_back(test_examples::NormalisedExample(Joined(e.args) + " -> " + e.result));
  EXPECT_EQ(test_examples::DocumentedExamples(VISTOPA_OPTIONS_HEADER), run);
}

TEST(OptionsHeader, EveryExampleGivesItsResult) {
  // The joined arguments in the failure message tell which example went wrong.
  for (const Example& e : HeaderExamples())
    EXPECT_EQ(Describe(ReadArguments(e.args, kExampleOptions)), e.result) << Joined(e.args);
}

// Value finds an option whether it was given as "--opt VALUE" or "--opt=VALUE", and gives nullopt
// for one that was not given.
TEST(Options, ValueLooksUpTheOptionGiven) {
  const std::string_view args[] = {"--scale", "1:100000", "--to=dd"};
  const CommandLine line = ReadArguments(args, kExampleOptions);
  EXPECT_EQ(line.Value("--scale"), "1:100000");
  EXPECT_EQ(line.Value("--to"), "dd");
  EXPECT_EQ(line.Value("-o"), std::nullopt);
}

}  // namespace
}  // namespace vistopa::cli
