#include <QtTest>

#include "support/desktop_session.h"

// The real program in a private X server.
class ProgramStartTest : public QObject {
  Q_OBJECT

 private slots:
  void firstStartShowsTheWindowAndWritesBack();
  void aSecondCopyEndsAtOnce();
  void oneCapturePerUser_data();
  void oneCapturePerUser();
  void closingTheWindowEndsTheProgram();
  void theUrlHandlerOnlyRecords();
};

void ProgramStartTest::firstStartShowsTheWindowAndWritesBack() {
  DesktopSession session;  // no window manager: the program must cope without one
  QVERIFY2(session.ready(), qPrintable(session.error()));
  QProcess* program = session.startProgram();
  QVERIFY(DesktopSession::waitFor([&] { return session.visibleWindows("Tarnwick").size() == 1; }));
  QCOMPARE(program->state(), QProcess::Running);

  const TestEnvironment& env = session.env();
  QCOMPARE(env.storedSetting("Path"), env.home() + "/Desktop/");
  QCOMPARE(env.storedSetting("OptJPG"), QString("True"));
  QCOMPARE(env.storedSetting("PredefinedDimension"), QString("On"));
  QCOMPARE(env.storedSetting("Height"), QString("320"));
  QCOMPARE(env.storedSetting("Width"), QString("240"));
  // Written only when the user changes them.
  for (const char* key : {"OftenIndex", "BackupSwitch", "Windows Startup", "Minimized", "Slider1"}) {
    QVERIFY2(env.storedSetting(key) == "<absent>", key);
  }
}

void ProgramStartTest::aSecondCopyEndsAtOnce() {
  DesktopSession session;
  QVERIFY2(session.ready(), qPrintable(session.error()));
  QProcess* first = session.startProgram();
  QVERIFY(DesktopSession::waitFor([&] { return session.visibleWindows("Tarnwick").size() == 1; }));

  QProcess* second = session.startProgram();
  QVERIFY(second->waitForFinished(20000));
  QCOMPARE(second->exitStatus(), QProcess::NormalExit);
  QCOMPARE(second->exitCode(), 0);
  QCOMPARE(first->state(), QProcess::Running);
  QCOMPARE(session.visibleWindows("Tarnwick").size(), 1);
}

void ProgramStartTest::oneCapturePerUser_data() {
  QTest::addColumn<bool>("windowFirst");
  QTest::newRow("--headless while the window runs") << true;
  QTest::newRow("the window while --headless runs") << false;
}

// The window and a run without one share the rule: the second to start says why on stderr
// and ends with status 3, which the user service does not restart; the first goes on.
void ProgramStartTest::oneCapturePerUser() {
  QFETCH(bool, windowFirst);
  DesktopSession session;
  QVERIFY2(session.ready(), qPrintable(session.error()));
  session.writeSettings({{"Camera", "test"}, {"BackupSwitch", "Off"}});
  QProcessEnvironment withoutDisplay = session.processEnvironment();
  withoutDisplay.remove("DISPLAY");
  QProcess headless;
  headless.setProcessEnvironment(withoutDisplay);
  const QString binary = qEnvironmentVariable("TARNWICK_BINARY");

  if (windowFirst) {
    QProcess* window = session.startProgram();
    QVERIFY(DesktopSession::waitFor([&] { return session.visibleWindows("Tarnwick").size() == 1; }));
    headless.start(binary, {"--headless"});
    QVERIFY(headless.waitForFinished(20000));
    QCOMPARE(headless.exitStatus(), QProcess::NormalExit);
    QCOMPARE(headless.exitCode(), 3);
    QVERIFY2(headless.readAllStandardError().contains("already"), "no reason given");
    QCOMPARE(window->state(), QProcess::Running);
    return;
  }
  headless.start(binary, {"--headless"});
  QVERIFY(headless.waitForStarted());
  // The run holds the lock once its runtime folder has it.
  QVERIFY(DesktopSession::waitFor([&] { return QFileInfo::exists(session.env().runtimeDir() + "/tarnwick.headless.lock"); }));
  QProcess* window = session.startProgram();
  QVERIFY(window->waitForFinished(20000));
  QCOMPARE(window->exitStatus(), QProcess::NormalExit);
  QCOMPARE(window->exitCode(), 3);
  QVERIFY(session.visibleWindows("Tarnwick").isEmpty());
  QCOMPARE(headless.state(), QProcess::Running);
  headless.terminate();
  QVERIFY(headless.waitForFinished(10000));
}

void ProgramStartTest::closingTheWindowEndsTheProgram() {
  DesktopSession session({.windowManager = true});
  QVERIFY2(session.ready(), qPrintable(session.error()));
  session.writeSettings({{"BackupSwitch", "Off"}});  // no shot, so no box can take the keys
  QProcess* program = session.startProgram();
  QVERIFY(DesktopSession::waitFor([&] { return session.visibleWindows("Tarnwick").size() == 1; }));
  const QString window = session.visibleWindows("Tarnwick").first();
  QVERIFY(session.closeWithKeys(window, program));
  QCOMPARE(program->exitStatus(), QProcess::NormalExit);
  QCOMPARE(program->exitCode(), 0);
}

// The program opens its home page at random starts through the desktop's URL handler,
// which Qt looks up on PATH as xdg-open: in a session that is a stub that opens nothing.
void ProgramStartTest::theUrlHandlerOnlyRecords() {
  DesktopSession session;
  QVERIFY2(session.ready(), qPrintable(session.error()));
  const QString handler =
      QStandardPaths::findExecutable("xdg-open", session.processEnvironment().value("PATH").split(':'));
  QCOMPARE(QFileInfo(handler).dir().dirName(), QString("stubs"));
  int status = -1;
  session.run(handler, {"https://quorvan.example/tarnwick"}, &status);
  QCOMPARE(status, 0);
  QCOMPARE(session.openedUrls(), QStringList{"https://quorvan.example/tarnwick"});
}

QTEST_GUILESS_MAIN(ProgramStartTest)
#include "test_program_start.moc"
