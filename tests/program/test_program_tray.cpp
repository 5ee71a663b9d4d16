#include <QRect>
#include <QRegularExpression>
#include <QtTest>

#include "support/desktop_session.h"

// Hiding into the tray and coming back, with a real window manager and tray host.
class ProgramTrayTest : public QObject {
  Q_OBJECT

 private slots:
  void minimisingHidesAndTheIconBringsTheWindowBack();
  void withoutATrayMinimisingStaysAMinimise();
  void closingABoxWhileInTheTrayKeepsTheProgram();
  void aTrayThatGoesAwayBringsTheWindowBack();
  void startInTheTray_data();
  void startInTheTray();

 private:
  static QString wmState(DesktopSession& session, const QString& window);
  static QRect trayIconGeometry(DesktopSession& session, const QString& mainWindow);
  static bool clickTrayIcon(DesktopSession& session, const QString& mainWindow);
  static QString mainWindow(DesktopSession& session);
};

// "Normal", "Iconic", or "" for a window the manager no longer manages.
QString ProgramTrayTest::wmState(DesktopSession& session, const QString& window) {
  const QString text = session.run("xprop", {"-id", window, "WM_STATE"});
  const QRegularExpressionMatch match = QRegularExpression("window state: (\\w+)").match(text);
  return match.hasMatch() ? match.captured(1) : QString();
}

// The icon and the splash carry the title too; the main window is the one of its size.
QString ProgramTrayTest::mainWindow(DesktopSession& session) {
  const QStringList windows = session.run("xdotool", {"search", "--name", "^Tarnwick$"}).split('\n', Qt::SkipEmptyParts);
  for (const QString& window : windows) {
    if (session.run("xwininfo", {"-id", window}).contains(QRegularExpression("Width:\\s+536\\b"))) return window;
  }
  return {};
}

// The program's small window embedded in the tray host.
QRect ProgramTrayTest::trayIconGeometry(DesktopSession& session, const QString& mainWindow) {
  const QStringList windows = session.run("xdotool", {"search", "--onlyvisible", "--classname", "tarnwick"})
                                  .split('\n', Qt::SkipEmptyParts);
  for (const QString& window : windows) {
    if (window == mainWindow) continue;
    const QString info = session.run("xwininfo", {"-id", window});
    const auto number = [&info](const char* label) {
      return QRegularExpression(QString(label) + ":\\s+(-?\\d+)").match(info).captured(1).toInt();
    };
    const QRect rect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
                     number("Height"));
    if (rect.width() > 0 && rect.width() <= 64 && rect.height() <= 64) return rect;
  }
  return {};
}

bool ProgramTrayTest::clickTrayIcon(DesktopSession& session, const QString& mainWindow) {
  const QRect icon = trayIconGeometry(session, mainWindow);
  if (icon.isNull()) return false;
  session.run("xdotool", {"mousemove", "--sync", QString::number(icon.center().x()),
                          QString::number(icon.center().y()), "click", "1"});
  return true;
}

void ProgramTrayTest::minimisingHidesAndTheIconBringsTheWindowBack() {
  DesktopSession session({.windowManager = true, .trayHost = true});
  QVERIFY2(session.ready(), qPrintable(session.error()));
  session.writeSettings({{"BackupSwitch", "Off"}});
  session.startProgram();
  QVERIFY(DesktopSession::waitFor([&] { return session.visibleWindows("Tarnwick").size() == 1; }));
  const QString window = session.visibleWindows("Tarnwick").first();
  QVERIFY(DesktopSession::waitFor([&] { return !trayIconGeometry(session, window).isNull(); }));

  // Twice: the second minimise hides again once the icon has brought the window back.
  for (int round = 0; round < 2; ++round) {
    session.run("xdotool", {"windowminimize", window});
    QVERIFY(DesktopSession::waitFor([&] { return session.visibleWindows("Tarnwick").isEmpty(); }));
    QVERIFY(clickTrayIcon(session, window));
    QVERIFY(DesktopSession::waitFor([&] { return session.visibleWindows("Tarnwick").size() == 1; }));
    QCOMPARE(wmState(session, window), QString("Normal"));
  }
}

