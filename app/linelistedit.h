// LineListEdit: the multi-line box of the window, whose text is a LineList
// and reaches its file byte for byte.
//
// A QPlainTextEdit knows paragraphs, not line breaks: CR LF, LF and a lone CR
// all become the same block boundary, toPlainText() turns no-break spaces
// into spaces and QString::fromUtf8 swallows a leading byte-order mark. So
// the box keeps, beside the editor, every line it was given as its original
// bytes together with the break bytes that followed it ("kept lines"). The
// editor shows one block per kept line.
//
// Reading the box back (ToLineList) compares the blocks with the kept lines:
// - a box nobody has edited since it was filled gives back exactly the text
//   it was given (also for text whose blocks did not line up, see below);
// - otherwise the blocks are matched against the kept lines with a line
//   diff; a block equal to a kept line is written with that line's original
//   bytes and its own original break; a block in place of exactly as many
//   kept lines (a line edited in place) keeps the break of the line it
//   replaces; every other block, and every break the user typed, is CR LF;
// - the last block never gets a break after it;
// - a kept lone CR that would meet the LF of an empty line after it becomes
//   CR LF, since the two would otherwise read back as one break.
//
// Besides CR LF, LF and CR, three characters end a block inside QTextDocument
// and are kept as breaks in their own right: U+2029 (paragraph separator) and
// the document's frame markers U+FDD0 and U+FDD1. A line break the user
// types, with or without Shift, is a new block, and so CR LF; pasted text has
// its CR, LF and U+2028 (line separator) turned into block breaks. A loaded
// U+2028 or NUL stays a character inside its line (the box shows U+2028 as a
// wrap within the line). Should the document ever split a line at a
// character not listed here, its blocks no longer line up with the kept
// lines: an unedited box still gives back its exact text, an edited one
// writes what its blocks hold, those lines' breaks as CR LF.
//
// Known limits: an edit that deletes a break and types a new one in the same
// run of lines (a join and a split) may give the typed break the old bytes;
// lines whose diff is too large to compute cheaply are written as edited
// lines (their text exact, their breaks CR LF).
#pragma once

#include <QPlainTextEdit>
#include <string>
#include <string_view>
#include <vector>

#include "storage/linelist.h"

class QKeyEvent;
class QMimeData;

class LineListEdit : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit LineListEdit(QWidget* parent = nullptr);

  // Shows the list's text; the box's earlier text and undo history go.
  void SetLineList(const vistopa::LineList& list);
  // The box's text as a line list (see above for how breaks are chosen).
  vistopa::LineList ToLineList() const;
  // LineList::AppendLine on the box: closes an unterminated last line with
  // CR LF, then adds the line and CR LF. Its cost does not grow with the
  // number of lines already in the box.
  void AppendLine(std::string_view line);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  struct KeptLine {
    QString shown;           // the block text that stands for this line
    std::string bytes;       // the line as it was given
    std::string breakAfter;  // the bytes that ended it; empty for the last line
  };

  static std::vector<KeptLine> SplitLines(std::string_view text);
  void NoteContentsChange();

  std::vector<KeptLine> kept_;
  // The exact text while the box is untouched; emptied once it is edited.
  vistopa::LineList untouchedText_;
  bool untouched_ = true;
  bool ownEdit_ = false;  // set while the box changes its own document
};
