// The reference for the start-up benchmark: a bare Qt 6 window built from
// the program's stored layout, with nothing of the program behind it, shown
// at the same place and ended once it is on the screen.
#include <QApplication>
#include <QWidget>

#include "bench/when_shown.h"
#include "ui_tform1.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  Ui::TForm1 ui;
  ui.setupUi(&window);
  window.move(17, 98);
  window.show();
  ui.PageControl1->setFocus();
  WhenShown quitter(window, ExitEventLoop);
  return QApplication::exec();
}
