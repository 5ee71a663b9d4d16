/*
 * Exercises the image writers: SaveJpegFile and SavePicture either write a picture or throw
 * AppError, WriteImageFile reports a failure as an optional WriteFailure, and
 * RemoveStaleTemporaryFiles clears leftover hidden ".part" files. Each test works under a fresh
 * TestEnvironment root and then lists the folder, so a check fails if a write leaves a stray
 * temporary file or replaces an existing one. FullFolder makes a nearly full disk, either with a
 * small tmpfs mount or with a file size limit on the whole process, and its destructor undoes
 * that. The clean-up tests plant names that must and must not match, then compare the count
 * removed with what is left.
 */
#include <QImageReader>
#include <QtTest>

#include "core/error_report.h"
#include "output/image_file.h"
#include "output/shot_encoding.h"
#include "support/test_env.h"

#include <sys/mount.h>
#include <sys/resource.h>

#include <csignal>

namespace {

// A picture with detail, so that the JPEG quality shows in the file size.
QImage Picture() {
  // Each channel follows x, y or x XOR y, so neighbouring pixels differ and compression cannot
  // flatten the image; at (10, 20) the colour is (70, 260 % 256 = 4, (10 ^ 20 = 30) * 5 = 150).
  QImage picture(320, 240, QImage::Format_RGB888);
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      picture.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, ((x ^ y) * 5) % 256));
    }
  }
  return picture;
}

