/*
 * Prints each message of a run without a window as one line, and tells a repeated failure only
 * once per outage. Failures are keyed by their text: report prints a failure only when it starts
 * and marks it as seen in this shot, and shotEnded then counts lost shots or announces the end of
 * failures that a saved shot no longer reported.
 */
#include "app/headless_log.h"

#include <cstdio>
#include <utility>

namespace {

void PrintToStandardError(const QString& line) {
  std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
  std::fflush(stderr);
}

QString OneLine(QString text) {
  text.replace(QLatin1String("\r\n"), QLatin1String(" "));
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text;
}

const QString kGrabFailure = QStringLiteral("Error taking screenshot.");

QString Shots(int count) {
  return count == 1 ? QStringLiteral("1 shot") : QStringLiteral("%1 shots").arg(count);
}

QString EndOfOutage(const QString& kind, int lostShots) {
  if (kind == kGrabFailure) {
    return QStringLiteral("the camera gave no picture for %1; it is back").arg(Shots(lostShots));
  }
  // Only the first line of the failure text, up to the first carriage return, goes into the
  // closing line.
  const QString failure = kind.section(QLatin1Char('\r'), 0, 0);
  // A failure that was reported only during shots that were still saved ends having cost no shots.
  if (lostShots == 0) return QStringLiteral("no longer: %1").arg(failure);
  return QStringLiteral("shots are saved again after %1 that failed: %2")
      .arg(Shots(lostShots), failure);
}

}  // namespace

HeadlessLog::HeadlessLog(Print print)
    : print_(print ? std::move(print) : Print(PrintToStandardError)) {}

void HeadlessLog::errorBox(const QString& text, const QString& extraLines, const QString& details) {
  report(text, WithDetails(text + extraLines, details));
}

void HeadlessLog::message(const QString& text, Icon, const QString& details) {
  report(text, WithDetails(text, details));
}

void HeadlessLog::note(const QString& line) { print_(OneLine(line)); }

void HeadlessLog::report(const QString& kind, const QString& line) {
  if (!outages_.contains(kind)) {
    print_(OneLine(line));
    outages_.insert(kind, 0);
  }
  thisShot_.insert(kind);
}

void HeadlessLog::shotEnded(bool saved) {
  // A failure first seen at a failed shot, failing again at the next one and then missing from a
  // saved shot, reaches here with a count of 2. It then prints "after 2 shots that failed".
  for (auto outage = outages_.begin(); outage != outages_.end();) {
    if (!saved) {
      ++outage.value();
      ++outage;
    } else if (thisShot_.contains(outage.key())) {
      ++outage;
    } else {
      print_(EndOfOutage(outage.key(), outage.value()));
      outage = outages_.erase(outage);
    }
  }
  thisShot_.clear();
}
