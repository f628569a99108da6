// The order of a save's file system calls, which no kill test can see: a
// power cut after a rename whose file or folder was not flushed can leave the
// file empty or old. The calls are recorded as the save makes them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "diary/diary.h"
#include "storage/linelist.h"
#include "tests/file_test_support.h"
#include "tests/syscall_recorder.h"

namespace vistopa {
namespace {

using syscall_recorder::Call;
using syscall_recorder::Event;
using test_files::ReadBytes;
using test_files::WriteBytes;

struct stat StatOf(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

bool Is(const Event& e, Call call, const struct stat& file) {
  return e.call == call && e.device == file.st_dev && e.inode == file.st_ino;
}

// Where the first event that matches lies; events.size() when none does.
template <class Match>
std::size_t First(const std::vector<Event>& events, Match match, std::size_t from = 0) {
  for (std::size_t i = from; i < events.size(); ++i) {
    if (match(events[i])) return i;
  }
  return events.size();
}

// Checks that `events` hold a whole crash-safe replacement of the file
// `name` in `folder`, starting at `from`: the new bytes written to a
// temporary file, that file flushed, renamed onto the name, then the folder
// flushed. Returns the index of the folder's flush.
std::size_t ExpectCrashSafeReplacement(const std::vector<Event>& events, std::size_t from,
                                       const std::filesystem::path& folder, const std::string& name,
                                       std::size_t size) {
  const std::size_t renamed = First(
      events, [&](const Event& e) { return e.call == Call::Rename && e.newName == name; }, from);
  EXPECT_LT(renamed, events.size()) << "no rename onto " << name;
  if (renamed == events.size()) return renamed;
  EXPECT_EQ(events[renamed].result, 0);
  // The file that now bears the name is the one renamed.
  const struct stat now = StatOf(folder / name);
  EXPECT_EQ(events[renamed].inode, now.st_ino);

  std::size_t written = 0;
  std::size_t lastWrite = from;
  for (std::size_t i = from; i < events.size(); ++i) {
    if (!Is(events[i], Call::Write, now)) continue;
    EXPECT_LT(i, renamed) << "written after the rename";
    written += events[i].bytes;
    lastWrite = i;
  }
  EXPECT_EQ(written, size);
  const std::size_t fileSynced = First(
      events, [&](const Event& e) { return Is(e, Call::Fsync, now); }, lastWrite);
  EXPECT_LT(fileSynced, renamed) << "the temporary file is not flushed before the rename";
  EXPECT_EQ(events[std::min(fileSynced, events.size() - 1)].result, 0);

  const struct stat folderStat = StatOf(folder);
  const std::size_t folderSynced = First(
      events, [&](const Event& e) { return Is(e, Call::Fsync, folderStat); }, renamed);
  EXPECT_LT(folderSynced, events.size()) << "the folder is not flushed after the rename";
  return folderSynced;
}

using SaveSyscalls = test_files::TempFolder;

TEST_F(SaveSyscalls, ASaveWritesAndFlushesItsTemporaryFileRenamesItThenFlushesTheFolder) {
  WriteBytes(Path("journal.vtp"), "old content");
  const std::string text = "new content\r\n";
  syscall_recorder::Start();
  LineList(text).WriteToFile(Path("journal.vtp").string());
  const std::vector<Event> events = syscall_recorder::Stop();
  ExpectCrashSafeReplacement(events, 0, dir_, "journal.vtp", text.size());
  EXPECT_EQ(ReadBytes(Path("journal.vtp")), text);
}

TEST_F(SaveSyscalls, ABackupCopyIsFlushedWithItsFolderBeforeTheSaveReplacesTheDiary) {
  const std::string old = "old \xFF diary\r\n";
  WriteBytes(Path("journal.vtp"), old);
  DiaryStore store(Path("journal.vtp").string());
  LineList diary;
  store.LoadDiary(diary);
  syscall_recorder::Start(/*refuseHardLinks=*/true);
  store.SaveDiary(diary);
  const std::vector<Event> events = syscall_recorder::Stop();
  ASSERT_EQ(ReadBytes(Path("journal.vtp.bak")), old);

  // A hard link was tried first, then the bytes were copied and flushed,
  // then the folder, all before the save began.
  EXPECT_LT(First(events, [](const Event& e) { return e.call == Call::Link; }), events.size());
  const struct stat backup = StatOf(Path("journal.vtp.bak"));
  const struct stat folder = StatOf(dir_);
  std::size_t copied = 0;
  std::size_t lastWrite = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (!Is(events[i], Call::Write, backup)) continue;
    copied += events[i].bytes;
    lastWrite = i;
  }
  EXPECT_EQ(copied, old.size());
  const std::size_t backupSynced = First(
      events, [&](const Event& e) { return Is(e, Call::Fsync, backup); }, lastWrite);
  const std::size_t folderSynced = First(
      events, [&](const Event& e) { return Is(e, Call::Fsync, folder); }, backupSynced);
  const std::size_t saveRenamed =
      First(events, [](const Event& e) { return e.call == Call::Rename; });
  EXPECT_LT(backupSynced, folderSynced);
  EXPECT_LT(folderSynced, saveRenamed) << "the backup may not last when the diary is replaced";
  ExpectCrashSafeReplacement(events, folderSynced + 1, dir_, "journal.vtp", diary.Text().size());
}

}  // namespace
}  // namespace vistopa
