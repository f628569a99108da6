// The main window: start-up state, converters, waypoints and the save
// dialog, the diary's close sequence, layout and keyboard order.
#include "tform1.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "errorreport.h"
#include "linelistedit.h"
#include "storage/linelist.h"

namespace {

// Answers every error box with OK and remembers its text.
class RecordingReporter final : public ErrorReporter {
 public:
  // Both folder options get the test's temporary folder, so the reporter's files stay inside it
  // and go with it; it is marked initialised at once, before any window exists.
  explicit RecordingReporter(const QString& logFolder)
      : ErrorReporter(ErrorReporterOptions{logFolder.toStdString(), logFolder.toStdString()}) {
    SetInitialised();
  }

  // The first line of each box shown so far: the message with its full stop.
  QStringList messages;

 protected:
  // Keeps only the text before the first line break, for example "Unable to open file
  // \"journal.vtp\"." from a longer box, so tests compare just the message; returning true lets
  // the handler's caller go on as if OK were pressed.
  bool AskToContinue(const std::string& boxText) override {
    messages << QString::fromStdString(boxText).section(QLatin1Char('\n'), 0, 0);
    return true;
  }
  // Aborts the whole test run, so a box that would end the program fails loudly instead of
  // returning into code that expects it gone.
  [[noreturn]] void EndProgram() override { qFatal("an error box ended the program"); }
};

// A window with its reporter, as the program builds it.
struct Window {
  // The reporter is declared before the form, so it is built first and the form gets a reference
  // to a live reporter; destruction runs the other way, form first.
  explicit Window(const QString& logFolder, vistopa::NumberTextSettings settings = {})
      : reporter(logFolder), form(reporter, settings) {}

  // Looks the field up by its object name among all descendants; a number with no such field gives
  // nullptr.
  QLineEdit* Edit(int number) const {
    return form.findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(number));
  }
  template <class Widget>
  Widget* Find(const QString& name) const {
    // Searches every descendant, which includes the save dialog once Button6 has built it.
    return form.findChild<Widget*>(name);
  }
  LineListEdit* Memo(int number) const {
    return Find<LineListEdit>(QStringLiteral("Memo%1").arg(number));
  }
  void Click(const QString& button) const {
    // A real mouse click, so it goes through the button's signal and the handler binding, not
    // straight into ButtonNClick.
    QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton);
  }
  void Create() {
    // Runs FormCreate the way the program does, inside the creation catch point, so a failed diary
    // load lands in reporter.messages instead of escaping into the test.
    reporter.CreationCatchPoint([this] { form.FormCreate(&form); });
  }

  RecordingReporter reporter;
  TForm1 form;
};

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  // An unopenable file reads as the marker "<missing>", so a missing file can never compare equal
  // to an empty expected content.
  if (!file.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
  return file.readAll();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // Truncates any old content; a file that cannot be opened throws, which fails the test at once
  // instead of leaving stale bytes behind.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw std::runtime_error("cannot write test file");
  file.write(bytes);
}

// Types text that QTest::keyClicks cannot (it takes Latin-1 only).
void TypeText(QWidget* widget, const QString& text) {
  // Each character goes as a synchronous press and release with Key_unknown and the character as
  // event text, which text widgets insert as typed.
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
  }
}

// The four CR LF-ended lines Memo1 holds after FormCreate and every saved waypoint file starts
// with; a document holding it has five blocks, the last one empty.
const QByteArray kHeader =
    "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\nmagellan\r\n";

// Counts the completed writes of one file name in a folder: a file closed
// after writing, or a finished file renamed onto the name.
class WriteCounter {
 public:
  // Non-blocking, so Count's read returns at once when the queue is drained; only
  // close-after-write and moved-into events in the folder are watched, and only from construction
  // on.
  explicit WriteCounter(const QString& folder) : fd_(inotify_init1(IN_NONBLOCK)) {
    inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_CLOSE_WRITE | IN_MOVED_TO);
  }
  // Closing the descriptor also drops the watch.
  ~WriteCounter() { ::close(fd_); }
  WriteCounter(const WriteCounter&) = delete;
  WriteCounter& operator=(const WriteCounter&) = delete;

  // A save that renames its finished file onto the name and closes it only
  // then shows as a move followed by a close: that counts once.
  int Count(const char* name) {
    // Aligned for inotify_event so the cast below is valid; a read may hold several records.
    alignas(inotify_event) char buffer[16384];
    for (;;) {
      // Reads until the queue is empty: a drained non-blocking read gives -1, which ends the loop
      // like 0 does.
      const ssize_t length = ::read(fd_, buffer, sizeof buffer);
      if (length <= 0) break;
      // Each record is the fixed header plus len bytes of padded name, so the next one starts that
      // far on.
      for (ssize_t at = 0; at < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        // Events without a name, and those for other file names, are skipped.
        if (event->len == 0 || std::string(event->name) != name) continue;
        const bool moved = (event->mask & IN_MOVED_TO) != 0;
        // A close that follows a move of the same name is the end of one rename-then-close save:
        // moved then closed counts 1, while two closes count 2.
        if (!moved && lastWasMove_) {
          lastWasMove_ = false;
          continue;
        }
        lastWasMove_ = moved;
        ++count_;
      }
    }
    // count_ is never reset, so this is the total since construction, not since the last call.
    return count_;
  }

 private:
  int fd_;
  // Running total of completed writes.
  int count_ = 0;
  // Kept across calls, so a move read in one call still pairs with a close read in the next.
  bool lastWasMove_ = false;
};

// Runs `action` on the save dialog once it is shown modally.
void WhenSaveDialogShown(QObject* context, std::function<void(QFileDialog&)> action,
                         int triesLeft = 500) {
  // Button6's handler shows the dialog modally and blocks, so this timer is set before the click
  // and fires inside the dialog's own event loop; it polls every 10 ms, up to 500 times, and is
  // dropped if `context` goes away.
  QTimer::singleShot(10, context, [context, action, triesLeft] {
    // Until the dialog is the visible active modal widget, another try is scheduled.
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) {
      if (triesLeft > 0) WhenSaveDialogShown(context, action, triesLeft - 1);
      return;
    }
    // Runs inside the modal loop, while Button6's handler is still waiting.
    action(*dialog);
  });
}

