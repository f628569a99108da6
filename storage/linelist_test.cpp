#include "storage/linelist.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "storage/fileio.h"
#include "storage/utf8.h"
#include "tests/file_test_support.h"

namespace vistopa {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace vistopa::test_files;

mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// ---------------------------------------------------------------- the text

TEST(LineListText, AppendLineClosesAnUnterminatedLastLineFirst) {
  struct Case {
    std::string before, line, after;
  };
  const Case cases[] = {
      {"", "A", "A\r\n"},
      {"", "", "\r\n"},
      {"abc", "X", "abc\r\nX\r\n"},
      {"a\r\n", "b", "a\r\nb\r\n"},
      {"a\n", "b", "a\nb\r\n"},  // a lone LF already ends the line
      {"a\r", "b", "a\rb\r\n"},  // and so does a lone CR
      {"", "x\ry\nz", "x\ry\nz\r\n"},
      {"\xD0\x9C", "\xD1\x82", "\xD0\x9C\r\n\xD1\x82\r\n"},
  };
  for (const Case& c : cases) {
    LineList list(c.before);
    list.AppendLine(c.line);
    EXPECT_EQ(list.Text(), c.after) << "before: " << c.before << " line: " << c.line;
  }
}

TEST(LineListText, TwoAppendsOnAnEmptyListAndClear) {
  LineList list;
  list.AppendLine("A");
  list.AppendLine("B");
  EXPECT_EQ(list.Text(), "A\r\nB\r\n");
  list.Clear();
  EXPECT_EQ(list.Text(), "");
}

// ---------------------------------------------------------------- UTF-8

TEST(Utf8Repair, ValidTextIsKeptByteForByte) {
  const std::string cases[] = {
      "",
      "abc",
      "\xEF\xBB\xBFx\r\n",                 // byte-order mark
      "a\0b"s,                             // NUL
      "\xD0\x9C\xD0\xBE\xD1\x81\xD1\x82",  // Мост
      "\xED\x9F\xBF\xEE\x80\x80",          // U+D7FF, U+E000: beside the surrogates
      "\xEF\xBF\xBF\xF0\x90\x80\x80",      // U+FFFF, U+10000
      "\xF4\x8F\xBF\xBF",                  // U+10FFFF
      "\xC2\x80\xDF\xBF\xE0\xA0\x80",      // smallest two- and three-byte forms
  };
  for (const std::string& bytes : cases) {
    const RepairedUtf8 r = RepairUtf8(bytes);
    EXPECT_TRUE(r.exact) << bytes;
    EXPECT_EQ(r.text, bytes);
    EXPECT_EQ(ValidUtf8PrefixLength(bytes), bytes.size());
  }
}

TEST(Utf8Repair, EachMaximalIllFormedSubpartBecomesOneReplacement) {
  const std::string R = "\xEF\xBF\xBD";
  struct Case {
    std::string bytes, text;
  };
  const Case cases[] = {
      {"\x80", R},
      {"a\xFF"
       "b",
       "a" + R + "b"},
      {"\xC0\xAF", R + R},  // C0 never starts a sequence
      {"\xC1\xBF", R + R},
      {"\xE0\x80\xAF", R + R + R},          // overlong: E0 needs A0..BF next
      {"\xF0\x8F\xBF\xBF", R + R + R + R},  // overlong four-byte form
      {"\xED\xA0\x80", R + R + R},          // surrogate U+D800
      {"\xED\xBF\xBF", R + R + R},          // surrogate U+DFFF
      {"\xF4\x90\x80\x80", R + R + R + R},  // above U+10FFFF
      {"\xF5\x80", R + R},
      {"\xF0\x9F\x98", R},  // cut short at the end
      {"\xE2\x82"
       "a",
       R + "a"},  // cut short before a letter
      {"\xC2", R},
      {"\xD0\x9C\xD0", "\xD0\x9C" + R},
      // The example of the Unicode standard for maximal subparts.
      {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       "a" + R + R + R + "b" + R + "c" + R + R + "d"},
  };
  for (const Case& c : cases) {
    const RepairedUtf8 r = RepairUtf8(c.bytes);
    EXPECT_FALSE(r.exact) << testing::PrintToString(c.bytes);
    EXPECT_EQ(r.text, c.text) << testing::PrintToString(c.bytes);
    EXPECT_LT(ValidUtf8PrefixLength(c.bytes), c.bytes.size());
  }
}

// ---------------------------------------------------------------- files

using LineListFile = TempFolder;

TEST_F(LineListFile, WriteGivesTheTextsBytesExactly) {
  struct Case {
    const char* what;
    std::optional<std::string> before;  // the file's old bytes, if any
    std::string text;
  };
  const Case cases[] = {
      {"empty text, new file", std::nullopt, ""},
      {"empty text over a file", "old content\r\n", ""},
      {"shorter text over a longer file", "a much longer old content\r\n\r\n", "ab"},
      {"no line break added", std::nullopt, "abc"},
      {"Cyrillic", std::nullopt, "\xD0\x9C\xD0\xBE\xD1\x81\xD1\x82\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = Path("out.txt");
    fs::remove(file);
    if (c.before) WriteBytes(file, *c.before);
    LineList(c.text).WriteToFile(file.string());
    EXPECT_EQ(ReadBytes(file), c.text);
    EXPECT_EQ(fs::file_size(file), c.text.size());
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"out.txt"});  // no temporary left
  }
}

