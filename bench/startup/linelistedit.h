// The bare reference window's stand-in for the program's multi-line box: the
// stored layout names the box's class and header, and in the bare window's
// build this header is found first, so the same layout builds a plain
// QPlainTextEdit there.
#pragma once

#include <QPlainTextEdit>

class LineListEdit : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;
};
