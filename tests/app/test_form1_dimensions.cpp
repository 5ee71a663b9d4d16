/*
 * Tests the image dimension part of the main window: preset mode (radio and combo) against custom
 * mode, what loading shows for the stored Height and Width, and the "Change Dimension" button
 * (PushButton3) that opens the modal Form2 dialog. The dialog runs its own event loop, so the
 * click does not return while it is open. DialogDriver therefore polls on a timer for the active
 * modal widget and acts on it from inside that loop. Once the click has returned, each test
 * compares the stored settings, the label tags, the group box title and the engine's ticking with
 * what OK, Cancel or closing should leave.
 */
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

#include "app/form1.h"
#include "core/settings.h"
#include "desktop/widget_tag.h"
#include "dimensions/form2.h"
#include "schedule/capture_engine.h"
#include "support/fake_camera.h"
#include "support/loaded_window.h"
#include "support/test_env.h"

using settings::Key;

namespace {

// How the custom dimension dialog is left.
enum class Leave { Ok, Cancel, Close };

// Acts on the modal custom dimension dialog once "Change Dimension" has opened it.
class DialogDriver {
 public:
  // Polling starts in the constructor, so the driver must be built before the click that opens the
  // dialog. The 10 ms timer keeps firing inside the dialog's nested loop; a tick that finds no
  // Form2 as the active modal widget does nothing and waits for the next one.
  explicit DialogDriver(std::function<void(Form2&)> act) {
    poll_.setInterval(10);
    QObject::connect(&poll_, &QTimer::timeout, [this, act = std::move(act)] {
      auto* dialog = qobject_cast<Form2*>(QApplication::activeModalWidget());
      if (!dialog) return;
      // Polling stops before `act` runs because `act` may spin the loop itself (qWaitFor); a
      // running timer would then call it a second time on the same dialog.
      poll_.stop();
      opened_ = true;
      act(*dialog);
    });
    poll_.start();
  }

  // False after the click means no Form2 ever became the active modal widget, so `act` never ran.
  bool opened() const { return opened_; }

  // Ok types `height` into Text1 and `width` into Text2, then clicks PushButton1. Cancel clicks
  // PushButton2. Close closes the window without pressing any button. The empty defaults serve
  // only the two ways that type nothing.
  static void leave(Form2& dialog, Leave how, const QString& height = {}, const QString& width = {}) {
    switch (how) {
      case Leave::Ok:
        dialog.findChild<QLineEdit*>("Text1")->setText(height);
        dialog.findChild<QLineEdit*>("Text2")->setText(width);
        dialog.findChild<QPushButton*>("PushButton1")->click();
        break;
      case Leave::Cancel: dialog.findChild<QPushButton*>("PushButton2")->click(); break;
      case Leave::Close: dialog.close(); break;
    }
  }

 private:
  // The timeout lambda captures `this`, so the driver has to outlive the click that opens the
  // dialog.
  QTimer poll_;
  bool opened_ = false;
};

}  // namespace

// Registers Leave so that it can be a QTest data column.
Q_DECLARE_METATYPE(Leave)

class Form1DimensionsTest : public QObject {
  Q_OBJECT

 private slots:
  void firstStartShowsTheDefaultPreset();
  void customModeAtStart();
  void presetModeKeepsAStoredDimensionThatIsNoEntry_data();
  void presetModeKeepsAStoredDimensionThatIsNoEntry();
  void changeDimensionStopsTimerAndCameraFirst();
  void theDialogBringsCaptureBack_data();
  void theDialogBringsCaptureBack();
  void theNextShotFitsTheNewDimension_data();
  void theNextShotFitsTheNewDimension();

 private:
  // The custom dimension mode at `height` x `width`, with `more` settings.
  static LoadedWindow::Settings customMode(const QString& height, const QString& width,
                                           LoadedWindow::Settings more = {}) {
    // Adds the three custom-mode keys to the caller's settings. For example, customMode("500",
    // "400", {{BackupSwitch, "Off"}}) gives four entries.
    more += {{Key::PredefinedDimension, "Off"}, {Key::Height, height}, {Key::Width, width}};
    return more;
  }
};

