/*
 * Turns a ShotResult into the one status-bar line by checking, in order, for a written file, then
 * a free-space hold, then a failure; the first that applies decides the text.
 */
#include "schedule/shot_status.h"

#include <QFileInfo>

#include "schedule/capture_thread.h"

QString ShotStatusText(const ShotResult& result) {
  const QString time = result.when.toString(QStringLiteral("HH:mm:ss"));
  if (!result.path.isEmpty()) {
    return QStringLiteral("Last shot: %1, %2").arg(time, QFileInfo(result.path).fileName());
  }
  if (result.lowSpace) {
    return QStringLiteral("%1: Not saved: %2 MB free in the save folder, less than %3 MB")
        .arg(time)
        .arg(result.lowSpace->freeMB)
        .arg(result.lowSpace->limitMB);
  }
  // Neither a file nor a hold nor a failure text: the caller gets an empty string.
  if (result.failure.isEmpty()) return {};
  QString failure = result.failure.simplified();
  if (result.details.isEmpty()) return time + QStringLiteral(": ") + failure;
  // "Error taking screenshot.: ..." reads badly; the details take the full stop's place.
  if (failure.endsWith(QLatin1Char('.'))) failure.chop(1);
  return QStringLiteral("%1: %2: %3").arg(time, failure, result.details.simplified());
}
