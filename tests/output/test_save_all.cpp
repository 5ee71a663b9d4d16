/*
 * Tests SaveAll, which takes a frame from a camera, fits it to a maximum width and height, names
 * it from a wall clock and writes it as JPEG or BMP into a folder or onto an output file, showing
 * any failure as a box. Each test gets a fresh TestEnvironment with an existing Shots folder, a
 * RecordingMessages that keeps every box shown, and a FakeCamera scripted in init with a detailed
 * 640x480 frame. Take passes the camera, the options, a clock and an en_US locale to SaveAll.
 * Tests then check the outcome, the files left in the folder, the boxes shown and the order of the
 * camera calls. failTheGrab and replacement clock lambdas reach the failure paths and show when
 * the clock is read.
 */
#include <QImageReader>
#include <QtTest>

#include "core/settings.h"
#include "output/save_all.h"
#include "support/fake_camera.h"
#include "support/test_env.h"

using settings::Key;

namespace {

// Under en_US the hour 15 of this moment is written as 3 with PM, and the minutes and seconds keep
// two digits, giving kBase.
const QDateTime kNow(QDate(2013, 5, 20), QTime(15, 4, 5));
// The base name SaveAll gives kNow under en_US; tests append ".JPG", ".BMP" or " (2)" to it.
const QString kBase = "SS 5 20 2013 3 04 05 PM";
// A fixed clock, so that every shot taken with it gets a predictable name.
const WallClock kClock = [] { return kNow; };

// Builds the exact text of the error box SaveAll shows when writing fails: the description, a
// fixed location with the given number, a support line joined with a doubled "\r", and the path
// that was being written.
QString SaveAllBox(const QString& description, int line, const QString& outfile) {
  return description + "\r\nin Brindlemoor11/7/2013.SaveSS.SaveAll at line " +
         QString::number(line) + "\r\rPlease email screenshot of this message to " +
         "support@quorvan.example\r\noutfile: " + outfile;
}

// Hidden files are listed too, so dot-named temporaries left behind by a shot would show; "." and
// ".." are left out, and QDir sorts the names by default.
QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// True only when the file opens and every byte is written; used to seed folders with files before
// a shot.
bool WriteFile(const QString& path, const QByteArray& contents) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

}  // namespace

// One shot into a fresh folder from the built-in test picture (640x480).
class SaveAllTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void writesOneFittedShot_data();
  void writesOneFittedShot();
  void jpegQualityComesFromTheSlider();
  void bmpShotIsUncompressed();
  void aSecondShotInTheSameSecondKeepsTheFirst();
  void removesTheWorkFiles();
  void aFolderThatIsNotThereGrabsNothing_data();
  void aFolderThatIsNotThereGrabsNothing();
  void noCameraWritesNothing_data();
  void noCameraWritesNothing();
  void anUnwritableFolderReportsTheShot_data();
  void anUnwritableFolderReportsTheShot();
  void aDimensionThatIsNotANumberKeepsTheFrameSize_data();
  void aDimensionThatIsNotANumberKeepsTheFrameSize();
  void theClockIsReadAfterTheGrab_data();
  void theClockIsReadAfterTheGrab();
  void noFrameNoClockRead_data();
  void noFrameNoClockRead();
  void theCameraIsLetGoBeforeAnyBox_data();
  void theCameraIsLetGoBeforeAnyBox();
  void staleTemporaryFilesGoBeforeTheShot();
  void anOutputFileIsWrittenAndReplaced();
  void theNameStyleNamesTheShot_data();
  void theNameStyleNamesTheShot();
  void sortableShotsListInTimeOrder();
  void theTimeStampIsDrawnIntoTheFittedShot();
  void theStoredOptionsAreReadForEachShot();

 private:
  ShotOptions Options(bool jpeg) const;

  // The locale is fixed to en_US so that regional names match kBase whatever the machine's locale
  // is.
  ShotOutcome Take(const ShotOptions& options, const WallClock& clock = kClock) {
    return SaveAll(*camera_, options, Camera::Clock::now(), clock, QLocale("en_US"));
  }
  // Keeps only the path, which is empty when the shot failed.
  QString Shoot(const ShotOptions& options, const WallClock& clock = kClock) {
    return Take(options, clock).path;
  }

  // Calls of the camera, by kind, in order.
  QList<FakeCamera::Call> calls() const {
    QList<FakeCamera::Call> kinds;
    for (const FakeCamera::Record& record : camera_->records()) kinds << record.call;
    return kinds;
  }
  // A new FakeCamera also starts with no recorded calls; its one scripted grab returns a null
  // image with a reason, which tests expect to see as the outcome's details.
  void failTheGrab() {
    camera_ = std::make_unique<FakeCamera>();
    camera_->script({{QImage(), "no camera found"}});
  }

  std::unique_ptr<FakeCamera> camera_;  // gives 640x480 pictures

  // Gives the root under which test folders are made; it is dropped in cleanup.
  std::unique_ptr<TestEnvironment> env_;
  // Keeps every box SaveAll shows, with its text, details, icon and kind; onShow runs as each box
  // is shown.
  std::unique_ptr<RecordingMessages> messages_;
  // An existing, empty folder under the environment's root, made anew for each test.
  QString folder_;
};

