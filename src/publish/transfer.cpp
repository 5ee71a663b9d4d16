#include "publish/transfer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include <curl/curl.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Failure = std::optional<TransferFailure>;

// A server that accepts no connection within this, or sends less than a byte a second for
// this long, has failed the transfer.
constexpr long kConnectSeconds = 20;
constexpr long kStalledSeconds = 30;
// How long a closing FTPS connection waits for the server to close its side.
constexpr int kLingerMilliseconds = 5000;

QString TemporaryName(const QString& name) { return QLatin1Char('.') + name + QStringLiteral(".part"); }

QString SystemReason() { return QString::fromLocal8Bit(std::strerror(errno)); }

// A local folder: copied a piece at a time (a film may be larger than memory should hold),
// synced and renamed.
Failure CopyIntoFolder(const QString& folder, const QString& localPath, const QString& name,
                       const std::atomic<bool>& stop) {
  if (!QFileInfo(folder).isDir()) {
    return TransferFailure{TransferFailure::Kind::Unreachable,
                           QStringLiteral("the folder %1 does not exist").arg(folder)};
  }
  const QString temporary = folder + TemporaryName(name);
  QFile::remove(temporary);
  QFile source(localPath);
  QFile target(temporary);
  if (!source.open(QIODevice::ReadOnly)) {
    return TransferFailure{TransferFailure::Kind::Other, QStringLiteral("%1: %2").arg(localPath, source.errorString())};
  }
  bool written = target.open(QIODevice::WriteOnly);
  bool read = true;
  while (written && read && !source.atEnd() && !stop) {
    const QByteArray bytes = source.read(1 << 20);
    read = !bytes.isEmpty();
    written = target.write(bytes) == bytes.size();
  }
  if (stop || !read || !written || !target.flush() || ::fsync(target.handle()) != 0) {
    const QString reason = read ? QStringLiteral("%1: %2").arg(temporary, target.errorString())
                                : QStringLiteral("%1: %2").arg(localPath, source.errorString());
    target.close();
    QFile::remove(temporary);
    return TransferFailure{stop ? TransferFailure::Kind::Stopped : TransferFailure::Kind::Other, reason};
  }
  target.close();
  if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(folder + name).constData()) != 0) {
    const QString reason = QStringLiteral("%1: %2").arg(folder + name, SystemReason());
    QFile::remove(temporary);
    return TransferFailure{TransferFailure::Kind::Other, reason};
  }
  return std::nullopt;
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using List = std::unique_ptr<curl_slist, ListDeleter>;

void Append(List& list, const QByteArray& line) {
  curl_slist* longer = curl_slist_append(list.get(), line.constData());
  if (longer) {
    (void)list.release();
    list.reset(longer);
  }
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// What a server answers to an upload (a page saying "Created") goes nowhere: by default
// libcurl would write it to our standard output.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

int OnProgress(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0;
}

// A TLS 1.3 server sends session tickets after the handshake, also on an FTPS data connection
// that we only write to. Closed with them unread, the connection is reset, and the server
// loses what it has not read yet of the upload, takes the rest for the whole file and
// answers 226. So the connection is shut for writing and read to its end first, until the
// server has closed it too.
int OnCloseSocket(void* stop, curl_socket_t socket) {
  ::shutdown(socket, SHUT_WR);
  char unread[4096];
  for (int waited = 0; waited < kLingerMilliseconds && !static_cast<const std::atomic<bool>*>(stop)->load();) {
    pollfd readable{socket, POLLIN, 0};
    const int ready = ::poll(&readable, 1, 100);
    if (ready == 0) waited += 100;
    if (ready <= 0) {
      if (ready < 0 && errno != EINTR) break;
      continue;
    }
    const ssize_t got = ::recv(socket, unread, sizeof unread, 0);
    if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) break;
  }
  return ::close(socket);
}

