#include "diagnosticlog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "storage/fileio.h"
#include "storage/path.h"

namespace vistopa {
namespace {

// Appends to the log in folder when it is a regular file (or can be made
// one). The open never waits: a FIFO, a device or a socket in the log's place
// counts as a log that cannot be written here.
bool AppendTo(const std::string& folder, std::string_view line) {
  if (folder.empty()) return false;
  const std::string path = folder + '/' + DiagnosticLogName;
  // Whether this append makes the log: then its name, too, must reach the
  // disk, which a flush of the file alone does not promise. (Should another
  // process make it in between, that process flushes the folder.) An existing
  // log is opened by the first call alone.
  constexpr int kFlags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = ::open(path.c_str(), kFlags);
  bool created = false;
  if (fd < 0 && errno == ENOENT) {
    fd = ::open(path.c_str(), kFlags | O_CREAT, 0644);
    created = fd >= 0;
  }
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  std::string text(line);
  text += '\n';
  const bool written = WriteAll(fd, text);
  // On the disk before the next line is appended: a power cut then cuts at
  // most the line being written, and never keeps a later line while losing
  // an earlier one. A file system that cannot flush still has the line.
  if (written) ::fdatasync(fd);
  if (written && created) SyncFolder(folder);  // a folder that cannot be flushed still has the name
  const bool closed = ::close(fd) == 0;
  return written && closed;
}

// mkdir -p, with the private mode that state folders are given. A new
// folder's name is a change to the folder above it, which must be flushed
// for the name to last: otherwise a power cut may lose the new folder, and
// the log that is about to be made in it with it, however well the log and
// its own folder are flushed. Each folder made here is flushed into its
// parent before anything is made in it. (A folder that another process made
// in between is that process's to flush.)
void MakeFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) == 0) {
      SyncFolder(std::string(FolderOf(part)));  // one that cannot be flushed still has the name
    } else if (errno != EEXIST) {
      return;
    }
    if (slash == std::string::npos) return;
  }
}

}  // namespace

DiagnosticLog::DiagnosticLog(std::string folder, std::string fallbackFolder)
    : folder_(std::move(folder)), fallbackFolder_(std::move(fallbackFolder)) {}

bool DiagnosticLog::AppendLine(std::string_view line) const noexcept {
  try {
    const std::string folder = folder_.empty() ? ExecutableFolder() : folder_;
    if (!IsFolderOfInstalledPrograms(folder) && AppendTo(folder, line)) return true;
    const std::string fallback = fallbackFolder_.empty() ? StateFolder() : fallbackFolder_;
    if (fallback.empty()) return false;
    if (AppendTo(fallback, line)) return true;
    MakeFolders(fallback);
    return AppendTo(fallback, line);
  } catch (...) {  // out of memory while composing the path: drop the line
    return false;
  }
}

std::string ExecutableFolder() {
  std::string path(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(length));
  if (path.find('/') == std::string::npos) return {};
  return std::string(FolderOf(path));
}

bool IsFolderOfInstalledPrograms(std::string_view folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  const std::string_view name = LastComponentOf(folder);
  return name == "bin" || name == "sbin";
}

std::string StateFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/vistopa";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/vistopa";
  return {};
}

}  // namespace vistopa
