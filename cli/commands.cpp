#include "cli/commands.h"

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "convert/convert.h"
#include "errors/error.h"

namespace vistopa::cli {
namespace {

// Raised for inputs that are not conversions the window could make at all.
// The message may quote input with any byte in it, so it is kept whole.
class InputError : public Error {
 public:
  using Error::Error;
};

// The line that stands in for a failed conversion's result.
void AppendError(std::string_view message, OutputBuffer& out) {
  out.Append("ERROR: ");
  out.Append(message);
  out.Append('\n');
}

std::string FieldCountMessage(std::string_view expected, std::size_t got) {
  return "expected " + std::string(expected) + " fields separated by blanks or tabs, got " +
         std::to_string(got);
}

void Dms2dd(std::span<const std::string_view> f, const ConvertContext& c, OutputBuffer& out) {
  if (f.size() == 3) {
    out.Append(DmsTextToDecimalText(f[0], f[1], f[2], c.settings));
  } else if (f.size() == 6) {
    // Latitude, then longitude; the first bad field of the six is reported.
    const std::string latitude = DmsTextToDecimalText(f[0], f[1], f[2], c.settings);
    const std::string longitude = DmsTextToDecimalText(f[3], f[4], f[5], c.settings);
    out.Append(latitude);
    out.Append('\t');
    out.Append(longitude);
  } else {
    throw InputError(FieldCountMessage("3 or 6", f.size()));
  }
}

void Dd2dms(std::span<const std::string_view> f, const ConvertContext& c, OutputBuffer& out) {
  if (f.size() != 1 && f.size() != 2) throw InputError(FieldCountMessage("1 or 2", f.size()));
  // Both texts are parsed before anything is written.
  std::array<std::array<std::string, 3>, 2> parts;
  for (std::size_t i = 0; i < f.size(); ++i) parts[i] = DecimalTextToDmsText(f[i], c.settings);
  for (std::size_t i = 0; i < f.size(); ++i) {
    for (std::size_t j = 0; j < 3; ++j) {
      if (i + j > 0) out.Append('\t');
      out.Append(parts[i][j]);
    }
  }
}

void Parse(std::string_view text, const ConvertContext& c, OutputBuffer& out) {
  const double value = TextToNumber(text, c.settings);
  // %a is exact; its "." comes from the process's locale, which this
  // program never changes from "C".
  std::array<char, 64> hex{};
  const int n = std::snprintf(hex.data(), hex.size(), "%a", value);
  out.Append(std::string_view(hex.data(), static_cast<std::size_t>(n)));
}

// `text` must be followed by a NUL byte (an argv entry or a LineReader line).
void Format(std::string_view text, const ConvertContext& c, OutputBuffer& out) {
  char* end = nullptr;
  // Out of range is no error here: strtod's infinity, zero or subnormal is
  // the value to show.
  const double value = ::strtod_l(text.data(), &end, c.cLocale);
  if (text.empty() || end != text.data() + text.size()) {
    throw InputError("\"" + std::string(text) + "\" is not a C floating-point number");
  }
  out.Append(NumberToText(value, c.settings));
}

// A position as people write it, in the form and datum the options ask for.
void Coord(std::string_view text, const ConvertContext& c, OutputBuffer& out) {
  ConvertCoord(text, c.coord, c.settings, *c.sk42, out);
}

}  // namespace

bool ConvertFields(Command command, std::span<const std::string_view> fields,
                   const ConvertContext& context, OutputBuffer& out) {
  try {
    switch (command) {
      case Command::Dms2dd:
        Dms2dd(fields, context, out);
        break;
      case Command::Dd2dms:
        Dd2dms(fields, context, out);
        break;
      case Command::Parse:
        Parse(fields.front(), context, out);
        break;
      case Command::Format:
        Format(fields.front(), context, out);
        break;
      case Command::Coord:
        Coord(fields.front(), context, out);
        break;
      case Command::Sheet:
        ConvertSheet(fields.front(), context.sheet, context.settings, *context.sk42, out);
        break;
      case Command::Distance:
        MeasureDistance(fields, *context.geodesy, context.settings, *context.sk42, out);
        break;
      case Command::Destination:
        FindDestination(fields, *context.geodesy, context.settings, *context.sk42, out);
        break;
      case Command::Declination:
        FindDeclination(fields, *context.geodesy, context.settings, *context.sk42, out);
        break;
    }
  } catch (const Error& e) {  // ConversionError, CoordinateError, GridError, SheetError, InputError
    AppendError(e.message(), out);
    return false;
  }
  out.Append('\n');
  return true;
}

namespace {

// Splits at runs of blanks and tabs. Keeps at most kMax fields but counts
// them all, so a line with too many is still told apart.
constexpr std::size_t kMaxFields = 6;
struct Fields {
  std::array<std::string_view, kMaxFields> views;
  std::size_t count = 0;
};

void SplitFields(std::string_view line, Fields& fields) {
  fields.count = 0;
  std::size_t i = 0;
  const std::size_t n = line.size();
  for (;;) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == n) return;
    const std::size_t start = i;
    while (i < n && line[i] != ' ' && line[i] != '\t') ++i;
    if (fields.count < kMaxFields) fields.views[fields.count] = line.substr(start, i - start);
    ++fields.count;
  }
}

