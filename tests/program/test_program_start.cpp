#include <QtTest>

#include "support/desktop_session.h"

// The real program in a private X server.
class ProgramStartTest : public QObject {
  Q_OBJECT

 private slots:
  void firstStartShowsTheWindowAndWritesBack();
  void aSecondCopyEndsAtOnce();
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
