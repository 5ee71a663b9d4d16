/*
 * Reads the publishing settings into a PublishSettings and turns them into the credentials a
 * transfer logs in with. LoginOf() calls ReadPasswordFile() only when a password file is set, so a
 * refused file stops the login before any transfer starts.
 */
#include "publish/publish_settings.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include "core/settings.h"

using settings::Key;

PublishSettings PublishSettings::FromSettings(bool systemdCredentials) {
  PublishSettings read;
  const QString to = settings::GetSetting(Key::PublishTo);
  if (!to.isEmpty()) {
    read.to = QUrl(to);
    if (!read.to.path().endsWith(QLatin1Char('/'))) read.to.setPath(read.to.path() + QLatin1Char('/'));
  }
  const QString what = settings::GetSetting(Key::PublishWhat);
  read.shots = what != QLatin1String("Latest");
  read.latest = what != QLatin1String("Shots");
  read.latestName = settings::GetSetting(Key::PublishLatestName);
  read.everyMinutes = settings::GetIntSetting(Key::PublishEvery);
  read.passwordFile = settings::GetSetting(Key::PublishPasswordFile);
  const QString credentials = qEnvironmentVariable("CREDENTIALS_DIRECTORY");
  // The credential fills in only an unset password file, and only when $CREDENTIALS_DIRECTORY is
  // set and holds it.
  if (read.passwordFile.isEmpty() && systemdCredentials && !credentials.isEmpty() &&
      QFileInfo::exists(credentials + QStringLiteral("/tarnwick-publish"))) {
    read.passwordFile = credentials + QStringLiteral("/tarnwick-publish");
  }
  read.keyFile = settings::GetSetting(Key::PublishKeyFile);
  read.command = settings::GetCommandSetting(Key::PublishCommand);
  return read;
}

QString ShownUrl(const QUrl& url) { return url.adjusted(QUrl::RemoveUserInfo).toString(); }

std::optional<QByteArray> ReadPasswordFile(const QString& path, QString* refusal) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *refusal = QStringLiteral("the password file %1 cannot be read: %2").arg(path, file.errorString());
    return std::nullopt;
  }
  // Checked on the open file, so that what is read is what was checked.
  struct stat status = {};
  if (::fstat(file.handle(), &status) != 0 || !S_ISREG(status.st_mode)) {
    *refusal = QStringLiteral("the password file %1 is not a regular file").arg(path);
    return std::nullopt;
  }
  if (status.st_uid != ::getuid()) {
    *refusal = QStringLiteral("the password file %1 belongs to another user").arg(path);
    return std::nullopt;
  }
  // Any group or other permission bit refuses the file, e.g. 0640, which the message shows as four
  // octal digits.
  if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    *refusal = QStringLiteral("the password file %1 may be read by others (mode %2); "
                              "make it readable by its owner only: chmod 600 %1")
                   .arg(path)
                   .arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return std::nullopt;
  }
  // Trailing CR and LF are cut, so a file saved with CRLF line ends still gives the bare password.
  QByteArray line = file.readLine();
  while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
  return line;
}

std::optional<Credentials> LoginOf(const PublishSettings& settings, const QString& knownHosts, QString* refusal) {
  // The password stays empty without a password file; the publisher may fill it from the keyring.
  Credentials credentials{{}, settings.keyFile, knownHosts};
  if (settings.passwordFile.isEmpty()) return credentials;
  const std::optional<QByteArray> password = ReadPasswordFile(settings.passwordFile, refusal);
  if (!password) return std::nullopt;
  credentials.password = *password;
  return credentials;
}
