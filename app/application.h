// The application object: QApplication with the last net for errors.
#pragma once

#include <QApplication>

class ErrorReporter;

namespace vistopa {

class Application : public QApplication {
  Q_OBJECT

 public:
  Application(int& argc, char** argv, ErrorReporter& reporter);

  // Delivers every event; an exception that escapes the catch points of the
  // handlers is reported here instead of unwinding through Qt's frames.
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  ErrorReporter& reporter_;
};

}  // namespace vistopa
