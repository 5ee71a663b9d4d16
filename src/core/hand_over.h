#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QRunnable>
#include <QString>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class QThreadPool;

// The one way work leaves the window's thread and its result comes back.
//
// Qt orders every hand-over with its own locks, which ThreadSanitizer cannot see in a Qt
// not built for it. The marks below tell it the same order at exactly the points where
// work or a result changes hands; in other builds they are nothing.
namespace hand_over {

// On the giving thread, after the last write of what is handed over.
void Release(const void* token);
// On the taking thread, before the first read of it.
void Acquire(const void* token);

// The threads that run handed work. Every job gets a thread at once: jobs wait on
// cameras, servers and encoders, not on each other. The application waits for them when
// it ends.
QThreadPool* Pool();

// A job that crosses to another thread inside a Qt event. Its last move is into the event,
// so that is where it is marked as handed over; it is taken where it runs. Qt deletes the
// event on either thread, whichever lets it go last, so the run is handed on to the
// deletion too.
class Crossing {
 public:
  explicit Crossing(std::function<void()> job) : job_(std::move(job)) {}
  Crossing(Crossing&& other) noexcept : job_(std::move(other.job_)) { Release(this); }
  Crossing(const Crossing&) = delete;
  Crossing& operator=(const Crossing&) = delete;
  Crossing& operator=(Crossing&&) = delete;
  ~Crossing() { Acquire(this); }

  void operator()() {
    Acquire(this);
    job_();
    Release(this);
  }

 private:
  std::function<void()> job_;
};

// Runs `job` on `pool`, as QThreadPool::start() does; from any thread.
void Start(QThreadPool& pool, std::function<void()> job);
// Waits until every job of `pool` has ended, as QThreadPool::waitForDone() does; what
// they wrote may be read from then on.
void WaitForDone(QThreadPool& pool);

template <typename Work, typename Result>
class PooledJob : public QRunnable {
 public:
  PooledJob(Work work, QPromise<void> promise, std::shared_ptr<std::optional<Result>> result)
      : work_(std::move(work)), promise_(std::move(promise)), result_(std::move(result)) {}

  void run() override {
    Acquire(this);
    {
      // What the work holds goes before the result is handed back.
      Work work = std::move(work_);
      result_->emplace(work());
    }
    Release(result_.get());
    promise_.finish();
  }

 private:
  Work work_;
  QPromise<void> promise_;
  std::shared_ptr<std::optional<Result>> result_;
};

}  // namespace hand_over

// Work handed over by HandOver().
class HandedWork {
 public:
  HandedWork() = default;
  HandedWork(QFuture<void> future, std::shared_ptr<const void> token)
      : future_(std::move(future)), token_(std::move(token)) {}

  // From the hand-over until the work has returned.
  bool running() const { return !future_.isFinished(); }
  // Returns once the work has returned; what it wrote may be read from then on.
  void wait();

 private:
  QFuture<void> future_;
  std::shared_ptr<const void> token_;
};

// Runs `work()` on a thread of hand_over::Pool() and then `deliver(result)` on the thread of
// `receiver`, in its event loop; once `receiver` is gone, the result is dropped. Call it on
// `receiver`'s thread. The work must not touch what the caller goes on using: it gets
// copies, or what only atomics and locks share.
template <typename Work, typename Deliver>
HandedWork HandOver(QObject* receiver, Work work, Deliver deliver) {
  using Result = std::invoke_result_t<Work&>;
  auto result = std::make_shared<std::optional<Result>>();
  QPromise<void> promise;
  promise.start();
  QFuture<void> future = promise.future();
  // A child of the receiver: it goes with it, and nothing is delivered after.
  auto* watcher = new QFutureWatcher<void>(receiver);
  QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                   [watcher, result, deliver = std::move(deliver)]() mutable {
                     hand_over::Acquire(result.get());
                     watcher->deleteLater();
                     deliver(std::move(**result));
                   });
  watcher->setFuture(future);
  auto* job = new hand_over::PooledJob<Work, Result>(std::move(work), std::move(promise), result);
  hand_over::Release(job);
  hand_over::Pool()->start(job);
  return HandedWork(future, result);
}

// A thread of its own that runs jobs one at a time, in the order they were posted, for an
// owner whose thread takes what they hand back. Make it a member of the owner, so that it
// ends before the owner goes.
class SerialWorker {
 public:
  SerialWorker(QObject* owner, const QString& name);
  // cancel() and stop().
  ~SerialWorker();

  // Queues `job`; on the owner's thread.
  void post(std::function<void()> job);
  // Queues `job` to run in `delay`; on the worker's thread.
  void postAfter(std::chrono::milliseconds delay, std::function<void()> job);
  // Runs `step` on the owner's thread, in its event loop; on the worker's thread.
  void handBack(std::function<void()> step);

  // No job begins from now on; from any thread.
  void cancel();
  // Ends the thread once the job in hand has ended, and waits for it; what the jobs wrote
  // may be read from then on.
  void stop();

 private:
  // Runs `job` unless cancelled; marks what the worker did as handed over to stop().
  void run(const std::function<void()>& job);

  QObject* owner_;
  QThread thread_;
  QObject context_;  // lives on thread_; jobs are queued to it
  std::atomic<bool> cancelled_{false};
};
