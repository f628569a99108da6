// The program's own start-up (RunProgram), ended once the window is on the
// screen. Run by bench/startup.sh from a folder holding journal.vtp.
#include <memory>

#include "bench/when_shown.h"
#include "program.h"
#include "tform1.h"

namespace {

class QuitWhenShown : public vistopa::StartupObserver {
 public:
  void WindowShown(TForm1& form) override {
    quitter_ = std::make_unique<WhenShown>(form, ExitEventLoop);
  }

 private:
  std::unique_ptr<WhenShown> quitter_;
};

}  // namespace

int main(int argc, char** argv) {
  QuitWhenShown observer;
  return vistopa::RunProgram(argc, argv, {}, &observer);
}
