#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "support/desktop_session.h"

namespace {

// A copy of the program in a folder with a blank in its name, with the optional files
// that a test puts beside it.
class ProgramCopy {
 public:
  ProgramCopy() : binary_(dir_.filePath("Program Folder/tarnwick-portable")) {
    QDir().mkpath(QFileInfo(binary_).path());
    copied_ = QFile::copy(qEnvironmentVariable("TARNWICK_BINARY"), binary_);
  }

  bool ready() const { return copied_; }
  QString binary() const { return binary_; }

  bool addFile(const QString& relativePath, const QByteArray& content) {
    const QString path = QFileInfo(binary_).path() + "/" + relativePath;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
  }

 private:
  QTemporaryDir dir_;
  QString binary_;
  bool copied_ = false;
};

// The main window: the 536x529 design area below a menu bar, above the status bar.
constexpr int kMainWidth = 536;
constexpr int kDesignHeight = 529;

QByteArray png(QSize size, const QColor& colour) {
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return bytes;
}

}  // namespace

// The real program with its optional files beside it: splash picture, skin, and the
// start-with-the-desktop entry that names the copy.
class ProgramOptionalFilesTest : public QObject {
  Q_OBJECT

 private slots:
  void splash_data();
  void splash();
  void skin_data();
  void skin();
  void check3WritesTheEntryForTheCopy();

 private:
  static QSize windowSize(DesktopSession& session, const QString& window);
  static QStringList windowsOfSize(DesktopSession& session, QSize size);
  static QStringList mainWindows(DesktopSession& session);
  static QString startAndFindMainWindow(DesktopSession& session, const ProgramCopy& copy);
};

QSize ProgramOptionalFilesTest::windowSize(DesktopSession& session, const QString& window) {
  const QString info = session.run("xwininfo", {"-id", window});
  const auto number = [&info](const char* label) {
    return QRegularExpression(QString(label) + ":\\s+(\\d+)").match(info).captured(1).toInt();
  };
  return {number("Width"), number("Height")};
}

// The visible windows titled "Tarnwick" (the main window and the splash) of that size.
QStringList ProgramOptionalFilesTest::windowsOfSize(DesktopSession& session, QSize size) {
  QStringList found;
  for (const QString& window : session.visibleWindows("Tarnwick")) {
    if (windowSize(session, window) == size) found << window;
  }
  return found;
}

QStringList ProgramOptionalFilesTest::mainWindows(DesktopSession& session) {
  QStringList found;
  for (const QString& window : session.visibleWindows("Tarnwick")) {
    const QSize size = windowSize(session, window);
    if (size.width() == kMainWidth && size.height() > kDesignHeight) found << window;
  }
  return found;
}

QString ProgramOptionalFilesTest::startAndFindMainWindow(DesktopSession& session, const ProgramCopy& copy) {
  session.startProgram(copy.binary());
  QString window;
  DesktopSession::waitFor([&] {
    window = mainWindows(session).value(0);
    return !window.isEmpty();
  });
  return window;
}

void ProgramOptionalFilesTest::splash_data() {
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<QString>("showAgain");
  QTest::addColumn<bool>("shown");
  const QByteArray picture = png(QSize(300, 200), Qt::darkCyan);
  QTest::newRow("a picture") << picture << "" << true;
  QTest::newRow("a picture, hidden at later starts") << picture << "1" << false;
  QTest::newRow("a text file named like a picture") << QByteArray("not a picture\n") << "" << false;
}

