#include <QDir>
#include <QSignalSpy>
#include <QtTest>

#include "core/settings.h"
#include "publish/publisher.h"
#include "schedule/capture_engine.h"
#include "schedule/capture_thread.h"
#include "support/fake_camera.h"
#include "support/hung_server.h"
#include "support/manual_clock.h"
#include "support/test_env.h"

using settings::Key;

namespace {

const QDateTime kStart(QDate(2026, 12, 14), QTime(12, 0));

}  // namespace

// The engine, the capture thread with a fake camera and the publisher wired as the program
// wires them, on a clock the test moves, publishing to a server that never answers.
class CapturePublishingTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void shotsKeepTheirScheduleWhileTheUploadHangs();

 private:
  std::unique_ptr<TestEnvironment> env_;
  std::unique_ptr<RecordingMessages> messages_;
  std::unique_ptr<HungServer> server_;
  std::unique_ptr<ManualClock> clock_;
  std::unique_ptr<Publisher> publisher_;
  std::unique_ptr<CaptureThread> thread_;
  std::unique_ptr<CaptureEngine> engine_;
  QString folder_;
};

void CapturePublishingTest::init() {
  env_ = std::make_unique<TestEnvironment>();
  messages_ = std::make_unique<RecordingMessages>();
  server_ = std::make_unique<HungServer>(HungServer::Answer::Trickle);
  QVERIFY2(server_->error().isEmpty(), qPrintable(server_->error()));
  clock_ = std::make_unique<ManualClock>(kStart);
  folder_ = env_->root() + "/Shots/";
  QVERIFY(QDir().mkpath(folder_));
  settings::SaveSetting(Key::Path, folder_);
  settings::SaveSetting(Key::NameStyle, "Sortable");
  settings::SaveSetting(Key::OftenIndex, "1");  // a shot every 5 seconds
  settings::SaveSetting(Key::PublishTo, server_->url());

  Publisher::Options options;
  options.journal = env_->root() + "/publish-queue";
  options.clock = clock_->clock();
  publisher_ = std::make_unique<Publisher>(options);
  thread_ = std::make_unique<CaptureThread>(std::make_unique<FakeCamera>(), std::make_unique<SystemFreeSpace>(),
                                            clock_->clock());
  engine_ = std::make_unique<CaptureEngine>(CaptureActions::of(*thread_), clock_->clock());
  connect(thread_.get(), &CaptureThread::shotFinished, engine_.get(), &CaptureEngine::shotFinished);
  connect(engine_.get(), &CaptureEngine::shotWritten, publisher_.get(), &Publisher::publish);
  engine_->loadInterval();
  engine_->restoreSwitch("On");
  // The test delivers the ticks, each after moving the clock by a second.
  engine_->setTimerEnabled(false);
}

void CapturePublishingTest::cleanup() {
  engine_.reset();
  thread_.reset();
  publisher_.reset();
  server_.reset();
  clock_.reset();
  messages_.reset();
  env_.reset();
}

// While the first shot's upload hangs, the next shots are taken at their very seconds. The
// server keeps that one upload going throughout: had a shot or the engine's thread waited
// for it, the shot would not end, or the server's slow answer would stop and the upload
// would be given up and tried again.
void CapturePublishingTest::shotsKeepTheirScheduleWhileTheUploadHangs() {
  constexpr int kShots = 5;
  QSignalSpy written(engine_.get(), &CaptureEngine::shotWritten);
  QSignalSpy states(publisher_.get(), &Publisher::stateChanged);
  QStringList expected;
  for (int shot = 1; shot <= kShots; ++shot) {
    for (int second = 1; second <= 5; ++second) {
      clock_->advanceSeconds(1);
      engine_->tick();
    }
    expected << QString("SS %1.JPG").arg(kStart.addSecs(shot * 5).toString("yyyy-MM-dd HH-mm-ss"));
    QVERIFY2(engine_->shooting(), qPrintable(expected.last()));
    QTRY_VERIFY_WITH_TIMEOUT(!engine_->shooting(), 30000);
    QCOMPARE(written.size(), shot);
    QCOMPARE(written.last().value(0).toString(), folder_ + expected.last());
    QCOMPARE(written.last().value(1).toDateTime(), clock_->now());
    // The upload of the first shot has begun before the second is taken.
    if (shot == 1) QTRY_COMPARE_WITH_TIMEOUT(server_->requests().size(), 1, 30000);
  }
  QCOMPARE(QDir(folder_).entryList({"SS *"}, QDir::Files, QDir::Name), expected);
  QTRY_VERIFY_WITH_TIMEOUT(!states.isEmpty() && states.last().value(0).value<PublishState>().waiting == kShots,
                           30000);
  const PublishState state = states.last().value(0).value<PublishState>();
  QVERIFY(!state.lastPublished.isValid());
  QCOMPARE(state.failure, QString());
  const QStringList requests = server_->requests();
  QCOMPARE(requests.size(), 1);
  QVERIFY2(requests[0].startsWith("PUT /." + QString::fromLatin1(QUrl::toPercentEncoding(expected[0]))),
           qPrintable(requests[0]));
  QCOMPARE(server_->open(), 1);
  QCOMPARE(messages_->shown.size(), 0);
}

QTEST_GUILESS_MAIN(CapturePublishingTest)
#include "test_capture_publishing.moc"
