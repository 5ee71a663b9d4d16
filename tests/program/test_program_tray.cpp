/*
 * Drives the program under a private X server with a window manager and, in some tests, a tray
 * host, using xdotool, xprop and xwininfo to minimise, click and read window state. The helpers
 * find the main window by its 536-pixel width, the tray icon as a small visible window of the
 * program's class other than the main one, and the top window from the manager's stacking list.
 * wmState reads WM_STATE to tell a minimised window from a hidden one.
 * clickTrayIconUntilTheWindowShows retries, since a click on the tray can be lost. The tests cover
 * minimising into the tray and back, minimising with no tray, a box dismissed while hidden, a tray
 * host that dies, starting hidden, and a second start that brings the first window forward.
 */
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
  void aSecondStartBringsTheWindowToTheFront_data();
  void aSecondStartBringsTheWindowToTheFront();

 private:
  static QString wmState(DesktopSession& session, const QString& window);
  static QString topWindow(DesktopSession& session);
  static QRect trayIconGeometry(DesktopSession& session, const QString& mainWindow);
  static bool clickTrayIcon(DesktopSession& session, const QString& mainWindow);
  static bool clickTrayIconUntilTheWindowShows(DesktopSession& session, const QString& mainWindow);
  static QString mainWindow(DesktopSession& session);
};

// "Normal", "Iconic", or "" for a window the manager no longer manages.
QString ProgramTrayTest::wmState(DesktopSession& session, const QString& window) {
  // xprop prints a line such as "window state: Iconic". With no such line, the capture is empty.
  const QString text = session.run("xprop", {"-id", window, "WM_STATE"});
  const QRegularExpressionMatch match = QRegularExpression("window state: (\\w+)").match(text);
  return match.hasMatch() ? match.captured(1) : QString();
}

// The managed window on top of the others, as the window manager stacks them.
QString ProgramTrayTest::topWindow(DesktopSession& session) {
  const QString text = session.run("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
  // The stacking list runs from bottom to top, so its last entry is the top window. The '#' cut
  // also handles a list of one entry with no comma. For example, "...: window id # 0x400001,
  // 0x600003" gives "0x600003".
  const QString last = text.section(',', -1).section('#', -1).trimmed();
  bool ok = false;
  // Parsed as hexadecimal and returned in decimal, so it compares with the ids xdotool gives.
  const qulonglong id = last.toULongLong(&ok, 16);
  // An empty or unreadable list gives "".
  return ok ? QString::number(id) : QString();
}

// The icon and the splash carry the title too; the main window is the one of its size.
QString ProgramTrayTest::mainWindow(DesktopSession& session) {
  // The anchored pattern matches the title "Tarnwick" only, not "Tarnwick Preview" or other
  // titles.
  const QStringList windows = session.run("xdotool", {"search", "--name", "^Tarnwick$"}).split('\n', Qt::SkipEmptyParts);
  for (const QString& window : windows) {
    // The \b keeps a width such as 5360 from matching.
    if (session.run("xwininfo", {"-id", window}).contains(QRegularExpression("Width:\\s+536\\b"))) return window;
  }
  return {};
}

// The program's small window embedded in the tray host.
QRect ProgramTrayTest::trayIconGeometry(DesktopSession& session, const QString& mainWindow) {
  const QStringList windows = session.run("xdotool", {"search", "--onlyvisible", "--classname", "tarnwick"})
                                  .split('\n', Qt::SkipEmptyParts);
  for (const QString& window : windows) {
    // The main window shares the class, so it is skipped.
    if (window == mainWindow) continue;
    const QString info = session.run("xwininfo", {"-id", window});
    const auto number = [&info](const char* label) {
      // A label missing from xwininfo's output captures nothing, and toInt turns that into 0.
      return QRegularExpression(QString(label) + ":\\s+(-?\\d+)").match(info).captured(1).toInt();
    };
    const QRect rect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
                     number("Height"));
    // Up to 64 pixels each way separates the icon from boxes and the splash. Zero width is
    // excluded, so a failed read never counts as the icon.
    if (rect.width() > 0 && rect.width() <= 64 && rect.height() <= 64) return rect;
  }
  // A null rectangle means no icon yet; callers wait on isNull.
  return {};
}