// Presses Enter in the dialog's name field, as the user confirms a name.
// A dialog that does not close on it is cancelled after a while, so that a
// test fails instead of waiting for ever.
void Confirm(QFileDialog& dialog, QLineEdit* field) {
  // A visible completer list would take the Return key, so it is hidden first to let Return reach
  // the name field.
  if (QCompleter* completer = field->completer();
      completer != nullptr && completer->popup()->isVisible()) {
    completer->popup()->hide();
  }
  // The timer is owned by the dialog, so it dies with it; if the dialog is still up after 3 s it
  // is rejected and the test fails instead of hanging.
  QTimer::singleShot(3000, &dialog, [&dialog] {
    if (dialog.isVisible()) dialog.reject();
  });
  QTest::keyClick(field, Qt::Key_Return);
}

// Chooses the current folder in the dialog, types `name` into its name field
// and confirms it. Returns what the name field held when the dialog came up.
QString SaveAs(Window& window, const QString& name) {
  // The marker stays if the dialog never came up, so a prefill check fails visibly.
  QString prefill = QStringLiteral("<dialog not shown>");
  WhenSaveDialogShown(&window.form, [&prefill, name](QFileDialog& dialog) {
    // The test's temporary folder, made current in init, so the file is written there.
    dialog.setDirectory(QDir::current());
    // The name field of the non-native dialog; saveDialogCancelWritesNothing checks that the
    // window asks for that dialog.
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    prefill = field->text();
    // Cleared first, so the typed name replaces any prefill rather than adding to it.
    field->clear();
    QTest::keyClicks(field, name);
    Confirm(dialog, field);
  });
  // The click returns only after the dialog has closed and the handler has finished, so the file
  // and any report exist by then.
  window.Click(QStringLiteral("Button6"));
  return prefill;
}

}  // namespace

class TForm1Test : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init();
  void cleanup();

  void layoutHasEveryNamedControl();
  void captionsFitTheirControls();
  void startStateWithDiary();
  void startWithoutDiaryReportsAndLeavesDiaryEmpty();
  // QtTest runs each _data function first and then calls the test once per row, with QFETCH
  // reading that row.
  void convertersWriteTheirResults_data();
  void convertersWriteTheirResults();
  void secondConverterWritesInItsOrder();
  void longResultInNarrowFieldShowsItsBeginning();
  void badInputReportsFirstBadFieldAndKeepsResults_data();
  void badInputReportsFirstBadFieldAndKeepsResults();
  void clearButtonsEmptyTheirGroupOnly_data();
  void clearButtonsEmptyTheirGroupOnly();
  void addWaypointAppendsComposedLine();
  void pastedLineBreaksBecomeBlanksInTheEntryFields_data();
  void pastedLineBreaksBecomeBlanksInTheEntryFields();
  void savedWaypointFileMatchesTheCommandLineOne();
  void saveDialogAppliesTheNameRule_data();
  void saveDialogAppliesTheNameRule();
  void saveDialogPrefillsThePreviousName();
  void saveDialogCancelWritesNothing();
  void saveFailureIsReported();
  void closeWritesDiaryTwiceWithExactBytes();
  void closeSavesTypedDiaryLines();
  void failedCloseKeepsWindowOpenAndRetries();
  void showAtStartPlacesWindowOnFirstPageWithTabsFocused();
  void focusChainOfTheWindowReachesEveryControl();
  void tabBarScrollArrowsTakeNoFocus();
  void tabOrder_data();
  void tabOrder();
  void tabInDiaryMovesFocus();

 private:
  // A fresh folder per test, made current, because the window reads and writes journal.vtp in the
  // current folder.
  std::unique_ptr<QTemporaryDir> folder_;
  // The folder current before init, restored by cleanup.
  QString startFolder_;
};

void TForm1Test::init() {
  startFolder_ = QDir::currentPath();
  folder_ = std::make_unique<QTemporaryDir>();
  QVERIFY(folder_->isValid());
  QVERIFY(QDir::setCurrent(folder_->path()));
}

// The old folder is made current again before the temporary one is deleted, so the process does
// not sit in a removed folder.
void TForm1Test::cleanup() {
  QDir::setCurrent(startFolder_);
  folder_.reset();
}

// Checks names, captions and control settings straight after construction, without FormCreate.
void TForm1Test::layoutHasEveryNamedControl() {
  Window window(folder_->path());
  QCOMPARE(window.form.objectName(), QStringLiteral("Form1"));
  QCOMPARE(window.form.windowTitle(), QStringLiteral("Vistopa 1.7 CE smart"));
  auto* pages = window.Find<QTabWidget>(QStringLiteral("PageControl1"));
  QVERIFY(pages != nullptr);
  QCOMPARE(pages->count(), 3);
  QCOMPARE(pages->currentIndex(), 0);
  const QStringList captions{QStringLiteral("Ковертер координат"), QStringLiteral("Путевые точки"),
                             QStringLiteral("Дневник")};
  for (int i = 0; i < 3; ++i) {
    QCOMPARE(pages->widget(i)->objectName(), QStringLiteral("TabSheet%1").arg(i + 1));
    QCOMPARE(pages->tabText(i), captions[i]);
  }
  for (int i = 1; i <= 6; ++i) QVERIFY(window.Find<QGroupBox>(QStringLiteral("GroupBox%1").arg(i)));
  for (int i = 1; i <= 12; ++i) QVERIFY(window.Find<QLabel>(QStringLiteral("Label%1").arg(i)));
  for (int i = 1; i <= 20; ++i) {
    QLineEdit* field = window.Edit(i);
    QVERIFY2(field != nullptr, qPrintable(QStringLiteral("Edit%1").arg(i)));
    // Result fields are 7, 8 and 11 to 16; the converter inputs and the four waypoint fields are
    // editable.
    const bool result = i == 7 || i == 8 || (i >= 11 && i <= 16);
    QCOMPARE(field->isReadOnly(), result);
    QVERIFY(field->focusPolicy() & Qt::TabFocus);
  }
  for (int i = 1; i <= 6; ++i) {
    auto* button = window.Find<QPushButton>(QStringLiteral("Button%1").arg(i));
    QVERIFY(button != nullptr);
    // Neither default nor auto-default, so no button claims the Return key.
    QVERIFY(!button->isDefault());
    QVERIFY(!button->autoDefault());
  }
  for (int i = 1; i <= 2; ++i) {
    LineListEdit* memo = window.Memo(i);
    QVERIFY(memo != nullptr);
    // Memo1, the waypoint list, is read-only; Memo2, the diary, is editable; in both Tab moves the
    // focus.
    QCOMPARE(memo->isReadOnly(), i == 1);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QVERIFY(memo->tabChangesFocus());
  }
  // The save dialog lists and watches its folder once it exists, so it is
  // built when it is first needed, never at start-up.
  QVERIFY(window.Find<QFileDialog>(QStringLiteral("SaveDialog1")) == nullptr);
}