void SaveAllTest::init() {
  env_ = std::make_unique<TestEnvironment>();
  messages_ = std::make_unique<RecordingMessages>();
  folder_ = env_->root() + "/Shots";
  // Every test writes into this folder, so the test stops here if it cannot be made.
  QVERIFY(QDir().mkpath(folder_));
  // A 640x480 frame with detail, as the test camera gives.
  QImage frame(640, 480, QImage::Format_RGB888);
  for (int y = 0; y < frame.height(); ++y) {
    // Pixel values vary with x, y and x^y, so the picture has detail everywhere: JPEG size depends
    // on quality and a stamp changes visible pixels.
    for (int x = 0; x < frame.width(); ++x) frame.setPixel(x, y, qRgb(x % 256, (y * 3) % 256, (x ^ y) % 256));
  }
  camera_ = std::make_unique<FakeCamera>();
  // Each scripted grab returns the frame with an empty reason, which stands for success.
  camera_->script(QList<Grab>(3, Grab{frame, {}}));
}

void SaveAllTest::cleanup() {
  // The messages go before the environment that holds the folders; camera_ is replaced in the next
  // init.
  messages_.reset();
  env_.reset();
}

ShotOptions SaveAllTest::Options(bool jpeg) const {
  // The folder ends in a slash, quality is 85, and the limits are 240 wide and 320 high. A 640x480
  // frame scaled by 240/640 becomes 240x180, so the width limit binds and the height limit does
  // not.
  return {folder_ + "/", jpeg, 85, "240", "320", {}};
}

void SaveAllTest::writesOneFittedShot_data() {
  QTest::addColumn<bool>("jpeg");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("format");
  // The extension is upper case, while the format is checked from the file's content in the test.
  QTest::newRow("JPEG") << true << kBase + ".JPG" << QByteArray("jpeg");
  QTest::newRow("BMP") << false << kBase + ".BMP" << QByteArray("bmp");
}

void SaveAllTest::writesOneFittedShot() {
  QFETCH(bool, jpeg);
  QFETCH(QString, name);
  QFETCH(QByteArray, format);
  const QString written = Shoot(Options(jpeg));
  // The trailing slash of the folder is not doubled in the returned path.
  QCOMPARE(written, folder_ + "/" + name);
  // Only the shot is left; no temporary file remains beside it.
  QCOMPARE(Entries(folder_), QStringList({name}));
  QImageReader reader(written);
  QCOMPARE(reader.format(), format);
  // The aspect ratio is kept: 480 * 240 / 640 = 180.
  QCOMPARE(reader.size(), QSize(240, 180));
  QVERIFY(messages_->shown.isEmpty());
}

