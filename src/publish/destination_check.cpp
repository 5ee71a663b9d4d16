/*
 * Checks a publishing destination from end to end. CheckDestination picks the password (from the
 * password file when one is named), writes a one-line probe into a temporary local folder, uploads
 * it through Upload under a random hidden name, then removes it again. Remove deletes a local file
 * directly; for a server it opens a libcurl session of its own, sending an HTTP DELETE for http
 * and https, or a quoted command (rm for SFTP, DELE for FTP and FTPS) on a request that fetches no
 * body. Each failure becomes a sentence for the user, with the transfer's own reason on a second
 * line.
 */
#include "publish/destination_check.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>
#include <optional>

#include <curl/curl.h>

#include "publish/publish_settings.h"
#include "publish/transfer.h"

namespace {

// Seconds libcurl may spend connecting; together with kStalledSeconds and a low-speed limit of 1
// byte a second, a removal that moves nothing for 30 seconds is abandoned.
constexpr long kConnectSeconds = 20;
constexpr long kStalledSeconds = 30;

// Gives the short phrase that follows "The test failed:"; Unreachable and Other are worded
// differently for a local folder and for a server.
QString FailureName(const QUrl& folder, TransferFailure::Kind kind) {
  switch (kind) {
    case TransferFailure::Kind::Unreachable:
      return folder.isLocalFile() ? QStringLiteral("the folder is missing") : QStringLiteral("server not reachable");
    case TransferFailure::Kind::LoginRefused: return QStringLiteral("login refused");
    case TransferFailure::Kind::Stopped: return QStringLiteral("stopped");
    case TransferFailure::Kind::Other: break;
  }
  // The reason says more: a certificate, a host key, a folder that is missing or not writable.
  return folder.isLocalFile() ? QStringLiteral("the file could not be written") : QStringLiteral("the transfer failed");
}

// Swallows any response body so nothing reaches standard output; returning the full count tells
// libcurl that every byte was taken.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

// A nonzero return makes libcurl abort the transfer, so setting `stop` ends the removal at its
// next progress call.
int OnProgress(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0;
}

// Lets unique_ptr release the libcurl handle and command list on every return path.
struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Removes `name` from the server's folder in a session of its own; the reason when it fails.
std::optional<QString> RemoveFromServer(const QUrl& folder, const Credentials& credentials, const QString& name,
                                        const std::atomic<bool>& stop) {
  const std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy) return QStringLiteral("libcurl could not start");
  CURL* e = easy.get();
  // libcurl writes its detailed message here on failure; it is read after curl_easy_perform, so it
  // must stay a local of this function.
  char errors[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errors);
  // Without signals, so that timeouts do not depend on signals on a worker thread.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, kStalledSeconds);
  // The progress callback, and with it `stop`, only takes effect while progress is on.
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &stop);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Discard);
  // HTTP answers of 400 and above count as failures, so a refused DELETE is reported rather than
  // taken as success.
  curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "ftp,ftps,sftp,http,https");
  const QByteArray user = folder.userName().toUtf8();
  if (!user.isEmpty()) curl_easy_setopt(e, CURLOPT_USERNAME, user.constData());
  if (!credentials.password.isEmpty()) curl_easy_setopt(e, CURLOPT_PASSWORD, credentials.password.constData());

  // The user is passed through CURLOPT_USERNAME, so it is removed from the address; the scheme is
  // read from `folder` because `url` may be switched to ftp below.
  QUrl url = folder.adjusted(QUrl::RemoveUserInfo);
  const QString scheme = folder.scheme();
  // Without a known_hosts file in the credentials, the user's ~/.ssh/known_hosts is used.
  const QByteArray knownHosts = QFile::encodeName(
      credentials.knownHosts.isEmpty() ? QDir::homePath() + QStringLiteral("/.ssh/known_hosts") : credentials.knownHosts);
  const QByteArray key = QFile::encodeName(credentials.keyFile);
  QByteArray command;
  std::unique_ptr<curl_slist, ListDeleter> quote;
  // The file's own URL is deleted; with a folder path such as "/dav/shots/" and the name
  // ".tarnwick-test-0a1b2c3d" it becomes "/dav/shots/.tarnwick-test-0a1b2c3d".
  if (scheme.startsWith(QLatin1String("http"))) {
    url.setPath(folder.path() + name);
    curl_easy_setopt(e, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "DELETE");
  } else {
    if (scheme == QLatin1String("ftps")) {
      url.setScheme(QStringLiteral("ftp"));
      curl_easy_setopt(e, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    }
    if (scheme == QLatin1String("sftp")) {
      curl_easy_setopt(e, CURLOPT_SSH_KNOWNHOSTS, knownHosts.constData());
      curl_easy_setopt(e, CURLOPT_SSH_AUTH_TYPES, static_cast<long>(CURLSSH_AUTH_PUBLICKEY | CURLSSH_AUTH_PASSWORD));
      if (!key.isEmpty()) curl_easy_setopt(e, CURLOPT_SSH_PRIVATE_KEYFILE, key.constData());
      // SFTP's rm gets the whole path in double quotes; FTP's DELE below gets the bare name.
      command = "rm \"" + (folder.path() + name).toUtf8() + '"';
    } else {
      command = "DELE " + name.toUtf8();
    }
    // The list is owned by `quote` and lives until curl_easy_perform returns.
    quote.reset(curl_slist_append(nullptr, command.constData()));
    curl_easy_setopt(e, CURLOPT_QUOTE, quote.get());
    // Only the quoted command matters, so no file is fetched.
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  }
  const QByteArray address = url.toEncoded();
  curl_easy_setopt(e, CURLOPT_URL, address.constData());
  const CURLcode code = curl_easy_perform(e);
  if (code == CURLE_OK) return std::nullopt;
  // libcurl's detailed message when it wrote one, else the generic text for the code.
  return QString::fromUtf8(errors[0] ? errors : curl_easy_strerror(code)).trimmed();
}

