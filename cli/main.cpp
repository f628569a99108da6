// vistopa-cli: the coordinate converter of Vistopa on the command line.
#include <locale.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/commands.h"
#include "cli/list.h"
#include "cli/options.h"
#include "cli/stream.h"
#include "cli/usage.h"
#include "cli/wpt.h"
#include "numtext/numtext.h"

namespace {

using vistopa::cli::Command;
using Operands = std::span<const std::string_view>;

// Declared ahead so that Runner can take a CommandEntry while CommandEntry holds a Runner.
struct CommandEntry;
using Runner = int (*)(const CommandEntry& entry, Operands operands);

// One subcommand: its usage (after "vistopa-cli "), its lines of --help, and
// what runs it.
struct CommandEntry {
  // Matched exactly, byte for byte, by FindCommand; it is also the command name passed to
  // ReadCommandLine and UsageError.
  std::string_view name;
  // Printed after "vistopa-cli " by AppendUsage on a usage error and by PrintCommandHelp.
  std::string_view synopsis;
  std::string_view help;
  // Called by Run with the entry itself, so one runner such as RunConverter or RunGeodesy can
  // serve several entries and tell them apart by command and operands.
  Runner run;
  // Only RunConverter and RunGeodesy read this; coord and sheet keep the default Parse, because
  // RunCoord and RunSheet pass Command::Coord and Command::Sheet themselves.
  Command command = Command::Parse;  // the converters'
  // RunConverter accepts exactly this many operands, or none: dms2dd has 3, so "dms2dd 55 45 14"
  // runs and "dms2dd 55 45" is a usage error.
  std::size_t operands = 0;          // the converters': besides none, which reads standard input
};

// Declared before kCommands, which names them. PrintHelp and PrintCommandHelp also compare an
// entry's run with RunGeodesy to decide whether to add the geodesy options.
int RunConverter(const CommandEntry& entry, Operands operands);
int RunCoord(const CommandEntry& entry, Operands operands);
int RunSheet(const CommandEntry& entry, Operands operands);
int RunGeodesy(const CommandEntry& entry, Operands operands);
// wpt reads its own options and operands, so the entry is not needed.
int RunWpt(const CommandEntry& /*entry*/, Operands operands) {
  return vistopa::cli::RunWptCommand(operands);
}
int RunList(const CommandEntry& /*entry*/, Operands operands) {
  return vistopa::cli::RunListCommand(operands);
}

// The options that distance, destination and declination share, after
// their help.
constexpr std::string_view kGeodesyOptionsHelp =
    "  Options of distance, destination and declination:\n"
    "                      --north true|grid|magnetic: the north of every azimuth\n"
    "                      read and written (true, the default; grid: the direction\n"
    "                      angle, azimuth - convergence; magnetic: azimuth -\n"
    "                      declination). --grid gk|utm: the grid of the convergence,\n"
    "                      Gauss-Krüger (SK-42 zone of the point, the default) or\n"
    "                      UTM/UPS; a position written in the grid keeps its zone.\n"
    "                      --date YYYY-MM-DD: the day for the magnetic\n"
    "                      model, 2025-01-01 to 2029-12-31 (default today, UTC).\n"
    "                      --angles deg|dms|du|mil: azimuths and angles in decimal\n"
    "                      degrees (the default), degrees-minutes-seconds\n"
    "                      (271°48′00″), деления угломера (6000 to the circle,\n"
    "                      45-30) or NATO mils (6400); azimuths are read in it too.\n"
    "                      --datum wgs84|sk42: of latitude and longitude in and out\n"
    "                      (SK-42 <-> WGS 84 is EPSG:5044). Positions are read as\n"
    "                      coord reads them, grids too. Where the horizontal field\n"
    "                      is under 2000 nT a magnetic answer is an error; under\n"
    "                      6000 nT it comes with a warning on standard error.\n";

// The order here is the order of --help and of the usage lines. distance, destination and
// declination must stay next to each other, because PrintHelp writes their shared options once,
// after the last of an unbroken run of RunGeodesy entries.
const CommandEntry kCommands[] = {
    {"dms2dd", "dms2dd [DEG MIN SEC]",
     "  dms2dd DEG MIN SEC  degrees, minutes and seconds to decimal degrees\n", RunConverter,
     Command::Dms2dd, 3},
    {"dd2dms", "dd2dms [DEC]",
     "  dd2dms DEC          decimal degrees to degrees, minutes and seconds (tab-separated)\n",
     RunConverter, Command::Dd2dms, 1},
    {"parse", "parse [TEXT]",
     "  parse TEXT          the number a typed TEXT gives, as a C hexadecimal literal (%a)\n",
     RunConverter, Command::Parse, 1},
    {"format", "format [VALUE]",
     "  format VALUE        the text shown for VALUE, read as C's strtod reads it\n", RunConverter,
     Command::Format, 1},
    {"coord", "coord [--to dd|dms|utm|mgrs|gk] [--datum DATUM] [--precision METRES] [TEXT...]",
     "  coord [--to dd|dms|utm|mgrs|gk] [--datum DATUM] [--precision METRES] [TEXT...]\n"
     "                      a coordinate, or a latitude and longitude pair, as people\n"
     "                      write it (symbols, colons, N S E W or с.ш. ю.ш. в.д. з.д.,\n"
     "                      \".\" or \",\" for decimals, no exponents) to decimal\n"
     "                      degrees, latitude first (--to dd, the default), or to\n"
     "                      degrees, minutes and seconds (--to dms), tab-separated; one\n"
     "                      output line per TEXT. A text that can be read in two ways\n"
     "                      (\"55,37\") is an error, never a guess; e.g.\n"
     "                      vistopa-cli coord \"55°45′14″ с. ш. 37°37′15″ в. д.\"\n"
     "                      --to utm, mgrs or gk: UTM/UPS (\"37U 413381 6179118\"),\n"
     "                      MGRS (\"37UDB1338079118\") or SK-42 Gauss-Krüger\n"
     "                      (\"X=6181699 Y=7413345\"); TEXT may be any of these too\n"
     "                      (\"37UDB 13380 79118\", \"Х 6 181 699, У 7 413 345\").\n"
     "                      A grid text written in its own grid (UTM or MGRS as utm\n"
     "                      or mgrs, Gauss-Krüger as gk) keeps its zone and metres.\n"
     "                      --datum wgs84 (the default) or sk42: the datum of\n"
     "                      latitude and longitude in and out; IN:OUT names both\n"
     "                      (\"--datum sk42:wgs84\"). UTM and MGRS are on WGS 84,\n"
     "                      Gauss-Krüger on SK-42; SK-42 <-> WGS 84 is EPSG:5044.\n"
     "                      --precision METRES: 1 (the default), 0.1, 0.01 or 0.001\n"
     "                      for utm and gk; 1, 10, 100, 1000 or 10000 for mgrs.\n",
     RunCoord},
    {"sheet", "sheet [--scale SCALE] [--datum wgs84|sk42] [--to dd|dms|gk] [TEXT...]",
     "  sheet [--scale SCALE] [--datum wgs84|sk42] [--to dd|dms|gk] [TEXT...]\n"
     "                      the topographic map sheet of a position, or the corners of\n"
     "                      a sheet, one output line per TEXT. A position (any form\n"
     "                      coord reads; WGS 84 unless --datum sk42) gives the name of\n"
     "                      its sheet at --scale: 1000000, 500000, 200000, 100000,\n"
     "                      50000, 25000, 10000, 5000 or 2000 (also 1:100000 or\n"
     "                      \"1:100 000\"); without --scale, the names from 1:1 000 000\n"
     "                      to 1:10 000, tab-separated (south of the equator the\n"
     "                      1:1 000 000 name alone). Sheets are on SK-42 (WGS 84 is\n"
     "                      shifted with EPSG:5044); a position on a sheet line is in\n"
     "                      the sheet north or east of it; north of 60° names are\n"
     "                      joined as the sheets are published (\"P-37-25,26\"); south\n"
     "                      of the equator only 1:1 000 000, \"A-32 (Ю. П.)\". e.g.\n"
     "                      vistopa-cli sheet --scale 1:100000 \"55.75 37.62\"\n"
     "                      A sheet name (\"N-37-4-А-а-1\", \"N-37-4-(234-б)\", the row\n"
     "                      letter Latin or Cyrillic, either case, hyphens, dashes or\n"
     "                      blanks) gives its corners, north-west, north-east,\n"
     "                      south-east, south-west, each latitude and longitude,\n"
     "                      tab-separated: in WGS 84 (the default), on its own SK-42\n"
     "                      lines (--datum sk42), in degrees, minutes and seconds\n"
     "                      (--to dms; exact on SK-42), or as Gauss-Krüger X and Y in\n"
     "                      metres in the sheet's own zone (--to gk, zones 4 to 32).\n"
     "                      A text that reads both as a position and as a name is an\n"
     "                      error.\n",
     RunSheet},
    {"distance", "distance [OPTIONS] [A B | --from A [B...]]",
     "  distance [OPTIONS] [A B | --from A [B...]]\n"
     "                      the distance in metres from position A to position B on\n"
     "                      WGS 84, the azimuth at A and the azimuth at B (the\n"
     "                      direction of travel on arrival), tab-separated; e.g.\n"
     "                      vistopa-cli distance \"55.7539 37.6208\" \"59.9386 30.3141\"\n"
     "                      -> 636083.030754946 320.097517881723 313.904992800216\n"
     "                      Without operands, one A<TAB>B a line of standard input;\n"
     "                      --from A measures from A to each B (operands or lines).\n",
     RunGeodesy, Command::Distance},
    {"destination", "destination [OPTIONS] [A AZIMUTH DISTANCE]",
     "  destination [OPTIONS] [A AZIMUTH DISTANCE]\n"
     "                      the latitude and longitude reached from A along AZIMUTH\n"
     "                      after DISTANCE metres (0 to 100000000), and the azimuth\n"
     "                      there; e.g.\n"
     "                      vistopa-cli destination \"55.75 37.62\" 45-30 1500 --angles du\n"
     "                      Without operands, A<TAB>AZIMUTH<TAB>DISTANCE a line.\n",
     RunGeodesy, Command::Destination},
    {"declination", "declination [OPTIONS] [P...]",
     "  declination [OPTIONS] [P...]\n"
     "                      the magnetic declination at P (WMM2025, on the ellipsoid),\n"
     "                      the meridian convergence of the grid, and declination -\n"
     "                      convergence (added to a magnetic azimuth it gives the\n"
     "                      direction angle), tab-separated, east positive; e.g.\n"
     "                      vistopa-cli declination --date 2026-06-01 \"55.75 37.62\"\n"
     "                      Without operands, one P a line of standard input.\n",
     RunGeodesy, Command::Declination},
    {"wpt", "wpt [--encoding utf-8|cp1251] [--format ozi|gpx] [-o FILE]", vistopa::cli::WptUsage,
     RunWpt},
    {"list", "list [--encoding utf-8|cp1251] [FILE...]", vistopa::cli::ListUsage, RunList},
};

// Written once by PrintHelp, after the help of every command and the geodesy options.
constexpr std::string_view kUsageNotes =
    "  -h, --help          this text; after a command, that command's usage\n"
    "  --version           the program's version\n"
    "Options stand before, between or after the operands, as --opt VALUE or\n"
    "--opt=VALUE, each once; every word after \"--\" is an operand. A word that\n"
    "starts with \"--\", or with \"-\" and a letter, is an option, and an unknown one\n"
    "is a usage error; a negative number (-33.5, -33°52′, -.5, -inf) is an operand.\n"
    "Without operands, every command but wpt and list converts standard input line\n"
    "by line, one output line per input line: dms2dd takes 3 or 6 fields\n"
    "(latitude, then longitude) separated by blanks or tabs, dd2dms takes 1 or 2,\n"
    "parse, coord, sheet and declination take the whole line and format one value;\n"
    "distance (A B, or B with --from) and destination (A AZIMUTH DISTANCE) take\n"
    "fields separated by tabs. A line's LF or CR LF\n"
    "is not part of it, nor is a UTF-8 byte-order mark at the start of the input.\n"
    "coord, sheet and declination also take any number of TEXT operands, one output\n"
    "line each. A conversion that fails prints \"ERROR: \" and its message in place\n"
    "of its result;\n"
    "the exit status is then 1 (2 for a usage error).\n";

// A linear search over the table. Unknown names give nullptr: Run turns that into a usage error,
// and UsageError then lists every synopsis.
const CommandEntry* FindCommand(std::string_view name) {
  for (const CommandEntry& entry : kCommands) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

void Write(vistopa::cli::OutputBuffer& out, std::string_view text) { out.Append(text); }

// With only null, one line is written for each command in table order; otherwise a single line for
// that entry. The first line starts with "Usage: vistopa-cli " and the rest with seven blanks and
// "vistopa-cli ", so every synopsis lines up in the same column.
void AppendUsage(std::string& text, const CommandEntry* only) {
  bool first = true;
  for (const CommandEntry& entry : kCommands) {
    if (only != nullptr && &entry != only) continue;
    text += first ? "Usage: vistopa-cli " : "       vistopa-cli ";
    text += entry.synopsis;
    text += '\n';
    first = false;
  }
  text += "Try 'vistopa-cli --help' for more.\n";
}

int PrintHelp() {
  vistopa::cli::OutputBuffer out(STDOUT_FILENO);
  Write(out, "Usage: vistopa-cli COMMAND [OPERANDS]\n");
  // Each command's help comes in table order, so the geodesy options block lands after
  // declination, the last of the three geodesy entries.
  for (std::size_t k = 0; k < std::size(kCommands); ++k) {
    Write(out, kCommands[k].help);
    const bool geodesy = kCommands[k].run == RunGeodesy;
    // The bounds test comes first so the last entry never reads past the table; if the table ended
    // with a geodesy entry, the options block would still be written after it.
    if (geodesy && (k + 1 == std::size(kCommands) || kCommands[k + 1].run != RunGeodesy))
      Write(out, kGeodesyOptionsHelp);
  }
  Write(out, kUsageNotes);
  out.Flush();
  return 0;
}

// The "C" locale as an object, so that reading C literals never depends on
// the environment (the process's own locale is never changed either).
class CLocale {
 public:
  // newlocale gives null when it fails; the object keeps that null, and Convert checks it before
  // using the handle.
  CLocale() : handle_(::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr))) {}
  // Only a handle that was created is freed; a failed newlocale leaves nothing to free.
  ~CLocale() {
    if (handle_ != static_cast<locale_t>(nullptr)) ::freelocale(handle_);
  }
  // Copying is deleted so the one handle is freed exactly once.
  CLocale(const CLocale&) = delete;
  CLocale& operator=(const CLocale&) = delete;
  locale_t get() const { return handle_; }