void SaveAllTest::jpegQualityComesFromTheSlider() {
  ShotOptions options = Options(true);
  // Limits of 640 leave the 640x480 frame unscaled.
  options.maxWidth = options.maxHeight = "640";  // keep the full frame, where quality shows most
  options.quality = 20;
  const QString low = Shoot(options);
  options.quality = 95;
  // Both shots read the same clock; the second one gets a " (2)" name, so both files are there to
  // compare.
  const QString high = Shoot(options);
  QVERIFY(!low.isEmpty() && !high.isEmpty());
  QCOMPARE(QImageReader(low).format(), QByteArray("jpeg"));
  QCOMPARE(QImageReader(high).format(), QByteArray("jpeg"));
  const qint64 lowSize = QFileInfo(low).size();
  const qint64 highSize = QFileInfo(high).size();
  // The low-quality file must be less than half the size of the high-quality one.
  QVERIFY2(lowSize * 2 < highSize, qPrintable(QString("%1 vs %2").arg(lowSize).arg(highSize)));
}

void SaveAllTest::bmpShotIsUncompressed() {
  const QString written = Shoot(Options(false));
  QFile file(written);
  QVERIFY(file.open(QIODevice::ReadOnly));
  // 34 bytes cover the 14-byte file header and the info header up to the end of the compression
  // field at offset 30.
  const QByteArray header = file.read(34);
  QCOMPARE(header.left(2), QByteArray("BM"));
  QCOMPARE(quint8(header.at(28)), quint8(24));             // bits per pixel
  QCOMPARE(header.mid(30, 4), QByteArray(4, '\0'));        // no compression
  // 54 header bytes plus 180 rows of 720 bytes: 54 + 129600 = 129654.
  QCOMPARE(file.size(), 54 + 240 * 3 * 180);               // rows of 720 bytes need no padding
}

void SaveAllTest::aSecondShotInTheSameSecondKeepsTheFirst() {
  const QString first = Shoot(Options(true));
  QFile firstFile(first);
  QVERIFY(firstFile.open(QIODevice::ReadOnly));
  // The first file's bytes are kept to show that the second shot did not overwrite them.
  const QByteArray firstBytes = firstFile.readAll();
  firstFile.close();
  const QString second = Shoot(Options(true));
  // The same clock reading gives the same base name, so the free-name rule adds " (2)".
  QCOMPARE(second, folder_ + "/" + kBase + " (2).JPG");
  // The " (2)" name sorts first because a blank (0x20) comes before a dot (0x2E).
  QCOMPARE(Entries(folder_), QStringList({kBase + " (2).JPG", kBase + ".JPG"}));
  QVERIFY(firstFile.open(QIODevice::ReadOnly));
  QCOMPARE(firstFile.readAll(), firstBytes);
}

void SaveAllTest::removesTheWorkFiles() {
  // temp.bmp and temp.jpg must be removed by the shot, while keep.jpg, which has another name,
  // must stay.
  QVERIFY(WriteFile(folder_ + "/temp.bmp", "work"));
  QVERIFY(WriteFile(folder_ + "/temp.jpg", "work"));
  QVERIFY(WriteFile(folder_ + "/keep.jpg", "mine"));
  QVERIFY(!Shoot(Options(false)).isEmpty());
  QCOMPARE(Entries(folder_), QStringList({"keep.jpg", kBase + ".BMP"}));
}

void SaveAllTest::aFolderThatIsNotThereGrabsNothing_data() {
  QTest::addColumn<bool>("isFile");
  QTest::newRow("missing") << false;
  QTest::newRow("a regular file") << true;
}

