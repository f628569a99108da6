#include "storage/linematch.h"

#include <algorithm>
#include <array>
#include <utility>

#include "storage/utf8.h"

namespace vistopa {
namespace {

constexpr std::string_view kCrLf = "\r\n";

// The bytes that can start a break: CR, LF, and the lead bytes of U+2029
// (E2) and of U+FDD0, U+FDD1 (EF).
constexpr std::array<bool, 256> kMayStartBreak = [] {
  std::array<bool, 256> table{};
  table['\r'] = table['\n'] = table[0xE2] = table[0xEF] = true;
  return table;
}();

bool MayStartBreak(char c) { return kMayStartBreak[static_cast<unsigned char>(c)]; }

// Beyond this many differing lines the diff gives up and treats the rest of
// the changed run as edited lines.
constexpr int kMaxDiffSteps = 1000;

// Myers' shortest edit script between a[0, n) and b[0, m). Marks in match
// (indexed like b, offset by base) the index of the equal line of a, offset
// by keptBase. Returns false when more than kMaxDiffSteps steps are needed.
template <class Equal>
bool DiffLines(int n, int m, Equal equal, std::vector<std::ptrdiff_t>& match, std::size_t base,
               std::size_t keptBase) {
  const int maxSteps = std::min(n + m, kMaxDiffSteps);
  const int offset = maxSteps + 1;
  std::vector<int> v(static_cast<std::size_t>(2 * maxSteps + 3), 0);
  std::vector<std::vector<int>> trace;
  auto at = [offset](std::vector<int>& vec, int k) -> int& {
    return vec[static_cast<std::size_t>(k + offset)];
  };
  for (int d = 0; d <= maxSteps; ++d) {
    trace.push_back(v);
    for (int k = -d; k <= d; k += 2) {
      int x =
          (k == -d || (k != d && at(v, k - 1) < at(v, k + 1))) ? at(v, k + 1) : at(v, k - 1) + 1;
      int y = x - k;
      while (x < n && y < m && equal(x, y)) {
        ++x;
        ++y;
      }
      at(v, k) = x;
      if (x >= n && y >= m) {
        // Walk back through the recorded steps, marking the diagonals.
        for (int step = d; step >= 0; --step) {
          std::vector<int>& before = trace[static_cast<std::size_t>(step)];
          const int kk = x - y;
          const int prevK = (kk == -step || (kk != step && at(before, kk - 1) < at(before, kk + 1)))
                                ? kk + 1
                                : kk - 1;
          const int prevX = at(before, prevK);
          const int prevY = prevX - prevK;
          while (x > prevX && y > prevY) {
            --x;
            --y;
            match[base + static_cast<std::size_t>(y)] = static_cast<std::ptrdiff_t>(keptBase) + x;
          }
          x = prevX;
          y = prevY;
        }
        return true;
      }
    }
  }
  return false;
}

// One line of the result: its bytes and the break after it.
struct OutLine {
  std::string_view bytes;
  std::string_view breakAfter;
};

}  // namespace

std::size_t BreakLength(std::string_view text, std::size_t i) {
  switch (text[i]) {
    case '\r':
      return (i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
    case '\n':
      return 1;
    default:
      break;
  }
  const std::string_view three = text.substr(i, 3);
  if (three == "\xE2\x80\xA9" ||  // U+2029 paragraph separator
      three == "\xEF\xB7\x90" ||  // U+FDD0, frame start in Qt's text document
      three == "\xEF\xB7\x91") {  // U+FDD1, frame end
    return 3;
  }
  return 0;
}

KeptLines::KeptLines(std::string text) : text_(std::move(text)) {
  SplitFrom(0);
  starts_.shrink_to_fit();
}

void KeptLines::SplitFrom(std::size_t firstLine) {
  const std::size_t from = firstLine < starts_.size() ? starts_[firstLine] : 0;
  starts_.resize(firstLine);
  starts_.push_back(from);
  const char* data = text_.data();
  const std::size_t size = text_.size();
  for (std::size_t i = from; i < size;) {
    if (!MayStartBreak(data[i])) {
      ++i;
      continue;
    }
    const std::size_t length = BreakLength(text_, i);
    if (length == 0) {
      ++i;
      continue;
    }
    i += length;
    starts_.push_back(i);
  }
  shown_.erase(shown_.lower_bound(firstLine), shown_.end());
  validity_ = Validity::kUnknown;
}

std::string_view KeptLines::Bytes(std::size_t i) const {
  const std::string_view line = std::string_view(text_).substr(
      starts_[i], (i + 1 < starts_.size() ? starts_[i + 1] : text_.size()) - starts_[i]);
  return line.substr(0, line.size() - BreakAfter(i).size());
}

std::string_view KeptLines::BreakAfter(std::size_t i) const {
  if (i + 1 >= starts_.size()) return {};
  // A line holds no break, so the break is the end of the span up to the
  // next line: CR LF, LF, CR or a three-byte separator.
  const std::size_t end = starts_[i + 1];
  std::size_t length = 3;
  if (text_[end - 1] == '\n') {
    length = (end - 1 > starts_[i] && text_[end - 2] == '\r') ? 2 : 1;
  } else if (text_[end - 1] == '\r') {
    length = 1;
  }
  return std::string_view(text_).substr(end - length, length);
}

std::string_view KeptLines::Shown(std::size_t i) const {
  if (!shown_.empty()) {
    const auto found = shown_.find(i);
    if (found != shown_.end()) return found->second;
  }
  return Bytes(i);
}

void KeptLines::SetShown(std::size_t i, std::string shown) {
  if (shown == Bytes(i)) {
    shown_.erase(i);
  } else {
    shown_[i] = std::move(shown);
  }
}

std::vector<std::size_t> KeptLines::LinesNotValidUtf8(std::size_t first, std::size_t end) const {
  std::vector<std::size_t> lines;
  end = std::min(end, size());
  if (first >= end || validity_ == Validity::kValid) return lines;
  // Breaks are whole characters, so a valid run of text has only valid lines.
  const std::size_t stop = end < size() ? starts_[end] : text_.size();
  const std::string_view run =
      std::string_view(text_).substr(starts_[first], stop - starts_[first]);
  if (ValidUtf8PrefixLength(run) == run.size()) return lines;
  for (std::size_t i = first; i < end; ++i) {
    const std::string_view bytes = Bytes(i);
    if (ValidUtf8PrefixLength(bytes) != bytes.size()) lines.push_back(i);
  }
  return lines;
}

bool KeptLines::AllValidUtf8() const {
  if (validity_ == Validity::kUnknown) {
    validity_ =
        ValidUtf8PrefixLength(text_) == text_.size() ? Validity::kValid : Validity::kInvalid;
  }
  return validity_ == Validity::kValid;
}

std::size_t KeptLines::AppendLine(std::string_view line) {
  const std::size_t unchanged = size() - 1;
  if (!text_.empty() && text_.back() != '\r' && text_.back() != '\n') text_.append(kCrLf);
  text_.append(line);
  text_.append(kCrLf);
  SplitFrom(unchanged);
  return unchanged;
}

LineList MatchLines(const KeptLines& kept, const std::vector<std::string>& blocks) {
  return MatchLines(kept, 0, kept.size(), blocks);
}

LineList MatchLines(const KeptLines& kept, std::size_t keptBegin, std::size_t keptEnd,
                    const std::vector<std::string>& blocks) {
  const std::size_t n = kept.size();
  keptEnd = std::min(keptEnd, n);
  keptBegin = std::min(keptBegin, keptEnd);
  const std::size_t keptCount = keptEnd - keptBegin;
  const std::size_t m = blocks.size();

  // match[i]: the kept line that block i equals, or -1.
  std::vector<std::ptrdiff_t> match(m, -1);
  std::size_t prefix = 0;
  while (prefix < keptCount && prefix < m && kept.Shown(keptBegin + prefix) == blocks[prefix]) {
    match[prefix] = static_cast<std::ptrdiff_t>(keptBegin + prefix);
    ++prefix;
  }
  std::size_t suffix = 0;
  while (suffix < keptCount - prefix && suffix < m - prefix &&
         kept.Shown(keptEnd - 1 - suffix) == blocks[m - 1 - suffix]) {
    match[m - 1 - suffix] = static_cast<std::ptrdiff_t>(keptEnd - 1 - suffix);
    ++suffix;
  }
  const int changedKept = static_cast<int>(keptCount - prefix - suffix);
  const int changedBlocks = static_cast<int>(m - prefix - suffix);
  if (changedKept > 0 && changedBlocks > 0) {
    auto equal = [&](int x, int y) {
      return kept.Shown(keptBegin + prefix + static_cast<std::size_t>(x)) ==
             blocks[prefix + static_cast<std::size_t>(y)];
    };
    std::vector<std::ptrdiff_t> middle(match);
    if (DiffLines(changedKept, changedBlocks, equal, middle, prefix, keptBegin + prefix)) {
      match = std::move(middle);
    }
  }

  // heir[i]: for an edited block, the kept line whose break it keeps (a run
  // of edited blocks in place of as many kept lines), or -1.
  std::vector<std::ptrdiff_t> heir(m, -1);
  std::size_t nextKept = keptBegin;
  for (std::size_t i = 0; i < m;) {
    if (match[i] >= 0) {
      nextKept = static_cast<std::size_t>(match[i]) + 1;
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < m && match[end] < 0) ++end;
    const std::size_t keptRunEnd = end < m ? static_cast<std::size_t>(match[end]) : keptEnd;
    if (end - i == keptRunEnd - nextKept) {
      for (std::size_t t = 0; t < end - i; ++t) {
        heir[i + t] = static_cast<std::ptrdiff_t>(nextKept + t);
      }
    }
    i = end;
  }

  // The lines whose bytes or breaks are decided here: the run of blocks, with
  // the kept line before it and the kept line after it, whose breaks meet
  // the run's lines.
  const std::size_t before = keptBegin > 0 ? 1 : 0;
  const std::size_t after = keptEnd < n ? 1 : 0;
  std::vector<OutLine> lines;
  lines.reserve(before + m + after);
  if (before > 0) lines.push_back({kept.Bytes(keptBegin - 1), kept.BreakAfter(keptBegin - 1)});
  for (std::size_t i = 0; i < m; ++i) {
    if (match[i] >= 0) {
      const auto line = static_cast<std::size_t>(match[i]);
      lines.push_back({kept.Bytes(line), kept.BreakAfter(line)});
    } else {
      std::string_view breakAfter;
      if (heir[i] >= 0) breakAfter = kept.BreakAfter(static_cast<std::size_t>(heir[i]));
      lines.push_back({blocks[i], breakAfter});
    }
  }
  if (after > 0) lines.push_back({kept.Bytes(keptEnd), kept.BreakAfter(keptEnd)});

  for (OutLine& line : lines) {
    if (line.breakAfter.empty()) line.breakAfter = kCrLf;
  }
  // Nothing after the last line of the text.
  const bool endsText = keptEnd + after == n;
  if (endsText && !lines.empty()) lines.back().breakAfter = {};
  // A kept lone CR must not meet the LF of an empty line after it: together
  // they would read back as one CR LF, and a line would be lost.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].breakAfter == "\r" && lines[i + 1].bytes.empty() &&
        lines[i + 1].breakAfter.starts_with('\n')) {
      lines[i].breakAfter = kCrLf;
    }
  }

  const std::string_view all = kept.Text();
  const std::size_t head = before > 0 ? kept.Start(keptBegin - 1) : 0;
  const std::size_t tail = endsText ? all.size() : kept.Start(keptEnd + after);
  std::size_t size = head + (all.size() - tail);
  for (const OutLine& line : lines) size += line.bytes.size() + line.breakAfter.size();
  std::string text;
  text.reserve(size);
  text.append(all.substr(0, head));
  for (const OutLine& line : lines) {
    text.append(line.bytes);
    text.append(line.breakAfter);
  }
  text.append(all.substr(tail));
  return LineList(std::move(text));
}

}  // namespace vistopa