 private:
  locale_t handle_;
};

// Each call builds its own Sk42, C locale and context and converts either standard input or the
// operands. coord and sheet default to empty options; geodesy is set only by RunGeodesy, so
// distance, destination and declination always come with their run.
int Convert(Command command, Operands operands, const vistopa::cli::CoordOptions& coord = {},
            const vistopa::cli::SheetOptions& sheet = {},
            const vistopa::cli::GeodesyRun* geodesy = nullptr) {
  CLocale cLocale;
  // A locale failure is reported and ends the run with status 1 before anything is written or
  // read.
  if (cLocale.get() == static_cast<locale_t>(nullptr)) {
    std::perror("vistopa-cli: newlocale");
    return 1;
  }
  // sk42 lives for the whole call and is shared through the context by pointer with every
  // conversion of this run.
  vistopa::Sk42 sk42;
  const vistopa::cli::ConvertContext context{
      vistopa::WindowNumberTextSettings(), cLocale.get(), coord, &sk42, sheet, geodesy};
  vistopa::cli::OutputBuffer out(STDOUT_FILENO);
  bool ok = true;
  try {
    // No operands: standard input is converted line by line, using the thread count
    // ConvertThreadsOfThisProcess gives.
    if (operands.empty()) {
      vistopa::cli::LineReader in(STDIN_FILENO);
      ok = vistopa::cli::ConvertLines(command, in, context, out,
                                      {vistopa::cli::ConvertThreadsOfThisProcess()});
    } else if (command == Command::Coord || command == Command::Sheet ||
               command == Command::Declination || (command == Command::Distance && geodesy->from)) {
      // Each operand is one text, converted as a line of standard input is.
      for (const std::string_view& text : operands) {
        // The call comes before "&& ok", so a failed operand does not stop later ones: with three
        // operands where the second fails, all three are written and ok ends false.
        ok = vistopa::cli::ConvertFields(command, std::span(&text, 1), context, out) && ok;
      }
    } else {
      // Here the operands together are the fields of one line: "dms2dd 55 45 14" gives one answer
      // from three fields, and destination takes A, AZIMUTH and DISTANCE.
      ok = vistopa::cli::ConvertFields(command, operands, context, out);
    }
  } catch (const vistopa::cli::OutputError&) {
    // Write errors go up to main, which reports them once; only read errors are handled here.
    throw;
  } catch (const std::system_error& e) {  // reading standard input
    // Answers already converted are flushed before the message, so standard output keeps every
    // result produced before the read failed.
    out.Flush();
    std::fprintf(stderr, "vistopa-cli: %s\n", e.what());
    return 1;
  }
  out.Flush();
  // Status 1 when any line or operand printed an ERROR.
  return ok ? 0 : 1;
}