std::optional<QString> Remove(const QUrl& folder, const Credentials& credentials, const QString& name,
                              const std::atomic<bool>& stop) {
  // A local folder's path already ends in "/" when it comes from PublishFields::folder, so the
  // name is appended directly.
  if (!folder.isLocalFile()) return RemoveFromServer(folder, credentials, name, stop);
  QFile file(folder.toLocalFile() + name);
  if (file.remove()) return std::nullopt;
  return file.errorString();
}

}  // namespace

QString CheckDestination(const QUrl& folder, const QString& passwordFile, const QByteArray& password,
                        const QString& keyFile, const std::atomic<bool>& stop) {
  const QString shown = ShownUrl(folder);
  // An empty destination is refused before any file is written.
  if (folder.isEmpty()) return QStringLiteral("Type where to publish first.");
  Credentials credentials{password, keyFile, {}};
  if (!passwordFile.isEmpty()) {
    QString refusal;
    // A named password file takes the place of the password passed in; a file that cannot be read
    // stops the test here.
    const std::optional<QByteArray> fromFile = ReadPasswordFile(passwordFile, &refusal);
    if (!fromFile) return QStringLiteral("The test failed: password file refused.\n%1").arg(refusal);
    credentials.password = *fromFile;
  }
  // The temporary folder, and the probe inside it, are deleted when `local` goes out of scope at
  // the end of the function.
  const QTemporaryDir local;
  // A random 32-bit number as 8 zero-padded hex digits, for example 0xa1b2c3 gives
  // ".tarnwick-test-00a1b2c3"; the leading dot hides it in listings, and two tests are unlikely to
  // share a name.
  const QString name = QStringLiteral(".tarnwick-test-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
  QFile probe(local.filePath(QStringLiteral("probe")));
  // When the folder is invalid its own error is shown, otherwise the file's; `||` stops at the
  // first step that fails.
  if (!local.isValid() || !probe.open(QIODevice::WriteOnly) || probe.write("Tarnwick publishing test\n") < 0) {
    return QStringLiteral("The test could not start: no temporary file can be written here.\n%1")
        .arg(local.isValid() ? probe.errorString() : local.errorString());
  }
  // Closed so that everything is flushed before Upload reads the file by its name.
  probe.close();
  if (const std::optional<TransferFailure> failure = Upload(folder, credentials, probe.fileName(), name, stop)) {
    return QStringLiteral("The test failed: %1.\n%2").arg(FailureName(folder, failure->kind), failure->reason);
  }
  // Removal is tried only after a successful upload, so this message tells the user the probe is
  // still at the destination.
  if (const std::optional<QString> reason = Remove(folder, credentials, name, stop)) {
    return QStringLiteral("The test file was written to %1 as %2, but could not be removed.\n%3")
        .arg(shown, name, *reason);
  }
  return QStringLiteral("It works: a test file was written to %1 and removed.").arg(shown);
}
