/*
 * Drives DimensionFrame through real widgets: a preset combo box, two option buttons for preset
 * and custom mode, and a button enabled only in custom mode. FakeHost stands in for the main
 * window. Each test starts a fresh TestEnvironment so settings begin empty, builds a Frame and
 * calls Load. Load reads the stored mode and dimension, fills the list, enables the controls and
 * reports tags and caption to the host. Picks by mouse, keyboard or wheel must store height and
 * width and call setDimension exactly once; on bad text they show one error box and leave
 * everything unchanged.
 */
#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QWidget>
#include <QtTest>

#include "core/error_report.h"
#include "core/settings.h"
#include "dimensions/dimension_frame.h"
#include "fake_host.h"
#include "support/test_env.h"

using settings::Key;

namespace {

// The frame's controls as the main window has them: the two option buttons share one
// parent, so selecting one clears the other.
struct Frame {
  // Members initialise in declaration order, so the window exists before the controls are parented
  // to it. Likewise the host is built before DimensionFrame receives it. Moving host or
  // dimensionFrame above the others would hand over objects not yet constructed. Destruction runs
  // in reverse, dropping the frame before the widgets it refers to.
  Frame() : combo(new QComboBox(&window)), option1(new QRadioButton(&window)),
            option2(new QRadioButton(&window)), pushButton3(new QPushButton(&window)),
            dimensionFrame({combo, option1, option2, pushButton3}, host) {}

  QString storedSetting(Key key) const { return settings::GetSetting(key); }

  QWidget window;
  QComboBox* combo;
  QRadioButton* option1;
  QRadioButton* option2;
  QPushButton* pushButton3;
  FakeHost host;
  DimensionFrame dimensionFrame;
};

// A user's mouse pick: open the list and click the entry.
void PickWithMouse(QComboBox* combo, const QString& entry) {
  // The popup must be open for the view to give rows a rectangle. scrollTo brings the row into
  // view so its centre is a point the click can hit. findText gives -1 for an entry not in the
  // list, which makes the index invalid and fails the check.
  combo->showPopup();
  QAbstractItemView* view = combo->view();
  const QModelIndex index = view->model()->index(combo->findText(entry), 0);
  QVERIFY(index.isValid());
  view->scrollTo(index);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
  // A click on a row closes the popup, so a view that is still visible means the click missed.
  QVERIFY(!view->isVisible());
}

QStringList Entries(const QComboBox* combo) {
  QStringList entries;
  for (int i = 0; i < combo->count(); ++i) entries << combo->itemText(i);
  return entries;
}

}  // namespace

class DimensionFrameTest : public QObject {
  Q_OBJECT

 private slots:
  void firstLoadUsesThePresetMode();
  void loadInCustomModeKeepsTheLoadCaption();
  void presetModeWithAStoredDimensionOutsideTheList();
  void pickingAnEntryAppliesIt_data();
  void pickingAnEntryAppliesIt();
  void keyboardAndWheelPicksApplyOnce_data();
  void keyboardAndWheelPicksApplyOnce();
  void pickingTheShownEntryAgainAppliesIt_data();
  void pickingTheShownEntryAgainAppliesIt();
  void typedCharactersAreDiscarded();
  void optionButtonsSwitchTheMode();
  void switchingToPresetModeKeepsTheCustomDimension();
  void overflowInTheListShowsTheErrorBox();
};

// With no stored settings, the frame starts in preset mode on 320x240 and writes that mode and
// dimension back. No message is shown.
void DimensionFrameTest::firstLoadUsesThePresetMode() {
  TestEnvironment env;
  RecordingMessages messages;
  Frame frame;
  frame.dimensionFrame.Load();

  QCOMPARE(Entries(frame.combo), PresetDimensions());
  QVERIFY(frame.option1->isChecked());
  QVERIFY(frame.combo->isEnabled());
  QVERIFY(!frame.pushButton3->isEnabled());
  QCOMPARE(frame.combo->currentText(), QString("320x240"));
  QCOMPARE(frame.host.tags, (Dimension{"320", "240"}));
  QCOMPARE(frame.host.caption, QString("Image Dimensions -  Height: 320 x  Width: 240"));
  // The load caption, then Combo1_Click once for the entry shown.
  QCOMPARE(frame.host.dimensionCalls, 2);
  QCOMPARE(frame.storedSetting(Key::PredefinedDimension), QString("On"));
  // Reads the ini file directly to check that the keys land under the expected group and names,
  // not only that GetSetting returns them.
  QSettings raw(env.settingsFile(), QSettings::IniFormat);
  QCOMPARE(raw.value("Tarnwick/Height").toString(), QString("320"));
  QCOMPARE(raw.value("Tarnwick/Width").toString(), QString("240"));
  QVERIFY(messages.shown.isEmpty());
}

