/*
 * Uploads one shot to the stored destination and retries with growing pauses until it succeeds,
 * the tries run out, the login is refused or `stop` is set. Settings and credentials are read
 * again on every try, so a change made between tries applies to the next one.
 */
#include "publish/publish_now.h"

#include <QFileInfo>

#include <algorithm>
#include <thread>

#include "publish/publish_settings.h"
#include "publish/retry.h"
#include "publish/transfer.h"

namespace {

// Waits for `pause` unless `stop` comes first; true when it did.
bool StoppedDuring(std::chrono::milliseconds pause, const std::atomic<bool>& stop) {
  const auto until = std::chrono::steady_clock::now() + pause;
  // Sleeps in steps of at most 100 ms, so `stop` is seen within about 100 ms.
  while (!stop && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
        std::chrono::milliseconds(100), until - std::chrono::steady_clock::now()));
  }
  return stop;
}

}  // namespace

std::optional<QString> PublishNow(const QString& path, const PublishNowOptions& options,
                                  const std::atomic<bool>& stop, const RetryNotice& retrying) {
  const QString stopped = QStringLiteral("stopped");
  std::chrono::milliseconds pause{0};
  for (int tried = 1;; ++tried) {
    const PublishSettings settings = PublishSettings::FromSettings(true);
    if (settings.to.isEmpty()) return QStringLiteral("there is nowhere to publish to (PublishTo is empty)");
    QString refusal;
    const std::optional<Credentials> credentials = LoginOf(settings, options.knownHosts, &refusal);
    if (!credentials) return QStringLiteral("password file refused: ") + refusal;
    const std::optional<TransferFailure> failure =
        Upload(settings.to, *credentials, path, QFileInfo(path).fileName(), stop);
    if (!failure) return std::nullopt;
    // `stop` is checked too, so a failure caused by stopping is reported as "stopped".
    if (failure->kind == TransferFailure::Kind::Stopped || stop) return stopped;
    const QString said = FailureName(failure->kind) + QStringLiteral(": ") + failure->reason;
    // A refused login is not retried, since the same credentials would be refused again.
    if (failure->kind == TransferFailure::Kind::LoginRefused || tried >= options.tries) return said;
    // Each pause is derived from the previous one, starting from 0.
    pause = NextRetryPause(pause, options.firstRetry);
    if (retrying) retrying(said, pause);
    if (StoppedDuring(pause, stop)) return stopped;
  }
}
