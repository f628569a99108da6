// Test harness: runs the program's start-up (RunProgram) and answers its
// error boxes, so that a test can drive whole runs in a child process.
//
//   vistopa_shell_harness [--answer ok|cancel]... [--step STEP]...
//
// Boxes are answered in order with the given answers (OK when none is left).
// The steps run one after another once the window is shown:
//   set:NAME=TEXT   replace the text of the entry field or box NAME
//   click:NAME      click the button NAME with the mouse
//   close           ask the window to close (its caption's close button)
// It prints what it sees, one line each, with line breaks as "\n":
//   BOX <title>|<text>, SHOWN page=<index> focus=<name> diary=<text>, CLOSED <0|1>.
// The diagnostic log goes to the current folder. When the steps are done and
// the window is still open, it prints STILL OPEN and ends with exit code 7.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

#include "program.h"
#include "tests/box_answerer.h"
#include "tform1.h"

namespace {

void Say(const QString& line) {
  QString escaped = line;
  escaped.replace('\r', "\\r").replace('\n', "\\n");
  std::printf("%s\n", escaped.toUtf8().constData());
  std::fflush(stdout);
}

class Driver : public QObject, public vistopa::StartupObserver {
 public:
  Driver(std::vector<vistopa::testing::Answer> answers, std::deque<QString> steps)
      : answers_(std::move(answers)), steps_(std::move(steps)) {}

  void ApplicationCreated(QApplication& /*app*/) override {
    // Boxes can come before the window (FormCreate), so watch from here on.
    answerer_ = std::make_unique<vistopa::testing::BoxAnswerer>(
        std::move(answers_),
        [](QMessageBox& box) { Say("BOX " + box.windowTitle() + "|" + box.text()); });
  }

  void WindowShown(TForm1& form) override {
    form_ = &form;
    const auto* pages = form.findChild<QTabWidget*>("PageControl1");
    const auto* diary = form.findChild<QPlainTextEdit*>("Memo2");
    // The window need not be active yet. Qt's inner parts (a tab control's
    // tab bar) count as the control they belong to.
    const QWidget* focus = form.focusWidget();
    while (focus != nullptr && focus->objectName().startsWith("qt_")) focus = focus->parentWidget();
    Say(QString("SHOWN page=%1 focus=%2 diary=%3")
            .arg(pages != nullptr ? pages->currentIndex() : -1)
            .arg(focus != nullptr ? focus->objectName() : QString("none"))
            .arg(diary != nullptr ? diary->toPlainText() : QString("?")));
    QTimer::singleShot(0, this, &Driver::NextStep);
  }

 private:
  void NextStep() {
    if (steps_.empty()) {
      if (form_->isVisible()) {
        Say("STILL OPEN");
        QCoreApplication::exit(7);
      }
      return;
    }
    const QString step = steps_.front();
    steps_.pop_front();
    if (step.startsWith("set:")) {
      const QString name = step.mid(4).section('=', 0, 0);
      const QString text = step.mid(4).section('=', 1);
      if (auto* field = form_->findChild<QLineEdit*>(name)) field->setText(text);
      if (auto* box = form_->findChild<QPlainTextEdit*>(name)) box->setPlainText(text);
    } else if (step.startsWith("click:")) {
      if (auto* button = form_->findChild<QAbstractButton*>(step.mid(6))) {
        QTest::mouseClick(button, Qt::LeftButton);
      }
    } else if (step == "close") {
      form_->close();
      Say(QString("CLOSED %1").arg(form_->isVisible() ? 0 : 1));
    }
    QTimer::singleShot(0, this, &Driver::NextStep);
  }

  std::vector<vistopa::testing::Answer> answers_;
  std::deque<QString> steps_;
  std::unique_ptr<vistopa::testing::BoxAnswerer> answerer_;
  TForm1* form_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<vistopa::testing::Answer> answers;
  std::deque<QString> steps;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view option = argv[i];
    if (option == "--answer") {
      answers.push_back(std::string_view(argv[i + 1]) == "ok"
                            ? vistopa::testing::Answer::OkButton
                            : vistopa::testing::Answer::CancelButton);
    }
    if (option == "--step") steps.push_back(QString::fromLocal8Bit(argv[i + 1]));
  }
  int qtArgc = 1;
  Driver driver(std::move(answers), std::move(steps));
  return vistopa::RunProgram(qtArgc, argv,
                             ErrorReporterOptions{QDir::currentPath().toStdString(), {}}, &driver);
}