// Each label's text must fit its contents rect in both width and height.
void TForm1Test::captionsFitTheirControls() {
  Window window(folder_->path());
  for (QLabel* label : window.form.findChildren<QLabel*>()) {
    QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
             qPrintable(label->objectName()));
    QVERIFY2(label->fontMetrics().height() <= label->contentsRect().height(),
             qPrintable(label->objectName()));
  }
  for (QPushButton* button : window.form.findChildren<QPushButton*>()) {
    // Unnamed buttons belong to the file dialog, not the stored layout.
    if (button->objectName().isEmpty()) continue;  // the dialog's own buttons
    // An 8-pixel margin is required around a button's caption.
    QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) + 8 <= button->width(),
             qPrintable(button->objectName()));
  }
  for (QGroupBox* box : window.form.findChildren<QGroupBox*>()) {
    // Only the layout's own group boxes count; the file dialog may have others.
    if (!box->objectName().startsWith(QStringLiteral("GroupBox"))) continue;
    QVERIFY2(box->fontMetrics().horizontalAdvance(box->title()) + 16 <= box->width(),
             qPrintable(box->objectName()));
  }
}

// The diary mixes a BOM, CR LF, lone LF and a final line with no break; it must come back byte for
// byte.
void TForm1Test::startStateWithDiary() {
  const QByteArray diary =
      "\xEF\xBB\xBF"
      "день 1\r\nline\xC2\xA0two\nlast";
  WriteFile(QStringLiteral("journal.vtp"), diary);
  // The settings start with ',' as the decimal separator, so the check below shows FormCreate set
  // '.' and left the thousand separator alone.
  Window window(folder_->path(), vistopa::NumberTextSettings{',', ' '});
  QCOMPARE(window.Edit(7)->text(),
           QStringLiteral("Edit7"));  // the stored layout text, until FormCreate
  // Called directly, without the catch point, because the load here succeeds.
  window.form.FormCreate(&window.form);
  QCOMPARE(window.form.Settings().decimalSeparator, '.');
  QCOMPARE(window.form.Settings().thousandSeparator, ' ');
  for (int i = 1; i <= 20; ++i)
    QVERIFY2(window.Edit(i)->text().isEmpty(), qPrintable(QString::number(i)));
  QCOMPARE(QByteArray::fromStdString(window.Memo(1)->ToLineList().Text()), kHeader);
  QCOMPARE(window.Memo(1)->document()->blockCount(), 5);
  QCOMPARE(QByteArray::fromStdString(window.Memo(2)->ToLineList().Text()), diary);
  // Three lines, so three blocks: both break kinds split, and a no-break space does not.
  QCOMPARE(window.Memo(2)->document()->blockCount(), 3);
  QCOMPARE(window.Find<QTabWidget>(QStringLiteral("PageControl1"))->currentIndex(), 0);
}

// No journal.vtp exists: one report, an empty diary, and no file created by the failed load.
void TForm1Test::startWithoutDiaryReportsAndLeavesDiaryEmpty() {
  Window window(folder_->path());
  window.Create();
  QCOMPARE(window.reporter.messages,
           QStringList{QStringLiteral("Unable to open file \"journal.vtp\".")});
  QCOMPARE(window.Memo(2)->toPlainText(), QString());
  QCOMPARE(window.Memo(2)->ToLineList().Text(), std::string());
  // Everything before the load was done.
  for (int i = 1; i <= 20; ++i) QVERIFY(window.Edit(i)->text().isEmpty());
  QCOMPARE(QByteArray::fromStdString(window.Memo(1)->ToLineList().Text()), kHeader);
  QVERIFY(!QFile::exists(QStringLiteral("journal.vtp")));
}

// Worked rows: 55 + 45/60 + 30/3600 = 55.7583333333333; each part keeps its own sign, so -10 +
// 30/60 = -9.5 and 10 - 30/60 = 9.5; the other way, 55.5 gives 55, 30, 0 and -0.5 gives 0, -30, 0.
void TForm1Test::convertersWriteTheirResults_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QList<int>>("inputs");
  QTest::addColumn<QStringList>("texts");
  QTest::addColumn<QList<int>>("outputs");
  QTest::addColumn<QStringList>("expected");
  const QList<int> first{1, 2, 3, 4, 5, 6};
  const QList<int> firstOut{7, 8};
  const QList<int> second{9, 10};
  const QList<int> secondOut{11, 12, 13, 14, 15, 16};
  QTest::newRow("DMS to decimal") << "Button1" << first
                                  << QStringList{"55", "45", "30", "37", "37", "37.5"} << firstOut
                                  << QStringList{"55.7583333333333", "37.6270833333333"};
  QTest::newRow("DMS parts keep their signs")
      << "Button1" << first << QStringList{"-10", "30", "0", "10", "-30", "0"} << firstOut
      << QStringList{"-9.5", "9.5"};
  QTest::newRow("decimal to DMS") << "Button3" << second << QStringList{"55.5", "-0.5"} << secondOut
                                  << QStringList{"55", "30", "0", "0", "-30", "0"};
  // 45.1 leaves a floating-point remainder in the seconds, shown with 15 significant digits and an
  // upper-case E exponent.
  QTest::newRow("decimal to DMS remainders")
      << "Button3" << second << QStringList{"45.1", "10.99999999"} << secondOut
      << QStringList{"45", "6", "5.11590769747272E-12", "10", "59", "59.999963999997"};
}

