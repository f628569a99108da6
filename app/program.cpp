#include "program.h"

#include <malloc.h>

#include <QIcon>

#include "application.h"
#include "numtext/numtext.h"
#include "tform1.h"

// The resources live in a static library: register them by hand.
static void RegisterResources() { Q_INIT_RESOURCE(vistopa); }

namespace vistopa {

int RunProgram(int& argc, char** argv, ErrorReporterOptions options, StartupObserver* observer) {
  // Large blocks (the diary's bytes, the editor's text) come from the system
  // and go back to it when freed. glibc would raise this threshold after the
  // first large block is freed and then keep the blocks that the editor's
  // growing text leaves behind: a 10 MB diary peaked 20 MB higher.
  ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  const NumberTextSettings settings = NumberTextSettingsFromLocale();
  ErrorReporter reporter(std::move(options));
  Application app(argc, argv, reporter);
  if (observer != nullptr) observer->ApplicationCreated(app);
  RegisterResources();
  Application::setWindowIcon(QIcon(QStringLiteral(":/vistopa.png")));
  reporter.SetInitialised();
  // Once the loop is ending, nothing may put up a box any more.
  QObject::connect(&app, &QCoreApplication::aboutToQuit, &app,
                   [&reporter] { reporter.SetTerminated(); });

  TForm1 form(reporter, settings);
  reporter.CreationCatchPoint([&form] { form.FormCreate(&form); });
  form.ShowAtStart();
  if (observer != nullptr) observer->WindowShown(form);
  return Application::exec();
}

}  // namespace vistopa
