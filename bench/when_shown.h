// Runs a task as soon as a shown window is on the screen (exposed, and so
// painted): the moment that the benchmarks measure start-up to.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <utility>

class WhenShown : public QObject {
 public:
  // `window` has just been shown.
  WhenShown(QWidget& window, std::function<void()> task) : task_(std::move(task)) {
    QWindow* handle = window.windowHandle();
    if (handle == nullptr || handle->isExposed()) {
      Run();
    } else {
      handle->installEventFilter(this);
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose) {
      watched->removeEventFilter(this);
      Run();
    }
    return false;
  }

 private:
  // After the current event (the expose, which paints), when the loop runs.
  void Run() { QTimer::singleShot(0, this, task_); }

  std::function<void()> task_;
};

// The task of a run that ends once the window is on the screen. exit(), not
// quit(): quit() would close the window first, and a close saves the diary.
inline void ExitEventLoop() { QCoreApplication::exit(0); }
