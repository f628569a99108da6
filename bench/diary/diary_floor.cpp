// The floor for bench/diary.sh: a bare window holding one plain
// QPlainTextEdit of the diary box's size, scroll bars and word wrap, filled
// with journal.vtp of the current folder by setPlainText, and nothing else.
//   vistopa_diary_floor shown|close|edit-close|keystroke [hidden|front]
// hidden (the default): the box is on the second page of a tab control, as
// the program's diary is on its third page, so it is not laid out before it
// is first shown. front: the box is the window itself, laid out at once.
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <cstdio>
#include <cstring>
#include <memory>

#include "diary_measure.h"

int main(int argc, char** argv) {
  diary_bench::Mode mode = diary_bench::Mode::kShown;
  const bool front = argc == 3 && std::strcmp(argv[2], "front") == 0;
  if (argc < 2 || argc > 3 || !diary_bench::ParseMode(argv[1], mode) ||
      (argc == 3 && !front && std::strcmp(argv[2], "hidden") != 0)) {
    std::fprintf(stderr,
                 "usage: vistopa_diary_floor shown|close|edit-close|keystroke [hidden|front]\n");
    return 2;
  }
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  QTabWidget pages;
  auto box = std::make_unique<QPlainTextEdit>();
  // Memo2 of the stored layout: 240 x 430, vertical scroll bar always on,
  // none across, wrapped at the box's width.
  box->resize(240, 430);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  QFile file(QStringLiteral("journal.vtp"));
  if (!file.open(QIODevice::ReadOnly)) return 3;
  QPlainTextEdit& edit = *box;
  QWidget* window = box.get();
  if (front) {
    box->setPlainText(QString::fromUtf8(file.readAll()));
    box->show();
  } else {
    pages.addTab(new QWidget, QStringLiteral("1"));
    pages.addTab(box.release(), QStringLiteral("2"));
    pages.resize(250, 460);
    edit.setPlainText(QString::fromUtf8(file.readAll()));
    pages.show();
    window = &pages;
  }
  diary_bench::Measurer measurer(mode, *window, edit, [&pages, &edit] {
    pages.setCurrentIndex(1);
    edit.setFocus();
  });
  return QApplication::exec();
}