void TForm1Test::convertersWriteTheirResults() {
  QFETCH(QString, button);
  QFETCH(QList<int>, inputs);
  QFETCH(QStringList, texts);
  QFETCH(QList<int>, outputs);
  QFETCH(QStringList, expected);
  WriteFile(QStringLiteral("journal.vtp"), "");
  // ',' in the settings yet '.' in the results shows FormCreate's separator is used.
  Window window(folder_->path(), vistopa::NumberTextSettings{',', ' '});
  window.Create();
  for (int i = 0; i < inputs.size(); ++i) window.Edit(inputs[i])->setText(texts[i]);
  window.Click(button);
  QCOMPARE(window.reporter.messages, QStringList());
  for (int i = 0; i < outputs.size(); ++i) QCOMPARE(window.Edit(outputs[i])->text(), expected[i]);
  // The inputs must come through unchanged.
  for (int i = 0; i < inputs.size(); ++i) QCOMPARE(window.Edit(inputs[i])->text(), texts[i]);
}

// Records the order in which the six result fields get their text.
void TForm1Test::secondConverterWritesInItsOrder() {
  WriteFile(QStringLiteral("journal.vtp"), "");
  Window window(folder_->path());
  window.Create();
  QStringList written;
  for (int i = 11; i <= 16; ++i) {
    QLineEdit* field = window.Edit(i);
    QObject::connect(field, &QLineEdit::textChanged, field,
                     [&written, field] { written << field->objectName(); });
  }
  // 1.5 and 2.25 give 1, 30, 0 and 2, 15, 0, each different from the empty field, so every write
  // fires textChanged.
  window.Edit(9)->setText(QStringLiteral("1.5"));
  window.Edit(10)->setText(QStringLiteral("2.25"));
  window.Click(QStringLiteral("Button3"));
  // Latitude and longitude alternate, one unit at a time: degrees, then minutes, then seconds.
  QCOMPARE(written, (QStringList{"Edit11", "Edit14", "Edit12", "Edit15", "Edit13", "Edit16"}));
}

// The seconds result is wider than its field; it must show its beginning.
void TForm1Test::longResultInNarrowFieldShowsItsBeginning() {
  WriteFile(QStringLiteral("journal.vtp"), "");
  Window window(folder_->path());
  window.Create();
  window.Edit(9)->setText(QStringLiteral("45.1"));
  window.Edit(10)->setText(QStringLiteral("37.61833333333"));
  window.Click(QStringLiteral("Button3"));
  QCOMPARE(window.Edit(13)->text(), QStringLiteral("5.11590769747272E-12"));
  // Too long for the field: its first digits are the ones in view.
  QVERIFY(window.Edit(13)->fontMetrics().horizontalAdvance(window.Edit(13)->text()) >
          window.Edit(13)->width());
  // setText leaves a QLineEdit's cursor at the end, so 0 here means the handler put each result's
  // cursor back to the start.
  for (int i = 11; i <= 16; ++i) QCOMPARE(window.Edit(i)->cursorPosition(), 0);
}

// Fields are read in their on-screen order and the first bad one is reported; Edit3, latitude
// seconds, comes before Edit4, longitude degrees.
void TForm1Test::badInputReportsFirstBadFieldAndKeepsResults_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QList<int>>("inputs");
  QTest::addColumn<QStringList>("texts");
  QTest::addColumn<QList<int>>("results");
  QTest::addColumn<QString>("message");
  const QList<int> first{1, 2, 3, 4, 5, 6};
  const QList<int> second{9, 10};
  QTest::newRow("all empty, first converter")
      << "Button1" << first << QStringList{"", "", "", "", "", ""} << QList<int>{7, 8}
      << "\"\" is an invalid float.";
  QTest::newRow("latitude seconds before longitude degrees")
      << "Button1" << first << QStringList{"1", "2", "x", "y", "5", "6"} << QList<int>{7, 8}
      << "\"x\" is an invalid float.";
  QTest::newRow("only the last field bad")
      << "Button1" << first << QStringList{"1", "2", "3", "4", "5", "6x"} << QList<int>{7, 8}
      << "\"6x\" is an invalid float.";
  QTest::newRow("all empty, second converter")
      << "Button3" << second << QStringList{"", ""} << QList<int>{11, 12, 13, 14, 15, 16}
      << "\"\" is an invalid float.";
  QTest::newRow("latitude before longitude")
      << "Button3" << second << QStringList{"q", "w"} << QList<int>{11, 12, 13, 14, 15, 16}
      << "\"q\" is an invalid float.";
  QTest::newRow("bad longitude after a good latitude")
      << "Button3" << second << QStringList{"55.5", "Мост"} << QList<int>{11, 12, 13, 14, 15, 16}
      << "\"Мост\" is an invalid float.";
}

