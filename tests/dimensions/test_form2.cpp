/*
 * Tests Form2, the custom dimension dialog, through child widgets found by object name. Each
 * Opened bundles a fresh settings environment, a message recorder, a FakeHost and the dialog, so
 * every test starts from empty settings. The dialog shows the stored height and width, or 320 and
 * 240. On OK it checks both boxes, stores the trimmed numbers, passes them to the host with the
 * dialog caption and calls restoreCapture. A refused box gives one plain message and keeps the
 * dialog open, while Cancel or closing stores nothing but still calls restoreCapture.
 */
#include <QApplication>
#include <QGroupBox>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

#include "core/settings.h"
#include "dimensions/form2.h"
#include "fake_host.h"
#include "support/test_env.h"

using settings::Key;

namespace {

// One opening of the dialog with its own settings, message recorder and main window.
struct Opened {
  // Members are built in declaration order. The settings environment and the recorder therefore
  // exist before the dialog fills its boxes during construction. The dialog is destroyed first.
  Opened() : dialog(host, QIcon()) {}

  QLineEdit* box(const char* name) { return dialog.findChild<QLineEdit*>(name); }
  QPushButton* button(const char* name) { return dialog.findChild<QPushButton*>(name); }
  // Checks the raw file for the key's presence. This tells a value never written apart from one
  // that merely reads as a default.
  bool stored(const char* key) const {
    return QSettings(env.settingsFile(), QSettings::IniFormat).contains(QString("Tarnwick/") + key);
  }

  TestEnvironment env;
  RecordingMessages messages;
  FakeHost host;
  Form2 dialog;
};

}  // namespace

class Form2Test : public QObject {
  Q_OBJECT

 private slots:
  void firstShowHoldsTheDefaults();
  void showsTheStoredDimension();
  void wearsTheButtonFaceColour();
  void controlsInTheirPlaces_data();
  void controlsInTheirPlaces();
  void tabOrderRunsFromHeightToCancel();
  void focusSelectsTheWholeText();
  void okStoresAValidDimension();
  void okStoresTheNumberWithoutBlanks();
  void okRefusesABoxThatIsNoDimension_data();
  void okRefusesABoxThatIsNoDimension();
  void cancelStoresNothing();
  void closingTheWindowActsAsCancel();
};

void Form2Test::firstShowHoldsTheDefaults() {
  Opened opened;
  QCOMPARE(opened.dialog.objectName(), QString("Form2"));
  QCOMPARE(opened.dialog.windowTitle(), QString("Dimensions"));
  QCOMPARE(opened.box("Text1")->text(), QString("320"));
  QCOMPARE(opened.box("Text2")->text(), QString("240"));
  QCOMPARE(opened.dialog.findChild<QGroupBox*>("Frame1")->title(), QString("Height"));
  QCOMPARE(opened.dialog.findChild<QGroupBox*>("Frame2")->title(), QString("Width"));
  QCOMPARE(opened.button("PushButton1")->text(), QString("OK"));
  QCOMPARE(opened.button("PushButton2")->text(), QString("Cancel"));
  QCOMPARE(opened.dialog.font().family(), QString("Arial"));
  QVERIFY(opened.dialog.font().bold());
  QCOMPARE(opened.dialog.font().pointSizeF(), 9.0);
  QCOMPARE(opened.button("PushButton1")->font().pointSizeF(), 11.25);
  QVERIFY(opened.button("PushButton2")->font().bold());
  // The defaults 320 and 240 are shown without being written to the settings file.
  QVERIFY(!opened.stored("Height"));
}

// Does not use Opened, because the settings must be saved before the dialog is constructed and
// Opened builds both together.
void Form2Test::showsTheStoredDimension() {
  TestEnvironment env;
  settings::SaveSetting(Key::Height, "500");
  settings::SaveSetting(Key::Width, "400");
  FakeHost host;
  Form2 dialog(host, QIcon());
  QCOMPARE(dialog.findChild<QLineEdit*>("Text1")->text(), QString("500"));
  QCOMPARE(dialog.findChild<QLineEdit*>("Text2")->text(), QString("400"));
}

