// Whole-file reading and crash-safe whole-file replacement, and the file
// errors that both raise.
//
// How a save replaces a file
// --------------------------
// The target is never truncated in place. The bytes go to a temporary file in
// the target's own folder, which is flushed to the disk (fsync) and then
// renamed over the target, and the folder is flushed too. A crash, a killed
// process, a full disk or a file-size limit at any moment leaves the target
// holding either its old bytes or the new ones, never a mix.
//
// The temporary file has one fixed name per target: a dot, the target's name
// and ".vistopa-tmp" (".journal.vtp.vistopa-tmp" for "journal.vtp"; a very
// long name is shortened so the result still fits in a file name). A writer
// holds an exclusive flock() on it from creation to rename, so two saves of
// the same file run one after the other. A temporary file that is found
// unlocked was left by a writer that died; the next save of that target
// removes it and starts afresh, so killed saves leave no lasting debris and
// nothing that does not bear the reserved name is ever deleted. Every failure
// after the temporary file was created removes it again.
//
// What a caller sees is the same as with a plain create-and-write:
//  - FileCreateError when the target cannot be created or replaced: a missing
//    folder, a folder where the file should be, a file we may not write, a
//    folder we may not write in (the temporary file needs that), a
//    read-only medium.
//  - FileWriteError when not all bytes could be written or flushed (a full
//    disk, a file-size limit, an I/O error); the target keeps its old bytes.
//  - An existing target keeps its permission bits and, as far as the caller
//    may give them, its owner and group. A new target gets 0666 less the
//    umask.
//  - A symbolic link (or a chain of them) stays as it is; the file it leads
//    to is replaced, beside that file. A dangling link gets its file created.
//  - An empty text gives a file of zero bytes.
//  - A target that is a FIFO or a character device cannot be replaced by a
//    rename; it is written in place. Its open never waits: a FIFO that no
//    process reads is a FileCreateError at once. Any other target that is
//    no regular file (a folder, a socket, a block device) is a
//    FileCreateError.
// A hard link to the old file keeps the old bytes, since the target becomes
// a new file. Signal dispositions are left alone: a process that hits its
// file-size limit gets SIGXFSZ unless it ignores that signal.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "errors/error.h"

namespace vistopa {

// What the file errors share.
class FileError : public Error {
 public:
  using Error::Error;
};

// "Unable to open file "<name>""
class FileOpenError : public FileError {
 public:
  explicit FileOpenError(std::string_view fileName);
};
// "Unable to create file "<name>""
class FileCreateError : public FileError {
 public:
  explicit FileCreateError(std::string_view fileName);
};
// "Stream write error". error() is the errno of the write or flush that
// failed (0 when unknown), for callers that say why.
class FileWriteError : public FileError {
 public:
  explicit FileWriteError(int error = 0);
  int error() const { return error_; }

 private:
  int error_;
};

// Writes all of bytes to fd, going on after partial writes and interrupted
// calls. False on failure, with errno telling why.
bool WriteAll(int fd, std::string_view bytes);

// Flushes the folder named folder, so that a new name in it lasts. True when
// it is flushed, or when its file system cannot flush a folder (EINVAL): the
// name is there all the same.
bool SyncFolder(const std::string& folder);

// The name of the temporary file that a save of the file called baseName
// (a name without a folder) uses beside it.
std::string TemporaryNameFor(std::string_view baseName);

// Replaces the file named fileName (used as passed) with bytes.
// Throws FileCreateError or FileWriteError, carrying fileName.
void ReplaceFileContents(const std::string& fileName, std::string_view bytes);

// The whole content of the regular file named fileName. Throws FileOpenError
// when the file cannot be opened, is no regular file (a FIFO, a device, a
// socket, a folder: refused at once, never waited on) or a read fails.
std::string ReadWholeFile(const std::string& fileName);

}  // namespace vistopa