// In custom mode the list is still filled with all 20 entries, but it is disabled with no row
// selected. The host gets the stored 500x400 in the load caption form, which has no "Width:".
void DimensionFrameTest::loadInCustomModeKeepsTheLoadCaption() {
  TestEnvironment env;
  settings::SaveSetting(Key::PredefinedDimension, "Off");
  settings::SaveSetting(Key::Height, "500");
  settings::SaveSetting(Key::Width, "400");
  Frame frame;
  frame.dimensionFrame.Load();

  QVERIFY(frame.option2->isChecked());
  QVERIFY(!frame.combo->isEnabled());
  QCOMPARE(frame.combo->currentIndex(), -1);
  QCOMPARE(frame.combo->currentText(), QString());
  QCOMPARE(frame.combo->count(), 20);
  QVERIFY(frame.pushButton3->isEnabled());
  QCOMPARE(frame.host.tags, (Dimension{"500", "400"}));
  QCOMPARE(frame.host.caption, QString("Image Dimensions -  Height: 500 x 400"));
  QCOMPARE(frame.storedSetting(Key::PredefinedDimension), QString("Off"));
}

// A stored 500x400 is not in the list, so preset mode shows no row. The stored values are kept
// rather than replaced by the 320x240 default, and no message appears.
void DimensionFrameTest::presetModeWithAStoredDimensionOutsideTheList() {
  TestEnvironment env;
  RecordingMessages messages;
  settings::SaveSetting(Key::Height, "500");
  settings::SaveSetting(Key::Width, "400");
  Frame frame;
  frame.dimensionFrame.Load();

  QVERIFY(frame.option1->isChecked());
  QVERIFY(frame.combo->isEnabled());
  QCOMPARE(frame.combo->currentIndex(), -1);
  QCOMPARE(frame.host.tags, (Dimension{"500", "400"}));
  QCOMPARE(frame.host.caption, QString("Image Dimensions -  Height: 500 x 400"));
  QCOMPARE(frame.storedSetting(Key::Height), QString("500"));
  QCOMPARE(frame.storedSetting(Key::Width), QString("400"));
  QVERIFY(messages.shown.isEmpty());
}

void DimensionFrameTest::pickingAnEntryAppliesIt_data() {
  QTest::addColumn<QString>("entry");
  QTest::addColumn<QString>("height");
  QTest::addColumn<QString>("width");
  QTest::newRow("1280x720") << "1280x720" << "1280" << "720";
  QTest::newRow("960x720") << "960x720" << "960" << "720";
  QTest::newRow("1920x1440") << "1920x1440" << "1920" << "1440";
  QTest::newRow("640x460") << "640x460" << "640" << "460";
}

void DimensionFrameTest::pickingAnEntryAppliesIt() {
  QFETCH(QString, entry);
  QFETCH(QString, height);
  QFETCH(QString, width);
  TestEnvironment env;
  Frame frame;
  frame.dimensionFrame.Load();
  // Counting from after Load separates the pick from the two calls Load makes itself.
  const int callsAfterLoad = frame.host.dimensionCalls;

  PickWithMouse(frame.combo, entry);
  QCOMPARE(frame.combo->currentText(), entry);
  QCOMPARE(frame.host.dimensionCalls, callsAfterLoad + 1);
  QCOMPARE(frame.storedSetting(Key::Height), height);
  QCOMPARE(frame.storedSetting(Key::Width), width);
  QCOMPARE(frame.host.tags, (Dimension{height, width}));
  // Picks from the list use the preset caption form, with two spaces before "Width:".
  QCOMPARE(frame.host.caption,
           QString("Image Dimensions -  Height: ") + height + " x  Width: " + width);
}

