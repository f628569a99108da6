// The worked examples that a header lists between the lines
// "// BEGIN EXAMPLES" and "// END EXAMPLES", for the test that checks that
// the header lists exactly the examples it runs.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace vistopa::test_examples {

inline std::string TrimBlanks(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

// An example line without the blanks that align it: "input -> result".
// A line without " -> " (a heading) is only trimmed.
inline std::string NormalisedExample(std::string_view line) {
  const auto arrow = line.rfind(" -> ");
  if (arrow == std::string_view::npos) return TrimBlanks(line);
  return TrimBlanks(line.substr(0, arrow)) + " -> " + TrimBlanks(line.substr(arrow + 4));
}

// An error as the examples write it: "error: <problem>" for the message
// "<problem> in "<text>"" that names the text it was raised for; any other
// message is kept whole after "error: ".
inline std::string ErrorExample(std::string_view message, std::string_view text) {
  const std::string tail = " in \"" + std::string(text) + "\"";
  if (message.size() > tail.size() && message.ends_with(tail)) message.remove_suffix(tail.size());
  return "error: " + std::string(message);
}

// The example block of the header at path, each line without its "// " and
// normalised. A line of the block that is no comment is a failure.
inline std::vector<std::string> DocumentedExamples(const char* path) {
  std::ifstream header(path);
  if (!header) ADD_FAILURE() << "cannot open " << path;
  std::vector<std::string> documented;
  bool inBlock = false;
  for (std::string line; std::getline(header, line);) {
    if (line == "// BEGIN EXAMPLES") {
      inBlock = true;
    } else if (line == "// END EXAMPLES") {
      inBlock = false;
    } else if (inBlock) {
      if (line.rfind("// ", 0) != 0) ADD_FAILURE() << "not a comment: " << line;
      documented.push_back(NormalisedExample(std::string_view(line).substr(3)));
    }
  }
  return documented;
}

}  // namespace vistopa::test_examples