// With nothing stored, loading picks preset mode, selects 320x240 out of 20 presets and disables
// PushButton3. It also writes the chosen values back: PredefinedDimension "On", Height "320",
// Width "240".
void Form1DimensionsTest::firstStartShowsTheDefaultPreset() {
  TestEnvironment env;
  LoadedWindow loaded;
  QVERIFY(Control<QRadioButton>(loaded.form, "OptionDimension1")->isChecked());
  QComboBox* presets = Control<QComboBox>(loaded.form, "Combo1");
  QCOMPARE(presets->count(), 20);
  QCOMPARE(presets->currentText(), QString("320x240"));
  QVERIFY(presets->isEnabled());
  QVERIFY(!Control<QPushButton>(loaded.form, "PushButton3")->isEnabled());
  QCOMPARE(Tag(Control<QLabel>(loaded.form, "lblHeight")), QString("320"));
  QCOMPARE(Tag(Control<QLabel>(loaded.form, "lblWidth")), QString("240"));
  // The title has three exact forms. In preset mode it is "Height: 320 x  Width: 240". In custom
  // mode at load it is "Height: 500 x 400", with no "Width:". After OK in the dialog it is
  // "Height: 600 x Width: 450".
  QCOMPARE(Control<QGroupBox>(loaded.form, "Frame2")->title(), QString("Image Dimensions -  Height: 320 x  Width: 240"));
  QCOMPARE(env.storedSetting("PredefinedDimension"), QString("On"));
  QCOMPARE(env.storedSetting("Height"), QString("320"));
  QCOMPARE(env.storedSetting("Width"), QString("240"));
  QVERIFY(loaded.boxes.shown.isEmpty());
}

// In custom mode the preset combo is disabled and blank, PushButton3 is enabled, and the labels
// carry the stored values as their tags.
void Form1DimensionsTest::customModeAtStart() {
  TestEnvironment env;
  LoadedWindow loaded(customMode("500", "400", {{Key::BackupSwitch, "Off"}}));
  QVERIFY(Control<QRadioButton>(loaded.form, "OptionDimension2")->isChecked());
  QVERIFY(!Control<QRadioButton>(loaded.form, "OptionDimension1")->isChecked());
  QComboBox* presets = Control<QComboBox>(loaded.form, "Combo1");
  QVERIFY(!presets->isEnabled());
  QCOMPARE(presets->currentText(), QString());
  QVERIFY(Control<QPushButton>(loaded.form, "PushButton3")->isEnabled());
  QCOMPARE(Tag(Control<QLabel>(loaded.form, "lblHeight")), QString("500"));
  QCOMPARE(Tag(Control<QLabel>(loaded.form, "lblWidth")), QString("400"));
  QCOMPARE(Control<QGroupBox>(loaded.form, "Frame2")->title(), QString("Image Dimensions -  Height: 500 x 400"));
  QCOMPARE(env.storedSetting("PredefinedDimension"), QString("Off"));
  QVERIFY(loaded.boxes.shown.isEmpty());
}

void Form1DimensionsTest::presetModeKeepsAStoredDimensionThatIsNoEntry_data() {
  QTest::addColumn<QString>("height");
  QTest::addColumn<QString>("width");
  // A stored pair missing from the preset list and a height that is not a number. In both cases
  // the combo shows no entry, and the values stay as stored instead of being replaced by a preset.
  QTest::newRow("a custom dimension") << "500" << "400";
  QTest::newRow("hand-edited text") << "tall" << "240";
}

