#include "publish/publish_keyring.h"

#include <QAtomicInt>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include <qt6keychain/keychain.h>

#include "core/hand_over.h"

namespace {

const QString kService = QStringLiteral("Tarnwick");

// A locked keyring whose unlock prompt was dismissed or could not be shown reads as if it held
// nothing: its default collection says whether it is locked. On a connection of its own, so
// that a bus that came or went since the last time is seen; it waits for the bus, so it runs
// off the caller's thread.
QString LockedReason() {
  static QAtomicInt count;
  const QString name = QStringLiteral("tarnwick-keyring-%1").arg(count.fetchAndAddRelaxed(1));
  QString reason;
  {
    const QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets/aliases/default"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ask << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    const QDBusMessage reply = bus.isConnected() ? bus.call(ask, QDBus::Block, 25000) : QDBusMessage();
    if (reply.type() == QDBusMessage::ReplyMessage &&
        reply.arguments().value(0).value<QDBusVariant>().variant().toBool()) {
      reason = QStringLiteral("the keyring is locked");
    }
  }
  QDBusConnection::disconnectFromBus(name);
  return reason;
}

// The keyring's own words where it gives some; QtKeychain leaves some codes without text.
QString Reason(const QKeychain::Job& job) {
  if (!job.errorString().isEmpty()) return job.errorString();
  switch (job.error()) {
    case QKeychain::NoBackendAvailable: return QStringLiteral("no keyring service is running");
    case QKeychain::AccessDeniedByUser: return QStringLiteral("access was denied");
    case QKeychain::AccessDenied: return QStringLiteral("the keyring is locked or refused access");
    default: return QStringLiteral("error %1").arg(int(job.error()));
  }
}

}  // namespace

QString KeyringEntry(const QUrl& to) {
  if (to.isEmpty() || to.isLocalFile()) return {};
  QString entry = to.scheme() + QStringLiteral("://");
  if (!to.userName().isEmpty()) entry += to.userName() + QLatin1Char('@');
  entry += to.host();
  if (to.port() != -1) entry += QLatin1Char(':') + QString::number(to.port());
  return entry;
}

void ReadKeyringPassword(const QString& entry, QObject* context, std::function<void(const KeyringAnswer&)> done) {
  auto* job = new QKeychain::ReadPasswordJob(kService);
  job->setKey(entry);
  QObject::connect(job, &QKeychain::Job::finished, context, [context, done = std::move(done)](QKeychain::Job* finished) {
    auto* read = static_cast<QKeychain::ReadPasswordJob*>(finished);
    KeyringAnswer answer;
    if (read->error() == QKeychain::NoError) {
      answer.password = read->textData().toUtf8();
    } else if (read->error() != QKeychain::EntryNotFound) {
      answer.failure = Reason(*read);
    } else {
      HandOver(context, LockedReason, [done](const QString& reason) { done(KeyringAnswer{std::nullopt, reason}); });
      return;
    }
    done(answer);
  });
  job->start();
}

void StoreKeyringPassword(const QString& entry, const QByteArray& password, QObject* context,
                          std::function<void(const QString& failure)> done) {
  QKeychain::Job* job = nullptr;
  if (password.isEmpty()) {
    job = new QKeychain::DeletePasswordJob(kService);
  } else {
    // As text, so that the desktop's own keyring tools show it as typed.
    auto* write = new QKeychain::WritePasswordJob(kService);
    write->setTextData(QString::fromUtf8(password));
    job = write;
  }
  job->setKey(entry);
  QObject::connect(job, &QKeychain::Job::finished, context, [done = std::move(done)](QKeychain::Job* finished) {
    // Clearing what is not there leaves the keyring as asked.
    const bool cleared = finished->error() == QKeychain::EntryNotFound;
    done(finished->error() == QKeychain::NoError || cleared ? QString() : Reason(*finished));
  });
  job->start();
}
