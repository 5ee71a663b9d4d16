#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>
#include <optional>

// How to log in to the server: the user name comes from the destination's URL.
struct Credentials {
  QByteArray password;   // empty: none
  QString keyFile;       // SFTP: the private key; "" for ~/.ssh/id_ed25519, id_ecdsa or id_rsa
  QString knownHosts;    // SFTP: the hosts whose keys are trusted; "" for ~/.ssh/known_hosts
};

struct TransferFailure {
  enum class Kind { Unreachable, LoginRefused, Stopped, Other };
  Kind kind;
  QString reason;  // one line, with no password and no URL with credentials in it
};

// Puts the file `localPath` into the folder `folder` (file, ftp, ftps with explicit TLS,
// sftp, http or https with PUT) as `name`, replacing a file of that name. The file is written
// under a hidden temporary name and renamed when it is complete, so nobody reads half a
// picture under its name. A server that does not answer fails in bounded time; `stop` set
// from another thread ends a transfer within a second. Nothing when it arrived.
std::optional<TransferFailure> Upload(const QUrl& folder, const Credentials& credentials,
                                      const QString& localPath, const QString& name,
                                      const std::atomic<bool>& stop);
