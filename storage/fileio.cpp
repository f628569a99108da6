#include "storage/fileio.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "storage/path.h"

namespace vistopa {
namespace {

constexpr std::string_view kTemporarySuffix = ".vistopa-tmp";
// How often a save tries again when another process got in between.
constexpr int kTemporaryAttempts = 1000;
// As many symbolic links as the kernel follows in one path.
constexpr int kMaxLinkHops = 40;

// Owns a file descriptor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~Fd() { Reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

std::optional<std::string> ReadLink(const std::string& path) {
  std::string target(PATH_MAX, '\0');
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return std::nullopt;
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

// Follows symbolic links from path to the name of the file that a save must
// replace: an existing file that is no link, or the name a dangling link
// leads to. A relative link is taken relative to the link's own folder.
std::optional<std::string> FollowLinks(std::string path) {
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::optional<std::string> target = ReadLink(path);
    if (!target || target->empty()) return std::nullopt;
    if ((*target)[0] == '/') {
      path = std::move(*target);
    } else {
      path = std::string(FolderOf(path)) + "/" + *target;
    }
  }
  return std::nullopt;  // a loop
}

std::string Quoted(std::string_view prefix, std::string_view fileName) {
  std::string message(prefix);
  message.append(fileName);
  message.push_back('"');
  return message;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Throws FileWriteError with errno, read before anything can change it.
[[noreturn]] void ThrowWriteError() {
  const int error = errno;
  throw FileWriteError(error);
}

// A FIFO or a character device cannot be replaced by a rename: it is written
// in place. The open never waits: a FIFO that no process reads is refused at
// once (ENXIO) instead of waiting for a reader. Once open, the bytes go out
// as to any stream, at the pace of the reader that is there.
void WriteInPlace(const std::string& fileName, std::string_view bytes) {
  Fd fd(::open(fileName.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) throw FileCreateError(fileName);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) {
    throw FileCreateError(fileName);  // the name changed since it was looked at
  }
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    throw FileCreateError(fileName);
  }
  if (!WriteAll(fd.get(), bytes)) ThrowWriteError();
}

// The temporary file of one save, created afresh and locked by this process.
// Removes itself unless Commit() renamed it over the target.
class TemporaryFile {
 public:
  // Throws FileCreateError.
  TemporaryFile(int folder, std::string name, const std::string& fileName)
      : folder_(folder), name_(std::move(name)) {
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
      if (TryCreate(fileName)) return;
    }
    throw FileCreateError(fileName);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    // Still ours: the lock is held and the name was checked to be our file.
    if (fd_.valid()) ::unlinkat(folder_, name_.c_str(), 0);
  }

  int fd() const { return fd_.get(); }

  // Renames the file over target (a name in the same folder).
  bool Commit(const std::string& target) {
    if (::renameat(folder_, name_.c_str(), folder_, target.c_str()) != 0) return false;
    fd_.Reset();
    return true;
  }

 private:
  // One try. False when another process came in between and the caller
  // should try again; throws when the file cannot be had at all.
  bool TryCreate(const std::string& fileName) {
    constexpr int kFlags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY;
    bool created = true;
    Fd fd(::openat(folder_, name_.c_str(), kFlags | O_CREAT | O_EXCL, 0666));
    if (!fd.valid() && errno == EEXIST) {
      created = false;
      fd = Fd(::openat(folder_, name_.c_str(), kFlags));
      if (!fd.valid() && errno == ENOENT) return false;
    }
    if (!fd.valid()) throw FileCreateError(fileName);

    while (::flock(fd.get(), LOCK_EX) != 0) {
      if (errno != EINTR) throw FileCreateError(fileName);
    }
    // Whoever holds the lock of the file that bears the name owns the name.
    // While we waited, its owner may have renamed it away or removed it.
    struct stat mine {
    }, named{};
    if (::fstat(fd.get(), &mine) != 0) throw FileCreateError(fileName);
    if (::fstatat(folder_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) return false;
      throw FileCreateError(fileName);
    }
    if (!SameFile(mine, named)) return false;
    if (!S_ISREG(mine.st_mode)) throw FileCreateError(fileName);
    if (!created) {
      // Left by a save that died: remove it and start with a file of our own.
      if (::unlinkat(folder_, name_.c_str(), 0) != 0) throw FileCreateError(fileName);
      return false;
    }
    fd_ = std::move(fd);
    return true;
  }

