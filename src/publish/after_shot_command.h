#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <optional>

// Runs `command` (a program and its arguments, never through a shell) with the shot's full
// path as its last argument, and waits for it. One that runs longer than `limit`, or while
// `stop` is set, is killed. Nothing when it ended with status 0, else why it failed.
std::optional<QString> RunAfterShotCommand(const QStringList& command, const QString& shot,
                                           std::chrono::milliseconds limit,
                                           const std::atomic<bool>& stop);
