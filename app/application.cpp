/*
 * Wraps each Qt event delivery in a catch-all, so an exception escaping a handler goes to the
 * ErrorReporter instead of unwinding through Qt.
 */
#include "application.h"

#include <exception>

#include "errorreport.h"

namespace vistopa {

Application::Application(int& argc, char** argv, ErrorReporter& reporter)
    : QApplication(argc, argv), reporter_(reporter) {}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    reporter_.HandleException(std::current_exception());
    // Reached only when HandleException returns instead of ending the process; the event then
    // counts as not handled.
    return false;
  }
}

}  // namespace vistopa
