// The program's own start-up (RunProgram) with its diary measured by
// bench/diary.sh. Run from a folder holding journal.vtp.
//   vistopa_diary_probe shown|close|edit-close|keystroke
#include <QPlainTextEdit>
#include <QTabWidget>
#include <cstdio>
#include <memory>

#include "diary_measure.h"
#include "program.h"
#include "tform1.h"

namespace {

// RunProgram calls WindowShown once the form has been shown. The observer finds the page control
// and the diary box by object name and gives them to a Measurer, which waits until the window is
// exposed and then runs the chosen mode.
class Observer : public vistopa::StartupObserver {
 public:
  explicit Observer(diary_bench::Mode mode) : mode_(mode) {}
  void WindowShown(TForm1& form) override {
    auto* pages = form.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    auto* diary = form.findChild<QPlainTextEdit*>(QStringLiteral("Memo2"));
    // Without either widget there is nothing to measure, so the run aborts instead of printing
    // numbers.
    if (pages == nullptr || diary == nullptr) std::abort();
    measurer_ = std::make_unique<diary_bench::Measurer>(mode_, form, *diary, [pages, diary] {
      // Index 2 is the third page, where the diary box sits.
      pages->setCurrentIndex(2);
      diary->setFocus();
    });
  }

 private:
  diary_bench::Mode mode_;
  // Keeps the Measurer, and with it its event filter, alive for the rest of the run. A local would
  // be destroyed before the expose event arrives.
  std::unique_ptr<diary_bench::Measurer> measurer_;
};

}  // namespace

int main(int argc, char** argv) {
  diary_bench::Mode mode = diary_bench::Mode::kShown;
  if (argc != 2 || !diary_bench::ParseMode(argv[1], mode)) {
    std::fprintf(stderr, "usage: vistopa_diary_probe shown|close|edit-close|keystroke\n");
    return 2;
  }
  // A count of 1 shows Qt only the program name, so the mode argument is never read as a Qt
  // option.
  int qtArgc = 1;
  Observer observer(mode);
  return vistopa::RunProgram(qtArgc, argv, {}, &observer);
}
