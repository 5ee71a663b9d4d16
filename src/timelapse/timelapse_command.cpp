/*
 * Runs the command-line time-lapse. It checks the options in order: frames per second, the two
 * times and their order, a destination when publishing, the folder, and at least one shot. It then
 * turns the chosen shots into a FilmRequest, calls MakeFilm, and calls PublishNow when asked. Each
 * refusal goes through Fail, which prints one line and yields exit status 1. A process-wide flag,
 * set by the handler that InterruptCancels installs for the rest of the run, is the cancel that
 * both MakeFilm and PublishNow read, so Ctrl+C stops whichever of them is running.
 */
#include "timelapse/timelapse_command.h"

#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>

#include "publish/publish_now.h"
#include "publish/publish_settings.h"
#include "timelapse/make_film.h"
#include "timelapse/shot_list.h"

namespace {

// Read by MakeFilm and PublishNow as their cancel. The handler only stores into it, and a
// lock-free atomic is what a signal handler may touch.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void Interrupt(int) { interrupted = true; }

// Cancels the film on Ctrl+C and SIGTERM while it lives; the previous handlers come back.
class InterruptCancels {
 public:
  // Clears the flag first, so an interrupt left over from an earlier run in this process does not
  // cancel this one.
  InterruptCancels() {
    interrupted = false;
    struct sigaction action {};
    action.sa_handler = Interrupt;
    sigemptyset(&action.sa_mask);
    // The handlers in place are kept in savedInt_ and savedTerm_, for the destructor to put back.
    sigaction(SIGINT, &action, &savedInt_);
    sigaction(SIGTERM, &action, &savedTerm_);
  }
  ~InterruptCancels() {
    sigaction(SIGINT, &savedInt_, nullptr);
    sigaction(SIGTERM, &savedTerm_, nullptr);
  }

 private:
  struct sigaction savedInt_ {};
  struct sigaction savedTerm_ {};
};

// Always returns 1, so callers can write `return Fail(...)` and hand back the exit status
// directly.
int Fail(const QString& message) {
  std::fprintf(stderr, "tarnwick: %s\n", qPrintable(message));
  return 1;
}

// The moment a TIME names: its start, or with `toEnd` the end of its last part.
std::optional<QDateTime> ParseTime(const QString& text, bool toEnd) {
  const QString trimmed = text.trimmed();
  const QDate day = QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd"));
  // A bare date spans from startOfDay to endOfDay, the last millisecond of that day.
  if (day.isValid()) return toEnd ? day.endOfDay() : day.startOfDay();
  // For each separator (a space, or a quoted T that fromString takes as a literal letter), the
  // form with seconds is tried before the one without. With toEnd, 16:22:33 becomes 16:22:33.999
  // and 16:22 becomes 16:22:59.999, so a shot anywhere in that second or minute stays inside what
  // ShotsBetween keeps.
  for (const char* separator : {" ", "'T'"}) {
    const QString date = QStringLiteral("yyyy-MM-dd") + QLatin1String(separator);
    QDateTime when = QDateTime::fromString(trimmed, date + QStringLiteral("HH:mm:ss"));
    if (when.isValid()) return toEnd ? when.addMSecs(999) : when;
    when = QDateTime::fromString(trimmed, date + QStringLiteral("HH:mm"));
    if (when.isValid()) return toEnd ? when.addMSecs(59999) : when;
  }
  return std::nullopt;
}

QString TimeError(const char* option, const QString& text) {
  return QStringLiteral(
             "%1: not a time: \"%2\" (write 2026-12-12 16:22:33, 2026-12-12T16:22, "
             "2026-12-12 or the like)")
      .arg(QLatin1String(option), text);
}

}  // namespace