// The pre-shot grabs opened the camera: a shot that ends early lets it go all the same, or
// it would stream for as long as the folder is missing.
void SaveAllTest::aFolderThatIsNotThereGrabsNothing() {
  QFETCH(bool, isFile);
  const QString folder = env_->root() + "/Elsewhere";
  // A regular file at the folder's path must count as a missing folder too.
  if (isFile) QVERIFY(WriteFile(folder, "not a folder"));
  // A snapshot of the root, to show that the failed shot creates nothing there.
  const QStringList before = Entries(env_->root());
  ShotOptions options = Options(true);
  options.folder = folder;
  // Opens the camera as the grabs before a shot would; an empty string means it worked.
  QCOMPARE(camera_->warmUp(), QString());
  const ShotOutcome outcome = Take(options);
  QCOMPARE(outcome.path, QString());
  QCOMPARE(outcome.failure, QString("Folder does not exist"));
  QCOMPARE(outcome.details, folder);
  QCOMPARE(messages_->shown.size(), 1);
  // A missing folder shows a plain box with no icon, not the error box.
  QVERIFY(!messages_->shown.first().errorBox);
  QCOMPARE(messages_->shown.first().text, QString("Folder does not exist"));
  QCOMPARE(messages_->shown.first().details, folder);
  QCOMPARE(messages_->shown.first().icon, UserMessages::Icon::None);
  QCOMPARE(Entries(env_->root()), before);
  // Only the warm-up and the release are recorded: no grab is made when the folder is missing.
  QCOMPARE(calls(), QList<FakeCamera::Call>({FakeCamera::Call::WarmUp, FakeCamera::Call::Release}));
  QVERIFY(!camera_->isOpen());
}

void SaveAllTest::noCameraWritesNothing_data() {
  QTest::addColumn<bool>("jpeg");
  QTest::newRow("JPEG") << true;
  QTest::newRow("BMP") << false;
}

void SaveAllTest::noCameraWritesNothing() {
  QFETCH(bool, jpeg);
  failTheGrab();
  const ShotOutcome outcome = Take(Options(jpeg));
  QCOMPARE(outcome.path, QString());
  // The camera's own reason is passed on as the details of the outcome and of the box.
  QCOMPARE(outcome.failure, QString("Error taking screenshot."));
  QCOMPARE(outcome.details, QString("no camera found"));
  QCOMPARE(messages_->shown.size(), 1);
  QVERIFY(!messages_->shown.first().errorBox);
  QCOMPARE(messages_->shown.first().text, QString("Error taking screenshot."));
  QCOMPARE(messages_->shown.first().details, QString("no camera found"));
  // Unlike the missing-folder box, this one carries a warning icon.
  QCOMPARE(messages_->shown.first().icon, UserMessages::Icon::Warning);
  // Nothing is written, not even a temporary file.
  QVERIFY(Entries(folder_).isEmpty());
}

void SaveAllTest::anUnwritableFolderReportsTheShot_data() {
  QTest::addColumn<bool>("jpeg");
  QTest::addColumn<QString>("description");
  QTest::addColumn<QString>("details");
  QTest::addColumn<int>("line");
  QTest::addColumn<QString>("extension");
  // JPEG: the encoder's code heads the box, the system's reason goes under it.
  QTest::newRow("JPEG") << true << "Cannot save the image. GDI+ Error:2" << "No such file or directory"
                        << 112 << ".JPG";
  // BMP: the system's reason is the description itself, and the details are empty.
  QTest::newRow("BMP") << false << "No such file or directory" << "" << 116 << ".BMP";
}

// Root may write anywhere a permission bit forbids; the kernel's /proc takes no new files
// from anyone, so it stands for a folder that exists but cannot be written.
void SaveAllTest::anUnwritableFolderReportsTheShot() {
  QFETCH(bool, jpeg);
  QFETCH(QString, description);
  QFETCH(QString, details);
  QFETCH(int, line);
  QFETCH(QString, extension);
  ShotOptions options = Options(jpeg);
  options.folder = "/proc";
  // A snapshot of /proc's files, to show that the failed write leaves none behind.
  const QStringList before = QDir("/proc").entryList(QDir::Files | QDir::Hidden);
  const ShotOutcome outcome = Take(options);
  QCOMPARE(outcome.path, QString());
  QCOMPARE(outcome.failure, description);
  QCOMPARE(outcome.details, details);
  QCOMPARE(messages_->shown.size(), 1);
  // A failed write uses the error box, unlike a missing folder or a missing frame.
  QVERIFY(messages_->shown.first().errorBox);
  QCOMPARE(messages_->shown.first().text,
           SaveAllBox(description, line, "/proc/" + kBase + extension));
  QCOMPARE(messages_->shown.first().details, details);
  QCOMPARE(QDir("/proc").entryList(QDir::Files | QDir::Hidden), before);
}

