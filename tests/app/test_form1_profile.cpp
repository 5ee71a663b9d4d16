#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <QtTest>

#include "app/form1.h"
#include "core/settings.h"
#include "desktop/systray.h"
#include "support/loaded_window.h"
#include "support/test_env.h"

using settings::Key;

// The window of a profile: its title and tray tip name the profile, it reads and writes the
// profile's settings, and its start-with-the-desktop entry starts that profile.
class Form1ProfileTest : public QObject {
  Q_OBJECT

 private slots:
  void theWindowIsThatOfItsProfile_data();
  void theWindowIsThatOfItsProfile();
};

void Form1ProfileTest::theWindowIsThatOfItsProfile_data() {
  QTest::addColumn<QString>("profile");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("tip");
  QTest::addColumn<QString>("entry");  // the autostart entry's file name after the executable's
  QTest::newRow("the default profile") << "" << "Tarnwick" << "" << ".desktop";
  QTest::newRow("a profile") << "garden" << "Tarnwick (garden)" << "Tarnwick (garden)" << "-garden.desktop";
}

void Form1ProfileTest::theWindowIsThatOfItsProfile() {
  QFETCH(QString, profile);
  QFETCH(QString, title);
  QFETCH(QString, tip);
  QFETCH(QString, entry);
  TestEnvironment env;
  const QString other = profile.isEmpty() ? "porch" : QString();
  {
    ProfileInUse inUse(other);
    settings::SaveSetting(Key::Path, "/other/");
  }
  ProfileInUse inUse(profile);
  LoadedWindow loaded({{Key::BackupSwitch, "Off"}, {Key::Path, "/mine/"}});
  QCOMPARE(loaded.form.windowTitle(), title);
  QCOMPARE(Control<cSysTray>(loaded.form, "cSysTray1")->TrayTip(), tip);
  QCOMPARE(Control<QLineEdit>(loaded.form, "Text1")->text(), QString("/mine/"));

  Control<QCheckBox>(loaded.form, "Check3")->click();
  const QString path = env.configHome() + "/autostart/" +
                       QFileInfo(QCoreApplication::applicationFilePath()).fileName() + entry;
  QVERIFY2(QFileInfo::exists(path), qPrintable(path));
  QCOMPARE(QSettings(env.settingsFile(profile), QSettings::IniFormat).value("Tarnwick/Windows Startup").toString(),
           QString("On"));
  // The other profile's file is as it was.
  QSettings otherFile(env.settingsFile(other), QSettings::IniFormat);
  QCOMPARE(otherFile.allKeys(), QStringList{"Tarnwick/Path"});
  QVERIFY(loaded.boxes.shown.isEmpty());
}

QTEST_MAIN(Form1ProfileTest)
#include "test_form1_profile.moc"
