#include <QSignalSpy>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/single_instance.h"
#include "support/test_env.h"

// One copy per user: the second start finds the first through the runtime folder and
// asks it for its window.
class SingleInstanceTest : public QObject {
  Q_OBJECT

 private slots:
  void aSecondCopyReachesTheFirst();
  void aSocketLeftByACopyThatDiedIsTakenOver();
  void withNoCopyRunningNobodyIsReached();
  void whoHoldsTheCaptureIsKnown_data();
  void whoHoldsTheCaptureIsKnown();
  void eachProfileCapturesOnce();
};

void SingleInstanceTest::aSecondCopyReachesTheFirst() {
  TestEnvironment env;
  SingleInstance first(SingleInstance::Mode::Window);
  QVERIFY(first.acquired());
  QCOMPARE(SingleInstance::socketPath(), env.runtimeDir() + "/tarnwick.socket");
  QSignalSpy asked(&first, &SingleInstance::showRequested);

  SingleInstance second(SingleInstance::Mode::Window);
  QVERIFY(!second.acquired());
  QVERIFY(SingleInstance::askRunningCopyToShow());
  QVERIFY(asked.wait(20000));
  QCOMPARE(asked.count(), 1);
}

void SingleInstanceTest::aSocketLeftByACopyThatDiedIsTakenOver() {
  TestEnvironment env;
  // A bound socket whose owner is gone: the file stays, nobody listens.
  const QByteArray path = QFile::encodeName(SingleInstance::socketPath());
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  QVERIFY(size_t(path.size()) < sizeof(address.sun_path));
  std::copy(path.begin(), path.end(), address.sun_path);
  const int left = socket(AF_UNIX, SOCK_STREAM, 0);
  QVERIFY(bind(left, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0);
  close(left);
  QVERIFY(QFileInfo::exists(SingleInstance::socketPath()));

  SingleInstance first(SingleInstance::Mode::Window);
  QVERIFY(first.acquired());
  QSignalSpy asked(&first, &SingleInstance::showRequested);
  QVERIFY(SingleInstance::askRunningCopyToShow());
  QVERIFY(asked.wait(20000));
}

void SingleInstanceTest::withNoCopyRunningNobodyIsReached() {
  TestEnvironment env;
  QVERIFY(!SingleInstance::askRunningCopyToShow());
}

void SingleInstanceTest::whoHoldsTheCaptureIsKnown_data() {
  QTest::addColumn<bool>("headless");
  QTest::newRow("the window") << false;
  QTest::newRow("a run without a window") << true;
}

// A second copy, of either kind, does not capture; it can tell a window (which it asks to
// come forward) from a run without one (which has no window to show).
void SingleInstanceTest::whoHoldsTheCaptureIsKnown() {
  QFETCH(bool, headless);
  TestEnvironment env;
  SingleInstance first(headless ? SingleInstance::Mode::Headless : SingleInstance::Mode::Window);
  QVERIFY(first.acquired());
  for (const SingleInstance::Mode mode : {SingleInstance::Mode::Window, SingleInstance::Mode::Headless}) {
    SingleInstance second(mode);
    QVERIFY(!second.acquired());
  }
  QCOMPARE(SingleInstance::heldByHeadless(), headless);
  QCOMPARE(SingleInstance::askRunningCopyToShow(), !headless);
}

// Profiles capture side by side; within one, a second copy is refused as without profiles,
// and a second start reaches that profile's window, not another's.
void SingleInstanceTest::eachProfileCapturesOnce() {
  TestEnvironment env;
  SingleInstance defaultCapture(SingleInstance::Mode::Headless);
  QVERIFY(defaultCapture.acquired());
  std::unique_ptr<SingleInstance> gardenWindow;
  {
    ProfileInUse garden("garden");
    QCOMPARE(SingleInstance::lockPath(), env.runtimeDir() + "/tarnwick-garden.lock");
    QCOMPARE(SingleInstance::socketPath(), env.runtimeDir() + "/tarnwick-garden.socket");
    gardenWindow = std::make_unique<SingleInstance>(SingleInstance::Mode::Window);
    QVERIFY(gardenWindow->acquired());
    QVERIFY(!SingleInstance::heldByHeadless());
    SingleInstance second(SingleInstance::Mode::Headless);
    QVERIFY(!second.acquired());
  }
  QSignalSpy gardenAsked(gardenWindow.get(), &SingleInstance::showRequested);
  {
    ProfileInUse porch("porch");
    SingleInstance porchCapture(SingleInstance::Mode::Headless);
    QVERIFY(porchCapture.acquired());
    QVERIFY(SingleInstance::heldByHeadless());
    QVERIFY(!SingleInstance::askRunningCopyToShow());
  }
  {
    ProfileInUse garden("garden");
    QVERIFY(SingleInstance::askRunningCopyToShow());
  }
  QVERIFY(gardenAsked.wait(20000));
  QVERIFY(SingleInstance::heldByHeadless());
  SingleInstance secondDefault(SingleInstance::Mode::Window);
  QVERIFY(!secondDefault.acquired());
}

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "test_single_instance.moc"