void ProgramTrayTest::withoutATrayMinimisingStaysAMinimise() {
  DesktopSession session({.windowManager = true});
  QVERIFY2(session.ready(), qPrintable(session.error()));
  session.writeSettings({{"BackupSwitch", "Off"}});
  QProcess* program = session.startProgram();
  QVERIFY(DesktopSession::waitFor([&] { return session.visibleWindows("Tarnwick").size() == 1; }));
  const QString window = session.visibleWindows("Tarnwick").first();
  session.run("xdotool", {"windowminimize", window});
  QVERIFY(DesktopSession::waitFor([&] { return wmState(session, window) == "Iconic"; }));
  // Still a minimised window the user can bring back, not a withdrawn one.
  QTest::qWait(1000);
  QCOMPARE(wmState(session, window), QString("Iconic"));
  QCOMPARE(program->state(), QProcess::Running);
}

void ProgramTrayTest::closingABoxWhileInTheTrayKeepsTheProgram() {
  DesktopSession session({.windowManager = true, .trayHost = true});
  QVERIFY2(session.ready(), qPrintable(session.error()));
  // Hidden in the tray, with a shot every 5 seconds from a camera that is not there.
  session.writeSettings({{"Minimized", "On"}, {"BackupSwitch", "On"}, {"OftenIndex", "1"},
                         {"Camera", "/dev/no-such-camera"}});
  QProcess* program = session.startProgram();
  QVERIFY(DesktopSession::waitFor([&] { return session.visibleWindows("Tarnwick").size() == 1; }));
  const QString box = session.visibleWindows("Tarnwick").first();
  QVERIFY(box != mainWindow(session));
  session.run("xdotool", {"windowactivate", "--sync", box, "key", "Return"});
  QVERIFY(DesktopSession::waitFor([&] { return session.visibleWindows("Tarnwick").isEmpty(); }));
  QTest::qWait(1000);
  QCOMPARE(program->state(), QProcess::Running);
}

void ProgramTrayTest::aTrayThatGoesAwayBringsTheWindowBack() {
  DesktopSession session({.windowManager = true, .trayHost = true});
  QVERIFY2(session.ready(), qPrintable(session.error()));
  session.writeSettings({{"BackupSwitch", "Off"}, {"Minimized", "On"}});
  session.startProgram();
  QVERIFY(DesktopSession::waitFor([&] { return !mainWindow(session).isEmpty(); }));
  const QString window = mainWindow(session);
  QVERIFY(DesktopSession::waitFor([&] { return !trayIconGeometry(session, window).isNull(); }));
  QVERIFY(session.visibleWindows("Tarnwick").isEmpty());
  QVERIFY(session.killTrayHost());
  QVERIFY(DesktopSession::waitFor([&] { return session.visibleWindows("Tarnwick").size() == 1; }));
  QCOMPARE(session.visibleWindows("Tarnwick").first(), window);
  QCOMPARE(wmState(session, window), QString("Normal"));
}

void ProgramTrayTest::startInTheTray_data() {
  QTest::addColumn<bool>("trayHost");
  QTest::newRow("with a tray") << true;
  QTest::newRow("without a tray") << false;
}

void ProgramTrayTest::startInTheTray() {
  QFETCH(bool, trayHost);
  DesktopSession session({.windowManager = true, .trayHost = trayHost});
  QVERIFY2(session.ready(), qPrintable(session.error()));
  session.writeSettings({{"BackupSwitch", "Off"}, {"Minimized", "On"}});
  session.startProgram();
  QVERIFY(DesktopSession::waitFor([&] { return !mainWindow(session).isEmpty(); }));
  const QString window = mainWindow(session);
  if (trayHost) {
    QVERIFY(DesktopSession::waitFor([&] { return !trayIconGeometry(session, window).isNull(); }));
    QTest::qWait(1000);
    QVERIFY(session.visibleWindows("Tarnwick").isEmpty());
    QVERIFY(clickTrayIcon(session, window));
    QVERIFY(DesktopSession::waitFor([&] { return session.visibleWindows("Tarnwick").size() == 1; }));
    QCOMPARE(wmState(session, window), QString("Normal"));
  } else {
    // No tray to come back from: the window starts minimised instead of hidden.
    QVERIFY(DesktopSession::waitFor([&] { return wmState(session, window) == "Iconic"; }));
  }
}

QTEST_GUILESS_MAIN(ProgramTrayTest)
#include "test_program_tray.moc"
