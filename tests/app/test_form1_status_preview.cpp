/*
 * Tests the main window's status bar after a test shot and after a failed one, the preview window
 * sharing the fake camera with the shots, and the PublishStatus label while a destination is
 * unreachable and again once it is reachable. init makes a fresh environment, a shot folder and a
 * window for every test, with capture on at OftenIndex 14 and the "Sortable" name style. cleanup
 * destroys the window before the environment. camera_ points at the camera the window owns, so the
 * tests can check its openings and state.
 */
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

#include "app/form1.h"
#include "capture/camera_menu.h"
#include "capture/preview_window.h"
#include "core/settings.h"
#include "support/fake_camera.h"
#include "support/loaded_window.h"
#include "support/test_env.h"

using settings::Key;

// The main window's status bar and its preview, with a camera that always has a picture.
class Form1StatusPreviewTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void theStatusBarTellsTheLastShotAndAFailure();
  void thePreviewSharesTheCameraWithTheShots();
  void theStatusBarTellsHowPublishingStands();

 private:
  // Empty until the window has put a message in the status bar.
  QString statusText() const { return loaded_->form.findChild<QStatusBar*>("StatusBar")->currentMessage(); }
  void testShot() { loaded_->form.findChild<QPushButton*>("PushButton2")->click(); }

  std::unique_ptr<TestEnvironment> env_;
  // This pointer dangles once cleanup resets `loaded_`, so it is used only between init and
  // cleanup.
  FakeCamera* camera_ = nullptr;  // owned by the window
  std::unique_ptr<LoadedWindow> loaded_;
  QString folder_;
};

void Form1StatusPreviewTest::init() {
  env_ = std::make_unique<TestEnvironment>();
  folder_ = env_->root() + "/shots/";
  QVERIFY(QDir().mkpath(folder_));
  auto camera = std::make_unique<FakeCamera>();
  camera_ = camera.get();
  // Capture on, at the longest interval: only the test shots are taken.
  const LoadedWindow::Settings stored{
      {Key::Path, folder_}, {Key::BackupSwitch, "On"}, {Key::OftenIndex, "14"}, {Key::NameStyle, "Sortable"}};
  loaded_ = std::make_unique<LoadedWindow>(stored, std::move(camera));
}

void Form1StatusPreviewTest::cleanup() {
  // The window goes first, while the environment it was loaded in still exists.
  loaded_.reset();
  env_.reset();
}

void Form1StatusPreviewTest::theStatusBarTellsTheLastShotAndAFailure() {
  QCOMPARE(statusText(), QString());
  testShot();
  QVERIFY(QTest::qWaitFor([&] { return !statusText().isEmpty(); }, 30000));
  const QStringList written = QDir(folder_).entryList({"SS *.JPG"}, QDir::Files);
  QCOMPARE(written.size(), 1);
  // "Last shot: 16:22:33, SS 2026-12-12 16-22-33.JPG": the time is the one in the name.
  const QString time = written.first().mid(14, 8).replace('-', ':');
  QCOMPARE(statusText(), "Last shot: " + time + ", " + written.first());

  const QString gone = env_->root() + "/gone/";
  // The setting changes under the running window, and nothing creates this folder, so the next
  // shot fails.
  settings::SaveSetting(Key::Path, gone);
  testShot();
  QVERIFY(QTest::qWaitFor([&] { return !statusText().startsWith("Last shot"); }, 30000));
  // The path is escaped so that any character special in a pattern matches literally. The message
  // starts with the time of the failure.
  QVERIFY2(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d: Folder does not exist: " + QRegularExpression::escape(gone) + "$")
               .match(statusText())
               .hasMatch(),
           qPrintable(statusText()));
  QCOMPARE(loaded_->boxes.shown.size(), 1);
  // Exactly one box is shown, and its details hold the missing folder.
  QCOMPARE(loaded_->boxes.shown.first().details, gone);
}

