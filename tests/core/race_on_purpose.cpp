// Built under ThreadSanitizer only, to show that its settings still let it see a race
// between the window's thread and a thread started the way the program starts them:
//   pooled, serial  write one variable on both threads without order: must be reported;
//   ordered         write it on each side of the hand-overs: must not be.
// In the racing modes the worker holds on until the window's thread has written, so that
// nothing either thread does afterwards (a reference count, say) orders the two writes.
#include <QCoreApplication>
#include <QSemaphore>
#include <QTextStream>

#include "core/hand_over.h"

namespace {

// Read at the end, so that the writes are kept.
int shared = 0;

// Not inlined, so that the report names it.
[[gnu::noinline]] void WriteShared(int value) { shared = value; }

void Wait(const bool& done) {
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString mode = app.arguments().value(1);
  QObject owner;
  bool done = false;
  QSemaphore written;
  if (mode == QLatin1String("pooled")) {
    HandOver(&owner, [&written] {
      WriteShared(1);
      written.acquire();
      return 0;
    }, [&](int) { done = true; });
    WriteShared(2);
    written.release();
    Wait(done);
  } else if (mode == QLatin1String("serial")) {
    SerialWorker worker(&owner, QStringLiteral("race"));
    worker.post([&] {
      WriteShared(1);
      written.acquire();
      worker.handBack([&] { done = true; });
    });
    WriteShared(2);
    written.release();
    Wait(done);
  } else if (mode == QLatin1String("ordered")) {
    WriteShared(1);
    HandOver(&owner, [] { WriteShared(2); return 0; }, [&](int) { done = true; });
    Wait(done);
    WriteShared(3);
    done = false;
    SerialWorker worker(&owner, QStringLiteral("race"));
    worker.post([&] {
      WriteShared(4);
      worker.handBack([&] { done = true; });
    });
    Wait(done);
    WriteShared(5);
  } else {
    QTextStream(stderr) << "usage: race_on_purpose pooled|serial|ordered\n";
    return 2;
  }
  QTextStream(stdout) << "last written: " << shared << "\n";
  return 0;
}
