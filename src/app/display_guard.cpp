/*
 * While a DisplayGuard lives, every Qt message goes to a handler that stores it in a list under a
 * mutex, instead of printing it. A fatal message prints the guard's line and ends the process with
 * status 1 at once, without running destructors or exit handlers. The destructor puts back the
 * handler that was there before, takes the stored messages out under the lock, and passes each one
 * to Qt's output again with its context rebuilt. The messages come out in the order they arrived.
 */
#include "app/display_guard.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

struct HeldMessage {
  QtMsgType type;
  QByteArray file;
  int line;
  QByteArray function;
  QByteArray category;
  QString text;
};

// A context's texts are null in a release build.
const char* Text(const QByteArray& text) { return text.isNull() ? nullptr : text.constData(); }

std::mutex heldLock;
QList<HeldMessage> held;
// Points at the caller's text; the constructor does not copy it, so it has to outlive the guard.
const char* failureLine = nullptr;
QtMessageHandler previousHandler = nullptr;

void HoldBack(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    // Nothing of the half-made application is torn down: there is nothing to save yet.
    std::fputs(failureLine, stderr);
    // _Exit skips static destructors and atexit handlers, so nothing runs on a half-made
    // application and no core is dumped.
    std::_Exit(1);
  }
  const std::lock_guard<std::mutex> hold(heldLock);
  held.append({type, context.file, context.line, context.function, context.category, text});
}

}  // namespace

DisplayGuard::DisplayGuard(const char* line) {
  failureLine = line;
  previousHandler = qInstallMessageHandler(HoldBack);
}

DisplayGuard::~DisplayGuard() {
  // The old handler goes back first, so the messages replayed below reach it and do not come back
  // into HoldBack.
  qInstallMessageHandler(previousHandler);
  QList<HeldMessage> messages;
  {
    const std::lock_guard<std::mutex> hold(heldLock);
    // Swapping leaves the shared list empty and holds the lock only for the swap, not while the
    // messages are printed.
    messages.swap(held);
  }
  for (const HeldMessage& message : messages) {
    const QMessageLogContext context(Text(message.file), message.line, Text(message.function),
                                     Text(message.category));
    qt_message_output(message.type, context, message.text);
  }
}
