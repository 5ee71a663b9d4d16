/*
 * Checks the desktop autostart entry for Tarnwick. AutostartEntryText builds a .desktop file that
 * quotes the executable in its Exec line, and AutostartEntryPath names the file in
 * configHome()/autostart after the executable's last path component, plus a profile suffix.
 * EnableStartup writes that file and DisableStartup removes it, each returning a StartupResult
 * with ok and a reason. StartupOptions ties two check boxes to these calls and to stored settings:
 * on failure it shows one warning and puts the box back. Each test works inside its own
 * TestEnvironment.
 */
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QtTest>

#include "core/settings.h"
#include "desktop/autostart.h"
#include "desktop/startup_options.h"
#include "support/test_env.h"

using settings::Key;

namespace {

// Returns empty bytes when the file cannot be opened, so a missing file compares equal to an empty
// one.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first; a failed open ends only this helper, through QVERIFY.
void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// The main window's start-up frame: both boxes in a shown window, and the loading flag.
struct StartupFrame {
  // Members start in declaration order: frame, then both boxes parented to it, then loading, then
  // options last. Options therefore gets live boxes, and its lambda reads loading at call time.
  explicit StartupFrame(const QString& executable)
      : check3(new QCheckBox("Load this software on Windows startup", &frame)),
        check8(new QCheckBox("Start in system tray", &frame)),
        options(check3, check8, [this] { return loading; }, executable) {
    auto* layout = new QVBoxLayout(&frame);
    layout->addWidget(check3);
    layout->addWidget(check8);
    // The window must be shown, or isVisible() on the second box is false whatever the options do.
    frame.show();
  }
  QWidget frame;
  QCheckBox* check3;
  QCheckBox* check8;
  // Read by the options through the lambda; the tests set it true only around LoadStoredValues.
  bool loading = false;
  StartupOptions options;
};

// Holds the blank, quote, backtick, dollar, backslash and percent that Exec quoting must handle;
// its last component "tarn wick" names the entry file.
const QString kSpecialPath = QStringLiteral(R"(/opt/My Apps/a "q" `b` $HOME \x 100%/tarn wick)");

}  // namespace

class AutostartTest : public QObject {
  Q_OBJECT

 private slots:
  void execQuotesEveryCharacter_data();
  void execQuotesEveryCharacter();
  void enableWritesTheEntryAndDisableRemovesOnlyIt();
  void aLauncherStartsTheExactProgram_data();
  void aLauncherStartsTheExactProgram();
  void eachProfileHasAnEntryOfItsOwn();
  void enableFailsWhereNoFolderCanBe();
  void disableFailsWhenTheEntryCannotGo();
  void tickingAndUntickingTheBoxes();
  void loadingWritesNoEntry();
  void anEntryThatCannotBeWrittenPutsTheBoxBack();
  void anEntryThatCannotBeRemovedPutsTheBoxBack();
};

void AutostartTest::execQuotesEveryCharacter_data() {
  QTest::addColumn<QString>("executable");
  QTest::addColumn<QString>("execLine");
  // A plain path still goes inside double quotes.
  QTest::newRow("plain") << "/usr/bin/tarnwick" << R"(Exec="/usr/bin/tarnwick")";
  QTest::newRow("blanks") << "/opt/My Programs/tarn wick" << R"(Exec="/opt/My Programs/tarn wick")";
  QTest::newRow("quote, backtick, dollar, backslash, percent")
      << kSpecialPath << R"(Exec="/opt/My Apps/a \\"q\\" \\`b\\` \\$HOME \\\\x 100%%/tarn wick")";
  // The raw string holds backslash-t and backslash-n, so the real tab and newline are written as
  // escapes, as an entry line cannot hold a newline.
  QTest::newRow("tab and newline") << "/tmp/a\tb\nc" << R"(Exec="/tmp/a\tb\nc")";
  QTest::newRow("unicode") << QString::fromUtf8("/home/zoë/写真/tarnwick") << QString::fromUtf8(R"(Exec="/home/zoë/写真/tarnwick")");
}

