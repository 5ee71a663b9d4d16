#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "support/server_process.h"

// An FTP server (pyftpdlib, run by ftp_server.py) on 127.0.0.1 for tests. Either anonymous
// logins or one user with a password may upload, rename and delete in one folder. With
// explicit TLS it shows a certificate for 127.0.0.1 signed by an authority that the test makes
// and that nothing else trusts. The test starts and stops it, on the same port each time; it
// also ends by itself after five minutes, or when the test dies.
class FtpServer {
 public:
  enum class Security { Plain, Tls };
  // An empty `user` takes anonymous logins.
  explicit FtpServer(Security security, const QByteArray& user = {}, const QByteArray& password = {});

  // Why it cannot run here (python3 with pyftpdlib and OpenSSL, or openssl, missing); "" when it can.
  static QString missing();

  // From the next start on, the first upload stops being read after `bytes` (0: never), so
  // that stop() cuts it mid-file; holding() says when it has come that far.
  void holdAfter(qint64 bytes) { holdAfter_ = bytes; }
  bool holding() const;

  // Starts it and waits until it answers; "" or why it did not start.
  QString start();
  // Ends it, and with it every connection to it.
  void stop() { process_.stop(); }

  // The folder uploads go to, with a "/" at the end.
  QString folder() const;
  // "ftp://USER@127.0.0.1:PORT/up/" ("anonymous" without a user), or ftps://.
  QString url() const;
  // The authority that signed its certificate (TLS only), as a PEM file.
  QString authority() const;
  // The uploads it completed, by name, oldest first.
  QStringList uploads() const;

 private:
  QTemporaryDir root_;
  Security security_;
  QByteArray user_;
  QByteArray password_;
  qint64 holdAfter_ = 0;
  quint16 port_ = 0;
  ServerProcess process_;
};