// The fields of a line of distance or destination: split at every tab.
void SplitAtTabs(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) return;
    start = tab + 1;
  }
}

}  // namespace

namespace {

// Converts the lines in order, one output line each; false if any failed.
bool ConvertEach(Command command, std::span<const std::string_view> lines,
                 const ConvertContext& context, OutputBuffer& out) {
  bool allConverted = true;
  Fields fields;
  std::vector<std::string_view> tabFields;
  for (const std::string_view line : lines) {
    bool ok = true;
    if (command == Command::Distance || command == Command::Destination) {
      SplitAtTabs(line, tabFields);
      ok = ConvertFields(command, tabFields, context, out);
    } else if (command == Command::Dms2dd || command == Command::Dd2dms) {
      SplitFields(line, fields);
      if (fields.count > kMaxFields) {
        // More fields than any form takes: report the count, not a field.
        AppendError(
            FieldCountMessage(command == Command::Dms2dd ? "3 or 6" : "1 or 2", fields.count), out);
        ok = false;
      } else {
        ok = ConvertFields(command, std::span(fields.views.data(), fields.count), context, out);
      }
    } else {
      ok = ConvertFields(command, std::span(&line, 1), context, out);
    }
    allConverted = allConverted && ok;
  }
  return allConverted;
}

// A thread's share of a block: its own SK-42 objects (PROJ's are for one
// thread at a time), its own output, and what went wrong in it.
struct Helper {
  Sk42 sk42;
  ConvertContext context;
  OutputBuffer out;
  bool allConverted = true;
  std::exception_ptr failure;
};

// Every further thread takes memory of its own: a stack, an allocation
// arena of glibc's (64 MiB of address space), its own PROJ objects and
// output. Under a limit on memory (ulimit -v or ulimit -d) an input that one
// thread converts could make a helper run out and the run abort.
bool MemoryIsLimited() {
  for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    rlimit limit{};
    if (::getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return true;
  }
  return false;
}

}  // namespace

unsigned ConvertThreadsOfThisProcess() {
  if (MemoryIsLimited()) return 1;
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (::sched_getaffinity(0, sizeof cpus, &cpus) != 0) return 1;
  const int count = CPU_COUNT(&cpus);
  return count < 1 ? 1U : std::min(static_cast<unsigned>(count), kMaxConvertThreads);
}

bool ConvertLines(Command command, LineReader& in, const ConvertContext& context, OutputBuffer& out,
                  const ConvertLinesOptions& options) {
  const std::size_t threads = std::clamp(options.threads, 1U, kMaxConvertThreads);
  const std::size_t minLines = std::max<std::size_t>(options.minLinesPerThread, 1);
  std::vector<std::unique_ptr<Helper>> helpers;
  std::vector<std::string_view> lines;
  bool allConverted = true;
  while (in.NextLines(lines)) {
    const std::size_t parts = std::clamp<std::size_t>(lines.size() / minLines, 1, threads);
    if (parts == 1) {
      allConverted = ConvertEach(command, lines, context, out) && allConverted;
      continue;
    }
    // Each further thread converts a slice of the block into its own output;
    // the slices are written in their order once this thread has done the first.
    while (helpers.size() < parts - 1) {
      auto helper = std::make_unique<Helper>();
      helper->context = context;
      helper->context.sk42 = &helper->sk42;
      helpers.push_back(std::move(helper));
    }
    const std::span<const std::string_view> all(lines);
    auto slice = [&](std::size_t k) {
      const std::size_t from = all.size() * k / parts;
      return all.subspan(from, all.size() * (k + 1) / parts - from);
    };
    {
      std::vector<std::jthread> running;
      running.reserve(parts - 1);
      for (std::size_t k = 1; k < parts; ++k) {
        Helper& helper = *helpers[k - 1];
        auto convert = [&helper, command, part = slice(k)] {
          try {
            helper.allConverted = ConvertEach(command, part, helper.context, helper.out);
          } catch (...) {
            helper.failure = std::current_exception();
          }
        };
        try {
          running.emplace_back(convert);
        } catch (const std::system_error&) {
          convert();  // no thread to be had: done here, into the helper's output all the same
        }
      }
      allConverted = ConvertEach(command, slice(0), context, out) && allConverted;
    }  // every helper has finished here
    for (std::size_t k = 1; k < parts; ++k) {
      Helper& helper = *helpers[k - 1];
      if (helper.failure) std::rethrow_exception(std::exchange(helper.failure, nullptr));
      out.Append(helper.out.Collected());
      helper.out.Clear();
      allConverted = helper.allConverted && allConverted;
    }
  }
  return allConverted;
}

}  // namespace vistopa::cli
