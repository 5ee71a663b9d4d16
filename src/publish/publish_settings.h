#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

#include "publish/transfer.h"

// What the settings say about publishing, read at once.
struct PublishSettings {
  QUrl to;              // the folder shots go to; empty: no publishing
  bool shots = true;    // every shot under its own name
  bool latest = false;  // one picture replaced each time
  QString latestName;
  int everyMinutes = 0;    // at most one shot under its own name every so many minutes; 0: each
  QString passwordFile;    // "" when none is set
  QString keyFile;         // the SFTP key; "" for the user's usual keys
  QStringList command;     // run after each shot; empty: none

  // The stored settings. `systemdCredentials`: without a password file, the credential
  // "tarnwick-publish" that systemd hands a service in $CREDENTIALS_DIRECTORY is the password.
  static PublishSettings FromSettings(bool systemdCredentials);
};

// A URL as it may be shown and logged: without a user name or password.
QString ShownUrl(const QUrl& url);

// The first line of a password file. The file is refused, with the reason in `refusal`,
// unless it is a regular file of this user that nobody else may read or write.
std::optional<QByteArray> ReadPasswordFile(const QString& path, QString* refusal);

// How to log in as `settings` say: the password file's password, the SFTP key and the hosts
// trusted (`knownHosts`, "" for ~/.ssh/known_hosts). Nothing when the password file is
// refused, with the reason in `refusal`.
std::optional<Credentials> LoginOf(const PublishSettings& settings, const QString& knownHosts, QString* refusal);
