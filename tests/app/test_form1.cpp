/*
 * Tests for the main window Form1: its first start and restored state, its design geometry, a
 * fixed size, storing each control's change and the folder box's rule for storing, the folder
 * picker, the Show Last Shot window and the Options dialog. Most tests make a TestEnvironment,
 * then a LoadedWindow holding a loaded form, and reach controls by object name through Control<T>.
 * Settings are read back with env.storedSetting, which yields "<absent>" for a key never written.
 * loaded.boxes records the message boxes shown and the picker titles, and holds the folder the
 * picker is to return.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTreeWidget>
#include <QtTest>

#include "app/form1.h"
#include "core/settings.h"
#include "output/last_shot_window.h"
#include "output/options_dialog.h"
#include "schedule/capture_engine.h"
#include "support/fake_camera.h"
#include "support/loaded_window.h"
#include "support/test_env.h"

using settings::Key;

class Form1Test : public QObject {
  Q_OBJECT

 private slots:
  void firstStartState();
  void firstStartWritesBackOnlyWhatLoadingChanges();
  void restoresStoredChoices();
  void unknownSwitchTextLeavesTheDesignState();
  void controlsStandAtTheirDesignPositions_data();
  void controlsStandAtTheirDesignPositions();
  void windowIsFixedWithoutMaximise();
  void controlsStoreEveryChange();
  void focusingTheFolderBoxSelectsItsText();
  void theFolderBoxStoresWhenEditingEnds_data();
  void theFolderBoxStoresWhenEditingEnds();
  void folderPickerFillsTheFolderBox_data();
  void folderPickerFillsTheFolderBox();
  void showLastShotFollowsTheShotsWritten();
  void optionsOpensTheDialog();
};

namespace {

using EndOfEditing = std::function<void(Form1&)>;

// Actions are matched on their exact text, "&" included. qFatal ends the whole test run, so the
// function never returns without an action.
QAction* ShotsAction(const Form1& form, const QString& text) {
  for (QAction* action : Control<QMenu>(form, "ShotsMenu")->actions()) {
    if (action->text() == text) return action;
  }
  qFatal("no item %s in the Shots menu", qPrintable(text));
}

}  // namespace

// EndOfEditing must be a registered metatype to serve as a QTest column.
Q_DECLARE_METATYPE(EndOfEditing)

void Form1Test::firstStartState() {
  // With nothing stored, the folder is the home Desktop with a trailing "/", JPG at quality 85 is
  // chosen, the switch reads "Turn Off" with the engine ticking, and the first of the 14 intervals
  // is selected.
  TestEnvironment env;
  LoadedWindow loaded;
  QCOMPARE(loaded.form.windowTitle(), QString("Tarnwick"));
  QCOMPARE(Control<QLineEdit>(loaded.form, "Text1")->text(), env.home() + "/Desktop/");
  QVERIFY(Control<QRadioButton>(loaded.form, "OptJPG")->isChecked());
  QVERIFY(!Control<QRadioButton>(loaded.form, "OptBmp")->isChecked());
  QCOMPARE(Control<QSlider>(loaded.form, "Slider1")->value(), 85);
  QVERIFY(!Control<QCheckBox>(loaded.form, "Check3")->isChecked());
  QVERIFY(!Control<QCheckBox>(loaded.form, "Check8")->isChecked());
  QVERIFY(!Control<QCheckBox>(loaded.form, "Check8")->isHidden());
  QCOMPARE(Control<QPushButton>(loaded.form, "PushButton4")->text(), QString("Turn Off"));
  QVERIFY(loaded.form.engine().isTicking());
  QTreeWidget* list = Control<QTreeWidget>(loaded.form, "ListView2");
  QCOMPARE(list->topLevelItemCount(), 14);
  QCOMPARE(list->selectedItems().value(0)->text(0), QString("Shot every 10 seconds"));
  QCOMPARE(list->headerItem()->text(0), QString("How often would you like to take a webcam snapshots?"));
  QVERIFY(!loaded.form.loading());
  QVERIFY(loaded.boxes.shown.isEmpty());
}

// Only Path and OptJPG are written on a first start; the other keys stay absent, so loading does
// not write back values it did not change.
void Form1Test::firstStartWritesBackOnlyWhatLoadingChanges() {
  TestEnvironment env;
  LoadedWindow loaded;
  QCOMPARE(env.storedSetting("Path"), env.home() + "/Desktop/");
  QCOMPARE(env.storedSetting("OptJPG"), QString("True"));
  for (const char* key : {"OftenIndex", "BackupSwitch", "Windows Startup", "Minimized", "Slider1", "ShowAgain"}) {
    QCOMPARE(env.storedSetting(key), QString("<absent>"));
  }
}

// OftenIndex "5" selects the fifth list item, "Shot every 5 minutes". BackupSwitch "Off" shows
// "Turn On" and stops the engine, and WindowsStartup "On" checks Check3. The non-ASCII path comes
// back unchanged.
void Form1Test::restoresStoredChoices() {
  TestEnvironment env;
  LoadedWindow loaded({{Key::Path, QString::fromUtf8("/tmp/Ordner mit Ümlaut")},
                       {Key::Slider1, "40"},
                       {Key::OptJPG, "False"},
                       {Key::OftenIndex, "5"},
                       {Key::BackupSwitch, "Off"},
                       {Key::WindowsStartup, "On"}});
  QCOMPARE(Control<QLineEdit>(loaded.form, "Text1")->text(), QString::fromUtf8("/tmp/Ordner mit Ümlaut"));
  QCOMPARE(Control<QSlider>(loaded.form, "Slider1")->value(), 40);
  QVERIFY(Control<QRadioButton>(loaded.form, "OptBmp")->isChecked());
  QCOMPARE(Control<QTreeWidget>(loaded.form, "ListView2")->selectedItems().value(0)->text(0),
           QString("Shot every 5 minutes"));
  QCOMPARE(Control<QPushButton>(loaded.form, "PushButton4")->text(), QString("Turn On"));
  QCOMPARE(Control<QGroupBox>(loaded.form, "Frame4")->title(), QString("Off."));
  QVERIFY(!loaded.form.engine().isTicking());
  QVERIFY(Control<QCheckBox>(loaded.form, "Check3")->isChecked());
  QCOMPARE(env.storedSetting("OftenIndex"), QString("5"));
  QCOMPARE(env.storedSetting("OptJPG"), QString("False"));
}

// BackupSwitch is compared with case: "on" matches neither On nor Off, so the button and frame
// keep their design texts, the engine does not tick, and the stored value is not rewritten.
void Form1Test::unknownSwitchTextLeavesTheDesignState() {
  TestEnvironment env;
  LoadedWindow loaded({{Key::BackupSwitch, "on"}});
  QCOMPARE(Control<QPushButton>(loaded.form, "PushButton4")->text(), QString("Turn On"));
  QCOMPARE(Control<QGroupBox>(loaded.form, "Frame4")->title(), QString("On. Next webcam shot will occur in:"));
  QVERIFY(!loaded.form.engine().isTicking());
  QCOMPARE(env.storedSetting("BackupSwitch"), QString("on"));
}

// Worked example: OptJPG is 700 twips wide, 700 / 15 = 46.67, which rounds to 47 pixels.
void Form1Test::controlsStandAtTheirDesignPositions_data() {
  // Design positions in twips, 15 to a pixel, rounded to the nearest.
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("pixels");
  QTest::newRow("Frame6 120, 5970, 7800, 750") << "Frame6" << QRect(8, 398, 520, 50);
  QTest::newRow("Check8 4320, 300, 2100, 285") << "Check8" << QRect(288, 20, 140, 19);
  QTest::newRow("Slider1 360, 240, 6960, 615") << "Slider1" << QRect(24, 16, 464, 41);
  QTest::newRow("Label2 7320, 300, 315, 225") << "Label2" << QRect(488, 20, 21, 15);
  QTest::newRow("Frame4 120, 120, 7800, 855") << "Frame4" << QRect(8, 8, 520, 57);
  QTest::newRow("ProgressBar1 240, 300, 7320, 405") << "ProgressBar1" << QRect(16, 20, 488, 27);
  QTest::newRow("Combo1 4320, 420, 3345, 345") << "Combo1" << QRect(288, 28, 223, 23);
  QTest::newRow("OptJPG 180, 480, 700, 255") << "OptJPG" << QRect(12, 32, 47, 17);
  QTest::newRow("OptBmp 180, 1080, 735, 255") << "OptBmp" << QRect(12, 72, 49, 17);
  QTest::newRow("Text1 240, 300, 6615, 330") << "Text1" << QRect(16, 20, 441, 22);
  QTest::newRow("PushButton1 6960, 300, 585, 330") << "PushButton1" << QRect(464, 20, 39, 22);
  QTest::newRow("ListView2 120, 1935, 6615, 1560") << "ListView2" << QRect(8, 129, 441, 104);
  QTest::newRow("PushButton4 120, 6855, 7800, 405") << "PushButton4" << QRect(8, 457, 520, 27);
  QTest::newRow("PushButton2 120, 7380, 7800, 405") << "PushButton2" << QRect(8, 492, 520, 27);
}

void Form1Test::controlsStandAtTheirDesignPositions() {
  QFETCH(QString, name);
  QFETCH(QRect, pixels);
  TestEnvironment env;
  // Form1 is built directly here, not through LoadedWindow; geometry is relative to each widget's
  // parent.
  Form1 form(std::make_unique<FakeCamera>());
  QWidget* widget = form.findChild<QWidget*>(name);
  QVERIFY(widget);
  QCOMPARE(widget->geometry(), pixels);
}

// The height is the menu bar's height, read at run time, plus 529 plus 22; minimum and maximum
// size are equal, so the window cannot be resized.
void Form1Test::windowIsFixedWithoutMaximise() {
  TestEnvironment env;
  Form1 form(std::make_unique<FakeCamera>());
  // The design area is 536x529, below the menu bar and above the 22-pixel status bar.
  const int menuHeight = Control<QWidget>(form, "MenuBar")->height();
  QVERIFY(menuHeight > 0);
  QCOMPARE(Control<QWidget>(form, "Body")->geometry(), QRect(0, menuHeight, 536, 529));
  QCOMPARE(Control<QWidget>(form, "StatusBar")->geometry(), QRect(0, menuHeight + 529, 536, 22));
  QCOMPARE(form.minimumSize(), QSize(536, 529 + menuHeight + 22));
  QCOMPARE(form.maximumSize(), QSize(536, 529 + menuHeight + 22));
  QVERIFY(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  QVERIFY(!form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  QCOMPARE(form.font().family(), QString("Arial"));
  QVERIFY(form.font().bold());
  // The switch button's font is 11.25 points, set apart from the bold Arial of the form.
  QCOMPARE(Control<QPushButton>(form, "PushButton4")->font().pointSizeF(), 11.25);
}

// Each click and each slider value is stored at once, including both slider ends, 0 and 100.
void Form1Test::controlsStoreEveryChange() {
  TestEnvironment env;
  LoadedWindow loaded({{Key::BackupSwitch, "Off"}});
  Control<QRadioButton>(loaded.form, "OptBmp")->click();
  QCOMPARE(env.storedSetting("OptJPG"), QString("False"));
  Control<QRadioButton>(loaded.form, "OptJPG")->click();
  QCOMPARE(env.storedSetting("OptJPG"), QString("True"));
  Control<QSlider>(loaded.form, "Slider1")->setValue(0);
  QCOMPARE(env.storedSetting("Slider1"), QString("0"));
  Control<QSlider>(loaded.form, "Slider1")->setValue(100);
  QCOMPARE(env.storedSetting("Slider1"), QString("100"));
}

void Form1Test::focusingTheFolderBoxSelectsItsText() {
  TestEnvironment env;
  LoadedWindow loaded({{Key::BackupSwitch, "Off"}});
  // The window must be shown and exposed before a mouse click can move the focus.
  loaded.form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&loaded.form));
  QLineEdit* folder = Control<QLineEdit>(loaded.form, "Text1");
  // Focus is put on the list first so that the click is a change of focus into the box.
  Control<QTreeWidget>(loaded.form, "ListView2")->setFocus();
  QTest::mouseClick(folder, Qt::LeftButton, {}, QPoint(5, 5));
  // QTRY waits because the selection may follow the click only after more events are processed.
  QTRY_COMPARE(folder->selectedText(), folder->text());
}

// Enter, Tab, a click into the list and hiding the window each end the editing; another window
// taking the keyboard, or doing nothing, does not.
void Form1Test::theFolderBoxStoresWhenEditingEnds_data() {
  QTest::addColumn<EndOfEditing>("end");
  QTest::addColumn<bool>("stored");
  QTest::newRow("Enter") << EndOfEditing([](Form1& form) {
    QTest::keyClick(Control<QLineEdit>(form, "Text1"), Qt::Key_Return);
  }) << true;
  QTest::newRow("Tab") << EndOfEditing([](Form1& form) {
    QTest::keyClick(Control<QLineEdit>(form, "Text1"), Qt::Key_Tab);
  }) << true;
  QTest::newRow("a click into the interval list") << EndOfEditing([](Form1& form) {
    QTreeWidget* list = Control<QTreeWidget>(form, "ListView2");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  }) << true;
  QTest::newRow("the window hides into the tray") << EndOfEditing([](Form1& form) { form.hide(); }) << true;
  // The other window deletes itself when it is closed; the folder box loses the keyboard, yet
  // nothing is stored.
  QTest::newRow("another window takes the keyboard") << EndOfEditing([](Form1&) {
    auto* other = new QWidget;
    other->setAttribute(Qt::WA_DeleteOnClose);
    other->show();
    other->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(other));
    other->close();
  }) << false;
  QTest::newRow("nothing: typing goes on") << EndOfEditing([](Form1&) {}) << false;
}

// What is typed is stored when editing ends, never at each keystroke: a shot never goes into
// a folder half typed.
void Form1Test::theFolderBoxStoresWhenEditingEnds() {
  QFETCH(EndOfEditing, end);
  QFETCH(bool, stored);
  TestEnvironment env;
  LoadedWindow loaded({{Key::BackupSwitch, "Off"}, {Key::Path, "/before/"}});
  loaded.form.show();
  // Key clicks reach the box only in an active window.
  QVERIFY(QTest::qWaitForWindowActive(&loaded.form));
  QLineEdit* folder = Control<QLineEdit>(loaded.form, "Text1");
  folder->setFocus();
  QTRY_VERIFY(folder->hasFocus());
  // Selecting all first makes the typed text replace "/before/".
  folder->selectAll();
  // "/tmp" exists: stored at a keystroke, it would take shots.
  QTest::keyClicks(folder, "/tmp");
  QCOMPARE(env.storedSetting("Path"), QString("/before/"));
  QTest::keyClicks(folder, "/shots/");
  QCOMPARE(env.storedSetting("Path"), QString("/before/"));
  end(loaded.form);
  QCOMPARE(env.storedSetting("Path"), stored ? QString("/tmp/shots/") : QString("/before/"));
  // Ending the editing shows no message box.
  QVERIFY(loaded.boxes.shown.isEmpty());
}

// An empty "chosen" stands for the picker being cancelled; a trailing separator is added unless
// the path already ends in one, as the root does.
void Form1Test::folderPickerFillsTheFolderBox_data() {
  QTest::addColumn<QString>("chosen");
  QTest::addColumn<QString>("folderBox");
  QTest::newRow("a folder gets the separator") << "/srv/Shots mit Ü" << QString::fromUtf8("/srv/Shots mit Ü/");
  QTest::newRow("the root keeps its one separator") << "/" << "/";
  QTest::newRow("cancel changes nothing") << "" << "/before/";
}

void Form1Test::folderPickerFillsTheFolderBox() {
  QFETCH(QString, chosen);
  QFETCH(QString, folderBox);
  TestEnvironment env;
  LoadedWindow loaded({{Key::BackupSwitch, "Off"}, {Key::Path, "/before/"}});
  loaded.boxes.chosenFolder = chosen;
  Control<QPushButton>(loaded.form, "PushButton1")->click();
  // The picker is opened exactly once, with this title.
  QCOMPARE(loaded.boxes.pickerTitles, QStringList{"Please select folder:"});
  QCOMPARE(Control<QLineEdit>(loaded.form, "Text1")->text(), folderBox);
  QCOMPARE(env.storedSetting("Path"), folderBox);
  QVERIFY(loaded.boxes.shown.isEmpty());
}

void Form1Test::showLastShotFollowsTheShotsWritten() {
  TestEnvironment env;
  // The folder is the environment's root, which holds no shot at first, so the window first
  // reports that there is none.
  LoadedWindow loaded({{Key::BackupSwitch, "Off"}, {Key::Path, env.root() + "/"}});
  ShotsAction(loaded.form, "Show &Last Shot")->trigger();
  LastShotWindow* window = Control<LastShotWindow>(loaded.form, "LastShotWindow");
  QVERIFY(window->isVisible());
  // QTRY waits up to 20 seconds because the caption changes only after the folder has been read.
  QTRY_VERIFY_WITH_TIMEOUT(Control<QLabel>(*window, "Caption")->text().startsWith("There is no shot in"), 20000);
  // A shot that the engine reports written shows in it.
  const QString shot = env.root() + "/SS 2026-12-12 16-22-33.JPG";
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(Qt::red);
  QVERIFY(picture.save(shot));
  ShotResult written;
  written.path = shot;
  // Calling shotFinished directly stands in for the engine reporting a shot, without taking one.
  loaded.form.engine().shotFinished(written);
  // The caption starts with the shot's file name followed by a line break.
  QTRY_VERIFY_WITH_TIMEOUT(Control<QLabel>(*window, "Caption")->text().startsWith("SS 2026-12-12 16-22-33.JPG\n"), 20000);
  // The item brings the same window back rather than a second one.
  ShotsAction(loaded.form, "Show &Last Shot")->trigger();
  // A second trigger reuses the existing window, so exactly one LastShotWindow child exists.
  QCOMPARE(loaded.form.findChildren<LastShotWindow*>().size(), 1);
}

void Form1Test::optionsOpensTheDialog() {
  TestEnvironment env;
  LoadedWindow loaded({{Key::BackupSwitch, "Off"}});
  loaded.form.show();
  QString seen;
  // The action opens a modal dialog and does not return until it closes; this timer fires inside
  // the dialog's event loop, records the title and rejects the dialog so that trigger returns. If
  // no dialog opens, "seen" stays empty and the check fails.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<OptionsDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    seen = dialog->windowTitle();
    dialog->reject();
  });
  ShotsAction(loaded.form, "&Options...")->trigger();
  QCOMPARE(seen, QString("Options"));
}

// QTEST_MAIN makes a full application, since these tests show windows.
QTEST_MAIN(Form1Test)
#include "test_form1.moc"
