#include "cli/list.h"

#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/options.h"
#include "cli/stream.h"
#include "storage/fileio.h"
#include "storage/linelist.h"
#include "waypoints/cp1251.h"
#include "waypoints/ozidatum.h"
#include "waypoints/waypoints.h"

namespace vistopa::cli {

const std::string_view ListUsage =
    "  list [--encoding utf-8|cp1251] [FILE...]\n"
    "                      the waypoints of OziExplorer waypoint files (version 1.0\n"
    "                      or 1.1, CR LF or LF line ends), or of standard input, one\n"
    "                      line each: number, latitude, longitude and description,\n"
    "                      separated by tabs, as wpt takes them. A bad line prints\n"
    "                      \"ERROR: FILE: line N: ...\" in its place (a tab or line\n"
    "                      break in it written as \\t, \\n, \\r). The datum on\n"
    "                      line 2 must be WGS 84 (read as it is) or Pulkovo 1942\n"
    "                      (shifted to WGS 84 as OziExplorer shifts it, printed with\n"
    "                      nine decimals); any other is an error. Unless\n"
    "                      --encoding says, valid UTF-8 is read as UTF-8, other bytes\n"
    "                      as cp1251; but a file that is not valid UTF-8 and has a\n"
    "                      line of UTF-8 text (UTF-8 characters of two to four bytes,\n"
    "                      at least as many as the bytes above 7F that belong to\n"
    "                      none) is damaged UTF-8: an error names its first line\n"
    "                      that is not UTF-8, and nothing of it is listed; e.g.\n"
    "                      vistopa-cli list trip.wpt | vistopa-cli wpt -o copy.wpt\n";

namespace {

constexpr std::string_view kStandardInput = "standard input";

constexpr OptionRule kListOptions[] = {kEncodingOption};

enum class Encoding { kDetect, kUtf8, kCp1251 };

// Appends an "ERROR: " line. Its text may quote a file name or a line of a
// file, which can hold tabs and line breaks; these are written as \t, \n and
// \r, so the line stays one line of one field, which wpt refuses when the
// listing is piped into it (with a tab it could read as a waypoint).
void AppendErrorLine(OutputBuffer& out, std::string_view text) {
  out.Append("ERROR: ");
  for (const char c : text) {
    switch (c) {
      case '\t':
        out.Append("\\t");
        break;
      case '\n':
        out.Append("\\n");
        break;
      case '\r':
        out.Append("\\r");
        break;
      default:
        out.Append(c);
    }
  }
  out.Append('\n');
}

std::string ReadStandardInput() {
  std::string bytes;
  std::vector<char> block(1 << 16);
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, block.data(), block.size());
    if (got > 0) {
      bytes.append(block.data(), static_cast<std::size_t>(got));
    } else if (got == 0) {
      return bytes;
    } else if (errno != EINTR) {
      throw std::system_error(errno, std::generic_category(), "read");
    }
  }
}

class Lister {
 public:
  explicit Lister(OutputBuffer& out) : out_(out) {}

  // Lists one file's waypoints; false if anything in it was bad.
  bool List(std::string_view name, std::string bytes, Encoding encoding);

 private:
  bool Error(std::string_view name, std::size_t line, std::string_view problem) {
    std::string text(name);
    if (line > 0) text += ": line " + std::to_string(line);
    text += ": ";
    text += problem;
    AppendErrorLine(out_, text);
    return false;
  }

  OutputBuffer& out_;
};