int RunConverter(const CommandEntry& entry, Operands args) {
  vistopa::cli::CommandLine commandLine;
  // The empty rule list means these commands take no options, so any option word here is a usage
  // error.
  if (const auto status = vistopa::cli::ReadCommandLine(entry.name, args, {}, commandLine))
    return *status;
  const Operands operands = commandLine.operands;
  // Zero operands means reading standard input; any other count must match the entry. dd2dms given
  // two operands fails with "takes 1 operands, or none to read standard input" and status 2.
  if (!operands.empty() && operands.size() != entry.operands) {
    return vistopa::cli::UsageError(entry.name, "takes " + std::to_string(entry.operands) +
                                                    " operands, or none to read standard input");
  }
  return Convert(entry.command, operands);
}

int RunCoord(const CommandEntry& entry, Operands args) {
  vistopa::cli::CommandLine commandLine;
  if (const auto status = vistopa::cli::ReadCommandLine(
          entry.name, args, vistopa::cli::CoordOptionRules(), commandLine))
    return *status;
  vistopa::cli::CoordOptions options;
  // Each option is set from its value first; FinishCoordOptions then checks the options together,
  // and a problem it finds becomes a usage error with status 2.
  for (const auto& [name, value] : commandLine.options)
    vistopa::cli::ReadCoordOption(name, value, options);
  std::string problem;
  if (!vistopa::cli::FinishCoordOptions(options, problem))
    return vistopa::cli::UsageError(entry.name, problem);
  return Convert(Command::Coord, commandLine.operands, options);
}

