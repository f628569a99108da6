// Records the file system calls that a save makes, for the tests that check
// their order and for the crash state explorer (tests/crash_explorer.h). The
// calls are wrapped by defining them in the test program itself, which the
// dynamic linker prefers to the C library's; each wrapper notes the call and
// passes it on. Link the library into the test program (a static library:
// the wrappers come with Start()).
//
// The wrappers can also change what the program under test really does, for
// the tests that plant a fault and expect the explorer to find it: a flush
// can be dropped (the call returns success and flushes nothing) or made only
// after the next rename, a hard link can be refused with a chosen error, and
// a rename can be made as a hard link that leaves the old name in place.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vistopa::syscall_recorder {

enum class Call { Open, Write, Fsync, Rename, Link, Unlink, Mkdir, Mark };

struct Event {
  Call call;
  // The file the call acts on: for Open the file opened, for Write and
  // Fsync the open file, for Rename and Link the file under the old name,
  // for Unlink the file removed, for Mkdir the folder made.
  dev_t device = 0;
  ino_t inode = 0;
  bool folder = false;
  std::size_t bytes = 0;     // Write: the bytes it wrote
  std::uint64_t offset = 0;  // Write: where in the file they went
  std::string data;          // Write: the bytes themselves
  std::string path;          // Open, Unlink, Mkdir: the name; Rename, Link: the old name (absolute)
  std::string newPath;       // Rename, Link: the new name (absolute)
  std::string newName;       // Rename, Link: the new name's last component
  int flags = 0;             // Open: the open flags
  bool created = false;      // Open: the call created the file
  bool truncated = false;    // Write: the data did not fit the recorder's room
  std::string label;         // Mark: what the test noted here
  int result = 0;
};

// Changes that the wrappers make to the calls while recording. Flushes of
// regular files and of folders are counted separately, from 0.
struct Faults {
  int linkError = 0;          // linkat() fails with this errno (EPERM, EXDEV, ...)
  int dropFileFlush = -1;     // this flush of a regular file does nothing
  int dropFolderFlush = -1;   // this flush of a folder does nothing
  int deferFileFlush = -1;    // this flush of a regular file is made after the next rename
  int deferFolderFlush = -1;  // this flush of a folder is made after the next rename
  // This rename (counted from 0) is made as a hard link: the file gets the
  // new name and keeps its old one. Only for a new name that is free.
  int linkForRename = -1;
};

// Starts recording. With refuseHardLinks, every linkat() fails with EPERM,
// as on a file system without hard links or for a file of another owner.
void Start(bool refuseHardLinks = false);
void Start(const Faults& faults);
// Notes a point of the test in the recording (for instance "the save
// returned"), between the calls.
void Mark(const char* label);
// Stops recording and returns what was recorded, in call order. Throws
// std::runtime_error when calls were made that found no room to be recorded.
std::vector<Event> Stop();

}  // namespace vistopa::syscall_recorder
