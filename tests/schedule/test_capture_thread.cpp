#include <QtTest>

#include <sys/mount.h>

#include <atomic>

#include "core/settings.h"
#include "output/shot_name.h"
#include "schedule/capture_engine.h"
#include "schedule/capture_thread.h"
#include "support/fake_free_space.h"
#include "support/manual_clock.h"
#include "support/fake_camera.h"
#include "support/test_env.h"

using settings::Key;

namespace {

constexpr qint64 kMB = 1024 * 1024;
const QDateTime kNow(QDate(2026, 12, 12), QTime(16, 22, 33));

bool WriteFile(const QString& path, qint64 size) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(QByteArray(size, 'x')) == size;
}

// A shot file modified at the time its name tells, as one the program wrote.
bool WriteShot(const QString& folder, const QString& name, qint64 size) {
  const std::optional<QDateTime> taken = ShotTimeFromName(name);
  QFile file(folder + "/" + name);
  return taken && WriteFile(file.fileName(), size) && file.open(QIODevice::Append) &&
         file.setFileTime(*taken, QFileDevice::FileModificationTime);
}

QStringList Shots(const QString& folder) { return QDir(folder).entryList({"SS *"}, QDir::Files, QDir::Name); }

// A camera the test keeps: the thread that borrows it may end before it.
class Borrowed : public Camera {
 public:
  explicit Borrowed(Camera& camera) : camera_(camera) {}
  QString warmUp() override { return camera_.warmUp(); }
  Grab grab(Clock::time_point due, std::chrono::milliseconds wait) override { return camera_.grab(due, wait); }
  void release() override { camera_.release(); }
  void cancel() override { camera_.cancel(); }

 private:
  Camera& camera_;
};

// A file system of its own, `size` bytes large, mounted on `folder` where the machine lets
// the test mount one.
class SmallFileSystem {
 public:
  SmallFileSystem(const QString& folder, qint64 size) : folder_(folder) {
    const QByteArray options = "size=" + QByteArray::number(size);
    mounted_ = ::mount("tarnwick-test", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount(QFile::encodeName(folder_).constData());
  }
  bool mounted() const { return mounted_; }

 private:
  QString folder_;
  bool mounted_ = false;
};

}  // namespace

// The capture thread with a camera that always has a picture, a clock the test sets and a
// save folder of its own.
class CaptureThreadTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void theGuardHoldsShotsBackAndLiftsByItself_data();
  void theGuardHoldsShotsBackAndLiftsByItself();
  void retentionRunsBeforeTheGuardDecides();
  void retentionAtStartThenAtMostOnceAnHour();
  void aShotWhileThePreviewRunsTakesItsFrameFromTheOpenCamera();
  void thePreviewTellsWhyThereIsNoPicture();
  void endingWhileThePreviewWaitsForAPicture();
  void finishingTellsTheEndOfTheShotInHand();

 private:
  // Starts the thread; `probe` answers for the free space (the file system's own when null).
  void start(std::unique_ptr<FreeSpaceProbe> probe);
  // One shot through the thread, waited for.
  ShotResult shoot();

  std::unique_ptr<TestEnvironment> env_;
  std::unique_ptr<RecordingMessages> messages_;
  std::unique_ptr<ManualClock> clock_;
  FakeCamera* camera_ = nullptr;  // owned by the thread
  std::unique_ptr<CaptureThread> thread_;
  QList<ShotResult> results_;
  QList<Grab> previewed_;
  QString folder_;
};

void CaptureThreadTest::init() {
  env_ = std::make_unique<TestEnvironment>();
  messages_ = std::make_unique<RecordingMessages>();
  clock_ = std::make_unique<ManualClock>(kNow);
  folder_ = env_->root() + "/Shots";
  QVERIFY(QDir().mkpath(folder_));
  settings::SaveSetting(Key::Path, folder_ + "/");
  settings::SaveSetting(Key::NameStyle, "Sortable");
  results_.clear();
  previewed_.clear();
}

