/*
 * A 10 ms timer polls for the active modal QMessageBox and handles each new one once: Poll notes
 * what it shows into seen_, runs the hook, then takes the next answer from the front of the queue,
 * or OK once the queue is empty, and acts it out with a simulated click, Escape key press or
 * close.
 */
#include "box_answerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace vistopa::testing {

BoxAnswerer::BoxAnswerer(std::vector<Answer> answers, Hook onEachBox)
    : answers_(std::move(answers)), onEachBox_(std::move(onEachBox)) {
  timer_.setInterval(10);
  connect(&timer_, &QTimer::timeout, this, &BoxAnswerer::Poll);
  timer_.start();
}

void BoxAnswerer::Poll() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  // Two boxes in a row may share an address: mark the one answered.
  if (box == nullptr || box->property("answered").toBool()) return;
  box->setProperty("answered", true);

  SeenBox s;
  s.title = box->windowTitle();
  s.text = box->text();
  s.icon = box->icon();
  s.format = box->textFormat();
  // A button with AcceptRole becomes ok and any other role becomes cancel; with several, the last
  // of each kind wins, and a missing one makes its answer do nothing.
  QAbstractButton* ok = nullptr;
  QAbstractButton* cancel = nullptr;
  for (QAbstractButton* b : box->buttons()) {
    s.buttonTexts << b->text();
    s.roles << box->buttonRole(b);
    (box->buttonRole(b) == QMessageBox::AcceptRole ? ok : cancel) = b;
  }
  if (box->defaultButton() != nullptr) s.defaultButton = box->defaultButton()->text();
  if (box->escapeButton() != nullptr) s.escapeButton = box->escapeButton()->text();
  seen_.push_back(s);
  if (onEachBox_) onEachBox_(*box);

  const Answer answer = answers_.empty() ? Answer::OkButton : answers_.front();
  if (!answers_.empty()) answers_.erase(answers_.begin());
  switch (answer) {
    case Answer::OkButton:
      if (ok != nullptr) QTest::mouseClick(ok, Qt::LeftButton);
      break;
    case Answer::CancelButton:
      if (cancel != nullptr) QTest::mouseClick(cancel, Qt::LeftButton);
      break;
    case Answer::EscapeKey:
      QTest::keyClick(box, Qt::Key_Escape);
      break;
    // Escape goes to the focused OK button, not to the box.
    case Answer::EscapeOnOk:
      if (ok != nullptr) {
        ok->setFocus();
        QTest::keyClick(ok, Qt::Key_Escape);
      }
      break;
    case Answer::CloseWindow:
      box->close();
      break;
  }
}

}  // namespace vistopa::testing
