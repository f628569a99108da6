// Buffered line input from a file descriptor and buffered output to one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vistopa::cli {

// Reads a descriptor in large blocks and hands out its lines one at a time.
// A line is given without its line end, LF or CR LF (for every subcommand
// alike), and with a NUL byte written after it, so it can also be passed
// where a C string is expected. A last line without a line feed is a line
// too, kept whole; an empty input has no lines.
class LineReader {
 public:
  explicit LineReader(int fd, std::size_t blockSize = std::size_t{1} << 20);

  // The next line, or false at the end of the input. The view stays valid
  // until the next call. Throws std::system_error when reading fails.
  bool Next(std::string_view& line);

 private:
  bool Refill();

  int fd_;
  std::size_t blockSize_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;  // first byte not yet handed out
  std::size_t end_ = 0;    // one past the last byte read
  bool eof_ = false;
};

// Collects output and writes it in large blocks.
class OutputBuffer {
 public:
  explicit OutputBuffer(int fd, std::size_t flushAt = std::size_t{1} << 20);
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

  // Writes everything collected. Throws std::system_error when writing fails;
  // its what() is "write error: " and the system's reason.
  void Flush();

 private:
  int fd_;
  std::size_t flushAt_;
  std::string pending_;
};

// Flushes what went to stdout through stdio. A write that failed, then or
// before, is reported on stderr as "vistopa-cli: write error: <reason>".
// The exit status: 0, or 1 after a failed write.
int FinishStandardOutput();

}  // namespace vistopa::cli
