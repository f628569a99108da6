#include "diary/diary.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/file_test_support.h"

namespace vistopa {
namespace {

namespace fs = std::filesystem;
using test_files::Entries;
using test_files::ReadBytes;
using test_files::WriteBytes;

using Names = std::vector<std::string>;

const std::string kCyrillic =
    "\xD0\x9C\xD0\xBE\xD1\x81\xD1\x82\r\n\xD0\xB4\xD0\xBD\xD0\xB5\xD0\xB2\xD0\xBD\xD0\xB8\xD0\xBA";

// A fresh folder that is the current folder during the test, so that the
// bare name "journal.vtp" lands in it.
class DiaryFolder : public test_files::TempFolder {
 protected:
  void SetUp() override {
    test_files::TempFolder::SetUp();
    previous_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    test_files::TempFolder::TearDown();
  }

  fs::path previous_;
};

TEST_F(DiaryFolder, FirstStartWithoutADiaryThenTheFirstCloseCreatesIt) {
  DiaryStore store;
  LineList diary("Memo2");
  try {
    store.LoadDiary(diary);
    ADD_FAILURE() << "no error";
  } catch (const FileOpenError& e) {
    EXPECT_STREQ(e.what(), "Unable to open file \"journal.vtp\"");
  }
  EXPECT_EQ(diary.Text(), "");

  diary = LineList("first line");
  store.SaveDiary(diary);
  store.SaveDiary(diary);
  EXPECT_EQ(Entries(dir_), Names{"journal.vtp"});  // no backup of a file that was not there
  EXPECT_EQ(ReadBytes("journal.vtp"), "first line");

  LineList next;
  DiaryStore().LoadDiary(next);
  EXPECT_EQ(next.Text(), "first line");
}

TEST_F(DiaryFolder, ADiaryComesBackAsItWasAndEveryCloseWritesTheSameBytes) {
  const std::string texts[] = {kCyrillic, "lone\nline\nfeeds\n", "", "\xEF\xBB\xBFwith a BOM"};
  for (const std::string& text : texts) {
    WriteBytes("journal.vtp", text);
    DiaryStore store;
    LineList diary("Memo2");
    store.LoadDiary(diary);
    EXPECT_EQ(diary.Text(), text);
    store.SaveDiary(diary);
    EXPECT_EQ(ReadBytes("journal.vtp"), text);
    store.SaveDiary(diary);
    EXPECT_EQ(ReadBytes("journal.vtp"), text);
    EXPECT_EQ(Entries(dir_), Names{"journal.vtp"});
  }
}

TEST_F(DiaryFolder, ADiaryWithUndecodableBytesIsKeptAsABackupOnce) {
  const std::string original = "notes \xC0\xAF\xFF end";
  WriteBytes("journal.vtp", original);
  DiaryStore store;
  LineList diary;
  store.LoadDiary(diary);
  EXPECT_EQ(diary.Text(), "notes \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD end");

  store.SaveDiary(diary);
  EXPECT_EQ(ReadBytes("journal.vtp.bak"), original);
  EXPECT_EQ(ReadBytes("journal.vtp"), diary.Text());
  store.SaveDiary(diary);
  EXPECT_EQ(Entries(dir_), (Names{"journal.vtp", "journal.vtp.bak"}));
  EXPECT_EQ(ReadBytes("journal.vtp.bak"), original);
}

TEST_F(DiaryFolder, ABackupNeverOverwritesAnExistingFile) {
  struct Case {
    Names existing;
    std::string made;
  };
  const Case cases[] = {
      {{"journal.vtp.bak"}, "journal.vtp.bak.1"},
      {{"journal.vtp.bak", "journal.vtp.bak.1"}, "journal.vtp.bak.2"},
      {{"journal.vtp.bak.1"}, "journal.vtp.bak"},
  };
  for (const Case& c : cases) {
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove(entry.path());
    for (const std::string& name : c.existing) WriteBytes(name, "older backup " + name);
    WriteBytes("journal.vtp", "\xFE");
    DiaryStore store;
    LineList diary;
    store.LoadDiary(diary);
    store.SaveDiary(diary);
    EXPECT_EQ(ReadBytes(c.made), "\xFE") << c.made;
    for (const std::string& name : c.existing) {
      EXPECT_EQ(ReadBytes(name), "older backup " + name);
    }
    EXPECT_EQ(Entries(dir_).size(), c.existing.size() + 2);
  }
}

TEST_F(DiaryFolder, WhenNoBackupCanBeMadeTheSaveFailsAndTheDiaryFileStays) {
  WriteBytes("journal.vtp", "\xFE old");
  WriteBytes("journal.vtp.bak", "");
  for (int n = 1; n < 1000; ++n) WriteBytes("journal.vtp.bak." + std::to_string(n), "");
  DiaryStore store;
  LineList diary;
  store.LoadDiary(diary);
  try {
    store.SaveDiary(diary);
    ADD_FAILURE() << "no error";
  } catch (const FileCreateError& e) {
    EXPECT_STREQ(e.what(), "Unable to create file \"journal.vtp\"");
  }
  EXPECT_EQ(ReadBytes("journal.vtp"), "\xFE old");
  // Once a backup can be made, the next close goes through.
  fs::remove("journal.vtp.bak.500");
  store.SaveDiary(diary);
  EXPECT_EQ(ReadBytes("journal.vtp.bak.500"), "\xFE old");
}

TEST_F(DiaryFolder, ADiaryThatCouldNotBeOpenedIsKeptBeforeTheFirstSave) {
  const std::string secret = "a diary we may not read";
  ASSERT_TRUE(test_files::PassesAsOrdinaryUser([&] {
    WriteBytes("journal.vtp", secret);
    fs::permissions("journal.vtp", fs::perms::owner_write);
    DiaryStore store;
    LineList diary("Memo2");
    EXPECT_THROW(store.LoadDiary(diary), FileOpenError);
    EXPECT_EQ(diary.Text(), "");
    diary = LineList("typed after the failed load");
    store.SaveDiary(diary);
    store.SaveDiary(diary);
  }));
  // Both files keep the mode of the old one; let us read them (we may not
  // be root).
  fs::permissions("journal.vtp.bak", fs::perms::owner_read, fs::perm_options::add);
  fs::permissions("journal.vtp", fs::perms::owner_read, fs::perm_options::add);
  EXPECT_EQ(ReadBytes("journal.vtp.bak"), secret);
  EXPECT_EQ(ReadBytes("journal.vtp"), "typed after the failed load");
  EXPECT_EQ(Entries(dir_), (Names{"journal.vtp", "journal.vtp.bak"}));
}

// A fresh folder on the tmpfs /dev/shm, open to every user; empty when
// there is none.
class SharedMemoryFolder {
 public:
  SharedMemoryFolder() {
    std::string pattern = "/dev/shm/vistopa_test.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    fs::permissions(path_, fs::perms::all);
  }
  ~SharedMemoryFolder() {
    if (!path_.empty()) fs::remove_all(path_);
  }
  SharedMemoryFolder(const SharedMemoryFolder&) = delete;
  SharedMemoryFolder& operator=(const SharedMemoryFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

dev_t DeviceOf(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_dev : 0;
}

const std::string kUndecodable = "a\r\nbad \xFF\r\n";

// Regression: a diary that was a symbolic link into another file system and
// held an undecodable byte could never be saved: its backup was a hard link
// made beside the link, which fails across file systems, so every close was
// refused. The backup is of the file the link leads to and lies beside that
// file; the link stays as it is and the new text goes to that file.
TEST_F(DiaryFolder, ALinkedDiaryOnAnotherFileSystemIsBackedUpBesideItsRealFile) {
  SharedMemoryFolder other;
  if (other.path().empty()) GTEST_SKIP() << "no folder can be made in /dev/shm";
  if (DeviceOf(other.path()) == DeviceOf(dir_)) {
    GTEST_SKIP() << "/dev/shm and " << dir_ << " are on the same file system";
  }
  fs::create_directory(Path("real"));
  struct Case {
    const char* what;
    fs::path real;       // the file the link leads to
    std::string target;  // what the link says
  };
  const Case cases[] = {
      {"absolute link into another file system", other.path() / "journal.vtp",
       (other.path() / "journal.vtp").string()},
      {"relative link within this file system", Path("real/journal.vtp"), "real/journal.vtp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("journal.vtp");
    fs::remove_all(c.real.parent_path());
    fs::create_directory(c.real.parent_path());
    WriteBytes(c.real, kUndecodable);
    fs::create_symlink(c.target, "journal.vtp");
    DiaryStore store;
    LineList diary;
    store.LoadDiary(diary);
    diary = LineList(diary.Text() + "typed");
    ASSERT_NO_THROW(store.SaveDiary(diary));
    store.SaveDiary(diary);
    EXPECT_TRUE(fs::is_symlink("journal.vtp"));
    EXPECT_EQ(fs::read_symlink("journal.vtp"), c.target);
    EXPECT_EQ(ReadBytes(c.real), diary.Text());
    EXPECT_EQ(ReadBytes(c.real.string() + ".bak"), kUndecodable);
    EXPECT_EQ(Entries(c.real.parent_path()), (Names{"journal.vtp", "journal.vtp.bak"}));
    EXPECT_EQ(Entries(dir_), (Names{"journal.vtp", "real"}));
  }
}

// Regression: when "journal.vtp" linked to a file of another owner that held
// an undecodable byte, the close moved the link itself to "journal.vtp.bak"
// and wrote a new regular file in its place, reporting success; the shared
// file never saw the new text. The link stays a link: the backup and the new
// text go to the file it leads to, or the save fails.
TEST_F(DiaryFolder, ALinkedDiaryIsNeverDivertedFromItsTarget) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the linked file another owner";
  // root's folder, open to all, holding root's files; the saves run as an
  // ordinary user.
  fs::create_directory(Path("shared"));
  fs::permissions(Path("shared"), fs::perms::all);
  fs::create_directory(Path("mine"));
  ASSERT_EQ(::chown(Path("mine").c_str(), test_files::kNobody, test_files::kNobody), 0);
  struct Case {
    const char* what;
    mode_t mode;  // of root's file
    bool saved;   // whether the ordinary user's save may go through
  };
  for (const Case c : {Case{"a file we may read, not write", 0644, false},
                       Case{"a file we may read and write", 0666, true}}) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : Entries(Path("shared"))) fs::remove(Path("shared") / name);
    fs::remove(Path("mine/journal.vtp"));
    const fs::path real = Path("shared/journal.vtp");
    WriteBytes(real, kUndecodable);
    ASSERT_EQ(::chmod(real.c_str(), c.mode), 0);
    fs::create_symlink(real, Path("mine/journal.vtp"));
    const std::string link = Path("mine/journal.vtp").string();
    const bool passed = test_files::PassesAsOrdinaryUser([&] {
      DiaryStore store(link);
      LineList diary;
      store.LoadDiary(diary);
      diary = LineList("new text");
      if (c.saved) {
        EXPECT_NO_THROW(store.SaveDiary(diary));
      } else {
        EXPECT_THROW(store.SaveDiary(diary), FileCreateError);
        EXPECT_THROW(store.SaveDiary(diary), FileCreateError);
      }
    });
    EXPECT_TRUE(passed);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), real);
    EXPECT_EQ(Entries(Path("mine")), Names{"journal.vtp"});
    EXPECT_EQ(ReadBytes(real), c.saved ? "new text" : kUndecodable);
    EXPECT_EQ(ReadBytes(Path("shared/journal.vtp.bak")), kUndecodable);
  }
}

TEST(DiaryStore, UsesTheNameItWasGiven) {
  EXPECT_EQ(DiaryStore().FileName(), "journal.vtp");
  const std::string missing = (fs::temp_directory_path() / "no-such-folder-vtp" / "j.vtp").string();
  DiaryStore store(missing);
  LineList diary("x");
  try {
    store.LoadDiary(diary);
    ADD_FAILURE() << "no error";
  } catch (const FileOpenError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to open file \"" + missing + "\"");
  }
  EXPECT_THROW(store.SaveDiary(diary), FileCreateError);
}

}  // namespace
}  // namespace vistopa