void SaveAllTest::aDimensionThatIsNotANumberKeepsTheFrameSize_data() {
  QTest::addColumn<bool>("jpeg");
  QTest::addColumn<int>("line");
  QTest::newRow("JPEG") << true << 108;
  QTest::newRow("BMP") << false << 116;
}

void SaveAllTest::aDimensionThatIsNotANumberKeepsTheFrameSize() {
  QFETCH(bool, jpeg);
  QFETCH(int, line);
  ShotOptions options = Options(jpeg);
  // A width that is not a number must not stop the shot.
  options.maxWidth = "abc";
  const QString written = Shoot(options);
  QVERIFY(!written.isEmpty());
  // No fitting takes place: the frame keeps its 640x480 size.
  QCOMPARE(QImageReader(written).size(), QSize(640, 480));
  const QString format = jpeg ? "JPG" : "BMP";
  QCOMPARE(messages_->shown.size(), 1);
  // The type-mismatch box carries the written path and the format's name without its dot.
  QCOMPARE(messages_->shown.first().text,
           "Type mismatch\r\nin Brindlemoor11/7/2013.modCam.RefitImage at line " +
               QString::number(line) +
               "\r\rPlease email screenshot of this message to support@quorvan.example"
               "\r\noutfile: " + written + "\r\nfileFormat: " + format);
}

void SaveAllTest::theClockIsReadAfterTheGrab_data() {
  QTest::addColumn<bool>("jpeg");
  QTest::newRow("JPEG") << true;
  QTest::newRow("BMP") << false;
}

// Opening a cold camera can take seconds: the name tells when the frame came.
void SaveAllTest::theClockIsReadAfterTheGrab() {
  QFETCH(bool, jpeg);
  // Each read of the clock records the camera calls made so far.
  QList<QList<FakeCamera::Call>> callsAtTheClock;
  const WallClock clock = [&] {
    callsAtTheClock << calls();
    return kNow;
  };
  const QString written = Shoot(Options(jpeg), clock);
  // Exactly one read, made after the grab and the release, so the name tells when the frame came.
  QCOMPARE(callsAtTheClock, QList<QList<FakeCamera::Call>>({{FakeCamera::Call::Grab, FakeCamera::Call::Release}}));
  QCOMPARE(QFileInfo(written).completeBaseName(), kBase);
  QVERIFY(messages_->shown.isEmpty());
}

void SaveAllTest::noFrameNoClockRead_data() {
  QTest::addColumn<QString>("folder");
  QTest::addColumn<bool>("cameraWorks");
  QTest::addColumn<QString>("message");
  QTest::newRow("missing folder") << "/Elsewhere" << true << "Folder does not exist";
  QTest::newRow("no camera") << "/Shots" << false << "Error taking screenshot.";
}

void SaveAllTest::noFrameNoClockRead() {
  QFETCH(QString, folder);
  QFETCH(bool, cameraWorks);
  QFETCH(QString, message);
  if (!cameraWorks) failTheGrab();
  ShotOptions options = Options(true);
  // "/Elsewhere" does not exist under the root, while "/Shots" was made in init.
  options.folder = env_->root() + folder;
  int reads = 0;
  const WallClock clock = [&] {
    ++reads;
    return kNow;
  };
  QCOMPARE(Shoot(options, clock), QString());
  // A shot that ends before it has a frame never reads the clock.
  QCOMPARE(reads, 0);
  QCOMPARE(messages_->shown.size(), 1);
  QCOMPARE(messages_->shown.first().text, message);
}