// The dialog and its frames take the palette's Button colour as their Window colour. The inner
// scope destroys the dialog before the application palette is restored.
void Form2Test::wearsTheButtonFaceColour() {
  const QPalette saved = QApplication::palette();
  QPalette face = saved;
  face.setColor(QPalette::Button, QColor(0x12, 0x34, 0x56));
  QApplication::setPalette(face);
  {
    Opened opened;
    QCOMPARE(opened.dialog.palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));
    QCOMPARE(opened.dialog.findChild<QGroupBox*>("Frame1")->palette().color(QPalette::Window),
             QColor(0x12, 0x34, 0x56));
  }
  QApplication::setPalette(saved);
}

// Frame2 starts at 272, which is 8 pixels past Frame1's right edge at 8 + 256. The buttons sit at
// y 70, just below the frames' bottom edge at 8 + 53.
void Form2Test::controlsInTheirPlaces_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("geometry");  // pixels, inside the control's container
  QTest::newRow("Frame1") << "Frame1" << QRect(8, 8, 256, 53);
  QTest::newRow("Text1") << "Text1" << QRect(16, 18, 225, 25);
  QTest::newRow("Frame2") << "Frame2" << QRect(272, 8, 256, 53);
  QTest::newRow("Text2") << "Text2" << QRect(16, 18, 225, 25);
  QTest::newRow("PushButton1") << "PushButton1" << QRect(8, 70, 257, 27);
  QTest::newRow("PushButton2") << "PushButton2" << QRect(272, 70, 257, 27);
}

void Form2Test::controlsInTheirPlaces() {
  QFETCH(QString, name);
  QFETCH(QRect, geometry);
  Opened opened;
  QCOMPARE(opened.dialog.size(), QSize(536, 104));
  QWidget* control = opened.dialog.findChild<QWidget*>(name);
  QVERIFY(control);
  QCOMPARE(control->geometry(), geometry);
  // Text boxes live inside their frames, so their geometry is relative to the frame. Every other
  // control is a direct child of the dialog.
  const char* frame = name == "Text1" ? "Frame1" : name == "Text2" ? "Frame2" : nullptr;
  QCOMPARE(control->parentWidget()->objectName(), QString(frame ? frame : "Form2"));
}

void Form2Test::tabOrderRunsFromHeightToCancel() {
  Opened opened;
  opened.dialog.show();
  // Focus only moves within an active window, so the test waits for activation before reading the
  // focus widget.
  QVERIFY(QTest::qWaitForWindowActive(&opened.dialog));
  QCOMPARE(QApplication::focusWidget(), opened.box("Text1"));
  const QList<QWidget*> order = {opened.box("Text2"), opened.button("PushButton1"),
                                 opened.button("PushButton2"), opened.box("Text1")};
  // The fourth Tab wraps back to Text1, closing the cycle.
  for (QWidget* next : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), next);
  }
}

void Form2Test::focusSelectsTheWholeText() {
  Opened opened;
  opened.dialog.show();
  QVERIFY(QTest::qWaitForWindowActive(&opened.dialog));
  // The first focus comes with the window, not from Tab, and still selects.
  QCOMPARE(opened.box("Text1")->selectedText(), QString("320"));

  // Moving the cursor first clears any selection, so the later full selection must come from the
  // focus change. QTRY_COMPARE gives it time to arrive through the event loop.
  opened.box("Text2")->setCursorPosition(1);
  opened.box("Text2")->setFocus(Qt::OtherFocusReason);
  QTRY_COMPARE(opened.box("Text2")->selectedText(), QString("240"));

  // Typing replaces the old value.
  QTest::keyClicks(opened.box("Text2"), "99");
  QCOMPARE(opened.box("Text2")->text(), QString("99"));
}

void Form2Test::okStoresAValidDimension() {
  Opened opened;
  opened.dialog.show();
  opened.box("Text1")->setText("500");
  opened.box("Text2")->setText("400");
  QTest::mouseClick(opened.button("PushButton1"), Qt::LeftButton);

  QVERIFY(opened.messages.shown.isEmpty());
  QCOMPARE(settings::GetSetting(Key::Height), QString("500"));
  QCOMPARE(settings::GetSetting(Key::Width), QString("400"));
  QCOMPARE(opened.host.tags, (Dimension{"500", "400"}));
  // The dialog caption form has a single space before "Width:".
  QCOMPARE(opened.host.caption, QString("Image Dimensions -  Height: 500 x Width: 400"));
  QCOMPARE(opened.host.restoreCalls, 1);
  QVERIFY(!opened.dialog.isVisible());
  QCOMPARE(opened.dialog.result(), int(QDialog::Accepted));
}

