// A power cut at any instant of a save: every crash state that a model of
// the file system allows (tests/crash_explorer.h), each read back by the
// program's own code. A killed process leaves the kernel's page cache to
// finish the job; a power cut does not, and only what reached the disk, in
// the order it did, counts then.
//
// The rules every state must keep:
//  - the diary is the old text or the new one, byte for byte, and LoadDiary
//    reads it as such: never empty, torn or missing;
//  - once a save returned (the close went on), the new text in every state;
//  - wherever the diary was replaced, the backup of an unreadable diary is
//    there, whole;
//  - a .wpt saved by the window or by "vistopa-cli wpt -o" is the old file or
//    the new one, and "vistopa-cli list" reads it as such;
//  - the diagnostic log is its old lines, then whole new lines, at most the
//    last of them cut (under the weak model sectors of it may read as zeros;
//    ext4 data=ordered shows none); nothing earlier lost or changed, and
//    every line whose append returned is there, in a new folder too;
//  - the folder's whole listing holds the names the run keeps and, while a
//    save is running, its own temporary file: never a temporary file after
//    the save returned, never a second visible copy or other debris.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/diagnosticlog.h"
#include "cli/list.h"
#include "cli/usage.h"
#include "cli/wpt.h"
#include "diary/diary.h"
#include "storage/fileio.h"
#include "storage/linelist.h"
#include "tests/crash_explorer.h"
#include "tests/file_test_support.h"
#include "tests/syscall_recorder.h"
#include "waypoints/waypoints.h"

// The usage table of "vistopa-cli" lives with its main(), which this test
// does not link; the runs here give no bad operands and ask for no help.
namespace vistopa::cli {
int UsageError(std::string_view command, std::string_view problem) {
  ADD_FAILURE() << "usage error of " << command << ": " << problem;
  return 2;
}
int PrintCommandHelp(std::string_view command) {
  ADD_FAILURE() << "help of " << command << " asked for";
  return 0;
}
}  // namespace vistopa::cli

namespace vistopa {
namespace {

namespace fs = std::filesystem;
using crash::Model;
using syscall_recorder::Faults;
using test_files::ReadBytes;
using test_files::WriteBytes;

constexpr Model kModels[] = {Model::WeakPosix, Model::Ext4Ordered};

// Text of n numbered diary lines, Cyrillic and CR LF, the last one without
// a line break; long enough that a save spans several disk sectors.
std::string DiaryText(int lines, std::string_view word) {
  std::string text;
  for (int i = 1; i <= lines; ++i) {
    if (i > 1) text += "\r\n";
    text += std::to_string(i) + ". \xD0\x94\xD0\xBD\xD0\xB5\xD0\xB2\xD0\xBD\xD0\xB8\xD0\xBA: ";
    text += word;
    text += " \xD1\x82\xD0\xBE\xD1\x87\xD0\xBA\xD0\xB0 55.7583333333333 37.6270833333333";
  }
  return text;
}

// A waypoint list: the header and n waypoints.
LineList Waypoints(int n) {
  LineList list;
  SeedWaypointList(list);
  for (int i = 1; i <= n; ++i) {
    list.AppendLine(ComposeWaypointLine({std::to_string(i), "55." + std::to_string(100000 + i),
                                         "37." + std::to_string(200000 + i),
                                         "\xD0\x9C\xD0\xBE\xD1\x81\xD1\x82 " + std::to_string(i)}));
  }
  return list;
}

// A recorded run, ready to explore: the folder before it, its calls and the
// rules its states must keep.
struct Recording {
  crash::Snapshot before;
  crash::Snapshot after;
  std::vector<syscall_recorder::Event> events;
  crash::Check check;
};

// The rule on a state's whole listing, read from the folder itself: the
// names in `kept` (the saved file, its backup, the folders on the way) and,
// while a save is running, its temporary file (which the next save
// removes); nothing else. A visible stray is a second copy that a person or
// a later load may take for the file; a hidden one is debris that nothing
// removes. `check` holds the run's other rules, which are asked first.
crash::Check WithListing(crash::Check check, std::set<std::string> kept,
                         std::string temporary = {}) {
  return [check = std::move(check), kept = std::move(kept), temporary = std::move(temporary)](
             const crash::State& state, const fs::path& folder) -> std::string {
    std::string problem = check(state, folder);
    if (!problem.empty()) return problem;
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      names.push_back(entry.path().lexically_relative(folder).string());
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      if (kept.count(name) != 0) continue;
      if (!temporary.empty() && name == temporary) {
        if (state.atMark) return "the temporary file " + name + " is left after the save returned";
        continue;
      }
      if (fs::path(name).filename().string().front() == '.') return "a stray hidden file " + name;
      return "a second visible file " + name + " beside the saved one";
    }
    return "";
  };
}

// A folder "work" where the run happens, a folder "scratch" where the
// explorer lays out each state, and room elsewhere.
class CrashStates : public test_files::TempFolder {
 public:
  void SetUp() override {
    test_files::TempFolder::SetUp();
    dir_ = fs::canonical(dir_);
    // "work" and "scratch" lie in memory where the machine has a tmpfs for
    // it: the explorer models the disk, and a real one, which each recorded
    // save flushes and each state rewrites, would only set the test's pace.
    std::string pattern = "/dev/shm/vistopa_crash.XXXXXX";
    std::error_code error;
    places_ = fs::is_directory("/dev/shm", error) && ::mkdtemp(pattern.data()) != nullptr
                  ? fs::canonical(pattern)
                  : dir_;
    fs::create_directory(Work());
    fs::create_directory(Scratch());
  }
  void TearDown() override {
    if (places_ != dir_) fs::remove_all(places_);
    test_files::TempFolder::TearDown();
  }
  fs::path Work() const { return places_ / "work"; }
  fs::path Scratch() const { return places_ / "scratch"; }

