#include "diary/diary.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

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

// Gives the file's current content a second name beside it, one that no
// file bears yet. A hard link keeps the file where it is; where there are no
// hard links the file is moved to that name instead. Neither ever replaces an
// existing file, so a backup is never overwritten, even by a racing process.
void KeepBackup(const std::string& fileName) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0) {
    if (errno == ENOENT) return;  // gone since the load: nothing left to keep
    throw FileCreateError(fileName);
  }
  if (!S_ISREG(st.st_mode)) return;  // no diary; the save itself will fail
  for (int number = 0; number < kBackupNames; ++number) {
    const std::string backup = BackupName(fileName, number);
    if (::linkat(AT_FDCWD, fileName.c_str(), AT_FDCWD, backup.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return;
    }
    if (errno == EEXIST) continue;
    if (errno != EPERM && errno != EMLINK && errno != EOPNOTSUPP) throw FileCreateError(fileName);
    if (::renameat2(AT_FDCWD, fileName.c_str(), AT_FDCWD, backup.c_str(), RENAME_NOREPLACE) == 0) {
      return;
    }
    if (errno != EEXIST) throw FileCreateError(fileName);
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