TEST_F(LineListFile, ReadThenWriteReproducesTheFileByteForByte) {
  const std::string cases[] = {
      "",
      "abc",
      "a\nb\n",
      "a\rb\r",
      "a\r\nb\nc\rd",
      "\xEF\xBB\xBFOziExplorer\r\n",
      "\xD0\x9C\xD0\xBE\xD1\x81\xD1\x82\r\n\xD0\xB4\xD0\xBD\xD0\xB5\xD0\xB2\xD0\xBD\xD0\xB8\xD0"
      "\xBA",
      "before\0after"s,
      "\xF0\x9F\x97\xBA map",
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    WriteBytes(Path("in.txt"), bytes);
    LineList list("stale");
    EXPECT_TRUE(list.ReadFromFile(Path("in.txt").string()).exact);
    EXPECT_EQ(list.Text(), bytes);
    list.WriteToFile(Path("out.txt").string());
    EXPECT_EQ(ReadBytes(Path("out.txt")), bytes);
  }
}

TEST_F(LineListFile, UndecodableBytesAreReplacedAndReported) {
  WriteBytes(Path("in.txt"), "ok\r\n\xC0\xAF\xFF\r\n\xD0");
  LineList list;
  EXPECT_FALSE(list.ReadFromFile(Path("in.txt").string()).exact);
  EXPECT_EQ(list.Text(), "ok\r\n\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\r\n\xEF\xBF\xBD");
  list.WriteToFile(Path("out.txt").string());
  EXPECT_EQ(ReadBytes(Path("out.txt")), list.Text());
}

TEST_F(LineListFile, ReadFailuresNameTheFileAndKeepTheText) {
  const std::string cases[] = {
      Path("missing.txt").string(), "relative-missing.vtp",
      dir_.string(),  // a folder
  };
  for (const std::string& name : cases) {
    LineList list("kept\r\n");
    try {
      list.ReadFromFile(name);
      ADD_FAILURE() << "no error for " << name;
    } catch (const FileOpenError& e) {
      EXPECT_EQ(std::string(e.what()), "Unable to open file \"" + name + "\"");
    }
    EXPECT_EQ(list.Text(), "kept\r\n");
  }
}

TEST_F(LineListFile, TargetsThatCannotBeCreatedRaiseFileCreateErrorAndChangeNothing) {
  fs::create_directory(Path("folder"));
  WriteBytes(Path("plain"), "plain");
  const std::string cases[] = {
      Path("folder").string(),         // a folder of that name is in the way
      Path("missing/x.wpt").string(),  // a missing folder
      Path("plain/x.wpt").string(),    // a file where a folder should be
      Path("folder").string() + "/",   // a name that can only be a folder
      "",
  };
  const std::vector<std::string> before = Entries(dir_);
  for (const std::string& name : cases) {
    try {
      LineList("text").WriteToFile(name);
      ADD_FAILURE() << "no error for " << name;
    } catch (const FileCreateError& e) {
      EXPECT_EQ(std::string(e.what()), "Unable to create file \"" + name + "\"");
    }
    EXPECT_EQ(Entries(dir_), before) << name;
    EXPECT_TRUE(fs::is_empty(Path("folder"))) << name;
    EXPECT_EQ(ReadBytes(Path("plain")), "plain");
  }
}