int RunSheet(const CommandEntry& entry, Operands args) {
  vistopa::cli::CommandLine commandLine;
  if (const auto status = vistopa::cli::ReadCommandLine(
          entry.name, args, vistopa::cli::SheetOptionRules(), commandLine))
    return *status;
  vistopa::cli::SheetOptions options;
  std::string problem;
  // The first option value ReadSheetOption rejects ends the run with its problem as a usage error;
  // later options are not read.
  for (const auto& [name, value] : commandLine.options) {
    if (!vistopa::cli::ReadSheetOption(name, value, options, problem))
      return vistopa::cli::UsageError(entry.name, problem);
  }
  return Convert(Command::Sheet, commandLine.operands, {}, options);
}

// Today in UTC, for the magnetic model.
vistopa::CalendarDate Today() {
  // gmtime_r gives the date in UTC, not local time, so the default date does not depend on the
  // time zone.
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  // tm_year counts from 1900 and tm_mon from 0: tm_year 126, tm_mon 5, tm_mday 1 gives 2026-06-01.
  return {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday};
}

// Reads the options, checks the operand counts, reads --from, loads the magnetic model and fixes
// the year, all before any line is converted. The model's unique_ptr stays alive until Convert
// returns, because run.model points into it.
int RunGeodesy(const CommandEntry& entry, Operands args) {
  using vistopa::cli::UsageError;
  vistopa::cli::CommandLine commandLine;
  if (const auto status = vistopa::cli::ReadCommandLine(
          entry.name, args, vistopa::cli::GeodesyOptionRules(entry.name), commandLine))
    return *status;
  vistopa::cli::GeodesyRun run;
  // No check is made here: ReadCommandLine has already held each value to what GeodesyOptionRules
  // allows.
  for (const auto& [name, value] : commandLine.options)
    vistopa::cli::ReadGeodesyOption(name, value, run.options);
  const std::vector<std::string_view>& operands = commandLine.operands;
  const std::size_t n = operands.size();
  // With --from, distance takes any number of B operands; without it, two (A B) or none.
  // declination is not checked, since each of its operands is a separate position.
  if (entry.command == Command::Distance && !run.options.from && n != 0 && n != 2)
    return UsageError(entry.name, "takes A and B, --from A, or no operands to read standard input");
  if (entry.command == Command::Destination && n != 0 && n != 3)
    return UsageError(entry.name,
                      "takes A, AZIMUTH and DISTANCE, or no operands to read standard input");
  // --from is read once here with its own Sk42. A bad --from is a usage error with status 2, not
  // an ERROR on every line.
  if (run.options.from) {
    vistopa::Sk42 sk42;
    try {
      run.from = vistopa::cli::ReadPosition(*run.options.from, run.options.datum,
                                            vistopa::WindowNumberTextSettings(), sk42);
    } catch (const vistopa::Error& e) {
      return UsageError(entry.name, "--from: " + e.message());
    }
  }
  // The magnetic model, when an answer may need it or a date is given.
  std::unique_ptr<vistopa::MagneticModel> model;
  // declination always needs the model, magnetic north needs it for azimuths, and a given --date
  // loads it too, so a bad date is reported even when no answer would use it.
  if (entry.command == Command::Declination ||
      run.options.north == vistopa::cli::North::kMagnetic || run.options.date) {
    try {
      model =
          std::make_unique<vistopa::MagneticModel>(vistopa::cli::MagneticModelFolder(), "wmm2025");
    } catch (const vistopa::Error& e) {
      const std::string message =
          "vistopa-cli: " + std::string(entry.name) + ": " + e.message() + "\n";
      std::fwrite(message.data(), 1, message.size(), stderr);
      return 1;
    }
    vistopa::CalendarDate date = Today();
    if (run.options.date) {
      try {
        // The parse message names the model and the years it covers, so the user sees which dates
        // are valid.
        date = vistopa::ReadDate(*run.options.date);
      } catch (const vistopa::Error& e) {
        return UsageError(entry.name, "--date: " + e.message() + "; " + model->Name() +
                                          " is for dates " + model->Years());
      }
    }
    try {
      // YearOf throws for a date outside the model. If the date came from --date, that is a usage
      // error; if it was today, the message asks for --date and the status is 1.
      run.year = model->YearOf(date);
    } catch (const vistopa::Error& e) {
      if (run.options.date) return UsageError(entry.name, "--date: " + e.message());
      const std::string message =
          "vistopa-cli: " + std::string(entry.name) + ": today, " + e.message() + ": give --date\n";
      std::fwrite(message.data(), 1, message.size(), stderr);
      return 1;
    }
    // Set only once the year is known, so any run whose model is set also has a valid year.
    run.model = model.get();
  }
  return Convert(entry.command, operands, {}, {}, &run);
}