bool ProgramTrayTest::clickTrayIcon(DesktopSession& session, const QString& mainWindow) {
  const QRect icon = trayIconGeometry(session, mainWindow);
  if (icon.isNull()) return false;
  // --sync makes xdotool wait until the pointer has arrived before clicking.
  session.run("xdotool", {"mousemove", "--sync", QString::number(icon.center().x()),
                          QString::number(icon.center().y()), "click", "1"});
  return true;
}

// The window manager now and then keeps a click on the tray host's panel to itself, and the
// icon never sees it: a person clicks again. The clicks only ever show the window.
bool ProgramTrayTest::clickTrayIconUntilTheWindowShows(DesktopSession& session, const QString& mainWindow) {
  const auto shown = [&] { return session.visibleWindows("Tarnwick").size() == 1; };
  // Each attempt clicks and then waits up to 5 s for the window. If the icon is not found, the
  // attempt fails at once and the outer wait tries again, for up to 60 s.
  return DesktopSession::waitFor([&] {
    return clickTrayIcon(session, mainWindow) && DesktopSession::waitFor(shown, 5);
  }, 60);
}

void ProgramTrayTest::minimisingHidesAndTheIconBringsTheWindowBack() {
  DesktopSession session({.windowManager = true, .trayHost = true});
  QVERIFY2(session.ready(), qPrintable(session.error()));
  // With shots off, no error box can add a second visible "Tarnwick" window to the counts below.
  session.writeSettings({{"BackupSwitch", "Off"}});
  session.startProgram();
  QVERIFY(DesktopSession::waitFor([&] { return session.visibleWindows("Tarnwick").size() == 1; }));
  const QString window = session.visibleWindows("Tarnwick").first();
  // The icon must exist first, since without a tray a minimise stays a plain minimise.
  QVERIFY(DesktopSession::waitFor([&] { return !trayIconGeometry(session, window).isNull(); }));

  // Twice: the second minimise hides again once the icon has brought the window back.
  for (int round = 0; round < 2; ++round) {
    session.run("xdotool", {"windowminimize", window});
    QVERIFY(DesktopSession::waitFor([&] { return session.visibleWindows("Tarnwick").isEmpty(); }));
    QVERIFY(clickTrayIconUntilTheWindowShows(session, window));
    // Back as a normal managed window, not merely mapped.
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
  // Still Iconic after a second. A withdrawn window would give "" here.
  QCOMPARE(wmState(session, window), QString("Iconic"));
  QCOMPARE(program->state(), QProcess::Running);
}

void ProgramTrayTest::closingABoxWhileInTheTrayKeepsTheProgram() {
  DesktopSession session({.windowManager = true, .trayHost = true});
  QVERIFY2(session.ready(), qPrintable(session.error()));
  // Hidden in the tray, with a shot every 5 seconds from a camera that is not there.
  session.writeSettings({{"Minimized", "On"}, {"BackupSwitch", "On"}, {"OftenIndex", "1"},
                         {"Camera", "/dev/no-such-camera"}});
  // Started hidden, the failing shot brings a box titled "Tarnwick" as the only visible window.
  QProcess* program = session.startProgram();
  QVERIFY(DesktopSession::waitFor([&] { return session.visibleWindows("Tarnwick").size() == 1; }));
  const QString box = session.visibleWindows("Tarnwick").first();
  // The box differs from the 536-wide main window.
  QVERIFY(box != mainWindow(session));
  // Return dismisses the box.
  session.run("xdotool", {"windowactivate", "--sync", box, "key", "Return"});
  QVERIFY(DesktopSession::waitFor([&] { return session.visibleWindows("Tarnwick").isEmpty(); }));
  QTest::qWait(1000);
  // The process must outlive the box, though no window of it is visible.
  QCOMPARE(program->state(), QProcess::Running);
}

void ProgramTrayTest::aTrayThatGoesAwayBringsTheWindowBack() {
  DesktopSession session({.windowManager = true, .trayHost = true});
  QVERIFY2(session.ready(), qPrintable(session.error()));
  session.writeSettings({{"BackupSwitch", "Off"}, {"Minimized", "On"}});
  session.startProgram();
  // Looked up by size, since a window that starts hidden never shows among the visible ones.
  QVERIFY(DesktopSession::waitFor([&] { return !mainWindow(session).isEmpty(); }));
  const QString window = mainWindow(session);
  QVERIFY(DesktopSession::waitFor([&] { return !trayIconGeometry(session, window).isNull(); }));
  QVERIFY(session.visibleWindows("Tarnwick").isEmpty());
  // Once the host dies, the program must show its window again, as there is no icon left to bring
  // it back.
  QVERIFY(session.killTrayHost());
  QVERIFY(DesktopSession::waitFor([&] { return session.visibleWindows("Tarnwick").size() == 1; }));
  QCOMPARE(session.visibleWindows("Tarnwick").first(), window);
  // The same window as before, now in the normal state.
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
    // The one-second pause catches a window that would show itself late.
    QTest::qWait(1000);
    QVERIFY(session.visibleWindows("Tarnwick").isEmpty());
    QVERIFY(clickTrayIconUntilTheWindowShows(session, window));
    // A click on the icon brings the window back in the normal state.
    QCOMPARE(wmState(session, window), QString("Normal"));
  } else {
    // No tray to come back from: the window starts minimised instead of hidden.
    QVERIFY(DesktopSession::waitFor([&] { return wmState(session, window) == "Iconic"; }));
  }
}