void Form1DimensionsTest::presetModeKeepsAStoredDimensionThatIsNoEntry() {
  QFETCH(QString, height);
  QFETCH(QString, width);
  TestEnvironment env;
  LoadedWindow loaded({{Key::BackupSwitch, "Off"},
                       {Key::OftenIndex, "3"},
                       {Key::PredefinedDimension, "On"},
                       {Key::Height, height},
                       {Key::Width, width}});
  QVERIFY(Control<QRadioButton>(loaded.form, "OptionDimension1")->isChecked());
  QCOMPARE(Control<QComboBox>(loaded.form, "Combo1")->currentText(), QString());
  QCOMPARE(Tag(Control<QLabel>(loaded.form, "lblHeight")), height);
  QCOMPARE(Tag(Control<QLabel>(loaded.form, "lblWidth")), width);
  QCOMPARE(Control<QGroupBox>(loaded.form, "Frame2")->title(),
           "Image Dimensions -  Height: " + height + " x " + width);
  QCOMPARE(env.storedSetting("Height"), height);
  QCOMPARE(env.storedSetting("Width"), width);
  // The steps after the dimension still ran.
  QTreeWidget* list = Control<QTreeWidget>(loaded.form, "ListView2");
  // The later steps of loading still ran: the interval list has 14 entries and OftenIndex 3
  // selects "Shot every 30 seconds".
  QCOMPARE(list->topLevelItemCount(), 14);
  QCOMPARE(list->selectedItems().value(0)->text(0), QString("Shot every 30 seconds"));
  QCOMPARE(Control<QGroupBox>(loaded.form, "Frame4")->title(), QString("Off."));
  QVERIFY(!loaded.form.loading());
  QVERIFY(loaded.boxes.shown.isEmpty());
}

// Capture is ticking at load (customMode adds no BackupSwitch). The lambda records the state while
// the dialog is open: the engine has stopped and the camera has been released.
void Form1DimensionsTest::changeDimensionStopsTimerAndCameraFirst() {
  TestEnvironment env;
  auto owned = std::make_unique<FakeCamera>();
  // The raw pointer is taken before ownership moves into the window, so its calls can be counted
  // later. It stays valid only while `loaded` lives.
  FakeCamera* camera = owned.get();
  LoadedWindow loaded(customMode("500", "400"), std::move(owned));
  QVERIFY(loaded.form.engine().isTicking());

  bool tickingWhileOpen = true;
  bool releasedWhileOpen = false;
  DialogDriver driver([&](Form2& dialog) {
    tickingWhileOpen = loaded.form.engine().isTicking();
    // The release is waited for inside the dialog's loop, for up to 10 s, rather than checked only
    // once.
    releasedWhileOpen = QTest::qWaitFor([&] { return camera->count(FakeCamera::Call::Release) > 0; }, 10000);
    DialogDriver::leave(dialog, Leave::Cancel);
  });
  Control<QPushButton>(loaded.form, "PushButton3")->click();
  QVERIFY(driver.opened());
  QVERIFY(!tickingWhileOpen);
  QVERIFY(releasedWhileOpen);
  QVERIFY(loaded.boxes.shown.isEmpty());
}

void Form1DimensionsTest::theDialogBringsCaptureBack_data() {
  QTest::addColumn<QString>("backupSwitch");
  QTest::addColumn<Leave>("how");
  QTest::addColumn<bool>("ticking");
  QTest::addColumn<QString>("switchText");
  // Each way of leaving is paired with capture on and with capture off. Afterwards, the ticking
  // and PushButton4's text must match the state before the dialog, and BackupSwitch stays
  // unchanged.
  QTest::newRow("OK, capture was on") << "On" << Leave::Ok << true << "Turn Off";
  QTest::newRow("OK, capture was off") << "Off" << Leave::Ok << false << "Turn On";
  QTest::newRow("Cancel, capture was on") << "On" << Leave::Cancel << true << "Turn Off";
  QTest::newRow("Cancel, capture was off") << "Off" << Leave::Cancel << false << "Turn On";
  QTest::newRow("closed, capture was on") << "On" << Leave::Close << true << "Turn Off";
  QTest::newRow("closed, capture was off") << "Off" << Leave::Close << false << "Turn On";
}

