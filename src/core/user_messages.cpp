/*
 * Routes user-facing boxes to whichever UserMessages is current: the installed one, else a
 * standard one that by default prints to standard error. On the application's thread,
 * userMessages() returns the current sink directly. From any other thread it returns a forwarder
 * that queues each box as a Crossing to the application object, where the sink is picked and the
 * box shown later. The base class's dialog methods return empty text or false.
 */
#include "core/user_messages.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

#include "core/hand_over.h"

namespace {

// Until the window installs its boxes (and in the modes without one), what a box would
// tell goes to the standard error, so that nothing is lost.
class ToStandardError : public UserMessages {
 public:
  void errorBox(const QString& text, const QString& extraLines, const QString& details) override {
    write(text + extraLines, details);
  }
  void message(const QString& text, Icon, const QString& details) override { write(text, details); }

 private:
  static void write(const QString& text, const QString& details) {
    // simplified() collapses line breaks and runs of blanks, so each message stays on one line of
    // standard error.
    std::fprintf(stderr, "tarnwick: %s\n", qUtf8Printable(WithDetails(text.simplified(), details)));
  }
};

ToStandardError standardError;
UserMessages* standard = &standardError;
UserMessages* installed = nullptr;

// The sink is chosen at call time, so a box queued before setUserMessages goes through whatever is
// installed when it runs.
UserMessages& inUse() { return installed ? *installed : *standard; }

// Hands each box to the thread of the application object, where the boxes live.
class ToMainThread : public UserMessages {
 public:
  void errorBox(const QString& text, const QString& extraLines, const QString& details) override {
    post([text, extraLines, details] { inUse().errorBox(text, extraLines, details); });
  }
  void message(const QString& text, Icon icon, const QString& details) override {
    post([text, icon, details] { inUse().message(text, icon, details); });
  }

 private:
  template <typename Call>
  static void post(Call call) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), hand_over::Crossing(std::move(call)),
                              Qt::QueuedConnection);
  }
};

ToMainThread toMainThread;

}  // namespace

QString WithDetails(const QString& text, const QString& details) {
  return details.isEmpty() ? text : text + QStringLiteral(" (") + details + QLatin1Char(')');
}

QString UserMessages::chooseFolder(QWidget*, const QString&, const QString&) { return {}; }

QString UserMessages::askText(QWidget*, const QString&, const QString&, const QString&) { return {}; }

QString UserMessages::chooseSaveFile(QWidget*, const QString&, const QString&, const QString&) { return {}; }

bool UserMessages::askYesNo(QWidget*, const QString&) { return false; }

UserMessages& userMessages() {
  const QCoreApplication* application = QCoreApplication::instance();
  // Without an application object, every call goes to the current sink on the calling thread.
  if (application && QThread::currentThread() != application->thread()) return toMainThread;
  return inUse();
}

void setUserMessages(UserMessages* messages) { installed = messages; }

void setStandardUserMessages(UserMessages* messages) { standard = messages ? messages : &standardError; }