void AutostartTest::execQuotesEveryCharacter() {
  QFETCH(QString, executable);
  QFETCH(QString, execLine);
  // The whole entry is fixed text with the Exec line last, each line ending in "\n".
  QCOMPARE(AutostartEntryText(executable),
           "[Desktop Entry]\nType=Application\nName=Tarnwick\n"
           "Comment=Takes a webcam picture at a regular interval\n"
           "Icon=example.quorvan.Tarnwick\n" + execLine + "\n");
}

void AutostartTest::enableWritesTheEntryAndDisableRemovesOnlyIt() {
  TestEnvironment env;
  const QString folder = env.configHome() + "/autostart";
  const QString entry = folder + "/tarn wick.desktop";
  // The blank in "tarn wick" stays in the file name.
  QCOMPARE(AutostartEntryPath(kSpecialPath), entry);

  const StartupResult enabled = EnableStartup(kSpecialPath);
  QVERIFY2(enabled.ok, qPrintable(enabled.reason));
  // The file holds exactly the UTF-8 of the built text.
  QCOMPARE(readFile(entry), AutostartEntryText(kSpecialPath).toUtf8());

  // A neighbour entry shows that disabling removes only Tarnwick's own file.
  writeFile(folder + "/other.desktop", "[Desktop Entry]\n");
  const StartupResult disabled = DisableStartup(kSpecialPath);
  QVERIFY2(disabled.ok, qPrintable(disabled.reason));
  QVERIFY(!QFile::exists(entry));
  QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"other.desktop"});

  // Removing an entry that is not there is no failure.
  QVERIFY(DisableStartup(kSpecialPath).ok);
}

void AutostartTest::aLauncherStartsTheExactProgram_data() {
  QTest::addColumn<QString>("profile");
  // An empty profile means the default one, which passes no arguments.
  QTest::newRow("the default profile") << "";
  QTest::newRow("a profile") << "garden_2-b";
}

// A real launcher reads the entry back: the program it starts sees its own full path (and
// the profile). GLib checks that the program exists before it undoes "%%", so this path has
// no "%".
void AutostartTest::aLauncherStartsTheExactProgram() {
  QFETCH(QString, profile);
  const QString gio = QStandardPaths::findExecutable("gio");
  // Without the gio launcher there is nothing to read the entry back, so the test is skipped.
  if (gio.isEmpty()) QSKIP("gio (libglib2.0-bin) is not installed");
  TestEnvironment env;
  // Within this scope the entry path and text follow the given profile.
  ProfileInUse inUse(profile);
  // The folder name is full of characters the shell would act on, and it ends in "/", so the
  // program is named "run me" inside it.
  const QString folder = env.root() + R"(/dir "q" `b` $HOME \x 'y' ;&|*?/)";
  const QString program = folder + "run me";
  const QString marker = env.root() + "/started";
  // The script writes $0 and each argument, each followed by "|", into the marker; profile
  // "garden_2-b" gives "<program>|--profile|garden_2-b|".
  writeFile(program, "#!/bin/sh\nprintf '%s|' \"$0\" \"$@\" > '" + marker.toUtf8() + "'\n");
  // Only the owner may run it, which is enough for the launcher started by this test.
  QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QVERIFY(EnableStartup(program).ok);

  QProcess launcher;
  launcher.start(gio, {"launch", AutostartEntryPath(program)});
  QVERIFY(launcher.waitForFinished(30000));
  QCOMPARE(launcher.exitCode(), 0);
  // gio may return before the program has run, so the marker is polled for up to 30 seconds.
  QTRY_VERIFY_WITH_TIMEOUT(!readFile(marker).isEmpty(), 30000);
  // With the default profile the marker holds just the program path and one "|".
  const QString arguments = profile.isEmpty() ? QString() : "--profile|" + profile + "|";
  QCOMPARE(QString::fromUtf8(readFile(marker)), program + "|" + arguments);
}

