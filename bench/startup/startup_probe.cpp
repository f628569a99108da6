// The program's own start-up (RunProgram), ended once the window is on the
// screen. Run by bench/startup.sh from a folder holding journal.vtp.
#include <memory>

#include "program.h"
#include "quit_once_shown.h"
#include "tform1.h"

namespace {

class QuitWhenShown : public vistopa::StartupObserver {
 public:
  void WindowShown(TForm1& form) override { quitter_ = std::make_unique<QuitOnceShown>(form); }

 private:
  std::unique_ptr<QuitOnceShown> quitter_;
};

}  // namespace

int main(int argc, char** argv) {
  QuitWhenShown observer;
  return vistopa::RunProgram(argc, argv, {}, &observer);
}