  // The diary's close: two saves of the same text, as the close query and
  // the close make them.
  enum class Diary { FirstClose, Ordinary, BackupByLink, BackupByCopy };
  Recording DiaryClose(Diary kind, Faults faults = {}) {
    const std::string path = (Work() / "journal.vtp").string();
    const bool hadOld = kind != Diary::FirstClose;
    const bool backup = kind == Diary::BackupByLink || kind == Diary::BackupByCopy;
    // An old diary with a byte that is no UTF-8 cannot be read faithfully,
    // so the first save keeps it as journal.vtp.bak.
    const std::string oldBytes =
        DiaryText(8, "old") + (backup ? std::string("\r\n\xFF broken byte") : std::string());
    const std::string newText = DiaryText(20, "new");
    if (hadOld) WriteBytes(path, oldBytes);

    DiaryStore store(path);
    LineList loaded;
    try {
      store.LoadDiary(loaded);
    } catch (const FileOpenError&) {
      EXPECT_FALSE(hadOld);
    }
    // Across file systems no hard link can be made: the backup is a copy.
    if (kind == Diary::BackupByCopy) faults.linkError = EXDEV;

    Recording run;
    run.before = crash::TakeSnapshot(Work());
    syscall_recorder::Start(faults);
    try {
      store.SaveDiary(LineList(newText));
      syscall_recorder::Mark("the close query's save returned");
      store.SaveDiary(LineList(newText));
      syscall_recorder::Mark("the close's save returned");
    } catch (const FileError& e) {
      ADD_FAILURE() << e.what();
    }
    run.events = syscall_recorder::Stop();
    run.after = crash::TakeSnapshot(Work());
    EXPECT_EQ(ReadBytes(path), newText);
    if (backup) {
      EXPECT_EQ(ReadBytes(Work() / "journal.vtp.bak"), oldBytes);
    }

    const std::string oldShown = loaded.Text();
    const auto rule = [=](const crash::State& state, const fs::path& folder) -> std::string {
      const fs::path file = folder / "journal.vtp";
      const bool saved = state.marksPassed >= 1;
      DiaryStore reader(file.string());
      LineList shown;
      const auto it = state.files.find("journal.vtp");
      if (it == state.files.end()) {
        if (hadOld) return "the diary is missing";
        if (saved) return "the save returned, but there is no diary";
        try {
          reader.LoadDiary(shown);
          return "LoadDiary read a diary that is not there";
        } catch (const FileOpenError&) {
          return "";
        }
      }
      const bool isNew = it->second == newText;
      const bool isOld = hadOld && it->second == oldBytes;
      if (!isNew && !isOld) {
        return "the diary (" + std::to_string(it->second.size()) +
               " bytes) is neither the old text nor the new";
      }
      if (saved && !isNew) return "the save returned, but the diary is the old text";
      try {
        reader.LoadDiary(shown);
      } catch (const FileError& e) {
        return std::string("LoadDiary failed: ") + e.what();
      }
      if (shown.Text() != (isNew ? newText : oldShown)) return "LoadDiary shows another text";
      if (backup && isNew) {
        const auto bak = state.files.find("journal.vtp.bak");
        if (bak == state.files.end()) return "the diary was replaced, but there is no backup";
        if (bak->second != oldBytes) {
          return "the diary was replaced, but the backup (" + std::to_string(bak->second.size()) +
                 " bytes) is not the old diary";
        }
      }
      return "";
    };
    std::set<std::string> kept{"journal.vtp"};
    if (backup) kept.insert("journal.vtp.bak");
    run.check = WithListing(rule, kept, TemporaryNameFor("journal.vtp"));
    return run;
  }