void CaptureThreadTest::cleanup() {
  thread_.reset();
  messages_.reset();
  env_.reset();
}

void CaptureThreadTest::start(std::unique_ptr<FreeSpaceProbe> probe) {
  auto camera = std::make_unique<FakeCamera>();
  QImage picture(640, 480, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  camera->script(QList<Grab>(20, Grab{picture, {}}));
  camera_ = camera.get();
  if (!probe) probe = std::make_unique<SystemFreeSpace>();
  thread_ = std::make_unique<CaptureThread>(std::move(camera), std::move(probe), clock_->clock());
  connect(thread_.get(), &CaptureThread::shotFinished, this, [this](const ShotResult& result) { results_ << result; });
  connect(thread_.get(), &CaptureThread::previewed, this, [this](const Grab& grab) { previewed_ << grab; });
}

ShotResult CaptureThreadTest::shoot() {
  const qsizetype before = results_.size();
  thread_->shoot(Camera::Clock::now());
  if (!QTest::qWaitFor([&] { return results_.size() > before; }, 30000)) return {{"<no result>", {}, {}, {}}, std::nullopt};
  return results_.last();
}

void CaptureThreadTest::theGuardHoldsShotsBackAndLiftsByItself_data() {
  QTest::addColumn<bool>("smallFileSystem");
  QTest::newRow("an injected probe") << false;
  QTest::newRow("a small file system") << true;
}

void CaptureThreadTest::theGuardHoldsShotsBackAndLiftsByItself() {
  QFETCH(bool, smallFileSystem);
  std::unique_ptr<SmallFileSystem> disk;
  std::atomic<qint64> freeMB{100};
  std::function<bool(bool made)> room;  // takes the room up, or makes it again
  if (smallFileSystem) {
    // 4 MB, of which a filler takes 3: less than the 2 MB the guard asks for is left.
    disk = std::make_unique<SmallFileSystem>(folder_, 4 * kMB);
    if (!disk->mounted()) QSKIP("this machine does not let the test mount a file system");
    settings::SaveSetting(Key::MinFreeMB, "2");
    room = [&](bool made) {
      return made ? QFile::remove(folder_ + "/filler") : WriteFile(folder_ + "/filler", 3 * kMB);
    };
    start(nullptr);
  } else {
    settings::SaveSetting(Key::MinFreeMB, "500");
    room = [&](bool made) {
      freeMB = made ? 600 : 100;
      return true;
    };
    start(std::make_unique<FakeFreeSpace>([&](const QString&) { return std::optional<qint64>(freeMB * kMB); }));
  }
  CaptureEngine engine(CaptureActions::of(*thread_), clock_->clock());
  connect(thread_.get(), &CaptureThread::shotFinished, &engine, &CaptureEngine::shotFinished);
  engine.restoreSwitch("On");
  engine.setTimerEnabled(false);  // the test button alone shoots
  const auto testShot = [&] {
    const qsizetype before = results_.size();
    engine.takeTestShot();
    return QTest::qWaitFor([&] { return results_.size() > before && !engine.shooting(); }, 30000);
  };

  QVERIFY(room(false));
  QVERIFY(testShot());
  QVERIFY(results_.last().lowSpace.has_value());
  QVERIFY(testShot());
  QVERIFY(Shots(folder_).isEmpty());
  QVERIFY(engine.spaceLow());
  // Told once, not once per shot; the camera was never asked for a frame.
  QTRY_COMPARE(messages_->shown.size(), 1);
  QVERIFY2(messages_->shown[0].text.contains(smallFileSystem ? "less than the 2 MB" : "Only 100 MB is free"),
           qPrintable(messages_->shown[0].text));
  QCOMPARE(camera_->count(FakeCamera::Call::Grab), 0);

  QVERIFY(room(true));
  QVERIFY(testShot());
  QCOMPARE(results_.last().path, folder_ + "/SS 2026-12-12 16-22-33.JPG");
  QCOMPARE(Shots(folder_), QStringList({"SS 2026-12-12 16-22-33.JPG"}));
  QVERIFY(!engine.spaceLow());
  QCOMPARE(messages_->shown.size(), 1);
}

void CaptureThreadTest::retentionRunsBeforeTheGuardDecides() {
  // Five old shots fill the disk: only once they are gone is there room for a new one.
  const QStringList old = {"SS 2026-01-01 10-00-00.JPG", "SS 2026-01-01 10-00-05.JPG", "SS 2026-02-01 10-00-00.BMP",
                           "SS 2026-03-01 10-00-00.JPG", "SS 2026-04-01 10-00-00.JPG"};
  for (const QString& name : old) QVERIFY(WriteShot(folder_, name, 10));
  settings::SaveSetting(Key::KeepDays, "30");
  settings::SaveSetting(Key::MinFreeMB, "500");
  const QString empty = env_->root() + "/Empty";
  QVERIFY(QDir().mkpath(empty));
  settings::SaveSetting(Key::Path, empty);
  const QString folder = folder_;
  start(std::make_unique<FakeFreeSpace>([folder](const QString&) {
    return std::optional<qint64>((1000 - 200 * qint64(Shots(folder).size())) * kMB);
  }));
  // Once the start's pass (of another folder) is over, the full one is chosen: the shot's
  // pass is its first.
  QVERIFY(shoot().lowSpace.has_value());
  settings::SaveSetting(Key::Path, folder_);
  const ShotResult result = shoot();
  QVERIFY(!result.lowSpace);
  QCOMPARE(Shots(folder_), QStringList({"SS 2026-12-12 16-22-33.JPG"}));
}

void CaptureThreadTest::retentionAtStartThenAtMostOnceAnHour() {
  settings::SaveSetting(Key::KeepDays, "30");
  const QString young = "SS 2026-12-01 08-00-00.JPG";
  QVERIFY(WriteShot(folder_, "SS 2026-01-01 08-00-00.JPG", 10));
  QVERIFY(WriteShot(folder_, young, 10));
  start(std::make_unique<FakeFreeSpace>([](const QString&) { return std::optional<qint64>(); }));
  // The start's pass comes before the first shot.
  QVERIFY(!shoot().path.isEmpty());
  QCOMPARE(Shots(folder_), QStringList({young, "SS 2026-12-12 16-22-33.JPG"}));

  // Within the hour, an old shot stays...
  QVERIFY(WriteShot(folder_, "SS 2026-02-02 08-00-00.BMP", 10));
  clock_->set(kNow.addSecs(3599));
  QVERIFY(!shoot().path.isEmpty());
  QVERIFY(Shots(folder_).contains("SS 2026-02-02 08-00-00.BMP"));
  // ...until an hour has passed since the last pass.
  clock_->set(kNow.addSecs(3600));
  QVERIFY(!shoot().path.isEmpty());
  QCOMPARE(Shots(folder_), QStringList({young, "SS 2026-12-12 16-22-33.JPG", "SS 2026-12-12 17-22-32.JPG",
                                        "SS 2026-12-12 17-22-33.JPG"}));
}

// A camera cannot be opened twice: while the preview runs, a shot takes its frame from the
// stream that is open, and neither the shot nor the schedule lets it go; closing the
// preview does, and the next shot opens the camera as usual.
void CaptureThreadTest::aShotWhileThePreviewRunsTakesItsFrameFromTheOpenCamera() {
  start(nullptr);
  thread_->startPreview();
  QVERIFY(QTest::qWaitFor([&] { return previewed_.size() >= 3; }, 30000));
  for (const Grab& grab : previewed_) QVERIFY2(!grab.frame.isNull(), qPrintable(grab.error));
  thread_->warmUp();
  const ShotResult shot = shoot();
  QVERIFY2(shot.path.endsWith("SS 2026-12-12 16-22-33.JPG"), qPrintable(shot.path));
  QCOMPARE(shot.when, kNow);
  thread_->release();
  const qsizetype before = previewed_.size();
  QVERIFY(QTest::qWaitFor([&] { return previewed_.size() > before + 2; }, 30000));
  QCOMPARE(camera_->openings(), 1);
  QVERIFY(camera_->isOpen());
  QCOMPARE(camera_->count(FakeCamera::Call::Release), 0);

  thread_->stopPreview();
  QVERIFY(QTest::qWaitFor([&] { return !camera_->isOpen(); }, 30000));
  // No picture after the stop but what was already on its way.
  const int grabs = camera_->count(FakeCamera::Call::Grab);
  QTest::qWait(300);
  QCOMPARE(camera_->count(FakeCamera::Call::Grab), grabs);
  QVERIFY(!shoot().path.isEmpty());
  QCOMPARE(camera_->openings(), 2);
  QVERIFY(!camera_->isOpen());
  QVERIFY(messages_->shown.isEmpty());
}

// Errors show in the preview, never in a box; the preview keeps trying.
void CaptureThreadTest::thePreviewTellsWhyThereIsNoPicture() {
  auto camera = std::make_unique<FakeCamera>();
  camera->script({{{}, "no camera found"}, {{}, "no camera found"}});
  camera_ = camera.get();
  thread_ = std::make_unique<CaptureThread>(std::move(camera), std::make_unique<SystemFreeSpace>(), clock_->clock());
  connect(thread_.get(), &CaptureThread::previewed, this, [this](const Grab& grab) { previewed_ << grab; });
  thread_->startPreview();
  QVERIFY(QTest::qWaitFor([&] { return !previewed_.isEmpty() && !previewed_.last().frame.isNull(); }, 30000));
  QCOMPARE(previewed_.first().error, QString("no camera found"));
  QVERIFY(previewed_.first().frame.isNull());
  QVERIFY(messages_->shown.isEmpty());
}

// A camera that sends nothing holds the preview's grab: ending the thread cancels it and
// lets the camera go, though the preview still holds it.
void CaptureThreadTest::endingWhileThePreviewWaitsForAPicture() {
  FakeCamera silent;
  silent.hold(true);
  thread_ = std::make_unique<CaptureThread>(std::make_unique<Borrowed>(silent), std::make_unique<SystemFreeSpace>(),
                                            clock_->clock());
  thread_->startPreview();
  QVERIFY(QTest::qWaitFor([&] { return silent.waitingGrabs() == 1; }, 30000));
  thread_.reset();
  QCOMPARE(silent.waitingGrabs(), 0);
  QVERIFY(!silent.isOpen());
  const QList<FakeCamera::Record> records = silent.records();
  QCOMPARE(records.last().call, FakeCamera::Call::Release);
  QCOMPARE(records.at(records.size() - 2).call, FakeCamera::Call::Cancel);
}

// The program ends while a shot waits for its frame: the shot's end is still told, before
// finish() returns, so that whoever listens (publishing) hears of every shot.
void CaptureThreadTest::finishingTellsTheEndOfTheShotInHand() {
  FakeCamera silent;
  silent.hold(true);
  thread_ = std::make_unique<CaptureThread>(std::make_unique<Borrowed>(silent), std::make_unique<SystemFreeSpace>(),
                                            clock_->clock());
  connect(thread_.get(), &CaptureThread::shotFinished, this, [this](const ShotResult& result) { results_ << result; });
  thread_->shoot(Camera::Clock::now());
  QVERIFY(QTest::qWaitFor([&] { return silent.waitingGrabs() == 1; }, 30000));
  thread_->shoot(Camera::Clock::now());  // never begins
  thread_->finish();
  QCOMPARE(results_.size(), 1);
  QVERIFY(results_.first().path.isEmpty());
  QVERIFY(Shots(folder_).isEmpty());
  QCOMPARE(silent.waitingGrabs(), 0);
  QVERIFY(!silent.isOpen());
  thread_.reset();  // before the camera it borrows
}

QTEST_MAIN(CaptureThreadTest)
#include "test_capture_thread.moc"
