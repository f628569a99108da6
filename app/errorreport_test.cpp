// The error report: the box, the answers, the diagnostic log and its stack
// trace. Answers that end the process run in a child copy of this program
// (started with "--child <case> <log folder>"), so the real exit is seen.
#include "errorreport.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "application.h"
#include "numtext/numtext.h"
#include "tests/box_answerer.h"

// Raises the error whose trace the log must show. Not inlined and not in an
// anonymous namespace, so that its name survives an optimised build.
[[gnu::noinline]] void RaiseFromNamedFunction(const char* message) {
  throw std::runtime_error(message);
}
[[gnu::noinline]] void RaiseIntFromNamedFunction() { throw 42; }
[[gnu::noinline]] void EscapeFromASlot() { throw std::runtime_error("escaped a slot"); }

namespace {

std::exception_ptr Raised(const std::function<void()>& raise) {
  try {
    raise();
  } catch (...) {
    return std::current_exception();
  }
  return {};
}

using vistopa::testing::Answer;
using vistopa::testing::BoxAnswerer;
using vistopa::testing::SeenBox;

QStringList LogLines(const QString& folder) {
  QFile file(folder + "/lcldebug.log");
  if (!file.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromUtf8(file.readAll());
  if (text.endsWith('\n')) text.chop(1);
  return text.split('\n');
}

// --- child cases: the answers that end the program ------------------------

int RunChild(std::string_view which, const QString& logFolder) {
  // "log-kinds": the log goes to <folder>/exe, else to <folder>/state.
  const bool ownFolders = which == "log-kinds";
  ErrorReporter reporter(
      ErrorReporterOptions{(ownFolders ? logFolder + "/exe" : logFolder).toStdString(),
                           (ownFolders ? logFolder + "/state" : logFolder).toStdString()});
  reporter.SetInitialised();
  // An object whose destructor would save: it must not run on Cancel.
  struct SavesOnDestruction {
    QString path;
    ~SavesOnDestruction() {
      QFile file(path);
      if (file.open(QIODevice::WriteOnly)) file.write("saved");
    }
  } saver{logFolder + "/saved-by-destructor"};

  std::vector<Answer> answers;
  std::function<void()> whileOpen;
  if (which == "cancel-button") answers = {Answer::CancelButton};
  if (which == "escape-key") answers = {Answer::EscapeKey};
  if (which == "escape-on-ok") answers = {Answer::EscapeOnOk};
  if (which == "close-window") answers = {Answer::CloseWindow};
  if (which == "reentry") {
    // A handler that fails while the first box is still open.
    whileOpen = [&reporter] {
      reporter.DeliverMessage([] { RaiseFromNamedFunction("second error"); });
    };
  }
  BoxAnswerer answerer(answers, [&whileOpen](QMessageBox&) {
    if (whileOpen) std::exchange(whileOpen, {})();
  });
  reporter.DeliverMessage([] { RaiseFromNamedFunction("first error"); });
  std::printf("HandleException returned after %zu box\n", answerer.seen().size());
  return 3;
}

}  // namespace

class ErrorReporterTest : public QObject {
  Q_OBJECT

 public:
  // `lastNetLog`: the log folder of the application object's reporter.
  explicit ErrorReporterTest(QString lastNetLog) : lastNetLog_(std::move(lastNetLog)) {}

 private Q_SLOTS:
  // The application's event notification is the last net: an exception
  // that escapes a slot outside any catch point is reported there, and the
  // event loop goes on.
  void lastNetReportsAnErrorThatEscapesASlot() {
    QWidget window;  // the box must not be the last window, or closing it quits
    window.show();
    BoxAnswerer answerer({Answer::OkButton});
    QTimer::singleShot(0, &window, [] { EscapeFromASlot(); });
    QTRY_COMPARE(answerer.seen().size(), 1u);
    QVERIFY(answerer.seen().front().text.startsWith("escaped a slot.\n\n"));
    bool loopGoesOn = false;
    QTimer::singleShot(0, &window, [&loopGoesOn] { loopGoesOn = true; });
    QTRY_VERIFY(loopGoesOn);
    const QStringList lines = LogLines(lastNetLog_);
    QCOMPARE(lines.value(0), QString("TApplication.HandleException escaped a slot"));
    QVERIFY2(lines.value(2).startsWith("  raised in EscapeFromASlot"),
             qPrintable(lines.join('\n')));
  }