  // The window's "Создать файл точек *.wpt": the waypoint list written over
  // the file of an earlier save (Button6Click calls LineList::WriteToFile).
  Recording WindowWaypointSave(const Faults& faults = {}) {
    const fs::path path = Work() / "trip.wpt";
    const std::string oldBytes = Waypoints(5).Text();
    const LineList list = Waypoints(30);
    WriteBytes(path, oldBytes);
    Recording run;
    run.before = crash::TakeSnapshot(Work());
    syscall_recorder::Start(faults);
    try {
      list.WriteToFile(path.string());
      syscall_recorder::Mark("the save returned");
    } catch (const FileError& e) {
      ADD_FAILURE() << e.what();
    }
    run.events = syscall_recorder::Stop();
    run.after = crash::TakeSnapshot(Work());
    EXPECT_EQ(ReadBytes(path), list.Text());
    const std::string newBytes = list.Text();
    const auto rule = [=](const crash::State& state, const fs::path& folder) -> std::string {
      const auto it = state.files.find("trip.wpt");
      if (it == state.files.end()) return "the .wpt is missing";
      const bool isNew = it->second == newBytes;
      if (!isNew && it->second != oldBytes) {
        return "the .wpt (" + std::to_string(it->second.size()) + " bytes) is neither old nor new";
      }
      if (state.marksPassed >= 1 && !isNew) return "the save returned, but the .wpt is old";
      LineList read;
      try {
        if (!read.ReadFromFile((folder / "trip.wpt").string()).exact) return "read inexactly";
      } catch (const FileError& e) {
        return std::string("ReadFromFile failed: ") + e.what();
      }
      if (read.Text() != it->second) return "ReadFromFile gives other text";
      return "";
    };
    run.check = WithListing(rule, {"trip.wpt"}, TemporaryNameFor("trip.wpt"));
    return run;
  }

  // "vistopa-cli list FILE", run in this process: its exit status and what
  // it printed.
  // The output goes to a file in memory: it is run for every state, and a
  // file on the disk truncated each time would make the disk the test's pace.
  std::pair<int, std::string> List(const fs::path& file) {
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    const int out = ::memfd_create("list-output", MFD_CLOEXEC);
    EXPECT_GE(out, 0);
    ::dup2(out, STDOUT_FILENO);
    const std::string name = file.string();
    const std::string_view operands[] = {name};
    const int status = cli::RunListCommand(operands);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    std::string printed;
    char buffer[4096];
    ssize_t n = 0;
    ::lseek(out, 0, SEEK_SET);
    while ((n = ::read(out, buffer, sizeof buffer)) > 0) printed.append(buffer, n);
    ::close(out);
    return {status, printed};
  }

  // "vistopa-cli wpt -o FILE" with waypoints on its standard input, making
  // a new file or writing over the file of an earlier run.
  Recording CliWaypointFile(const Faults& faults = {}, bool overAFile = false) {
    const fs::path path = Work() / "out.wpt";
    const std::string oldBytes = Waypoints(5).Text();
    if (overAFile) WriteBytes(path, oldBytes);
    const fs::path input = dir_ / "input.tsv";
    std::string lines;
    for (int i = 1; i <= 30; ++i) {
      lines += std::to_string(i) + "\t55." + std::to_string(300000 + i) + "\t37." +
               std::to_string(400000 + i) + "\t\xD0\x9C\xD0\xBE\xD1\x81\xD1\x82\n";
    }
    WriteBytes(input, lines);

    Recording run;
    run.before = crash::TakeSnapshot(Work());
    std::fflush(stdin);
    const int saved = ::dup(STDIN_FILENO);
    const int in = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
    ::dup2(in, STDIN_FILENO);
    ::close(in);
    const std::string name = path.string();
    const std::string_view operands[] = {"-o", name};
    syscall_recorder::Start(faults);
    EXPECT_EQ(cli::RunWptCommand(operands), 0);
    syscall_recorder::Mark("wpt -o returned");
    run.events = syscall_recorder::Stop();
    run.after = crash::TakeSnapshot(Work());
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    const std::string newBytes = ReadBytes(path);

    // What list says of the new file, the old one and none, where the
    // states will lie (an exploration before this one may have left a state
    // there).
    const fs::path where = Scratch() / "out.wpt";
    fs::remove(where);
    const auto absent = List(where);
    WriteBytes(where, oldBytes);
    const auto old = List(where);
    WriteBytes(where, newBytes);
    const auto present = List(where);
    fs::remove(where);
    EXPECT_EQ(absent.first, 1);
    EXPECT_EQ(present.first, 0);
    EXPECT_NE(present.second.find("30\t55.300030\t37.400030\t"), std::string::npos);

    const auto rule = [this, overAFile, oldBytes, newBytes, absent, old, present](
                          const crash::State& state, const fs::path& folder) -> std::string {
      const auto it = state.files.find("out.wpt");
      const bool returned = state.marksPassed >= 1;
      if (it == state.files.end()) {
        if (overAFile) return "the file is missing";
        if (returned) return "wpt -o returned, but there is no file";
      }
      const bool isNew = it != state.files.end() && it->second == newBytes;
      const bool isOld = it != state.files.end() && overAFile && it->second == oldBytes;
      if (it != state.files.end() && !isNew && !isOld) {
        return "the file (" + std::to_string(it->second.size()) + " bytes) is not the new one" +
               (overAFile ? " nor the old" : "");
      }
      if (isOld && returned) return "wpt -o returned, but the file is the old one";
      if (List(folder / "out.wpt") != (isNew ? present : isOld ? old : absent)) {
        return "list reads something else";
      }
      return "";
    };
    run.check = WithListing(rule, {"out.wpt"}, TemporaryNameFor("out.wpt"));
    return run;
  }

