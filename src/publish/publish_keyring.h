#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QObject;

// The publishing password, kept in the desktop's keyring (the Secret Service) under the
// service "Tarnwick", one entry for each server. Every call returns at once; its answer comes
// later through the event loop of the calling thread, which must run one. The answer is
// dropped when `context` is gone first.

// The entry's name for a destination: "scheme://user@host:port" from the URL's parts, so
// that a password follows its server and not its folder; "" for a local folder, which takes
// no password.
QString KeyringEntry(const QUrl& to);

struct KeyringAnswer {
  std::optional<QByteArray> password;  // none: nothing is stored, or the keyring failed
  QString failure;                     // why the keyring could not be read; "" when it could
};

void ReadKeyringPassword(const QString& entry, QObject* context, std::function<void(const KeyringAnswer&)> done);
// `done` gets "" or why the keyring refused it. An empty password clears the entry.
void StoreKeyringPassword(const QString& entry, const QByteArray& password, QObject* context,
                          std::function<void(const QString& failure)> done);