void ProgramOptionalFilesTest::splash() {
  QFETCH(QByteArray, content);
  QFETCH(QString, showAgain);
  QFETCH(bool, shown);
  ProgramCopy copy;
  QVERIFY(copy.ready());
  QVERIFY(copy.addFile("Splash/a.png", content));
  // A window manager, to see which windows it frames.
  DesktopSession session({.windowManager = true});
  QVERIFY2(session.ready(), qPrintable(session.error()));
  session.writeSettings({{"BackupSwitch", "Off"}});
  if (!showAgain.isEmpty()) session.writeSettings({{"ShowAgain", showAgain}});
  session.startProgram(copy.binary());

  // The picture and a 300-twip (20-pixel) strip for the box below it.
  const QSize splashSize(300, 220);
  bool splashSeen = false;
  bool mainWhileSplash = false;
  QElapsedTimer splashTime;
  qint64 splashShownMs = 0;
  QString splashFrame;
  const bool mainCame = DesktopSession::waitFor([&] {
    const QString splashWindow = windowsOfSize(session, splashSize).value(0);
    const bool splashVisible = !splashWindow.isEmpty();
    if (splashVisible) splashFrame = session.run("xprop", {"-id", splashWindow, "_NET_FRAME_EXTENTS"});
    const bool mainVisible = !mainWindows(session).isEmpty();
    if (splashVisible && !splashSeen) splashTime.start();
    if (splashVisible) splashShownMs = splashTime.elapsed();
    splashSeen = splashSeen || splashVisible;
    mainWhileSplash = mainWhileSplash || (splashVisible && mainVisible);
    return mainVisible;
  }, 40);
  QVERIFY(mainCame);
  QCOMPARE(splashSeen, shown);
  QVERIFY(!mainWhileSplash);
  QVERIFY(windowsOfSize(session, splashSize).isEmpty());
  if (!shown) return;
  // Shown for about four seconds; the polling may notice it late, never early.
  QVERIFY2(splashShownMs >= 3000, qPrintable(QString::number(splashShownMs)));
  // No border: the window manager gives it no frame.
  QVERIFY2(splashFrame.endsWith("= 0, 0, 0, 0"), qPrintable(splashFrame));
}

void ProgramOptionalFilesTest::skin_data() {
  QTest::addColumn<QByteArray>("skin");
  QTest::addColumn<QColor>("background");
  QTest::newRow("no skin") << QByteArray() << QColor(Qt::white);
  QTest::newRow("a skin") << QByteArray("#Form1 { background-color: rgb(200, 40, 160); }\n") << QColor(200, 40, 160);
}

void ProgramOptionalFilesTest::skin() {
  QFETCH(QByteArray, skin);
  QFETCH(QColor, background);
  ProgramCopy copy;
  QVERIFY(copy.ready());
  if (!skin.isEmpty()) QVERIFY(copy.addFile("x/o.cjs", skin));
  DesktopSession session;
  QVERIFY2(session.ready(), qPrintable(session.error()));
  session.writeSettings({{"BackupSwitch", "Off"}});
  const QString window = startAndFindMainWindow(session, copy);
  QVERIFY(!window.isEmpty());
  // Above the first frame, below the menu bar (the design area is the 529 pixels above the
  // status bar), the window's own background shows.
  QColor seen;
  const bool painted = DesktopSession::waitFor([&] {
    const QImage picture = session.windowPicture(window);
    seen = picture.isNull() ? QColor()
                            : picture.pixelColor(3, picture.height() - kDesignHeight - DesktopSession::kStatusBarHeight + 3);
    return seen == background;
  });
  QVERIFY2(painted, qPrintable(seen.name()));
}

void ProgramOptionalFilesTest::check3WritesTheEntryForTheCopy() {
  ProgramCopy copy;
  QVERIFY(copy.ready());
  DesktopSession session;
  QVERIFY2(session.ready(), qPrintable(session.error()));
  session.writeSettings({{"BackupSwitch", "Off"}});
  const QString window = startAndFindMainWindow(session, copy);
  QVERIFY(!window.isEmpty());

  // Check3's box: Frame6 at (120, 5970) twips, Check3 at (240, 300) inside it, 15 twips a
  // pixel, in the design area below the menu bar.
  const auto clickCheck3 = [&] {
    session.clickInDesign(window, QPoint(120 / 15 + 240 / 15 + 8, 5970 / 15 + 300 / 15 + 9));
  };
  const QString entry = session.env().configHome() + "/autostart/tarnwick-portable.desktop";
  clickCheck3();
  QVERIFY(DesktopSession::waitFor([&] { return QFileInfo::exists(entry); }));
  QFile file(entry);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
  QVERIFY2(lines.contains("Exec=\"" + copy.binary() + "\""), qPrintable(lines.join('|')));
  QCOMPARE(session.env().storedSetting("Windows Startup"), QString("On"));

  clickCheck3();
  QVERIFY(DesktopSession::waitFor([&] { return !QFileInfo::exists(entry); }));
}

QTEST_GUILESS_MAIN(ProgramOptionalFilesTest)
#include "test_program_optional_files.moc"
