/*
 * Runs a user command with the shot's path appended as its last argument, sharing this program's
 * output and reading no input; returns a message when it cannot start, is ended, crashes or exits
 * nonzero, and nothing on success.
 */
#include "publish/after_shot_command.h"

#include <QDeadlineTimer>
#include <QProcess>

std::optional<QString> RunAfterShotCommand(const QStringList& command, const QString& shot,
                                           std::chrono::milliseconds limit,
                                           const std::atomic<bool>& stop) {
  const QString program = command.value(0);
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(program, command.mid(1) << shot);
  if (!process.waitForStarted()) {
    return QStringLiteral("the command %1 could not start: %2").arg(program, process.errorString());
  }
  const QDeadlineTimer deadline(limit);
  // In short steps, so that quitting does not wait for the command.
  while (process.state() != QProcess::NotRunning && !process.waitForFinished(100)) {
    // Checked every 100 ms; the killed command is waited for before returning, and quitting wins
    // over the time limit in the message.
    if (stop || deadline.hasExpired()) {
      process.kill();
      process.waitForFinished();
      if (stop) return QStringLiteral("the command %1 was ended as the program quit").arg(program);
      // A 30000 ms limit reads as 30 s; duration_cast truncates, so 1500 ms reads as 1 s.
      return QStringLiteral("the command %1 ran longer than %2 s and was ended")
          .arg(program)
          .arg(std::chrono::duration_cast<std::chrono::seconds>(limit).count());
    }
  }
  if (process.exitStatus() != QProcess::NormalExit) {
    return QStringLiteral("the command %1 crashed").arg(program);
  }
  if (process.exitCode() != 0) {
    return QStringLiteral("the command %1 ended with status %2").arg(program).arg(process.exitCode());
  }
  return std::nullopt;
}
