#include <QtTest>

#include <atomic>
#include <memory>

#include "core/hand_over.h"

class HandOverTest : public QObject {
  Q_OBJECT

 private slots:
  void theResultComesBackOnTheReceiversThread();
  void aReceiverThatIsGoneGetsNothing_data();
  void aReceiverThatIsGoneGetsNothing();
  void waitReturnsOnceTheWorkHasReturned();
  void serialJobsRunOneAtATimeInOrder();
  void cancelDropsTheJobsNotBegun();
};

void HandOverTest::theResultComesBackOnTheReceiversThread() {
  QObject receiver;
  QThread* workedOn = nullptr;
  QThread* deliveredOn = nullptr;
  HandOver(&receiver, [] { return QThread::currentThread(); }, [&](QThread* thread) {
    workedOn = thread;
    deliveredOn = QThread::currentThread();
  });
  QTRY_VERIFY_WITH_TIMEOUT(deliveredOn != nullptr, 30000);
  QCOMPARE(deliveredOn, QThread::currentThread());
  QVERIFY(workedOn != nullptr);
  QVERIFY(workedOn != QThread::currentThread());
}

void HandOverTest::aReceiverThatIsGoneGetsNothing_data() {
  QTest::addColumn<bool>("gone");
  QTest::newRow("kept") << false;
  QTest::newRow("deleted while the work runs") << true;
}

void HandOverTest::aReceiverThatIsGoneGetsNothing() {
  QFETCH(bool, gone);
  auto receiver = std::make_unique<QObject>();
  QSemaphore go;
  bool delivered = false;
  HandedWork work = HandOver(
      receiver.get(),
      [&go] {
        go.acquire();
        return 42;
      },
      [&](int result) { delivered = result == 42; });
  if (gone) receiver.reset();
  go.release();
  work.wait();
  // The result, when there is one, is waiting among the posted events now.
  QCoreApplication::sendPostedEvents();
  QCOMPARE(delivered, !gone);
}

void HandOverTest::waitReturnsOnceTheWorkHasReturned() {
  QObject receiver;
  QSemaphore go;
  int written = 0;
  HandedWork work = HandOver(
      &receiver,
      [&] {
        go.acquire();
        written = 7;
        return 0;
      },
      [](int) {});
  QVERIFY(work.running());
  go.release();
  work.wait();
  QVERIFY(!work.running());
  QCOMPARE(written, 7);
  QVERIFY(!HandedWork().running());
}

void HandOverTest::serialJobsRunOneAtATimeInOrder() {
  constexpr int kJobs = 200;
  QObject owner;
  SerialWorker worker(&owner, QStringLiteral("test"));
  // Touched by the jobs only, until the last one hands back.
  QList<int> order;
  QSet<QThread*> threads;
  std::atomic<int> inside{0};
  bool overlapped = false;
  QThread* handedBackOn = nullptr;
  for (int i = 0; i < kJobs; ++i) {
    worker.post([&, i] {
      if (++inside > 1) overlapped = true;
      order << i;
      threads << QThread::currentThread();
      if (i == kJobs - 1) worker.handBack([&] { handedBackOn = QThread::currentThread(); });
      --inside;
    });
  }
  QTRY_VERIFY_WITH_TIMEOUT(handedBackOn != nullptr, 30000);
  QCOMPARE(handedBackOn, QThread::currentThread());
  QList<int> expected(kJobs);
  std::iota(expected.begin(), expected.end(), 0);
  QCOMPARE(order, expected);
  QCOMPARE(threads.size(), 1);
  QVERIFY(!threads.contains(QThread::currentThread()));
  QVERIFY(!overlapped);
}

void HandOverTest::cancelDropsTheJobsNotBegun() {
  QObject owner;
  SerialWorker worker(&owner, QStringLiteral("test"));
  QSemaphore started;
  QSemaphore go;
  bool firstEnded = false;
  bool secondRan = false;
  worker.post([&] {
    started.release();
    go.acquire();
    firstEnded = true;
  });
  worker.post([&] { secondRan = true; });
  started.acquire();
  worker.cancel();
  go.release();
  worker.stop();
  QVERIFY(firstEnded);
  QVERIFY(!secondRan);
}

QTEST_GUILESS_MAIN(HandOverTest)
#include "test_hand_over.moc"