// One entry per profile, side by side with the default one's; each goes on its own.
void AutostartTest::eachProfileHasAnEntryOfItsOwn() {
  TestEnvironment env;
  const QString folder = env.configHome() + "/autostart";
  // The default profile's entry is written first, so both entries exist side by side afterwards.
  QVERIFY(EnableStartup(kSpecialPath).ok);
  {
    ProfileInUse garden("garden");
    QCOMPARE(AutostartEntryPath(kSpecialPath), folder + "/tarn wick-garden.desktop");
    const QString text = AutostartEntryText(kSpecialPath);
    QVERIFY2(text.contains("\nName=Tarnwick (garden)\n"), qPrintable(text));
    // The profile follows the quoted path unquoted, as "--profile garden".
    QVERIFY2(text.endsWith("/tarn wick\" --profile garden\n"), qPrintable(text));
    QVERIFY(EnableStartup(kSpecialPath).ok);
    // Enabling under the profile writes exactly the text built for it.
    QCOMPARE(readFile(AutostartEntryPath(kSpecialPath)), text.toUtf8());
  }
  // The list is sorted by name: "-" sorts before ".", so the garden entry comes first.
  QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({"tarn wick-garden.desktop", "tarn wick.desktop"}));
  // Outside the profile scope only the default entry goes.
  QVERIFY(DisableStartup(kSpecialPath).ok);
  QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"tarn wick-garden.desktop"});
  {
    ProfileInUse garden("garden");
    // Back in the profile, its own entry is removed too, leaving the folder empty.
    QVERIFY(DisableStartup(kSpecialPath).ok);
  }
  QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
}

void AutostartTest::enableFailsWhereNoFolderCanBe() {
  TestEnvironment env;
  // A file where the autostart folder belongs: no entry can go under it, not even as root.
  writeFile(env.configHome() + "/autostart", "in the way\n");
  const StartupResult result = EnableStartup("/usr/bin/tarnwick");
  QVERIFY(!result.ok);
  // The reason names the blocked folder path.
  QVERIFY2(result.reason.contains(env.configHome() + "/autostart"), qPrintable(result.reason));
  // The file in the way is left untouched.
  QCOMPARE(readFile(env.configHome() + "/autostart"), QByteArray("in the way\n"));
}

void AutostartTest::disableFailsWhenTheEntryCannotGo() {
  TestEnvironment env;
  // For "/usr/bin/tarnwick" the entry is named "tarnwick.desktop".
  const QString entry = env.configHome() + "/autostart/tarnwick.desktop";
  writeFile(entry + "/inside", "x");  // a folder with content where the entry belongs
  const StartupResult result = DisableStartup("/usr/bin/tarnwick");
  QVERIFY(!result.ok);
  // The reason names the entry that could not be removed.
  QVERIFY2(result.reason.contains(entry), qPrintable(result.reason));
  // The folder at the entry's place is left in place.
  QVERIFY(QFileInfo(entry).isDir());
}

void AutostartTest::tickingAndUntickingTheBoxes() {
  TestEnvironment env;
  RecordingMessages messages;
  StartupFrame boxes(kSpecialPath);
  const QString entry = AutostartEntryPath(kSpecialPath);

  // Ticking the first box writes the entry, reveals the second box and stores "On".
  boxes.check3->click();
  QVERIFY(QFile::exists(entry));
  QVERIFY(boxes.check8->isVisible());
  QCOMPARE(settings::GetSetting(Key::WindowsStartup), QString("On"));

  // The second box stores its own setting independently.
  boxes.check8->click();
  QCOMPARE(settings::GetSetting(Key::Minimized), QString("On"));

  // Unticking the first box also unticks and hides the second.
  boxes.check3->click();
  QVERIFY(!QFile::exists(entry));
  QVERIFY(!boxes.check8->isChecked());
  QVERIFY(!boxes.check8->isVisible());
  QCOMPARE(settings::GetSetting(Key::WindowsStartup), QString("Off"));
  QCOMPARE(settings::GetSetting(Key::Minimized), QString("Off"));

  // Ticking again reveals the second box once more.
  boxes.check3->click();
  QVERIFY(boxes.check8->isVisible());
  // None of these clicks fails, so no message is shown.
  QVERIFY(messages.shown.isEmpty());
}