TEST_F(LineListFile, PermissionsRefusedToAnOrdinaryUserRaiseTheFileErrors) {
  EXPECT_TRUE(PassesAsOrdinaryUser([&] {
    const fs::path readOnly = Path("readonly.vtp");
    WriteBytes(readOnly, "old");
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_THROW(LineList("new").WriteToFile(readOnly.string()), FileCreateError);
    EXPECT_EQ(ReadBytes(readOnly), "old");

    const fs::path unreadable = Path("unreadable.vtp");
    WriteBytes(unreadable, "secret");
    fs::permissions(unreadable, fs::perms::owner_write);
    LineList list("kept");
    EXPECT_THROW(list.ReadFromFile(unreadable.string()), FileOpenError);
    EXPECT_EQ(list.Text(), "kept");

    // The file may be written, the folder not: the temporary file cannot be
    // made, so the save is refused rather than done without a safety net.
    const fs::path closed = Path("closed");
    fs::create_directory(closed);
    WriteBytes(closed / "file.vtp", "old");
    fs::permissions(closed, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(LineList("new").WriteToFile((closed / "file.vtp").string()), FileCreateError);
    EXPECT_THROW(LineList("new").WriteToFile((closed / "new.vtp").string()), FileCreateError);
    EXPECT_EQ(ReadBytes(closed / "file.vtp"), "old");
    EXPECT_EQ(Entries(closed), std::vector<std::string>{"file.vtp"});
  }));
}

// Root may open a read-only file for writing, so a plain create-and-write
// would replace it: so does a save, and the mode stays read-only.
TEST_F(LineListFile, RootReplacesAReadOnlyFileAndKeepsItReadOnly) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  const fs::path file = Path("readonly.vtp");
  WriteBytes(file, "old");
  ::chmod(file.c_str(), 0444);
  LineList("new").WriteToFile(file.string());
  EXPECT_EQ(ReadBytes(file), "new");
  EXPECT_EQ(ModeOf(file), 0444u);
}

TEST_F(LineListFile, AnExistingFileKeepsItsModeAndANewOneFollowsTheUmask) {
  for (const mode_t mode : {0600u, 0640u, 0604u, 0755u, 02644u}) {
    const fs::path file = Path("kept.txt");
    WriteBytes(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    LineList("new").WriteToFile(file.string());
    EXPECT_EQ(ModeOf(file), mode) << std::oct << mode;
  }
  struct Case {
    mode_t umask, mode;
  };
  for (const Case c : {Case{022, 0644}, Case{027, 0640}, Case{0, 0666}, Case{077, 0600}}) {
    const fs::path file = Path("new.txt");
    fs::remove(file);
    EXPECT_TRUE(PassesInChild([&] {
      ::umask(c.umask);
      LineList("new").WriteToFile(file.string());
      EXPECT_EQ(ModeOf(file), c.mode) << "umask " << std::oct << c.umask;
    }));
  }
}

TEST_F(LineListFile, ASymbolicLinkStaysAndTheFileItLeadsToIsReplaced) {
  fs::create_directory(Path("real"));
  fs::create_directory(Path("links"));
  WriteBytes(Path("real/file.vtp"), "old");
  fs::create_symlink("file.vtp", Path("real/same-folder"));
  fs::create_symlink("../real/file.vtp", Path("links/other-folder"));
  fs::create_symlink("other-folder", Path("links/chain"));
  fs::create_symlink(Path("real/file.vtp"), Path("links/absolute"));
  const std::string links[] = {"real/same-folder", "links/other-folder", "links/chain",
                               "links/absolute"};
  for (const std::string& link : links) {
    const fs::path linkTarget = fs::read_symlink(Path(link));
    const std::string text = "written through " + link;
    LineList(text).WriteToFile(Path(link).string());
    EXPECT_TRUE(fs::is_symlink(Path(link))) << link;
    EXPECT_EQ(fs::read_symlink(Path(link)), linkTarget) << link;
    EXPECT_EQ(ReadBytes(Path("real/file.vtp")), text);
  }
  EXPECT_EQ(Entries(Path("real")), (std::vector<std::string>{"file.vtp", "same-folder"}));
  EXPECT_EQ(Entries(Path("links")),
            (std::vector<std::string>{"absolute", "chain", "other-folder"}));

  // A dangling link gets its file created where it points.
  fs::create_symlink("../real/created.vtp", Path("links/dangling"));
  LineList("created").WriteToFile(Path("links/dangling").string());
  EXPECT_TRUE(fs::is_symlink(Path("links/dangling")));
  EXPECT_EQ(ReadBytes(Path("real/created.vtp")), "created");
}

TEST_F(LineListFile, AFifoIsWrittenInPlaceNotReplaced) {
  const fs::path fifo = Path("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The reader is there before the save: a FIFO that no one reads is refused.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  LineList("through the pipe\r\n").WriteToFile(fifo.string());
  std::string received(64, '\0');
  const ssize_t n = ::read(reader, received.data(), received.size());
  ::close(reader);
  received.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  EXPECT_EQ(received, "through the pipe\r\n");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(Entries(dir_), std::vector<std::string>{"pipe"});
}

// Regression: a diary that was a FIFO made the program wait in open() for
// ever, and one that led to /dev/zero was read until memory ran out. Only a
// regular file is read; every other kind is refused at once, and a write
// never waits for a reader. Each case runs in a child that an alarm kills,
// so a hang fails the case instead of the run.
TEST_F(LineListFile, AFifoADeviceASocketOrAFolderIsRefusedAtOnceAndNeverWaitedOn) {
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", Path("zero"));
  fs::create_directory(Path("folder"));
  const int socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(socketFd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = Path("socket").string();
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(socketFd, 1), 0);

  struct Case {
    const char* name;
    bool writable;  // a character device takes the bytes in place
  };
  for (const Case c :
       {Case{"fifo", false}, Case{"zero", true}, Case{"socket", false}, Case{"folder", false}}) {
    SCOPED_TRACE(c.name);
    const std::string name = Path(c.name).string();
    const bool passed = PassesInChild([&] {
      ::alarm(10);
      LineList list("kept");
      try {
        list.ReadFromFile(name);
        ADD_FAILURE() << "read without an error";
      } catch (const FileOpenError& e) {
        EXPECT_EQ(e.message(), "Unable to open file \"" + name + "\"");
      }
      EXPECT_EQ(list.Text(), "kept");
      if (c.writable) {
        EXPECT_NO_THROW(list.WriteToFile(name));
      } else {
        try {
          list.WriteToFile(name);
          ADD_FAILURE() << "written without an error";
        } catch (const FileCreateError& e) {
          EXPECT_EQ(e.message(), "Unable to create file \"" + name + "\"");
        }
      }
    });
    EXPECT_TRUE(passed) << "failed or hung";
  }
  ::close(socketFd);
  EXPECT_TRUE(fs::is_fifo(Path("fifo")));
  EXPECT_TRUE(fs::is_socket(Path("socket")));
  EXPECT_EQ(fs::read_symlink(Path("zero")), "/dev/zero");
  EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"fifo", "folder", "socket", "zero"}));
}