  int folder_;
  std::string name_;
  Fd fd_;
};

}  // namespace

FileOpenError::FileOpenError(std::string_view fileName)
    : FileError(Quoted("Unable to open file \"", fileName)) {}

FileCreateError::FileCreateError(std::string_view fileName)
    : FileError(Quoted("Unable to create file \"", fileName)) {}

FileWriteError::FileWriteError(int error) : FileError("Stream write error"), error_(error) {}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {  // no progress: give up rather than spin
      errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool SyncFolder(const std::string& folder) {
  Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return fd.valid() && (::fsync(fd.get()) == 0 || errno == EINVAL);
}

std::string TemporaryNameFor(std::string_view baseName) {
  // A dot in front, the suffix behind, and no longer than a file name may be.
  constexpr std::size_t kRoom = NAME_MAX - 1 - kTemporarySuffix.size();
  std::string name = ".";
  name.append(baseName.substr(0, kRoom));
  name.append(kTemporarySuffix);
  return name;
}

void ReplaceFileContents(const std::string& fileName, std::string_view bytes) {
  // A name ending in "/" can only be a folder.
  if (fileName.empty() || fileName.back() == '/') throw FileCreateError(fileName);

  struct stat existing {};
  const bool exists = ::stat(fileName.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) throw FileCreateError(fileName);
  if (exists) {
    if (S_ISFIFO(existing.st_mode) || S_ISCHR(existing.st_mode)) {
      WriteInPlace(fileName, bytes);
      return;
    }
    // A folder, a socket, a block device: nothing that a text replaces.
    if (!S_ISREG(existing.st_mode)) throw FileCreateError(fileName);
    // The rename would replace a file that a plain open for writing refuses.
    if (::faccessat(AT_FDCWD, fileName.c_str(), W_OK, AT_EACCESS) != 0) {
      throw FileCreateError(fileName);
    }
  }

  const std::optional<std::string> target = FollowLinks(fileName);
  if (!target) throw FileCreateError(fileName);
  const std::string targetName(LastComponentOf(*target));
  if (targetName.empty() || targetName == "." || targetName == "..") {
    throw FileCreateError(fileName);
  }

  Fd folder(::open(std::string(FolderOf(*target)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) throw FileCreateError(fileName);

  TemporaryFile temporary(folder.get(), TemporaryNameFor(targetName), fileName);
  if (exists) {
    // The owner first: a change of owner clears set-user-ID bits. Only an
    // owner we may give; where we may not (EPERM), the file becomes ours, as
    // a copy would, so a failed change is no failure of the save.
    struct stat mine {};
    if (::fstat(temporary.fd(), &mine) == 0 &&
        (mine.st_uid != existing.st_uid || mine.st_gid != existing.st_gid)) {
      [[maybe_unused]] const int refused =
          ::fchown(temporary.fd(), existing.st_uid, existing.st_gid);
    }
    if (::fchmod(temporary.fd(), existing.st_mode & 07777) != 0) {
      throw FileCreateError(fileName);
    }
  }

  if (!WriteAll(temporary.fd(), bytes)) ThrowWriteError();
  if (::fsync(temporary.fd()) != 0) ThrowWriteError();
  if (!temporary.Commit(targetName)) throw FileCreateError(fileName);
  // Makes the rename itself durable. Some file systems cannot sync a folder
  // and say EINVAL; the file's bytes are on the disk then all the same.
  if (::fsync(folder.get()) != 0 && errno != EINVAL) ThrowWriteError();
}

std::string ReadWholeFile(const std::string& fileName) {
  // Only a regular file is read. A FIFO would wait for a writer, a device
  // like /dev/zero never ends, a socket or a folder holds no text: each is
  // refused at once. The name is looked at before the open, so that no
  // device is even opened; the open never waits (O_NONBLOCK), and what it
  // opened is checked again, since the name may have changed in between.
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) throw FileOpenError(fileName);
  Fd fd(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) throw FileOpenError(fileName);
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) throw FileOpenError(fileName);

  std::string bytes;
  constexpr std::size_t kBlock = 64 * 1024;
  // One block more than the size: the end is seen without another resize.
  bytes.resize(static_cast<std::size_t>(st.st_size) + kBlock);
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t n = ::read(fd.get(), bytes.data() + used, bytes.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileOpenError(fileName);
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  bytes.resize(used);
  return bytes;
}

}  // namespace vistopa