void DimensionFrameTest::keyboardAndWheelPicksApplyOnce_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("entry");
  // The list shows "320x240", entry 18 of 20.
  QTest::newRow("closed list, down") << "key" << int(Qt::Key_Down) << "176x144";
  QTest::newRow("closed list, up") << "key" << int(Qt::Key_Up) << "352x288";
  QTest::newRow("closed list, home") << "key" << int(Qt::Key_Home) << "240x180";
  QTest::newRow("closed list, end") << "key" << int(Qt::Key_End) << "160x120";
  QTest::newRow("open list, down and return") << "open list" << int(Qt::Key_Down) << "176x144";
  // An angle delta of -120 is one wheel notch down, which steps to the next row.
  QTest::newRow("wheel down") << "wheel" << 0 << "176x144";
}

void DimensionFrameTest::keyboardAndWheelPicksApplyOnce() {
  QFETCH(QString, how);
  QFETCH(int, key);
  QFETCH(QString, entry);
  TestEnvironment env;
  Frame frame;
  frame.dimensionFrame.Load();
  const int callsAfterLoad = frame.host.dimensionCalls;

  // In the open list the arrow only moves the highlight; Return commits the highlighted row.
  if (how == "open list") {
    frame.combo->showPopup();
    QTest::keyClick(frame.combo->view(), Qt::Key(key));
    QTest::keyClick(frame.combo->view(), Qt::Key_Return);
  } else if (how == "wheel") {
    const QPointF centre = frame.combo->rect().center();
    QWheelEvent wheel(centre, frame.combo->mapToGlobal(centre), {}, QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(frame.combo, &wheel);
  } else {
    QTest::keyClick(frame.combo, Qt::Key(key));
  }
  QCOMPARE(frame.combo->currentText(), entry);
  // Exactly one more host call is required, so applying the same pick twice would fail here.
  QCOMPARE(frame.host.dimensionCalls, callsAfterLoad + 1);
  const Dimension picked = ParsePreset(entry);
  QCOMPARE(frame.host.tags, picked);
  QCOMPARE(frame.storedSetting(Key::Height), picked.height);
  QCOMPARE(frame.storedSetting(Key::Width), picked.width);
}

void DimensionFrameTest::pickingTheShownEntryAgainAppliesIt_data() {
  QTest::addColumn<bool>("mouse");
  QTest::newRow("mouse") << true;
  QTest::newRow("keyboard") << false;
}

// Custom 500x400 is in force while the list still shows "320x240"; back in preset mode,
// picking "320x240" must bring it into force.
void DimensionFrameTest::pickingTheShownEntryAgainAppliesIt() {
  QFETCH(bool, mouse);
  TestEnvironment env;
  RecordingMessages messages;
  Frame frame;
  frame.dimensionFrame.Load();
  // Switching to custom mode and storing 500x400 by hand plays the part of the custom dialog's OK,
  // which gives the host the dimension directly.
  frame.option2->click();
  const Dimension custom{"500", "400"};
  settings::SaveSetting(Key::Height, custom.height);
  settings::SaveSetting(Key::Width, custom.width);
  frame.host.setDimension(custom, DialogCaption(kFrame2Tag, custom));
  frame.option1->click();
  // Back in preset mode the list still shows 320x240 while 500x400 stays in force. Choosing that
  // row again therefore changes no index.
  QCOMPARE(frame.combo->currentText(), QString("320x240"));
  QCOMPARE(frame.host.tags, custom);
  const int callsBefore = frame.host.dimensionCalls;

  // QComboBox emits no index change when the current row is chosen again. The count can only rise
  // if the frame reacts to the choice itself.
  if (mouse) {
    PickWithMouse(frame.combo, "320x240");
  } else {
    // With the popup open on the current row, Return alone chooses that same row.
    frame.combo->showPopup();
    QTest::keyClick(frame.combo->view(), Qt::Key_Return);
  }
  QCOMPARE(frame.host.dimensionCalls, callsBefore + 1);
  QCOMPARE(frame.host.tags, (Dimension{"320", "240"}));
  QCOMPARE(frame.host.caption, QString("Image Dimensions -  Height: 320 x  Width: 240"));
  QCOMPARE(frame.storedSetting(Key::Height), QString("320"));
  QCOMPARE(frame.storedSetting(Key::Width), QString("240"));
  QVERIFY(messages.shown.isEmpty());
}

void DimensionFrameTest::typedCharactersAreDiscarded() {
  TestEnvironment env;
  Frame frame;
  frame.dimensionFrame.Load();
  const int callsAfterLoad = frame.host.dimensionCalls;

  // Without the filter "6" would jump to "640x360" and "1" to "1280x720".
  QTest::keyClicks(frame.combo, "61x");
  // "x" is dropped too, and no dropped key reaches the host or the settings.
  QCOMPARE(frame.combo->currentText(), QString("320x240"));
  QCOMPARE(frame.host.dimensionCalls, callsAfterLoad);
  QCOMPARE(frame.storedSetting(Key::Height), QString("320"));

  // The open list does not jump on typing either; Return picks the entry still shown.
  frame.combo->showPopup();
  QTest::keyClicks(frame.combo->view(), "61");
  QTest::keyClick(frame.combo->view(), Qt::Key_Return);
  QCOMPARE(frame.combo->currentText(), QString("320x240"));
  QCOMPARE(frame.host.dimensionCalls, callsAfterLoad + 1);
  QCOMPARE(frame.storedSetting(Key::Height), QString("320"));

  // Keys without text still move through the list.
  QTest::keyClick(frame.combo, Qt::Key_Down);
  QCOMPARE(frame.combo->currentText(), QString("176x144"));
  QCOMPARE(frame.storedSetting(Key::Height), QString("176"));
}

// option2 selects custom mode: the list is disabled, the button is enabled and "Off" is stored.
// option1 reverses all three.
void DimensionFrameTest::optionButtonsSwitchTheMode() {
  TestEnvironment env;
  Frame frame;
  frame.dimensionFrame.Load();

  frame.option2->click();
  QCOMPARE(frame.storedSetting(Key::PredefinedDimension), QString("Off"));
  QVERIFY(!frame.combo->isEnabled());
  QVERIFY(frame.pushButton3->isEnabled());

  frame.option1->click();
  QCOMPARE(frame.storedSetting(Key::PredefinedDimension), QString("On"));
  QVERIFY(frame.combo->isEnabled());
  QVERIFY(!frame.pushButton3->isEnabled());
}

void DimensionFrameTest::switchingToPresetModeKeepsTheCustomDimension() {
  TestEnvironment env;
  settings::SaveSetting(Key::PredefinedDimension, "Off");
  settings::SaveSetting(Key::Height, "500");
  settings::SaveSetting(Key::Width, "400");
  Frame frame;
  frame.dimensionFrame.Load();

  // Returning to preset mode applies nothing from the list. The custom 500x400 stays with the host
  // and in the settings until a row is picked.
  frame.option1->click();
  QCOMPARE(frame.combo->currentIndex(), -1);
  QCOMPARE(frame.host.tags, (Dimension{"500", "400"}));
  QCOMPARE(frame.storedSetting(Key::Height), QString("500"));
  QCOMPARE(frame.storedSetting(Key::Width), QString("400"));
}

void DimensionFrameTest::overflowInTheListShowsTheErrorBox() {
  TestEnvironment env;
  RecordingMessages messages;
  Frame frame;
  frame.dimensionFrame.Load();
  // Saved to show that a failed pick leaves the host's tags as they were.
  const Dimension before = frame.host.tags;

  // No list entry overflows; an added one stands for a text from elsewhere. The first
  // number is read from four characters at most, so only the second can overflow.
  frame.combo->addItem("100x40000");
  // 40000 lies above the 16-bit range of DimensionValue, so reading the width raises Overflow
  // during the click handling.
  PickWithMouse(frame.combo, "100x40000");
  // The error ends in exactly one error box. Its text starts with the description and names
  // Form1.Combo1_Click. Neither the host nor the stored height changes.
  QCOMPARE(messages.shown.size(), 1);
  QVERIFY(messages.shown[0].errorBox);
  QCOMPARE(messages.shown[0].text,
           QString("Overflow\r\nin Brindlemoor11/7/2013.Form1.Combo1_Click at line 0\r\r"
                   "Please email screenshot of this message to ") +
               kSupportAddress);
  QCOMPARE(frame.host.tags, before);
  QCOMPARE(frame.storedSetting(Key::Height), QString("320"));
}

QTEST_MAIN(DimensionFrameTest)
#include "test_dimension_frame.moc"
