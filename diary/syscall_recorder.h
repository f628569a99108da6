// Records the file system calls that a save makes, for tests that check
// their order. The calls are wrapped by defining them in the test program
// itself, which the dynamic linker prefers to the C library's; each wrapper
// notes the call and passes it on.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace vistopa::syscall_recorder {

enum class Call { Write, Fsync, Rename, Link };

struct Event {
  Call call;
  // The file the call acts on: for Write and Fsync the open file, for
  // Rename the file under the old name, for Link the file linked.
  dev_t device = 0;
  ino_t inode = 0;
  bool folder = false;
  std::size_t bytes = 0;  // Write: the bytes it wrote
  std::string newName;    // Rename, Link: the new name's last component
  int result = 0;
};

// Starts recording. With refuseHardLinks, every linkat() fails with EPERM,
// as on a file system without hard links or for a file of another owner.
void Start(bool refuseHardLinks = false);
// Stops recording and returns what was recorded, in call order.
std::vector<Event> Stop();

}  // namespace vistopa::syscall_recorder
