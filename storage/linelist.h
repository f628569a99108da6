// LineList: the whole text of a multi-line box, as UTF-8, and its file.
#pragma once

#include <string>
#include <string_view>
#include <utility>

// The file errors that WriteToFile and ReadFromFile raise are declared there.
#include "storage/fileio.h"

namespace vistopa {

// What ReadFromFile found.
struct ReadOutcome {
  // True when the text is an exact image of the file's bytes; false when
  // bytes that are not valid UTF-8 had to be replaced.
  bool exact = true;
};

class LineList {
 public:
  LineList() = default;
  explicit LineList(std::string text) : text_(std::move(text)) {}

  void Clear() { text_.clear(); }
  // Closes an unterminated last line with CR LF, then appends line + CR LF.
  void AppendLine(std::string_view line);
  const std::string& Text() const { return text_; }
  // The text moved out, without a copy, from a list that is not used again.
  std::string TakeText() && { return std::move(text_); }

  // Replaces the file whole, atomically: the text's bytes exactly, no byte-order
  // mark added, line breaks as they are, nothing added at the end; an empty
  // text gives a zero-byte file. The file name is used as passed. On any
  // failure the file keeps its old bytes. Throws FileCreateError,
  // FileWriteError. (storage/fileio.h tells how the file is replaced.)
  void WriteToFile(const std::string& fileName) const;
  // Replaces the text with the file's whole content. Valid UTF-8 is kept byte
  // for byte (a byte-order mark, NUL bytes, lone CR and LF included); each
  // maximal ill-formed subsequence becomes U+FFFD, and the outcome says so.
  // Throws FileOpenError when the file cannot be opened or read, or is no
  // regular file (a FIFO, a device, a socket, a folder: refused at once,
  // never waited on); the text is unchanged then.
  ReadOutcome ReadFromFile(const std::string& fileName);

 private:
  std::string text_;
};

}  // namespace vistopa
