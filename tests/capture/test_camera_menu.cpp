/*
 * Tests CameraMenu, which searches the fake device list each time it pops up. It lists the cameras
 * it finds between fixed entries for the preview, the test picture and an address prompt. Helpers
 * read entries back as shown text, without mnemonic ampersands, so tests compare against plain
 * labels. A choice is checked through the stored Camera setting, the cameraChosen and
 * previewWanted signals, and which entry is checked. The address entry goes through
 * RecordingMessages, which supplies the typed answer and records questions and warnings. init
 * registers two fake cameras and clears the stored choice.
 */
#include <QtTest>

#include "capture/camera_menu.h"
#include "core/mnemonics.h"
#include "core/settings.h"
#include "support/fake_devices.h"
#include "support/test_env.h"

using settings::Key;

namespace {

const QString kRaw = "video/x-raw,width=320,height=240,framerate=30/1";
const QString kAddressItem = "Network camera or video file...";

// An entry's text as the menu shows it: without the "&" of its mnemonic.
QString Shown(const QString& text) {
  QString shown;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // An "&" is skipped and the character after it is shown, so "&Test picture" shows "Test
    // picture" and "R&&D Cam" shows "R&D Cam". A trailing "&" ends the text.
    if (text[i] == '&' && ++i == text.size()) break;
    shown += text[i];
  }
  return shown;
}

QStringList Texts(const QMenu& menu) {
  QStringList texts;
  // Separators have empty text, so they appear as "" in the compared lists.
  for (const QAction* action : menu.actions()) texts << Shown(action->text());
  return texts;
}

// Returns the first entry with that shown text, or null. Tests use the null result to prove an
// entry is absent.
QAction* Item(const QMenu& menu, const QString& text) {
  for (QAction* action : menu.actions()) {
    if (Shown(action->text()) == text) return action;
  }
  return nullptr;
}

QStringList Checked(const QMenu& menu) {
  QStringList texts;
  for (const QAction* action : menu.actions()) {
    if (action->isChecked()) texts << Shown(action->text());
  }
  return texts;
}

// Opens the menu and waits until the cameras have been looked for.
bool OpenAndList(QMenu& menu) {
  // The placeholder entry stays while the search runs. The wait gives up after 20 seconds and
  // returns false, so callers can QVERIFY the result.
  menu.popup(QPoint(10, 10));
  return QTest::qWaitFor([&] { return !Texts(menu).contains("Looking for cameras..."); }, 20000);
}

}  // namespace

class CameraMenuTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void listsTheCamerasFoundWhenItOpens();
  void everyEntryHasALetterOfItsOwn();
  void theCurrentChoiceIsChecked_data();
  void theCurrentChoiceIsChecked();
  void looksForCamerasAgainEachTimeItOpens();
  void aChoiceIsStoredAndAnnounced();
  void anAddressIsAskedFor_data();
  void anAddressIsAskedFor();

 private:
  TestEnvironment env_;
};

void CameraMenuTest::init() {
  SetFakeDevices({{"Desk Cam", kRaw, "videotestsrc is-live=true", ""},
                  {"Window Cam", kRaw, "videotestsrc is-live=true", ""}});
  settings::SaveSetting(Key::Camera, "");
}

void CameraMenuTest::listsTheCamerasFoundWhenItOpens() {
  QWidget window;
  CameraMenu menu(&window);
  QVERIFY(OpenAndList(menu));
  // The expected layout is Preview, a separator, the cameras in the order found, the test picture,
  // a separator and the address entry.
  QCOMPARE(Texts(menu),
           QStringList({"Preview", "", "Desk Cam", "Window Cam", "Test picture", "", kAddressItem}));
  // The preview is asked for, and no camera is chosen by it.
  QSignalSpy wanted(&menu, &CameraMenu::previewWanted);
  QSignalSpy chosen(&menu, &CameraMenu::cameraChosen);
  // trigger() runs the action at once, so the spies can be read on the next line.
  Item(menu, "Preview")->trigger();
  QCOMPARE(wanted.size(), 1);
  QCOMPARE(chosen.size(), 0);
  // The Camera setting stays empty, as init left it.
  QCOMPARE(settings::GetSetting(Key::Camera), QString());
}

