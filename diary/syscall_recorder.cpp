/*
 * Records the write, fsync, fdatasync, rename, renameat, renameat2 and linkat calls made between
 * Start and Stop. It does so by defining those functions with C linkage in the program, so they
 * are found before the C library's. Each wrapper notes the device and inode of the file it acts on
 * in a fixed table, calls the real function found through RTLD_NEXT, and stores its result. Stop
 * turns the table into Events in call order. With Start(true), linkat fails with EPERM without
 * reaching the C library.
 */
#include "diary/syscall_recorder.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace vistopa::syscall_recorder {
namespace {

// Fixed room and no allocation inside the wrappers: they may run anywhere.
struct RawEvent {
  Call call;
  dev_t device;
  ino_t inode;
  bool folder;
  std::size_t bytes;
  char newName[256];
  int result;
};
// Holds up to 4096 events; once it is full NewEvent hands out nothing, so later calls go
// unrecorded while still being passed on.
std::array<RawEvent, 4096> events;
std::size_t count = 0;
bool recording = false;
bool refuseLinks = false;

template <class Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// Returns null when not recording or full, and callers then only pass the call on. The slot is
// zeroed first, so newName starts as all NULs.
RawEvent* NewEvent(Call call) {
  if (!recording || count == events.size()) return nullptr;
  RawEvent* e = &events[count++];
  *e = RawEvent{call, 0, 0, false, 0, {}, 0};
  return e;
}

void NoteFile(RawEvent* e, const struct stat& st) {
  e->device = st.st_dev;
  e->inode = st.st_ino;
  e->folder = S_ISDIR(st.st_mode);
}

// When fstat fails, the event keeps device and inode 0.
void NoteOpenFile(RawEvent* e, int fd) {
  struct stat st {};
  if (::fstat(fd, &st) == 0) NoteFile(e, st);
}

// flags go to fstatat as they are, so with AT_SYMLINK_NOFOLLOW a symbolic link is noted itself
// rather than its target.
void NoteNamedFile(RawEvent* e, int dirFd, const char* name, int flags) {
  struct stat st {};
  if (::fstatat(dirFd, name, &st, flags) == 0) NoteFile(e, st);
}

void NoteNewName(RawEvent* e, const char* name) {
  const char* slash = std::strrchr(name, '/');
  const char* last = slash == nullptr ? name : slash + 1;
  // Copies at most 255 bytes into a slot NewEvent zeroed, so the last byte stays NUL;
  // "/a/b/journal.vtp" is noted as "journal.vtp".
  std::strncpy(e->newName, last, sizeof e->newName - 1);
}

// Serves both fsync and fdatasync, which are recorded alike as Fsync. errno is restored because
// fstat may change it, and a successful real call need not reset it.
int Synced(const char* which, int fd) {
  const int saved = errno;
  RawEvent* e = NewEvent(Call::Fsync);
  if (e != nullptr) NoteOpenFile(e, fd);
  errno = saved;
  const int result = Next<int (*)(int)>(which)(fd);
  if (e != nullptr) e->result = result;
  return result;
}

// The old name is looked up before the real rename runs, while it still names the file, and
// without following links, since a rename moves a link itself.
int Renamed(int (*rename)(int, const char*, int, const char*, unsigned), int oldDir,
            const char* oldName, int newDir, const char* newName, unsigned flags) {
  const int saved = errno;
  RawEvent* e = NewEvent(Call::Rename);
  if (e != nullptr) {
    NoteNamedFile(e, oldDir, oldName, AT_SYMLINK_NOFOLLOW);
    NoteNewName(e, newName);
  }
  errno = saved;
  const int result = rename(oldDir, oldName, newDir, newName, flags);
  if (e != nullptr) e->result = result;
  return result;
}

}  // namespace

void Start(bool refuseHardLinks) {
  count = 0;
  refuseLinks = refuseHardLinks;
  recording = true;
}

// Each char array becomes a std::string up to its first NUL.
std::vector<Event> Stop() {
  recording = false;
  refuseLinks = false;
  std::vector<Event> out;
  for (std::size_t i = 0; i < count; ++i) {
    const RawEvent& r = events[i];
    out.push_back(Event{r.call, r.device, r.inode, r.folder, r.bytes, r.newName, r.result});
  }
  return out;
}

}  // namespace vistopa::syscall_recorder

using vistopa::syscall_recorder::Call;
namespace recorder = vistopa::syscall_recorder;

extern "C" {

ssize_t write(int fd, const void* buffer, size_t size) {
  const int saved = errno;
  recorder::RawEvent* e = recorder::NewEvent(Call::Write);
  if (e != nullptr) recorder::NoteOpenFile(e, fd);
  errno = saved;
  const ssize_t n =
      recorder::Next<ssize_t (*)(int, const void*, size_t)>("write")(fd, buffer, size);
  if (e != nullptr) {
    // bytes stays 0 on a failure or a zero-length write; result keeps only 0 or -1, not the count.
    e->bytes = n > 0 ? static_cast<std::size_t>(n) : 0;
    e->result = n < 0 ? -1 : 0;
  }
  return n;
}

int fsync(int fd) { return recorder::Synced("fsync", fd); }
int fdatasync(int fd) { return recorder::Synced("fdatasync", fd); }

// rename and renameat take no flags; their lambdas drop the ones Renamed passes and call the real
// function by name.
int rename(const char* oldName, const char* newName) noexcept {
  return recorder::Renamed(
      [](int, const char* o, int, const char* n, unsigned) {
        return recorder::Next<int (*)(const char*, const char*)>("rename")(o, n);
      },
      AT_FDCWD, oldName, AT_FDCWD, newName, 0);
}

int renameat(int oldDir, const char* oldName, int newDir, const char* newName) noexcept {
  return recorder::Renamed(
      [](int od, const char* o, int nd, const char* n, unsigned) {
        return recorder::Next<int (*)(int, const char*, int, const char*)>("renameat")(od, o, nd,
                                                                                       n);
      },
      oldDir, oldName, newDir, newName, 0);
}

int renameat2(int oldDir, const char* oldName, int newDir, const char* newName,
              unsigned flags) noexcept {
  return recorder::Renamed(
      [](int od, const char* o, int nd, const char* n, unsigned f) {
        return recorder::Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(
            od, o, nd, n, f);
      },
      oldDir, oldName, newDir, newName, flags);
}

int linkat(int oldDir, const char* oldName, int newDir, const char* newName, int flags) noexcept {
  const int saved = errno;
  recorder::RawEvent* e = recorder::NewEvent(Call::Link);
  if (e != nullptr) {
    // The linked file is looked up as linkat itself would find it: through a symbolic link only
    // with AT_SYMLINK_FOLLOW.
    recorder::NoteNamedFile(e, oldDir, oldName,
                            (flags & AT_SYMLINK_FOLLOW) ? 0 : AT_SYMLINK_NOFOLLOW);
    recorder::NoteNewName(e, newName);
  }
  // The refused call is still recorded, with result -1, and the real linkat never runs.
  if (recorder::refuseLinks) {
    if (e != nullptr) e->result = -1;
    errno = EPERM;
    return -1;
  }
  errno = saved;
  const int result = recorder::Next<int (*)(int, const char*, int, const char*, int)>("linkat")(
      oldDir, oldName, newDir, newName, flags);
  if (e != nullptr) e->result = result;
  return result;
}

}  // extern "C"
