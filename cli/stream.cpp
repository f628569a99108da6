#include "cli/stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <system_error>

#include "storage/fileio.h"

namespace vistopa::cli {

LineReader::LineReader(int fd, std::size_t blockSize)
    : fd_(fd), blockSize_(std::max<std::size_t>(blockSize, 1)), buffer_(blockSize_ + 1) {}

bool LineReader::Refill() {
  // Move the unfinished line to the front, then grow the buffer when that
  // line alone fills it (one extra byte is kept for the closing NUL).
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // (A read into no room would look like the end of the input.)
  const std::size_t room = buffer_.size() - 1 - end_;
  if (room == 0 || room < blockSize_ / 2) buffer_.resize(buffer_.size() + blockSize_);
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - 1 - end_);
    if (got > 0) {
      end_ += static_cast<std::size_t>(got);
      return true;
    }
    if (got == 0) {
      eof_ = true;
      return false;
    }
    if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "read");
  }
}

bool LineReader::Next(std::string_view& line) {
  if (atStart_) {
    atStart_ = false;
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    while (end_ - begin_ < kByteOrderMark.size() && !eof_ && Refill()) {
    }
    if (std::string_view(buffer_.data() + begin_, end_ - begin_).starts_with(kByteOrderMark)) {
      begin_ += kByteOrderMark.size();
    }
  }
  std::size_t searchFrom = begin_;
  for (;;) {
    if (TakeLineEndingAfter(searchFrom, line)) return true;
    if (eof_) break;
    const std::size_t searched = end_ - begin_;
    if (!Refill()) break;
    searchFrom = begin_ + searched;
  }
  return TakeLastLine(line);
}

bool LineReader::TakeLineEndingAfter(std::size_t searchFrom, std::string_view& line) {
  char* const data = buffer_.data();
  const void* const lf = std::memchr(data + searchFrom, '\n', end_ - searchFrom);
  if (lf == nullptr) return false;
  const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(lf) - data);
  line = WithoutLineEndCr(std::string_view(data + begin_, at - begin_));
  data[begin_ + line.size()] = '\0';
  begin_ = at + 1;
  return true;
}

bool LineReader::TakeLastLine(std::string_view& line) {
  if (begin_ == end_) return false;
  // A CR that ends the input ends its last line, as CR LF would.
  line = WithoutLineEndCr(std::string_view(buffer_.data() + begin_, end_ - begin_));
  buffer_[begin_ + line.size()] = '\0';
  begin_ = end_;
  return true;
}

bool LineReader::TakeReadLine(std::string_view& line) {
  return TakeLineEndingAfter(begin_, line) || (eof_ && TakeLastLine(line));
}

bool LineReader::NextLines(std::vector<std::string_view>& lines) {
  lines.clear();
  std::string_view line;
  if (!Next(line)) return false;
  // Next reads more only before it finds its line; from here on nothing is
  // moved, so every view handed out stays where it is.
  do {
    lines.push_back(line);
  } while (TakeReadLine(line));
  return true;
}

OutputBuffer::OutputBuffer(int fd, std::size_t flushAt) : fd_(fd), flushAt_(flushAt) {
  pending_.reserve(flushAt + 4096);
}

OutputBuffer::OutputBuffer() : fd_(-1), flushAt_(std::numeric_limits<std::size_t>::max()) {}

OutputBuffer::~OutputBuffer() {
  try {
    Flush();
  } catch (const std::system_error&) {
    // Reported only by an explicit Flush().
  }
}

void OutputBuffer::Flush() {
  if (fd_ < 0) return;
  const bool written = WriteAll(fd_, pending_);
  const int error = errno;
  pending_.clear();
  if (!written) throw OutputError(error);
}

}  // namespace vistopa::cli