// Result fields start as "kept N" and must stay so: a failed conversion writes nothing.
void TForm1Test::badInputReportsFirstBadFieldAndKeepsResults() {
  QFETCH(QString, button);
  QFETCH(QList<int>, inputs);
  QFETCH(QStringList, texts);
  QFETCH(QList<int>, results);
  QFETCH(QString, message);
  WriteFile(QStringLiteral("journal.vtp"), "");
  Window window(folder_->path());
  window.Create();
  for (int i = 0; i < inputs.size(); ++i) window.Edit(inputs[i])->setText(texts[i]);
  for (int result : results) window.Edit(result)->setText(QStringLiteral("kept %1").arg(result));
  window.Click(button);
  QCOMPARE(window.reporter.messages, QStringList{message});
  for (int result : results)
    QCOMPARE(window.Edit(result)->text(), QStringLiteral("kept %1").arg(result));
  // A second failing click gives a second report.
  window.Click(button);
  // Nothing silences a repeat; each failing click gives its own report.
  QCOMPARE(window.reporter.messages, (QStringList{message, message}));
}

// Each clear button empties its group's inputs and results.
void TForm1Test::clearButtonsEmptyTheirGroupOnly_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<int>("firstCleared");
  QTest::addColumn<int>("lastCleared");
  QTest::newRow("first converter") << "Button2" << 1 << 8;
  QTest::newRow("second converter") << "Button4" << 9 << 16;
}

// Fields outside the group, including the waypoint fields 17 to 20, keep their text.
void TForm1Test::clearButtonsEmptyTheirGroupOnly() {
  QFETCH(QString, button);
  QFETCH(int, firstCleared);
  QFETCH(int, lastCleared);
  WriteFile(QStringLiteral("journal.vtp"), "");
  Window window(folder_->path());
  window.Create();
  for (int i = 1; i <= 20; ++i) window.Edit(i)->setText(QStringLiteral("text %1").arg(i));
  window.Click(button);
  for (int i = 1; i <= 20; ++i) {
    const bool cleared = i >= firstCleared && i <= lastCleared;
    QCOMPARE(window.Edit(i)->text(), cleared ? QString() : QStringLiteral("text %1").arg(i));
  }
}

// The record is built from number, latitude, longitude and description, with fixed columns around
// them; two clicks with the same fields append two equal lines.
void TForm1Test::addWaypointAppendsComposedLine() {
  WriteFile(QStringLiteral("journal.vtp"), "");
  Window window(folder_->path());
  window.Create();
  window.Edit(17)->setText(QStringLiteral("7"));
  window.Edit(18)->setText(QStringLiteral("1.5"));
  window.Edit(19)->setText(QStringLiteral("2.5"));
  window.Edit(20)->setText(QStringLiteral("Мост"));
  window.Click(QStringLiteral("Button5"));
  window.Click(QStringLiteral("Button5"));
  const QByteArray line =
      "7,7,  1.5,  2.5,0,  0, 0, 3,         0,     65535,\xD0\x9C\xD0\xBE\xD1\x81\xD1\x82, 0, 0,   "
      " 0,   -777, "
      "6, 0,17,0,10.0,2,,,\r\n";
  QCOMPARE(QByteArray::fromStdString(window.Memo(1)->ToLineList().Text()), kHeader + line + line);
  // Four header lines plus two records plus the empty last block make seven.
  QCOMPARE(window.Memo(1)->document()->blockCount(), 7);
  QCOMPARE(window.Edit(20)->text(), QStringLiteral("Мост"));  // the fields keep their texts
}

// Worked row: "\r\na\n\rb\r\n\r\nc\n" has breaks CR LF, LF, CR, CR LF, CR LF, LF; LF then CR is
// two breaks, so " a  b  c ".
void TForm1Test::pastedLineBreaksBecomeBlanksInTheEntryFields_data() {
  QTest::addColumn<QString>("pasted");
  QTest::addColumn<QString>("shown");
  QTest::newRow("LF") << "a\nb"
                      << "a b";
  QTest::newRow("CR") << "a\rb"
                      << "a b";
  QTest::newRow("CR LF") << "a\r\nb"
                         << "a b";
  QTest::newRow("each break once") << "\r\na\n\rb\r\n\r\nc\n"
                                   << " a  b  c ";
  QTest::newRow("commas, tabs and blanks kept") << " 1,5\t\"x\" , "
                                                << " 1,5\t\"x\" , ";
}

// Regression: a line break pasted into a waypoint field split the saved
// record over two lines of the .wpt file. Each break (CR LF, CR or LF)
// becomes one blank as it is pasted, in every one of the twenty fields.
void TForm1Test::pastedLineBreaksBecomeBlanksInTheEntryFields() {
  // Each field is tested with an insert into the middle of "<>", so the text around the paste
  // stays intact.
  QFETCH(QString, pasted);
  QFETCH(QString, shown);
  WriteFile(QStringLiteral("journal.vtp"), "");
  Window window(folder_->path());
  window.Create();
  // Shown and active so the setFocus calls below take effect.
  window.form.show();
  window.form.activateWindow();
  for (int number = 1; number <= 20; ++number) {
    QLineEdit* field = window.Edit(number);
    field->setText(QStringLiteral("<>"));
    field->setCursorPosition(1);
    field->insert(pasted);
    QCOMPARE(field->text(), "<" + shown + ">");
    // The cursor ends right after the inserted text, as long as the replaced text is.
    QCOMPARE(field->cursorPosition(), 1 + shown.size());
  }
  // A paste from the clipboard with Ctrl+V, as the user does it, into each
  // waypoint field; then the waypoint is added and saved.
  QApplication::clipboard()->setText(pasted);
  for (int number = 17; number <= 20; ++number) {
    QLineEdit* field = window.Edit(number);
    field->clear();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(field->text(), shown);
  }
  window.Click(QStringLiteral("Button5"));
  const QString s = shown;
  // Each of the four fields shows up in the record with its breaks already turned into blanks.
  const QString line = s + "," + s + ",  " + s + ",  " + s + ",0,  0, 0, 3,         0,     65535," +
                       s + ", 0, 0,    0,   -777, 6, 0,17,0,10.0,2,,,\r\n";
  QCOMPARE(QByteArray::fromStdString(window.Memo(1)->ToLineList().Text()), kHeader + line.toUtf8());
  // An empty prefill: nothing was saved before in this window.
  QCOMPARE(SaveAs(window, QStringLiteral("pasted")), QString());
  QCOMPARE(ReadFile(QStringLiteral("pasted.wpt")), kHeader + line.toUtf8());
  QCOMPARE(window.reporter.messages, QStringList());
}

