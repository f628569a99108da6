// A box simulated without a window, for the line-matching tests and fuzzer:
// its blocks (UTF-8), edited line by line, and the run of blocks that may
// have changed, followed the way the window's box follows its document (the
// blocks from the one where a change starts to the one where the added text
// ends). CheckEditedBox says what is wrong with what such a box reads back.
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "storage/linematch.h"

namespace vistopa::line_match_testing {

// The lines that text reads back as, split at the breaks it holds.
inline std::vector<std::string> ReadBackLines(const std::string& text) {
  const KeptLines lines(text);
  std::vector<std::string> result;
  for (std::size_t i = 0; i < lines.size(); ++i) result.emplace_back(lines.Bytes(i));
  return result;
}

class SimulatedBox {
 public:
  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

  explicit SimulatedBox(const KeptLines& kept) : kept_(kept) {
    for (std::size_t i = 0; i < kept.size(); ++i) {
      blocks_.emplace_back(kept.Shown(i));
      origin_.push_back(i);
    }
  }

  const std::vector<std::string>& Blocks() const { return blocks_; }
  std::size_t Count() const { return blocks_.size(); }
  bool Edited() const { return edited_; }

  // A new line `text` above block b.
  void InsertLineAbove(std::size_t b, const std::string& text) {
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b), text);
    origin_.insert(origin_.begin() + static_cast<std::ptrdiff_t>(b), kNone);
    origin_[b + 1] = kNone;  // the typed break lands at its start
    Touched(b, b + 1);
  }
  // Block b and the break after it removed; the last block is emptied.
  void RemoveLine(std::size_t b) {
    if (b + 1 < blocks_.size()) {
      blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
      origin_.erase(origin_.begin() + static_cast<std::ptrdiff_t>(b));
    } else {
      blocks_[b].clear();
    }
    origin_[b] = kNone;
    Touched(b, b);
  }
  void AppendToLine(std::size_t b, const std::string& text) {
    blocks_[b] += text;
    origin_[b] = kNone;
    Touched(b, b);
  }
  // Block b and the next one made one (nothing when b is the last).
  void JoinWithNext(std::size_t b) {
    if (b + 1 >= blocks_.size()) return;
    blocks_[b] += blocks_[b + 1];
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b + 1));
    origin_.erase(origin_.begin() + static_cast<std::ptrdiff_t>(b + 1));
    origin_[b] = kNone;
    Touched(b, b);
  }
  // Block b split before its byte `at` (moved back to a character start).
  void SplitLine(std::size_t b, std::size_t at) {
    std::string& block = blocks_[b];
    at = std::min(at, block.size());
    while (at > 0 && at < block.size() && (static_cast<unsigned char>(block[at]) & 0xC0) == 0x80) {
      --at;
    }
    std::string rest = block.substr(at);
    block.resize(at);
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b + 1), std::move(rest));
    origin_.insert(origin_.begin() + static_cast<std::ptrdiff_t>(b + 1), kNone);
    origin_[b] = kNone;
    Touched(b, b + 1);
  }

  // What the window's box reads back: the run that may have changed.
  LineList Read() const {
    if (!edited_) return LineList(kept_.Text());
    const auto [head, tail] = Run();
    const std::vector<std::string> run(blocks_.begin() + static_cast<std::ptrdiff_t>(head),
                                       blocks_.end() - static_cast<std::ptrdiff_t>(tail));
    return MatchLines(kept_, head, kept_.size() - tail, run);
  }
  // All blocks matched against all kept lines.
  LineList ReadWhole() const { return MatchLines(kept_, blocks_); }

  // Empty when `saved` is right for this box; else what is wrong. Every
  // saved line is its block; with runBytesOnly, every block outside the run
  // that may have changed is its kept line untouched: its bytes exactly, and
  // its own break unless a rule changes it (the last line has none, a line
  // that is no longer last gets CR LF, a lone CR before an empty LF line
  // becomes CR LF).
  std::string Check(const std::string& saved, bool runBytesOnly) const {
    if (!edited_) return saved == kept_.Text() ? "" : "an unedited box lost its exact text";
    const KeptLines lines(saved);
    if (lines.size() != blocks_.size()) return "the saved text has another number of lines";
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines.Bytes(i) != blocks_[i])
        return "saved line " + std::to_string(i) + " is not its block";
    }
    if (blocks_ == Shown()) {
      return saved == kept_.Text() ? "" : "edits undone but the text is not the kept one";
    }
    if (!runBytesOnly) return "";
    const auto [head, tail] = Run();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if ((i >= head && i < Count() - tail) || origin_[i] == kNone) continue;
      const std::size_t k = origin_[i];
      if (lines.Bytes(i) != kept_.Bytes(k)) {
        return "untouched line " + std::to_string(i) + " lost its bytes";
      }
      const std::string_view want = kept_.BreakAfter(k);
      const std::string_view got = lines.BreakAfter(i);
      const bool last = i + 1 == lines.size();
      const bool loneCr = want == "\r" && got == "\r\n" && !last && lines.Bytes(i + 1).empty() &&
                          lines.BreakAfter(i + 1).starts_with('\n');
      const bool wasLast = want.empty() && got == "\r\n";
      if (got != want && !last && !loneCr && !wasLast) {
        return "untouched line " + std::to_string(i) + " lost its break";
      }
    }
    return "";
  }

 private:
  std::vector<std::string> Shown() const {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < kept_.size(); ++i) lines.emplace_back(kept_.Shown(i));
    return lines;
  }
  // The blocks before the run and after it, as the window's box counts them.
  std::pair<std::size_t, std::size_t> Run() const {
    const std::size_t head = std::min({head_, Count(), kept_.size()});
    const std::size_t tail = std::min({tail_, Count() - head, kept_.size() - head});
    return {head, tail};
  }
  void Touched(std::size_t first, std::size_t last) {
    edited_ = true;
    head_ = std::min(head_, first);
    tail_ = std::min(tail_, Count() - 1 - last);
  }

  const KeptLines& kept_;
  std::vector<std::string> blocks_;
  std::vector<std::size_t> origin_;  // the kept line an untouched block is, or kNone
  bool edited_ = false;
  std::size_t head_ = kNone;
  std::size_t tail_ = kNone;
};

}  // namespace vistopa::line_match_testing
