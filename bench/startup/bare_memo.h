// The bare reference window's stand-in for the program's multi-line box.
#pragma once

#include <QPlainTextEdit>

class LineListEdit : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;
};