void Form1DimensionsTest::theDialogBringsCaptureBack() {
  QFETCH(QString, backupSwitch);
  QFETCH(Leave, how);
  QFETCH(bool, ticking);
  QFETCH(QString, switchText);
  TestEnvironment env;
  LoadedWindow loaded(customMode("500", "400", {{Key::BackupSwitch, backupSwitch}}));
  QCOMPARE(loaded.form.engine().isTicking(), ticking);

  // Every row passes 600 and 450, but only Ok types them in. With Cancel or Close, the stored 500
  // x 400 stays.
  DialogDriver driver([how](Form2& dialog) { DialogDriver::leave(dialog, how, "600", "450"); });
  Control<QPushButton>(loaded.form, "PushButton3")->click();
  QVERIFY(driver.opened());

  const bool ok = how == Leave::Ok;
  QCOMPARE(env.storedSetting("Height"), QString(ok ? "600" : "500"));
  QCOMPARE(env.storedSetting("Width"), QString(ok ? "450" : "400"));
  QCOMPARE(Tag(Control<QLabel>(loaded.form, "lblHeight")), QString(ok ? "600" : "500"));
  QCOMPARE(Tag(Control<QLabel>(loaded.form, "lblWidth")), QString(ok ? "450" : "400"));
  QCOMPARE(Control<QGroupBox>(loaded.form, "Frame2")->title(),
           QString(ok ? "Image Dimensions -  Height: 600 x Width: 450" : "Image Dimensions -  Height: 500 x 400"));
  QCOMPARE(loaded.form.engine().isTicking(), ticking);
  QCOMPARE(Control<QPushButton>(loaded.form, "PushButton4")->text(), switchText);
  QCOMPARE(env.storedSetting("BackupSwitch"), backupSwitch);
  QCOMPARE(env.storedSetting("PredefinedDimension"), QString("Off"));
  QVERIFY(loaded.boxes.shown.isEmpty());
}

void Form1DimensionsTest::theNextShotFitsTheNewDimension_data() {
  QTest::addColumn<QString>("format");
  QTest::newRow("JPEG") << "JPG";
  QTest::newRow("BMP") << "BMP";
}

void Form1DimensionsTest::theNextShotFitsTheNewDimension() {
  QFETCH(QString, format);
  TestEnvironment env;
  QTemporaryDir shots;
  auto camera = std::make_unique<FakeCamera>();
  // One scripted 640x480 frame. Fitting it into 100 by 100 while keeping its 4:3 ratio gives 100 x
  // 75, as checked at the end.
  camera->script({{QImage(640, 480, QImage::Format_RGB888), {}}});
  // The folder as stored: the folder box stores only what editing ends with.
  LoadedWindow loaded(customMode("500", "400", {{Key::BackupSwitch, "Off"}, {Key::Path, shots.path() + "/"}}),
                      std::move(camera));
  // The shot's format is set before the dialog changes the dimension.
  Control<QRadioButton>(loaded.form, format == "JPG" ? "OptJPG" : "OptBmp")->click();

  DialogDriver driver([](Form2& dialog) { DialogDriver::leave(dialog, Leave::Ok, "100", "100"); });
  Control<QPushButton>(loaded.form, "PushButton3")->click();
  QVERIFY(driver.opened());
  // PushButton4 switches capture on (BackupSwitch was "Off"); PushButton2 then takes a test shot.
  Control<QPushButton>(loaded.form, "PushButton4")->click();
  Control<QPushButton>(loaded.form, "PushButton2")->click();

  QStringList written;
  QVERIFY(QTest::qWaitFor([&] {
    // Looks for names such as "SS *.JPG" or "SS *.BMP", matching the format chosen above.
    written = QDir(shots.path()).entryList({"SS *." + format}, QDir::Files);
    return !written.isEmpty();
  }, 20000));
  QCOMPARE(written.size(), 1);
  QImageReader reader(shots.filePath(written.first()));
  // The reader checks the file's content format, not just its extension.
  QCOMPARE(reader.format(), QByteArray(format == "JPG" ? "jpeg" : "bmp"));
  QCOMPARE(reader.read().size(), QSize(100, 75));
  // If a box was shown, its text becomes the failure message.
  QVERIFY2(loaded.boxes.shown.isEmpty(), qPrintable(loaded.boxes.shown.value(0).text));
}

QTEST_MAIN(Form1DimensionsTest)
#include "test_form1_dimensions.moc"
