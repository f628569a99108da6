#include "storage/linelist.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <initializer_list>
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
// so a hang fails the case instead of the run. A read does not even open
// what it refuses (an open that does not wait would still wake a FIFO's
// writer): an inotify watch on it sees no open. /dev/zero is not watched,
// since any program on the machine may open it.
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
    bool watched;   // an inotify watch must see no open by the read
  };
  for (const Case c : {Case{"fifo", false, true}, Case{"zero", true, false},
                       Case{"socket", false, true}, Case{"folder", false, true}}) {
    SCOPED_TRACE(c.name);
    const std::string name = Path(c.name).string();
    const bool passed = PassesInChild([&] {
      ::alarm(10);
      const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      ASSERT_GE(watch, 0);
      if (c.watched) {
        ASSERT_GE(::inotify_add_watch(watch, name.c_str(), IN_OPEN), 0);
      }
      LineList list("kept");
      try {
        list.ReadFromFile(name);
        ADD_FAILURE() << "read without an error";
      } catch (const FileOpenError& e) {
        EXPECT_EQ(e.message(), "Unable to open file \"" + name + "\"");
      }
      EXPECT_EQ(list.Text(), "kept");
      alignas(inotify_event) char events[4096];
      EXPECT_EQ(::read(watch, events, sizeof events), -1) << "the read opened it";
      ::close(watch);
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

// Runs body with the system calls `numbers` of this thread held until
// `answer`, on a thread of its own, has seen their arguments (a seccomp
// filter with a listener): answer returns 0 to let the call run, or an errno
// value that the call fails with. The filter cannot be removed: run this in
// a child process.
void WithSystemCallsAnswered(std::initializer_list<int> numbers,
                             const std::function<int(const seccomp_data&)>& answer,
                             const std::function<void()>& body) {
#if defined(__x86_64__)
  constexpr std::uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr std::uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
#error "the seccomp architecture of this machine is not known here"
#endif
  int stop[2];
  ASSERT_EQ(::pipe2(stop, O_CLOEXEC), 0);
  // Started before the filter, so that its own calls are not held.
  std::promise<int> listenerKnown;
  std::thread supervisor([&answer, stop, listener = listenerKnown.get_future()]() mutable {
    const int fd = listener.get();
    while (fd >= 0) {
      pollfd waitFor[2] = {{fd, POLLIN, 0}, {stop[0], POLLIN, 0}};
      if (::poll(waitFor, 2, -1) < 0 || waitFor[1].revents != 0) return;
      seccomp_notif call{};
      if (::ioctl(fd, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0) continue;
      seccomp_notif_resp response{};
      response.id = call.id;
      const int error = answer(call.data);
      if (error == 0) {
        response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
      } else {
        response.error = -error;
      }
      ::ioctl(fd, SECCOMP_IOCTL_NOTIF_SEND, &response);
    }
  });
  std::vector<sock_filter> filter{
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
  for (const int number : numbers) {
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(number), 0, 1));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF));
  }
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
  int listener = -1;
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0) {
    listener = static_cast<int>(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER,
                                          SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
  }
  const int filterError = errno;
  listenerKnown.set_value(listener);
  if (listener >= 0) {
    body();
  } else {
    ADD_FAILURE() << "no seccomp filter: " << std::strerror(filterError);
  }
  EXPECT_EQ(::write(stop[1], "", 1), 1);
  supervisor.join();
}

// What the system answers in the middle of a save decides the save: a flush
// that fails fails it, and the old file stays if the failure came before the
// rename; a folder that its file system cannot flush (EINVAL) does not; and a
// temporary file that another save removes between our exclusive create and
// the open that follows is tried again.
TEST_F(LineListFile, WhatTheSystemAnswersDuringASaveDecidesIt) {
  const fs::path file = Path("journal.vtp");
  const std::string temporary = TemporaryNameFor("journal.vtp");
  struct stat folder {};
  ASSERT_EQ(::stat(dir_.c_str(), &folder), 0);
  auto isFolder = [&folder](std::uint64_t fd) {
    struct stat st {};
    return ::fstat(static_cast<int>(fd), &st) == 0 && st.st_dev == folder.st_dev &&
           st.st_ino == folder.st_ino;
  };
  auto isRegular = [](std::uint64_t fd) {
    struct stat st {};
    return ::fstat(static_cast<int>(fd), &st) == 0 && S_ISREG(st.st_mode);
  };
  // The staged race: the file appears just before our exclusive create (so
  // it fails with EEXIST) and goes just before the open that follows.
  int raceStep = 0;
  auto race = [&](const seccomp_data& call) {
    const char* name = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(call.args[1]));
    if (call.nr != SYS_openat || name != temporary) return 0;
    if (raceStep == 0 && (call.args[2] & O_EXCL) != 0) {
      const int fd = ::open(Path(temporary).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
      if (fd >= 0) ::close(fd);
      raceStep = 1;
    } else if (raceStep == 1 && (call.args[2] & O_CREAT) == 0) {
      ::unlink(Path(temporary).c_str());
      raceStep = 2;
    }
    return 0;
  };
  struct Case {
    const char* what;
    std::function<int(const seccomp_data&)> answer;
    bool fails;
    std::optional<std::string> content;  // none: the old or the new bytes
    int raceSteps = 0;                   // the steps of the race that must be seen
  };
  const Case cases[] = {
      {"the file cannot be flushed (EIO)",
       [&](const seccomp_data& call) {
         return call.nr == SYS_fsync && isRegular(call.args[0]) ? EIO : 0;
       },
       true, "old"},
      {"the folder cannot be flushed (EIO)",
       [&](const seccomp_data& call) {
         return call.nr == SYS_fsync && isFolder(call.args[0]) ? EIO : 0;
       },
       true, std::nullopt},
      {"the file system cannot flush a folder (EINVAL)",
       [&](const seccomp_data& call) {
         return call.nr == SYS_fsync && isFolder(call.args[0]) ? EINVAL : 0;
       },
       false, "new"},
      {"the temporary file is removed between its exclusive create and the next open", race, false,
       "new", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(file, "old");
    raceStep = 0;
    EXPECT_TRUE(PassesInChild([&] {
      ::alarm(10);
      WithSystemCallsAnswered({SYS_openat, SYS_fsync}, c.answer, [&] {
        try {
          LineList("new").WriteToFile(file.string());
          EXPECT_FALSE(c.fails) << "saved without an error";
        } catch (const FileWriteError&) {
          EXPECT_TRUE(c.fails) << "Stream write error";
        } catch (const FileError& e) {
          ADD_FAILURE() << e.what();
        }
      });
      EXPECT_EQ(raceStep, c.raceSteps);
    }));
    const std::string now = ReadBytes(file);
    EXPECT_TRUE(c.content ? now == *c.content : now == "old" || now == "new") << now;
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"journal.vtp"});
  }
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
