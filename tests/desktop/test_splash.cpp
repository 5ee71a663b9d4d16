/*
 * Checks the Splash window. splashGeometry lays the window out in twips from the picture size, and
 * SplashShow shows the first picture by name in a frame with a Check1 box underneath. SplashShow
 * returns only once the window is hidden again, storing the box's state as the ShowAgain setting.
 * It shows nothing when the setting says so, when no Splash folder is found, or when no usable
 * picture comes first. Pause keeps handling events for the given number of seconds.
 */
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include "core/settings.h"
#include "core/twips.h"
#include "desktop/splash.h"
#include "support/test_env.h"

using settings::Key;

namespace {

void writePicture(const QString& path, QSize size, QColor colour) {
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(colour);
  QVERIFY(picture.save(path));
}

// Counts how often the window is shown.
class ShowCounter : public QObject {
 public:
  int shows = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) ++shows;
    return false;
  }
};

}  // namespace

class SplashTest : public QObject {
  Q_OBJECT

 private slots:
  void geometryInTwips_data();
  void geometryInTwips();
  void showsTheFirstPictureFramedWithTheBox_data();
  void showsTheFirstPictureFramedWithTheBox();
  void noSplash_data();
  void noSplash();
  void noFolderFoundShowsNothing();
  void pauseHandlesEventsUntilTheTimeHasPassed();
};

void SplashTest::geometryInTwips_data() {
  QTest::addColumn<QSize>("picture");
  QTest::addColumn<QList<int>>("expected");  // width, height, Check1 top, right line, bottom line
  // Width is 15 twips a pixel (300 → 4500), and height adds a 20-pixel strip (220 × 15 = 3300).
  // Check1's top is 95 twips above the picture's bottom (3000 − 95 = 2905), and the frame lines
  // lie 10 twips inside the right and bottom edges.
  QTest::newRow("300x200") << QSize(300, 200) << QList<int>{4500, 3300, 2905, 4490, 3290};
  QTest::newRow("640x480") << QSize(640, 480) << QList<int>{9600, 7500, 7105, 9590, 7490};
}

void SplashTest::geometryInTwips() {
  QFETCH(QSize, picture);
  QFETCH(QList<int>, expected);
  const SplashGeometry g = splashGeometry(picture);
  QCOMPARE((QList<int>{g.width, g.height, g.checkTop, g.rightLine, g.bottomLine}), expected);
  QCOMPARE(TwipsToPixels(2905), 194);  // 193.67 pixels rounds to the nearest
}

void SplashTest::showsTheFirstPictureFramedWithTheBox_data() {
  QTest::addColumn<int>("clicks");
  QTest::addColumn<QString>("showAgain");
  // One click ticks the box and stores "1"; a second click unticks it and stores "0".
  QTest::newRow("ticked") << 1 << "1";
  QTest::newRow("ticked and unticked") << 2 << "0";
}

void SplashTest::showsTheFirstPictureFramedWithTheBox() {
  QFETCH(int, clicks);
  QFETCH(QString, showAgain);
  TestEnvironment env;
  // The splash pictures go in env.root()/program/Splash; "a.png" comes before "b.png" by name.
  QDir(env.root()).mkpath("program/Splash");
  writePicture(env.root() + "/program/Splash/a.png", QSize(300, 200), Qt::red);
  writePicture(env.root() + "/program/Splash/b.png", QSize(50, 50), Qt::green);
  Splash splash(env.root() + "/program/Splash", 0.5);

  // Looks at the window while it is up, and clicks the box as a person would.
  bool wasVisible = false;
  QString title;
  QRect geometry, check1;
  int line3 = -1, line4 = -1;
  QImage shot;
  // Runs once the event loop inside SplashShow picks it up, so everything is read while the window
  // is up.
  QTimer::singleShot(0, &splash, [&] {
    wasVisible = splash.isVisible();
    title = splash.windowTitle();
    geometry = splash.geometry();
    auto* box = splash.findChild<QCheckBox*>("Check1");
    check1 = box->geometry();
    line3 = splash.findChild<QWidget*>("Line3")->x();
    line4 = splash.findChild<QWidget*>("Line4")->y();
    shot = splash.grab().toImage();
    // x = 8 hits the box's left end, where the tick mark is.
    for (int i = 0; i < clicks; ++i) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
  });

  splash.SplashShow();

  QVERIFY(wasVisible);
  // Only after the window is hidden again does SplashShow return.
  QVERIFY(!splash.isVisible());
  QCOMPARE(title, QString("Tarnwick"));
  // 300 × 220 is the picture plus the 20-pixel strip.
  QCOMPARE(geometry.size(), QSize(300, 220));
  // The window's frame is centred on its screen to within 2 pixels.
  QVERIFY((splash.frameGeometry().center() - splash.screen()->geometry().center()).manhattanLength() <= 2);
  // Top 194 is TwipsToPixels(2905).
  QCOMPARE(check1, QRect(8, 194, 281, 25));
  // 4490 twips is 299.33 pixels and 3290 is 219.33, both rounding down to the last pixel column
  // and row.
  QCOMPARE(line3, 299);
  QCOMPARE(line4, 219);
  QCOMPARE(shot.size(), QSize(300, 220));
  QCOMPARE(QColor(shot.pixel(150, 100)), QColor(Qt::red));    // the first picture by name
  QCOMPARE(QColor(shot.pixel(295, 205)), QColor(Qt::white));  // the strip below it
  QCOMPARE(QColor(shot.pixel(285, 206)), QColor(Qt::white));  // the box, past its caption
  QCOMPARE(QColor(shot.pixel(0, 100)), QColor(Qt::black));    // left frame line
  QCOMPARE(QColor(shot.pixel(299, 100)), QColor(Qt::black));  // right frame line
  QCOMPARE(settings::GetSetting(Key::ShowAgain), showAgain);
}