void SaveAllTest::theCameraIsLetGoBeforeAnyBox_data() {
  QTest::addColumn<bool>("cameraWorks");
  QTest::addColumn<QString>("folder");
  QTest::addColumn<QString>("maxWidth");
  QTest::newRow("no frame") << false << "/Shots" << "240";
  QTest::newRow("write fails") << true << "/proc" << "240";
  // A width of "abc" makes the fitting fail after the frame has been grabbed and written.
  QTest::newRow("fitting fails") << true << "/Shots" << "abc";
}

// While any box of the shot is open, the camera is already released.
void SaveAllTest::theCameraIsLetGoBeforeAnyBox() {
  QFETCH(bool, cameraWorks);
  QFETCH(QString, folder);
  QFETCH(QString, maxWidth);
  if (!cameraWorks) failTheGrab();
  ShotOptions options = Options(true);
  // /proc is used as it stands; the other folders are under the environment's root.
  options.folder = folder == "/proc" ? folder : env_->root() + folder;
  options.maxWidth = maxWidth;
  QList<FakeCamera::Call> callsAtTheBox;
  // Snapshots the camera calls at the moment the box opens.
  messages_->onShow = [&] { callsAtTheBox = calls(); };
  Shoot(options);
  QCOMPARE(messages_->shown.size(), 1);
  // By then the grab is done and the camera has been released.
  QCOMPARE(callsAtTheBox, QList<FakeCamera::Call>({FakeCamera::Call::Grab, FakeCamera::Call::Release}));
}

void SaveAllTest::staleTemporaryFilesGoBeforeTheShot() {
  // Left by runs that were killed while writing (the old form has no process id); a
  // hidden file of someone else's and a shot-like visible file stay.
  const QStringList stale{".SS 5 20 2013 3 04 05 PM.JPG.3fa2b1.part",
                          ".SS 5 20 2013 3 04 06 PM.BMP.999999999-3fa2b1.part"};
  // Not stale: a hidden file of another form, a hidden .part file whose name is not a shot's, and
  // a visible file even though it ends in .part.
  const QStringList foreign{".hidden", ".SS notes.txt.part", "SS 1 1 2013 1 01 01 AM.JPG.1-2.part"};
  for (const QString& name : stale + foreign) QVERIFY(WriteFile(folder_ + "/" + name, "partial"));
  const QString written = Shoot(Options(true));
  QVERIFY(!written.isEmpty());
  QStringList expected = foreign;
  expected << QFileInfo(written).fileName();
  expected.sort();
  QStringList left = Entries(folder_);
  // Both lists are sorted, so the order of Entries does not matter here.
  left.sort();
  QCOMPARE(left, expected);
}

void SaveAllTest::anOutputFileIsWrittenAndReplaced() {
  ShotOptions options = Options(false);
  // The output file lies outside the shots folder and already exists.
  options.outputFile = env_->root() + "/latest.bmp";
  QVERIFY(WriteFile(options.outputFile, "an older picture"));
  // The returned path is the output file, and its old contents are replaced by the shot.
  QCOMPARE(Shoot(options), options.outputFile);
  QCOMPARE(QImageReader(options.outputFile).format(), QByteArray("bmp"));
  QCOMPARE(QImageReader(options.outputFile).size(), QSize(240, 180));
  // With an output file set, nothing goes into the folder.
  QVERIFY(Entries(folder_).isEmpty());
}

void SaveAllTest::theNameStyleNamesTheShot_data() {
  QTest::addColumn<bool>("sortable");
  QTest::addColumn<bool>("jpeg");
  QTest::addColumn<QString>("name");
  QTest::newRow("regional JPEG") << false << true << kBase + ".JPG";
  // The sortable form is year-month-day and a 24-hour time, with every field padded with zeros.
  QTest::newRow("sortable JPEG") << true << true << "SS 2013-05-20 15-04-05.JPG";
  QTest::newRow("sortable BMP") << true << false << "SS 2013-05-20 15-04-05.BMP";
}

