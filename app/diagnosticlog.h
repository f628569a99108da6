// The diagnostic log "lcldebug.log".
//
// Every line is appended on its own: the file is opened for appending
// (created when missing), the line and a line break are written, and the
// file is closed again. It is never truncated.
//
// The log lies beside the executable of a program that is not installed
// (one run from its build folder, such as build/run/app). An installed
// program never writes into a folder of programs: a log folder named "bin"
// or "sbin" (/usr/bin, /usr/local/bin, ~/.local/bin, any PREFIX/bin that
// the install puts the programs in) is not written to, even by root, who
// may write there. Then, and where the log folder cannot be written, the
// line goes to the fallback folder, by default $XDG_STATE_HOME/vistopa, that
// is ~/.local/state/vistopa, which is created when missing (each folder made
// is flushed into the one above it, so that a power cut keeps it). Only a
// regular file is appended to, and opening it never waits: a FIFO, a device
// or a socket named "lcldebug.log" counts as a log that cannot be written
// there.
// A line that cannot be written anywhere is dropped: the log never stops or
// holds up an error report.
#pragma once

#include <string>
#include <string_view>

namespace vistopa {

inline constexpr char DiagnosticLogName[] = "lcldebug.log";

class DiagnosticLog {
 public:
  // Empty folders take the defaults: the executable's folder, and
  // $XDG_STATE_HOME/vistopa (or $HOME/.local/state/vistopa).
  DiagnosticLog(std::string folder, std::string fallbackFolder);

  // Appends `line` and a line break. True when the line was written.
  bool AppendLine(std::string_view line) const noexcept;

 private:
  std::string folder_;
  std::string fallbackFolder_;
};

// The folder that holds the running executable, without a trailing '/'.
std::string ExecutableFolder();
// Whether folder holds installed programs, so that no log is written there:
// its last component is "bin" or "sbin".
bool IsFolderOfInstalledPrograms(std::string_view folder);
// $XDG_STATE_HOME/vistopa when XDG_STATE_HOME is an absolute path, else
// $HOME/.local/state/vistopa; empty when neither can be found.
std::string StateFolder();

}  // namespace vistopa
