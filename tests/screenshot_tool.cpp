// Takes the documentation's screenshots: runs the program's start-up
// (RunProgram) on a real display, fills in an example on each tab page and
// saves a picture of the window per page, then of the error box of a first
// start. Run by scripts/screenshots under Xvfb.
//
//   vistopa_screenshots pages OUTPUT_FOLDER      (current folder has journal.vtp)
//   vistopa_screenshots error-box OUTPUT_FOLDER  (current folder has none)
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "program.h"
#include "tests/box_answerer.h"
#include "tform1.h"

namespace {

bool Save(QWidget& widget, const QString& path) {
  const bool saved = widget.grab().save(path, "PNG");
  std::printf("%s %s\n", saved ? "saved" : "FAILED to save", path.toUtf8().constData());
  return saved;
}

class Photographer : public QObject, public vistopa::StartupObserver {
 public:
  Photographer(bool pages, QString folder) : pages_(pages), folder_(std::move(folder)) {}

  void ApplicationCreated(QApplication& /*app*/) override {
    if (pages_) return;
    // The box of a first start: photographed, then answered OK.
    answerer_ = std::make_unique<vistopa::testing::BoxAnswerer>(
        std::vector<vistopa::testing::Answer>{}, [this](QMessageBox& box) {
          QTest::qWait(200);
          if (!Save(box, folder_ + "/screenshot-error-box.png")) ++failures_;
        });
  }

  void WindowShown(TForm1& form) override {
    if (!pages_) {
      // exit(), not quit(), which would close the window and save the diary.
      QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
      return;
    }
    form_ = &form;
    QTimer::singleShot(300, this, &Photographer::PhotographPages);
  }

  int failures() const { return failures_; }

 private:
  void Type(const char* name, const QString& text) {
    if (auto* field = form_->findChild<QLineEdit*>(name)) field->setText(text);
  }
  void Click(const char* name) {
    if (auto* button = form_->findChild<QAbstractButton*>(name)) {
      QTest::mouseClick(button, Qt::LeftButton);
    }
  }
  void Shoot(int page, const char* name) {
    form_->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(page);
    QTest::qWait(200);
    if (!Save(*form_, folder_ + "/screenshot-" + name + ".png")) ++failures_;
  }

  void PhotographPages() {
    Type("Edit1", "55"), Type("Edit2", "45"), Type("Edit3", "30");
    Type("Edit4", "37"), Type("Edit5", "37"), Type("Edit6", "6");
    Click("Button1");
    Type("Edit9", "55.7539"), Type("Edit10", "37.6208");
    Click("Button3");
    Shoot(0, "converter");
    form_->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(1);
    Type("Edit17", "1"), Type("Edit18", "55.7539"), Type("Edit19", "37.6208");
    Type("Edit20", "Красная площадь");
    Click("Button5");
    Shoot(1, "waypoints");
    Shoot(2, "diary");
    QCoreApplication::exit(failures_);  // no close: the sample diary stays as it was
  }

  bool pages_;
  QString folder_;
  TForm1* form_ = nullptr;
  std::unique_ptr<vistopa::testing::BoxAnswerer> answerer_;
  int failures_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s pages|error-box OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  Photographer photographer(std::string_view(argv[1]) == "pages", QString::fromLocal8Bit(argv[2]));
  int qtArgc = 1;
  const int code = vistopa::RunProgram(qtArgc, argv, {}, &photographer);
  return code != 0 ? code : photographer.failures();
}
