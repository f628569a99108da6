// Buffered line input from a file descriptor and buffered output to one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace vistopa::cli {

// A line as it stood before its LF (or at the end of the input) without the
// CR of a CR LF line end. Every subcommand drops a line end through this.
inline std::string_view WithoutLineEndCr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Reads a descriptor in large blocks and hands out its lines one at a time.
// A line is given without its line end (LF, or CR LF: every subcommand drops
// one line end here and nowhere else) and with a NUL byte written after it,
// so it can also be passed where a C string is expected. A last line without
// a line end is a line too (a CR at the very end of the input is its line
// end); an empty input has no lines. A UTF-8 byte-order mark at the start of
// the input is no part of its first line (as list skips it in a file).
class LineReader {
 public:
  explicit LineReader(int fd, std::size_t blockSize = std::size_t{1} << 20);

  // The next line, or false at the end of the input. The view stays valid
  // until the next call. Throws std::system_error when reading fails.
  bool Next(std::string_view& line);

  // The next line and every line after it that has been read already, in
  // order, in place of the lines' earlier contents; false at the end of the
  // input. The views stay valid until the next call of Next or NextLines.
  // Throws std::system_error when reading fails.
  bool NextLines(std::vector<std::string_view>& lines);

 private:
  bool Refill();
  // The line whose LF is the first at or after searchFrom, if one is read.
  bool TakeLineEndingAfter(std::size_t searchFrom, std::string_view& line);
  bool TakeReadLine(std::string_view& line);  // without reading more
  bool TakeLastLine(std::string_view& line);  // the rest, once the input has ended

  int fd_;
  std::size_t blockSize_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;  // first byte not yet handed out
  std::size_t end_ = 0;    // one past the last byte read
  bool eof_ = false;
  bool atStart_ = true;  // the byte-order mark not yet looked for
};

// A failed write of the program's output.
class OutputError : public std::system_error {
 public:
  explicit OutputError(int error) : std::system_error(error, std::generic_category(), "write") {}
};

// Collects output and writes it in large blocks, or only collects it: a
// part of the output made apart from the rest, to be appended to it later.
class OutputBuffer {
 public:
  explicit OutputBuffer(int fd, std::size_t flushAt = std::size_t{1} << 20);
  OutputBuffer();  // collects only: never writes
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;
  ~OutputBuffer();  // flushes, ignoring errors; call Flush() to see them

  void Append(std::string_view text) {
    pending_.append(text);
    if (pending_.size() >= flushAt_) Flush();
  }
  void Append(char c) {
    pending_.push_back(c);
    if (pending_.size() >= flushAt_) Flush();
  }

  // Writes everything collected. Throws OutputError when writing fails.
  // Does nothing to a buffer that only collects.
  void Flush();

  // What has been collected and not written yet, and its removal.
  std::string_view Collected() const { return pending_; }
  void Clear() { pending_.clear(); }

 private:
  int fd_;  // -1: collects only
  std::size_t flushAt_;
  std::string pending_;
};

}  // namespace vistopa::cli
