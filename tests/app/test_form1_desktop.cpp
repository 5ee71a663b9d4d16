/*
 * Tests the main window's start-with-the-desktop box (Check3), its start-minimised box (Check8)
 * and its tray icon. Most tests make a fresh TestEnvironment before the window, so the stored
 * settings and the autostart folder under configHome belong to that test alone. LoadedWindow loads
 * the window with the given stored settings. The tests then read the results back through
 * env.storedSetting, the autostart entry file that entryPath names, and the window's state.
 */
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QSystemTrayIcon>
#include <QtTest>

#include "app/form1.h"
#include "core/settings.h"
#include "desktop/autostart.h"
#include "desktop/systray.h"
#include "schedule/capture_engine.h"
#include "support/fake_camera.h"
#include "support/loaded_window.h"
#include "support/test_env.h"

using settings::Key;

// The start-up boxes and the tray icon inside the main window.
class Form1DesktopTest : public QObject {
  Q_OBJECT

 private slots:
  void storedStartupTicksCheck3WithoutWritingTheEntry();
  void check3ClicksChangeTheEntryAndCheck8();
  void minimisedAtStartWithoutATray();
  void trayIconBringsTheWindowBackAndLeavesOnClose();

 private:
  // The window's entry: this test executable is the program it starts.
  static QString entryPath(const TestEnvironment& env) {
    // The executable's file name plus ".desktop": an executable named test_form1_desktop gives
    // ".../autostart/test_form1_desktop.desktop".
    return env.configHome() + "/autostart/" + QFileInfo(QCoreApplication::applicationFilePath()).fileName() +
           ".desktop";
  }
};

// A stored "On" ticks Check3 and shows Check8 at load, yet no autostart folder appears. Loading
// only reflects the setting; an entry is written only by a click (see the next test).
void Form1DesktopTest::storedStartupTicksCheck3WithoutWritingTheEntry() {
  TestEnvironment env;
  LoadedWindow loaded({{Key::BackupSwitch, "Off"}, {Key::WindowsStartup, "On"}});
  QVERIFY(Control<QCheckBox>(loaded.form, "Check3")->isChecked());
  QVERIFY(!Control<QCheckBox>(loaded.form, "Check8")->isHidden());
  QVERIFY(!QFileInfo::exists(env.configHome() + "/autostart"));
  QCOMPARE(env.storedSetting("Windows Startup"), QString("On"));
  QVERIFY(loaded.boxes.shown.isEmpty());
}

void Form1DesktopTest::check3ClicksChangeTheEntryAndCheck8() {
  TestEnvironment env;
  LoadedWindow loaded({{Key::BackupSwitch, "Off"}, {Key::WindowsStartup, "On"}});
  QCheckBox* check3 = Control<QCheckBox>(loaded.form, "Check3");
  QCheckBox* check8 = Control<QCheckBox>(loaded.form, "Check8");
  // Check8 is ticked first so that Minimized is "On" before Check3 is cleared. That lets the next
  // click show that unticking Check3 also unticks and hides Check8 and stores Minimized "Off".
  check8->click();
  QCOMPARE(env.storedSetting("Minimized"), QString("On"));

  check3->click();
  QVERIFY(!check3->isChecked());
  QVERIFY(!check8->isChecked());
  QVERIFY(check8->isHidden());
  QCOMPARE(env.storedSetting("Minimized"), QString("Off"));
  QCOMPARE(env.storedSetting("Windows Startup"), QString("Off"));
  QVERIFY(!QFileInfo::exists(entryPath(env)));

  check3->click();
  QVERIFY(check3->isChecked());
  QVERIFY(!check8->isHidden());
  QCOMPARE(env.storedSetting("Windows Startup"), QString("On"));
  QFile entry(entryPath(env));
  QVERIFY(entry.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(entry.readAll()).split('\n');
  // The Exec line holds the executable's path in double quotes.
  QVERIFY(lines.contains("Exec=\"" + QCoreApplication::applicationFilePath() + "\""));

  // This third click removes the entry the second click wrote.
  check3->click();
  QVERIFY(!QFileInfo::exists(entryPath(env)));
  QVERIFY(loaded.boxes.shown.isEmpty());
}

void Form1DesktopTest::minimisedAtStartWithoutATray() {
  // Only the case without a tray is tested here.
  if (QSystemTrayIcon::isSystemTrayAvailable()) QSKIP("this platform has a tray");
  TestEnvironment env;
  LoadedWindow loaded({{Key::BackupSwitch, "Off"}, {Key::Minimized, "On"}});
  QVERIFY(Control<QCheckBox>(loaded.form, "Check8")->isChecked());
  QVERIFY(loaded.form.isMinimized());
  loaded.form.show();
  // Gives pending window-state events time to arrive before the window is checked.
  QTest::qWait(100);
  // Without a tray the window stays reachable: minimised, not hidden.
  QVERIFY(loaded.form.isVisible());
  QVERIFY(loaded.form.isMinimized());
  QVERIFY(!loaded.form.trayHidden());
}

void Form1DesktopTest::trayIconBringsTheWindowBackAndLeavesOnClose() {
  TestEnvironment env;
  RecordingMessages boxes;
  // The window is built directly rather than through LoadedWindow, so the tray can be checked
  // before Form_Load runs. The icon is already in the tray once the window is constructed.
  Form1 form(std::make_unique<FakeCamera>());
  auto* tray = form.findChild<cSysTray*>("cSysTray1");
  QVERIFY(tray);
  QVERIFY(tray->InTray());
  form.Form_Load();
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QVERIFY(tray->InTray());

  form.hide();
  // The signal is emitted directly, so no real click on a tray is needed. After it, the hidden
  // window is visible again.
  emit tray->MouseUp(1, 0);
  QVERIFY(form.isVisible());
  QVERIFY(!form.trayHidden());

  QVERIFY(form.engine().isTicking());
  // Closing the window takes the icon out of the tray and stops the capture engine.
  form.close();
  QVERIFY(!tray->InTray());
  QVERIFY(!form.engine().isTicking());
}

QTEST_MAIN(Form1DesktopTest)
#include "test_form1_desktop.moc"
