// The program's start-up and run, from the locale's number text settings to
// the end of the event loop.
#pragma once

#include "errorreport.h"

class QApplication;
class TForm1;

namespace vistopa {

// Lets a test program or the start-up benchmark watch the start-up. The
// program itself passes none.
class StartupObserver {
 public:
  virtual ~StartupObserver() = default;
  // The application object exists; nothing else yet.
  virtual void ApplicationCreated(QApplication& /*app*/) {}
  // The main window has been shown; the event loop starts next.
  virtual void WindowShown(TForm1& /*form*/) {}
};

// Start-up in this order: number text settings from the locale, the
// application object, the error reporter initialised, the main window built
// from its stored layout, FormCreate inside the creation catch point, the
// window shown. Then the event loop runs until the window has closed.
// Returns the event loop's exit code. Command-line arguments are Qt's own
// (-platform and the like); the program reads none of its own.
int RunProgram(int& argc, char** argv, ErrorReporterOptions options = {},
               StartupObserver* observer = nullptr);

}  // namespace vistopa
