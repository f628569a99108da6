// Error capture and reporting for the window program.
//
// Every handler of the main window runs through DeliverMessage, and the
// creation handler through CreationCatchPoint: an exception never travels
// through Qt's own frames. What escapes a handler goes to HandleException,
// which logs it with the stack trace of the throw and shows the error box.
// The application's event notification (vistopa::Application::notify) is
// the last net for anything that escapes these two.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "diagnosticlog.h"

struct ErrorReporterOptions {
  // Folder of "lcldebug.log"; empty: the folder of the executable.
  std::string logFolder;
  // Where the log goes when logFolder cannot be written or holds installed
  // programs (a "bin" or "sbin" folder); empty:
  // $XDG_STATE_HOME/vistopa, by default ~/.local/state/vistopa.
  std::string fallbackLogFolder;
};

// The error box's text: the message with a full stop added unless it is
// empty or already ends in one, an empty line, then the two fixed lines.
std::string ErrorBoxText(std::string_view message);
// The error box's title: the executable's file name without its folder and
// without its extension (the text after the last '/', up to the last '.').
std::string ErrorBoxTitle(std::string_view executablePath);

class ErrorReporter {
 public:
  explicit ErrorReporter(ErrorReporterOptions options = {});
  ErrorReporter(const ErrorReporter&) = delete;
  ErrorReporter& operator=(const ErrorReporter&) = delete;
  virtual ~ErrorReporter() = default;

  // The catch point around the delivery of one event to its handler.
  template <class Handler>
  void DeliverMessage(Handler&& handler) noexcept {
    try {
      std::forward<Handler>(handler)();
    } catch (...) {
      HandleException(std::current_exception());
    }
  }

  // The catch point around the window's creation handler.
  template <class Handler>
  void CreationCatchPoint(Handler&& handler) noexcept {
    DeliverMessage(std::forward<Handler>(handler));
  }

  // Logs the error and shows the error box. Returns when the user answers
  // OK; any other answer ends the process at once with exit code 0.
  void HandleException(std::exception_ptr error) noexcept;

  // Start and end of the span in which the box may be shown.
  void SetInitialised() { initialised_ = true; }
  void SetTerminated() { terminated_ = true; }

 protected:
  // Shows the error box modally; true for OK. Tests may answer instead.
  virtual bool AskToContinue(const std::string& boxText);
  // Ends the process with exit code 0, no close handler, nothing saved.
  [[noreturn]] virtual void EndProgram();

 private:
  vistopa::DiagnosticLog log_;
  bool initialised_ = false;
  bool terminated_ = false;
  bool reporting_ = false;
  bool silenced_ = false;
};
