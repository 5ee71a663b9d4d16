#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// An FTP server (vsftpd) on 127.0.0.1 for tests, with anonymous logins that may upload and
// rename in one folder, and with explicit TLS when asked: then it shows a certificate for
// 127.0.0.1 signed by an authority that the test makes and that nothing else trusts. The
// test starts and stops it, on the same port each time; it also ends by itself after five
// minutes, even when the test dies. Anonymous sessions run as the user "ftp", so it needs root.
class FtpServer {
 public:
  enum class Security { Plain, Tls };
  explicit FtpServer(Security security);
  ~FtpServer();
  FtpServer(const FtpServer&) = delete;
  FtpServer& operator=(const FtpServer&) = delete;

  // Why it cannot run here (vsftpd, openssl, the user ftp or root missing); "" when it can.
  static QString missing();

  // Starts it and waits until it answers; "" or why it did not start.
  QString start();
  void stop();

  // The folder uploads go to, with a "/" at the end.
  QString folder() const;
  // "ftp://anonymous@127.0.0.1:PORT/up/", or ftps://.
  QString url() const;
  // The authority that signed its certificate (TLS only), as a PEM file.
  QString authority() const;
  // The uploads it completed, by name, oldest first.
  QStringList uploads() const;

 private:
  QTemporaryDir root_;
  Security security_;
  quint16 port_ = 0;
  std::unique_ptr<QProcess> process_;
};
