#pragma once

#include <QString>

#include <chrono>

#include "publish/transfer.h"

// How publishing takes a failed transfer, the same for the queue and a one-off upload.

// What failed, in a few words: "server not reachable", "login refused", "transfer failed".
QString FailureName(TransferFailure::Kind kind);

// The pause before the next try: `first` after the first failure, then twice the one
// before, up to five minutes. `previous` is 0 before the first failure.
std::chrono::milliseconds NextRetryPause(std::chrono::milliseconds previous, std::chrono::milliseconds first);
