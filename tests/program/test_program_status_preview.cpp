#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QtTest>

#include "support/desktop_session.h"
#include "support/mjpeg_server.h"
#include "support/screen_text.h"

using namespace std::chrono_literals;

// What the window tells of each shot, and the live preview, as a person sees them on the
// screen: the text of the status bar and of a box is read back from the screen.
class ProgramStatusPreviewTest : public QObject {
  Q_OBJECT

 private slots:
  void theStatusBarTellsTheLastShot();
  void aMissingFolderIsNamedInItsBoxAndInTheStatusBar();
  void thePreviewMovesWithTheTestPicture();
  void thePreviewSurvivesASilentCamera();
  void aShotWhileThePreviewIsOpenSharesTheCamera();

 private:
  // Starts the program and returns its main window's id ("" when it did not come up); the
  // program's process goes to `program` when asked for.
  static QString startMainWindow(DesktopSession& session, QProcess** program = nullptr);
  // The text of the main window's status bar, read from the screen.
  static QString statusBarText(DesktopSession& session, const QString& window);
  // Camera > Preview through the menu's keys; the preview window's id ("" when none came).
  static QString openPreview(DesktopSession& session, const QString& window);
  // Whether the picture shows the camera's colours rather than a plain window with text.
  static bool colourful(const QImage& picture);
};

QString ProgramStatusPreviewTest::startMainWindow(DesktopSession& session, QProcess** program) {
  QProcess* started = session.startProgram();
  if (program) *program = started;
  if (!DesktopSession::waitFor([&] { return session.visibleWindows("Tarnwick").size() == 1; })) return {};
  return session.visibleWindows("Tarnwick").first();
}

QString ProgramStatusPreviewTest::statusBarText(DesktopSession& session, const QString& window) {
  const QImage picture = session.windowPicture(window);
  if (picture.isNull()) return {};
  const int height = DesktopSession::kStatusBarHeight;
  return ScreenText(picture.copy(0, picture.height() - height, picture.width(), height));
}

QString ProgramStatusPreviewTest::openPreview(DesktopSession& session, const QString& window) {
  const auto programWindows = [&] {
    return session.run("xdotool", {"search", "--onlyvisible", "--classname", "tarnwick"}).split('\n', Qt::SkipEmptyParts);
  };
  // "p" only once the menu is open, or it would go into the folder box.
  const bool opened = DesktopSession::waitFor([&] {
    session.run("xdotool", {"windowactivate", "--sync", window, "key", "--clearmodifiers", "alt+c"});
    return DesktopSession::waitFor([&] { return programWindows().size() > 1; }, 5);
  }, 60);
  if (!opened) return {};
  session.run("xdotool", {"key", "p"});
  QStringList found;
  DesktopSession::waitFor([&] { return !(found = session.visibleWindows("Tarnwick Preview")).isEmpty(); });
  return found.value(0);
}

bool ProgramStatusPreviewTest::colourful(const QImage& picture) {
  if (picture.isNull()) return false;
  int saturated = 0;
  for (int y = 0; y < picture.height(); y += 8) {
    for (int x = 0; x < picture.width(); x += 8) saturated += picture.pixelColor(x, y).hsvSaturation() > 128 ? 1 : 0;
  }
  return saturated * 64 * 4 > picture.width() * picture.height();  // a quarter of the points
}

void ProgramStatusPreviewTest::theStatusBarTellsTheLastShot() {
  DesktopSession session({.windowManager = true});
  QVERIFY2(session.ready(), qPrintable(session.error()));
  const QString shots = session.env().root() + "/shots/";
  QVERIFY(QDir().mkpath(shots));
  session.writeSettings({{"Camera", "test"}, {"OftenIndex", "1"}, {"BackupSwitch", "On"}, {"Path", shots},
                         {"NameStyle", "Sortable"}});
  const QString window = startMainWindow(session);
  QVERIFY(!window.isEmpty());
  // "Last shot: 16:22:33, SS 2026-12-12 16-22-33.JPG", naming a shot in the folder, at the
  // time its name tells.
  QString text;
  QString named;
  QVERIFY2(DesktopSession::waitFor([&] {
    text = statusBarText(session, window);
    for (const QString& shot : QDir(shots).entryList({"SS *.JPG"}, QDir::Files)) {
      const QString time = shot.mid(14, 8).replace('-', ':');
      if (ShowsText(text, "Last shot: " + time + ", " + shot)) named = shot;
    }
    return !named.isEmpty();
  }, 90), qPrintable(text));
}

void ProgramStatusPreviewTest::aMissingFolderIsNamedInItsBoxAndInTheStatusBar() {
  DesktopSession session({.windowManager = true});
  QVERIFY2(session.ready(), qPrintable(session.error()));
  // A path the screen shows plainly (no random letters of a temporary folder).
  const QString gone = "/media/usb-tarnwick/shots/";
  QVERIFY(!QFileInfo::exists(gone));
  session.writeSettings({{"Camera", "test"}, {"OftenIndex", "1"}, {"BackupSwitch", "On"}, {"Path", gone}});
  const QString window = startMainWindow(session);
  QVERIFY(!window.isEmpty());
  QVERIFY(DesktopSession::waitFor([&] { return session.boxes("Tarnwick").size() == 1; }, 60));
  const QString box = session.boxes("Tarnwick").first();
  QString text;
  QVERIFY2(DesktopSession::waitFor([&] {
    text = ScreenText(session.windowPicture(box));
    return ShowsText(text, "Folder does not exist") && ShowsText(text, gone);
  }), qPrintable(text));
  QVERIFY2(DesktopSession::waitFor([&] {
    text = statusBarText(session, window);
    return QRegularExpression("^\\d\\d:\\d\\d:\\d\\d:").match(text).hasMatch() &&
           ShowsText(text, ": Folder does not exist: " + gone);
  }, 30), qPrintable(text));
}