void CameraMenuTest::everyEntryHasALetterOfItsOwn() {
  SetFakeDevices({{"Desk Cam", kRaw, "videotestsrc is-live=true", ""},
                  {"R&D Cam", kRaw, "videotestsrc is-live=true", ""},
                  {"Test Cam", kRaw, "videotestsrc is-live=true", ""}});
  CameraMenu menu;
  QVERIFY(OpenAndList(menu));
  // A camera's "&" is shown, not taken for a mnemonic.
  QCOMPARE(Texts(menu), QStringList({"Preview", "", "Desk Cam", "R&D Cam", "Test Cam", "Test picture", "", kAddressItem}));
  QList<QChar> letters;
  for (const QAction* action : menu.actions()) {
    if (action->isSeparator()) continue;
    // MnemonicOf reads the marked letter from the raw text. Every entry must have one and no
    // letter may repeat, which includes "R&D Cam", whose "&" is plain text.
    const QChar letter = MnemonicOf(action->text());
    QVERIFY2(!letter.isNull(), qPrintable(action->text()));
    QVERIFY2(!letters.contains(letter), qPrintable(action->text()));
    letters << letter;
  }
  // The fixed entries keep theirs whatever the cameras are called.
  QCOMPARE(MnemonicOf(Item(menu, "Test picture")->text()), QChar('T'));
  QCOMPARE(MnemonicOf(Item(menu, kAddressItem)->text()), QChar('N'));
}

void CameraMenuTest::theCurrentChoiceIsChecked_data() {
  QTest::addColumn<QString>("camera");
  QTest::addColumn<QString>("checked");
  // An empty setting stands for the first camera found, so "Desk Cam" is checked.
  QTest::newRow("the first camera") << "" << "Desk Cam";
  QTest::newRow("a camera by name") << "Window Cam" << "Window Cam";
  QTest::newRow("test picture") << "test" << "Test picture";
  // Any stored address with a scheme checks the address entry rather than a camera.
  QTest::newRow("an address") << "rtsp://127.0.0.1:8554/cam" << kAddressItem;
  // A stored name that no camera has is still listed and checked, with " (not connected)"
  // appended.
  QTest::newRow("a camera that is not there") << "Garden Cam" << "Garden Cam (not connected)";
}

void CameraMenuTest::theCurrentChoiceIsChecked() {
  QFETCH(QString, camera);
  QFETCH(QString, checked);
  settings::SaveSetting(Key::Camera, camera);
  CameraMenu menu;
  QVERIFY(OpenAndList(menu));
  // Exactly one entry may be checked.
  QCOMPARE(Checked(menu), QStringList{checked});
}

void CameraMenuTest::looksForCamerasAgainEachTimeItOpens() {
  CameraMenu menu;
  QVERIFY(OpenAndList(menu));
  // Hiding first makes the next popup a fresh opening, which searches again.
  menu.hide();
  SetFakeDevices({{"Desk Cam", kRaw, "videotestsrc is-live=true", ""},
                  {"Porch Cam", kRaw, "videotestsrc is-live=true", ""}});
  menu.popup(QPoint(10, 10));
  // The new list arrives only after the search, hence the retrying check with the same 20-second
  // limit.
  QTRY_VERIFY_WITH_TIMEOUT(Item(menu, "Porch Cam"), 20000);
  QVERIFY(!Item(menu, "Window Cam"));
  menu.hide();
  SetFakeDevices({});
  menu.popup(QPoint(10, 10));
  // With no devices, "No camera found" replaces the camera entries while the test picture stays.
  QTRY_VERIFY_WITH_TIMEOUT(Item(menu, "No camera found"), 20000);
  QVERIFY(!Item(menu, "Desk Cam"));
  QVERIFY(Item(menu, "Test picture"));
}

