// Error capture and reporting for the window program.
//
// Every handler of the main window runs through DeliverMessage, and the
// creation handler through CreationCatchPoint: an exception never travels
// through Qt's own frames. What escapes a handler goes to HandleException,
// which logs it with the stack trace of the throw and shows the error box.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

class ErrorReporter {
 public:
  ErrorReporter() = default;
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
  // The box's answer: true for OK. Tests override it.
  virtual bool AskToContinue(const std::string& boxText);
  // Ends the process with exit code 0, no close handler, nothing saved.
  [[noreturn]] virtual void EndProgram();

 private:
  bool initialised_ = false;
  bool terminated_ = false;
  bool reporting_ = false;
  bool silenced_ = false;
};