  void boxText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");
    const QString tail =
        "\n\nPress OK to ignore and risk data corruption.\nPress Cancel to kill the program.";
    QTest::newRow("without full stop") << "Unable to open file \"journal.vtp\""
                                       << "Unable to open file \"journal.vtp\"." + tail;
    QTest::newRow("bad number ends in float") << "\"abc\" is an invalid float"
                                              << "\"abc\" is an invalid float." + tail;
    QTest::newRow("with full stop") << "Stream write error."
                                    << "Stream write error." + tail;
    QTest::newRow("ends in several stops") << "Wait..."
                                           << "Wait..." + tail;
    QTest::newRow("empty") << "" << tail;
    QTest::newRow("line breaks kept") << "first\nsecond"
                                      << "first\nsecond." + tail;
    QTest::newRow("stop before a line break") << "first.\nsecond"
                                              << "first.\nsecond." + tail;
    QTest::newRow("Cyrillic") << "Файл не найден"
                              << "Файл не найден." + tail;
  }
  void boxText() {
    QFETCH(QString, message);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(ErrorBoxText(message.toStdString())), expected);
  }

  void boxTitle_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("installed") << "/usr/bin/vistopa"
                               << "vistopa";
    QTest::newRow("extension dropped") << "/opt/vistopa/vistopa.bin"
                                       << "vistopa";
    QTest::newRow("only the last extension") << "/tmp/vistopa.1.7.exe"
                                             << "vistopa.1.7";
    QTest::newRow("dot in a folder is not an extension") << "/opt/v1.7/vistopa"
                                                         << "vistopa";
    QTest::newRow("no folder") << "vistopa"
                               << "vistopa";
    QTest::newRow("hidden file") << "/tmp/.vistopa"
                                 << "";
  }
  void boxTitle() {
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(ErrorBoxTitle(path.toStdString())), expected);
  }

  // The box as it shows, answered OK: the report returns and the program
  // goes on; the rest of the failing handler is skipped.
  void okShowsTheBoxAndGoesOn() {
    QTemporaryDir dir;
    ErrorReporter reporter(ErrorReporterOptions{dir.path().toStdString(), {}});
    reporter.SetInitialised();
    BoxAnswerer answerer({Answer::OkButton});
    bool restOfHandlerRan = false;
    reporter.DeliverMessage([&] {
      RaiseFromNamedFunction("Unable to open file \"journal.vtp\"");
      restOfHandlerRan = true;
    });
    QVERIFY(!restOfHandlerRan);
    QCOMPARE(answerer.seen().size(), 1u);
    const SeenBox& box = answerer.seen().front();
    QCOMPARE(box.title, QString("errorreport_test"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.format, Qt::PlainText);
    QCOMPARE(box.text, QString("Unable to open file \"journal.vtp\".\n\n"
                               "Press OK to ignore and risk data corruption.\n"
                               "Press Cancel to kill the program."));
    QCOMPARE(box.buttonTexts.size(), 2);
    const qsizetype ok = box.buttonTexts.indexOf("&OK");
    const qsizetype cancel = box.buttonTexts.indexOf("Cancel");
    QVERIFY(ok >= 0 && cancel >= 0);
    QCOMPARE(box.roles[ok], QMessageBox::AcceptRole);
    QCOMPARE(box.roles[cancel], QMessageBox::RejectRole);
    QCOMPARE(box.defaultButton, QString("&OK"));
    QCOMPARE(box.escapeButton, QString("Cancel"));
  }

  // A message is shown as plain text: markup is not interpreted.
  void markupInAMessageIsShownAsText() {
    QTemporaryDir dir;
    ErrorReporter reporter(ErrorReporterOptions{dir.path().toStdString(), {}});
    reporter.SetInitialised();
    BoxAnswerer answerer({Answer::OkButton});
    reporter.DeliverMessage([] { RaiseFromNamedFunction("<b>bold</b> <a href=\"x\">link</a>"); });
    QCOMPARE(answerer.seen().size(), 1u);
    QCOMPARE(answerer.seen().front().format, Qt::PlainText);
    QVERIFY(answerer.seen().front().text.startsWith("<b>bold</b> <a href=\"x\">link</a>.\n\n"));
  }

  // Regression: a message was cut at its first NUL byte in the box and in
  // the log. The log holds every byte; the box shows the NUL as a visible
  // symbol and everything after it.
  void aMessageWithANulByteIsReportedWhole() {
    QTemporaryDir dir;
    ErrorReporter reporter(ErrorReporterOptions{dir.path().toStdString(), {}});
    reporter.SetInitialised();
    BoxAnswerer answerer({Answer::OkButton});
    reporter.DeliverMessage(
        [] { (void)vistopa::TextToNumber(std::string("a\0b", 3), vistopa::NumberTextSettings{}); });
    QCOMPARE(answerer.seen().size(), 1u);
    QCOMPARE(answerer.seen().front().text,
             QString::fromUtf8("\"a\u2400b\" is an invalid float.\n\n"
                               "Press OK to ignore and risk data corruption.\n"
                               "Press Cancel to kill the program."));
    QFile log(dir.path() + "/lcldebug.log");
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readLine(),
             QByteArray("TApplication.HandleException \"a\0b\" is an invalid float\n", 55));
  }

  void twoReportsGiveTwoBoxes() {
    QTemporaryDir dir;
    ErrorReporter reporter(ErrorReporterOptions{dir.path().toStdString(), {}});
    reporter.SetInitialised();
    BoxAnswerer answerer({Answer::OkButton, Answer::OkButton});
    reporter.DeliverMessage([] { RaiseFromNamedFunction("\"x\" is an invalid float"); });
    reporter.DeliverMessage([] { RaiseFromNamedFunction("\"y\" is an invalid float"); });
    QCOMPARE(answerer.seen().size(), 2u);
    QVERIFY(answerer.seen()[0].text.startsWith("\"x\" is an invalid float.\n\n"));
    QVERIFY(answerer.seen()[1].text.startsWith("\"y\" is an invalid float.\n\n"));
    const QStringList headers =
        LogLines(dir.path()).filter(QRegularExpression("^TApplication\\.HandleException "));
    QCOMPARE(headers, QStringList({"TApplication.HandleException \"x\" is an invalid float",
                                   "TApplication.HandleException \"y\" is an invalid float"}));
  }

  // The log: the message as raised, then the stack of the throw, which the
  // report's own stack no longer holds.
  void logHoldsTheMessageAndTheStackOfTheThrow() {
    QTemporaryDir dir;
    ErrorReporter reporter(ErrorReporterOptions{dir.path().toStdString(), {}});
    reporter.SetInitialised();
    // A line left by an earlier run stays: the log is appended to.
    {
      QFile earlier(dir.path() + "/lcldebug.log");
      QVERIFY(earlier.open(QIODevice::WriteOnly));
      earlier.write("earlier line\n");
    }
    const std::exception_ptr error = Raised([] { RaiseFromNamedFunction("Stream write error"); });
    BoxAnswerer answerer({Answer::OkButton});
    reporter.HandleException(error);
    const QStringList lines = LogLines(dir.path());
    QVERIFY2(lines.size() > 4, qPrintable(lines.join('\n')));
    QCOMPARE(lines[0], QString("earlier line"));
    QCOMPARE(lines[1], QString("TApplication.HandleException Stream write error"));
    QCOMPARE(lines[2], QString("  Stack trace:"));
    QVERIFY2(lines[3].startsWith("  raised in ") && lines[3].contains("RaiseFromNamedFunction"),
             qPrintable(lines[3]));
    QVERIFY2(lines[4].startsWith("  #1 "), qPrintable(lines[4]));
    // The stack of the throw, not that of the report.
    QVERIFY2(lines.filter("HandleException(").isEmpty(), qPrintable(lines.join('\n')));
  }

  // An exception that is not a std::exception still gets a message and the
  // stack of its throw.
  void unknownExceptionType() {
    QTemporaryDir dir;
    ErrorReporter reporter(ErrorReporterOptions{dir.path().toStdString(), {}});
    reporter.SetInitialised();
    BoxAnswerer answerer({Answer::OkButton});
    reporter.DeliverMessage([] { RaiseIntFromNamedFunction(); });
    QCOMPARE(answerer.seen().size(), 1u);
    QVERIFY2(answerer.seen().front().text.startsWith("Unknown exception of type int.\n\n"),
             qPrintable(answerer.seen().front().text));
    QCOMPARE(LogLines(dir.path()).value(0),
             QString("TApplication.HandleException Unknown exception of type int"));
  }

  // Regression: a throw that is the last call of its function left a return
  // address inside the next function, which the log named instead.
  void throwAtTheEndOfAFunctionIsNamedForThatFunction() {
    QTemporaryDir dir;
    ErrorReporter reporter(ErrorReporterOptions{dir.path().toStdString(), {}});
    reporter.SetInitialised();
    BoxAnswerer answerer({Answer::OkButton});
    reporter.DeliverMessage([] { RaiseIntFromNamedFunction(); });
    const QStringList lines = LogLines(dir.path());
    QVERIFY2(lines.value(2).startsWith("  raised in RaiseIntFromNamedFunction"),
             qPrintable(lines.join('\n')));
  }

  // An exception made without a throw has no recorded stack: the report's
  // own stack is logged instead, and never that of an older throw.
  void errorWithoutAThrowLogsTheReportStack() {
    QTemporaryDir dir;
    ErrorReporter reporter(ErrorReporterOptions{dir.path().toStdString(), {}});
    reporter.SetInitialised();
    (void)Raised([] { RaiseFromNamedFunction("older"); });
    BoxAnswerer answerer({Answer::OkButton});
    reporter.HandleException(std::make_exception_ptr(std::runtime_error("made, not thrown")));
    const QStringList lines = LogLines(dir.path());
    QCOMPARE(lines.value(0), QString("TApplication.HandleException made, not thrown"));
    QVERIFY2(lines.size() > 3, qPrintable(lines.join('\n')));
    QVERIFY2(lines.filter("RaiseFromNamedFunction").isEmpty(), qPrintable(lines.join('\n')));
    QVERIFY2(!lines.filter("errorWithoutAThrowLogsTheReportStack").isEmpty(),
             qPrintable(lines.join('\n')));
  }

  // Where the log folder cannot be written the fallback folder is made and
  // used; where nothing can be written the report still shows and returns.
  void logFallsBackAndNeverBreaksTheReport() {
    QTemporaryDir dir;
    QFile blocker(dir.path() + "/not-a-folder");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString unwritable = dir.path() + "/not-a-folder/app";  // fails for root too
    const QString state = dir.path() + "/state/vistopa";
    {
      ErrorReporter reporter(ErrorReporterOptions{unwritable.toStdString(), state.toStdString()});
      reporter.SetInitialised();
      BoxAnswerer answerer({Answer::OkButton});
      reporter.DeliverMessage([] { RaiseFromNamedFunction("to the fallback"); });
      QCOMPARE(answerer.seen().size(), 1u);
      QCOMPARE(LogLines(state).value(0), QString("TApplication.HandleException to the fallback"));
    }
    {
      ErrorReporter reporter(
          ErrorReporterOptions{unwritable.toStdString(), (unwritable + "/state").toStdString()});
      reporter.SetInitialised();
      BoxAnswerer answerer({Answer::OkButton});
      bool after = false;
      reporter.DeliverMessage([] { RaiseFromNamedFunction("nowhere to log"); });
      after = true;
      QCOMPARE(answerer.seen().size(), 1u);
      QVERIFY(after);
    }
  }

  // Regression: an installed program run as root wrote its log into
  // /usr/bin, since root may write there. A folder of installed programs
  // ("bin" or "sbin", the last part of its name) is never written to, however
  // writable: the log goes to the state folder. Any other folder, such as the
  // build folder of a program that is not installed, keeps the log.
  void anInstalledProgramsFolderIsNeverWrittenTo_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("installed");
    QTest::newRow("bin") << "usr/bin" << true;
    QTest::newRow("sbin") << "usr/sbin" << true;
    QTest::newRow("bin with a trailing slash") << "usr/local/bin/" << true;
    QTest::newRow("a build folder") << "build/run/app" << false;
    QTest::newRow("a name that only holds bin") << "robin" << false;
    QTest::newRow("bin further up") << "bin/app" << false;
  }
  void anInstalledProgramsFolderIsNeverWrittenTo() {
    QFETCH(QString, folder);
    QFETCH(bool, installed);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(folder));  // writable, for root and for us
    const QString logFolder = dir.path() + "/" + folder;
    const QString state = dir.path() + "/state/vistopa";
    ErrorReporter reporter(ErrorReporterOptions{logFolder.toStdString(), state.toStdString()});
    reporter.SetInitialised();
    BoxAnswerer answerer({Answer::OkButton});
    reporter.DeliverMessage([] { RaiseFromNamedFunction("where is the log"); });
    QCOMPARE(answerer.seen().size(), 1u);
    const QString expected = "TApplication.HandleException where is the log";
    QCOMPARE(LogLines(installed ? state : logFolder).value(0), expected);
    QVERIFY(!QFile::exists((installed ? logFolder : state) + "/lcldebug.log"));
  }

  // Regression: with a FIFO named "lcldebug.log" every error report waited
  // for ever to open it. Only a regular file is appended to, and the open
  // never waits: anything else counts as a log that cannot be written there,
  // so the line goes to the fallback folder and the box comes. The report
  // runs in a child that is killed if it hangs.
  void aLogThatIsNoRegularFileIsSkippedAndTheBoxStillComes_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO without a reader") << "fifo";
    QTest::newRow("FIFO with a reader") << "fifo-read";
    QTest::newRow("link to /dev/null") << "device";
    QTest::newRow("socket") << "socket";
  }
  void aLogThatIsNoRegularFileIsSkippedAndTheBoxStillComes() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("exe"));
    const QByteArray log = QFile::encodeName(dir.path() + "/exe/lcldebug.log");
    int reader = -1;
    int socketFd = -1;
    if (kind.startsWith("fifo")) {
      QCOMPARE(::mkfifo(log.constData(), 0600), 0);
      if (kind == "fifo-read") reader = ::open(log.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } else if (kind == "device") {
      QCOMPARE(::symlink("/dev/null", log.constData()), 0);
    } else {
      socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      QVERIFY(static_cast<std::size_t>(log.size()) < sizeof address.sun_path);
      std::memcpy(address.sun_path, log.constData(), static_cast<std::size_t>(log.size()));
      QCOMPARE(::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(), {"--child", "log-kinds", dir.path()});
    const bool finished = process.waitForFinished(20000);
    if (!finished) process.kill();
    if (reader >= 0) {
      char byte = 0;
      QCOMPARE(::read(reader, &byte, 1), 0);  // nothing was written into the FIFO
      ::close(reader);
    }
    if (socketFd >= 0) ::close(socketFd);
    QVERIFY2(finished, "the report hung");
    QCOMPARE(process.exitCode(), 3);
    QCOMPARE(process.readAllStandardOutput(), QByteArray("HandleException returned after 1 box\n"));
    QCOMPARE(LogLines(dir.path() + "/state").value(0),
             QString("TApplication.HandleException first error"));
    struct stat st {};
    QCOMPARE(::lstat(log.constData(), &st), 0);
    QVERIFY(!S_ISREG(st.st_mode));  // left as it was
  }

  // Outside the span from initialisation to termination no box is shown;
  // the report is still logged.
  void noBoxOutsideTheRunningSpan_data() {
    QTest::addColumn<bool>("initialised");
    QTest::addColumn<bool>("terminated");
    QTest::newRow("before initialisation") << false << false;
    QTest::newRow("after termination") << true << true;
  }
  void noBoxOutsideTheRunningSpan() {
    QFETCH(bool, initialised);
    QFETCH(bool, terminated);
    QTemporaryDir dir;
    ErrorReporter reporter(ErrorReporterOptions{dir.path().toStdString(), {}});
    if (initialised) reporter.SetInitialised();
    if (terminated) reporter.SetTerminated();
    BoxAnswerer answerer({Answer::OkButton});
    QTimer::singleShot(50, &answerer, [] {});  // let a box, were there one, be found
    reporter.DeliverMessage([] { RaiseFromNamedFunction("quiet"); });
    QTest::qWait(60);
    QCOMPARE(answerer.seen().size(), 0u);
    QCOMPARE(LogLines(dir.path()).value(0), QString("TApplication.HandleException quiet"));
  }

  // Every answer but OK ends the process at once with exit code 0: no
  // destructor runs, HandleException does not return.
  void answersThatEndTheProgram_data() {
    QTest::addColumn<QString>("child");
    QTest::newRow("Cancel button") << "cancel-button";
    QTest::newRow("Escape in the box") << "escape-key";
    QTest::newRow("Escape on the OK button") << "escape-on-ok";
    QTest::newRow("closing the box") << "close-window";
  }
  void answersThatEndTheProgram() {
    QFETCH(QString, child);
    QTemporaryDir dir;
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(), {"--child", child, dir.path()});
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(!process.readAllStandardOutput().contains("HandleException returned"));
    QVERIFY(!QFile::exists(dir.path() + "/saved-by-destructor"));
    QCOMPARE(LogLines(dir.path()).value(0), QString("TApplication.HandleException first error"));
  }

  // An error while the box is open: no second box, the re-entry line and a
  // stack trace in the log, and the program ends with exit code 0.
  void errorWhileTheBoxIsOpenEndsTheProgram() {
    QTemporaryDir dir;
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(), {"--child", "reentry", dir.path()});
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(!process.readAllStandardOutput().contains("HandleException returned"));
    QVERIFY(!QFile::exists(dir.path() + "/saved-by-destructor"));
    const QStringList lines = LogLines(dir.path());
    QCOMPARE(lines.filter(QRegularExpression("^TApplication")),
             QStringList({"TApplication.HandleException first error",
                          "TApplication.HandleException: there was another exception during "
                          "showing the first exception"}));
    const qsizetype reentry = lines.indexOf(QRegularExpression("^TApplication.HandleException:.*"));
    QCOMPARE(lines.value(reentry + 1), QString("  Stack trace:"));
    QVERIFY2(lines.value(reentry + 2).contains("RaiseFromNamedFunction"),
             qPrintable(lines.join('\n')));
  }

 private:
  QString lastNetLog_;
};

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "--child") {
    QApplication app(argc, argv);
    return RunChild(argv[2], QString::fromLocal8Bit(argv[3]));
  }
  QTemporaryDir lastNetLog;
  ErrorReporter lastNet(ErrorReporterOptions{lastNetLog.path().toStdString(), {}});
  vistopa::Application app(argc, argv, lastNet);
  lastNet.SetInitialised();
  ErrorReporterTest test(lastNetLog.path());
  return QTest::qExec(&test, argc, argv);
}

#include "errorreport_test.moc"
