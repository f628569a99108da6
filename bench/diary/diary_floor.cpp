// The floor for bench/diary.sh: a bare window holding one plain
// QPlainTextEdit of the diary box's size, scroll bars and word wrap, filled
// with journal.vtp of the current folder by setPlainText, and nothing else.
//   vistopa_diary_floor shown|close|edit-close|keystroke
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <cstdio>

#include "diary_measure.h"

int main(int argc, char** argv) {
  diary_bench::Mode mode = diary_bench::Mode::kShown;
  if (argc != 2 || !diary_bench::ParseMode(argv[1], mode)) {
    std::fprintf(stderr, "usage: vistopa_diary_floor shown|close|edit-close|keystroke\n");
    return 2;
  }
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  // Memo2 of the stored layout: 240 x 430, vertical scroll bar always on,
  // none across, wrapped at the box's width.
  QPlainTextEdit box;
  box.resize(240, 430);
  box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  box.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box.setLineWrapMode(QPlainTextEdit::WidgetWidth);
  QFile file(QStringLiteral("journal.vtp"));
  if (!file.open(QIODevice::ReadOnly)) return 3;
  box.setPlainText(QString::fromUtf8(file.readAll()));
  box.show();
  diary_bench::Measurer measurer(mode, box, box, [&box] { box.setFocus(); });
  return QApplication::exec();
}