void ProgramTrayTest::aSecondStartBringsTheWindowToTheFront_data() {
  QTest::addColumn<QString>("away");  // how the window is out of sight
  QTest::addColumn<bool>("trayHost");
  QTest::newRow("hidden in the tray") << "tray" << true;
  QTest::newRow("minimised without a tray") << "minimised" << false;
  // The window stays mapped and normal but is covered, so only the stacking order tells it apart.
  QTest::newRow("behind another window") << "behind" << false;
}

void ProgramTrayTest::aSecondStartBringsTheWindowToTheFront() {
  QFETCH(QString, away);
  QFETCH(bool, trayHost);
  DesktopSession session({.windowManager = true, .trayHost = trayHost});
  QVERIFY2(session.ready(), qPrintable(session.error()));
  session.writeSettings({{"BackupSwitch", "Off"}});
  QProcess* first = session.startProgram();
  QVERIFY(DesktopSession::waitFor([&] { return session.visibleWindows("Tarnwick").size() == 1; }));
  const QString window = session.visibleWindows("Tarnwick").first();
  const auto active = [&] { return session.run("xdotool", {"getactivewindow"}); };
  if (away == "tray") {
    QVERIFY(DesktopSession::waitFor([&] { return !trayIconGeometry(session, window).isNull(); }));
    session.run("xdotool", {"windowminimize", window});
    QVERIFY(DesktopSession::waitFor([&] { return session.visibleWindows("Tarnwick").isEmpty(); }));
  } else if (away == "minimised") {
    session.run("xdotool", {"windowminimize", window});
    QVERIFY(DesktopSession::waitFor([&] { return wmState(session, window) == "Iconic"; }));
  } else {
    // A 1000x700 window at the origin covers the main window.
    session.startClient("xmessage", {"-geometry", "1000x700+0+0", "-title", "Cover", "in front"});
    QString cover;
    QVERIFY(DesktopSession::waitFor([&] {
      cover = session.visibleWindows("Cover").value(0);
      return !cover.isEmpty();
    }));
    session.run("xdotool", {"windowactivate", "--sync", cover});
    // The cover must be both active and on top before the second start, or raising the main window
    // would prove nothing.
    QVERIFY(DesktopSession::waitFor([&] { return active() == cover && topWindow(session) == cover; }));
  }

  QProcess* second = session.startProgram();
  // The second copy must end by itself with status 0, having handed over to the first.
  QVERIFY(second->waitForFinished(20000));
  QCOMPARE(second->exitStatus(), QProcess::NormalExit);
  QCOMPARE(second->exitCode(), 0);
  // Above the window that covered it; a tray host's panel stays above all.
  const bool inFront = DesktopSession::waitFor([&] {
    // Top-of-stack is checked only for "behind", since a tray host's panel stays above every
    // window.
    return session.visibleWindows("Tarnwick") == QStringList{window} && active() == window &&
           (away != "behind" || topWindow(session) == window);
  });
  // On failure, the message shows what is visible, what is active and what is on top.
  QVERIFY2(inFront, qPrintable(QString("visible: %1, active: %2, on top: %3")
                                   .arg(session.visibleWindows("Tarnwick").join(' '), active(), topWindow(session))));
  QCOMPARE(wmState(session, window), QString("Normal"));
  // The first copy keeps running after the second has ended.
  QCOMPARE(first->state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(ProgramTrayTest)
#include "test_program_tray.moc"