void CameraMenuTest::aChoiceIsStoredAndAnnounced() {
  CameraMenu menu;
  QSignalSpy chosen(&menu, &CameraMenu::cameraChosen);
  QVERIFY(OpenAndList(menu));
  Item(menu, "Window Cam")->trigger();
  // storedSetting reads the value kept under the key "Camera", so this proves the choice was saved
  // and not only held by the menu.
  QCOMPARE(env_.storedSetting("Camera"), "Window Cam");
  QCOMPARE(chosen.size(), 1);
  QCOMPARE(chosen.first().first().toString(), "Window Cam");
  QCOMPARE(Checked(menu), QStringList{"Window Cam"});
  Item(menu, "Test picture")->trigger();
  // The test picture is stored and announced as "test".
  QCOMPARE(env_.storedSetting("Camera"), "test");
  QCOMPARE(chosen.last().first().toString(), "test");
}

void CameraMenuTest::anAddressIsAskedFor_data() {
  QTest::addColumn<QString>("before");
  QTest::addColumn<QString>("answer");
  QTest::addColumn<QString>("stored");
  QTest::addColumn<int>("warnings");
  const QString rtsp = "rtsp://127.0.0.1:8554/cam";
  const QString http = "http://127.0.0.1:8080/video";
  QTest::newRow("network camera") << "" << rtsp << rtsp << 0;
  // Blanks around the answer are trimmed before storing.
  QTest::newRow("blanks around it") << "test" << "  " + http + " " << http << 0;
  QTest::newRow("a file's path")
      << "" << "/home/me/garden film.avi" << "file:///home/me/garden%20film.avi" << 0;
  // An empty answer counts as cancelled: the old choice stays and no signal is sent.
  QTest::newRow("cancelled") << "Window Cam" << "" << "Window Cam" << 0;
  // Text without a scheme is refused. The old choice stays and one warning is shown.
  QTest::newRow("not an address") << "Window Cam" << "192.168.1.5:8080" << "Window Cam" << 1;
  const QString https = "https://127.0.0.1/cam";
  QTest::newRow("another address") << http << https << https << 0;
}

void CameraMenuTest::anAddressIsAskedFor() {
  QFETCH(QString, before);
  QFETCH(QString, answer);
  QFETCH(QString, stored);
  QFETCH(int, warnings);
  settings::SaveSetting(Key::Camera, before);
  RecordingMessages messages;
  // textAnswer is what RecordingMessages returns as the user's typed reply.
  messages.textAnswer = answer;
  CameraMenu menu;
  QSignalSpy chosen(&menu, &CameraMenu::cameraChosen);
  QVERIFY(OpenAndList(menu));
  Item(menu, kAddressItem)->trigger();
  QCOMPARE(messages.questions.size(), 1);
  // The address in use is offered for editing.
  QCOMPARE(messages.questions.first().start, before.contains("://") ? before : QString());
  QCOMPARE(env_.storedSetting("Camera"), stored);
  // cameraChosen is sent only when the stored value changes. For example, "cancelled" keeps
  // "Window Cam", so the spy stays empty.
  QCOMPARE(chosen.size(), stored == before ? 0 : 1);
  QCOMPARE(messages.shown.size(), warnings);
  menu.hide();
  // Reopening proves that the stored value drives the check mark: the address entry is checked
  // exactly when an address is stored.
  QVERIFY(OpenAndList(menu));
  QCOMPARE(Checked(menu).size(), 1);
  QCOMPARE(Item(menu, kAddressItem)->isChecked(), stored.contains("://"));
}

QTEST_MAIN(CameraMenuTest)
#include "test_camera_menu.moc"
