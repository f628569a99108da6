// The crash state explorer: what a folder may hold when the power fails
// during a save, state by state, under a stated model of the file system.
//
// The method is that of ALICE (Pillai et al., "All File Systems Are Not
// Created Equal: On the Complexity of Crafting Crash-Consistent
// Applications", OSDI 2014) and of CrashMonkey and ACE (Mohan et al.,
// "Finding Crash-Consistency Bugs with Bounded Black-Box Crash Testing",
// OSDI 2018), in user space: the file system calls of one run are recorded
// (tests/syscall_recorder.h); from the recording the explorer builds every
// state that the disk may hold if the power fails after any of the calls;
// each state is written into a real folder, and the program's own reading
// code is run on it by the test.
//
// What is recorded, for the folder explored and the folders inside it: files
// created (an open that made the file), writes to them, folders made
// (mkdir), flushes (fsync, fdatasync) of a file and of a folder, renames,
// hard links and removals of names. The folder as it stood before the
// recording is taken to be on the disk whole, with all it held. Calls
// outside it are left out. A write that is not an append (one that
// lands inside the file's bytes) and a truncation are outside what the
// models below describe; a recording that holds one is refused. So is one
// whose calls, all applied, do not give the folder that the run left: a
// call that the recorder does not see (pwrite, writev, ftruncate, rmdir, stdio,
// copy_file_range) would otherwise go unexplored.
//
// A crash state is made of a crash point (the power fails after the first
// k calls, k = 0 ... all) and, for what those calls did and no flush has yet
// made durable, a choice of what reached the disk all the same. Two models
// say which choices exist.
//
// WeakPosix: a file system that keeps no order that a flush does not
// enforce, which is all that portable code may count on (POSIX offers fsync
// and the atomic rename, nothing else).
//  - A rename, a link, a removal or a creation of a name (a file's or a
//    folder's) is a change to the folder that holds the name, and atomic:
//    it is on the disk whole or not at all. rename(2) promises that for a running
//    system; the model takes it to hold across a crash too, as it does on a
//    journaling file system. File systems without a journal (ext2) need not
//    keep it; they are outside this model.
//  - Such a change is durable once the folder that holds the name was
//    flushed after it (fsync(2): flushing a file "does not necessarily
//    ensure that the entry in the directory containing the file has also
//    reached disk"; that needs an fsync of the folder). Until then every
//    subset of the pending changes, in all folders, may be on the disk: a
//    later change without an earlier one. The changes of a subset are
//    applied in the order they were made; two changes to the same name (a
//    removal and a new file under it, two renames onto it) are not taken to
//    reach the disk the other way round.
//  - A name is there only when each folder on its way is: a new folder
//    whose own name did not reach its parent takes everything in it along,
//    however well that was flushed (fsck leaves it in lost+found).
//  - A file's data and size are durable once the file was flushed after they
//    were written. Until then the size on the disk is any size the file had
//    since (or any 512-byte boundary inside one of its writes), and each
//    512-byte sector of each pending write within that size is on the disk
//    or not, whatever the other sectors of that write and of the others did
//    (the page cache writes pages back, and a disk's cache writes sectors,
//    in any order); bytes that did not arrive read as zeros where the file
//    grew. ALICE observed appends and multi-block writes that reached the
//    disk in part, and grown files showing bytes never written there;
//    ext4(5) says of data=writeback that it "can allow old data to appear
//    in files after a crash". The model writes zeros for such bytes: they
//    stand for any bytes that are not the file's.
// Ext4Ordered: ext4 with its default journaling mode data=ordered and the
//   default auto_da_alloc, as ext4(5) describes them (the same text is in
//   the kernel's Documentation/admin-guide/ext4.rst).
//  - Metadata (names, sizes) is journaled ("Metadata is always journaled"),
//    the journal commits one transaction after another, and the changes of
//    one system call go into one transaction: the pending changes, to any
//    of the folders, reach the disk as a prefix of the order they were made
//    in, each whole.
//  - "All data is forced directly out to the main file system prior to its
//    metadata being committed to the journal" (data=ordered): a size on the
//    disk never covers bytes that did not arrive, so a grown file holds its
//    new bytes up to its size on the disk, and no zeros. That size is any
//    the file had since its last flush, or a 512-byte boundary inside one
//    of its writes.
//  - Delayed allocation: a file's new bytes (and with them the size that
//    covers them) are not ordered with the folders' changes: a rename of a
//    file whose bytes are not flushed may reach the disk before them, which
//    leaves an empty file under the new name. The one exception is the
//    auto_da_alloc heuristic: a rename over an existing file forces the
//    renamed file's delayed bytes out before the rename commits ("replace
//    via rename"), so such a rename on the disk brings the bytes written
//    before it. A rename to a new name gets no such help. ext4(5) offers
//    this for applications that do not flush; the program flushes, and the
//    planted faults of crash_states_test show what the heuristic hides.
//  - Nothing more is assumed: an fsync of a file is taken to make only that
//    file's bytes and size durable, not its name, although ext4 commits the
//    whole running transaction; no guarantee of a particular kernel version,
//    of fast_commit or of any other mount option is relied on.
// Both models assume a disk that writes a 512-byte sector whole and honours
// flushes (write barriers on, no lying cache). A unit of 512 bytes is the
// finest cut the explorer makes in a write: the page and block sizes that
// file systems write (4096 bytes) only give fewer states, all among these.
//
// The bound. Every state that the model allows is built, none is sampled:
// at crash point k the folders' pending changes (2^m subsets under
// WeakPosix, m + 1 prefixes under Ext4Ordered) times, for each file, its
// sizes and (WeakPosix) the 2^s subsets of the s sectors its pending writes
// touch. The number is
// exponential only in what is pending at once, which a flush bounds; a
// recording with more than Options::maxStates states is refused rather than
// cut, so a test keeps the run it explores small (as ACE bounds its
// workloads rather than sample their states).
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/syscall_recorder.h"

