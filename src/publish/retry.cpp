/*
 * Turns a failure's kind into its few words and gives the growing pause between tries.
 */
#include "publish/retry.h"

#include <algorithm>

namespace {

constexpr std::chrono::milliseconds kLongestPause{300000};

}  // namespace

QString FailureName(TransferFailure::Kind kind) {
  switch (kind) {
    case TransferFailure::Kind::Unreachable: return QStringLiteral("server not reachable");
    case TransferFailure::Kind::LoginRefused: return QStringLiteral("login refused");
    case TransferFailure::Kind::Stopped:
    case TransferFailure::Kind::Other: break;
  }
  return QStringLiteral("transfer failed");
}

// With first at 5 s: 0 gives 5 s, then 10, 20 and so on to 160, then 320 is held at 300 s.
std::chrono::milliseconds NextRetryPause(std::chrono::milliseconds previous, std::chrono::milliseconds first) {
  return std::min(previous.count() == 0 ? first : previous * 2, kLongestPause);
}