bool Lister::List(std::string_view name, std::string bytes, Encoding encoding) {
  if (encoding == Encoding::kDetect) {
    const EncodingGuess guess = GuessEncoding(bytes);
    if (guess.kind == EncodingGuess::Kind::kDamagedUtf8) {
      return Error(name, guess.firstBadLine,
                   "not valid UTF-8, in a file of UTF-8 text (damaged?); --encoding cp1251 "
                   "reads it as cp1251");
    }
    encoding = guess.kind == EncodingGuess::Kind::kUtf8 ? Encoding::kUtf8 : Encoding::kCp1251;
  }
  if (encoding == Encoding::kCp1251) {
    try {
      bytes = Cp1251ToUtf8(bytes);
    } catch (const EncodingError& e) {
      return Error(name, LineNumberAt(bytes, e.offset), e.what());
    }
  }
  std::string_view text = bytes;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a UTF-8 byte-order mark

  bool good = true;
  const OziDatum* datum = &OziWgs84;
  WaypointEntry entry;
  std::size_t number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t lf = text.find('\n');
    const std::string_view line = WithoutLineEndCr(text.substr(0, lf));
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);

    if (number == 1) {
      if (!IsWaypointFileFirstLine(line)) {
        return Error(name, 1, "not an OziExplorer waypoint file (version 1.0 or 1.1)");
      }
      continue;
    }
    if (number == 2) {
      datum = FindOziDatum(line);
      if (!datum) return Error(name, 2, UnknownOziDatumMessage(line));
    }
    if (number <= WaypointFileHeader.size() || line.empty()) continue;
    std::optional<std::string> problem = ReadWaypointLine(line, entry);
    if (!problem) problem = WaypointEntryProblem(entry);
    if (!problem) {
      for (const std::string* field :
           {&entry.PointNumber, &entry.Latitude, &entry.Longitude, &entry.Description}) {
        if (field->find('\t') != std::string::npos) problem = "a tab inside a field";
      }
    }
    // A number or description with a comma is only taken whole from a line
    // of our own layout; OziExplorer and GPSBabel split that line at every
    // comma, and take the latitude and longitude from other fields, or the
    // description up to its first comma. wpt always writes WGS 84, so a file
    // in another datum is not ours: its two readings are not guessed at.
    if (!problem && datum != &OziWgs84 && entry.PointNumber.find(',') != std::string::npos) {
      problem = "number \"" + entry.PointNumber +
                "\" holds a comma: the latitude and longitude fields are ambiguous";
    }
    if (!problem && datum != &OziWgs84 && entry.Description.find(',') != std::string::npos) {
      problem = "description \"" + entry.Description +
                "\" holds a comma: OziExplorer ends the description there";
    }
    if (!problem) problem = ShiftWaypointToWgs84(*datum, entry);
    if (problem) {
      good = Error(name, number, *problem) && good;
      continue;
    }
    out_.Append(entry.PointNumber);
    out_.Append('\t');
    out_.Append(entry.Latitude);
    out_.Append('\t');
    out_.Append(entry.Longitude);
    out_.Append('\t');
    out_.Append(entry.Description);
    out_.Append('\n');
  }
  if (number == 0) return Error(name, 1, "not an OziExplorer waypoint file (version 1.0 or 1.1)");
  return good;
}

}  // namespace

int RunListCommand(std::span<const std::string_view> args) {
  CommandLine commandLine;
  if (const auto status = ReadCommandLine("list", args, kListOptions, commandLine)) return *status;
  const std::optional<std::string_view> encodingName = commandLine.Value("--encoding");
  const Encoding encoding = !encodingName              ? Encoding::kDetect
                            : *encodingName == "utf-8" ? Encoding::kUtf8
                                                       : Encoding::kCp1251;
  std::vector<std::string_view> files = std::move(commandLine.operands);
  if (files.empty()) files.push_back("-");

  OutputBuffer out(STDOUT_FILENO);
  Lister lister(out);
  bool good = true;
  for (const std::string_view file : files) {
    std::string bytes;
    std::string_view name = file;
    try {
      if (file == "-") {
        name = kStandardInput;
        bytes = ReadStandardInput();
      } else {
        bytes = ReadWholeFile(std::string(file));
      }
    } catch (const OutputError&) {
      throw;
    } catch (const std::runtime_error& e) {  // FileOpenError, a failed read
      AppendErrorLine(out, e.what());
      good = false;
      continue;
    }
    good = lister.List(name, std::move(bytes), encoding) && good;
  }
  out.Flush();
  return good ? 0 : 1;
}

}  // namespace vistopa::cli
