#include "cli/wpt.h"

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <system_error>

#include "cli/stream.h"
#include "storage/linelist.h"
#include "storage/utf8.h"
#include "waypoints/waypoints.h"

namespace vistopa::cli {

const std::string_view WptUsage =
    "  wpt [-o FILE]       an OziExplorer waypoint file from standard input: one\n"
    "                      waypoint a line, its number, latitude, longitude and\n"
    "                      description separated by tabs, each taken as typed (only\n"
    "                      the line's LF or CR LF is dropped); the file (header, then\n"
    "                      a line per waypoint, CR LF after each) replaces FILE whole,\n"
    "                      or goes to standard output. A bad line is reported as\n"
    "                      \"ERROR: line N: ...\" and then nothing is written.\n";

namespace {

struct WptOptions {
  std::optional<std::string> outputFile;  // standard output when absent
  bool help = false;
};

int UsageError(std::string_view problem) {
  std::fprintf(stderr, "vistopa-cli: wpt: %.*s\n", static_cast<int>(problem.size()),
               problem.data());
  std::fwrite(WptUsage.data(), 1, WptUsage.size(), stderr);
  return 2;
}

void ReportError(std::string_view message) {
  std::fprintf(stderr, "ERROR: %.*s\n", static_cast<int>(message.size()), message.data());
}

// Parses the operands; an error text when they make no sense.
std::optional<std::string> ParseOptions(std::span<const std::string_view> operands,
                                        WptOptions& options) {
  for (std::size_t i = 0; i < operands.size(); ++i) {
    const std::string_view operand = operands[i];
    if (operand == "--help") {
      options.help = true;
    } else if (operand == "-o") {
      if (options.outputFile) return "-o given twice";
      if (i + 1 == operands.size()) return "-o needs a file name";
      options.outputFile = std::string(operands[++i]);
    } else {
      return "unexpected operand \"" + std::string(operand) + "\"";
    }
  }
  if (options.help && (options.outputFile || operands.size() > 1)) {
    return "--help takes no other operands";
  }
  return std::nullopt;
}

// The entry of one input line (its LF or CR LF already gone), or the reason
// why the line is no waypoint.
std::optional<std::string> ParseEntry(std::string_view line, WaypointEntry& entry) {
  if (ValidUtf8PrefixLength(line) != line.size()) return "not valid UTF-8";
  // An entry field holds a single line; a CR inside it would break the file.
  if (line.find('\r') != std::string_view::npos) return "a carriage return inside a field";

  std::string* const fields[] = {&entry.PointNumber, &entry.Latitude, &entry.Longitude,
                                 &entry.Description};
  std::size_t count = 0;
  for (std::size_t start = 0;; ++count) {
    const std::size_t tab = line.find('\t', start);
    const std::string_view field =
        line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
    if (count < 4) fields[count]->assign(field);
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  ++count;
  if (count != 4) {
    return "expected 4 fields separated by tabs (number, latitude, longitude, description), "
           "found " +
           std::to_string(count);
  }
  return std::nullopt;
}

}  // namespace

int RunWptCommand(std::span<const std::string_view> operands) {
  WptOptions options;
  if (const auto problem = ParseOptions(operands, options)) return UsageError(*problem);
  if (options.help) {
    std::fwrite(WptUsage.data(), 1, WptUsage.size(), stdout);
    return FinishStandardOutput();
  }

  LineList list;
  SeedWaypointList(list);
  bool allGood = true;
  try {
    LineReader in(STDIN_FILENO);
    std::string_view line;
    WaypointEntry entry;
    for (unsigned long number = 1; in.Next(line); ++number) {
      if (const auto problem = ParseEntry(line, entry)) {
        ReportError("line " + std::to_string(number) + ": " + *problem);
        allGood = false;
        continue;
      }
      if (allGood) list.AppendLine(ComposeWaypointLine(entry));
    }
  } catch (const std::system_error& e) {
    ReportError(e.what());
    return 1;
  }
  if (!allGood) return 1;  // nothing is written for a batch with a bad line

  try {
    if (options.outputFile) {
      list.WriteToFile(*options.outputFile);
    } else {
      OutputBuffer out(STDOUT_FILENO);
      out.Append(list.Text());
      try {
        out.Flush();
      } catch (const std::system_error&) {
        throw FileWriteError();
      }
    }
  } catch (const std::runtime_error& e) {  // FileCreateError, FileWriteError
    ReportError(e.what());
    return 1;
  }
  return 0;
}

}  // namespace vistopa::cli
