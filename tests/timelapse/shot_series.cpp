#include "shot_series.h"

#include <QFile>
#include <QImage>
#include <QLocale>

#include "output/shot_name.h"

namespace {

// Four levels a channel, far enough apart to survive lossy video coding: 64 colours.
constexpr int kLevels[] = {64, 128, 192, 255};
constexpr int kTolerance = 28;

// The level a channel's value is near, or -1.
int LevelOf(int value) {
  for (int level = 0; level < 4; ++level) {
    if (qAbs(value - kLevels[level]) <= kTolerance) return level;
  }
  return -1;
}

// Every shot with a name that tells its time has the same modification time, so that only
// the name can put it in its place.
const QDateTime kWritten(QDate(2027, 2, 1), QTime(12, 0, 0));

bool WriteFile(const QString& path, const QByteArray& bytes, const QDateTime& modified) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() &&
         file.setFileTime(modified, QFileDevice::FileModificationTime);
}

bool WriteImage(const QString& path, const QImage& image, const char* format,
                const QDateTime& modified) {
  if (!image.save(path, format, 95)) return false;
  QFile file(path);
  return file.open(QIODevice::ReadWrite) &&
         file.setFileTime(modified, QFileDevice::FileModificationTime);
}

}  // namespace

QColor ShotSeries::FrameColour(int frame) {
  return QColor(kLevels[frame / 16 % 4], kLevels[frame / 4 % 4], kLevels[frame % 4]);
}

int ShotSeries::FrameOfColour(const QColor& colour) {
  const int red = LevelOf(colour.red());
  const int green = LevelOf(colour.green());
  const int blue = LevelOf(colour.blue());
  if (red < 0 || green < 0 || blue < 0) return -1;
  return red * 16 + green * 4 + blue;
}

QDateTime ShotSeries::FrameTime(int frame) {
  // Frame 30 is the second shot in frame 29's second.
  const int step = frame >= 30 ? frame - 1 : frame;
  return QDateTime(QDate(2026, 12, 31), QTime(20, 0, 0)).addSecs(step * 600);
}

bool ShotSeries::Write(const QString& folder) {
  const QLocale usa("en_US");
  for (int frame = 0; frame < kFrames; ++frame) {
    const QDateTime when = FrameTime(frame);
    // Frame 30 shares frame 29's name.
    const bool regional = frame % 2 == 0 && frame != 30;
    const QString base = regional ? ShotBaseName(when, usa) : SortableShotBaseName(when);
    const bool bitmap = frame % 7 == 0;
    QString name = base + (frame == 30 ? " (2)" : "") + (bitmap ? ".BMP" : ".JPG");
    QDateTime modified = kWritten;
    if (frame == 20) {
      name = "holiday.JPG";
      modified = when;
    }
    // The copy is written after the first shot of its second.
    if (frame == 29) modified = kWritten.addSecs(-1);
    QImage image(IsWide(frame) ? kWideSize : kCommonSize, QImage::Format_RGB32);
    image.fill(FrameColour(frame));
    if (!WriteImage(JoinFolder(folder, name), image, bitmap ? "bmp" : "jpeg", modified)) {
      return false;
    }
  }
  QImage white(kCommonSize, QImage::Format_RGB32);
  white.fill(Qt::white);
  const QDateTime between = FrameTime(12).addSecs(300);
  return WriteFile(JoinFolder(folder, SortableShotBaseName(between) + ".JPG"),
                   QByteArray("\xff\xd8 this is no picture"), kWritten) &&
         WriteImage(JoinFolder(folder, "picture.jpg"), white, "jpeg", between) &&
         WriteFile(JoinFolder(folder, "notes.txt"), "not a shot", between);
}
