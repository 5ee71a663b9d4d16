/*
 * Starts the program named by TARNWICK_BINARY with a stripped environment and collects how it
 * ended. RunWithoutDisplay waits up to a minute. Terminate sends SIGTERM and kills the program if
 * it has not ended after ten seconds. Both pass the result to Ended, which reads the exit status
 * only for a normal exit.
 */
#include "support/program_run.h"

std::unique_ptr<QProcess> StartWithoutDisplay(const QStringList& arguments, const QProcessEnvironment& extra) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Removing the display and platform variables leaves the program no desktop. Removing the locale
  // overrides lets LANG alone choose English.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL", "LC_TIME", "LANGUAGE"}) {
    environment.remove(QLatin1String(name));
  }
  environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
  // The test's own variables go in last, so they override anything set above.
  environment.insert(extra);
  auto process = std::make_unique<QProcess>();
  process->setProcessEnvironment(environment);
  process->start(qEnvironmentVariable("TARNWICK_BINARY"), arguments);
  process->waitForStarted();
  return process;
}

namespace {

ProgramRun Ended(QProcess& process, bool ended) {
  ProgramRun run;
  // A timeout or a crash leaves status at -1.
  if (ended && process.exitStatus() == QProcess::NormalExit) run.status = process.exitCode();
  run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
  run.err = QString::fromLocal8Bit(process.readAllStandardError());
  return run;
}

}  // namespace

ProgramRun RunWithoutDisplay(const QStringList& arguments, const QProcessEnvironment& extra) {
  const std::unique_ptr<QProcess> process = StartWithoutDisplay(arguments, extra);
  const bool ended = process->waitForFinished(60000);
  return Ended(*process, ended);
}

ProgramRun Terminate(QProcess& program) {
  program.terminate();
  const bool ended = program.waitForFinished(10000);
  if (!ended) program.kill();
  return Ended(program, ended);
}