TEST_F(LineListFile, AWriteThatHitsTheFileSizeLimitKeepsTheOldFileWhole) {
  const fs::path file = Path("journal.vtp");
  const std::string old = "the old diary\r\n";
  WriteBytes(file, old);
  const std::string big(1 << 20, 'x');
  EXPECT_TRUE(PassesInChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);  // else the limit kills the process
    const rlimit limit{64 * 1024, 64 * 1024};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const LineList list(big);
    try {
      list.WriteToFile(file.string());
      ADD_FAILURE() << "no error";
    } catch (const FileWriteError& e) {
      EXPECT_EQ(std::string(e.what()), "Stream write error");
    }
    EXPECT_EQ(list.Text(), big);
  }));
  EXPECT_EQ(ReadBytes(file), old);
  EXPECT_EQ(Entries(dir_), std::vector<std::string>{"journal.vtp"});
}

TEST_F(LineListFile, ATemporaryFileLeftByADeadSaveIsRemovedByTheNextSave) {
  WriteBytes(Path(TemporaryNameFor("journal.vtp")), "half a save");
  LineList("whole").WriteToFile(Path("journal.vtp").string());
  EXPECT_EQ(ReadBytes(Path("journal.vtp")), "whole");
  EXPECT_EQ(Entries(dir_), std::vector<std::string>{"journal.vtp"});
}