// Only hosts in known_hosts with the same key; the reason names the key's fingerprint as
// ssh-keygen -l shows it.
int OnHostKey(CURL*, const curl_khkey*, const curl_khkey* found, curl_khmatch match, void* reason) {
  if (match == CURLKHMATCH_OK) return CURLKHSTAT_FINE;
  const QByteArray key = found->len ? QByteArray(found->key, static_cast<qsizetype>(found->len))
                                    : QByteArray::fromBase64(found->key);
  const QString fingerprint = QStringLiteral("SHA256:") +
      QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256)
                              .toBase64(QByteArray::OmitTrailingEquals));
  *static_cast<QString*>(reason) =
      match == CURLKHMATCH_MISMATCH
          ? QStringLiteral("the server's host key has changed (it is now %1); if that is "
                           "expected, remove its old line from known_hosts").arg(fingerprint)
          : QStringLiteral("the server is not in known_hosts (its host key is %1); connect "
                           "once with ssh to check the key and add it").arg(fingerprint);
  return CURLKHSTAT_REJECT;
}

QString DefaultKey() {
  for (const char* name : {"id_ed25519", "id_ecdsa", "id_rsa"}) {
    const QString path = QDir::homePath() + QStringLiteral("/.ssh/") + QLatin1String(name);
    if (QFileInfo::exists(path)) return path;
  }
  return {};
}

TransferFailure::Kind KindOf(CURLcode code, long httpStatus) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
      return TransferFailure::Kind::Unreachable;
    case CURLE_LOGIN_DENIED:
      return TransferFailure::Kind::LoginRefused;
    case CURLE_ABORTED_BY_CALLBACK:
      return TransferFailure::Kind::Stopped;
    case CURLE_HTTP_RETURNED_ERROR:
      return httpStatus == 401 || httpStatus == 403 ? TransferFailure::Kind::LoginRefused
                                                    : TransferFailure::Kind::Other;
    default:
      return TransferFailure::Kind::Other;
  }
}

class Request {
 public:
  Request(const QUrl& folder, const Credentials& credentials, const std::atomic<bool>& stop)
      : easy_(curl_easy_init()) {
    errors_[0] = '\0';
    CURL* easy = easy_.get();
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errors_);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kStalledSeconds);
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, kStalledSeconds);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &stop);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Discard);
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp,ftps,sftp,http,https");
    user_ = folder.userName().toUtf8();
    password_ = credentials.password;
    if (!user_.isEmpty()) curl_easy_setopt(easy, CURLOPT_USERNAME, user_.constData());
    if (!password_.isEmpty()) curl_easy_setopt(easy, CURLOPT_PASSWORD, password_.constData());
    if (folder.scheme() == QLatin1String("ftps")) {
      curl_easy_setopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
      curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, OnCloseSocket);
      curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, &stop);
    }
    // The authorities to trust instead of the system's, the way OpenSSL's tools take them.
    authorities_ = qgetenv("SSL_CERT_FILE");
    if (!authorities_.isEmpty()) curl_easy_setopt(easy, CURLOPT_CAINFO, authorities_.constData());
    if (folder.scheme().startsWith(QLatin1String("http"))) {
      curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    }
    if (folder.scheme() == QLatin1String("sftp")) {
      knownHosts_ = QFile::encodeName(credentials.knownHosts.isEmpty()
                                          ? QDir::homePath() + QStringLiteral("/.ssh/known_hosts")
                                          : credentials.knownHosts);
      key_ = QFile::encodeName(credentials.keyFile.isEmpty() ? DefaultKey() : credentials.keyFile);
      curl_easy_setopt(easy, CURLOPT_SSH_KNOWNHOSTS, knownHosts_.constData());
      curl_easy_setopt(easy, CURLOPT_SSH_KEYFUNCTION, OnHostKey);
      curl_easy_setopt(easy, CURLOPT_SSH_KEYDATA, &hostKeyRefusal_);
      curl_easy_setopt(easy, CURLOPT_SSH_AUTH_TYPES, static_cast<long>(CURLSSH_AUTH_PUBLICKEY | CURLSSH_AUTH_PASSWORD));
      if (!key_.isEmpty()) curl_easy_setopt(easy, CURLOPT_SSH_PRIVATE_KEYFILE, key_.constData());
    }
  }

  CURL* easy() const { return easy_.get(); }

  // Performs what was set up; nothing when it went well.
  Failure perform(const QString& what) {
    if (!easy_) return TransferFailure{TransferFailure::Kind::Other, QStringLiteral("libcurl could not start")};
    const CURLcode code = curl_easy_perform(easy_.get());
    if (code == CURLE_OK) return std::nullopt;
    long status = 0;
    curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
    QString reason = hostKeyRefusal_;
    if (reason.isEmpty()) reason = QString::fromUtf8(errors_[0] ? errors_ : curl_easy_strerror(code)).trimmed();
    return TransferFailure{KindOf(code, status), QStringLiteral("%1: %2").arg(what, reason)};
  }

 private:
  Easy easy_;
  char errors_[CURL_ERROR_SIZE];
  QByteArray user_;
  QByteArray password_;
  QByteArray authorities_;
  QByteArray knownHosts_;
  QByteArray key_;
  QString hostKeyRefusal_;
};