QByteArray Contents(const QString& path) {
  QFile file(path);
  // A missing or unreadable file gives an empty array, so a comparison with the expected contents
  // fails instead of throwing.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList Entries(const QString& folder) {
  // Hidden is included so that dot-named temporary files left behind show up in the listings;
  // subfolders are not listed.
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

quint32 LittleEndian(const QByteArray& bytes, int offset, int size) {
  quint32 value = 0;
  // Reads from the last byte down to the first, so the first byte ends up lowest: the bytes 40 01
  // 00 00 give 0x140 = 320.
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | quint8(bytes.at(offset + i));
  return value;
}

// A folder where every write runs out of room after `room` bytes: a small file system of
// its own where the machine lets the test mount one, else a file size limit on the process.
class FullFolder {
 public:
  FullFolder(const QString& path, qint64 room) : path_(path) {
    QDir().mkpath(path);
    // The file system gets 64 KiB more than `room`, and the filler below takes exactly those 64
    // KiB; with room 8192 the option reads size=73728.
    const QByteArray options = "size=" + QByteArray::number(room + 64 * 1024);
    // When mount fails, for example without the rights to mount, mounted_ stays false and the code
    // falls through to the file size limit below.
    mounted_ = ::mount("tarnwick-test", QFile::encodeName(path).constData(), "tmpfs", 0,
                       options.constData()) == 0;
    if (mounted_) {
      // Taken up but for `room`, as a disk that is nearly full.
      QFile filler(path + "/.filler");
      filler.open(QIODevice::WriteOnly);
      filler.write(QByteArray(64 * 1024, 'x'));
      // Returning here leaves saved_ zeroed, but the destructor restores it only when nothing was
      // mounted.
      return;
    }
    // A write past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; with the signal
    // ignored, the write fails with an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    // Only the soft limit is lowered, and it covers every file this process writes, not just those
    // in `path`.
    limit.rlim_cur = static_cast<rlim_t>(room);
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Undoes whichever of the two setups the constructor chose, so later tests write without a
  // limit.
  ~FullFolder() {
    if (mounted_) {
      ::umount(QFile::encodeName(path_).constData());
    } else {
      ::setrlimit(RLIMIT_FSIZE, &saved_);
    }
  }
  // The system's reason for a write that does not fit.
  QString reason() const { return mounted_ ? "No space left on device" : "File too large"; }
  // The names in the folder but the filler.
  QStringList entries() const {
    QStringList names = Entries(path_);
    names.removeAll(".filler");
    return names;
  }

 private:
  QString path_;
  // Decides which reason reason() gives and how the destructor cleans up.
  bool mounted_ = false;
  rlimit saved_{};
};

}  // namespace

class ImageFileTest : public QObject {
  Q_OBJECT

 private slots:
  void jpegQualityDecidesTheSize();
  void bmpIsAnUncompressedWindowsBitmap();
  void neverReplacesAnEarlierFile();
  void failuresLeaveNothingBehind_data();
  void failuresLeaveNothingBehind();
  void aFullDiskLeavesNothingBehind_data();
  void aFullDiskLeavesNothingBehind();
  void staleTemporaryFilesOfThisProgramOnly();
  void staleTemporaryFilmsOfEndedWritersOnly();
};

void ImageFileTest::jpegQualityDecidesTheSize() {
  TestEnvironment env;
  // The names use an upper-case extension, and the final listing expects them exactly as written.
  const QString low = env.root() + "/low.JPG";
  const QString high = env.root() + "/high.JPG";
  SaveJpegFile(Picture(), low, 20);
  SaveJpegFile(Picture(), high, 95);
  QCOMPARE(QImageReader(low).format(), QByteArray("jpeg"));
  QCOMPARE(QImage(high).size(), QSize(320, 240));
  const qint64 lowSize = QFileInfo(low).size();
  const qint64 highSize = QFileInfo(high).size();
  // Quality 20 must produce less than half the bytes of quality 95; if not, the message gives both
  // sizes.
  QVERIFY2(lowSize * 2 < highSize, qPrintable(QString("%1 vs %2").arg(lowSize).arg(highSize)));
  // Only the two finished files may be left, so no temporary file may remain after a successful
  // write.
  QCOMPARE(Entries(env.root()), QStringList({"high.JPG", "low.JPG"}));
}

void ImageFileTest::bmpIsAnUncompressedWindowsBitmap() {
  TestEnvironment env;
  const QString path = env.root() + "/shot.BMP";
  SavePicture(Picture(), path);
  const QByteArray bytes = Contents(path);
  // 54 bytes is the 14-byte file header plus the 40-byte info header, so every offset read below
  // lies within the file.
  QVERIFY(bytes.size() > 54);
  QCOMPARE(bytes.left(2), QByteArray("BM"));
  QCOMPARE(LittleEndian(bytes, 18, 4), 320u);  // width
  QCOMPARE(LittleEndian(bytes, 22, 4), 240u);  // height
  QCOMPARE(LittleEndian(bytes, 28, 2), 24u);   // bits per pixel
  QCOMPARE(LittleEndian(bytes, 30, 4), 0u);    // compression: none
  // Comparing one pixel with the source shows that the colours survive the round trip.
  QCOMPARE(QImage(path).pixel(10, 20), Picture().pixel(10, 20));
}

void ImageFileTest::neverReplacesAnEarlierFile() {
  TestEnvironment env;
  const QString path = env.root() + "/SS 1.JPG";
  QFile earlier(path);
  QVERIFY(earlier.open(QIODevice::WriteOnly));
  earlier.write("earlier shot");
  earlier.close();
  // Unlike the Save functions, WriteImageFile returns its failure instead of throwing.
  const std::optional<WriteFailure> failure = WriteImageFile(Picture(), path, "jpeg", 85);
  QVERIFY(failure.has_value());
  QCOMPARE(failure->code, 3);
  // The existing file keeps its bytes, and no temporary file sits beside it.
  QCOMPARE(Contents(path), QByteArray("earlier shot"));
  QCOMPARE(Entries(env.root()), QStringList({"SS 1.JPG"}));
}

void ImageFileTest::failuresLeaveNothingBehind_data() {
  QTest::addColumn<bool>("jpeg");
  QTest::addColumn<bool>("emptyPicture");
  QTest::addColumn<QString>("description");
  QTest::addColumn<QString>("details");
  // A JPEG's description keeps the encoder's code, its details are the system's reason;
  // BMP's description is that reason.
  QTest::newRow("JPEG under a regular file")
      << true << false << "Cannot save the image. GDI+ Error:2" << "Not a directory";
  QTest::newRow("JPEG of no picture")
      << true << true << "Cannot save the image. GDI+ Error:1" << "Invalid picture";
  // BMP rows leave the details empty, because the reason itself is the description.
  QTest::newRow("BMP under a regular file") << false << false << "Not a directory" << "";
  QTest::newRow("BMP of no picture") << false << true << "Invalid picture" << "";
}

void ImageFileTest::failuresLeaveNothingBehind() {
  QFETCH(bool, jpeg);
  QFETCH(bool, emptyPicture);
  QFETCH(QString, description);
  QFETCH(QString, details);
  TestEnvironment env;
  QFile regular(env.root() + "/plain");
  QVERIFY(regular.open(QIODevice::WriteOnly));
  regular.close();
  // Nothing can be created under the regular file "plain", which gives "Not a directory"; the
  // empty-picture rows use a valid path so that only the picture is at fault.
  const QString path = emptyPicture ? env.root() + "/shot" : env.root() + "/plain/shot";
  const QImage picture = emptyPicture ? QImage() : Picture();
  try {
    if (jpeg) {
      SaveJpegFile(picture, path, 85);
    } else {
      SavePicture(picture, path);
    }
    // Reached only when neither writer threw.
    QFAIL("the write did not fail");
  } catch (const AppError& error) {
    QCOMPARE(error.description(), description);
    QCOMPARE(error.details(), details);
  }
  QCOMPARE(Entries(env.root()), QStringList({"plain"}));
  // The file in the way stays empty, so a failed write did not touch it either.
  QCOMPARE(QFileInfo(env.root() + "/plain").size(), 0);
}

void ImageFileTest::aFullDiskLeavesNothingBehind_data() {
  QTest::addColumn<bool>("jpeg");
  QTest::newRow("JPEG") << true;
  QTest::newRow("BMP") << false;
}

// The picture needs more room than is left: the write fails part-way, and neither the
// partial temporary file nor anything else is left; an earlier shot stays whole.
void ImageFileTest::aFullDiskLeavesNothingBehind() {
  QFETCH(bool, jpeg);
  TestEnvironment env;
  const QString folder = env.root() + "/full";
  const QByteArray earlier = "an earlier shot";
  // 8 KiB is room for the short earlier file but not for the picture: a 24-bit BMP alone holds 320
  // * 240 * 3 = 230400 bytes of pixels.
  FullFolder full(folder, 8 * 1024);
  QFile earlierFile(folder + "/SS 1.JPG");
  QVERIFY(earlierFile.open(QIODevice::WriteOnly));
  // Checks that the earlier shot really fit, so a later failure cannot come from that write.
  QCOMPARE(earlierFile.write(earlier), earlier.size());
  earlierFile.close();
  const QString path = folder + "/SS 2" + (jpeg ? ".JPG" : ".BMP");
  try {
    if (jpeg) {
      SaveJpegFile(Picture(), path, 100);
    } else {
      SavePicture(Picture(), path);
    }
    QFAIL("the write did not fail");
  } catch (const AppError& error) {
    // A JPEG failure wraps the system's reason in its details, while a BMP failure uses the reason
    // as its description.
    QCOMPARE(error.description(), jpeg ? QString("Cannot save the image. GDI+ Error:2") : full.reason());
    QCOMPARE(error.details(), jpeg ? full.reason() : QString());
  }
  // entries() hides the filler, so only the earlier shot may be listed.
  QCOMPARE(full.entries(), QStringList({"SS 1.JPG"}));
  QCOMPARE(Contents(folder + "/SS 1.JPG"), earlier);
}

void ImageFileTest::staleTemporaryFilesOfThisProgramOnly() {
  TestEnvironment env;
  const QString folder = env.root() + "/shots";
  // A directory named like a temporary file must stay, because only files are removed.
  QVERIFY(QDir().mkpath(folder + "/.SS folder.JPG.1.part"));
  QVERIFY(QDir().mkpath(env.root() + "/elsewhere"));
  // A pid other than this process's, used as a writer that counts as still running: 1, or 2 when
  // this process is pid 1.
  const QString alive = QString::number(QCoreApplication::applicationPid() == 1 ? 2 : 1);
  // For shots, a name without a pid, one with an unknown pid and one with this process's own pid
  // all count as stale.
  const QStringList stale{".SS 5 20 2013 3 04 05 PM.JPG.3fa2b1.part",
                          ".SS 5 20 2013 3 04 05 PM (2).BMP.999999999-ab.part",
                          ".SS 1.JPG." + QString::number(QCoreApplication::applicationPid()) + "-ab.part"};
  // These stay: a hidden non-part file, another extension, a name without the leading dot, a
  // writer still alive, and a finished shot.
  const QStringList kept{".hidden", ".SS 1.PNG.1-ab.part", "SS 1.JPG.1-ab.part",
                         ".SS 1.JPG." + alive + "-ab.part", "SS 5 20 2013 3 04 05 PM.JPG"};
  for (const QString& name : stale + kept) {
    QFile file(folder + "/" + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
  }
  QFile outside(env.root() + "/elsewhere/.SS 1.JPG.ab.part");
  QVERIFY(outside.open(QIODevice::WriteOnly));
  // The link is named like a stale temporary file and points outside the folder; the clean-up must
  // keep both the link and its target.
  QVERIFY(QFile::link(env.root() + "/elsewhere/.SS 1.JPG.ab.part", folder + "/.SS 2.JPG.cd.part"));

  // The return value counts removed files, here the three stale names.
  QCOMPARE(RemoveStaleTemporaryFiles(folder), stale.size());
  QStringList expected = kept;
  expected << ".SS folder.JPG.1.part" << ".SS 2.JPG.cd.part";
  expected.sort();
  // AllEntries together with System lists directories and links as well, so nothing that was
  // removed by mistake can hide from the comparison.
  QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  left.sort();
  QCOMPARE(left, expected);
  QVERIFY(QFileInfo::exists(env.root() + "/elsewhere/.SS 1.JPG.ab.part"));
}

// Films: a temporary file goes only when its writer has ended. This process's own stay (it
// may be making another film), as do names without a writer, shots' and links.
void ImageFileTest::staleTemporaryFilmsOfEndedWritersOnly() {
  TestEnvironment env;
  const QString folder = env.root() + "/films";
  QProcess ended;
  // Starting and finishing "true" gives the pid of a process that is known to have ended.
  ended.start("true", QStringList());
  QVERIFY(ended.waitForStarted());
  // The pid is read before the wait, because QProcess reports 0 once the process is no longer
  // running.
  const QString gone = QString::number(ended.processId());
  QVERIFY(ended.waitForFinished());
  const QString folderNamedLikeOne = ".night.webm." + gone + "-ef.part";
  QVERIFY(QDir().mkpath(folder + "/" + folderNamedLikeOne));
  QVERIFY(QDir().mkpath(env.root() + "/elsewhere"));
  const QString self = QString::number(QCoreApplication::applicationPid());
  const QString alive = QString::number(QCoreApplication::applicationPid() == 1 ? 2 : 1);
  // Films in webm and MP4 from the ended writer are stale, even with spaces and dashes in the name
  // before the extension.
  const QStringList stale{".Time-lapse 2026-12-12 06-00-00 to 2026-12-13 06-00-00.webm." + gone + "-3fa2b1.part",
                          ".night.MP4." + gone + "-ab.part"};
  // A shot's temporary file from the same ended writer, which only the shots pass may remove.
  const QString shot = ".SS 1.JPG." + gone + "-ab.part";
  // These stay: a live writer, this process's own film, no pid, no leading dot, the avi extension,
  // a plain hidden file and a finished film.
  const QStringList kept{".night.webm." + alive + "-ab.part", ".day.webm." + self + "-ab.part",
                         ".night.webm.3fa2b1.part", "night.webm." + gone + "-ab.part",
                         ".night.avi." + gone + "-ab.part", ".hidden", "night.webm"};
  for (const QString& name : stale + kept + QStringList{shot}) {
    QFile file(folder + "/" + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
  }
  QFile outside(env.root() + "/elsewhere/.day.webm." + gone + "-cd.part");
  QVERIFY(outside.open(QIODevice::WriteOnly));
  QVERIFY(QFile::link(outside.fileName(), folder + "/.day.webm." + gone + "-cd.part"));

  // Each clean-up keeps to its own kind.
  QCOMPARE(RemoveStaleTemporaryFiles(folder, TemporaryOf::Films), stale.size());
  // A second films pass finds nothing more, so the first one removed every stale film.
  QCOMPARE(RemoveStaleTemporaryFiles(folder, TemporaryOf::Films), 0);
  QVERIFY(QFileInfo::exists(folder + "/" + shot));
  // The shots pass removes exactly the one shot file.
  QCOMPARE(RemoveStaleTemporaryFiles(folder, TemporaryOf::Shots), 1);
  QStringList expected = kept;
  expected << folderNamedLikeOne << ".day.webm." + gone + "-cd.part";
  expected.sort();
  QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  left.sort();
  QCOMPARE(left, expected);
  // The target of the link survives as well as the link.
  QVERIFY(QFileInfo::exists(outside.fileName()));
}

// QTEST_GUILESS_MAIN runs these tests without a GUI application, since they only write and read
// files.
QTEST_GUILESS_MAIN(ImageFileTest)
#include "test_image_file.moc"