void SaveAllTest::theNameStyleNamesTheShot() {
  QFETCH(bool, sortable);
  QFETCH(bool, jpeg);
  QFETCH(QString, name);
  ShotOptions options = Options(jpeg);
  options.sortableNames = sortable;
  QCOMPARE(Shoot(options), folder_ + "/" + name);
  // The same rule for a second shot in the same second.
  const QString second = Shoot(options);
  // completeBaseName and suffix split the name at its last dot, so " (2)" goes between the base
  // name and the extension.
  QCOMPARE(second, folder_ + "/" + QFileInfo(name).completeBaseName() + " (2)." + QFileInfo(name).suffix());
  QVERIFY(messages_->shown.isEmpty());
}

void SaveAllTest::sortableShotsListInTimeOrder() {
  // In time order: across a year, a month and a day boundary, morning before afternoon.
  const QList<QDateTime> times = {
      QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)), QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0)),
      QDateTime(QDate(2024, 1, 1), QTime(9, 5, 7)),      QDateTime(QDate(2024, 1, 1), QTime(13, 0, 0)),
      QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59)),  QDateTime(QDate(2024, 2, 1), QTime(0, 0, 1)),
      QDateTime(QDate(2024, 2, 29), QTime(12, 0, 0)),    QDateTime(QDate(2024, 3, 1), QTime(1, 0, 0)),
  };
  ShotOptions options = Options(true);
  options.sortableNames = true;
  QStringList inTimeOrder;
  // Each shot gets its own clock returning one moment, so every name is different.
  for (const QDateTime& when : times) inTimeOrder << QFileInfo(Shoot(options, [when] { return when; })).fileName();
  // QDir sorts by name; that order must equal the order in time.
  QCOMPARE(QDir(folder_).entryList(QDir::Files, QDir::Name), inTimeOrder);
  // As a shell lists them, byte by byte.
  QProcess ls;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // LC_ALL=C makes ls sort byte by byte instead of by the locale's collation.
  environment.insert("LC_ALL", "C");
  ls.setProcessEnvironment(environment);
  ls.start("ls", {"-1", folder_});
  QVERIFY(ls.waitForFinished());
  QCOMPARE(QString::fromUtf8(ls.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts), inTimeOrder);
}

void SaveAllTest::theTimeStampIsDrawnIntoTheFittedShot() {
  // BMP, so that the pixels come back as they were written.
  ShotOptions options = Options(false);
  // QImage loads the picture from the written path.
  const QImage plain(Shoot(options));
  options.timeStamp = true;
  const QImage stamped(Shoot(options));
  QCOMPARE(plain.size(), QSize(240, 180));
  QCOMPARE(stamped.size(), plain.size());
  const auto differing = [&](const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) count += plain.pixel(x, y) != stamped.pixel(x, y);
    }
    return count;
  };
  // The lower right region (x 120 to 239, y 150 to 179) of the 240x180 shot must have more than
  // 100 changed pixels.
  QVERIFY(differing(QRect(120, 150, 120, 30)) > 100);
  // The upper-left quarter is left exactly as it was.
  QCOMPARE(differing(QRect(0, 0, 120, 90)), 0);
  QVERIFY(messages_->shown.isEmpty());
}

void SaveAllTest::theStoredOptionsAreReadForEachShot() {
  // Before anything is stored, both options read false.
  const ShotOptions off = ShotOptionsFromSettings();
  QVERIFY(!off.timeStamp);
  QVERIFY(!off.sortableNames);
  // Storing "On" and "Sortable" turns both options on; the options are read again on each call.
  settings::SaveSetting(Key::TimeStamp, "On");
  settings::SaveSetting(Key::NameStyle, "Sortable");
  const ShotOptions on = ShotOptionsFromSettings();
  QVERIFY(on.timeStamp);
  QVERIFY(on.sortableNames);
}

QTEST_MAIN(SaveAllTest)
#include "test_save_all.moc"
