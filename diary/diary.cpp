#include "diary/diary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "storage/fileio.h"
#include "storage/path.h"

namespace vistopa {
namespace {

// Backup names tried before a save gives up: name.bak, name.bak.1, ...
constexpr int kBackupNames = 1000;

std::string BackupName(const std::string& fileName, int number) {
  std::string name = fileName + ".bak";
  if (number > 0) {
    name.push_back('.');
    name.append(std::to_string(number));
  }
  return name;
}

// Whether a failed load may have left user data behind in the file: a
// regular file that exists, or a name we could not even look at.
bool MayHoldADiary(const std::string& fileName) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0) return errno != ENOENT && errno != ENOTDIR;
  return S_ISREG(st.st_mode);
}

// Copies the regular file `from` to the new file `to`, which must not exist
// yet, and flushes the copy. True when the copy is whole; false with errno
// EEXIST when `to` exists. A partial copy is removed again.
bool CopyFile(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (in < 0) return false;
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    errno = EINVAL;
    return false;
  }
  const int out =
      ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 0777);
  if (out < 0) {
    const int error = errno;
    ::close(in);
    errno = error;
    return false;
  }
  bool copied = true;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      copied = n == 0;
      break;
    }
    if (!WriteAll(out, std::string_view(buffer, static_cast<std::size_t>(n)))) {
      copied = false;
      break;
    }
  }
  copied = copied && ::fsync(out) == 0;
  copied = ::close(out) == 0 && copied;
  ::close(in);
  if (!copied) {
    ::unlink(to.c_str());
    errno = EIO;
  }
  return copied;
}

// Keeps the diary file's current content under a second name beside it, one
// that no file bears yet. The file is the real one: a symbolic link is
// followed to its end, and the backup lies beside the file it leads to, on
// the same file system, while the link itself stays as it is. A hard link
// keeps the bytes where they are; where the file system or the kernel's
// rules refuse one (no hard links, a file of another owner), the bytes are
// copied and flushed. Either way the folder is flushed, so the backup lasts
// before the save replaces the file. A backup never replaces an existing
// file, not even for a racing process.
void KeepBackup(const std::string& fileName) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0) {
    if (errno == ENOENT) return;  // gone since the load: nothing left to keep
    throw FileCreateError(fileName);
  }
  if (!S_ISREG(st.st_mode)) return;  // no diary; the save itself will fail
  char* resolved = ::realpath(fileName.c_str(), nullptr);
  if (resolved == nullptr) throw FileCreateError(fileName);
  const std::string real(resolved);
  std::free(resolved);

  for (int number = 0; number < kBackupNames; ++number) {
    const std::string backup = BackupName(real, number);
    if (::linkat(AT_FDCWD, real.c_str(), AT_FDCWD, backup.c_str(), 0) != 0) {
      if (errno == EEXIST) continue;
      if (errno != EPERM && errno != EMLINK && errno != EOPNOTSUPP && errno != EXDEV) {
        throw FileCreateError(fileName);
      }
      if (!CopyFile(real, backup)) {
        if (errno == EEXIST) continue;
        throw FileCreateError(fileName);
      }
    }
    if (!SyncFolder(std::string(FolderOf(real)))) throw FileCreateError(fileName);
    return;
  }
  throw FileCreateError(fileName);
}

}  // namespace

DiaryStore::DiaryStore(std::string fileName) : fileName_(std::move(fileName)) {}

void DiaryStore::LoadDiary(LineList& diary) {
  diary.Clear();
  backupPending_ = false;
  try {
    backupPending_ = !diary.ReadFromFile(fileName_).exact;
  } catch (const FileOpenError&) {
    backupPending_ = MayHoldADiary(fileName_);
    throw;
  }
}

void DiaryStore::SaveDiary(const LineList& diary) {
  if (backupPending_) {
    KeepBackup(fileName_);
    backupPending_ = false;
  }
  diary.WriteToFile(fileName_);
}

}  // namespace vistopa
