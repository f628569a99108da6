// The measurements of bench/diary.sh, shared by the program's probe and the
// floor (a bare window holding one plain QPlainTextEdit). Each run prints
// "name value" lines on standard output:
//   shown_ms    from the start of the process (VISTOPA_BENCH_START_US, the
//               wall clock in microseconds that the script took just before
//               it started us) to the window on the screen
//   shown_kb    peak resident memory at that moment (VmHWM)
//   close_ms    the close of the window (the program saves the diary twice),
//               unedited or after one typed character (mode "edit-close")
//   end_kb      peak resident memory at the end of the run
//   key_ms      one typed character in the middle of the text, until it is
//               painted (the median of three; key_ms_all lists them)
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/when_shown.h"

namespace diary_bench {

enum class Mode { kShown, kClose, kEditClose, kKeystroke };

inline bool ParseMode(const char* text, Mode& mode) {
  const std::string name = text != nullptr ? text : "";
  if (name == "shown")
    mode = Mode::kShown;
  else if (name == "close")
    mode = Mode::kClose;
  else if (name == "edit-close")
    mode = Mode::kEditClose;
  else if (name == "keystroke")
    mode = Mode::kKeystroke;
  else
    return false;
  return true;
}

inline double MillisecondsSinceStart() {
  const char* start = std::getenv("VISTOPA_BENCH_START_US");
  if (start == nullptr) return -1;
  const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  return static_cast<double>(now - std::atoll(start)) / 1000.0;
}

// Peak resident memory of this process so far, in kB.
inline long PeakKilobytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  }
  return -1;
}

inline void Print(const char* name, double value) {
  std::printf("%s %.3f\n", name, value);
  std::fflush(stdout);
}

inline double Elapsed(const QElapsedTimer& timer) {
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Places the cursor in the middle of the box's text.
inline void CursorToMiddle(QPlainTextEdit& box) {
  QTextCursor cursor(box.document());
  cursor.setPosition(box.document()->characterCount() / 2);
  box.setTextCursor(cursor);
}

// Runs once the window is on the screen. showBox brings the box into view
// (the program's diary is on its third page).
class Measurer {
 public:
  Measurer(Mode mode, QWidget& window, QPlainTextEdit& box, std::function<void()> showBox)
      : mode_(mode),
        window_(window),
        box_(box),
        showBox_(std::move(showBox)),
        whenShown_(window, [this] { Shown(); }) {}

 private:
  void Shown() {
    Print("shown_ms", MillisecondsSinceStart());
    Print("shown_kb", static_cast<double>(PeakKilobytes()));
    if (mode_ == Mode::kShown) {
      QCoreApplication::exit(0);  // not quit(): a close would save the diary
      return;
    }
    showBox_();
    QCoreApplication::processEvents();
    CursorToMiddle(box_);
    QCoreApplication::processEvents();
    if (mode_ == Mode::kKeystroke) {
      std::vector<double> times;
      for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(&box_, Qt::Key_X);
        QCoreApplication::processEvents();
        times.push_back(Elapsed(timer));
      }
      std::printf("key_ms_all %.3f %.3f %.3f\n", times[0], times[1], times[2]);
      std::sort(times.begin(), times.end());
      Print("key_ms", times[1]);
      Print("end_kb", static_cast<double>(PeakKilobytes()));
      QCoreApplication::exit(0);
      return;
    }
    if (mode_ == Mode::kEditClose) {
      QTest::keyClick(&box_, Qt::Key_X);
      QCoreApplication::processEvents();
    }
    QElapsedTimer timer;
    timer.start();
    const bool closed = window_.close();
    Print("close_ms", Elapsed(timer));
    Print("closed", closed ? 1 : 0);
    Print("end_kb", static_cast<double>(PeakKilobytes()));
    if (!closed) QCoreApplication::exit(1);
  }

  Mode mode_;
  QWidget& window_;
  QPlainTextEdit& box_;
  std::function<void()> showBox_;
  WhenShown whenShown_;  // last: it starts the measuring
};

}  // namespace diary_bench
