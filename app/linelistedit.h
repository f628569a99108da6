// LineListEdit: the multi-line box of the window, whose text is a LineList
// and reaches its file byte for byte.
//
// A QPlainTextEdit knows paragraphs, not line breaks: CR LF, LF and a lone CR
// all become the same block boundary, toPlainText() turns no-break spaces
// into spaces and QString::fromUtf8 swallows a leading byte-order mark. So
// the box keeps, beside the editor, the text it was given (vistopa::KeptLines:
// one buffer and where each line starts); the editor shows one block per
// kept line. Which bytes each block and break gets back when the box is read
// is the rule of storage/linematch.h; this class fills the editor, tells the
// rule which blocks may have changed and hands it their text.
//
// The box follows the document's changes (contentsChange) to know the run of
// blocks that may have been edited; the blocks before and after it are kept
// lines untouched, so reading the box back costs the edited run and one copy
// of the text. A box nobody has edited gives back exactly the text it was
// given.
//
// A line break the user types, with or without Shift, is a new block, and so
// CR LF; pasted text has its CR, LF and U+2028 (line separator) turned into
// block breaks. A loaded U+2028 or NUL stays a character inside its line (the
// box shows U+2028 as a wrap within the line). Should the document ever split
// a line at a character the rule does not list as a break, its blocks no
// longer line up with the kept lines: an unedited box still gives back its
// exact text, an edited one is matched whole, block by block.
#pragma once

#include <QPlainTextEdit>
#include <cstddef>
#include <string>
#include <string_view>

#include "storage/linelist.h"
#include "storage/linematch.h"

class QKeyEvent;
class QMimeData;
class QTextBlock;

class LineListEdit : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit LineListEdit(QWidget* parent = nullptr);

  // Shows the list's text; the box's earlier text and undo history go.
  void SetLineList(vistopa::LineList list);
  // The box's text as a line list (see storage/linematch.h for how breaks
  // are chosen).
  vistopa::LineList ToLineList() const;
  // LineList::AppendLine on the box: closes an unterminated last line with
  // CR LF, then adds the line and CR LF. Its cost does not grow with the
  // number of lines already in the box (unless the user has edited it).
  void AppendLine(std::string_view line);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  void NoteContentsChange(int position, int removed, int added);
  // Fills the document with kept_'s text.
  void ShowKeptLines();
  // Notes how the kept lines in [first, end) that are not valid UTF-8 show
  // (with replacement characters), so that their blocks match them.
  void NoteShownLines(std::size_t first, std::size_t end) const;
  // Everything the editor shows is kept lines again.
  void MarkUnedited();
  // Block `block` (number `number`) of the edited run as UTF-8.
  std::string RunBlockText(const QTextBlock& block, std::size_t number, std::size_t head,
                           std::size_t tail) const;

  // What the lines that are not valid UTF-8 show is noted when a read needs
  // it (NoteShownLines), hence mutable.
  mutable vistopa::KeptLines kept_;
  // The document's blocks stand one for one for the kept lines.
  bool aligned_ = true;
  bool edited_ = false;
  // While aligned: blocks [0, cleanHead_) are kept lines [0, cleanHead_),
  // and the last cleanTail_ blocks are the last cleanTail_ kept lines, all
  // untouched since the box was filled.
  std::size_t cleanHead_ = 0;
  std::size_t cleanTail_ = 0;
  // The same in characters of the document: the first cleanHeadChars_ and
  // the last cleanTailChars_ are untouched, so the first and the last block
  // of the edited run take their untouched ends from the kept bytes, and a
  // long line with one typed character is not converted whole.
  std::size_t cleanHeadChars_ = 0;
  std::size_t cleanTailChars_ = 0;
  bool ownEdit_ = false;  // set while the box changes its own document
};
