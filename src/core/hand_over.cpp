/*
 * Marks hand-overs between threads for ThreadSanitizer and runs work on other threads. Release and
 * Acquire on the same token pair into a happens-before edge under the sanitizer and do nothing
 * otherwise. Start, WaitForDone, HandedWork and SerialWorker place these marks around Qt thread
 * pools, futures and a worker thread, so data passed to a job and back is seen as ordered. Pool()
 * makes one shared pool, owned by the application, with no thread limit.
 */
#include "core/hand_over.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <limits>
#include <mutex>

#if defined(__SANITIZE_THREAD__)
#define TARNWICK_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TARNWICK_THREAD_SANITIZER 1
#endif
#endif

#ifdef TARNWICK_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace hand_over {

void Release([[maybe_unused]] const void* token) {
#ifdef TARNWICK_THREAD_SANITIZER
  __tsan_release(const_cast<void*>(token));
#endif
}

void Acquire([[maybe_unused]] const void* token) {
#ifdef TARNWICK_THREAD_SANITIZER
  __tsan_acquire(const_cast<void*>(token));
#endif
}

namespace {

class Job : public QRunnable {
 public:
  Job(QThreadPool& pool, std::function<void()> job) : pool_(pool), job_(std::move(job)) {}

  void run() override {
    // Pairs with the Release in Start, so what the caller built before starting is seen as ordered
    // before the job.
    Acquire(this);
    {
      // What the job holds goes before it is marked as done.
      const std::function<void()> job = std::move(job_);
      job();
    }
    Release(&pool_);
  }

 private:
  QThreadPool& pool_;
  std::function<void()> job_;
};

}  // namespace

void Start(QThreadPool& pool, std::function<void()> job) {
  auto* runnable = new Job(pool, std::move(job));
  Release(runnable);
  pool.start(runnable);
}

void WaitForDone(QThreadPool& pool) {
  pool.waitForDone();
  Acquire(&pool);
}

QThreadPool* Pool() {
  static std::mutex lock;
  static QPointer<QThreadPool> pool;
  const std::lock_guard<std::mutex> held(lock);
  // The QPointer turns null once the application deletes the pool, so a later call makes a new
  // one.
  if (!pool) {
    pool = new QThreadPool(QCoreApplication::instance());
    pool->setMaxThreadCount(std::numeric_limits<int>::max());
  }
  return pool;
}

}  // namespace hand_over

void HandedWork::wait() {
  future_.waitForFinished();
  if (token_) hand_over::Acquire(token_.get());
}

SerialWorker::SerialWorker(QObject* owner, const QString& name) : owner_(owner) {
  thread_.setObjectName(name);
  context_.moveToThread(&thread_);
  thread_.start();
}

SerialWorker::~SerialWorker() {
  cancel();
  stop();
}

void SerialWorker::post(std::function<void()> job) {
  QMetaObject::invokeMethod(&context_, hand_over::Crossing([this, job = std::move(job)] { run(job); }),
                            Qt::QueuedConnection);
}

void SerialWorker::postAfter(std::chrono::milliseconds delay, std::function<void()> job) {
  QTimer::singleShot(delay, &context_, [this, job = std::move(job)] { run(job); });
}

void SerialWorker::handBack(std::function<void()> step) {
  QMetaObject::invokeMethod(owner_, hand_over::Crossing(std::move(step)), Qt::QueuedConnection);
}

void SerialWorker::cancel() { cancelled_ = true; }

void SerialWorker::stop() {
  thread_.quit();
  thread_.wait();
  hand_over::Acquire(this);
}

void SerialWorker::run(const std::function<void()>& job) {
  // A cancelled worker skips every queued job but still releases, so stop()'s Acquire pairs with
  // each run.
  if (!cancelled_) job();
  hand_over::Release(this);
}
