/*
 * Defines the C library's file calls (write, fsync, fdatasync, the open, rename and mkdir
 * families, linkat, unlinkat, unlink) as extern "C" wrappers. Each wrapper notes the call in a
 * fixed array of RawEvent, plus a fixed byte pool for written data, then forwards it to the next
 * definition found through dlsym(RTLD_NEXT). Start resets all counters and the chosen Faults and
 * turns recording on; Mark adds labelled events; Stop turns recording off and converts the raw
 * events into Event values. While recording, Synced and Renamed apply the Faults: they drop or
 * hold back a numbered flush, or make a numbered rename as a hard link. Each wrapper saves errno
 * before its own bookkeeping and restores it before forwarding, so the caller sees the real call's
 * errno.
 */
#include "tests/syscall_recorder.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace vistopa::syscall_recorder {
namespace {

// Fixed room and no allocation inside the wrappers: they may run anywhere.
constexpr std::size_t kPathRoom = 512;
// Plain fixed-size record, so the wrappers never allocate. A Write's bytes live in dataPool at
// dataStart/dataSize. For Mark, path holds the label instead of a file name.
struct RawEvent {
  Call call;
  dev_t device;
  ino_t inode;
  bool folder;
  std::size_t bytes;
  std::uint64_t offset;
  std::size_t dataStart;  // in dataPool
  std::size_t dataSize;
  bool truncated;
  char path[kPathRoom];
  char newPath[kPathRoom];
  int flags;
  bool created;
  int result;
};
// Room for 2048 calls per recording. Once it is full, NewEvent only counts the call in lost, and
// Stop then throws.
std::array<RawEvent, 2048> events;
std::size_t count = 0;
std::size_t lost = 0;  // calls made while the room was full
// 1 << 22 = 4194304 bytes, shared by all Write events of one recording. Once it is full, later
// writes keep only what fits and are flagged truncated.
std::array<char, std::size_t{1} << 22> dataPool;
std::size_t dataUsed = 0;
bool recording = false;
Faults faults;
// Flushes and renames are numbered from 0 since Start, and only while recording; the numbers are
// compared with the indexes in faults.
int fileFlushes = 0;
int folderFlushes = 0;
int renames = 0;
int deferred = -1;  // a duplicate of the descriptor whose flush waits for the next rename

// RTLD_NEXT finds the next definition of the symbol after this object in lookup order, so
// forwarding reaches the real call rather than the wrapper itself.
template <class Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// Returns null when not recording or when the array is full. Callers then skip all bookkeeping but
// still make the real call.
RawEvent* NewEvent(Call call) {
  if (!recording) return nullptr;
  if (count == events.size()) {
    ++lost;
    return nullptr;
  }
  RawEvent* e = &events[count++];
  // Zeroing matters: fields a wrapper never sets (device after a failed stat, dataSize, newPath)
  // read as 0 or empty in Stop. The path arrays stay NUL-terminated, because the strncpy calls
  // copy at most kPathRoom - 1 bytes.
  std::memset(static_cast<void*>(e), 0, sizeof *e);
  e->call = call;
  return e;
}

void NoteFile(RawEvent* e, const struct stat& st) {
  e->device = st.st_dev;
  e->inode = st.st_ino;
  e->folder = S_ISDIR(st.st_mode);
}

void NoteOpenFile(RawEvent* e, int fd) {
  struct stat st {};
  if (::fstat(fd, &st) == 0) NoteFile(e, st);
}

void NoteNamedFile(RawEvent* e, int dirFd, const char* name, int flags) {
  struct stat st {};
  if (::fstatat(dirFd, name, &st, flags) == 0) NoteFile(e, st);
}

// The absolute name of `name` taken relative to dirFd, into out.
void Absolute(int dirFd, const char* name, char (&out)[kPathRoom]) {
  // An absolute name is kept as given, cut to 511 bytes.
  if (name[0] == '/') {
    std::strncpy(out, name, kPathRoom - 1);
    return;
  }
  char base[kPathRoom] = {};
  // Relative names are joined to the working folder or to the folder behind dirFd, read from its
  // /proc/self/fd link. If that lookup fails, out is left as it was, which is empty in a fresh
  // event.
  if (dirFd == AT_FDCWD) {
    if (::getcwd(base, sizeof base) == nullptr) return;
  } else {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", dirFd);
    const ssize_t n = ::readlink(link, base, sizeof base - 1);
    if (n <= 0) return;
    base[n] = '\0';
  }
  // For example, base "/tmp/t" and name "a.tmp" give "/tmp/t/a.tmp". snprintf cuts longer results
  // to 511 bytes.
  std::snprintf(out, kPathRoom, "%s/%s", base, name);
}

// Shared by fsync and fdatasync; which names the real call to forward to. Flushes are numbered per
// kind: a folder per fstat, anything else counts as a file. A dropped or held flush returns 0 at
// once, records no event and makes no real call.
int Synced(const char* which, int fd) {
  const int saved = errno;
  struct stat st {};
  const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  if (recording) {
    const int number = folder ? folderFlushes++ : fileFlushes++;
    if (number == (folder ? faults.dropFolderFlush : faults.dropFileFlush)) return 0;
    // A held flush is made later, through this same function, and then takes the next number of
    // its kind. For example, with deferFileFlush = 1, the second file flush (number 1) is held;
    // after the next successful rename it is recorded and made as number 2.
    if (number == (folder ? faults.deferFolderFlush : faults.deferFileFlush)) {
      // The duplicate keeps the open file alive even if the caller closes fd before the rename
      // comes.
      deferred = ::dup(fd);
      errno = saved;
      return 0;
    }
  }
  RawEvent* e = NewEvent(Call::Fsync);
  if (e != nullptr) NoteFile(e, st);
  errno = saved;
  const int result = Next<int (*)(int)>(which)(fd);
  if (e != nullptr) e->result = result;
  return result;
}

// The three rename entry points pass their real call as the rename lambda, so they share this
// bookkeeping. flags reach only renameat2.
int Renamed(int (*rename)(int, const char*, int, const char*, unsigned), int oldDir,
            const char* oldName, int newDir, const char* newName, unsigned flags) {
  const int saved = errno;
  RawEvent* e = NewEvent(Call::Rename);
  if (e != nullptr) {
    // The old name's device and inode are noted before the call, because after a rename the old
    // name no longer leads to the file.
    NoteNamedFile(e, oldDir, oldName, AT_SYMLINK_NOFOLLOW);
    Absolute(oldDir, oldName, e->path);
    Absolute(newDir, newName, e->newPath);
  }
  errno = saved;
  int result = 0;
  // Renames are counted while recording whether or not an event fitted. The chosen one goes to the
  // real linkat through Next, not to the wrapper below, so linkError does not apply and no second
  // Link event is recorded.
  if (recording && renames++ == faults.linkForRename) {
    if (e != nullptr) e->call = Call::Link;
    result = Next<int (*)(int, const char*, int, const char*, int)>("linkat")(oldDir, oldName,
                                                                              newDir, newName, 0);
  } else {
    result = rename(oldDir, oldName, newDir, newName, flags);
  }
  if (e != nullptr) e->result = result;
  // Only a successful rename releases the held flush. It is always made as fsync, even if
  // fdatasync was held, and is recorded as an Fsync event after the Rename event. errno is kept
  // around the flush and the close.
  if (result == 0 && deferred >= 0) {
    const int fd = deferred;
    deferred = -1;
    const int error = errno;
    Synced("fsync", fd);
    Next<int (*)(int)>("close")(fd);
    errno = error;
  }
  return result;
}

// The mode argument of an open call: it is there only when the call may make
// a file.
mode_t ModeOf(int flags, va_list args) {
  // The mode is read only when O_CREAT or O_TMPFILE is set, since only then does the caller pass
  // one. A mode_t argument arrives promoted to int in the variable arguments.
  if ((flags & (O_CREAT | O_TMPFILE)) == 0) return 0;
  return static_cast<mode_t>(va_arg(args, int));
}

// Records the call `which` of the open family, one that takes a folder's
// descriptor (the *at calls) when `at`, and makes it.
int Opened(const char* which, bool at, int dirFd, const char* name, int flags, mode_t mode) {
  const int saved = errno;
  RawEvent* e = NewEvent(Call::Open);
  bool existed = false;
  if (e != nullptr) {
    struct stat st {};
    // Whether the name existed is checked before the call. created can then be true only when the
    // name was absent, O_CREAT was set and the open succeeded. Symbolic links are followed unless
    // O_NOFOLLOW is set, as the open itself would.
    existed = ::fstatat(dirFd, name, &st, (flags & O_NOFOLLOW) ? AT_SYMLINK_NOFOLLOW : 0) == 0;
    Absolute(dirFd, name, e->path);
    e->flags = flags;
  }
  errno = saved;
  const int fd = at ? Next<int (*)(int, const char*, int, ...)>(which)(dirFd, name, flags, mode)
                    : Next<int (*)(const char*, int, ...)>(which)(name, flags, mode);
  if (e != nullptr) {
    const int error = errno;
    // Only success (0) or failure (-1) is kept, not the descriptor number.
    e->result = fd < 0 ? -1 : 0;
    if (fd >= 0) {
      NoteOpenFile(e, fd);
      e->created = !existed && (flags & O_CREAT) != 0;
    }
    errno = error;
  }
  return fd;
}

// Records a call of the mkdir family and makes it; the folder made is noted
// by device and inode, as the files are.
int MadeFolder(const char* which, bool at, int dirFd, const char* name, mode_t mode) {
  const int saved = errno;
  RawEvent* e = NewEvent(Call::Mkdir);
  if (e != nullptr) Absolute(dirFd, name, e->path);
  errno = saved;
  const int result = at ? Next<int (*)(int, const char*, mode_t)>(which)(dirFd, name, mode)
                        : Next<int (*)(const char*, mode_t)>(which)(name, mode);
  if (e != nullptr) {
    const int error = errno;
    e->result = result;
    // The folder is noted only after a successful call, since before it there is nothing to stat.
    if (result == 0) NoteNamedFile(e, dirFd, name, AT_SYMLINK_NOFOLLOW);
    errno = error;
  }
  return result;
}

}  // namespace