TEST_F(LineListFile, ASaveWaitsForAnotherSaveOfTheSameFile) {
  // A live save holds the lock of its temporary file; a second save must not
  // take that file over while the first one writes it.
  const fs::path temp = Path(TemporaryNameFor("journal.vtp"));
  const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  std::string secondFailed;
  std::thread second([&] {
    try {
      LineList("second").WriteToFile(Path("journal.vtp").string());
    } catch (const std::exception& e) {
      secondFailed = e.what();
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists(Path("journal.vtp"))) << "the second save did not wait";
  // The first save finishes: it renames its file over the target and lets go.
  EXPECT_EQ(::write(fd, "first", 5), 5);
  EXPECT_EQ(::rename(temp.c_str(), Path("journal.vtp").c_str()), 0);
  ::close(fd);
  second.join();
  EXPECT_EQ(secondFailed, "");
  EXPECT_EQ(ReadBytes(Path("journal.vtp")), "second");
  EXPECT_EQ(Entries(dir_), std::vector<std::string>{"journal.vtp"});
}

// ---------------------------------------------------------------- crashes

std::string BigText(char letter, std::size_t lines) {
  std::string text;
  for (std::size_t i = 0; i < lines; ++i) {
    text.append(std::to_string(i)).append(60, letter).append("\r\n");
  }
  return text;
}

TEST_F(LineListFile, SavesKilledAtRandomMomentsLeaveTheOldOrTheNewFile) {
  const fs::path file = Path("journal.vtp");
  const std::string texts[2] = {BigText('a', 4000), BigText('b', 6000)};  // ~270 KB, ~400 KB
  LineList(texts[0]).WriteToFile(file.string());

  // Time one save, to spread the kills over the whole of one.
  const auto start = std::chrono::steady_clock::now();
  LineList(texts[1]).WriteToFile(file.string());
  const auto oneSave = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  std::mt19937 random(20261213);
  std::uniform_int_distribution<long> delay(0, std::max<long>(200, 3 * oneSave.count()));

  // A few hundred kills, or as many as fit in the time budget on a slow
  // (sanitized, busy) machine; but enough to mean something.
  constexpr int kMaxKills = 300;
  constexpr int kMinKills = 30;
  constexpr auto kBudget = std::chrono::seconds(20);
  int kills = 0;
  int leftTemporary = 0;
  const std::string temp = TemporaryNameFor("journal.vtp");
  const auto testStart = std::chrono::steady_clock::now();
  for (int kill = 0; kill < kMaxKills && std::chrono::steady_clock::now() - testStart < kBudget;
       ++kill, ++kills) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (unsigned i = 0;; ++i) {
        try {
          LineList(texts[i % 2]).WriteToFile(file.string());
        } catch (...) {
          ::_exit(3);
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself";

    const std::string now = ReadBytes(file);
    ASSERT_TRUE(now == texts[0] || now == texts[1])
        << "torn file after kill " << kill << ": " << now.size() << " bytes";
    const std::vector<std::string> entries = Entries(dir_);
    if (entries.size() == 2 && entries[0] == temp) {
      ++leftTemporary;
    } else {
      ASSERT_EQ(entries, std::vector<std::string>{"journal.vtp"});
    }
    // The next save goes through and clears what the killed one left.
    LineList(texts[kill % 2]).WriteToFile(file.string());
    ASSERT_EQ(ReadBytes(file), texts[kill % 2]);
    ASSERT_EQ(Entries(dir_), std::vector<std::string>{"journal.vtp"});
  }
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - testStart);
  EXPECT_GE(kills, kMinKills);
  std::printf("%d kills in %lld ms (one save %lld us); %d left a temporary file\n", kills,
              static_cast<long long>(took.count()), static_cast<long long>(oneSave.count()),
              leftTemporary);
}

TEST_F(LineListFile, ConcurrentSavesOfOneFileNeverTearIt) {
  const fs::path file = Path("journal.vtp");
  const std::string texts[2] = {BigText('a', 2000), BigText('b', 3000)};
  constexpr int kSaves = 100;
  std::vector<pid_t> children;
  for (const std::string& text : texts) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      try {
        for (int i = 0; i < kSaves; ++i) LineList(text).WriteToFile(file.string());
      } catch (...) {
        ::_exit(3);
      }
      ::_exit(0);
    }
    children.push_back(pid);
  }
  // Read the file while both save; every read sees one whole text.
  std::vector<int> statuses(children.size(), 0);
  std::vector<bool> reaped(children.size(), false);
  int reads = 0;
  for (std::size_t done = 0; done < children.size();) {
    if (fs::exists(file)) {
      const std::string now = ReadBytes(file);
      ASSERT_TRUE(now == texts[0] || now == texts[1]) << now.size() << " bytes";
      ++reads;
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
      if (!reaped[i] && ::waitpid(children[i], &statuses[i], WNOHANG) == children[i]) {
        reaped[i] = true;
        ++done;
      }
    }
  }
  for (const int status : statuses) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
  }
  const std::string last = ReadBytes(file);
  EXPECT_TRUE(last == texts[0] || last == texts[1]);
  EXPECT_EQ(Entries(dir_), std::vector<std::string>{"journal.vtp"});
  std::printf("%d reads during %d saves\n", reads, 2 * kSaves);
}

}  // namespace
}  // namespace vistopa
