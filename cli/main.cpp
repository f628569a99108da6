// vistopa-cli: the coordinate converter of Vistopa on the command line.
#include <locale.h>
#include <unistd.h>

#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/commands.h"
#include "cli/stream.h"
#include "cli/wpt.h"
#include "numtext/numtext.h"

namespace {

using vistopa::cli::Command;

constexpr std::string_view kUsage =
    "Usage: vistopa-cli COMMAND [OPERANDS]\n"
    "  dms2dd DEG MIN SEC  degrees, minutes and seconds to decimal degrees\n"
    "  dd2dms DEC          decimal degrees to degrees, minutes and seconds (tab-separated)\n"
    "  parse TEXT          the number a typed TEXT gives, as a C hexadecimal literal (%a)\n"
    "  format VALUE        the text shown for VALUE, read as C's strtod reads it\n";

constexpr std::string_view kUsageNotes =
    "  --help              this text\n"
    "  --version           the program's version\n"
    "Without operands, dms2dd, dd2dms, parse and format convert standard input line\n"
    "by line, one output line per input line: dms2dd takes 3 or 6 fields (latitude,\n"
    "then longitude) separated by blanks or tabs, dd2dms takes 1 or 2, parse takes\n"
    "the whole line and format one value. A conversion that fails prints \"ERROR: \"\n"
    "and its message in place of its result; the exit status is then 1 (2 for a\n"
    "usage error).\n";

struct CommandEntry {
  std::string_view name;
  Command command;
  std::size_t operands;  // besides none, which means: read standard input
};

constexpr CommandEntry kCommands[] = {
    {"dms2dd", Command::Dms2dd, 3},
    {"dd2dms", Command::Dd2dms, 1},
    {"parse", Command::Parse, 1},
    {"format", Command::Format, 1},
};

void PrintUsage(std::FILE* to) {
  std::fwrite(kUsage.data(), 1, kUsage.size(), to);
  std::fwrite(vistopa::cli::WptUsage.data(), 1, vistopa::cli::WptUsage.size(), to);
  std::fwrite(kUsageNotes.data(), 1, kUsageNotes.size(), to);
}

constexpr std::string_view kShortUsage =
    "Usage: vistopa-cli dms2dd [DEG MIN SEC] | dd2dms [DEC] | parse [TEXT] | format [VALUE]\n"
    "       vistopa-cli wpt [-o FILE]\n"
    "Try 'vistopa-cli --help' for more.\n";

int UsageError(std::string_view problem) {
  std::fprintf(stderr, "vistopa-cli: %.*s\n", static_cast<int>(problem.size()), problem.data());
  std::fwrite(kShortUsage.data(), 1, kShortUsage.size(), stderr);
  return 2;
}

// The "C" locale as an object, so that reading C literals never depends on
// the environment (the process's own locale is never changed either).
class CLocale {
 public:
  CLocale() : handle_(::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr))) {}
  ~CLocale() {
    if (handle_ != static_cast<locale_t>(nullptr)) ::freelocale(handle_);
  }
  CLocale(const CLocale&) = delete;
  CLocale& operator=(const CLocale&) = delete;
  locale_t get() const { return handle_; }

 private:
  locale_t handle_;
};

int RunConverter(const CommandEntry& entry, std::span<const std::string_view> operands) {
  CLocale cLocale;
  if (cLocale.get() == static_cast<locale_t>(nullptr)) {
    std::perror("vistopa-cli: newlocale");
    return 1;
  }
  // As the window: "." for decimals, the thousand separator from the locale.
  vistopa::cli::ConvertContext context{vistopa::NumberTextSettingsFromLocale(), cLocale.get()};
  context.settings.decimalSeparator = '.';

  try {
    vistopa::cli::OutputBuffer out(STDOUT_FILENO);
    bool ok = true;
    if (operands.empty()) {
      vistopa::cli::LineReader in(STDIN_FILENO);
      ok = vistopa::cli::ConvertLines(entry.command, in, context, out);
    } else {
      ok = vistopa::cli::ConvertFields(entry.command, operands, context, out);
    }
    out.Flush();
    return ok ? 0 : 1;
  } catch (const std::system_error& e) {
    std::fprintf(stderr, "vistopa-cli: %s\n", e.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : argc), argv + argc);
  if (args.empty()) return UsageError("no command given");
  const std::string_view name = args.front();
  const std::span<const std::string_view> operands = std::span(args).subspan(1);

  if (name == "--help" || name == "-h") {
    if (!operands.empty()) return UsageError("--help takes no operands");
    PrintUsage(stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (name == "--version") {
    if (!operands.empty()) return UsageError("--version takes no operands");
    std::fputs("vistopa-cli " VISTOPA_VERSION "\n", stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (name == "wpt") return vistopa::cli::RunWptCommand(operands);
  for (const CommandEntry& entry : kCommands) {
    if (name != entry.name) continue;
    if (!operands.empty() && operands.size() != entry.operands) {
      return UsageError(std::string(name) + " takes " + std::to_string(entry.operands) +
                        " operands, or none to read standard input");
    }
    return RunConverter(entry, operands);
  }
  return UsageError("unknown command \"" + std::string(name) + "\"");
}