// The URL of `name` in `folder`, without credentials (they go to libcurl on their own).
QByteArray FileUrl(const QUrl& folder, const QString& name) {
  QUrl url = folder.adjusted(QUrl::RemoveUserInfo);
  url.setPath(folder.path() + name);
  if (url.scheme() == QLatin1String("ftps")) url.setScheme(QStringLiteral("ftp"));
  return url.toEncoded();
}

// An SFTP quote command's path, quoted.
QByteArray Quoted(const QString& path) {
  QByteArray quoted = path.toUtf8();
  quoted.replace('\\', "\\\\").replace('"', "\\\"");
  return '"' + quoted + '"';
}

}  // namespace

std::optional<TransferFailure> Upload(const QUrl& folder, const Credentials& credentials,
                                      const QString& localPath, const QString& name,
                                      const std::atomic<bool>& stop) {
  if (folder.isLocalFile()) return CopyIntoFolder(folder.toLocalFile(), localPath, name, stop);
  static std::once_flag started;
  std::call_once(started, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(QFile::encodeName(localPath).constData(), "rbe"));
  if (!file) return TransferFailure{TransferFailure::Kind::Other, QStringLiteral("%1: %2").arg(localPath, SystemReason())};
  const QString temporary = TemporaryName(name);
  const QString scheme = folder.scheme();
  Request upload(folder, credentials, stop);
  const QByteArray url = FileUrl(folder, temporary);
  curl_easy_setopt(upload.easy(), CURLOPT_URL, url.constData());
  curl_easy_setopt(upload.easy(), CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(upload.easy(), CURLOPT_READDATA, file.get());
  curl_easy_setopt(upload.easy(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(QFileInfo(localPath).size()));
  // The rename goes in the same session, right after the upload.
  List rename;
  if (scheme == QLatin1String("ftp") || scheme == QLatin1String("ftps")) {
    Append(rename, "RNFR " + temporary.toUtf8());
    Append(rename, "RNTO " + name.toUtf8());
  } else if (scheme == QLatin1String("sftp")) {
    // An SFTP server may refuse to rename over a file: the old one goes first.
    Append(rename, "*rm " + Quoted(folder.path() + name));
    Append(rename, "rename " + Quoted(folder.path() + temporary) + ' ' + Quoted(folder.path() + name));
  }
  if (rename) curl_easy_setopt(upload.easy(), CURLOPT_POSTQUOTE, rename.get());
  const QString shown = folder.adjusted(QUrl::RemoveUserInfo).toString() + name;
  if (Failure failed = upload.perform(shown)) return failed;
  if (!scheme.startsWith(QLatin1String("http"))) return std::nullopt;

  // WebDAV: MOVE renames on the server, replacing what is there.
  Request move(folder, credentials, stop);
  const QByteArray target = FileUrl(folder, name);
  List headers;
  Append(headers, "Destination: " + target);
  Append(headers, "Overwrite: T");
  curl_easy_setopt(move.easy(), CURLOPT_URL, url.constData());
  curl_easy_setopt(move.easy(), CURLOPT_CUSTOMREQUEST, "MOVE");
  curl_easy_setopt(move.easy(), CURLOPT_HTTPHEADER, headers.get());
  return move.perform(shown);
}