namespace vistopa::crash {

enum class Model { WeakPosix, Ext4Ordered };
const char* ModelName(Model model);

// The regular files in a folder and in the folders inside it, by their path
// relative to it ("journal.vtp", "state/vistopa/lcldebug.log"), with their
// bytes.
using Files = std::map<std::string, std::string>;

// What a folder held before the recording: the regular files and folders in
// it (by relative path), the files' bytes, and the file or folder (device and
// inode) behind each name, so that the recording's calls can be matched to
// them. Other kinds of files (symbolic links, FIFOs) are left out.
struct Snapshot {
  std::filesystem::path folder;  // absolute, without symbolic links
  struct Entry {
    std::string bytes;
    dev_t device = 0;
    ino_t inode = 0;
  };
  std::map<std::string, Entry> entries;
  struct Folder {
    dev_t device = 0;
    ino_t inode = 0;
  };
  std::map<std::string, Folder> folders;
};
Snapshot TakeSnapshot(const std::filesystem::path& folder);

struct State {
  Model model = Model::WeakPosix;  // the model that allows the state
  std::size_t crashPoint = 0;      // the calls made before the power failed
  std::size_t marksPassed = 0;     // the recording's marks among them
  // The last of them was a mark: the power failed between two steps of the
  // run (a save had returned and the next had not begun), not inside one.
  bool atMark = false;
  Files files;
  std::set<std::string> folders;  // the folders inside, by relative path
  std::string description;        // names the state: where the crash came, what arrived
};

// The calls of the recording that touched the folder, one line each.
struct Trace {
  std::vector<std::string> calls;
};

struct Result {
  std::size_t recorded = 0;  // calls recorded
  std::size_t calls = 0;     // of them, the calls that changed or flushed the folder's files
  std::size_t states = 0;    // distinct states checked
  std::size_t broken = 0;    // states that a rule rejected
  std::vector<std::string> firstBroken;  // up to 5: the state and the rule it broke
};

struct Options {
  std::size_t maxStates = 200000;
};

// Checks one state, written out in `folder` (which holds exactly
// state.folders and state.files). Returns what is wrong, or an empty string.
using Check = std::function<std::string(const State& state, const std::filesystem::path& folder)>;

// Builds every state that `model` allows for the recording, writes each
// distinct one into `scratch` (an empty folder, emptied again for each
// state) and checks it. `after` is the folder as the run left it: the
// recording's calls, all applied, must give it, or calls went unrecorded.
// Throws std::runtime_error for a recording that the models do not describe,
// that misses calls, or that has too many states.
Result Explore(const Snapshot& before, const Snapshot& after,
               const std::vector<syscall_recorder::Event>& events, Model model,
               const std::filesystem::path& scratch, const Check& check,
               const Options& options = {});

// The recording's calls on the folder, as Explore reads them.
Trace Describe(const Snapshot& before, const std::vector<syscall_recorder::Event>& events);

}  // namespace vistopa::crash