void Start(bool refuseHardLinks) {
  Faults f;
  // Every other fault stays at its default: -1 for the indexes, which never matches a count from
  // 0.
  if (refuseHardLinks) f.linkError = EPERM;
  Start(f);
}

// Overwrites the previous recording: its events, its data and its fault counters are all reset.
void Start(const Faults& f) {
  count = 0;
  lost = 0;
  dataUsed = 0;
  faults = f;
  fileFlushes = 0;
  folderFlushes = 0;
  renames = 0;
  deferred = -1;
  recording = true;
}

void Mark(const char* label) {
  RawEvent* e = NewEvent(Call::Mark);
  // Ignored when not recording. The label is kept in path, up to 511 bytes, and Stop moves it into
  // label.
  if (e != nullptr) std::strncpy(e->path, label, kPathRoom - 1);
}

std::vector<Event> Stop() {
  // Recording is switched off first, so calls made during the conversion below are not recorded.
  // The faults are cleared as well.
  recording = false;
  faults = Faults{};
  if (deferred >= 0) {  // never reached a rename
    ::close(deferred);
    deferred = -1;
  }
  // A recording cut short would be explored as if the run had ended there.
  if (lost != 0) {
    throw std::runtime_error(std::to_string(lost) + " calls not recorded: no room left");
  }
  std::vector<Event> out;
  for (std::size_t i = 0; i < count; ++i) {
    const RawEvent& r = events[i];
    Event e{};
    e.call = r.call;
    e.device = r.device;
    e.inode = r.inode;
    e.folder = r.folder;
    e.bytes = r.bytes;
    e.offset = r.offset;
    // Events other than Write have dataStart and dataSize 0, so their data is empty.
    e.data.assign(dataPool.data() + r.dataStart, r.dataSize);
    e.truncated = r.truncated;
    e.flags = r.flags;
    e.created = r.created;
    e.result = r.result;
    if (r.call == Call::Mark) {
      e.label = r.path;
    } else {
      e.path = r.path;
      e.newPath = r.newPath;
      // The part after the last '/'. For example, "/a/b/c.tmp" gives "c.tmp". For an event with no
      // new name, the result is empty.
      const char* slash = std::strrchr(r.newPath, '/');
      e.newName = slash == nullptr ? r.newPath : slash + 1;
    }
    out.push_back(std::move(e));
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
  if (e != nullptr) {
    recorder::NoteOpenFile(e, fd);
    const int flags = ::fcntl(fd, F_GETFL);
    struct stat st {};
    // The write's offset is taken before the call. With O_APPEND it is the end of the file, from
    // fstat, because that is where the data goes. Otherwise it is the current position, or 0 where
    // lseek fails (a pipe, for instance).
    if (flags >= 0 && (flags & O_APPEND) != 0 && ::fstat(fd, &st) == 0) {
      e->offset = static_cast<std::uint64_t>(st.st_size);
    } else {
      const off_t at = ::lseek(fd, 0, SEEK_CUR);
      e->offset = at < 0 ? 0 : static_cast<std::uint64_t>(at);
    }
  }
  errno = saved;
  const ssize_t n =
      recorder::Next<ssize_t (*)(int, const void*, size_t)>("write")(fd, buffer, size);
  if (e != nullptr) {
    // Only bytes actually written are kept, so a failed write records 0 bytes and result -1.
    e->bytes = n > 0 ? static_cast<std::size_t>(n) : 0;
    e->result = n < 0 ? -1 : 0;
    e->dataStart = recorder::dataUsed;
    const std::size_t room = recorder::dataPool.size() - recorder::dataUsed;
    // When the pool has less room than the bytes written, the first part is kept and truncated is
    // set.
    e->dataSize = e->bytes < room ? e->bytes : room;
    e->truncated = e->dataSize < e->bytes;
    std::memcpy(recorder::dataPool.data() + recorder::dataUsed, buffer, e->dataSize);
    recorder::dataUsed += e->dataSize;
  }
  return n;
}

// Both calls share one pair of flush counters per kind, so Faults numbers count fsync and
// fdatasync together.
int fsync(int fd) { return recorder::Synced("fsync", fd); }
int fdatasync(int fd) { return recorder::Synced("fdatasync", fd); }

int open(const char* name, int flags, ...) {
  va_list args;
  va_start(args, flags);
  // The mode has to be read here, in the variadic function itself. Each open variant then forwards
  // to its own real symbol.
  const mode_t mode = recorder::ModeOf(flags, args);
  va_end(args);
  return recorder::Opened("open", false, AT_FDCWD, name, flags, mode);
}

int open64(const char* name, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = recorder::ModeOf(flags, args);
  va_end(args);
  return recorder::Opened("open64", false, AT_FDCWD, name, flags, mode);
}

int openat(int dirFd, const char* name, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = recorder::ModeOf(flags, args);
  va_end(args);
  return recorder::Opened("openat", true, dirFd, name, flags, mode);
}

int openat64(int dirFd, const char* name, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = recorder::ModeOf(flags, args);
  va_end(args);
  return recorder::Opened("openat64", true, dirFd, name, flags, mode);
}

int rename(const char* oldName, const char* newName) noexcept {
  // Plain rename resolves both names against the working folder. The lambda ignores the
  // descriptors and flags it is handed.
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
    // The old name's link is followed only with AT_SYMLINK_FOLLOW, as linkat itself does.
    recorder::NoteNamedFile(e, oldDir, oldName,
                            (flags & AT_SYMLINK_FOLLOW) ? 0 : AT_SYMLINK_NOFOLLOW);
    recorder::Absolute(oldDir, oldName, e->path);
    recorder::Absolute(newDir, newName, e->newPath);
  }
  // With linkError set while recording, the real call is never made: the event records -1 and the
  // caller gets that errno.
  if (recorder::recording && recorder::faults.linkError != 0) {
    if (e != nullptr) e->result = -1;
    errno = recorder::faults.linkError;
    return -1;
  }
  errno = saved;
  const int result = recorder::Next<int (*)(int, const char*, int, const char*, int)>("linkat")(
      oldDir, oldName, newDir, newName, flags);
  if (e != nullptr) e->result = result;
  return result;
}

