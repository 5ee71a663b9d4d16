#include <QtTest>

#include "support/desktop_session.h"

// The real program in a private X server.
class ProgramStartTest : public QObject {
  Q_OBJECT

 private slots:
  void firstStartShowsTheWindowAndWritesBack();
  void aSecondCopyEndsAtOnce();
  void closingTheWindowEndsTheProgram();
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

QTEST_GUILESS_MAIN(ProgramStartTest)
#include "test_program_start.moc"