void ProgramStatusPreviewTest::thePreviewMovesWithTheTestPicture() {
  DesktopSession session({.windowManager = true});
  QVERIFY2(session.ready(), qPrintable(session.error()));
  session.writeSettings({{"Camera", "test"}, {"BackupSwitch", "Off"}, {"Path", session.env().root() + "/"}});
  const QString window = startMainWindow(session);
  QVERIFY(!window.isEmpty());
  const qint64 pid = session.run("xdotool", {"getwindowpid", window}).toLongLong();
  QVERIFY(DesktopSession::streamingThreads(pid).isEmpty());
  const QString preview = openPreview(session, window);
  QVERIFY(!preview.isEmpty());
  QImage first;
  QVERIFY(DesktopSession::waitFor([&] { return colourful(first = session.windowPicture(preview)); }, 60));
  QImage later;
  QVERIFY(DesktopSession::waitFor([&] {
    later = session.windowPicture(preview);
    return colourful(later) && later != first;
  }, 30));
  QVERIFY(!DesktopSession::streamingThreads(pid).isEmpty());
  // Escape closes it, and the camera goes with it.
  session.run("xdotool", {"windowactivate", "--sync", preview, "key", "Escape"});
  QVERIFY(DesktopSession::waitFor([&] { return session.visibleWindows("Tarnwick Preview").isEmpty(); }));
  QVERIFY2(DesktopSession::waitFor([&] { return DesktopSession::streamingThreads(pid).isEmpty(); }, 30),
           qPrintable(DesktopSession::streamingThreads(pid).join(", ")));
}

void ProgramStatusPreviewTest::thePreviewSurvivesASilentCamera() {
  MjpegServer camera({.silent = true, .lifetime = 300s});
  QVERIFY(!camera.url().isEmpty());
  DesktopSession session({.windowManager = true});
  QVERIFY2(session.ready(), qPrintable(session.error()));
  session.writeSettings({{"Camera", camera.url()}, {"BackupSwitch", "Off"}, {"Path", session.env().root() + "/"}});
  QProcess* program = nullptr;
  const QString window = startMainWindow(session, &program);
  QVERIFY(!window.isEmpty());
  const QString preview = openPreview(session, window);
  QVERIFY(!preview.isEmpty());
  // The reason shows in the preview itself, no box opens, and after the silence the camera
  // is opened afresh.
  QString text;
  QVERIFY2(DesktopSession::waitFor([&] {
    text = ScreenText(session.windowPicture(preview));
    return ShowsText(text, "No picture from the camera");
  }, 60), qPrintable(text));
  QVERIFY(DesktopSession::waitFor([&] { return camera.connections() >= 2; }, 60));
  QVERIFY(session.boxes("Tarnwick").isEmpty());
  QVERIFY(session.boxes("Application Error").isEmpty());
  QCOMPARE(session.visibleWindows("Tarnwick Preview"), QStringList{preview});
  // The window still answers: a second start finds the first one answering, brings its
  // window forward and ends; closing the window, with the preview still waiting for a
  // picture, ends the program.
  QProcess* second = session.startProgram();
  QVERIFY(second->waitForFinished(30000));
  QCOMPARE(second->exitCode(), 0);
  QCOMPARE(session.visibleWindows("Tarnwick"), QStringList{window});
  QVERIFY(session.closeWithKeys(window, program));
  QCOMPARE(program->exitCode(), 0);
  QVERIFY(DesktopSession::waitFor([&] { return camera.endedConnections() == camera.connections(); }, 30));
}

void ProgramStatusPreviewTest::aShotWhileThePreviewIsOpenSharesTheCamera() {
  MjpegServer camera({.colour = Qt::darkCyan, .fps = 15, .lifetime = 300s});
  QVERIFY(!camera.url().isEmpty());
  DesktopSession session({.windowManager = true});
  QVERIFY2(session.ready(), qPrintable(session.error()));
  const QString shots = session.env().root() + "/shots/";
  QVERIFY(QDir().mkpath(shots));
  session.writeSettings({{"Camera", camera.url()}, {"OftenIndex", "1"}, {"BackupSwitch", "Off"}, {"Path", shots}});
  const QString window = startMainWindow(session);
  QVERIFY(!window.isEmpty());
  const QString preview = openPreview(session, window);
  QVERIFY(!preview.isEmpty());
  QVERIFY(DesktopSession::waitFor([&] { return colourful(session.windowPicture(preview)); }, 60));
  QCOMPARE(camera.connections(), 1);

  // "Turn On" (120, 6855, 7800, 405 twips): shots every 5 seconds while the preview runs.
  session.clickInDesign(window, QPoint(268, 470));
  const auto files = [&] { return QDir(shots).entryList(QDir::Files); };
  QVERIFY(DesktopSession::waitFor([&] { return files().size() >= 2; }, 60));
  QCOMPARE(camera.connections(), 1);
  QCOMPARE(camera.endedConnections(), 0);
  QVERIFY(session.boxes("Tarnwick").isEmpty());

  // Closed, the preview lets the camera go; the next shot opens it as usual.
  session.run("xdotool", {"windowactivate", "--sync", preview, "key", "Escape"});
  QVERIFY(DesktopSession::waitFor([&] { return camera.endedConnections() == 1; }, 30));
  const qsizetype before = files().size();
  QVERIFY(DesktopSession::waitFor([&] { return files().size() > before && camera.connections() >= 2; }, 60));
}

QTEST_GUILESS_MAIN(ProgramStatusPreviewTest)
#include "test_program_status_preview.moc"
