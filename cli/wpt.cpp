#include "cli/wpt.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/options.h"
#include "cli/stream.h"
#include "cli/usage.h"
#include "coords/coords.h"
#include "numtext/numtext.h"
#include "storage/fileio.h"
#include "storage/linelist.h"
#include "waypoints/cp1251.h"
#include "waypoints/gpx.h"
#include "waypoints/waypoints.h"

namespace vistopa::cli {

const std::string_view WptUsage =
    "  wpt [--encoding utf-8|cp1251] [--format ozi|gpx] [-o FILE]\n"
    "                      an OziExplorer waypoint file from standard input: one\n"
    "                      waypoint a line, its number, latitude, longitude and\n"
    "                      description separated by tabs, each taken as typed (only\n"
    "                      the line's LF or CR LF is dropped); the file (header, then\n"
    "                      a line per waypoint, CR LF after each) replaces FILE whole,\n"
    "                      or goes to standard output. A bad line is reported as\n"
    "                      \"ERROR: line N: ...\" and then nothing is written.\n"
    "                      A comma ends an OziExplorer field: a field with one is\n"
    "                      written as typed (as the window writes it) with a\n"
    "                      \"WARNING: line N: ...\" on standard error, exit 0.\n"
    "                      --encoding cp1251: the file in Windows-1251 (OziExplorer\n"
    "                      on a Russian Windows) instead of UTF-8; a comma in a\n"
    "                      field is an error there. --format gpx: a GPX 1.1 file\n"
    "                      instead, latitude and longitude read as coord reads\n"
    "                      them, a character that XML 1.0 forbids an error; e.g.\n"
    "                      printf '7\\t55°45′N\\t37°37′E\\tМост\\n' | vistopa-cli wpt --format "
    "gpx\n";

namespace {

constexpr std::string_view kFormats[] = {"ozi", "gpx"};
constexpr OptionRule kWptOptions[] = {
    {.name = "-o", .needs = "a file name"},
    kEncodingOption,
    {.name = "--format", .values = kFormats, .needs = "a value"},
};

struct WptOptions {
  std::optional<std::string> outputFile;  // standard output when absent
};

// One line on standard error.
void Report(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void ReportError(std::string_view message) { Report("ERROR: " + std::string(message)); }

// The entry of one input line (its line end already gone), or the reason
// why the line is no waypoint.
std::optional<std::string> ParseEntry(std::string_view line, WaypointEntry& entry) {
  // The four texts with the tabs between them: their checks hold for the
  // whole line too.
  if (const auto problem = WaypointTextProblem(line)) return problem;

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

// The entry's texts that hold a comma, for a message ("the latitude and the
// description"), or an empty text when none does. OziExplorer, GPSBabel and
// any other reader of the format end a field at a comma.
std::string FieldsWithComma(const WaypointEntry& entry) {
  const std::pair<std::string_view, const std::string*> fields[] = {
      {"number", &entry.PointNumber},
      {"latitude", &entry.Latitude},
      {"longitude", &entry.Longitude},
      {"description", &entry.Description}};
  std::vector<std::string_view> names;
  for (const auto& [name, text] : fields) {
    if (text->find(',') != std::string::npos) names.push_back(name);
  }
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += i + 1 == names.size() ? " and " : ", ";
    list += "the ";
    list += names[i];
  }
  return list;
}

// The GPX waypoint of an entry, or the reason why there is none.
std::optional<std::string> ToGpx(const WaypointEntry& entry, const NumberTextSettings& settings,
                                 std::vector<GpxWaypoint>& out) {
  GpxWaypoint w;
  try {
    w.latitude = ReadLatitude(entry.Latitude, settings);
    w.longitude = ReadLongitude(entry.Longitude, settings);
  } catch (const CoordinateError& e) {
    return e.message();
  }
  if (auto problem = GpxTextProblem(entry.PointNumber)) return "in the number, " + *problem;
  if (auto problem = GpxTextProblem(entry.Description)) return "in the description, " + *problem;
  w.name = entry.PointNumber;
  w.description = entry.Description;
  out.push_back(std::move(w));
  return std::nullopt;
}

// Writes the bytes to the file, or to standard output. Returns the exit
// status.
int Emit(const WptOptions& options, const LineList* list, std::string_view bytes) {
  try {
    if (options.outputFile) {
      if (list != nullptr) {
        list->WriteToFile(*options.outputFile);
      } else {
        ReplaceFileContents(*options.outputFile, bytes);
      }
    } else {
      // A failed write is an OutputError, reported as for every subcommand.
      OutputBuffer out(STDOUT_FILENO);
      out.Append(bytes);
      out.Flush();
    }
  } catch (const FileWriteError& e) {
    std::string message = "vistopa-cli: write error: \"" + *options.outputFile + "\": ";
    message += e.error() != 0 ? std::generic_category().message(e.error()) : e.what();
    message += '\n';
    std::fwrite(message.data(), 1, message.size(), stderr);
    return 1;
  } catch (const FileCreateError& e) {
    ReportError(e.what());
    return 1;
  }
  return 0;
}

}  // namespace

int RunWptCommand(std::span<const std::string_view> args) {
  CommandLine commandLine;
  if (const auto status = ReadCommandLine("wpt", args, kWptOptions, commandLine)) return *status;
  if (!commandLine.operands.empty())
    return UsageError("wpt",
                      "unexpected operand \"" + std::string(commandLine.operands.front()) + "\"");
  WptOptions options;
  if (const auto file = commandLine.Value("-o")) options.outputFile = std::string(*file);
  const bool cp1251 = commandLine.Value("--encoding") == "cp1251";
  const bool gpx = commandLine.Value("--format") == "gpx";
  if (gpx && cp1251) {
    return UsageError("wpt",
                      "--encoding cp1251 is for the OziExplorer format; GPX is always UTF-8");
  }
  const NumberTextSettings settings = WindowNumberTextSettings();

  LineList list;
  SeedWaypointList(list);
  std::vector<GpxWaypoint> gpxWaypoints;
  bool allGood = true;
  try {
    LineReader in(STDIN_FILENO);
    std::string_view line;
    WaypointEntry entry;
    for (unsigned long number = 1; in.Next(line); ++number) {
      auto problem = ParseEntry(line, entry);
      if (!problem && gpx) problem = ToGpx(entry, settings, gpxWaypoints);
      if (!problem && !gpx) {
        if (const std::string commas = FieldsWithComma(entry); !commas.empty()) {
          if (cp1251) {
            problem = "a comma in " + commas + ": OziExplorer would end the field there";
          } else {
            // The window's bytes, kept; but the file does not read back as typed.
            Report("WARNING: line " + std::to_string(number) + ": a comma in " + commas +
                   ": OziExplorer and other readers end the field there");
          }
        }
      }
      if (problem) {
        ReportError("line " + std::to_string(number) + ": " + *problem);
        allGood = false;
        continue;
      }
      if (allGood && !gpx) list.AppendLine(ComposeWaypointLine(entry));
    }
  } catch (const std::system_error& e) {
    ReportError(e.what());
    return 1;
  }
  if (!allGood) return 1;  // nothing is written for a batch with a bad line

  if (gpx) return Emit(options, nullptr, GpxDocument(gpxWaypoints, "vistopa-cli " VISTOPA_VERSION));
  if (!cp1251) return Emit(options, &list, list.Text());
  try {
    return Emit(options, nullptr, Utf8ToCp1251(list.Text()));
  } catch (const EncodingError& e) {
    // The file's header has four lines; the waypoint of input line N is on
    // line N + 4.
    ReportError("line " +
                std::to_string(LineNumberAt(list.Text(), e.offset) - WaypointFileHeader.size()) +
                ": " + e.what());
    return 1;
  }
}

}  // namespace vistopa::cli
