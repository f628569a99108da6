// Answers the program's error boxes in tests and tools: watches for the
// modal QMessageBox, notes what it shows, lets the caller look at it, then
// answers it. Each box is answered once.
#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <vector>

namespace vistopa::testing {

// What one error box showed.
struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  Qt::TextFormat format = Qt::AutoText;
  QStringList buttonTexts;
  QList<QMessageBox::ButtonRole> roles;
  QString defaultButton;
  QString escapeButton;
};

enum class Answer { OkButton, CancelButton, EscapeKey, EscapeOnOk, CloseWindow };

class BoxAnswerer : public QObject {
 public:
  // Called with each box once it was noted and before it is answered.
  using Hook = std::function<void(QMessageBox& box)>;

  // Boxes are answered in the order of `answers`, with OK once none is left.
  explicit BoxAnswerer(std::vector<Answer> answers = {}, Hook onEachBox = {});

  const std::vector<SeenBox>& seen() const { return seen_; }

 private:
  void Poll();

  QTimer timer_;
  std::vector<Answer> answers_;
  Hook onEachBox_;
  std::vector<SeenBox> seen_;
};

}  // namespace vistopa::testing