// The window and "vistopa-cli wpt" write the same bytes for the same entries:
// the command line's fixture, typed into the window, saves as its expected file.
void TForm1Test::savedWaypointFileMatchesTheCommandLineOne() {
  // The folder comes from the build's VISTOPA_WAYPOINT_TESTDATA macro; each line holds the four
  // waypoint fields, separated by tabs.
  QFile entries(QStringLiteral(VISTOPA_WAYPOINT_TESTDATA "/batch.tsv"));
  QFile expected(QStringLiteral(VISTOPA_WAYPOINT_TESTDATA "/batch.wpt"));
  QVERIFY(entries.open(QIODevice::ReadOnly));
  QVERIFY(expected.open(QIODevice::ReadOnly));
  WriteFile(QStringLiteral("journal.vtp"), "");
  Window window(folder_->path());
  window.Create();
  int added = 0;
  // Empty lines are skipped and a trailing CR is removed, so the fixture may use either line
  // ending.
  for (QByteArray line : entries.readAll().split('\n')) {
    if (line.isEmpty()) continue;
    if (line.endsWith('\r')) line.chop(1);
    const QList<QByteArray> fields = line.split('\t');
    QCOMPARE(fields.size(), 4);
    for (int i = 0; i < 4; ++i) window.Edit(17 + i)->setText(QString::fromUtf8(fields[i]));
    window.Click(QStringLiteral("Button5"));
    ++added;
  }
  // More than one record, so the join between records is checked too.
  QVERIFY(added > 1);
  QCOMPARE(SaveAs(window, QStringLiteral("batch")), QString());
  QCOMPARE(window.reporter.messages, QStringList());
  QCOMPARE(ReadFile(QStringLiteral("batch.wpt")), expected.readAll());
}

// The rule: a name with no extension gets .wpt unless a file of exactly that name exists; a name
// with an extension is kept as it is.
void TForm1Test::saveDialogAppliesTheNameRule_data() {
  QTest::addColumn<QString>("existing");  // a file present before the save, or empty
  QTest::addColumn<QString>("linkTo");    // if set, `existing` is a link to this missing file
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("written");
  QTest::addColumn<QString>("notWritten");
  QTest::newRow("no extension gets .wpt") << ""
                                          << ""
                                          << "points"
                                          << "points.wpt"
                                          << "points";
  QTest::newRow("existing file without extension is replaced as typed") << "plain"
                                                                        << ""
                                                                        << "plain"
                                                                        << "plain"
                                                                        << "plain.wpt";
  QTest::newRow("another extension is kept") << ""
                                             << ""
                                             << "list.txt"
                                             << "list.txt"
                                             << "list.txt.wpt";
  QTest::newRow("existing .wpt file is replaced") << "old.wpt"
                                                  << ""
                                                  << "old.wpt"
                                                  << "old.wpt"
                                                  << "old.wpt.wpt";
  // A link whose file is missing still is a file of exactly the typed name:
  // the name is kept, and the save creates the file it leads to.
  QTest::newRow("dangling link without extension is written as typed") << "dangling"
                                                                       << "missing-target"
                                                                       << "dangling"
                                                                       << "missing-target"
                                                                       << "dangling.wpt";
}

// The old content is longer than the header, so an exact header match shows the file was
// truncated.
void TForm1Test::saveDialogAppliesTheNameRule() {
  QFETCH(QString, existing);
  QFETCH(QString, linkTo);
  QFETCH(QString, typed);
  QFETCH(QString, written);
  QFETCH(QString, notWritten);
  WriteFile(QStringLiteral("journal.vtp"), "");
  if (!linkTo.isEmpty()) {
    // Makes `existing` a symbolic link pointing at `linkTo`, which does not exist.
    QVERIFY(QFile::link(linkTo, existing));
  } else if (!existing.isEmpty()) {
    WriteFile(existing, "old content that is longer than the header of a waypoint file....");
  }
  Window window(folder_->path());
  window.Create();
  QCOMPARE(SaveAs(window, typed), QString());
  QCOMPARE(window.reporter.messages, QStringList());
  QCOMPARE(ReadFile(written), kHeader);
  QVERIFY(!QFile::exists(notWritten));
  // The link is still a link to its target after the save.
  if (!linkTo.isEmpty())
    QCOMPARE(QFileInfo(existing).symLinkTarget(), QFileInfo(linkTo).absoluteFilePath());
}

// A first save, then a record is added, then a second save with the prefill left as it is.
void TForm1Test::saveDialogPrefillsThePreviousName() {
  WriteFile(QStringLiteral("journal.vtp"), "");
  Window window(folder_->path());
  window.Create();
  QCOMPARE(SaveAs(window, QStringLiteral("trip")), QString());
  QCOMPARE(ReadFile(QStringLiteral("trip.wpt")), kHeader);
  window.Click(QStringLiteral("Button5"));
  // The name comes back with the extension it was saved under; confirming
  // it as it stands replaces the file with the longer list.
  QString prefill;
  WhenSaveDialogShown(&window.form, [&prefill](QFileDialog& dialog) {
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    prefill = field->text();
    Confirm(dialog, field);
  });
  window.Click(QStringLiteral("Button6"));
  // The prefill is the name as saved, extension included.
  QCOMPARE(prefill, QStringLiteral("trip.wpt"));
  QCOMPARE(ReadFile(QStringLiteral("trip.wpt")),
           QByteArray::fromStdString(window.Memo(1)->ToLineList().Text()));
  QVERIFY(ReadFile(QStringLiteral("trip.wpt")).size() > kHeader.size());
}