void Form1StatusPreviewTest::thePreviewSharesTheCameraWithTheShots() {
  // The preview is asked for by emitting the menu's signal directly.
  emit loaded_->form.findChild<CameraMenu*>("CameraMenu")->previewWanted();
  auto* preview = loaded_->form.findChild<PreviewWindow*>();
  QVERIFY(preview);
  QVERIFY(preview->isVisible());
  QCOMPARE(preview->windowTitle(), QString("Tarnwick Preview"));
  QVERIFY(QTest::qWaitFor([&] { return !preview->picture().isNull(); }, 30000));
  // Asked for again, the same window comes to the front.
  emit loaded_->form.findChild<CameraMenu*>("CameraMenu")->previewWanted();
  // A second request brings back the same window rather than opening another.
  QCOMPARE(loaded_->form.findChildren<PreviewWindow*>().size(), 1);

  testShot();
  QVERIFY(QTest::qWaitFor([&] { return statusText().startsWith("Last shot"); }, 30000));
  // A single opening after both the preview and a shot shows that the shot used the camera the
  // preview had opened.
  QCOMPARE(camera_->openings(), 1);
  QVERIFY(camera_->isOpen());

  preview->close();
  // The camera closes once the preview is closed; this is waited for, not checked at once.
  QVERIFY(QTest::qWaitFor([&] { return !camera_->isOpen(); }, 30000));
  QVERIFY(loaded_->boxes.shown.isEmpty());
}

// A destination that is away: told once in a box, counted down in the status bar, and told
// once more when the shot it held back is published.
void Form1StatusPreviewTest::theStatusBarTellsHowPublishingStands() {
  const QString target = env_->root() + "/www/";
  // A file URL to a folder that does not exist yet, so publishing cannot reach it.
  settings::SaveSetting(Key::PublishTo, QUrl::fromLocalFile(target).toString());
  const QLabel* status = Control<QLabel>(loaded_->form, "PublishStatus");
  QCOMPARE(status->text(), QString());
  testShot();
  // "1 waiting" is the held-back test shot, and the next try is between 0:00 and 0:05 away.
  const QRegularExpression failing("^Publishing: 1 waiting, server not reachable since \\d\\d:\\d\\d \\(next try in 0:0[0-5]\\)$");
  QVERIFY2(QTest::qWaitFor([&] { return failing.match(status->text()).hasMatch(); }, 30000), qPrintable(status->text()));
  // The failure is told in exactly one warning box, whose details name the destination.
  QTRY_COMPARE_WITH_TIMEOUT(loaded_->boxes.shown.size(), 1, 10000);
  QVERIFY2(loaded_->boxes.shown[0].text.startsWith("Publishing failed: server not reachable."),
           qPrintable(loaded_->boxes.shown[0].text));
  QCOMPARE(loaded_->boxes.shown[0].icon, UserMessages::Icon::Warning);
  QVERIFY(loaded_->boxes.shown[0].details.contains(target));

  // Creating the folder makes the destination reachable, so a later try publishes the held-back
  // shot.
  QVERIFY(QDir().mkpath(target));
  QVERIFY2(QTest::qWaitFor([&] { return status->text().startsWith("Published "); }, 60000), qPrintable(status->text()));
  QVERIFY(QRegularExpression("^Published \\d\\d:\\d\\d:\\d\\d$").match(status->text()).hasMatch());
  // The destination ends up holding the same file names as the shot folder.
  QCOMPARE(QDir(target).entryList(QDir::Files), QDir(folder_).entryList(QDir::Files));
  // A second box tells that publishing to the destination works again.
  QTRY_COMPARE(loaded_->boxes.shown.size(), 2);
  QCOMPARE(loaded_->boxes.shown[1].text, "Publishing to " + QUrl::fromLocalFile(target).toString() + " works again.");
}

QTEST_MAIN(Form1StatusPreviewTest)
#include "test_form1_status_preview.moc"
