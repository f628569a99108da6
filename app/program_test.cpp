// Whole runs of the program's start-up and close, each in a child process
// (vistopa_shell_harness, which runs RunProgram and answers the error boxes)
// in a fresh current folder, so that real exit codes and files are seen.
#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kTail =
    "\\n\\nPress OK to ignore and risk data corruption.\\nPress Cancel to kill the program.";
const QString kOpenFailureBox =
    "BOX vistopa_shell_harness|Unable to open file \"journal.vtp\"." + kTail;

struct Run {
  int exitCode = -1;
  QProcess::ExitStatus status = QProcess::CrashExit;
  QStringList lines;  // what the harness printed
};

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

Run RunHarness(const QString& folder, const QStringList& answers, const QStringList& steps) {
  QStringList arguments;
  for (const QString& answer : answers) arguments << "--answer" << answer;
  for (const QString& step : steps) arguments << "--step" << step;
  QProcess process;
  process.setWorkingDirectory(folder);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  process.setProcessEnvironment(environment);
  process.start(VISTOPA_HARNESS, arguments);
  Run run;
  if (!process.waitForFinished(30000)) {
    process.kill();
    process.waitForFinished();
    run.lines << "TIMED OUT";
    return run;
  }
  run.exitCode = process.exitCode();
  run.status = process.exitStatus();
  run.lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  return run;
}

}  // namespace

class ProgramTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // First start without "journal.vtp": the report of the failed load comes
  // before the window. OK: the window shows its first page with the focus on
  // the tab control and an empty diary, and the close creates the file.
  // Cancel: the program ends with exit code 0, no window, no file.
  void firstStartWithoutDiary_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("expectedLines");
    QTest::addColumn<QByteArray>("diaryAfter");
    QTest::newRow("OK, then close")
        << "ok"
        << QStringList{kOpenFailureBox, "SHOWN page=0 focus=PageControl1 diary=", "CLOSED 1"}
        << QByteArray("");
    QTest::newRow("Cancel") << "cancel" << QStringList{kOpenFailureBox} << QByteArray("<missing>");
  }
  void firstStartWithoutDiary() {
    QFETCH(QString, answer);
    QFETCH(QStringList, expectedLines);
    QFETCH(QByteArray, diaryAfter);
    QTemporaryDir dir;
    const Run run = RunHarness(dir.path(), {answer}, {"close"});
    QCOMPARE(run.lines, expectedLines);
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(ReadFile(dir.path() + "/journal.vtp"), diaryAfter);
    QVERIFY(ReadFile(dir.path() + "/lcldebug.log")
                .startsWith("TApplication.HandleException Unable to open file \"journal.vtp\"\n"
                            "  Stack trace:\n"));
  }

  // The real program, started in a folder with a diary: it comes up and
  // stays up (until it is stopped from outside), and a start writes nothing.
  void realProgramStartsAndWritesNothing() {
    QTemporaryDir dir;
    WriteFile(dir.path() + "/journal.vtp", "diary");
    const QDateTime written = QFileInfo(dir.path() + "/journal.vtp").lastModified();
    QProcess process;
    process.setWorkingDirectory(dir.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.start(VISTOPA_PROGRAM, QStringList{});
    QVERIFY(process.waitForStarted());
    QVERIFY2(!process.waitForFinished(1500), process.readAllStandardError().constData());
    process.kill();
    process.waitForFinished();
    QCOMPARE(ReadFile(dir.path() + "/journal.vtp"), QByteArray("diary"));
    QCOMPARE(QFileInfo(dir.path() + "/journal.vtp").lastModified(), written);
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{"journal.vtp"});
  }

  // Regression: the installed program run as root wrote lcldebug.log into
  // /usr/bin. The real program, copied into a folder of installed programs,
  // logs the report of its first start (no diary yet) into the state folder;
  // copied anywhere else, beside itself. It is stopped while its box is open.
  void theLogOfAnInstalledProgramIsInTheStateFolder_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("installed");
    QTest::newRow("installed in usr/bin") << "usr/bin" << true;
    QTest::newRow("not installed") << "build/run/app" << false;
  }
  void theLogOfAnInstalledProgramIsInTheStateFolder() {
    QFETCH(QString, folder);
    QFETCH(bool, installed);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(folder) && QDir(dir.path()).mkpath("work"));
    const QString program = dir.path() + "/" + folder + "/vistopa";
    QVERIFY(QFile::copy(VISTOPA_PROGRAM, program));
    QProcess process;
    process.setWorkingDirectory(dir.path() + "/work");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_STATE_HOME", dir.path() + "/state");
    process.setProcessEnvironment(environment);
    process.start(program, QStringList{});
    QVERIFY(process.waitForStarted());
    const QString log = installed ? dir.path() + "/state/vistopa/lcldebug.log"
                                  : dir.path() + "/" + folder + "/lcldebug.log";
    QTRY_VERIFY_WITH_TIMEOUT(ReadFile(log).contains("  Stack trace:\n"), 20000);
    process.kill();
    process.waitForFinished();
    QVERIFY(ReadFile(log).startsWith(
        "TApplication.HandleException Unable to open file \"journal.vtp\"\n"));
    QCOMPARE(QDir(dir.path() + "/" + folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             installed ? QStringList{"vistopa"} : QStringList({"lcldebug.log", "vistopa"}));
    QCOMPARE(QDir(dir.path() + "/state").exists(), installed);
  }

  // A later start loads the diary without a report; an ordinary close saves
  // it as edited.
  void laterStartLoadsAndCloseSavesTheDiary() {
    QTemporaryDir dir;
    WriteFile(dir.path() + "/journal.vtp", "first line");
    const Run run = RunHarness(dir.path(), {}, {"set:Memo2=edited", "close"});
    QCOMPARE(run.lines,
             QStringList({"SHOWN page=0 focus=PageControl1 diary=first line", "CLOSED 1"}));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(ReadFile(dir.path() + "/journal.vtp"), QByteArray("edited"));
    QVERIFY(!QFile::exists(dir.path() + "/lcldebug.log"));
  }

  // Errors from real clicks: each gives its box, OK goes on with the same
  // event loop, and the window still closes and saves afterwards.
  void failingClicksAnsweredOkGoOn() {
    QTemporaryDir dir;
    WriteFile(dir.path() + "/journal.vtp", "");
    const Run run = RunHarness(dir.path(), {"ok", "ok"},
                               {"set:Edit1=abc", "click:Button1", "set:Edit9=1,5", "click:Button3",
                                "set:Memo2=kept", "close"});
    QCOMPARE(run.lines,
             QStringList({"SHOWN page=0 focus=PageControl1 diary=",
                          "BOX vistopa_shell_harness|\"abc\" is an invalid float." + kTail,
                          "BOX vistopa_shell_harness|\"1,5\" is an invalid float." + kTail,
                          "CLOSED 1"}));
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(ReadFile(dir.path() + "/journal.vtp"), QByteArray("kept"));
  }

  // Cancel after a failed conversion ends the program at once with exit
  // code 0, and the edited diary is not saved.
  void cancelAfterAnEditSavesNothing() {
    QTemporaryDir dir;
    WriteFile(dir.path() + "/journal.vtp", "original");
    const Run run = RunHarness(dir.path(), {"cancel"},
                               {"set:Memo2=edited", "set:Edit1=abc", "click:Button1", "close"});
    QCOMPARE(run.lines,
             QStringList({"SHOWN page=0 focus=PageControl1 diary=original",
                          "BOX vistopa_shell_harness|\"abc\" is an invalid float." + kTail}));
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(ReadFile(dir.path() + "/journal.vtp"), QByteArray("original"));
  }

  // A "journal.vtp" that is a FIFO made the start wait in open() for ever,
  // with no window and no box. Now it is the open failure at once; the
  // close that follows cannot write it either (no one reads it), and Cancel
  // ends the program.
  void aDiaryThatIsAFifoIsReportedAtOnce() {
    QTemporaryDir dir;
    QCOMPARE(::mkfifo(QFile::encodeName(dir.path() + "/journal.vtp").constData(), 0600), 0);
    const Run run = RunHarness(dir.path(), {"ok", "cancel"}, {"set:Memo2=typed", "close"});
    QCOMPARE(run.lines.size(), 3);
    QCOMPARE(run.lines[0], kOpenFailureBox);
    QCOMPARE(run.lines[1], QString("SHOWN page=0 focus=PageControl1 diary="));
    QCOMPARE(run.lines[2],
             "BOX vistopa_shell_harness|Unable to create file \"journal.vtp\"." + kTail);
    QCOMPARE(run.exitCode, 0);
    QVERIFY(QFileInfo(dir.path() + "/journal.vtp").exists());
    QVERIFY(!QFileInfo(dir.path() + "/journal.vtp").isFile());
  }

  // Cancel in the report of a failed close (here "journal.vtp" is a folder,
  // which stops root as well) ends the program at once with exit code 0: the
  // close is not completed and nothing is saved. (That OK keeps the window
  // open for another try is tform1_test's failedCloseKeepsWindowOpenAndRetries.)
  void cancelOnAFailedCloseEndsTheProgram() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("journal.vtp/inside"));
    const Run run = RunHarness(dir.path(), {"ok", "cancel"}, {"set:Memo2=unsaved", "close"});
    QCOMPARE(run.lines.size(), 3);
    QCOMPARE(run.lines[0], kOpenFailureBox);
    QCOMPARE(run.lines[1], QString("SHOWN page=0 focus=PageControl1 diary="));
    QVERIFY2(
        run.lines[2].startsWith("BOX vistopa_shell_harness|Unable to create file \"journal.vtp\"."),
        qPrintable(run.lines[2]));
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);
    QVERIFY(QFileInfo(dir.path() + "/journal.vtp").isDir());
    QCOMPARE(QDir(dir.path() + "/journal.vtp").entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{"inside"});
  }
};

QTEST_GUILESS_MAIN(ProgramTest)
#include "program_test.moc"
