// Ends the event loop as soon as a shown window is on the screen (exposed,
// and so painted), for measuring the time from start to the shown window.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QWindow>

class QuitOnceShown : public QObject {
 public:
  // `window` has just been shown.
  explicit QuitOnceShown(QWidget& window) {
    QWindow* handle = window.windowHandle();
    if (handle == nullptr || handle->isExposed()) {
      Quit();
    } else {
      handle->installEventFilter(this);
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose) {
      watched->removeEventFilter(this);
      Quit();
    }
    return false;
  }

 private:
  // After the current event (the expose, which paints), when the loop runs.
  // exit(), not quit(): quit() would close the window first, and a close
  // saves the diary.
  void Quit() {
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
  }
};