  // An error report's lines appended to a log that already holds some, to a
  // log that the first of them creates, or to a log that it creates in the
  // fallback folder, which it makes first with the folder above it (the
  // log's own folder is a "bin", where an installed program writes none).
  enum class Log { Existing, New, InNewFolders };
  Recording LogAppend(Log kind, const Faults& faults = {}) {
    const bool newLog = kind != Log::Existing;
    const bool newFolders = kind == Log::InNewFolders;
    const std::string name =
        newFolders ? std::string("state/vistopa/") + DiagnosticLogName : DiagnosticLogName;
    const fs::path path = Work() / name;
    std::string old;
    for (int i = 0; i < 6 && !newLog; ++i) {  // 822 bytes: the fourth new line crosses a sector
      old += "TApplication.HandleException \"x" + std::to_string(i) +
             "\" is an invalid float\n  Stack trace:\n  #0 0x000055d1 in vistopa::TextToNumber "
             "at numtext/numtext.cpp:120\n";
    }
    if (!newLog) WriteBytes(path, old);
    const std::vector<std::string> lines = {
        "TApplication.HandleException Unable to open file \"journal.vtp\"", "  Stack trace:",
        "  #0 0x000055d1c0a1b2c3 in vistopa::ReadWholeFile(std::string const&) at "
        "storage/fileio.cpp:358",
        "  #1 0x000055d1c0a1b9f0 in vistopa::LineList::ReadFromFile(std::string const&) at "
        "storage/linelist.cpp:20",
        "  #2 0x000055d1c0a1c111 in vistopa::DiaryStore::LoadDiary(vistopa::LineList&) at "
        "diary/diary.cpp:150"};
    const DiagnosticLog log(
        newFolders ? (dir_ / "bin").string() : Work().string(),
        (newFolders ? Work() / "state" / "vistopa" : dir_ / "fallback").string());
    Recording run;
    run.before = crash::TakeSnapshot(Work());
    syscall_recorder::Start(faults);
    for (const std::string& line : lines) {
      EXPECT_TRUE(log.AppendLine(line));
      syscall_recorder::Mark("a line appended");
    }
    run.events = syscall_recorder::Stop();
    run.after = crash::TakeSnapshot(Work());
    std::string all = old;
    for (const std::string& line : lines) all += line + "\n";
    EXPECT_EQ(ReadBytes(path), all);

    const auto rule = [newLog, name, old, lines](const crash::State& state,
                                                 const fs::path&) -> std::string {
      const auto it = state.files.find(name);
      if (it == state.files.end()) {
        if (!newLog) return "the log is missing";
        return state.marksPassed == 0 ? "" : "a line was appended, but the log is missing";
      }
      const std::string& bytes = it->second;
      if (bytes.compare(0, old.size(), old) != 0) return "the log's earlier lines changed";
      std::string_view tail(bytes);
      tail.remove_prefix(old.size());
      std::size_t whole = 0;
      while (whole < lines.size() && tail.size() > lines[whole].size() &&
             tail.substr(0, lines[whole].size() + 1) == lines[whole] + "\n") {
        tail.remove_prefix(lines[whole].size() + 1);
        ++whole;
      }
      if (whole < state.marksPassed) {
        return "line " + std::to_string(whole + 1) + " was appended, but it is not in the log";
      }
      if (tail.empty()) return "";
      if (whole == lines.size()) return "bytes after the last line";
      // The next line, cut: a beginning of it. Where the file grew and a
      // sector of the line did not follow (the weak model allows it for any
      // of its sectors; no append can prevent it), that sector reads as
      // zeros; every other byte is the line's own, in its place. Under ext4
      // data=ordered the size on the disk covers only bytes that arrived:
      // zeros there are a fault.
      const std::string cut = lines[whole] + "\n";
      if (tail.size() > cut.size()) {
        return "line " + std::to_string(whole + 1) + " of the report is damaged before a later one";
      }
      for (std::size_t i = 0; i < tail.size(); ++i) {
        if (tail[i] == cut[i]) continue;
        if (tail[i] != '\0') return "the cut line holds bytes that were never written there";
        if (state.model == Model::Ext4Ordered) {
          return "the cut line holds zeros, which ext4 data=ordered never shows";
        }
      }
      return "";
    };
    std::set<std::string> kept{name};
    if (newFolders) kept.insert({"state", "state/vistopa"});
    run.check = WithListing(rule, kept);
    return run;
  }

  // Every protocol explored: the saves and the log's appends, each run with
  // the faults to plant in it.
  struct Protocol {
    const char* name;
    std::function<Recording(CrashStates&, const Faults&)> record;
  };
  static std::vector<Protocol> Protocols() {
    const auto diary = [](Diary kind) {
      return [kind](CrashStates& t, const Faults& f) { return t.DiaryClose(kind, f); };
    };
    const auto log = [](Log kind) {
      return [kind](CrashStates& t, const Faults& f) { return t.LogAppend(kind, f); };
    };
    return {
        {"diary close, no file yet", diary(Diary::FirstClose)},
        {"diary close", diary(Diary::Ordinary)},
        {"diary close, backup by hard link", diary(Diary::BackupByLink)},
        {"diary close, backup by copy (EXDEV)", diary(Diary::BackupByCopy)},
        {"window .wpt save over a file",
         [](CrashStates& t, const Faults& f) { return t.WindowWaypointSave(f); }},
        {"wpt -o, new file", [](CrashStates& t, const Faults& f) { return t.CliWaypointFile(f); }},
        {"wpt -o over a file",
         [](CrashStates& t, const Faults& f) { return t.CliWaypointFile(f, true); }},
        {"log append", log(Log::Existing)},
        {"log append, new log", log(Log::New)},
        {"log append, new folders", log(Log::InNewFolders)},
    };
  }