void Form2Test::okStoresTheNumberWithoutBlanks() {
  Opened opened;
  opened.dialog.show();
  opened.box("Text1")->setText(" 640 ");
  opened.box("Text2")->setText("\t480");
  // Called directly instead of clicked, since only the trimming is under test here.
  opened.dialog.PushButton1_Click();

  QCOMPARE(settings::GetSetting(Key::Height), QString("640"));
  QCOMPARE(settings::GetSetting(Key::Width), QString("480"));
  QCOMPARE(opened.host.tags, (Dimension{"640", "480"}));
  QCOMPARE(opened.host.caption, QString("Image Dimensions -  Height: 640 x Width: 480"));
}

void Form2Test::okRefusesABoxThatIsNoDimension_data() {
  QTest::addColumn<QString>("height");
  QTest::addColumn<QString>("width");
  QTest::addColumn<QString>("named");
  // Each refused text is tried in one box while the other holds a valid value. With both boxes
  // wrong only Height is named, because one message is shown and the first bad box wins.
  const char* refused[] = {"abc", "", "0", "-5", "20001", "12.5"};
  for (const char* text : refused) {
    QTest::addRow("height \"%s\"", text) << QString(text) << "400" << "Height";
    QTest::addRow("width \"%s\"", text) << "500" << QString(text) << "Width";
  }
  QTest::newRow("both") << "x" << "y" << "Height";
}

void Form2Test::okRefusesABoxThatIsNoDimension() {
  QFETCH(QString, height);
  QFETCH(QString, width);
  QFETCH(QString, named);
  Opened opened;
  opened.dialog.show();
  QVERIFY(QTest::qWaitForWindowActive(&opened.dialog));
  opened.box("Text1")->setText(height);
  opened.box("Text2")->setText(width);
  QTest::mouseClick(opened.button("PushButton1"), Qt::LeftButton);

  QCOMPARE(opened.messages.shown.size(), 1);
  // A plain message, not an error box. Nothing is written, the host is not called, and focus goes
  // to the refused box.
  QVERIFY(!opened.messages.shown[0].errorBox);
  QCOMPARE(opened.messages.shown[0].text, named + " must be a whole number from 1 to 20000.");
  QVERIFY(!opened.stored("Height"));
  QVERIFY(!opened.stored("Width"));
  QCOMPARE(opened.host.dimensionCalls, 0);
  QCOMPARE(opened.host.restoreCalls, 0);
  QVERIFY(opened.dialog.isVisible());
  QCOMPARE(QApplication::focusWidget(), opened.box(named == "Height" ? "Text1" : "Text2"));
}

void Form2Test::cancelStoresNothing() {
  Opened opened;
  opened.dialog.show();
  opened.box("Text1")->setText("500");
  QTest::mouseClick(opened.button("PushButton2"), Qt::LeftButton);

  QVERIFY(!opened.stored("Height"));
  QVERIFY(!opened.stored("Width"));
  QCOMPARE(opened.host.dimensionCalls, 0);
  // Cancel stores nothing but still brings capture back once.
  QCOMPARE(opened.host.restoreCalls, 1);
  QVERIFY(!opened.dialog.isVisible());
  QCOMPARE(opened.dialog.result(), int(QDialog::Rejected));
  QVERIFY(opened.messages.shown.isEmpty());
}

void Form2Test::closingTheWindowActsAsCancel() {
  Opened opened;
  opened.dialog.show();
  opened.box("Text1")->setText("500");
  // close() returns true when the close is accepted. The host then sees the same single
  // restoreCapture as for Cancel.
  QVERIFY(opened.dialog.close());

  QVERIFY(!opened.stored("Height"));
  QCOMPARE(opened.host.dimensionCalls, 0);
  QCOMPARE(opened.host.restoreCalls, 1);
  QVERIFY(!opened.dialog.isVisible());
}

QTEST_MAIN(Form2Test)
#include "test_form2.moc"
