/*
 * Drives LastShotWindow with real bitmap files in a fresh TestEnvironment folder and reads back
 * what its "Picture" and "Caption" labels show. The tests check that the window picks the newest
 * shot by shot name and ignores newer files that are not shots, that it switches to each path
 * given to showShot, that it scales the picture to fit its label while keeping proportions, and
 * that it says so when the folder holds no shot. Results are awaited with QTRY_ macros of up to 20
 * seconds, so the window may load after show() returns.
 */
#include <QLabel>
#include <QtTest>

#include "output/last_shot_window.h"
#include "output/shot_name.h"
#include "support/test_env.h"

namespace {

// The file is reopened because setFileTime works only on an open file; the modification time is
// set after saving so that saving does not overwrite it.
bool WritePicture(const QString& path, const QColor& colour, const QSize& size, const QDateTime& written) {
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(colour);
  if (!picture.save(path, "BMP")) return false;
  QFile file(path);
  return file.open(QIODevice::ReadWrite) && file.setFileTime(written, QFileDevice::FileModificationTime);
}

// The colour in the middle of what the window shows.
QColor ShownColour(const LastShotWindow& window) {
  const QPixmap shown = Control<QLabel>(window, "Picture")->pixmap();
  // An empty pixmap gives an invalid colour, which never equals the expected one, so QTRY keeps
  // waiting.
  if (shown.isNull()) return {};
  const QImage picture = shown.toImage();
  return picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

QString Caption(const LastShotWindow& window) { return Control<QLabel>(window, "Caption")->text(); }

const QDateTime kMorning(QDate(2026, 12, 12), QTime(9, 5, 7));

}  // namespace

class LastShotWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void showsTheNewestShotScaledToFit();
  void followsEachNewShot();
  void saysWhenThereIsNoShot();
};

void LastShotWindowTest::showsTheNewestShotScaledToFit() {
  TestEnvironment env;
  const QString folder = env.root();
  // Ten minutes in the past, so every modification time set below lies before now.
  const QDateTime base = QDateTime::currentDateTime().addSecs(-600);
  const QString newest = SortableShotBaseName(kMorning) + ".BMP";
  // The red shot's name is one minute older than the blue one's, and so is its file time.
  QVERIFY(WritePicture(folder + "/" + SortableShotBaseName(kMorning.addSecs(-60)) + ".BMP", Qt::red, {64, 48}, base));
  QVERIFY(WritePicture(folder + "/" + newest, Qt::blue, {1920, 1080}, base.addSecs(60)));
  // Newer files that are not shots do not count.
  QVERIFY(WritePicture(folder + "/SS notes.BMP", Qt::green, {64, 48}, base.addSecs(120)));
  QVERIFY(WritePicture(folder + "/holiday.BMP", Qt::green, {64, 48}, base.addSecs(180)));

  LastShotWindow window(folder);
  window.show();
  QTRY_COMPARE_WITH_TIMEOUT(ShownColour(window), QColor(Qt::blue), 20000);
  QCOMPARE(Caption(window), newest + "\n" + DateTimeText(kMorning, QLocale()));
  // The whole picture, its proportions kept, inside the room it has.
  const QLabel* label = Control<QLabel>(window, "Picture");
  const QSize shown = label->pixmap().size();
  QVERIFY2(shown.width() <= label->width() && shown.height() <= label->height(),
           qPrintable(QString("%1x%2 in %3x%4").arg(shown.width()).arg(shown.height()).arg(label->width()).arg(label->height())));
  // The scaled picture fills the label in at least one direction, so it is as large as it can be.
  QVERIFY(shown.width() == label->width() || shown.height() == label->height());
  // Keeps the 16:9 proportion, 1920 / 1080 ≈ 1.778, within 0.02.
  QVERIFY(qAbs(double(shown.width()) / shown.height() - 1920.0 / 1080) < 0.02);
  // A larger window shows it larger.
  window.resize(720, 640);
  QTRY_VERIFY(label->pixmap().width() > shown.width());
}

void LastShotWindowTest::followsEachNewShot() {
  TestEnvironment env;
  const QString first = env.root() + "/" + SortableShotBaseName(kMorning) + ".BMP";
  QVERIFY(WritePicture(first, Qt::red, {320, 240}, QDateTime::currentDateTime()));
  LastShotWindow window(env.root());
  window.show();
  QTRY_COMPARE_WITH_TIMEOUT(ShownColour(window), QColor(Qt::red), 20000);
  for (const QColor& colour : {QColor(Qt::blue), QColor(Qt::yellow)}) {
    const QDateTime taken = kMorning.addSecs(colour == Qt::blue ? 5 : 10);
    const QString path = env.root() + "/" + SortableShotBaseName(taken) + ".BMP";
    QVERIFY(WritePicture(path, colour, {320, 240}, QDateTime::currentDateTime()));
    // The window is told of each new shot, and its caption then follows that shot's name and time.
    window.showShot(path);
    QTRY_COMPARE_WITH_TIMEOUT(ShownColour(window), colour, 20000);
    QCOMPARE(Caption(window), QFileInfo(path).fileName() + "\n" + DateTimeText(taken, QLocale()));
  }
}

void LastShotWindowTest::saysWhenThereIsNoShot() {
  TestEnvironment env;
  LastShotWindow window(env.root());
  window.show();
  // With an empty folder the caption names the folder, and the picture stays empty.
  QTRY_COMPARE_WITH_TIMEOUT(Caption(window), "There is no shot in " + env.root() + " yet.", 20000);
  QVERIFY(Control<QLabel>(window, "Picture")->pixmap().isNull());
}

QTEST_MAIN(LastShotWindowTest)
#include "test_last_shot_window.moc"
