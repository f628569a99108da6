#include "diary/diary.h"

#include <grp.h>
#include <gtest/gtest.h>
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
