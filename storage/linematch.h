// Line matching: which bytes each line and break of an edited box's text
// gets back.
//
// A multi-line box knows paragraphs (blocks), not line breaks: CR LF, LF and
// a lone CR all become the same block boundary. So beside the box the text it
// was given is kept as it was ("kept lines": the text in one buffer and where
// each line starts), and when the box is read back its blocks are matched
// against the kept lines:
// - a box nobody has edited gives back exactly the text it was given (the
//   caller knows that and needs no matching);
// - otherwise the blocks are matched against the kept lines with a line
//   diff; a block equal to a kept line is written with that line's original
//   bytes and its own original break; a block in place of exactly as many
//   kept lines (a line edited in place) keeps the break of the line it
//   replaces; every other block, and every break the user typed, is CR LF;
// - the last block never gets a break after it;
// - a kept lone CR that would meet the LF of an empty line after it becomes
//   CR LF, since the two would otherwise read back as one break.
//
// Besides CR LF, LF and CR, three characters end a block and are kept as
// breaks in their own right: U+2029 (paragraph separator) and the frame
// markers U+FDD0 and U+FDD1 of Qt's text document. U+2028 (line separator)
// and NUL stay characters inside their line.
//
// The cost of a match grows with the edited run of lines, not with the text:
// the caller says which run of blocks may have changed (MatchLines with a
// range) and the lines around it are copied from the kept text whole.
//
// Known limits: an edit that deletes a break and types a new one in the same
// run of lines (a join and a split) may give the typed break the old bytes;
// lines whose diff is too large to compute cheaply are written as edited
// lines (their text exact, their breaks CR LF).
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "storage/linelist.h"

namespace vistopa {

// The length in bytes of the block-ending break that starts at text[i], or 0.
std::size_t BreakLength(std::string_view text, std::size_t i);

// A text as lines: the text itself and the offset where each line starts.
// Line i is its bytes up to the next break, then that break; the last line
// has no break. Every text, the empty one too, has at least one line.
class KeptLines {
 public:
  KeptLines() : starts_{0} {}
  explicit KeptLines(std::string text);

  std::size_t size() const { return starts_.size(); }
  const std::string& Text() const { return text_; }
  // The line without its break.
  std::string_view Bytes(std::size_t i) const;
  // The bytes that end the line; empty for the last line.
  std::string_view BreakAfter(std::size_t i) const;
  // Where line i starts in Text().
  std::size_t Start(std::size_t i) const { return starts_[i]; }

  // The line as the box shows it, in UTF-8: its bytes, unless SetShown said
  // otherwise (a line that is not valid UTF-8 is shown with replacements).
  std::string_view Shown(std::size_t i) const;
  void SetShown(std::size_t i, std::string shown);
  // The lines in [first, end) whose bytes are not valid UTF-8.
  std::vector<std::size_t> LinesNotValidUtf8(std::size_t first, std::size_t end) const;
  // Whether the whole text is valid UTF-8 (checked once, when first asked).
  bool AllValidUtf8() const;

  // LineList::AppendLine on the kept text. Returns the number of lines that
  // stay as they were; the lines from there on are new or have changed
  // (the old last line can gain its break).
  std::size_t AppendLine(std::string_view line);

 private:
  void SplitFrom(std::size_t firstLine);

  std::string text_;
  std::vector<std::size_t> starts_;
  std::map<std::size_t, std::string> shown_;  // the few lines shown otherwise
  enum class Validity { kUnknown, kValid, kInvalid };
  mutable Validity validity_ = Validity::kUnknown;
};

// The box's text from its blocks (UTF-8), one block per line.
LineList MatchLines(const KeptLines& kept, const std::vector<std::string>& blocks);

// The same when only a run of blocks may have changed: the box holds kept
// lines [0, keptBegin) untouched, then `blocks`, then kept lines [keptEnd,
// kept.size()) untouched. Apart from one copy of the text into the result,
// the cost grows with the run, not with the text.
LineList MatchLines(const KeptLines& kept, std::size_t keptBegin, std::size_t keptEnd,
                    const std::vector<std::string>& blocks);

}  // namespace vistopa