void SplashTest::noSplash_data() {
  QTest::addColumn<QString>("showAgain");  // "" leaves the setting absent
  QTest::addColumn<QStringList>("files");  // in the Splash folder; "-" means no folder
  // Both "1" and "2.5" stop the splash, even with a good picture.
  QTest::newRow("ShowAgain 1") << "1" << QStringList{"a.png"};
  QTest::newRow("ShowAgain 2.5") << "2.5" << QStringList{"a.png"};
  QTest::newRow("no folder") << "" << QStringList{"-"};
  // A hidden file and a subfolder give no picture to show.
  QTest::newRow("only a hidden file and a folder") << "0" << QStringList{".hidden.png", "sub/"};
  // A first file that is no picture stops the splash, even though "b.png" would load.
  QTest::newRow("first file is no picture") << "" << QStringList{"a.png=text", "b.png"};
}

void SplashTest::noSplash() {
  QFETCH(QString, showAgain);
  QFETCH(QStringList, files);
  TestEnvironment env;
  // The "" rows leave ShowAgain unstored.
  if (!showAgain.isEmpty()) settings::SaveSetting(Key::ShowAgain, showAgain);
  const QString folder = env.root() + "/program/Splash/";
  // The program folder exists even in rows where the Splash folder does not.
  QDir().mkpath(env.root() + "/program");
  for (const QString& file : files) {
    if (file == "-") continue;
    QDir().mkpath(folder);
    if (file.endsWith('/')) {
      QDir().mkpath(folder + file);
    } else if (file.endsWith("=text")) {
      // chopped(5) drops "=text", so the file is named "a.png".
      QFile text(folder + file.chopped(5));
      QVERIFY(text.open(QIODevice::WriteOnly));
      text.write("no picture here\n");
    } else {
      writePicture(folder + file, QSize(300, 200), Qt::red);
    }
  }
  Splash splash(env.root() + "/program/Splash", 0.5);
  ShowCounter counter;
  // Counting Show events also catches a window that was shown and hidden again before the check.
  splash.installEventFilter(&counter);

  splash.SplashShow();

  QCOMPARE(counter.shows, 0);
  QVERIFY(!splash.isVisible());
}

// No "Splash" folder anywhere is not the current folder, whatever pictures it holds.
void SplashTest::noFolderFoundShowsNothing() {
  TestEnvironment env;
  writePicture(env.root() + "/a.png", QSize(300, 200), Qt::red);
  const QString current = QDir::currentPath();
  QVERIFY(QDir::setCurrent(env.root()));
  // An empty folder makes Splash look for a Splash folder; the current folder holds a picture but
  // no Splash folder.
  Splash splash(QString(), 0.5);
  ShowCounter counter;
  splash.installEventFilter(&counter);

  splash.SplashShow();

  // The current folder is restored before the check, because a failing QCOMPARE returns at once.
  QDir::setCurrent(current);
  QCOMPARE(counter.shows, 0);
}

void SplashTest::pauseHandlesEventsUntilTheTimeHasPassed() {
  bool handled = false;
  // Posted before the pause, so it runs only if Pause handles events.
  QTimer::singleShot(0, [&] { handled = true; });
  QElapsedTimer clock;
  clock.start();
  Splash::Pause(0.3);
  QVERIFY(handled);
  // Pause(0.3) lasts at least 300 ms.
  QVERIFY(clock.elapsed() >= 300);
}

QTEST_MAIN(SplashTest)
#include "test_splash.moc"