int RunTimelapseCommand(const QString& folder, const QString& output, const QString& fps,
                        const QString& from, const QString& to, bool publish) {
  // An empty option keeps the default. Otherwise the trimmed text must parse wholly as an integer,
  // so "25fps" or "2.5" fail, and 0 or 61 fail the range.
  int framesPerSecond = kDefaultFilmFps;
  if (!fps.isEmpty()) {
    bool number = false;
    framesPerSecond = fps.trimmed().toInt(&number);
    if (!number || framesPerSecond < kMinFilmFps || framesPerSecond > kMaxFilmFps) {
      return Fail(QStringLiteral("--fps: \"%1\" is not a whole number from %2 to %3")
                      .arg(fps)
                      .arg(kMinFilmFps)
                      .arg(kMaxFilmFps));
    }
  }
  QDateTime start;
  QDateTime end;
  if (!from.isEmpty()) {
    const std::optional<QDateTime> when = ParseTime(from, false);
    if (!when) return Fail(TimeError("--from", from));
    start = *when;
  }
  if (!to.isEmpty()) {
    const std::optional<QDateTime> when = ParseTime(to, true);
    if (!when) return Fail(TimeError("--to", to));
    end = *when;
  }
  // Compared after --to was widened, so the same day given to both options keeps that whole day.
  if (start.isValid() && end.isValid() && start > end) {
    return Fail(QStringLiteral("--from %1 is after --to %2").arg(from, to));
  }
  // Known before the film is made, so that a film with nowhere to go is not made at all.
  const QUrl destination = PublishSettings::FromSettings(true).to;
  if (publish && destination.isEmpty()) {
    return Fail(QStringLiteral("--publish: there is nowhere to publish to; set PublishTo "
                               "(in the window: Shots > Publishing...)"));
  }
  if (!QFileInfo(folder).isDir()) return Fail(QStringLiteral("no such folder: %1").arg(folder));

  // ListShots returns the shots oldest first and ShotsBetween keeps that order; an invalid start
  // or end leaves that side open.
  const QList<ShotFile> shots = ShotsBetween(ListShots(folder), start, end);
  if (shots.isEmpty()) {
    return Fail(start.isValid() || end.isValid()
                    ? QStringLiteral("no shots in %1 between those times").arg(folder)
                    : QStringLiteral("no shots in %1").arg(folder));
  }
  FilmRequest request;
  for (const ShotFile& shot : shots) request.shots.append(shot.path);
  // A relative OUTPUT is resolved against the current working directory.
  request.output = QFileInfo(output).absoluteFilePath();
  request.fps = framesPerSecond;

  // Progress goes only to a terminal, so a redirected stderr holds just the error lines.
  const bool terminal = isatty(STDERR_FILENO);
  int shownPercent = -1;
  const FilmProgress progress = [terminal, &shownPercent](int done, int total) {
    // Integer percent, for example 3 of 7 gives 42. The line is redrawn only when the percent
    // changes, so there are at most 101 writes however many shots there are, each overwriting the
    // line through the carriage return.
    const int percent = done * 100 / total;
    if (!terminal || percent == shownPercent) return;
    shownPercent = percent;
    std::fprintf(stderr, "\rMaking the film: %d of %d shots (%d %%)", done, total, percent);
    std::fflush(stderr);
  };
  // Ctrl+C stops the film, or the upload after it.
  const InterruptCancels cancels;
  // The guard lives until the function returns, so it also covers PublishNow below.
  const FilmResult result = MakeFilm(request, interrupted, progress);
  // Ends the carriage-return line only if one was drawn, so the report or the error starts on a
  // line of its own.
  if (terminal && shownPercent >= 0) std::fputc('\n', stderr);
  if (result.outcome != FilmResult::Outcome::Complete) return Fail(FilmReport(result));
  std::printf("%s\n", qPrintable(FilmReport(result)));
  if (!publish) return 0;
  // Flushes the report before the upload, whose retries go to stderr, so the report comes out
  // first even when stdout is buffered.
  std::fflush(stdout);
  const std::optional<QString> failure =
      PublishNow(result.output, PublishNowOptions{}, interrupted,
                 [](const QString& failed, std::chrono::milliseconds pause) {
                   // The pause is rounded up to whole seconds, so 1500 ms shows as 2 s.
                   std::fprintf(stderr, "tarnwick: publishing the film failed: %s; trying again in %lld s\n",
                                qPrintable(failed),
                                static_cast<long long>(std::chrono::ceil<std::chrono::seconds>(pause).count()));
                 });
  // The film is already complete on disk whatever the upload did, so the message gives its path.
  if (failure) {
    return Fail(QStringLiteral("the film was not published: %1. The film is kept in %2.")
                    .arg(*failure, result.output));
  }
  // Uses the destination read before the film was made.
  std::printf("The film is published to %s.\n", qPrintable(ShownUrl(destination)));
  return 0;
}