// The dialog's settings are checked inside it, then a typed name is cancelled.
void TForm1Test::saveDialogCancelWritesNothing() {
  WriteFile(QStringLiteral("journal.vtp"), "");
  Window window(folder_->path());
  window.Create();
  bool shown = false;
  bool settingsAsStored = false;
  WhenSaveDialogShown(&window.form, [&shown, &settingsAsStored](QFileDialog& dialog) {
    shown = true;
    // Non-native, so the name field can be found; no overwrite question; no default suffix, the
    // window adds .wpt itself; one filter.
    settingsAsStored =
        dialog.objectName() == QStringLiteral("SaveDialog1") &&
        dialog.acceptMode() == QFileDialog::AcceptSave &&
        dialog.testOption(QFileDialog::DontUseNativeDialog) &&
        dialog.testOption(QFileDialog::DontConfirmOverwrite) && dialog.defaultSuffix().isEmpty() &&
        dialog.nameFilters() == QStringList{QStringLiteral("Файлы путевых точек (*.wpt)")};
    QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")),
                     QStringLiteral("never"));
    dialog.reject();
  });
  window.Click(QStringLiteral("Button6"));
  QVERIFY(shown);
  QVERIFY(settingsAsStored);
  // Only the diary is in the folder: a cancel creates no file.
  QCOMPARE(QDir().entryList(QDir::Files | QDir::NoDotAndDotDot),
           QStringList{QStringLiteral("journal.vtp")});
  QCOMPARE(window.reporter.messages, QStringList());
}

void TForm1Test::saveFailureIsReported() {
  WriteFile(QStringLiteral("journal.vtp"), "");
  // A non-empty folder named like the target file, so the save cannot create it.
  QVERIFY(QDir().mkpath(QStringLiteral("taken.wpt/inside")));  // a folder where the file would go
  Window window(folder_->path());
  window.Create();
  SaveAs(window, QStringLiteral("taken"));
  const QString path = QDir(folder_->path()).filePath(QStringLiteral("taken.wpt"));
  // The report carries the absolute path of the target.
  QCOMPARE(window.reporter.messages,
           QStringList{QStringLiteral("Unable to create file \"%1\".").arg(path)});
  QVERIFY(QFileInfo(path).isDir());
}

// The diary on disk is changed after the load; on close it must get the loaded bytes back exactly.
void TForm1Test::closeWritesDiaryTwiceWithExactBytes() {
  const QByteArray diary =
      "\xEF\xBB\xBF"
      "a\r\nb\nc\xC2\xA0\rd";
  WriteFile(QStringLiteral("journal.vtp"), diary);
  Window window(folder_->path());
  window.Create();
  window.form.show();
  WriteFile(QStringLiteral("journal.vtp"), "replaced after the load");
  // Created after the test's own write, so only the close's writes are counted.
  WriteCounter writes(folder_->path());
  QVERIFY(window.form.close());
  // Two completed writes of journal.vtp, counted as WriteCounter describes.
  QCOMPARE(writes.Count("journal.vtp"), 2);
  QCOMPARE(ReadFile(QStringLiteral("journal.vtp")), diary);
  QCOMPARE(window.reporter.messages, QStringList());
}

// A line is typed at the end of the loaded diary.
void TForm1Test::closeSavesTypedDiaryLines() {
  WriteFile(QStringLiteral("journal.vtp"), "first\nsecond");
  Window window(folder_->path());
  window.Create();
  window.form.show();
  LineListEdit* diary = window.Memo(2);
  QTextCursor cursor = diary->textCursor();
  cursor.movePosition(QTextCursor::End);
  diary->setTextCursor(cursor);
  QTest::keyClick(diary, Qt::Key_Return);
  // TypeText, because keyClicks handles Latin-1 text only.
  TypeText(diary, QStringLiteral("третья"));
  QVERIFY(window.form.close());
  // The loaded LF is kept; the new break is written as CR LF, and the typed word follows in UTF-8.
  QCOMPARE(ReadFile(QStringLiteral("journal.vtp")),
           QByteArray("first\nsecond\r\n\xD1\x82\xD1\x80\xD0\xB5\xD1\x82\xD1\x8C\xD1\x8F"));
}

// A folder where journal.vtp should be makes the diary write fail.
void TForm1Test::failedCloseKeepsWindowOpenAndRetries() {
  WriteFile(QStringLiteral("journal.vtp"), "kept text");
  Window window(folder_->path());
  window.Create();
  window.form.show();
  // A folder in the way of the diary file stops every write, also root's.
  QVERIFY(QFile::remove(QStringLiteral("journal.vtp")));
  QVERIFY(QDir().mkpath(QStringLiteral("journal.vtp/inside")));
  // close() returns false: the close was refused and the window stays up.
  QVERIFY(!window.form.close());
  QVERIFY(window.form.isVisible());
  QCOMPARE(window.reporter.messages,
           QStringList{QStringLiteral("Unable to create file \"journal.vtp\".")});
  // The diary text survives the failed close.
  QCOMPARE(window.Memo(2)->toPlainText(), QStringLiteral("kept text"));
  QVERIFY(!window.form.close());
  // A second close fails again with a second report.
  QCOMPARE(window.reporter.messages.size(), 2);
  // Once the way is clear, a close runs the whole sequence again.
  QVERIFY(QDir(QStringLiteral("journal.vtp")).removeRecursively());
  WriteCounter writes(folder_->path());
  // With the folder gone, the close succeeds with two writes and no new report.
  QVERIFY(window.form.close());
  QCOMPARE(writes.Count("journal.vtp"), 2);
  QCOMPARE(ReadFile(QStringLiteral("journal.vtp")), QByteArray("kept text"));
  QCOMPARE(window.reporter.messages.size(), 2);
}