// args holds the words after the program name; the first word picks the command and the rest go to
// its runner.
int Run(const std::vector<std::string_view>& args) {
  if (args.empty()) return vistopa::cli::UsageError("", "no command given");
  const std::string_view name = args.front();
  const Operands operands = std::span(args).subspan(1);

  // --help and --version are recognised only as the first word. Help after a command word is
  // handled by that command's option reading.
  if (name == "--help" || name == "-h") {
    if (!operands.empty()) return vistopa::cli::UsageError("", "--help takes no operands");
    return PrintHelp();
  }
  if (name == "--version") {
    if (!operands.empty()) return vistopa::cli::UsageError("", "--version takes no operands");
    vistopa::cli::OutputBuffer out(STDOUT_FILENO);
    // VISTOPA_VERSION is joined to the text at compile time, so it must expand to a string
    // literal.
    Write(out, "vistopa-cli " VISTOPA_VERSION "\n");
    out.Flush();
    return 0;
  }
  // The entry is passed to its own runner, which uses its name, command and operand count.
  if (const CommandEntry* entry = FindCommand(name)) return entry->run(*entry, operands);
  return vistopa::cli::UsageError("", "unknown command \"" + std::string(name) + "\"");
}

}  // namespace

namespace vistopa::cli {

// Writes the problem and then the usage, all in one fwrite, and returns 2. An empty or unknown
// command gets every synopsis; a known one gets only its own.
int UsageError(std::string_view command, std::string_view problem) {
  std::string text = "vistopa-cli: ";
  if (!command.empty()) text.append(command).append(": ");
  text.append(problem).append("\n");
  AppendUsage(text, command.empty() ? nullptr : FindCommand(command));
  std::fwrite(text.data(), 1, text.size(), stderr);
  return 2;
}

// Writes the synopsis and help of one command, adding the shared geodesy options block for
// distance, destination and declination.
int PrintCommandHelp(std::string_view command) {
  const CommandEntry* entry = FindCommand(command);
  OutputBuffer out(STDOUT_FILENO);
  Write(out, "Usage: vistopa-cli ");
  Write(out, entry->synopsis);
  Write(out, "\n");
  Write(out, entry->help);
  if (entry->run == RunGeodesy) Write(out, kGeodesyOptionsHelp);
  out.Flush();
  return 0;
}

}  // namespace vistopa::cli

int main(int argc, char** argv) {
  // argv[0] is skipped. When argc is 0, begin and end are both argv, so args is empty and Run
  // reports "no command given".
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : argc), argv + argc);
  try {
    // Only OutputError is caught here; every other failure is handled inside the runners.
    return Run(args);
  } catch (const vistopa::cli::OutputError& e) {
    // Any output that could not be written is said so, once.
    const std::string message = "vistopa-cli: write error: " + e.code().message() + "\n";
    std::fwrite(message.data(), 1, message.size(), stderr);
    return 1;
  }
}