void AutostartTest::loadingWritesNoEntry() {
  TestEnvironment env;
  settings::SaveSetting(Key::WindowsStartup, "On");
  settings::SaveSetting(Key::Minimized, "On");
  StartupFrame boxes(kSpecialPath);
  // Set while stored values load, so ticking boxes from settings writes no entry.
  boxes.loading = true;

  QVERIFY(boxes.options.LoadStoredValues());
  boxes.loading = false;

  QVERIFY(boxes.check3->isChecked());
  QVERIFY(boxes.check8->isChecked());
  QVERIFY(boxes.check8->isVisible());
  // Neither the entry nor even its folder was created.
  QVERIFY(!QFileInfo::exists(env.configHome() + "/autostart"));
}

void AutostartTest::anEntryThatCannotBeWrittenPutsTheBoxBack() {
  TestEnvironment env;
  RecordingMessages messages;
  // A file where the autostart folder belongs makes enabling fail.
  writeFile(env.configHome() + "/autostart", "in the way\n");
  StartupFrame boxes(kSpecialPath);
  // click() works on the hidden box too; it stores Minimized as "On", so the test can see the
  // failed click leave it alone.
  boxes.check8->click();

  boxes.check3->click();

  // The failure shows exactly one warning: a fixed first line, a blank line, then a reason that
  // contains the folder path.
  QCOMPARE(messages.shown.size(), 1);
  QCOMPARE(messages.shown.first().icon, UserMessages::Icon::Warning);
  QVERIFY2(messages.shown.first().text.startsWith(
               "Tarnwick cannot be set to start with the desktop.\n\n"),
           qPrintable(messages.shown.first().text));
  QVERIFY2(messages.shown.first().text.contains(env.configHome() + "/autostart"),
           qPrintable(messages.shown.first().text));
  // The box is unticked again and its setting stays "Off".
  QVERIFY(!boxes.check3->isChecked());
  QCOMPARE(settings::GetSetting(Key::WindowsStartup), QString("Off"));
  // The failed click changes nothing else.
  QVERIFY(boxes.check8->isChecked());
  QCOMPARE(settings::GetSetting(Key::Minimized), QString("On"));
}

void AutostartTest::anEntryThatCannotBeRemovedPutsTheBoxBack() {
  TestEnvironment env;
  RecordingMessages messages;
  settings::SaveSetting(Key::WindowsStartup, "On");
  settings::SaveSetting(Key::Minimized, "On");
  StartupFrame boxes(kSpecialPath);
  // Loads "On" for both boxes without writing an entry, so the state is ticked but no file exists
  // yet.
  boxes.loading = true;
  boxes.options.LoadStoredValues();
  boxes.loading = false;
  // A folder with content at the entry's path makes removal fail.
  writeFile(AutostartEntryPath(kSpecialPath) + "/inside", "x");

  // Unticking now has to remove the entry, and that fails.
  boxes.check3->click();

  QCOMPARE(messages.shown.size(), 1);
  QCOMPARE(messages.shown.first().icon, UserMessages::Icon::Warning);
  QVERIFY2(messages.shown.first().text.startsWith(
               "Tarnwick cannot stop starting with the desktop.\n\n"),
           qPrintable(messages.shown.first().text));
  QVERIFY2(messages.shown.first().text.contains(AutostartEntryPath(kSpecialPath)),
           qPrintable(messages.shown.first().text));
  // The first box is ticked again, and the second keeps both its tick and its visibility.
  QVERIFY(boxes.check3->isChecked());
  QCOMPARE(settings::GetSetting(Key::WindowsStartup), QString("On"));
  QVERIFY(boxes.check8->isChecked());
  QVERIFY(boxes.check8->isVisible());
  QCOMPARE(settings::GetSetting(Key::Minimized), QString("On"));
}

QTEST_MAIN(AutostartTest)
#include "test_autostart.moc"