// The window is put on the last page first, so ShowAtStart must bring it back to the first.
void TForm1Test::showAtStartPlacesWindowOnFirstPageWithTabsFocused() {
  WriteFile(QStringLiteral("journal.vtp"), "");
  Window window(folder_->path());
  window.Create();
  auto* pages = window.Find<QTabWidget>(QStringLiteral("PageControl1"));
  pages->setCurrentIndex(2);
  window.form.ShowAtStart();
  // QApplication::focusWidget reports only for the active window, so the test waits for
  // activation.
  QApplication::setActiveWindow(&window.form);
  QVERIFY(QTest::qWaitForWindowActive(&window.form));
  QCOMPARE(window.form.pos(), QPoint(17, 98));
  // The stored client size of 211 x 374, grown with the font.
  QVERIFY(window.form.width() >= 211 && window.form.height() >= 374);
  // Integer arithmetic checks the 211 x 374 ratio; for example 264 x 468 gives 468 * 211 / 264 =
  // 374.
  QCOMPARE(window.form.height() * 211 / window.form.width(), 374);
  QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("TabSheet1"));
  // The focus is on the tab bar inside the page control.
  QVERIFY(qobject_cast<QTabBar*>(QApplication::focusWidget()) != nullptr);
  QVERIFY(pages->isAncestorOf(QApplication::focusWidget()));
}

// Explicit tab stops in the stored layout once split the window's focus
// chain in two: Tab from the tab control never reached a field.
void TForm1Test::focusChainOfTheWindowReachesEveryControl() {
  // Walks the chain from the form until it comes back to it, without FormCreate: the chain comes
  // from the layout alone.
  Window window(folder_->path());
  QStringList reached;
  for (QWidget* w = window.form.nextInFocusChain(); w != &window.form; w = w->nextInFocusChain()) {
    if (w->focusPolicy() & Qt::TabFocus) reached << w->objectName();
    // Stops a chain that never returns to the form after 1000 stops.
    QVERIFY(reached.size() < 1000);
  }
  QStringList expected;
  for (int i = 1; i <= 20; ++i) expected << QStringLiteral("Edit%1").arg(i);
  for (int i = 1; i <= 6; ++i) expected << QStringLiteral("Button%1").arg(i);
  expected << QStringLiteral("Memo1") << QStringLiteral("Memo2");
  // Only membership is checked here; tabOrder checks the order.
  for (const QString& name : expected) QVERIFY2(reached.contains(name), qPrintable(name));
}

// The tab bar shows scroll arrows (its captions need more room than it
// has); they once took the focus between the tabs and the page.
void TForm1Test::tabBarScrollArrowsTakeNoFocus() {
  // The captions need more room than the bar, so it shows scroll arrows.
  Window window(folder_->path());
  const QList<QToolButton*> arrows = window.Find<QTabWidget>(QStringLiteral("PageControl1"))
                                         ->tabBar()
                                         ->findChildren<QToolButton*>();
  QVERIFY(!arrows.isEmpty());
  // NoFocus on every arrow, so Tab never stops on one.
  for (QToolButton* arrow : arrows) QCOMPARE(arrow->focusPolicy(), Qt::NoFocus);
}

// The expected Tab stops of each page, after the tab bar.
void TForm1Test::tabOrder_data() {
  QTest::addColumn<int>("page");
  QTest::addColumn<QStringList>("order");
  QTest::newRow("converters") << 0
                              << QStringList{"Edit1",  "Edit2",  "Edit3",  "Edit4",   "Edit5",
                                             "Edit6",  "Edit7",  "Edit8",  "Button1", "Button2",
                                             "Edit9",  "Edit10", "Edit11", "Edit12",  "Edit13",
                                             "Edit14", "Edit15", "Edit16", "Button3", "Button4"};
  // On the waypoint page the list, Memo1, comes between the add and save buttons.
  QTest::newRow("waypoints") << 1 << QStringList{"Edit17",  "Edit18", "Edit19", "Edit20",
                                                 "Button5", "Memo1",  "Button6"};
}

void TForm1Test::tabOrder() {
  QFETCH(int, page);
  QFETCH(QStringList, order);
  WriteFile(QStringLiteral("journal.vtp"), "");
  Window window(folder_->path());
  window.Create();
  window.form.ShowAtStart();
  QApplication::setActiveWindow(&window.form);
  QVERIFY(QTest::qWaitForWindowActive(&window.form));
  auto* pages = window.Find<QTabWidget>(QStringLiteral("PageControl1"));
  QVERIFY(pages->isAncestorOf(QApplication::focusWidget()));
  QVERIFY(qobject_cast<QTabBar*>(QApplication::focusWidget()) != nullptr);
  // Switching the page leaves the focus on the tab bar.
  pages->setCurrentIndex(page);
  QStringList visited;
  // The first Tab leaves the tab bar for the page's first control.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  for (int i = 0; i < order.size(); ++i) {
    visited << QApplication::focusWidget()->objectName();
    // Controls on the pages not shown must not be reached.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  QCOMPARE(visited, order);
  // The walk ends back on the tab control.
  QVERIFY(qobject_cast<QTabBar*>(QApplication::focusWidget()) != nullptr);
}

// With tabChangesFocus set, Tab in the diary moves the focus away instead of inserting a tab
// character.
void TForm1Test::tabInDiaryMovesFocus() {
  WriteFile(QStringLiteral("journal.vtp"), "diary");
  Window window(folder_->path());
  window.Create();
  window.form.ShowAtStart();
  QApplication::setActiveWindow(&window.form);
  QVERIFY(QTest::qWaitForWindowActive(&window.form));
  window.Find<QTabWidget>(QStringLiteral("PageControl1"))->setCurrentIndex(2);
  LineListEdit* diary = window.Memo(2);
  diary->setFocus();
  QCOMPARE(QApplication::focusWidget(), diary);
  QTest::keyClick(diary, Qt::Key_Tab);
  QVERIFY(QApplication::focusWidget() != diary);
  // The text is unchanged: no tab was inserted.
  QCOMPARE(diary->toPlainText(), QStringLiteral("diary"));
}

QTEST_MAIN(TForm1Test)
#include "tform1_test.moc"
