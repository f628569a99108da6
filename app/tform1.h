// The main window: its stored layout (tform1.ui) and its event handlers.
//
// The handlers are the program's own code; each reads the window's fields,
// calls the core (numtext, convert, storage, waypoints, diary) and writes
// fields back. None of them catches anything: every handler runs inside the
// error reporter's DeliverMessage, which reports what escapes it.
//
// The layout is the original's, every position and size scaled by 1.25: Qt's
// default font needs about a fifth more width than the original's. It lists
// no explicit tab stops: the controls are created in their keyboard order
// (on the waypoint page: number, latitude, longitude, description, add,
// list, save), and explicit tab stops in Qt 6.4 cut the window's focus
// chain in two around the multi-line boxes.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <memory>

#include "diary/diary.h"
#include "errorreport.h"
#include "numtext/numtext.h"

QT_BEGIN_NAMESPACE
class QCloseEvent;
class QFileDialog;
class QLineEdit;
namespace Ui {
class TForm1;
}
QT_END_NAMESPACE

// What happens to the window after its close handler; the handler may change
// it. The main window's preset is caFree: the window goes and the program ends.
enum class CloseAction { caNone, caHide, caFree, caMinimize };

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // Applies the stored layout and binds the handlers. Does not run
  // FormCreate: the program runs it inside the reporter's creation catch point.
  TForm1(ErrorReporter& reporter, const vistopa::NumberTextSettings& settings,
         QWidget* parent = nullptr);
  ~TForm1() override;

  // Places the window at its stored position with its stored client size,
  // shows it and gives the focus to the tab control.
  void ShowAtStart();

  // --- event handlers -------------------------------------------------------
  void FormCreate(QObject* Sender);
  void FormCloseQuery(QObject* Sender, bool& CanClose);
  void FormClose(QObject* Sender, CloseAction& Action);
  void PageControl1Change(QObject* Sender);
  void Button1Click(QObject* Sender);
  void Button2Click(QObject* Sender);
  void Button3Click(QObject* Sender);
  void Button4Click(QObject* Sender);
  void Button5Click(QObject* Sender);
  void Button6Click(QObject* Sender);

  // The window's number text settings (the decimal separator is "." once
  // FormCreate has run).
  const vistopa::NumberTextSettings& Settings() const { return settings_; }

 protected:
  // A close request: FormCloseQuery, then FormClose, as one delivered
  // message. The window closes only when both completed.
  void closeEvent(QCloseEvent* event) override;

 private:
  template <class SenderType, class Signal>
  void Bind(SenderType* sender, Signal signal, void (TForm1::*handler)(QObject*));

  // Edit1 ... Edit20, in their order.
  std::array<QLineEdit*, 20> EntryFields() const;

  // SaveDialog1, created on first use.
  QFileDialog* SaveDialog();

  std::unique_ptr<Ui::TForm1> ui_;
  QFileDialog* SaveDialog1 = nullptr;  // owned by the window
  ErrorReporter& reporter_;
  vistopa::NumberTextSettings settings_;
  vistopa::DiaryStore diary_;
  QString lastWaypointFile_;  // the last confirmed name, for the next prefill
};