int unlinkat(int dirFd, const char* name, int flags) noexcept {
  const int saved = errno;
  recorder::RawEvent* e = recorder::NewEvent(Call::Unlink);
  if (e != nullptr) {
    recorder::NoteNamedFile(e, dirFd, name, AT_SYMLINK_NOFOLLOW);
    recorder::Absolute(dirFd, name, e->path);
    // The flags are recorded because AT_REMOVEDIR tells the removal of a folder from that of a
    // file.
    e->flags = flags;
  }
  errno = saved;
  const int result = recorder::Next<int (*)(int, const char*, int)>("unlinkat")(dirFd, name, flags);
  if (e != nullptr) e->result = result;
  return result;
}

// Both mkdir and mkdirat go through MadeFolder, which records them as Mkdir events.
int mkdir(const char* name, mode_t mode) noexcept {
  return recorder::MadeFolder("mkdir", false, AT_FDCWD, name, mode);
}

int mkdirat(int dirFd, const char* name, mode_t mode) noexcept {
  return recorder::MadeFolder("mkdirat", true, dirFd, name, mode);
}

int unlink(const char* name) noexcept {
  const int saved = errno;
  recorder::RawEvent* e = recorder::NewEvent(Call::Unlink);
  if (e != nullptr) {
    // The file is noted before removal, while the name still leads to it.
    recorder::NoteNamedFile(e, AT_FDCWD, name, AT_SYMLINK_NOFOLLOW);
    recorder::Absolute(AT_FDCWD, name, e->path);
  }
  errno = saved;
  const int result = recorder::Next<int (*)(const char*)>("unlink")(name);
  if (e != nullptr) e->result = result;
  return result;
}

}  // extern "C"