  // Explores a run and prints its row of the table.
  crash::Result Explore(const std::string& protocol, const Recording& run, Model model) {
    const crash::Result r =
        crash::Explore(run.before, run.after, run.events, model, Scratch(), run.check);
    std::cout << "| " << protocol << " | " << crash::ModelName(model) << " | " << r.recorded
              << " / " << r.calls << " | " << r.states << " | " << r.broken << " |\n";
    for (const std::string& b : r.firstBroken) std::cout << "    broken: " << b << "\n";
    return r;
  }

 private:
  fs::path places_;  // where "work" and "scratch" lie
};

// The real saves, under both models: not one state breaks a rule.
TEST_F(CrashStates, NoStateOfARealSaveBreaksARule) {
  std::cout << "| protocol | model | calls recorded / on the folder | states | broken |\n";
  for (const Protocol& protocol : Protocols()) {
    test_files::EmptyFolder(Work());
    const Recording run = protocol.record(*this, {});
    for (const Model model : kModels) {
      SCOPED_TRACE(std::string(protocol.name) + ", " + crash::ModelName(model));
      const crash::Result r = Explore(protocol.name, run, model);
      EXPECT_GT(r.calls, 0u);
      EXPECT_GT(r.states, r.calls);
      EXPECT_EQ(r.broken, 0u);
    }
  }
}

// Regression: the log's lines were appended without a flush, so on a file
// system that orders nothing without one, a crash could keep a later line of
// a report and lose an earlier one, leaving a hole of zeros inside the log.
TEST_F(CrashStates, ALogLineReachesTheDiskBeforeTheNextIsAppended) {
  const Recording run = LogAppend(Log::Existing);
  for (const Model model : kModels) {
    SCOPED_TRACE(crash::ModelName(model));
    const crash::Result r = Explore("log append", run, model);
    EXPECT_GT(r.states, 5u);  // at least each of the five lines whole
    EXPECT_EQ(r.broken, 0u);
  }
}

// Regression: a log that the first line of a report created was never made
// part of its folder: its lines were flushed, but not its name, and on a file
// system that orders nothing without a flush of the folder, a power cut after
// the report could lose the whole log.
TEST_F(CrashStates, ANewLogIsInItsFolderOnceALineIsAppended) {
  const Recording run = LogAppend(Log::New);
  for (const Model model : kModels) {
    SCOPED_TRACE(crash::ModelName(model));
    const crash::Result r = Explore("log append, new log", run, model);
    EXPECT_GT(r.states, 5u);
    EXPECT_EQ(r.broken, 0u);
  }
}

// Regression: the fallback folder of the log and the folder above it were
// made (mkdir -p) without a flush of the folder that holds each, so a power
// cut after a report could lose the new folders, and the log in them with
// them, however well the log and its own folder were flushed.
TEST_F(CrashStates, AFolderMadeForTheLogIsFlushedIntoItsParent) {
  const Recording run = LogAppend(Log::InNewFolders);
  for (const Model model : kModels) {
    SCOPED_TRACE(crash::ModelName(model));
    const crash::Result r = Explore("log append, new folders", run, model);
    EXPECT_GT(r.states, 5u);
    EXPECT_EQ(r.broken, 0u);
  }
}

// Regression: a recording that missed calls was explored as if the run had
// done only what was recorded. Cut after the temporary file's write (as when
// the recorder ran out of room), the window's save showed only states that
// hold the old file, and none broke a rule; a write made by a call the
// recorder does not wrap (pwrite, stdio) left the new file empty.
TEST_F(CrashStates, ARecordingThatMissesCallsIsRefused) {
  const Recording run = WindowWaypointSave();
  const auto isWrite = [](const syscall_recorder::Event& e) {
    return e.call == syscall_recorder::Call::Write && e.bytes > 0;
  };
  std::vector<syscall_recorder::Event> cut = run.events;
  cut.erase(std::find_if(cut.begin(), cut.end(), isWrite) + 1, cut.end());
  std::vector<syscall_recorder::Event> unwritten = run.events;
  unwritten.erase(std::find_if(unwritten.begin(), unwritten.end(), isWrite));
  for (const auto& events : {cut, unwritten}) {
    for (const Model model : kModels) {
      EXPECT_THROW(crash::Explore(run.before, run.after, events, model, Scratch(), run.check),
                   std::runtime_error);
    }
  }
  // A folder that no recorded call made, beside those that the log's run
  // made.
  test_files::EmptyFolder(Work());
  Recording logged = LogAppend(Log::InNewFolders);
  fs::create_directory(Work() / "state" / "unseen");
  logged.after = crash::TakeSnapshot(Work());
  EXPECT_THROW(crash::Explore(logged.before, logged.after, logged.events, Model::WeakPosix,
                              Scratch(), logged.check),
               std::runtime_error);
  // The whole recording is accepted.
  EXPECT_EQ(
      crash::Explore(run.before, run.after, run.events, Model::WeakPosix, Scratch(), run.check)
          .broken,
      0u);
}

// Regression: the weak model let a write reach the disk only as a prefix
// (whole, up to a sector boundary, or not at all), yet nothing orders the
// sectors of one write: a later one may arrive while an earlier one is lost.
// Under ext4 data=ordered the file's size covers only bytes that arrived.
TEST_F(CrashStates, TheWeakModelKeepsALaterSectorOfAWriteWithoutAnEarlierOne) {
  Recording run = WindowWaypointSave();
  const std::string newBytes = run.after.entries.at("trip.wpt").bytes;
  ASSERT_GT(newBytes.size(), 1024u);
  run.check = [&newBytes](const crash::State& state, const fs::path&) -> std::string {
    for (const auto& [name, bytes] : state.files) {
      if (bytes.size() >= 1024 && bytes.compare(0, 512, std::string(512, '\0')) == 0 &&
          bytes.compare(512, 512, newBytes, 512, 512) == 0) {
        return "the second sector without the first";
      }
    }
    return "";
  };
  EXPECT_GT(Explore("window .wpt save, sectors", run, Model::WeakPosix).broken, 0u);
  EXPECT_EQ(Explore("window .wpt save, sectors", run, Model::Ext4Ordered).broken, 0u);
}

// Each rule, fed a wrong state made by hand, rejects it: none is a check
// that passes whatever it is given.
TEST_F(CrashStates, EveryRuleRejectsAHandMadeWrongState) {
  const auto fresh = [this] { test_files::EmptyFolder(Work()); };
  const Recording first = DiaryClose(Diary::FirstClose);
  fresh();
  const Recording link = DiaryClose(Diary::BackupByLink);
  fresh();
  const Recording window = WindowWaypointSave();
  fresh();
  const Recording cli = CliWaypointFile();
  fresh();
  const Recording cliOver = CliWaypointFile({}, true);
  fresh();
  const Recording log = LogAppend(Log::Existing);
  fresh();
  const Recording createdLog = LogAppend(Log::New);
  fresh();
  const Recording logInNewFolders = LogAppend(Log::InNewFolders);
  const auto bytes = [](const crash::Snapshot& s, const std::string& name) {
    return s.entries.at(name).bytes;
  };
  const std::string diary = bytes(link.after, "journal.vtp");
  const std::string oldDiary = bytes(link.before, "journal.vtp");
  const std::string wpt = bytes(window.after, "trip.wpt");
  const std::string oldLog = bytes(log.before, DiagnosticLogName);
  const std::string newLog = bytes(log.after, DiagnosticLogName);
  // The report's first two lines, each with its line break.
  const auto lineAt = [&newLog](std::size_t at) {
    return newLog.substr(at, newLog.find('\n', at) + 1 - at);
  };
  const std::string firstLine = lineAt(oldLog.size());
  const std::string secondLine = lineAt(oldLog.size() + firstLine.size());
  std::string changedLog = oldLog;
  changedLog[100] = 'X';
  const std::string cliNew = bytes(cli.after, "out.wpt");
  const std::string folderLog = "state/vistopa/" + std::string(DiagnosticLogName);
  const struct {
    const Recording* run;
    crash::Files files;
    std::size_t marksPassed;
    const char* rule;
    Model model = Model::WeakPosix;
    bool atMark = false;
  } wrong[] = {
      {&first, {}, 1, "the save returned, but there is no diary"},
      {&first, {{"journal.vtp", ""}}, 0, "is neither the old text nor the new"},
      {&link, {{"journal.vtp.bak", oldDiary}}, 0, "the diary is missing"},
      {&link, {{"journal.vtp", diary.substr(0, 1024)}}, 0, "is neither the old text nor the new"},
      {&link, {{"journal.vtp", diary + "\r\n"}}, 0, "is neither the old text nor the new"},
      {&link,
       {{"journal.vtp", oldDiary}, {"journal.vtp.bak", oldDiary}},
       1,
       "the save returned, but the diary is the old text"},
      {&link, {{"journal.vtp", diary}}, 1, "there is no backup"},
      {&link,
       {{"journal.vtp", diary}, {"journal.vtp.bak", oldDiary.substr(0, 512)}},
       1,
       "is not the old diary"},
      {&window, {}, 0, "the .wpt is missing"},
      {&window, {{"trip.wpt", wpt.substr(0, 512)}}, 0, "is neither old nor new"},
      {&window, {{"trip.wpt", bytes(window.before, "trip.wpt")}}, 1, "the .wpt is old"},
      {&cli, {{"out.wpt", bytes(cli.after, "out.wpt").substr(0, 512)}}, 0, "is not the new one"},
      {&cli, {}, 1, "wpt -o returned, but there is no file"},
      {&cliOver, {}, 0, "the file is missing"},
      {&cliOver, {{"out.wpt", bytes(cliOver.before, "out.wpt")}}, 1, "the file is the old one"},
      {&cliOver,
       {{"out.wpt", bytes(cliOver.before, "out.wpt") + "\r\n"}},
       0,
       "is not the new one nor the old"},
      {&log, {}, 0, "the log is missing"},
      {&log,
       {{DiagnosticLogName, oldLog + firstLine}},
       2,
       "line 2 was appended, but it is not in the log"},
      {&createdLog, {}, 1, "a line was appended, but the log is missing"},
      {&log, {{DiagnosticLogName, changedLog}}, 0, "the log's earlier lines changed"},
      {&log,
       {{DiagnosticLogName, oldLog.substr(0, oldLog.size() - 1)}},
       0,
       "the log's earlier lines changed"},
      {&log,
       {{DiagnosticLogName, oldLog + std::string(firstLine.size(), '\0') + secondLine}},
       0,
       "damaged before a later one"},
      {&log, {{DiagnosticLogName, newLog + "x"}}, 0, "bytes after the last line"},
      {&log,
       {{DiagnosticLogName, oldLog + firstLine.substr(0, 20) + "#"}},
       0,
       "bytes that were never written there"},
      {&log,
       {{DiagnosticLogName, oldLog + firstLine.substr(0, 20) + std::string(20, '\0')}},
       0,
       "zeros, which ext4 data=ordered never shows",
       Model::Ext4Ordered},
      {&logInNewFolders,
       {{folderLog, bytes(logInNewFolders.after, folderLog)},
        {"state/" + std::string(DiagnosticLogName), ""}},
       5,
       "a second visible file state/lcldebug.log"},
      {&window,
       {{"trip.wpt", wpt}, {".trip.wpt.vistopa-tmp", wpt}},
       1,
       "the temporary file .trip.wpt.vistopa-tmp is left after the save returned",
       Model::WeakPosix,
       true},
      {&cli,
       {{"out.wpt", cliNew}, {"out.wpt.new", cliNew}},
       1,
       "a second visible file out.wpt.new beside the saved one"},
      {&link,
       {{"journal.vtp", diary}, {"journal.vtp.bak", oldDiary}, {".journal.vtp.swp", ""}},
       1,
       "a stray hidden file .journal.vtp.swp"},
  };
  for (const auto& w : wrong) {
    SCOPED_TRACE(w.rule);
    test_files::EmptyFolder(Scratch());
    crash::State state;
    for (const auto& [name, content] : w.files) {
      for (fs::path folder = fs::path(name).parent_path(); !folder.empty();
           folder = folder.parent_path()) {
        state.folders.insert(folder.string());
      }
      fs::create_directories((Scratch() / name).parent_path());
      WriteBytes(Scratch() / name, content);
    }
    state.files = w.files;
    state.marksPassed = w.marksPassed;
    state.model = w.model;
    state.atMark = w.atMark;
    EXPECT_NE(w.run->check(state, Scratch()).find(w.rule), std::string::npos)
        << w.run->check(state, Scratch());
  }
}

// Faults planted in the real saves: while the real code runs, the
// recorder's wrappers drop a flush (the call succeeds and flushes nothing)
// or make it only after the next rename. The explorer must find a state that
// breaks a rule under the weak model. Under ext4 some stay hidden, and the
// reasons are the file system's: a rename over an existing file brings the
// renamed file's bytes (auto_da_alloc), the journal keeps a hard link made
// before a rename, and data=ordered keeps a file's appends in order.
TEST_F(CrashStates, EveryPlantedFaultIsFound) {
  using Record = std::function<Recording(CrashStates&, const Faults&)>;
  const auto diary = [](Diary kind) -> Record {
    return [kind](CrashStates& t, const Faults& f) { return t.DiaryClose(kind, f); };
  };
  const Record window = [](CrashStates& t, const Faults& f) { return t.WindowWaypointSave(f); };
  const Record cli = [](CrashStates& t, const Faults& f) { return t.CliWaypointFile(f); };
  const Record cliOver = [](CrashStates& t, const Faults& f) { return t.CliWaypointFile(f, true); };
  const Record log = [](CrashStates& t, const Faults& f) { return t.LogAppend(Log::Existing, f); };
  const struct {
    const char* name;
    Record record;
    int Faults::*fault;  // planted in the first flush (or rename) of its kind
    bool ext4Finds;
    const char* rule;  // what the first broken state breaks
  } planted[] = {
      {"no flush of the temporary file, first close", diary(Diary::FirstClose),
       &Faults::dropFileFlush, true, "is neither the old text nor the new"},
      {"no flush of the temporary file, over a diary", diary(Diary::Ordinary),
       &Faults::dropFileFlush, false, "is neither the old text nor the new"},
      {"no flush of the folder after the rename", diary(Diary::Ordinary), &Faults::dropFolderFlush,
       true, "the save returned, but the diary is the old"},
      {"rename before the temporary file's flush, first close", diary(Diary::FirstClose),
       &Faults::deferFileFlush, true, "is neither the old text nor the new"},
      {"rename before the temporary file's flush, over a diary", diary(Diary::Ordinary),
       &Faults::deferFileFlush, false, "is neither the old text nor the new"},
      {"the backup copy's flush after the rename", diary(Diary::BackupByCopy),
       &Faults::deferFileFlush, true, "is not the old diary"},
      {"the backup link's folder flush after the rename", diary(Diary::BackupByLink),
       &Faults::deferFolderFlush, false, "there is no backup"},
      {"window .wpt save, no flush of the temporary file", window, &Faults::dropFileFlush, false,
       "is neither old nor new"},
      {"window .wpt save, no flush of the folder", window, &Faults::dropFolderFlush, true,
       "the save returned, but the .wpt is old"},
      {"wpt -o, no flush of the temporary file", cli, &Faults::dropFileFlush, true,
       "is not the new one"},
      {"wpt -o, no flush of the folder", cli, &Faults::dropFolderFlush, true,
       "wpt -o returned, but there is no file"},
      {"wpt -o over a file, no flush of the folder", cliOver, &Faults::dropFolderFlush, true,
       "wpt -o returned, but the file is the old one"},
      {"log append, no flush of the first line", log, &Faults::dropFileFlush, true,
       "line 1 was appended, but it is not in the log"},
      {"wpt -o, the temporary file linked to the name, not renamed", cli, &Faults::linkForRename,
       true, "the temporary file .out.wpt.vistopa-tmp is left after the save returned"},
      {"first close, the temporary file linked to the name, not renamed", diary(Diary::FirstClose),
       &Faults::linkForRename, true,
       "the temporary file .journal.vtp.vistopa-tmp is left after the save returned"},
  };
  std::cout << "| planted fault | model | calls recorded / on the folder | states | broken |\n";
  for (const auto& p : planted) {
    test_files::EmptyFolder(Work());
    Faults faults;
    faults.*p.fault = 0;
    const Recording run = p.record(*this, faults);
    for (const Model model : kModels) {
      SCOPED_TRACE(std::string(p.name) + ", " + crash::ModelName(model));
      const crash::Result r = Explore(p.name, run, model);
      const bool found = r.broken > 0;
      EXPECT_EQ(found, model == Model::WeakPosix || p.ext4Finds);
      if (found) {
        ASSERT_FALSE(r.firstBroken.empty());
        EXPECT_NE(r.firstBroken.front().find("crash after call"), std::string::npos);
        EXPECT_NE(r.firstBroken.front().find(p.rule), std::string::npos) << r.firstBroken.front();
      }
    }
  }
}

// Every flush that each protocol makes, planted in turn: dropped, and, where
// a rename follows it, made only after that rename. Each fault must leave a
// state that breaks a rule under the weak model: not one flush is exempt as
// unneeded (the second save of the diary's close writes the same text as the
// first, yet without its folder flush its temporary file may outlast it).
// ext4 data=ordered hides some (see EveryPlantedFaultIsFound for why); how
// many it finds is printed.
TEST_F(CrashStates, EachFlushOfEveryProtocolIsFoundMissing) {
  using Call = syscall_recorder::Call;
  std::size_t planted = 0, found = 0, foundUnderExt4 = 0, states = 0;
  std::cout << "| planted fault | model | calls recorded / on the folder | states | broken |\n";
  for (const Protocol& protocol : Protocols()) {
    test_files::EmptyFolder(Work());
    const std::vector<syscall_recorder::Event> clean = protocol.record(*this, {}).events;
    // The flushes of each kind, in order, and whether a rename follows each.
    std::vector<bool> renameAfter[2];  // [0] files, [1] folders
    for (std::size_t i = 0; i < clean.size(); ++i) {
      if (clean[i].call != Call::Fsync) continue;
      renameAfter[clean[i].folder ? 1 : 0].push_back(
          std::any_of(clean.begin() + i, clean.end(),
                      [](const syscall_recorder::Event& e) { return e.call == Call::Rename; }));
    }
    ASSERT_FALSE(renameAfter[0].empty()) << protocol.name << " flushes no file";
    for (const bool folder : {false, true}) {
      const auto& flushes = renameAfter[folder ? 1 : 0];
      for (std::size_t n = 0; n < flushes.size(); ++n) {
        for (const bool defer : {false, true}) {
          if (defer && !flushes[n]) continue;
          Faults faults;
          (folder ? (defer ? faults.deferFolderFlush : faults.dropFolderFlush)
                  : (defer ? faults.deferFileFlush : faults.dropFileFlush)) = static_cast<int>(n);
          const std::string name =
              std::string(protocol.name) + ", " + (folder ? "folder" : "file") + " flush " +
              std::to_string(n + 1) + (defer ? " after the rename" : " dropped");
          test_files::EmptyFolder(Work());
          const Recording run = protocol.record(*this, faults);
          ++planted;
          for (const Model model : kModels) {
            SCOPED_TRACE(name + ", " + crash::ModelName(model));
            const crash::Result r = Explore(name, run, model);
            states += r.states;
            if (model == Model::WeakPosix) {
              EXPECT_GT(r.broken, 0u) << "a planted fault that no state shows";
              found += r.broken > 0 ? 1 : 0;
            } else {
              foundUnderExt4 += r.broken > 0 ? 1 : 0;
            }
          }
        }
      }
    }
  }
  std::cout << "planted " << planted << ", found " << found
            << " (ext4 data=ordered: " << foundUnderExt4 << "), " << states << " states\n";
}

}  // namespace
}  // namespace vistopa
