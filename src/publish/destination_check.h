#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>

// Writes a small file into `folder` under a name of its own and removes it again, the way
// publishing writes a shot. Returns what to tell the user: that it worked, or what failed
// and why. Waits for the network: run it off the window's thread. `stop` set from another
// thread ends it within a second. The password is the password file's first line, or
// without a password file `password`.
QString CheckDestination(const QUrl& folder, const QString& passwordFile, const QByteArray& password,
                        const QString& keyFile, const std::atomic<bool>& stop);
